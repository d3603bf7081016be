// A virtual function's slot in its interface's table, counted from 0, read
// from the member pointer of the Itanium C++ ABI that MinGW-w64 follows: the
// slot's byte offset plus one, and no adjustment of this. -1 for any other
// kind of member pointer. C++ gives no constant expression for a slot, so
// the slot tests check it at run time.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

template <typename Method>
int SlotOf(Method method) {
  struct {
    uintptr_t pointer;
    ptrdiff_t adjustment;
  } raw;
  static_assert(sizeof method == sizeof raw, "an Itanium member pointer");
  memcpy(&raw, &method, sizeof raw);
  if ((raw.pointer & 1) == 0 || raw.adjustment != 0) return -1;
  return int((raw.pointer - 1) / sizeof(void*));
}

struct SlotRow {
  const char* name;
  int slot;
  int documented;
};

// Each row's slot is its documented one; the row's name in the trace.
inline void ExpectSlots(const SlotRow* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(rows[i].slot, rows[i].documented);
  }
}
