// What KestrixBridge.exe is asked to do, from its arguments. Platform-free.
//
//   (none)                           serve on standard input and output (tests)
//   MANIFEST-PATH EXTENSION-ID       Firefox starting the host: serve, for kExtensionId only
//   ORIGIN [--parent-window=N]       Chromium starting the host (the window on Windows only):
//                                    serve, for ChromiumOrigin() only
//   --register | --unregister        write or remove the manifest and its registry key
#pragma once

#include <string>
#include <vector>

enum class LaunchMode { kServe, kRegister, kUnregister, kRefuse };

struct Launch {
  LaunchMode mode = LaunchMode::kRefuse;
  std::string reason;  // kRefuse: why, for standard error
};

// arguments: UTF-8, without the program's own name.
Launch ReadArguments(const std::vector<std::string>& arguments);
