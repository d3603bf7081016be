#include "bridge/HostManifest.h"

#include <nlohmann/json.hpp>

static const char kDescription[] = "Kestrix download manager: the browser helper's native messaging host";

static std::string ManifestText(const nlohmann::ordered_json& manifest) {
  return manifest.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

static std::string OriginOf(const char* id) { return std::string("chrome-extension://") + id + "/"; }

std::string ChromiumOrigin() { return OriginOf(kChromiumExtensionId); }

std::vector<std::string> ChromiumOrigins() {
  std::vector<std::string> origins;
  for (const char* id : kChromiumExtensionIds) origins.push_back(OriginOf(id));
  return origins;
}

bool IsOurChromiumOrigin(const std::string& origin) {
  for (const char* id : kChromiumExtensionIds)
    if (origin == OriginOf(id)) return true;
  return false;
}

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
      {"allowed_origins", ChromiumOrigins()},
  });
}
