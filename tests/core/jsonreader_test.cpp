// The bridge's JSON reader against nlohmann-json's strict SAX parser: the
// same verdict and the same values, in order, for every text.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "bridge/JsonReader.h"

namespace {

using Json = nlohmann::json;

// Feeds the same text to ReadJson and to nlohmann's SAX parser and compares the results as
// strings. Both sides write their values through Record, so any difference in value, kind or order
// shows up as a difference in text. Reference adapts the library's callbacks to Record and counts
// depth itself, so that both readers stop at this same limit. One test checks chosen texts against
// fixed verdicts as well as against the reference; the other makes small edits to valid messages
// and relies on the reference alone.
constexpr int kDepthLimit = 8;

// Each value as one line of text: what both readers say.
class Record final : public JsonHandler {
public:
  std::string events;
  void Null() override { events += "null\n"; }
  void Boolean(bool value) override { events += value ? "true\n" : "false\n"; }
  // Unsigned integers are compared digit for digit: 18446744073709551615 becomes
  // "u18446744073709551615".
  void Unsigned(uint64_t value) override { events += "u" + std::to_string(value) + "\n"; }
  // Negative integers and floating-point numbers both land here as one word, so the comparison
  // covers their place and kind but not their value.
  void OtherNumber() override { events += "number\n"; }
  void String(std::string& value) override { events += "s" + value + "\n"; }
  void Key(std::string& name) override { events += "k" + name + "\n"; }
  void Open(bool object) override { events += object ? "{\n" : "[\n"; }
  // The callback isn't told which kind of container ends, so an array is written as "[" and then
  // "}". Both readers go through this method, so the strings still match.
  void Close() override { events += "}\n"; }
};

// Returning false from a callback makes sax_parse stop and return false. The callbacks that pass a
// value on therefore use the comma operator: record first, then yield true to go on.
class Reference final : public nlohmann::json_sax<Json> {
public:
  Record record;
  int depth = 0;
  bool tooDeep = false;

  bool null() override { return record.Null(), true; }
  bool boolean(bool value) override { return record.Boolean(value), true; }
  bool number_integer(number_integer_t) override { return record.OtherNumber(), true; }
  bool number_unsigned(number_unsigned_t value) override { return record.Unsigned(value), true; }
  bool number_float(number_float_t, const string_t&) override { return record.OtherNumber(), true; }
  bool string(string_t& value) override { return record.String(value), true; }
  bool binary(binary_t&) override { return false; }
  bool key(string_t& name) override { return record.Key(name), true; }
  bool start_object(std::size_t) override { return Open(true); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

private:
  bool Open(bool object) {
    // The assignment yields true and the negation turns it into the false that stops the parse.
    // With a limit of 8, the eighth nested bracket raises depth from 7 to 8 and the ninth is
    // refused here, before it is counted or recorded.
    if (depth >= kDepthLimit) return !(tooDeep = true);
    ++depth;
    record.Open(object);
    return true;
  }
  bool Close() {
    --depth;
    record.Close();
    return true;
  }
};

const char* Verdict(JsonRead read) {
  switch (read) {
    case JsonRead::kRead:
      return "read";
    case JsonRead::kNotJson:
      return "not JSON";
    case JsonRead::kTooDeep:
      return "too deep";
  }
  return "?";
}

// What the reference makes of text; its values only when it reads the whole.
std::string ReferenceRead(const std::string& text) {
  Reference reference;
  bool read = Json::sax_parse(text, &reference);
  // sax_parse returns false both for a syntax error and for the stop that Open asks for, so the
  // flag must be looked at first; otherwise a text nested too deeply would read as "not JSON".
  if (reference.tooDeep) return "too deep";
  return read ? "read\n" + reference.record.events : "not JSON";
}

std::string OurRead(const std::string& text) {
  Record record;
  JsonRead read = ReadJson(text.data(), text.size(), kDepthLimit, record);
  // Events are dropped unless the whole text was read. A handler can receive values before the
  // fault is reached, and how many is not part of what is compared.
  return read == JsonRead::kRead ? "read\n" + record.events : Verdict(read);
}

// The text is a std::string because some rows hold zero bytes; those rows pass an explicit length
// to keep what follows the zero.
struct Case {
  const char* name;
  std::string text;
  const char* verdict;  // ours and the reference's
};

TEST(ReadJson, ReadsAsTheStrictParserDoes) {
  const std::string nested(kDepthLimit, '[');
  // The depth rows show that whichever comes first decides: "[" plus eight more brackets is too
  // deep even with an "x" behind it, while "[x" fails as a fault before the brackets count.
  // Objects count like arrays, so after {"a":{"b": the seventh bracket is the ninth level.
  const Case cases[] = {
      {"an object of every kind of value",
       R"( {"a":[null,true,false,0,-0,1.5,2e3,"x"],"b":{},"c":[],"d":{"e":{"f":[[]]}}} )", "read"},
      {"the largest unsigned", "18446744073709551615", "read"},
      {"one past it: a double", "18446744073709551616", "read"},
      {"the smallest 64-bit integer and one past", "[-9223372036854775808,-9223372036854775809]", "read"},
      {"a double's largest", "1.7976931348623157e308", "read"},
      {"past a double", "1e309", "not JSON"},
      {"past a double, negative", "-1e309", "not JSON"},
      {"an integer of 309 digits", "2" + std::string(308, '0'), "not JSON"},
      {"an integer of 308 digits", "1" + std::string(307, '0'), "read"},
      {"underflow is zero", "1e-400", "read"},
      {"a leading zero", "01", "not JSON"},
      {"a lone minus", "-", "not JSON"},
      {"a point without digits", "1.", "not JSON"},
      {"an exponent without digits", "1e+", "not JSON"},
      {"a plus sign", "+1", "not JSON"},
      {"escapes", R"("\"\\\/\b\f\n\r\t\u0041\u00e9\u4e2d\ud83d\ude00\u0000")", "read"},
      {"a lone high surrogate", R"("\ud800")", "not JSON"},
      {"a high surrogate before a letter", R"("\ud800x")", "not JSON"},
      {"a high surrogate before another", R"("\ud800\ud800")", "not JSON"},
      {"a lone low surrogate", R"("\udc00")", "not JSON"},
      {"three hex digits", R"("\u004")", "not JSON"},
      {"an unknown escape", R"("\a")", "not JSON"},
      {"a control character", "\"\x1F\"", "not JSON"},
      {"U+007F as it is", "\"\x7F\"", "read"},
      {"UTF-8 of every length", "\"\xC2\x80\xE0\xA0\x80\xED\x9F\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\"",
       "read"},
      {"an overlong form", "\"\xC1\xBF\"", "not JSON"},
      {"an encoded surrogate", "\"\xED\xA0\x80\"", "not JSON"},
      {"past U+10FFFF", "\"\xF4\x90\x80\x80\"", "not JSON"},
      {"a cut sequence", "\"\xE4\xB8\"", "not JSON"},
      {"a byte order mark", "\xEF\xBB\xBF{}", "read"},
      {"half a byte order mark", "\xEF\xBB{}", "not JSON"},
      {"a byte order mark after white space", " \xEF\xBB\xBF{}", "not JSON"},
      {"a NUL byte ends the input", std::string("{}\0garbage", 10), "read"},
      {"a NUL byte inside a string", std::string("\"a\0\"", 4), "not JSON"},
      {"a NUL byte first", std::string("\0", 1), "not JSON"},
      {"nothing", "", "not JSON"},
      {"white space only", " \t\r\n", "not JSON"},
      {"form feed is no white space", "\f{}", "not JSON"},
      {"two values", "{} {}", "not JSON"},
      {"a trailing comma", "[1,]", "not JSON"},
      {"a trailing comma in an object", R"({"a":1,})", "not JSON"},
      {"a key that is no string", "{1:2}", "not JSON"},
      {"no colon", R"({"a" 1})", "not JSON"},
      {"unclosed", R"({"a":[1)", "not JSON"},
      {"a word cut short", "[tru]", "not JSON"},
      {"capital letters", "True", "not JSON"},
      {"nested to the limit", nested + std::string(kDepthLimit, ']'), "read"},
      {"one deeper", "[" + nested, "too deep"},
      {"deep before a fault", "[" + nested + "x", "too deep"},
      {"a fault before depth", "[x" + nested, "not JSON"},
      {"deep inside an object", R"({"a":{"b":)" + nested, "too deep"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    std::string ours = OurRead(row.text);
    EXPECT_EQ(ours, ReferenceRead(row.text));
    // The verdict is the text up to the first newline. A failed read has no newline, so find gives
    // npos and substr keeps the whole string. This check pins the outcome itself, which agreement
    // between the readers alone would not.
    EXPECT_EQ(ours.substr(0, ours.find('\n')), row.verdict);
  }
}

// Every message the extension sends, and every text one edit away from it:
// a byte replaced by one that matters to a reader, a byte taken out, the text
// cut short.
TEST(ReadJson, ReadsEveryTextNearAMessageAsTheStrictParserDoes) {
  const std::string messages[] = {
      R"({"op":"check","id":1,"page":"http://site/","markup":"<a href=\"x\">\u00e9</a>"})",
      R"({"op":"addTasks","id":3,"page":"p","links":[{"url":"u","comment":""},{"url":"v","comment":"c"}],"commit":true})",
      R"({"op":"hide","id":9007199254740991,"x":[null,false,-1.5e-3,{}]})",
      "[\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\\ud83d\\ude00\",0,12]",
  };
  // The explicit length is needed because the first byte is zero, where construction from the bare
  // literal would stop.
  const std::string bytes("\0 \t\n\"\\/{}[],:-+.0159eEutfnl\x1F\x7F\x80\xBF\xC2\xE0\xED\xEF\xF0\xF4\xFF", 36);
  for (const std::string& message : messages) {
    // Runs one position past the last byte: there the cut gives the unedited message and each byte
    // is appended instead of replacing one. At 0 the cut gives the empty text.
    for (size_t at = 0; at <= message.size(); ++at) {
      std::vector<std::string> near = {message.substr(0, at)};
      // Nothing can be taken out at the end position, and substr would throw for a start beyond
      // the size.
      if (at < message.size()) near.push_back(message.substr(0, at) + message.substr(at + 1));
      for (char byte : bytes) {
        std::string changed = message;
        if (at < message.size())
          changed[at] = byte;
        else
          changed += byte;
        near.push_back(changed);
      }
      for (const std::string& text : near) {
        // ASSERT ends the test at the first mismatch, so one disagreement isn't repeated over
        // thousands of similar texts.
        ASSERT_EQ(OurRead(text), ReferenceRead(text)) << text;
      }
    }
  }
}

}  // namespace
