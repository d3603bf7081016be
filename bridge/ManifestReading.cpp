/*
 * Checks a manifest's text field by field and stops at the first fault, so the fields after it
 * stay at their defaults. Whom the manifest admits is reported separately: an empty fault alone
 * does not mean that our extension may connect, and callers must look at admitsOurs too.
 */
#include "bridge/ManifestReading.h"

#include <nlohmann/json.hpp>

#include "bridge/HostManifest.h"

ManifestReading ReadHostManifest(const std::string& text, ManifestFamily family) {
  ManifestReading reading;
  // With exceptions off, a syntax error yields a discarded value, which has to be tested before
  // anything else.
  nlohmann::json manifest = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (manifest.is_discarded()) {
    reading.fault = "is not JSON";
    return reading;
  }
  if (!manifest.is_object()) {
    reading.fault = "is not a JSON object";
    return reading;
  }
  auto name = manifest.find("name");
  if (name == manifest.end() || !name->is_string() || *name != kHostName) {
    reading.fault = std::string("is not for the host ") + kHostName;
    return reading;
  }
  auto type = manifest.find("type");
  if (type == manifest.end() || *type != "stdio") {
    reading.fault = "is not of type stdio";
    return reading;
  }
  auto path = manifest.find("path");
  if (path == manifest.end() || !path->is_string() || path->get<std::string>().empty()) {
    reading.fault = "names no program";
    return reading;
  }
  reading.hostPath = path->get<std::string>();
  const char* field = family == ManifestFamily::kFirefox ? "allowed_extensions" : "allowed_origins";
  auto admitted = manifest.find(field);
  if (admitted == manifest.end() || !admitted->is_array()) {
    // A missing or mistyped list is not a fault: fault stays empty and admitsOurs false.
    reading.admitted = std::string("no ") + field;
    return reading;
  }
  reading.admitted = admitted->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  for (const nlohmann::json& entry : *admitted) {
    // get_ref would throw on an entry that is not a string, so such entries are passed over.
    if (!entry.is_string()) continue;
    const std::string& id = entry.get_ref<const std::string&>();
    if (family == ManifestFamily::kFirefox ? id == kExtensionId : IsOurChromiumOrigin(id))
      reading.admitsOurs = true;
  }
  return reading;
}
