// The download manager's install directory and the float bar settings.
#pragma once

#include <cstddef>

#include "recognition/CodePage.h"

constexpr size_t kInstallDirSize = 260;
constexpr size_t kPathSize = 260;

// Appends suffix to directory into path (kPathSize bytes); no separator is
// added. False, with path empty, when the result would not fit with its
// terminator: callers treat that as a missing file.
bool ComposePath(char* path, const char* directory, const char* suffix);

// True when the file system reports attributes for path and it is a directory
// exactly when wantDirectory.
bool PathExists(const char* path, bool wantDirectory);

// Reads the download manager's registry value "Path" (HKEY_LOCAL_MACHINE) into
// installDir (kInstallDirSize bytes) and cuts it after its last backslash, a
// character of its own in codePage. True when installDir then holds a
// directory ending with a backslash; on every failure installDir is empty.
// The value is read as text whatever its type (strings unexpanded, other types
// as their bytes); one that does not end within the 260 bytes is a read failure.
bool ReadInstallDirectoryText(char* installDir, const CodePage& codePage);
