#include "bridge/HostFinding.h"

#include <nlohmann/json.hpp>

using OrderedJson = nlohmann::ordered_json;

// The texts share this many bytes, each at most kStatusTextLimit; a fix (our
// own ASCII) is cut at kStatusFixLimit. Escaped as \uXXXX each byte, with the
// names, fixes and punctuation of up to kStatusFindingRoom findings, they fit.
constexpr size_t kStatusTextRoom = 8192;
constexpr size_t kStatusTextLimit = 1024;
constexpr size_t kStatusFixLimit = 128;
constexpr size_t kStatusFindingRoom = 16;  // --check has 13
static_assert(kStatusTextRoom * 6 + kStatusFindingRoom * (kStatusFixLimit * 6 + 64) <= kStatusAnswerLimit,
              "a status answer must fit its limit");

// At most limit bytes of text, cut before a character, not inside one.
static std::string CutUtf8(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

bool AllHold(const std::vector<HostFinding>& findings) {
  for (const HostFinding& finding : findings)
    if (!finding.ok) return false;
  return true;
}

std::string CheckReport(const std::vector<HostFinding>& findings) {
  std::string report;
  for (const HostFinding& finding : findings) {
    report += finding.ok ? "ok    " : "FAIL  ";
    report += finding.text;
    if (!finding.ok && !finding.fix.empty()) report += ": " + finding.fix;
    report += "\n";
  }
  return report;
}

std::string StatusAnswer(const RequestId& id, const std::vector<HostFinding>& findings) {
  OrderedJson answer;
  answer["id"] = id.present ? OrderedJson(id.value) : OrderedJson(nullptr);
  answer["ok"] = true;
  answer["ready"] = AllHold(findings);
  OrderedJson list = OrderedJson::array();
  // Each text gets an equal share of the room; paths are rarely long.
  size_t share = kStatusTextRoom / (findings.empty() ? 1 : findings.size());
  if (share > kStatusTextLimit) share = kStatusTextLimit;
  for (const HostFinding& finding : findings) {
    OrderedJson entry;
    entry["name"] = finding.name;
    entry["ok"] = finding.ok;
    entry["text"] = CutUtf8(finding.text, share);
    entry["fix"] = finding.ok ? std::string() : CutUtf8(finding.fix, kStatusFixLimit);
    list.push_back(std::move(entry));
  }
  answer["findings"] = std::move(list);
  return answer.dump(-1, ' ', /*ensure_ascii=*/true, OrderedJson::error_handler_t::replace);
}
