#include "bridge/Request.h"

#include <nlohmann/json.hpp>

#include <cstring>

using Json = nlohmann::json;

namespace {

// The messages nest three deep (object, links, link). A limit keeps a
// message of nothing but brackets from building a tree of millions of
// levels, more than a 32-bit process can hold.
constexpr int kDepthLimit = 64;

// Only for the wording of an error: the parser has already refused the message.
bool IsUtf8(const std::string& text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    unsigned char c = *p++;
    if (c < 0x80) continue;
    int more;
    unsigned char low = 0x80, high = 0xBF;  // range of the first continuation byte
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (end - p < more) return false;
    if (*p < low || *p > high) return false;
    for (int i = 1; i < more; ++i)
      if (p[i] < 0x80 || p[i] > 0xBF) return false;
    p += more;
  }
  return true;
}

// Fields of the message and of a link that are kept while parsing; the
// values of all others are dropped unread.
bool IsKnownKey(int depth, const std::string& key) {
  if (depth == 1)
    return key == "op" || key == "id" || key == "page" || key == "markup" || key == "links" ||
           key == "commit";
  if (depth == 3) return key == "url" || key == "comment";
  return true;
}

Json Parse(const std::string& payload, bool* tooDeep) {
  *tooDeep = false;
  auto keep = [tooDeep](int depth, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) {
      if (depth < kDepthLimit) return true;
      *tooDeep = true;
      return false;
    }
    if (event == Json::parse_event_t::key && parsed.is_string())
      return IsKnownKey(depth, parsed.get_ref<const std::string&>());
    return true;
  };
  return Json::parse(payload.begin(), payload.end(), keep, /*allow_exceptions=*/false);
}

// Moves the string field name of object into *out. Empty, or what was wrong.
std::string TakeString(Json& object, const std::string& name, bool mayBeEmpty, std::string* out) {
  auto it = object.find(name);
  if (it == object.end()) return name + " is missing";
  std::string* text = it->get_ptr<std::string*>();
  if (!text) return name + " is not a string";
  if (!mayBeEmpty && text->empty()) return name + " is empty";
  if (!mayBeEmpty && memchr(text->data(), '\0', text->size())) return name + " holds U+0000";
  *out = std::move(*text);
  return std::string();
}

std::string TakeLinks(Json& object, std::vector<RequestLink>* links) {
  auto it = object.find("links");
  if (it == object.end()) return "links is missing";
  if (!it->is_array()) return "links is not an array";
  links->reserve(it->size());
  size_t index = 0;
  for (Json& entry : *it) {
    std::string name = "links[" + std::to_string(index++) + "]";
    if (!entry.is_object()) return name + " is not an object";
    RequestLink link;
    std::string error = TakeString(entry, "url", true, &link.url);
    if (error.empty()) error = TakeString(entry, "comment", true, &link.comment);
    if (!error.empty()) return name + "." + error;
    links->push_back(std::move(link));
  }
  return std::string();
}

std::string ReadId(const Json& object, RequestId* id) {
  auto it = object.find("id");
  if (it == object.end()) return std::string();
  // A non-negative integer is parsed as unsigned; anything else is no id.
  const uint64_t* value = it->get_ptr<const uint64_t*>();
  if (!value || *value > kRequestIdLimit) return "id is not an integer from 0 to 9007199254740991";
  id->present = true;
  id->value = *value;
  return std::string();
}

std::string ReadOperation(Json& object, Request* request) {
  auto it = object.find("op");
  if (it == object.end()) return "op is missing";
  const std::string* op = it->get_ptr<const std::string*>();
  if (!op) return "op is not a string";
  if (*op == "check") {
    request->operation = Operation::kCheck;
    std::string error = TakeString(object, "page", false, &request->page);
    if (error.empty()) error = TakeString(object, "markup", false, &request->markup);
    return error;
  }
  if (*op == "hide") {
    request->operation = Operation::kHide;
    return std::string();
  }
  if (*op == "addTasks") {
    request->operation = Operation::kAddTasks;
    std::string error = TakeString(object, "page", false, &request->page);
    if (error.empty()) error = TakeLinks(object, &request->links);
    if (!error.empty()) return error;
    auto commit = object.find("commit");
    if (commit == object.end()) return "commit is missing";
    if (!commit->is_boolean()) return "commit is not true or false";
    request->commit = commit->get<bool>();
    return std::string();
  }
  return "unknown op";
}

}  // namespace

DecodedRequest DecodeRequest(const std::string& payload) {
  DecodedRequest decoded;
  bool tooDeep = false;
  Json message = Parse(payload, &tooDeep);
  if (tooDeep) {
    decoded.error = "message is nested too deeply";
    return decoded;
  }
  if (message.is_discarded()) {
    decoded.error = IsUtf8(payload) ? "message is not JSON" : "message is not UTF-8";
    return decoded;
  }
  if (!message.is_object()) {
    decoded.error = "message is not a JSON object";
    return decoded;
  }
  decoded.error = ReadId(message, &decoded.id);
  if (!decoded.error.empty()) return decoded;
  decoded.error = ReadOperation(message, &decoded.request);
  return decoded;
}
