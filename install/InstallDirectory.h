// The download manager's install directory and the float bar settings.
#pragma once

#include <cstddef>

constexpr size_t kInstallDirSize = 260;
constexpr size_t kPathSize = 260;

// Appends suffix to directory into path (kPathSize bytes). False when the
// result would not fit: callers treat that as a missing file.
bool ComposePath(char* path, const char* directory, const char* suffix);

// True when the path exists and is a directory exactly when wantDirectory.
bool PathExists(const char* path, bool wantDirectory);

// Reads the install directory from the registry into installDir
// (kInstallDirSize bytes): empty or ending with a backslash.
bool ReadInstallDirectoryText(char* installDir);
