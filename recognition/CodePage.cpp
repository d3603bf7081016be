#include "recognition/CodePage.h"

#include <cstring>

#include "recognition/ByteScan.h"

CodePage DescribeCodePage(uint32_t number, const uint8_t* leadByteRanges, size_t rangeBytes) {
  CodePage codePage;
  memset(&codePage, 0, sizeof codePage);
  codePage.number = number;
  codePage.utf8 = number == kUtf8CodePage;
  for (size_t i = 0; leadByteRanges && i + 1 < rangeBytes && leadByteRanges[i]; i += 2) {
    for (unsigned byte = leadByteRanges[i]; byte <= leadByteRanges[i + 1]; ++byte) {
      codePage.leadByte[byte] = true;
      codePage.doubleByte = true;
    }
  }
  return codePage;
}

CodePage SingleByteCodePage() { return DescribeCodePage(1252, nullptr, 0); }
CodePage Utf8CodePage() { return DescribeCodePage(kUtf8CodePage, nullptr, 0); }

static bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

bool StartsCharacter(const CodePage& codePage, const char* text, size_t at) {
  if (codePage.doubleByte) {
    // A byte that is no lead byte always ends a character, so the lead bytes
    // in a row before at pair up from there: an odd count leaves at a trail.
    size_t leads = 0;
    while (leads < at && codePage.leadByte[uint8_t(text[at - leads - 1])]) ++leads;
    return leads % 2 == 0;
  }
  if (!codePage.utf8 || !IsContinuation(uint8_t(text[at]))) return true;
  for (size_t back = 1; back <= 3 && back <= at; ++back) {
    uint8_t byte = uint8_t(text[at - back]);
    if (!IsContinuation(byte)) return Utf8SequenceLength(byte) <= back;
  }
  return true;
}

const char* FindCharacter(const CodePage& codePage, const char* text, size_t length, size_t from, char byte) {
  while (from < length) {
    const char* found = FindByte(text + from, length - from, byte);
    if (!found) return nullptr;
    size_t at = size_t(found - text);
    if (!codePage.doubleByte || StartsCharacter(codePage, text, at)) return found;
    from = at + 1;
  }
  return nullptr;
}

const char* FindLastCharacter(const CodePage& codePage, const char* text, size_t length, char byte) {
  const char* last = nullptr;
  if (!codePage.doubleByte) {
    for (size_t i = length; i > 0; --i)
      if (text[i - 1] == byte) return text + i - 1;
    return nullptr;
  }
  for (size_t i = 0; i < length; i += CharacterLength(codePage, text + i, length - i))
    if (text[i] == byte) last = text + i;
  return last;
}

size_t AnsiBufferSize(const CodePage& codePage, size_t units) {
  const size_t perUnit = codePage.utf8 ? 3 : 9;
  const size_t ceiling = ~size_t(0) / 2;
  if (units > ceiling / perUnit) return ceiling;
  return units * perUnit;
}

// codePoint's UTF-8 bytes into bytes (4); returns their count.
static size_t Utf8Bytes(uint32_t codePoint, uint8_t* bytes) {
  size_t count;
  if (codePoint < 0x80) {
    bytes[0] = uint8_t(codePoint);
    count = 1;
  } else if (codePoint < 0x800) {
    bytes[0] = uint8_t(0xC0 | (codePoint >> 6));
    bytes[1] = uint8_t(0x80 | (codePoint & 0x3F));
    count = 2;
  } else if (codePoint < 0x10000) {
    bytes[0] = uint8_t(0xE0 | (codePoint >> 12));
    bytes[1] = uint8_t(0x80 | ((codePoint >> 6) & 0x3F));
    bytes[2] = uint8_t(0x80 | (codePoint & 0x3F));
    count = 3;
  } else {
    bytes[0] = uint8_t(0xF0 | (codePoint >> 18));
    bytes[1] = uint8_t(0x80 | ((codePoint >> 12) & 0x3F));
    bytes[2] = uint8_t(0x80 | ((codePoint >> 6) & 0x3F));
    bytes[3] = uint8_t(0x80 | (codePoint & 0x3F));
    count = 4;
  }
  return count;
}

size_t PercentEncodeUtf8(uint32_t codePoint, char* output) {
  static const char kHex[] = "0123456789ABCDEF";
  if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) codePoint = 0xFFFD;
  uint8_t bytes[4];
  size_t count = Utf8Bytes(codePoint, bytes);
  for (size_t i = 0; i < count; ++i) {
    output[3 * i] = '%';
    output[3 * i + 1] = kHex[bytes[i] >> 4];
    output[3 * i + 2] = kHex[bytes[i] & 0xF];
  }
  return 3 * count;
}

size_t EncodeInCodePage(const CodePage& codePage, uint32_t codePoint, char* output) {
  if (codePoint < 0x80) {
    output[0] = char(codePoint);
    return 1;
  }
  if (codePage.utf8) {
    uint8_t bytes[4];
    size_t count = Utf8Bytes(codePoint, bytes);
    memcpy(output, bytes, count);
    return count;
  }
  size_t count = codePage.encode ? codePage.encode(codePoint, output) : 0;
  return count ? count : PercentEncodeUtf8(codePoint, output);
}
