// A strict reader of one JSON text (RFC 8259) that tells a handler each value
// as it comes, without building a document. It reads as nlohmann-json's
// strict parser does: an optional byte order mark first, a NUL byte ends the
// input, strings must be UTF-8 (no overlong form, surrogate or code point past
// U+10FFFF) and their \u escapes pair surrogates, a number that overflows a
// double is refused. Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class JsonHandler {
public:
  virtual ~JsonHandler() = default;
  virtual void Null() = 0;
  virtual void Boolean(bool value) = 0;
  // A number written as a non-negative integer that fits 64 bits.
  virtual void Unsigned(uint64_t value) = 0;
  // Any other number: negative, with a fraction or an exponent, or larger.
  virtual void OtherNumber() = 0;
  // value: the string's bytes, escapes decoded; the handler may take them.
  virtual void String(std::string& value) = 0;
  virtual void Key(std::string& name) = 0;
  virtual void Open(bool object) = 0;
  virtual void Close() = 0;
};

enum class JsonRead { kRead, kNotJson, kTooDeep };

// Whether the size bytes at text are UTF-8 as the reader reads its strings.
bool IsJsonUtf8(const char* text, size_t size);

// Reads the JSON text in the size bytes at text. kTooDeep: a container would
// have opened at depthLimit containers deep, before any fault in the text.
JsonRead ReadJson(const char* text, size_t size, int depthLimit, JsonHandler& handler);
