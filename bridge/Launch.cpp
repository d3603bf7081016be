/*
 * Sorts the command line into one launch mode by its shape: our own single switches first, then
 * Chromium's form, then Firefox's. A browser's form leads to serving only if the extension it
 * names is ours. Whatever matches no form is refused with the usage text as its reason.
 */
#include "bridge/Launch.h"

#include "bridge/HostManifest.h"

static const char kUsage[] =
    "usage: KestrixBridge.exe [--register | --unregister | --check]; browsers start it with their own "
    "arguments";

// Searching backwards from position 0 can match only there, so the rest of the text is not
// scanned.
static bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Our origins, ", " between them.
static std::string OriginList() {
  std::string list;
  for (const std::string& origin : ChromiumOrigins()) list += (list.empty() ? "" : ", ") + origin;
  return list;
}

static Launch Refuse(std::string reason) { return Launch{LaunchMode::kRefuse, std::move(reason)}; }

Launch ReadArguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return Launch{LaunchMode::kServe, ""};
  const std::string& first = arguments[0];
  if (arguments.size() == 1 && first == "--register") return Launch{LaunchMode::kRegister, ""};
  if (arguments.size() == 1 && first == "--unregister") return Launch{LaunchMode::kUnregister, ""};
  if (arguments.size() == 1 && first == "--check") return Launch{LaunchMode::kCheck, ""};
  // Chromium passes the caller's origin and, on Windows, the window that asked.
  if (StartsWith(first, "chrome-extension://")) {
    // Must come before the two-argument test below, which would otherwise take an origin with a
    // window argument for Firefox's form. The echoed origin is cut to 200 bytes to bound the
    // message.
    if (!IsOurChromiumOrigin(first))
      return Refuse("refused: started by Chromium for " + first.substr(0, 200) + "; only " + OriginList() +
                    " may use this host");
    if (arguments.size() == 1) return Launch{LaunchMode::kServe, ""};
    if (arguments.size() == 2 && StartsWith(arguments[1], "--parent-window="))
      return Launch{LaunchMode::kServe, ""};
    return Refuse(kUsage);
  }
  // The first argument, the manifest's path, is not checked further; excluding "--" sends a switch
  // with an extra argument to the usage text.
  if (arguments.size() == 2 && !StartsWith(first, "--")) {
    const std::string& extension = arguments[1];
    if (extension == kExtensionId) return Launch{LaunchMode::kServe, ""};
    return Refuse("refused: started for extension \"" + extension.substr(0, 200) + "\"; only " +
                  kExtensionId + " may use this host");
  }
  return Refuse(kUsage);
}
