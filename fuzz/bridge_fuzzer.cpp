// The bridge's whole session over fuzzed input: every line of the input is
// framed as one message, or, when the input starts with 'R', the rest is the
// raw byte stream with its own lengths. Every frame gets exactly one answer
// (the end of the input none), each a JSON object under the answer limit
// whose "id" is the message's own or null and whose "ok" says whether the
// target was called; a task list handed over reads back with the count the
// answer gives.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/Answer.h"
#include "bridge/Framing.h"
#include "bridge/Request.h"
#include "bridge/Session.h"
#include "handoff/TaskList.h"

using Json = nlohmann::json;

static void Check(bool condition) {
  if (!condition) abort();
}

class MemorySource final : public ByteSource {
public:
  explicit MemorySource(std::string bytes) : bytes(std::move(bytes)) {}
  size_t Read(char* buffer, size_t size) override {
    // Odd pieces, as a pipe may give them.
    size_t n = std::min({size, size_t(5 + at % 11), bytes.size() - at});
    memcpy(buffer, bytes.data() + at, n);
    at += n;
    return n;
  }

private:
  std::string bytes;
  size_t at = 0;
};

// Counts the calls; text holding U+E000 cannot be converted, and a page of "fail" fails the call.
class CountingTarget final : public BridgeTarget {
public:
  bool CheckElement(const std::string& page, const std::string& markup, std::string* error) override {
    return Call(page, error);
  }
  bool HideFloatBar(std::string* error) override { return Call("", error); }
  bool ToComponentText(const std::string& utf8, std::string* text) override {
    if (utf8.find("\xEE\x80\x80") != std::string::npos) return false;
    *text = utf8;
    return true;
  }
  bool AddTasks(const std::string& taskList, bool commit, std::string* error) override {
    lists.push_back(taskList);
    return Call(taskList.rfind("fail#@$@#", 0) == 0 ? "fail" : "", error);
  }
  int calls = 0;
  std::vector<std::string> lists;

private:
  bool Call(const std::string& page, std::string* error) {
    ++calls;
    if (page != "fail") return true;
    *error = "failed";
    return false;
  }
};

// The count of a handed-over list, read as the hand-off reads it, with every pair there.
static int PairsOf(const std::string& list) {
  const char* cursor = list.c_str();
  std::vector<char> field(kUrlLimit + 1);
  Check(ReadField(&cursor, field.data(), kReferringPageLimit));
  Check(ReadField(&cursor, field.data(), kCountLimit));
  int count = ReadCount(field.data());
  for (int i = 0; i < count; ++i) {
    Check(ReadField(&cursor, field.data(), kUrlLimit));
    Check(ReadField(&cursor, field.data(), kCommentLimit));
  }
  Check(*cursor == '\0');
  return count;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string stream;
  if (!input.empty() && input[0] == 'R') {
    stream = input.substr(1);
  } else {
    size_t start = 0;
    while (start <= input.size()) {
      size_t end = input.find('\n', start);
      if (end == std::string::npos) end = input.size();
      stream += FrameMessage(input.substr(start, end - start));
      start = end + 1;
    }
  }

  MemorySource source(stream);
  CountingTarget target;
  for (int frames = 0;; ++frames) {
    Check(frames <= int(stream.size() / kFrameHeaderSize) + 1);
    Frame frame = ReadFrame(source);
    int callsBefore = target.calls;
    size_t listsBefore = target.lists.size();
    std::string answer = AnswerFrame(frame, target);
    if (frame.status == FrameStatus::kEnd) {
      Check(answer.empty() && frame.inputEnded);
      break;
    }
    Check(!answer.empty() && answer.size() <= kAnswerLimit);
    Json parsed = Json::parse(answer, nullptr, false);
    Check(parsed.is_object() && parsed["ok"].is_boolean());
    bool ok = parsed["ok"].get<bool>();
    Check(target.calls - callsBefore <= 1);
    Check(ok || (parsed["error"].is_string() && !parsed["error"].get<std::string>().empty()));

    const Json& id = parsed["id"];
    Check(id.is_null() || (id.is_number_unsigned() && id.get<uint64_t>() <= kRequestIdLimit));
    if (!id.is_null()) {
      Check(frame.status == FrameStatus::kMessage);
      Json message = Json::parse(frame.payload, nullptr, false);
      Check(message.is_object() && message["id"] == id);
    }
    if (parsed.contains("queued")) {
      Check(ok && parsed["queued"].is_number_unsigned() && parsed["leftOut"].is_number_unsigned());
      uint64_t queued = parsed["queued"].get<uint64_t>();
      Check((queued == 0) == (target.lists.size() == listsBefore));
      if (queued > 0) Check(PairsOf(target.lists.back()) == int(queued));
    }
    if (target.lists.size() > listsBefore && !ok) Check(target.lists.back().rfind("fail#@$@#", 0) == 0);
    if (frame.inputEnded) break;
  }
  return 0;
}
