// The download manager's install directory and the float bar settings.
#pragma once

#include <cstdint>

#include "base/Path.h"
#include "recognition/CodePage.h"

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

// The float bar settings of an install directory, as an instance reads them:
// Show only when Kestrix.exe is there, each default when it is not given.
struct FloatBarSettings {
  bool haveExecutable = false;    // <install>\Kestrix.exe is a file
  bool haveSettingsFile = false;  // <install>\UserConfig.ini is a file
  char settingsPath[kPathSize] = {};
  int32_t show = 0;
  uint32_t delayMs = 0;
};
FloatBarSettings ReadFloatBarSettings(const char* installDir);
