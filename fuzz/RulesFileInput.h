// The fuzz input as a rules file on disk, for the targets that read one: a
// temporary file made once, rewritten with each input, removed at exit.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

class RulesFileInput {
public:
  // Makes the file; name is the target's, for the file and for messages.
  static void Open(const char* name) {
    snprintf(path, sizeof path, "/tmp/%s_XXXXXX", name);
    snprintf(target, sizeof target, "%s", name);
    int descriptor = mkstemp(path);
    if (descriptor < 0) abort();
    close(descriptor);
    atexit([] { unlink(path); });
  }
  static const char* Path() { return path; }
  static void Write(const uint8_t* data, size_t size) {
    FILE* file = fopen(path, "wb");
    Check(file != nullptr, "cannot write the rules file");
    fwrite(data, 1, size, file);
    fclose(file);
  }
  static void Check(bool condition, const char* what) {
    if (condition) return;
    fprintf(stderr, "%s: %s\n", target, what);
    abort();
  }

private:
  static inline char path[64];
  static inline char target[48];
};
