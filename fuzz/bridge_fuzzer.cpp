// The bridge's whole session over fuzzed input: every line of the input is
// framed as one message, or, when the input starts with 'R', the rest is the
// raw byte stream with its own lengths. Every frame gets exactly one answer
// (the end of the input none), each a JSON object under the answer limit
// whose "id" is the message's own or null and whose "ok" says whether the
// target was called; a task list handed over reads back with the count the
// answer gives, and "handedOver" is the target's answer for it (false with
// nothing handed over); an offer reaches the target with the message's page.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bridge/Answer.h"
#include "bridge/Framing.h"
#include "bridge/HostFinding.h"
#include "bridge/JsonReader.h"
#include "bridge/Request.h"
#include "bridge/Session.h"
#include "handoff/TaskList.h"
#include "handoff/TaskListWriter.h"

// A report's allocation and free stacks are recorded at every allocation, and
// the session allocates for every frame: that costs more than the session
// itself. A finding is rerun with ASAN_OPTIONS=malloc_context_size=30 for them.
extern "C" const char* __asan_default_options() { return "malloc_context_size=0"; }

static void Check(bool condition) {
  if (!condition) abort();
}

class MemorySource final : public ByteSource {
public:
  explicit MemorySource(std::string bytes) : bytes(std::move(bytes)) {}
  size_t Read(char* buffer, size_t size) override {
    // Odd pieces, as a pipe may give them: some split a length, some hold many frames.
    static const size_t kPieces[] = {5, 1, 13, 3, 509, 7, 2, 64, 11, 4093};
    size_t n = kPieces[reads++ % (sizeof kPieces / sizeof kPieces[0])];
    if (n > size) n = size;
    if (n > bytes.size() - at) n = bytes.size() - at;
    memcpy(buffer, bytes.data() + at, n);
    at += n;
    return n;
  }

private:
  std::string bytes;
  size_t at = 0;
  size_t reads = 0;
};

// Counts the calls; text holding U+E000 cannot be converted, a page of
// "fail" fails the call, and a task list of the page "declined" is not handed over.
class CountingTarget final : public BridgeTarget {
public:
  bool CheckElement(const std::string& page, const std::string& markup, std::string* error) override {
    // A page that reaches the component is one a task list carries as it is.
    Check(CheckTaskListField(page, kReferringPageLimit) == FieldFault::kNone);
    return Call(page, error);
  }
  bool HideFloatBar(std::string* error) override { return Call("", error); }
  bool ToComponentText(const std::string& utf8, std::string* text) override {
    if (utf8.find("\xEE\x80\x80") != std::string::npos) return false;
    *text = utf8;
    return true;
  }
  bool AddTasks(const std::string& taskList, bool commit, bool* handedOver, std::string* error) override {
    lists.push_back(taskList);
    *handedOver = lastHandedOver = taskList.rfind("declined#@$@#", 0) != 0;
    return Call(taskList.rfind("fail#@$@#", 0) == 0 ? "fail" : "", error);
  }
  bool OfferLink(const std::string& page, const std::string& link, const std::string& text,
                 std::string* error) override {
    Check(!page.empty() && !link.empty());
    Check(!memchr(page.data(), '\0', page.size()) && !memchr(link.data(), '\0', link.size()) &&
          !memchr(text.data(), '\0', text.size()));
    ++offers;
    return Call(page, error);
  }
  std::vector<HostFinding> Status() override {
    ++statusCalls;
    return {{"install", false, "none", "install it"}};
  }
  int calls = 0;
  int statusCalls = 0;
  int offers = 0;
  bool lastHandedOver = false;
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
  static std::vector<char> field(kUrlLimit + 1);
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

// An answer read strictly as the one JSON object it may be, field by field:
//   {"id":N|null,"ok":true|false[,"queued":N,"leftOut":N,"handedOver":B][,"error":"..."][,"ready":false,"findings":[...]]}
// without building a document, which costs more than the session itself.
struct AnswerSeen {
  bool idPresent = false;
  uint64_t id = 0;
  bool ok = false;
  bool tasks = false;
  uint64_t queued = 0, leftOut = 0;
  bool handedOver = false;
  bool error = false;
  size_t errorCharacters = 0;
  bool status = false;
};

class AnswerReader {
public:
  explicit AnswerReader(const std::string& text) : at(text.c_str()), end(text.c_str() + text.size()) {}

  bool Read(AnswerSeen* seen) {
    if (!Take("{\"id\":")) return false;
    seen->idPresent = !Take("null");
    if (seen->idPresent && !Number(&seen->id)) return false;
    if (!Take(",\"ok\":")) return false;
    seen->ok = Take("true");
    if (!seen->ok && !Take("false")) return false;
    if (Take(",\"queued\":")) {
      seen->tasks = true;
      if (!Number(&seen->queued) || !Take(",\"leftOut\":") || !Number(&seen->leftOut)) return false;
      if (!Take(",\"handedOver\":")) return false;
      seen->handedOver = Take("true");
      if (!seen->handedOver && !Take("false")) return false;
    } else if (Take(",\"error\":")) {
      seen->error = true;
      if (!String(&seen->errorCharacters)) return false;
    } else if (Take(",\"ready\":false,\"findings\":")) {
      // The one finding CountingTarget gives.
      seen->status = true;
      return Take("[{\"name\":\"install\",\"ok\":false,\"text\":\"none\",\"fix\":\"install it\"}]}") &&
             at == end;
    }
    return Take("}") && at == end;
  }

private:
  // Compared here rather than by memcmp, which the fuzzer's hooks make cost more than the rest.
  template <size_t N>
  bool Take(const char (&word)[N]) {
    constexpr size_t length = N - 1;
    if (size_t(end - at) < length) return false;
    for (size_t i = 0; i < length; ++i)
      if (at[i] != word[i]) return false;
    at += length;
    return true;
  }
  static bool Digit(char c) { return c >= '0' && c <= '9'; }
  // A JSON number that is a non-negative integer, within 64 bits.
  bool Number(uint64_t* value) {
    if (at == end || !Digit(*at)) return false;
    if (*at == '0' && at + 1 < end && Digit(at[1])) return false;
    *value = 0;
    for (; at < end && Digit(*at); ++at) {
      uint64_t digit = uint64_t(*at - '0');
      if (*value > (UINT64_MAX - digit) / 10) return false;
      *value = *value * 10 + digit;
    }
    return at == end || (*at != '.' && *at != 'e' && *at != 'E');
  }
  int Hex4() {
    int value = 0;
    for (int i = 0; i < 4; ++i, ++at) {
      if (at == end) return -1;
      char c = *at;
      int digit = Digit(c)                 ? c - '0'
                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                           : -1;
      if (digit < 0) return -1;
      value = value * 16 + digit;
    }
    return value;
  }
  // A JSON string of ASCII (every answer is), its escapes and surrogate pairs
  // valid; characters: how many it holds.
  bool String(size_t* characters) {
    if (!Take("\"")) return false;
    *characters = 0;
    while (at < end && *at != '"') {
      unsigned char c = static_cast<unsigned char>(*at++);
      if (c < 0x20 || c > 0x7F) return false;
      ++*characters;
      if (c != '\\') continue;
      if (at == end) return false;
      char escape = *at++;
      if (strchr("\"\\/bfnrt", escape) && escape != '\0') continue;
      if (escape != 'u') return false;
      int unit = Hex4();
      if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
      if (unit < 0xD800 || unit > 0xDBFF) continue;
      if (!Take("\\u")) return false;
      int low = Hex4();
      if (low < 0xDC00 || low > 0xDFFF) return false;
    }
    return Take("\"");
  }

  const char* at;
  const char* end;
};

// The "id" of a message's top-level object as the reader gives it (the last
// one given counts), read apart from the session's decoder.
class MessageId final : public JsonHandler {
public:
  bool object = false;  // the message is an object
  bool found = false;   // it has an id
  bool unsignedId = false;
  uint64_t id = 0;

  void Null() override { Value(false, 0); }
  void Boolean(bool) override { Value(false, 0); }
  void Unsigned(uint64_t value) override { Value(true, value); }
  void OtherNumber() override { Value(false, 0); }
  void String(std::string&) override { Value(false, 0); }
  void Key(std::string& name) override { atId = depth == 1 && name == "id"; }
  void Open(bool isObject) override {
    if (depth == 0) object = isObject;
    Value(false, 0);
    ++depth;
  }
  void Close() override { --depth; }

private:
  void Value(bool isUnsigned, uint64_t value) {
    if (atId) {
      found = true;
      unsignedId = isUnsigned;
      id = value;
    }
    atId = false;
  }

  int depth = 0;
  bool atId = false;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string stream;
  if (!input.empty() && input[0] == 'R') {
    stream = input.substr(1);
  } else {
    stream.reserve(size + kFrameHeaderSize * (size + 1));  // room for a frame a byte
    size_t start = 0;
    while (start <= input.size()) {
      size_t end = input.find('\n', start);
      if (end == std::string::npos) end = input.size();
      uint32_t length = uint32_t(end - start);
      char header[kFrameHeaderSize];
      memcpy(header, &length, kFrameHeaderSize);
      stream.append(header, kFrameHeaderSize);
      stream.append(input, start, end - start);
      start = end + 1;
    }
  }

  size_t streamSize = stream.size();
  MemorySource source(std::move(stream));
  CountingTarget target;
  for (int frames = 0;; ++frames) {
    Check(frames <= int(streamSize / kFrameHeaderSize) + 1);
    Frame frame = ReadFrame(source);
    int callsBefore = target.calls;
    int offersBefore = target.offers;
    int statusCallsBefore = target.statusCalls;
    size_t listsBefore = target.lists.size();
    std::string answer = AnswerFrame(frame, target);
    if (frame.status == FrameStatus::kEnd) {
      Check(answer.empty() && frame.inputEnded);
      break;
    }
    Check(!answer.empty() && answer.size() <= kAnswerLimit);
    AnswerSeen seen;
    Check(AnswerReader(answer).Read(&seen));
    Check(seen.status == (target.statusCalls > statusCallsBefore));
    Check(!seen.status || (seen.ok && target.calls == callsBefore));
    bool ok = seen.ok;
    Check(target.calls - callsBefore <= 1);
    Check(ok != seen.error && (ok || seen.errorCharacters > 0));

    Check(!seen.idPresent || seen.id <= kRequestIdLimit);
    if (seen.idPresent) {
      Check(frame.status == FrameStatus::kMessage);
      MessageId message;
      Check(ReadJson(frame.payload.data(), frame.payload.size(), kMessageDepthLimit, message) ==
                JsonRead::kRead &&
            message.object && message.found && message.unsignedId && message.id == seen.id);
    }
    if (seen.tasks) {
      Check(ok);
      uint64_t queued = seen.queued;
      Check((queued == 0) == (target.lists.size() == listsBefore));
      if (queued > 0) Check(PairsOf(target.lists.back()) == int(queued));
      Check(seen.handedOver == (queued > 0 && target.lastHandedOver));
    }
    // An offer is answered as a plain call: ok, or the target's error.
    if (target.offers > offersBefore) Check(!seen.tasks && (ok || seen.errorCharacters > 0));
    if (target.lists.size() > listsBefore && !ok) Check(target.lists.back().rfind("fail#@$@#", 0) == 0);
    if (frame.inputEnded) break;
  }
  return 0;
}
