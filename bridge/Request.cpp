#include "bridge/Request.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

using Json = nlohmann::json;

namespace {

// The messages nest three deep (object, links, link).
constexpr int kDepthLimit = 64;

// Whether the bytes of text from begin to stop are UTF-8 as the parser reads
// its strings: no overlong form, surrogate or code point past U+10FFFF.
bool IsUtf8(const std::string& text, size_t begin, size_t stop) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data()) + begin;
  const unsigned char* end = reinterpret_cast<const unsigned char*>(text.data()) + stop;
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

// What the message gave for one of its fields: the last value given counts.
enum class Kind { kMissing, kString, kUnsigned, kBoolean, kOther };

struct Field {
  Kind kind = Kind::kMissing;
  std::string text;     // kString
  uint64_t number = 0;  // kUnsigned: a non-negative integer, as the parser reads one
  bool truth = false;   // kBoolean
};

struct LinkSeen {
  bool object = false;
  Field url, comment;
};

enum FieldName { kOp, kId, kPage, kMarkup, kLinks, kCommit, kFieldCount, kOtherField = kFieldCount };

// The fields of a message as the parser reads them, without a document: the
// values of fields not named in the protocol are read and dropped. A limit
// on nesting keeps a message of nothing but brackets from growing the
// parser's stack to millions of levels, more than a 32-bit process can hold.
class MessageReader final : public nlohmann::json_sax<Json> {
public:
  bool tooDeep = false;
  bool object = false;  // the message is an object
  Field fields[kFieldCount];
  bool linksArray = false;  // fields[kLinks] is an array, of these:
  std::vector<LinkSeen> links;

  bool null() override { return Scalar(Kind::kOther); }
  bool boolean(bool value) override {
    if (Field* field = Target()) field->truth = value;
    return Scalar(Kind::kBoolean);
  }
  bool number_integer(number_integer_t) override { return Scalar(Kind::kOther); }
  bool number_unsigned(number_unsigned_t value) override {
    if (Field* field = Target()) field->number = value;
    return Scalar(Kind::kUnsigned);
  }
  bool number_float(number_float_t, const string_t&) override { return Scalar(Kind::kOther); }
  bool string(string_t& value) override {
    if (Field* field = Target()) field->text = std::move(value);
    return Scalar(Kind::kString);
  }
  bool binary(binary_t&) override { return Scalar(Kind::kOther); }

  bool start_object(std::size_t) override { return Open(true); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }

  bool key(string_t& name) override {
    if (depth == 1) {
      // Lengths first: most keys differ in length from every name.
      static constexpr std::string_view kNames[kFieldCount] = {"op",     "id",    "page",
                                                               "markup", "links", "commit"};
      std::string_view given(name);
      field = kOtherField;
      for (int i = 0; i < kFieldCount; ++i)
        if (given == kNames[i]) field = FieldName(i);
    } else if (depth == 3 && inLink) {
      std::string_view given(name);
      linkField = given == "url" ? &links.back().url : given == "comment" ? &links.back().comment : nullptr;
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

private:
  // The field that the value now read belongs to, if it is one kept.
  Field* Target() {
    if (depth == 1 && field != kOtherField) return &fields[field];
    if (depth == 3 && inLink) return linkField;
    return nullptr;
  }

  // A value that is no container, or the start of one (kind kOther for a field).
  bool Scalar(Kind kind) {
    if (Field* target = Target()) target->kind = kind;
    if (depth == 1 && field == kLinks) linksArray = false;
    if (depth == 2 && inLinks) links.emplace_back();  // an entry that is no object
    return true;
  }

  bool Open(bool isObject) {
    if (depth >= kDepthLimit) {
      tooDeep = true;
      return false;
    }
    if (depth == 0) object = isObject;
    bool linksStart = depth == 1 && field == kLinks && !isObject;
    bool linkStart = depth == 2 && inLinks;
    Scalar(Kind::kOther);
    if (linksStart) {
      linksArray = true;
      inLinks = true;
      links.clear();
    }
    if (linkStart) {
      links.back().object = isObject;
      inLink = isObject;
      linkField = nullptr;
    }
    ++depth;
    return true;
  }

  bool Close() {
    --depth;
    if (depth == 1) inLinks = false;
    if (depth == 2) inLink = false;
    return true;
  }

  int depth = 0;                  // containers open
  FieldName field = kOtherField;  // the top-level field being read
  bool inLinks = false;           // inside the links array
  bool inLink = false;            // inside one of its objects
  Field* linkField = nullptr;     // the field of that link being read
};

// Moves the string field into *out. Empty, or what was wrong.
std::string TakeString(Field& field, const char* name, bool mayBeEmpty, std::string* out) {
  if (field.kind == Kind::kMissing) return std::string(name) + " is missing";
  if (field.kind != Kind::kString) return std::string(name) + " is not a string";
  if (!mayBeEmpty && field.text.empty()) return std::string(name) + " is empty";
  if (!mayBeEmpty && memchr(field.text.data(), '\0', field.text.size()))
    return std::string(name) + " holds U+0000";
  *out = std::move(field.text);
  return std::string();
}

std::string TakeLinks(MessageReader& message, std::vector<RequestLink>* links) {
  const Field& field = message.fields[kLinks];
  if (field.kind == Kind::kMissing) return "links is missing";
  if (!message.linksArray) return "links is not an array";
  links->reserve(message.links.size());
  size_t index = 0;
  for (LinkSeen& entry : message.links) {
    std::string name = "links[" + std::to_string(index++) + "]";
    if (!entry.object) return name + " is not an object";
    RequestLink link;
    std::string error = TakeString(entry.url, "url", true, &link.url);
    if (error.empty()) error = TakeString(entry.comment, "comment", true, &link.comment);
    if (!error.empty()) return name + "." + error;
    links->push_back(std::move(link));
  }
  return std::string();
}

std::string ReadId(const Field& field, RequestId* id) {
  if (field.kind == Kind::kMissing) return std::string();
  if (field.kind != Kind::kUnsigned || field.number > kRequestIdLimit)
    return "id is not an integer from 0 to 9007199254740991";
  id->present = true;
  id->value = field.number;
  return std::string();
}

std::string ReadOperation(MessageReader& message, Request* request) {
  Field& op = message.fields[kOp];
  if (op.kind == Kind::kMissing) return "op is missing";
  if (op.kind != Kind::kString) return "op is not a string";
  if (op.text == "check") {
    request->operation = Operation::kCheck;
    std::string error = TakeString(message.fields[kPage], "page", false, &request->page);
    if (error.empty()) error = TakeString(message.fields[kMarkup], "markup", false, &request->markup);
    return error;
  }
  if (op.text == "hide") {
    request->operation = Operation::kHide;
    return std::string();
  }
  if (op.text == "addTasks") {
    request->operation = Operation::kAddTasks;
    std::string error = TakeString(message.fields[kPage], "page", false, &request->page);
    if (error.empty()) error = TakeLinks(message, &request->links);
    if (!error.empty()) return error;
    const Field& commit = message.fields[kCommit];
    if (commit.kind == Kind::kMissing) return "commit is missing";
    if (commit.kind != Kind::kBoolean) return "commit is not true or false";
    request->commit = commit.truth;
    return std::string();
  }
  return "unknown op";
}

// Whether the parser would refuse payload at its first significant byte: after
// an optional byte order mark and white space, nothing or a byte that begins
// no JSON value. No container is open yet, so the message is not JSON.
bool BeginsNoValue(const std::string& payload) {
  size_t at = payload.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  at = payload.find_first_not_of(" \t\n\r", at);
  return at == std::string::npos || !strchr("{[\"-0123456789tfn", payload[at]) || payload[at] == '\0';
}

// How far the parser may read payload: up to its first U+0000, where the
// parser's input ends (or a string holds a control character).
size_t ParserReads(const std::string& payload) {
  const char* nul = static_cast<const char*>(memchr(payload.data(), '\0', payload.size()));
  return nul ? size_t(nul - payload.data()) : payload.size();
}

// How many containers the parser may open in the first read bytes: no more than they hold brackets.
size_t OpeningsAtMost(const std::string& payload, size_t read) {
  size_t opens = 0;
  for (size_t i = 0; i < read; ++i) opens += payload[i] == '{' || payload[i] == '[';
  return opens;
}

}  // namespace

DecodedRequest DecodeRequest(const std::string& payload) {
  DecodedRequest decoded;
  // JSON text is ASCII but in its strings, whose bytes the parser checks as
  // IsUtf8 does: a byte that is not UTF-8 where it reads is refused, so the
  // parse is needed only if it could find the message nested too deeply first.
  size_t read = ParserReads(payload);
  bool readIsUtf8 = IsUtf8(payload, 0, read);
  if (!readIsUtf8 && OpeningsAtMost(payload, read) <= size_t(kDepthLimit)) {
    decoded.error = "message is not UTF-8";
    return decoded;
  }
  MessageReader message;
  bool parsed = !BeginsNoValue(payload) && Json::sax_parse(payload, &message);
  if (message.tooDeep) {
    decoded.error = "message is nested too deeply";
    return decoded;
  }
  if (!parsed) {
    bool utf8 = readIsUtf8 && IsUtf8(payload, read, payload.size());
    decoded.error = utf8 ? "message is not JSON" : "message is not UTF-8";
    return decoded;
  }
  if (!message.object) {
    decoded.error = "message is not a JSON object";
    return decoded;
  }
  decoded.error = ReadId(message.fields[kId], &decoded.id);
  if (!decoded.error.empty()) return decoded;
  decoded.error = ReadOperation(message, &decoded.request);
  return decoded;
}
