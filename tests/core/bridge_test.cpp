#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bridge/Answer.h"
#include "bridge/Framing.h"
#include "bridge/HostManifest.h"
#include "bridge/Launch.h"
#include "bridge/ManifestReading.h"
#include "bridge/Request.h"
#include "bridge/Session.h"
#include "tests/core/Sha256.h"

namespace {

// Bytes handed out at most piece at a time, as a pipe may.
class MemorySource final : public ByteSource {
public:
  explicit MemorySource(std::string bytes, size_t piece = 1 << 20) : bytes(std::move(bytes)), piece(piece) {}
  size_t Read(char* buffer, size_t size) override {
    size_t n = std::min({size, piece, bytes.size() - at});
    memcpy(buffer, bytes.data() + at, n);
    at += n;
    return n;
  }
  size_t Left() const { return bytes.size() - at; }

private:
  std::string bytes;
  size_t piece;
  size_t at = 0;
};

std::string Header(uint32_t length) { return std::string(reinterpret_cast<const char*>(&length), 4); }

// Journals every call; text holding "\xEE\x80\x80" (U+E000) cannot be
// converted; a task list whose page is "declined" is not handed over.
class RecordingTarget final : public BridgeTarget {
public:
  bool CheckElement(const std::string& page, const std::string& markup, std::string* error) override {
    return Call("check " + page + " " + markup, error);
  }
  bool HideFloatBar(std::string* error) override { return Call("hide", error); }
  bool ToComponentText(const std::string& utf8, std::string* text) override {
    if (utf8.find("\xEE\x80\x80") != std::string::npos) return false;
    *text = utf8;
    return true;
  }
  bool AddTasks(const std::string& taskList, bool commit, bool* handedOver, std::string* error) override {
    *handedOver = taskList.rfind("declined#@$@#", 0) != 0;
    return Call("addTasks " + taskList + (commit ? " 1" : " 0"), error);
  }
  bool OfferLink(const std::string& page, const std::string& link, const std::string& text,
                 std::string* error) override {
    return Call("offer " + page + " " + link + " [" + text + "]", error);
  }
  std::vector<HostFinding> Status() override {
    calls.push_back("status");
    return findings;
  }
  std::vector<HostFinding> findings = {{"install", true, "C:\\K\\", ""}, {"agent", true, "created", ""}};
  void NoteTiming(const RequestId& id, const std::string& timing) override {
    calls.push_back("timing " + (id.present ? std::to_string(id.value) : std::string("-")) + " " + timing);
  }
  std::string failure;  // non-empty: every call fails with it
  std::vector<std::string> calls;

private:
  bool Call(const std::string& call, std::string* error) {
    calls.push_back(call);
    if (failure.empty()) return true;
    *error = failure;
    return false;
  }
};

// Every answer of a whole input, as the program's loop gives them.
std::vector<std::string> Serve(const std::string& input, BridgeTarget& target, size_t piece = 1 << 20) {
  MemorySource source(input, piece);
  std::vector<std::string> answers;
  while (true) {
    Frame frame = ReadFrame(source);
    std::string answer = AnswerFrame(frame, target);
    if (!answer.empty()) answers.push_back(answer);
    if (frame.inputEnded) break;
  }
  return answers;
}

TEST(ReadFrame, ReadsWholeFramesInPiecesAndTellsHowTheInputEnded) {
  struct Row {
    const char* name;
    std::string input;
    std::vector<FrameStatus> statuses;
    std::vector<std::string> payloads;  // of the kMessage frames
  } rows[] = {
      {"empty input", "", {FrameStatus::kEnd}, {}},
      {"one message", FrameMessage("{}"), {FrameStatus::kMessage, FrameStatus::kEnd}, {"{}"}},
      {"two messages",
       FrameMessage("a") + FrameMessage("bc"),
       {FrameStatus::kMessage, FrameStatus::kMessage, FrameStatus::kEnd},
       {"a", "bc"}},
      {"a message of no bytes", Header(0), {FrameStatus::kMessage, FrameStatus::kEnd}, {""}},
      {"ends inside the length",
       FrameMessage("a") + "\x05\x00",
       {FrameStatus::kMessage, FrameStatus::kTruncated},
       {"a"}},
      {"ends inside the payload", Header(5) + "abc", {FrameStatus::kTruncated}, {}},
      {"over the limit, dropped, then a message",
       Header(kMessageLimit + 1) + std::string(kMessageLimit + 1, 'x') + FrameMessage("next"),
       {FrameStatus::kOverLimit, FrameStatus::kMessage, FrameStatus::kEnd},
       {"next"}},
      {"over the limit and ends while dropped", Header(0xFFFFFFFFu) + "xyz", {FrameStatus::kOverLimit}, {}},
      {"exactly the limit",
       Header(kMessageLimit) + std::string(kMessageLimit, 'y'),
       {FrameStatus::kMessage, FrameStatus::kEnd},
       {std::string(kMessageLimit, 'y')}},
  };
  for (const Row& row : rows) {
    for (size_t piece : {size_t(1) << 20, size_t(3)}) {
      if (piece == 3 && row.input.size() > 100000) continue;  // pieces of 3 bytes: small inputs only
      SCOPED_TRACE(std::string(row.name) + ", pieces of " + std::to_string(piece));
      MemorySource source(row.input, piece);
      std::vector<FrameStatus> statuses;
      std::vector<std::string> payloads;
      while (true) {
        Frame frame = ReadFrame(source);
        statuses.push_back(frame.status);
        if (frame.status == FrameStatus::kMessage) payloads.push_back(frame.payload);
        if (frame.inputEnded) break;
        ASSERT_LT(statuses.size(), 10u);
      }
      EXPECT_EQ(statuses, row.statuses);
      EXPECT_EQ(payloads, row.payloads);
      EXPECT_EQ(source.Left(), 0u);
    }
  }
}

TEST(ReadFrame, ALengthClaimsNoMemoryBeforeItsBytesArrive) {
  MemorySource source(Header(kMessageLimit) + "abc");
  Frame frame = ReadFrame(source);
  EXPECT_EQ(frame.status, FrameStatus::kTruncated);
  EXPECT_LT(frame.payload.capacity(), size_t(1) << 20);
}

TEST(FrameMessage, PutsTheLengthInNativeByteOrderBeforeTheBytes) {
  EXPECT_EQ(FrameMessage("{\"ok\":true}"), std::string("\x0b\x00\x00\x00", 4) + "{\"ok\":true}");
}

// One message, its answer and the calls it made.
struct Exchange {
  const char* name;
  std::string message;
  std::string answer;
  std::vector<std::string> calls;
};

void RunExchanges(const std::vector<Exchange>& rows) {
  for (const Exchange& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingTarget target;
    std::vector<std::string> answers = Serve(FrameMessage(row.message), target);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], row.answer);
    EXPECT_EQ(target.calls, row.calls);
  }
}

TEST(AnswerFrame, GoodMessagesReachTheTarget) {
  RunExchanges({
      {"check",
       R"({"op":"check","id":1,"page":"http://a/","markup":"<a href=\"x\">x</a>"})",
       R"({"id":1,"ok":true})",
       {"check http://a/ <a href=\"x\">x</a>"}},
      {"check, the longest page",
       R"({"op":"check","id":1,"page":")" + std::string(1023, 'p') + R"(","markup":"m"})",
       R"({"id":1,"ok":true})",
       {"check " + std::string(1023, 'p') + " m"}},
      {"hide", R"({"op":"hide","id":2})", R"({"id":2,"ok":true})", {"hide"}},
      {"no id", R"({"op":"hide"})", R"({"id":null,"ok":true})", {"hide"}},
      {"largest id",
       R"({"op":"hide","id":9007199254740991})",
       R"({"id":9007199254740991,"ok":true})",
       {"hide"}},
      {"id 0, fields in any order, unknown ones ignored",
       R"({"extra":{"deep":[1,2,{"x":null}]},"id":0,"markup":"m","page":"p","op":"check","more":7})",
       R"({"id":0,"ok":true})",
       {"check p m"}},
      {"escapes and characters beyond ASCII",
       R"({"op":"check","page":"http://a/\u00e9","markup":"\"\\\/\b\f\n\r\t\ud83d\ude00 \u4e2d"})",
       R"({"id":null,"ok":true})",
       {"check http://a/\xC3\xA9 \"\\/\b\f\n\r\t\xF0\x9F\x98\x80 \xE4\xB8\xAD"}},
      {"addTasks",
       R"({"op":"addTasks","id":3,"page":"P","links":[{"url":"U","comment":"C"},{"url":"V","comment":"","x":1}],"commit":true})",
       R"({"id":3,"ok":true,"queued":2,"leftOut":0,"handedOver":true})",
       {"addTasks P#@$@#2#@$@#U#@$@#C#@$@#V#@$@##@$@# 1"}},
      {"addTasks, links left out",
       R"({"op":"addTasks","id":4,"page":"P","links":[{"url":"a#@$@#b","comment":""},{"url":"","comment":"c"},)"
       R"({"url":"U","comment":"x#@$@"},{"url":"\ue000","comment":""},{"url":"K","comment":"k"}],"commit":false})",
       R"({"id":4,"ok":true,"queued":1,"leftOut":4,"handedOver":true})",
       {"addTasks P#@$@#1#@$@#K#@$@#k#@$@# 0"}},
      {"addTasks, nothing to hand over",
       R"({"op":"addTasks","id":5,"page":"P","links":[{"url":"","comment":""}],"commit":true})",
       R"({"id":5,"ok":true,"queued":0,"leftOut":1,"handedOver":false})",
       {}},
      {"addTasks, no links",
       R"({"op":"addTasks","id":6,"page":"P","links":[],"commit":true})",
       R"({"id":6,"ok":true,"queued":0,"leftOut":0,"handedOver":false})",
       {}},
      {"addTasks, not taken by the download manager",
       R"({"op":"addTasks","id":7,"page":"declined","links":[{"url":"U","comment":"C"}],"commit":true})",
       R"({"id":7,"ok":true,"queued":1,"leftOut":0,"handedOver":false})",
       {"addTasks declined#@$@#1#@$@#U#@$@#C#@$@# 1"}},
      {"offer",
       R"({"op":"offer","id":8,"page":"http://a/","url":"http://b/v.webm","text":"A video"})",
       R"({"id":8,"ok":true})",
       {"offer http://a/ http://b/v.webm [A video]"}},
      {"offer with an empty text, fields in any order, unknown ones ignored",
       R"({"text":"","url":"http://b/é.webm","x":[1],"page":"p","id":9,"op":"offer","markup":"m"})",
       R"({"id":9,"ok":true})",
       {"offer p http://b/\xC3\xA9.webm []"}},
      {"a byte order mark before the object",
       "\xEF\xBB\xBF"
       R"({"op":"hide"})",
       R"({"id":null,"ok":true})",
       {"hide"}},
      {"the last of two same fields counts",
       R"({"op":"check","op":"hide"})",
       R"({"id":null,"ok":true})",
       {"hide"}},
      {"status",
       R"({"op":"status","id":8,"page":"ignored"})",
       R"({"id":8,"ok":true,"ready":true,"findings":[{"name":"install","ok":true,"text":"C:\\K\\","fix":""},)"
       R"({"name":"agent","ok":true,"text":"created","fix":""}]})",
       {"status"}},
      {"a check's timing, noted before the check",
       R"({"op":"check","id":10,"page":"p","markup":"m","timing":"{\"sent\":1.5}"})",
       R"({"id":10,"ok":true})",
       {"timing 10 {\"sent\":1.5}", "check p m"}},
      {"a timing that is no string, or not of a check, is ignored",
       R"({"op":"check","id":11,"page":"p","markup":"m","timing":{"sent":1.5}})",
       R"({"id":11,"ok":true})",
       {"check p m"}},
      {"a hide's timing is ignored",
       R"({"op":"hide","id":12,"timing":"t"})",
       R"({"id":12,"ok":true})",
       {"hide"}},
  });
}

TEST(AnswerFrame, BadMessagesGetAnErrorAndCallNothing) {
  auto error = [](const char* id, const char* text) {
    return std::string(R"({"id":)") + id + R"(,"ok":false,"error":")" + text + R"("})";
  };
  RunExchanges({
      {"empty", "", error("null", "message is not JSON"), {}},
      {"white space only", " \t\r\n", error("null", "message is not JSON"), {}},
      {"a byte order mark only", "\xEF\xBB\xBF ", error("null", "message is not JSON"), {}},
      {"a byte that begins no value", " x{}", error("null", "message is not JSON"), {}},
      {"a NUL byte first", std::string("\0{}", 3), error("null", "message is not JSON"), {}},
      {"a byte that is not UTF-8 first", "\xFF{}", error("null", "message is not UTF-8"), {}},
      {"half a byte order mark", "\xEF\xBB{}", error("null", "message is not UTF-8"), {}},
      {"a byte order mark twice", "\xEF\xBB\xBF\xEF\xBB\xBF{}", error("null", "message is not JSON"), {}},
      {"not JSON", "{op:check}", error("null", "message is not JSON"), {}},
      {"two values", R"({"op":"hide"} {})", error("null", "message is not JSON"), {}},
      {"unclosed", R"({"op":"hide")", error("null", "message is not JSON"), {}},
      {"invalid UTF-8 in a string",
       "{\"op\":\"hide\",\"x\":\"\xff\"}",
       error("null", "message is not UTF-8"),
       {}},
      {"an overlong encoding",
       "{\"op\":\"hide\",\"x\":\"\xc0\xaf\"}",
       error("null", "message is not UTF-8"),
       {}},
      {"an encoded surrogate",
       "{\"op\":\"hide\",\"x\":\"\xed\xa0\x80\"}",
       error("null", "message is not UTF-8"),
       {}},
      {"an escaped lone surrogate",
       R"({"op":"hide","x":"\ud800"})",
       error("null", "message is not JSON"),
       {}},
      {"array", R"([{"op":"hide"}])", error("null", "message is not a JSON object"), {}},
      {"string", R"("hide")", error("null", "message is not a JSON object"), {}},
      {"nested too deeply",
       R"({"op":"hide","x":)" + std::string(100, '[') + std::string(100, ']') + "}",
       error("null", "message is nested too deeply"),
       {}},
      {"nested too deeply before a byte that is not UTF-8",
       R"({"op":"hide","x":)" + std::string(100, '[') + "\xff",
       error("null", "message is nested too deeply"),
       {}},
      {"a byte that is not UTF-8 before deep nesting",
       "\xff" + std::string(100, '['),
       error("null", "message is not UTF-8"),
       {}},
      // The reader's input ends at a NUL byte: what follows is not read.
      {"a byte that is not UTF-8 after a NUL byte",
       std::string("\"x\"\0\xff", 5),
       error("null", "message is not a JSON object"),
       {}},
      {"id negative",
       R"({"op":"hide","id":-1})",
       error("null", "id is not an integer from 0 to 9007199254740991"),
       {}},
      {"id a fraction",
       R"({"op":"hide","id":1.5})",
       error("null", "id is not an integer from 0 to 9007199254740991"),
       {}},
      {"id 1.0",
       R"({"op":"hide","id":1.0})",
       error("null", "id is not an integer from 0 to 9007199254740991"),
       {}},
      {"id too large",
       R"({"op":"hide","id":9007199254740992})",
       error("null", "id is not an integer from 0 to 9007199254740991"),
       {}},
      {"id a string",
       R"({"op":"hide","id":"1"})",
       error("null", "id is not an integer from 0 to 9007199254740991"),
       {}},
      {"id null",
       R"({"op":"hide","id":null})",
       error("null", "id is not an integer from 0 to 9007199254740991"),
       {}},
      {"no op", R"({"id":1})", error("1", "op is missing"), {}},
      {"op not a string", R"({"id":1,"op":3})", error("1", "op is not a string"), {}},
      {"unknown op", R"({"id":1,"op":"Check"})", error("1", "unknown op"), {}},
      {"status in capitals", R"({"id":1,"op":"Status"})", error("1", "unknown op"), {}},
      {"no page", R"({"id":1,"op":"check","markup":"m"})", error("1", "page is missing"), {}},
      {"page not a string",
       R"({"id":1,"op":"check","page":null,"markup":"m"})",
       error("1", "page is not a string"),
       {}},
      {"empty page", R"({"id":1,"op":"check","page":"","markup":"m"})", error("1", "page is empty"), {}},
      {"page with U+0000",
       R"({"id":1,"op":"check","page":"a\u0000b","markup":"m"})",
       error("1", "page holds U+0000"),
       {}},
      {"no markup", R"({"id":1,"op":"check","page":"p"})", error("1", "markup is missing"), {}},
      {"markup an object",
       R"({"id":1,"op":"check","page":"p","markup":{}})",
       error("1", "markup is not a string"),
       {}},
      {"empty markup", R"({"id":1,"op":"check","page":"p","markup":""})", error("1", "markup is empty"), {}},
      {"addTasks without page",
       R"({"id":1,"op":"addTasks","links":[],"commit":true})",
       error("1", "page is missing"),
       {}},
      {"addTasks with an empty page",
       R"({"id":1,"op":"addTasks","page":"","links":[],"commit":true})",
       error("1", "page is empty"),
       {}},
      {"no links",
       R"({"id":1,"op":"addTasks","page":"p","commit":true})",
       error("1", "links is missing"),
       {}},
      {"links an object",
       R"({"id":1,"op":"addTasks","page":"p","links":{},"commit":true})",
       error("1", "links is not an array"),
       {}},
      {"a link not an object",
       R"({"id":1,"op":"addTasks","page":"p","links":[{"url":"u","comment":""},"u"],"commit":true})",
       error("1", "links[1] is not an object"),
       {}},
      {"a link without url",
       R"({"id":1,"op":"addTasks","page":"p","links":[{"comment":""}],"commit":true})",
       error("1", "links[0].url is missing"),
       {}},
      {"a link with a numeric comment",
       R"({"id":1,"op":"addTasks","page":"p","links":[{"url":"u","comment":1}],"commit":true})",
       error("1", "links[0].comment is not a string"),
       {}},
      {"no commit", R"({"id":1,"op":"addTasks","page":"p","links":[]})", error("1", "commit is missing"), {}},
      {"commit a number",
       R"({"id":1,"op":"addTasks","page":"p","links":[],"commit":1})",
       error("1", "commit is not true or false"),
       {}},
      {"offer without page",
       R"({"id":1,"op":"offer","url":"u","text":""})",
       error("1", "page is missing"),
       {}},
      {"offer with an empty page",
       R"({"id":1,"op":"offer","page":"","url":"u","text":""})",
       error("1", "page is empty"),
       {}},
      {"offer without url",
       R"({"id":1,"op":"offer","page":"p","text":""})",
       error("1", "url is missing"),
       {}},
      {"offer with a url not a string",
       R"({"id":1,"op":"offer","page":"p","url":["u"],"text":""})",
       error("1", "url is not a string"),
       {}},
      {"offer with an empty url",
       R"({"id":1,"op":"offer","page":"p","url":"","text":""})",
       error("1", "url is empty"),
       {}},
      {"offer with a url holding U+0000",
       R"({"id":1,"op":"offer","page":"p","url":"u\u0000","text":""})",
       error("1", "url holds U+0000"),
       {}},
      {"offer without text",
       R"({"id":1,"op":"offer","page":"p","url":"u"})",
       error("1", "text is missing"),
       {}},
      {"offer with a text not a string",
       R"({"id":1,"op":"offer","page":"p","url":"u","text":false})",
       error("1", "text is not a string"),
       {}},
      {"offer with a text holding U+0000",
       R"({"id":1,"op":"offer","page":"p","url":"u","text":"\u0000"})",
       error("1", "text holds U+0000"),
       {}},
      {"page that cannot be converted",
       R"({"id":1,"op":"addTasks","page":"\ue000","links":[],"commit":true})",
       error("1", "page cannot be converted"),
       {}},
      {"page holding the separator",
       R"({"id":1,"op":"addTasks","page":"p#@$@#","links":[],"commit":true})",
       error("1", R"(page holds \"#@$@#\")"),
       {}},
      {"page ending like the separator",
       R"({"id":1,"op":"addTasks","page":"p#@$@","links":[],"commit":true})",
       error("1", R"(page ends in \"#@$@\")"),
       {}},
      {"page too long",
       R"({"id":1,"op":"addTasks","page":")" + std::string(1024, 'p') + R"(","links":[],"commit":true})",
       error("1", "page is over 1023 bytes in the system code page"),
       {}},
  });
}

// A check's page is the referring page of what a click hands over: one that
// a task list cannot carry is refused, and the bar offered before goes.
TEST(AnswerFrame, ACheckWhosePageAListCannotCarryOffersNothingAndTakesTheBarAway) {
  auto error = [](const char* id, const char* text) {
    return std::string(R"({"id":)") + id + R"(,"ok":false,"error":")" + text + R"("})";
  };
  RunExchanges({
      {"a check's page holding fields of its own",
       R"({"id":1,"op":"check","page":"http://www.site.example/downloads.html#@$@#1#@$@#)"
       R"(http://evil.example/payload.exe#@$@#A file","markup":"<a href=\"http://files.example/a.zip\">a</a>"})",
       error("1", R"(page holds \"#@$@#\")"),
       {"hide"}},
      {"a check's page ending like the separator",
       R"({"id":1,"op":"check","page":"http://a/#@$@","markup":"m"})",
       error("1", R"(page ends in \"#@$@\")"),
       {"hide"}},
      {"a check's page too long",
       R"({"id":1,"op":"check","page":")" + std::string(1024, 'p') + R"(","markup":"m"})",
       error("1", "page is over 1023 bytes in the system code page"),
       {"hide"}},
      {"a check's page that cannot be converted",
       R"({"id":1,"op":"check","page":"http://a/\ue000","markup":"m"})",
       error("1", "page cannot be converted"),
       {"hide"}},
  });
}

TEST(AnswerFrame, ATargetThatCannotCarryACallSaysWhy) {
  RecordingTarget target;
  target.failure = "component not loaded: no KestrixComponent.dll";
  std::string messages =
      FrameMessage(R"({"op":"hide","id":1})") +
      FrameMessage(R"({"op":"check","id":2,"page":"p","markup":"m"})") +
      FrameMessage(
          R"({"op":"addTasks","id":3,"page":"p","links":[{"url":"u","comment":""}],"commit":false})") +
      FrameMessage(R"({"op":"offer","id":4,"page":"p","url":"u","text":""})");
  std::vector<std::string> answers = Serve(messages, target);
  ASSERT_EQ(answers.size(), 4u);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(answers[i], R"({"id":)" + std::to_string(i + 1) +
                              R"(,"ok":false,"error":"component not loaded: no KestrixComponent.dll"})");
}

TEST(AnswerFrame, EveryMessageGetsOneAnswerInOrderAndServingGoesOn) {
  const std::string good = FrameMessage(R"({"op":"hide","id":9})");
  struct Row {
    const char* name;
    std::string bad;
    std::string answer;
  } rows[] = {
      {"over the limit", Header(kMessageLimit + 1) + std::string(kMessageLimit + 1, '{'),
       R"({"id":null,"ok":false,"error":"message of 16777217 bytes is over the limit of 16777216 bytes"})"},
      {"not JSON", FrameMessage("}{"), R"({"id":null,"ok":false,"error":"message is not JSON"})"},
      {"unknown op", FrameMessage(R"({"op":"x","id":4})"), R"({"id":4,"ok":false,"error":"unknown op"})"},
      {"no bytes", Header(0), R"({"id":null,"ok":false,"error":"message is not JSON"})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingTarget target;
    std::vector<std::string> answers = Serve(good + row.bad + good, target, 7);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], R"({"id":9,"ok":true})");
    EXPECT_EQ(answers[1], row.answer);
    EXPECT_EQ(answers[2], R"({"id":9,"ok":true})");
    EXPECT_EQ(target.calls.size(), 2u);
  }
}

TEST(AnswerFrame, ATruncatedMessageIsAnsweredAndEndsTheInput) {
  for (const std::string& tail : {std::string("\x10\x00", 2), Header(40) + R"({"op":"hide")"}) {
    RecordingTarget target;
    std::vector<std::string> answers = Serve(FrameMessage(R"({"op":"hide","id":1})") + tail, target);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], R"({"id":null,"ok":false,"error":"input ended inside a message"})");
  }
}

TEST(ErrorAnswer, EscapesTheTextAsJsonInAscii) {
  struct Row {
    const char* text;
    const char* written;  // between the quotes
  } rows[] = {
      {"plain text", "plain text"},
      {"quote \" and backslash \\", R"(quote \" and backslash \\)"},
      {"line\nfeed\ttab\x01\x7f", R"(line\nfeed\ttab\u0001\u007f)"},
      {"caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80", R"(caf\u00e9 \u4e2d \ud83d\ude00)"},
      {"bad \xFF byte, cut \xC3", R"(bad \ufffd byte, cut \ufffd)"},
      {"\xED\xA0\x80 surrogate", R"(\ufffd\ufffd\ufffd surrogate)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ErrorAnswer(RequestId{true, 5}, row.text),
              std::string(R"({"id":5,"ok":false,"error":")") + row.written + R"("})");
  }
}

TEST(ErrorAnswer, StaysUnderTheLimitWhateverTheText) {
  std::string nasty;
  for (int i = 0; i < 20000; ++i) nasty += char(i % 256);
  std::string answer = ErrorAnswer(RequestId{true, kRequestIdLimit}, nasty);
  EXPECT_LE(answer.size(), kAnswerLimit);
  nlohmann::json parsed = nlohmann::json::parse(answer, nullptr, false);
  ASSERT_TRUE(parsed.is_object());
  EXPECT_EQ(parsed["ok"], false);
  EXPECT_EQ(parsed["id"], kRequestIdLimit);
}

TEST(ReadArguments, ServesOurExtensionOnly) {
  struct Row {
    std::vector<std::string> arguments;
    LaunchMode mode;
    const char* reason;  // a part of it
  } rows[] = {
      {{}, LaunchMode::kServe, ""},
      {{"C:\\x\\net.kestrix.bridge.json", "browser-helper@kestrix.net"}, LaunchMode::kServe, ""},
      {{"/home/u/.mozilla/native-messaging-hosts/net.kestrix.bridge.json", "browser-helper@kestrix.net"},
       LaunchMode::kServe,
       ""},
      {{"C:\\x\\net.kestrix.bridge.json", "other@example.com"}, LaunchMode::kRefuse, "other@example.com"},
      {{"C:\\x\\net.kestrix.bridge.json", "Browser-Helper@kestrix.net"}, LaunchMode::kRefuse, "only"},
      {{"C:\\x\\net.kestrix.bridge.json", ""}, LaunchMode::kRefuse, "only browser-helper@kestrix.net"},
      {{"chrome-extension://pgbgnjnamkccicffmgbghfjlhkeeokdi/"}, LaunchMode::kServe, ""},
      {{"chrome-extension://pgbgnjnamkccicffmgbghfjlhkeeokdi/", "--parent-window=0"}, LaunchMode::kServe, ""},
      {{"chrome-extension://pgbgnjnamkccicffmgbghfjlhkeeokdi/", "--parent-window=1318"},
       LaunchMode::kServe,
       ""},
      {{"chrome-extension://abcdefghijklmnopabcdefghijklmnop/"},
       LaunchMode::kRefuse,
       "chrome-extension://abcdefghijklmnopabcdefghijklmnop/; only "
       "chrome-extension://pgbgnjnamkccicffmgbghfjlhkeeokdi/"},
      {{"chrome-extension://abcdefghijklmnopabcdefghijklmnop/", "--parent-window=0"},
       LaunchMode::kRefuse,
       "Chromium"},
      {{"chrome-extension://PGBGNJNAMKCCICFFMGBGHFJLHKEEOKDI/"}, LaunchMode::kRefuse, "only"},
      {{"chrome-extension://pgbgnjnamkccicffmgbghfjlhkeeokdi"}, LaunchMode::kRefuse, "only"},
      {{"chrome-extension://pgbgnjnamkccicffmgbghfjlhkeeokdi/x"}, LaunchMode::kRefuse, "only"},
      {{"chrome-extension://pgbgnjnamkccicffmgbghfjlhkeeokdi/", "--register"}, LaunchMode::kRefuse, "usage"},
      {{"chrome-extension://pgbgnjnamkccicffmgbghfjlhkeeokdi/", "--parent-window=0", "x"},
       LaunchMode::kRefuse,
       "usage"},
      {{"C:\\x\\net.kestrix.bridge.chromium.json", "chrome-extension://pgbgnjnamkccicffmgbghfjlhkeeokdi/"},
       LaunchMode::kRefuse,
       "only browser-helper@kestrix.net"},
      {{"--register"}, LaunchMode::kRegister, ""},
      {{"--unregister"}, LaunchMode::kUnregister, ""},
      {{"--check"}, LaunchMode::kCheck, ""},
      {{"--check", "--register"}, LaunchMode::kRefuse, "usage"},
      {{"--register", "browser-helper@kestrix.net"}, LaunchMode::kRefuse, "usage"},
      {{"--serve"}, LaunchMode::kRefuse, "usage"},
      {{"a", "b", "c"}, LaunchMode::kRefuse, "usage"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.arguments));
    Launch launch = ReadArguments(row.arguments);
    EXPECT_EQ(launch.mode, row.mode);
    EXPECT_NE(launch.reason.find(row.reason), std::string::npos) << launch.reason;
  }
}

TEST(HostManifestText, NamesTheHostItsPathAndOnlyOurExtension) {
  const std::string path = "C:\\Program Files\\Kestrix \xE4\xB8\xAD\\KestrixBridge.exe";
  nlohmann::json manifest = nlohmann::json::parse(HostManifestText(path), nullptr, false);
  ASSERT_TRUE(manifest.is_object());
  EXPECT_EQ(manifest["name"], "net.kestrix.bridge");
  EXPECT_EQ(manifest["path"], path);
  EXPECT_EQ(manifest["type"], "stdio");
  EXPECT_EQ(manifest["allowed_extensions"], nlohmann::json::array({"browser-helper@kestrix.net"}));
  EXPECT_TRUE(manifest["description"].is_string());
  EXPECT_EQ(manifest.size(), 5u);
}

TEST(ChromiumHostManifestText, NamesTheHostItsPathAndOnlyOurOrigin) {
  const std::string path = "C:\\Program Files\\Kestrix \xE4\xB8\xAD\\KestrixBridge.exe";
  nlohmann::json manifest = nlohmann::json::parse(ChromiumHostManifestText(path), nullptr, false);
  ASSERT_TRUE(manifest.is_object());
  EXPECT_EQ(manifest["name"], "net.kestrix.bridge");
  EXPECT_EQ(manifest["path"], path);
  EXPECT_EQ(manifest["type"], "stdio");
  EXPECT_EQ(manifest["allowed_origins"],
            nlohmann::json::array({"chrome-extension://pgbgnjnamkccicffmgbghfjlhkeeokdi/"}));
  EXPECT_TRUE(manifest["description"].is_string());
  EXPECT_EQ(manifest.size(), 5u) << "Chromium refuses a manifest with Firefox's allowed_extensions";
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) hex += std::string{kDigits[byte >> 4], kDigits[byte & 15]};
  return hex;
}

TEST(Sha256, GivesTheStandardDigests) {
  struct Row {
    std::string message;
    const char* digest;
  } rows[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message.substr(0, 60));
    EXPECT_EQ(Hex(Sha256(row.message)), row.digest);
  }
}

// Whitespace is skipped; false on any other byte outside the alphabet.
bool DecodeBase64(const std::string& text, std::string* bytes) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  uint32_t bits = 0;
  int count = 0;
  bytes->clear();
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '=') continue;
    size_t value = kAlphabet.find(c);
    if (value == std::string::npos) return false;
    bits = bits << 6 | uint32_t(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      *bytes += char((bits >> count) & 0xff);
    }
  }
  return true;
}

// Chromium names an unpacked extension after the key in its manifest: the
// first 32 hex digits of the SHA-256 of the key's DER, 0-f written as a-p.
TEST(ChromiumExtensionId, IsTheOneThePublicKeyOfTheExtensionGives) {
  std::ifstream file("../../ext/chromium/key.b64", std::ios::binary);
  ASSERT_TRUE(file) << "ext/chromium/key.b64";
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string der;
  ASSERT_TRUE(DecodeBase64(text, &der));
  ASSERT_GT(der.size(), 200u);
  EXPECT_EQ(der[0], '\x30') << "a DER SEQUENCE (SubjectPublicKeyInfo)";
  std::string id;
  for (char digit : Hex(Sha256(der)).substr(0, 32))
    id += char('a' + (digit <= '9' ? digit - '0' : digit - 'a' + 10));
  EXPECT_EQ(id, kChromiumExtensionId);
  EXPECT_EQ(ChromiumOrigin(), "chrome-extension://" + id + "/");
}

TEST(ChromiumHostManifestText, AdmitsEveryOriginOfTheList) {
  nlohmann::json manifest =
      nlohmann::json::parse(ChromiumHostManifestText("KestrixBridge.exe"), nullptr, false);
  ASSERT_TRUE(manifest.is_object());
  EXPECT_EQ(manifest["allowed_origins"], nlohmann::json(ChromiumOrigins()));
  EXPECT_EQ(ChromiumOrigins().front(), ChromiumOrigin()) << "the development id comes first";
  for (const std::string& origin : ChromiumOrigins()) EXPECT_TRUE(IsOurChromiumOrigin(origin)) << origin;
  EXPECT_FALSE(IsOurChromiumOrigin("chrome-extension://abcdefghijklmnopabcdefghijklmnop/"));
}

TEST(ReadHostManifest, TellsWhatAManifestFoundThroughAKeySays) {
  const std::string ours = ChromiumHostManifestText("KestrixBridge.exe");
  struct Row {
    const char* name;
    std::string text;
    ManifestFamily family;
    std::string fault;  // empty: none
    bool admits;
  } rows[] = {
      {"ours, Firefox", HostManifestText("C:\\K\\KestrixBridge.exe"), ManifestFamily::kFirefox, "", true},
      {"ours, Chromium", ours, ManifestFamily::kChromium, "", true},
      {"Firefox's read as Chromium's", HostManifestText("K.exe"), ManifestFamily::kChromium, "", false},
      {"not JSON", "{\"name\":", ManifestFamily::kChromium, "is not JSON", false},
      {"an array", "[]", ManifestFamily::kChromium, "is not a JSON object", false},
      {"another host", R"({"name":"org.example.tool","type":"stdio","path":"t.exe"})",
       ManifestFamily::kFirefox, "is not for the host net.kestrix.bridge", false},
      {"not stdio", R"({"name":"net.kestrix.bridge","path":"K.exe"})", ManifestFamily::kFirefox,
       "is not of type stdio", false},
      {"no path", R"({"name":"net.kestrix.bridge","type":"stdio","path":""})", ManifestFamily::kFirefox,
       "names no program", false},
      {"a foreign extension only",
       R"({"name":"net.kestrix.bridge","type":"stdio","path":"K.exe",)"
       R"("allowed_origins":["chrome-extension://abcdefghijklmnopabcdefghijklmnop/"]})",
       ManifestFamily::kChromium, "", false},
      {"our id in another's letter case",
       R"({"name":"net.kestrix.bridge","type":"stdio","path":"K.exe","allowed_extensions":["Browser-Helper@kestrix.net"]})",
       ManifestFamily::kFirefox, "", false},
      {"ours among others",
       R"({"name":"net.kestrix.bridge","type":"stdio","path":"K.exe","allowed_extensions":[1,"a@b","browser-helper@kestrix.net"]})",
       ManifestFamily::kFirefox, "", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ManifestReading reading = ReadHostManifest(row.text, row.family);
    EXPECT_EQ(reading.fault, row.fault);
    EXPECT_EQ(reading.admitsOurs, row.admits);
    if (row.fault.empty()) {
      EXPECT_FALSE(reading.hostPath.empty());
    }
  }
}

TEST(CheckReport, OneLineAFindingAndItsFixWhenItFails) {
  std::vector<HostFinding> findings = {{"host.firefox", true, "Firefox: names m.json", ""},
                                       {"install", false, "no install directory", "install it"}};
  EXPECT_EQ(CheckReport(findings), "ok    Firefox: names m.json\nFAIL  no install directory: install it\n");
  EXPECT_FALSE(AllHold(findings));
  findings.pop_back();
  EXPECT_TRUE(AllHold(findings));
}

TEST(StatusAnswer, FitsItsLimitWhateverThePathsHold) {
  // Thirteen findings whose texts and fixes are long and escape to six bytes a character.
  std::vector<HostFinding> findings(
      13, HostFinding{"install", false, std::string(40000, '\x01'), std::string(5000, '\x02')});
  findings[1].text = std::string(20000, 'a') + "\xE4\xB8\xAD";
  std::string answer = StatusAnswer(RequestId{true, 5}, findings);
  EXPECT_LE(answer.size(), kStatusAnswerLimit);
  nlohmann::json parsed = nlohmann::json::parse(answer, nullptr, false);
  ASSERT_TRUE(parsed.is_object()) << answer.substr(0, 200);
  EXPECT_EQ(parsed["id"], 5);
  EXPECT_EQ(parsed["ready"], false);
  ASSERT_EQ(parsed["findings"].size(), 13u);
  EXPECT_EQ(parsed["findings"][0]["name"], "install");
  EXPECT_FALSE(parsed["findings"][0]["fix"].get<std::string>().empty());
  EXPECT_FALSE(parsed["findings"][1]["text"].get<std::string>().empty());
}

}  // namespace
