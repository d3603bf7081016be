// What KestrixBridge.exe is asked to do, from its arguments. Platform-free.
//
//   (none)                           serve on standard input and output (tests)
//   MANIFEST-PATH EXTENSION-ID       Firefox starting the host: serve, for kExtensionId only
//   ORIGIN [--parent-window=N]       Chromium starting the host (the window on Windows only):
//                                    serve, for ChromiumOrigins() only
//   --register | --unregister        write or remove the manifests and their registry keys
//   --check                          report, one line a finding, whether the host can work
#pragma once

#include <string>
#include <vector>

enum class LaunchMode { kServe, kRegister, kUnregister, kCheck, kRefuse };

struct Launch {
  LaunchMode mode = LaunchMode::kRefuse;
  std::string reason;  // kRefuse: why, for standard error
};

// arguments: UTF-8, without the program's own name.
Launch ReadArguments(const std::vector<std::string>& arguments);
