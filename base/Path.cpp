/*
 * Builds path text in the caller's buffer, checking the length before copying when joining, and
 * after writing when formatting.
 */
#include "base/Path.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

bool ComposePath(char* path, const char* directory, const char* suffix) {
  size_t directoryLength = strlen(directory);
  size_t suffixLength = strlen(suffix);
  path[0] = '\0';
  if (directoryLength + suffixLength >= kPathSize) return false;
  memcpy(path, directory, directoryLength);
  memcpy(path + directoryLength, suffix, suffixLength + 1);
  return true;
}

bool FormatPath(char* path, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int length = vsnprintf(path, kPathSize, format, arguments);
  va_end(arguments);
  // The length leaves out the terminator: 259 fits, 260 was cut; a negative one is a formatting
  // error.
  if (length >= 0 && size_t(length) < kPathSize) return true;
  path[0] = '\0';
  return false;
}
