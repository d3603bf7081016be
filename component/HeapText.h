// A heap byte buffer freed on every path out of its scope. Platform-free.
#pragma once

#include <cstddef>
#include <cstdlib>

class HeapText {
public:
  explicit HeapText(size_t size) : text(static_cast<char*>(malloc(size ? size : 1))) {}
  ~HeapText() { reset(); }
  HeapText(const HeapText&) = delete;
  HeapText& operator=(const HeapText&) = delete;

  char* get() const { return text; }
  void reset() {
    free(text);
    text = nullptr;
  }

private:
  char* text;
};
