#include "bridge/HostManifest.h"

#include <nlohmann/json.hpp>

std::string HostManifestText(const std::string& hostPath) {
  nlohmann::ordered_json manifest = {
      {"name", kHostName},
      {"description", "Kestrix download manager: the browser helper's native messaging host"},
      {"path", hostPath},
      {"type", "stdio"},
      {"allowed_extensions", {kExtensionId}},
  };
  return manifest.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
