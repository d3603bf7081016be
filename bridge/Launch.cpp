#include "bridge/Launch.h"

#include "bridge/HostManifest.h"

static const char kUsage[] =
    "usage: KestrixBridge.exe [--register | --unregister]; browsers start it with their own arguments";

static bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Chromium passes the caller's origin first (and, on Windows, a
// --parent-window argument). The origins to admit come with Chromium's own
// manifest, "allowed_origins"; until then none is.
static bool IsAdmittedOrigin(const std::string& origin) { return false; }

static Launch Refuse(std::string reason) { return Launch{LaunchMode::kRefuse, std::move(reason)}; }

Launch ReadArguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return Launch{LaunchMode::kServe, ""};
  const std::string& first = arguments[0];
  if (arguments.size() == 1 && first == "--register") return Launch{LaunchMode::kRegister, ""};
  if (arguments.size() == 1 && first == "--unregister") return Launch{LaunchMode::kUnregister, ""};
  if (StartsWith(first, "chrome-extension://")) {
    if (IsAdmittedOrigin(first)) return Launch{LaunchMode::kServe, ""};
    return Refuse("refused: Chromium callers are not served yet (origin " + first.substr(0, 200) + ")");
  }
  if (arguments.size() == 2 && !StartsWith(first, "--")) {
    const std::string& extension = arguments[1];
    if (extension == kExtensionId) return Launch{LaunchMode::kServe, ""};
    return Refuse("refused: started for extension \"" + extension.substr(0, 200) + "\"; only " +
                  kExtensionId + " may use this host");
  }
  return Refuse(kUsage);
}
