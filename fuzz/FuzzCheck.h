// A fuzz target's invariant: when it does not hold, say which and abort, so
// that libFuzzer keeps the input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// An input as a page URL and the text after it: split at the first NUL or,
// with none, after 1 + data[0] % size bytes, the first of them not the page's.
inline void SplitPageAndRest(const uint8_t* data, size_t size, std::string* page, std::string* rest) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const void* nul = memchr(bytes, '\0', size);
  if (nul) {
    size_t split = size_t(static_cast<const char*>(nul) - bytes);
    page->assign(bytes, split);
    rest->assign(bytes + split + 1, size - split - 1);
  } else if (size > 0) {
    size_t split = 1 + data[0] % size;
    page->assign(bytes + 1, split - 1);
    rest->assign(bytes + split, size - split);
  }
}
