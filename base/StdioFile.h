// A C stdio file closed on every path out of its scope. Platform-free.
#pragma once

#include <cstdio>

class StdioFile {
public:
  explicit StdioFile(FILE* file) : file(file) {}
  ~StdioFile() { reset(); }
  StdioFile(const StdioFile&) = delete;
  StdioFile& operator=(const StdioFile&) = delete;

  FILE* get() const { return file; }
  void reset() {
    if (file) fclose(file);
    file = nullptr;
  }

private:
  FILE* file;
};
