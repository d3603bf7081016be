// For example "/get?id=1&amp;f=A.zip" gives "/get?id=1&f=A.zip", and
// "&#x4E2D;" gives "中" where the code page has it, "%E4%B8%AD" where not.
#include "recognition/CharacterReference.h"

#include <cstdint>
#include <cstring>

namespace {

struct NamedReference {
  const char* name;  // without '&' and ';'
  size_t length;
  uint32_t codePoint;
};

constexpr NamedReference kNamedReferences[] = {
    {"amp", 3, '&'},  {"lt", 2, '<'},   {"gt", 2, '>'},   {"quot", 4, '"'}, {"apos", 4, '\''},
    {"nbsp", 4, 0xA0}, {"AMP", 3, '&'}, {"LT", 2, '<'},   {"GT", 2, '>'},   {"QUOT", 4, '"'},
};
constexpr size_t kLongestName = 4;

constexpr uint32_t kNoCharacter = 0xFFFFFFFF;

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#N;" or "#xH;" at text: the code point, kNoCharacter when it is none; *used the bytes up to ';'.
uint32_t ReadNumber(const char* text, size_t length, size_t* used) {
  size_t at = 1;
  bool hex = at < length && (text[at] == 'x' || text[at] == 'X');
  if (hex) ++at;
  size_t first = at;
  uint32_t value = 0;
  for (int digit; at < length && (digit = DigitValue(text[at], hex)) >= 0; ++at) {
    value = value * (hex ? 16 : 10) + uint32_t(digit);
    if (value > 0x10FFFF) value = 0x110000;  // saturates: no character, however many digits follow
  }
  if (at == first || at >= length || text[at] != ';') return kNoCharacter;
  *used = at + 1;
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kNoCharacter;
  return value;
}

uint32_t ReadName(const char* text, size_t length, size_t* used) {
  for (const NamedReference& named : kNamedReferences) {
    if (named.length + 1 > length || text[named.length] != ';') continue;
    if (memcmp(text, named.name, named.length) != 0) continue;
    *used = named.length + 1;
    return named.codePoint;
  }
  return kNoCharacter;
}

}  // namespace

size_t DecodeCharacterReference(const CodePage& codePage, const char* text, size_t length, char* output,
                                size_t* decodedLength) {
  if (length < 3 || text[0] != '&') return 0;
  size_t used = 0;
  uint32_t codePoint = text[1] == '#' ? ReadNumber(text + 1, length - 1, &used)
                                      : ReadName(text + 1, length - 1 < kLongestName + 1 ? length - 1
                                                                                         : kLongestName + 1,
                                                 &used);
  if (codePoint == kNoCharacter) return 0;
  *decodedLength = EncodeInCodePage(codePage, codePoint, output);
  return used + 1;
}

bool DecodeCharacterReferences(const CodePage& codePage, const char* text, size_t length, char* output,
                               size_t limit, size_t* decodedLength) {
  size_t written = 0;
  size_t i = 0;
  while (i < length) {
    const char* amp = static_cast<const char*>(memchr(text + i, '&', length - i));
    size_t plain = (amp ? size_t(amp - text) : length) - i;
    // Between references, whole characters; '&' is one of its own in every code page.
    if (plain > limit - written) return false;
    memcpy(output + written, text + i, plain);
    written += plain;
    i += plain;
    if (!amp) break;
    char character[kPercentEncodedLimit];
    size_t bytes = 0;
    size_t used = DecodeCharacterReference(codePage, text + i, length - i, character, &bytes);
    if (used == 0) {
      used = 1;
      character[0] = '&';
      bytes = 1;
    }
    if (bytes > limit - written) return false;
    memcpy(output + written, character, bytes);
    written += bytes;
    i += used;
  }
  output[written] = '\0';
  if (decodedLength) *decodedLength = written;
  return true;
}
