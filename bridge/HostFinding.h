// What KestrixBridge.exe --check and the status message find: one finding a
// fact the host needs (a browser's registration, the libraries, the
// component, the download manager's install and settings, the site rules,
// the agent), as a line for the console and as JSON. Platform-free.
#pragma once

#include <string>
#include <vector>

#include "bridge/Request.h"

struct HostFinding {
  std::string name;  // stable, for the extension: "host.firefox", "install", ... (bridge/Request.h)
  bool ok = false;
  std::string text;  // what was found, UTF-8
  std::string fix;   // what to do, when not ok
};

// Status answers are longer than the others: a path may be long.
constexpr size_t kStatusAnswerLimit = 65536;

// True when every finding holds.
bool AllHold(const std::vector<HostFinding>& findings);

// "ok    <text>" or "FAIL  <text>: <fix>", one line a finding, each ended by a line feed.
std::string CheckReport(const std::vector<HostFinding>& findings);

// {"id":N,"ok":true,"ready":B,"findings":[{"name":..,"ok":..,"text":..,"fix":..},...]},
// each text cut to fit kStatusAnswerLimit.
std::string StatusAnswer(const RequestId& id, const std::vector<HostFinding>& findings);
