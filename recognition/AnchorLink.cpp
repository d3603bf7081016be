// An anchor's markup, for example:
//   <a href="http://site/Get.zip">Get <b>it</b></a>
// gives the link "http://site/get.zip" (as written "http://site/Get.zip")
// and the link text "Get it"; <a href="/get?id=1&amp;f=A.zip">G &amp; H</a>
// the link "/get?id=1&f=a.zip" (as written "/get?id=1&f=A.zip") and "G & H".
#include "recognition/AnchorLink.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/Ascii.h"
#include "recognition/ByteScan.h"
#include "recognition/CharacterReference.h"

// The first "href=" in any case, without a lower-cased copy of the markup:
// every occurrence ends in '=', so the first '=' with a case-blind "href"
// before it marks the first occurrence, and the search skips from '=' to '='.
// An "h" that is the trail byte of a double-byte character begins no "href=".
static const char* FindHrefCaseBlind(const CodePage& codePage, const char* markup, size_t markupLength) {
  static const char kHref[] = "href";
  const size_t kHrefLength = 4;
  if (markupLength <= kHrefLength) return nullptr;
  const char* end = markup + markupLength;
  const char* from = markup + kHrefLength;
  while (from < end) {
    const char* equals = FindByte(from, size_t(end - from), '=');
    if (!equals) return nullptr;
    const char* name = equals - kHrefLength;
    size_t i = 0;
    while (i < kHrefLength && ToLowerAscii(name[i]) == kHref[i]) ++i;
    if (i == kHrefLength && StartsCharacter(codePage, markup, size_t(name - markup))) return name;
    from = equals + 1;
  }
  return nullptr;
}

void LowerCaseLetters(const CodePage& codePage, const char* text, size_t length, char* output) {
  if (!codePage.doubleByte) {
    // UTF-8 puts no ASCII byte inside a character.
    for (size_t i = 0; i < length; ++i) output[i] = ToLowerAscii(text[i]);
  } else {
    for (size_t i = 0; i < length;) {
      size_t bytes = CharacterLength(codePage, text + i, length - i);
      output[i] = bytes == 1 ? ToLowerAscii(text[i]) : text[i];
      if (bytes == 2) output[i + 1] = text[i + 1];
      i += bytes;
    }
  }
  output[length] = '\0';
}

// Lower-casing leaves every byte where it stood and never makes or removes a
// double quote, so the link is found in the markup as written; it is then
// decoded (its character references), and only the decoded link is lower-cased.
HeapText FindAnchorLink(const CodePage& codePage, const char* markup, size_t markupLength,
                        HeapText* asWritten) {
  if (asWritten) asWritten->reset();
  if (!markup || markupLength < 2) return HeapText();
  if (markup[0] != '<' || ToLowerAscii(markup[1]) != 'a') return HeapText();
  const char* href = FindHrefCaseBlind(codePage, markup, markupLength);
  if (!href) return HeapText();
  // "href=" and the opening quote, one character that is skipped unseen.
  size_t quote = size_t(href - markup) + 5;
  if (quote >= markupLength) return HeapText();
  size_t start = quote + CharacterLength(codePage, markup + quote, markupLength - quote);
  if (start >= markupLength) return HeapText();
  const char* close = FindCharacter(codePage, markup, markupLength, start, '"');
  // No closing quote: no link, rather than the rest of the element.
  if (!close) return HeapText();
  const char* from = markup + start;
  size_t written = size_t(close - from);
  size_t room = DecodedSizeLimit(written);
  HeapText decoded(static_cast<char*>(malloc(room + 1)));
  if (!decoded) return HeapText();
  size_t length = 0;
  if (!DecodeCharacterReferences(codePage, from, written, decoded.get(), room, &length)) return HeapText();
  HeapText owner(static_cast<char*>(malloc(length + 1)));
  if (!owner) return HeapText();
  LowerCaseLetters(codePage, decoded.get(), length, owner.get());
  if (asWritten) *asWritten = std::move(decoded);
  return owner;
}

static int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte of the escape "%XX" at text (length bytes left), or -1.
static int EscapedByte(const char* text, size_t length) {
  if (length < 3 || text[0] != '%') return -1;
  int high = HexValue(text[1]);
  int low = HexValue(text[2]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Bytes of the escapes at text that make one UTF-8 character, as the
// conversion writes a character the code page lacks: its lead byte's escape
// and the continuation bytes' that follow. 0 when text begins no escape.
static size_t EscapedCharacterLength(const char* text, size_t length) {
  int lead = EscapedByte(text, length);
  if (lead < 0) return 0;
  size_t sequence = Utf8SequenceLength(uint8_t(lead));
  size_t bytes = 3;
  for (size_t taken = 1; taken < sequence; ++taken) {
    int next = EscapedByte(text + bytes, length - bytes);
    if (next < 0 || (next & 0xC0) != 0x80) break;
    bytes += 3;
  }
  return bytes;
}

// Copies the unit of text at markup[*at] whole when it fits in the limit
// bytes of output: a character reference decoded, a character's escapes, or
// one character. False, with nothing copied, when it does not fit.
static bool CopyCharacter(const CodePage& codePage, const char* markup, size_t markupLength, size_t* at,
                          char* output, size_t* written, size_t limit) {
  const char* from = markup + *at;
  size_t left = markupLength - *at;
  char decoded[kPercentEncodedLimit];
  const char* source = decoded;
  size_t bytes = 0;
  size_t used = *from == '&' ? DecodeCharacterReference(codePage, from, left, decoded, &bytes) : 0;
  if (used == 0) {
    source = from;
    used = *from == '%' ? EscapedCharacterLength(from, left) : 0;
    if (used == 0) used = CharacterLength(codePage, from, left);
    bytes = used;
  }
  if (bytes > limit - *written) return false;
  memcpy(output + *written, source, bytes);
  *written += bytes;
  *at += used;
  return true;
}

bool ExtractLinkText(const CodePage& codePage, const char* markup, size_t markupLength, char* output,
                     size_t limit) {
  if (!markup || !output) return false;
  size_t written = 0;
  size_t i = 0;
  bool insideTag = false;
  while (i < markupLength && written < limit) {
    if (insideTag) {
      const char* close = FindCharacter(codePage, markup, markupLength, i, '>');
      if (!close) break;
      i = size_t(close - markup);
    }
    char c = markup[i];
    if (c == '<') {
      insideTag = true;
      ++i;
      continue;
    }
    if (c == '>') {
      insideTag = false;
      if (++i == markupLength) break;
      // The character after a '>' is taken as it stands, even a second '>'.
      if (markup[i] == '<') {
        insideTag = true;
        ++i;
        continue;
      }
    }
    if (!CopyCharacter(codePage, markup, markupLength, &i, output, &written, limit)) break;
  }
  output[written] = '\0';
  return true;
}
