// An anchor's markup, for example:
//   <a href="http://site/Get.zip">Get <b>it</b></a>
// gives the link "http://site/get.zip" (as written "http://site/Get.zip")
// and the link text "Get it".
#include "recognition/AnchorLink.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/Ascii.h"
#include "recognition/ByteScan.h"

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

// Lower-casing leaves every byte where it stood and never makes or removes a
// double quote, so the link is found in the markup as written and only the
// link itself is lower-cased.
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
  size_t length = size_t(close - (markup + start));
  HeapText owner(static_cast<char*>(malloc(length + 1)));
  if (!owner) return HeapText();
  char* link = owner.get();
  const char* from = markup + start;
  if (!codePage.doubleByte) {
    // UTF-8 puts no ASCII byte inside a character.
    for (size_t i = 0; i < length; ++i) link[i] = ToLowerAscii(from[i]);
  } else {
    for (size_t i = 0; i < length;) {
      size_t bytes = CharacterLength(codePage, from + i, length - i);
      link[i] = bytes == 1 ? ToLowerAscii(from[i]) : from[i];
      if (bytes == 2) link[i + 1] = from[i + 1];
      i += bytes;
    }
  }
  link[length] = '\0';
  if (asWritten) {
    HeapText written(static_cast<char*>(malloc(length + 1)));
    if (!written) return HeapText();
    memcpy(written.get(), from, length);
    written.get()[length] = '\0';
    *asWritten = std::move(written);
  }
  return owner;
}

// Copies the character at markup[*at] whole when it fits in the limit bytes
// of output; false, with nothing copied, when it does not.
static bool CopyCharacter(const CodePage& codePage, const char* markup, size_t markupLength, size_t* at,
                          char* output, size_t* written, size_t limit) {
  size_t bytes = CharacterLength(codePage, markup + *at, markupLength - *at);
  if (bytes > limit - *written) return false;
  memcpy(output + *written, markup + *at, bytes);
  *written += bytes;
  *at += bytes;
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
