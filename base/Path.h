// Paths as text: the fixed sizes the download manager's files are named in,
// and composing within them. Platform-free.
#pragma once

#include <cstddef>

constexpr size_t kInstallDirSize = 260;
constexpr size_t kPathSize = 260;

// Appends suffix to directory into path (kPathSize bytes); no separator is
// added. False, with path empty, when the result would not fit with its
// terminator: callers treat that as a missing file.
bool ComposePath(char* path, const char* directory, const char* suffix);

// Formats into path (kPathSize bytes). False, with path empty, when the result
// would not fit with its terminator; callers treat that as a missing file.
bool FormatPath(char* path, const char* format, ...);
