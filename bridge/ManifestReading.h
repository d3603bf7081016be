// What a host manifest found through a browser's registry key says, read as
// that browser reads it: for which host, which program, whom it admits.
// Platform-free.
#pragma once

#include <string>

// Firefox's manifest lists extension ids, the Chromium browsers' origins.
enum class ManifestFamily { kFirefox, kChromium };

struct ManifestReading {
  // Empty when the manifest is one of ours as far as its text tells; else
  // what is wrong, to follow "the manifest ...": "is not JSON", ...
  std::string fault;
  std::string hostPath;     // "path", UTF-8 as written
  bool admitsOurs = false;  // lists our extension (one of our origins)
  std::string admitted;     // what it lists, for the report
};

ManifestReading ReadHostManifest(const std::string& text, ManifestFamily family);
