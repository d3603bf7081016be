#include "bridge/HostManifest.h"

#include <nlohmann/json.hpp>

static const char kDescription[] = "Kestrix download manager: the browser helper's native messaging host";

static std::string ManifestText(const nlohmann::ordered_json& manifest) {
  return manifest.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string ChromiumOrigin() { return std::string("chrome-extension://") + kChromiumExtensionId + "/"; }

std::string HostManifestText(const std::string& hostPath) {
  return ManifestText({
      {"name", kHostName},
      {"description", kDescription},
      {"path", hostPath},
      {"type", "stdio"},
      {"allowed_extensions", {kExtensionId}},
  });
}

std::string ChromiumHostManifestText(const std::string& hostPath) {
  return ManifestText({
      {"name", kHostName},
      {"description", kDescription},
      {"path", hostPath},
      {"type", "stdio"},
      {"allowed_origins", {ChromiumOrigin()}},
  });
}
