#include "bridge/Request.h"

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/JsonReader.h"

namespace {

// What the message gave for one of its fields: the last value given counts.
enum class Kind { kMissing, kString, kUnsigned, kBoolean, kOther };

struct Field {
  Kind kind = Kind::kMissing;
  std::string text;     // kString
  uint64_t number = 0;  // kUnsigned: a non-negative integer, as the reader gives one
  bool truth = false;   // kBoolean
};

struct LinkSeen {
  bool object = false;
  Field url, comment;
};

enum FieldName {
  kOp,
  kId,
  kPage,
  kMarkup,
  kLinks,
  kCommit,
  kUrl,
  kText,
  kTiming,
  kFieldCount,
  kOtherField = kFieldCount
};

// The fields of a message as the reader gives them, without a document: the
// values of fields not named in the protocol are read and dropped.
class MessageReader final : public JsonHandler {
public:
  bool object = false;  // the message is an object
  Field fields[kFieldCount];
  bool linksArray = false;  // fields[kLinks] is an array, of these:
  std::vector<LinkSeen> links;

  void Null() override { Scalar(Kind::kOther); }
  void Boolean(bool value) override {
    if (Field* field = Target()) field->truth = value;
    Scalar(Kind::kBoolean);
  }
  void Unsigned(uint64_t value) override {
    if (Field* field = Target()) field->number = value;
    Scalar(Kind::kUnsigned);
  }
  void OtherNumber() override { Scalar(Kind::kOther); }
  void String(std::string& value) override {
    if (Field* field = Target()) field->text = std::move(value);
    Scalar(Kind::kString);
  }

  void Open(bool isObject) override {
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
  }
  void Close() override {
    --depth;
    if (depth == 1) inLinks = false;
    if (depth == 2) inLink = false;
  }

  void Key(std::string& name) override {
    if (depth == 1) {
      // Lengths first: most keys differ in length from every name.
      static constexpr std::string_view kNames[kFieldCount] = {"op",     "id",  "page", "markup", "links",
                                                               "commit", "url", "text", "timing"};
      std::string_view given(name);
      field = kOtherField;
      for (int i = 0; i < kFieldCount; ++i)
        if (given == kNames[i]) field = FieldName(i);
    } else if (depth == 3 && inLink) {
      std::string_view given(name);
      linkField = given == "url" ? &links.back().url : given == "comment" ? &links.back().comment : nullptr;
    }
  }

private:
  // The field that the value now read belongs to, if it is one kept.
  Field* Target() {
    if (depth == 1 && field != kOtherField) return &fields[field];
    if (depth == 3 && inLink) return linkField;
    return nullptr;
  }

  // A value that is no container, or the start of one (kind kOther for a field).
  void Scalar(Kind kind) {
    if (Field* target = Target()) target->kind = kind;
    if (depth == 1 && field == kLinks) linksArray = false;
    if (depth == 2 && inLinks) links.emplace_back();  // an entry that is no object
  }

  int depth = 0;                  // containers open
  FieldName field = kOtherField;  // the top-level field being read
  bool inLinks = false;           // inside the links array
  bool inLink = false;            // inside one of its objects
  Field* linkField = nullptr;     // the field of that link being read
};

// What a string field may hold besides text of its own.
enum class Holds {
  kAnything,    // empty, or U+0000: a link's url and comment
  kMaybeEmpty,  // empty, but no U+0000
  kText,        // neither
};

// Moves the string field into *out. Empty, or what was wrong.
std::string TakeString(Field& field, const char* name, Holds holds, std::string* out) {
  if (field.kind == Kind::kMissing) return std::string(name) + " is missing";
  if (field.kind != Kind::kString) return std::string(name) + " is not a string";
  if (holds == Holds::kText && field.text.empty()) return std::string(name) + " is empty";
  if (holds != Holds::kAnything && memchr(field.text.data(), '\0', field.text.size()))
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
    std::string error = TakeString(entry.url, "url", Holds::kAnything, &link.url);
    if (error.empty()) error = TakeString(entry.comment, "comment", Holds::kAnything, &link.comment);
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
    std::string error = TakeString(message.fields[kPage], "page", Holds::kText, &request->page);
    if (error.empty()) error = TakeString(message.fields[kMarkup], "markup", Holds::kText, &request->markup);
    Field& timing = message.fields[kTiming];
    if (timing.kind == Kind::kString) request->timing = std::move(timing.text);
    return error;
  }
  if (op.text == "hide") {
    request->operation = Operation::kHide;
    return std::string();
  }
  if (op.text == "status") {
    request->operation = Operation::kStatus;
    return std::string();
  }
  if (op.text == "addTasks") {
    request->operation = Operation::kAddTasks;
    std::string error = TakeString(message.fields[kPage], "page", Holds::kText, &request->page);
    if (error.empty()) error = TakeLinks(message, &request->links);
    if (!error.empty()) return error;
    const Field& commit = message.fields[kCommit];
    if (commit.kind == Kind::kMissing) return "commit is missing";
    if (commit.kind != Kind::kBoolean) return "commit is not true or false";
    request->commit = commit.truth;
    return std::string();
  }
  if (op.text == "offer") {
    request->operation = Operation::kOffer;
    std::string error = TakeString(message.fields[kPage], "page", Holds::kText, &request->page);
    if (error.empty()) error = TakeString(message.fields[kUrl], "url", Holds::kText, &request->url);
    if (error.empty()) error = TakeString(message.fields[kText], "text", Holds::kMaybeEmpty, &request->text);
    return error;
  }
  return "unknown op";
}

}  // namespace

DecodedRequest DecodeRequest(const std::string& payload) {
  DecodedRequest decoded;
  MessageReader message;
  switch (ReadJson(payload.data(), payload.size(), kMessageDepthLimit, message)) {
    case JsonRead::kTooDeep:
      decoded.error = "message is nested too deeply";
      return decoded;
    case JsonRead::kNotJson:
      decoded.error =
          IsJsonUtf8(payload.data(), payload.size()) ? "message is not JSON" : "message is not UTF-8";
      return decoded;
    case JsonRead::kRead:
      break;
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
