// A fuzz target's invariant: when it does not hold, say which and abort, so
// that libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

inline void Check(bool condition, const char* what) {
  if (condition) return;
  fprintf(stderr, "invariant broken: %s\n", what);
  abort();
}

// Every one of size bytes is c. One library call rather than an
// instrumented loop, which would cost more than the code under test.
inline bool Filled(const char* bytes, size_t size, char c) {
  return size == 0 || (bytes[0] == c && memcmp(bytes, bytes + 1, size - 1) == 0);
}
