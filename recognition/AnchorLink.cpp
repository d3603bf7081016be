// An anchor's markup, for example:
//   <a href="http://site/Get.zip">Get <b>it</b></a>
// gives the link "http://site/get.zip" and the link text "Get it".
#include "recognition/AnchorLink.h"

#include <cstdlib>

#include "recognition/ByteScan.h"

static char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The first "href=" in any case, without a lower-cased copy of the markup:
// every occurrence ends in '=', so the first '=' with a case-blind "href"
// before it marks the first occurrence, and the search skips from '=' to '='.
static const char* FindHrefCaseBlind(const char* markup, size_t markupLength) {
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
    if (i == kHrefLength) return name;
    from = equals + 1;
  }
  return nullptr;
}

// Lower-casing leaves every byte where it stood and never makes or removes a
// double quote, so the link is found in the markup as written and only the
// link itself is lower-cased.
char* FindAnchorLink(const char* markup, size_t markupLength) {
  if (!markup || markupLength < 2) return nullptr;
  if (markup[0] != '<' || ToLowerAscii(markup[1]) != 'a') return nullptr;
  const char* href = FindHrefCaseBlind(markup, markupLength);
  if (!href) return nullptr;
  // "href=" and the opening quote, which is skipped unseen.
  size_t start = size_t(href - markup) + 6;
  if (start >= markupLength) return nullptr;
  const char* close = FindByte(markup + start, markupLength - start, '"');
  // No closing quote: no link, rather than the rest of the element.
  if (!close) return nullptr;
  size_t length = size_t(close - (markup + start));
  char* link = static_cast<char*>(malloc(length + 1));
  if (!link) return nullptr;
  for (size_t i = 0; i < length; ++i) link[i] = ToLowerAscii(markup[start + i]);
  link[length] = '\0';
  return link;
}

bool ExtractLinkText(const char* markup, size_t markupLength, char* output, size_t limit) {
  if (!markup || !output) return false;
  size_t written = 0;
  size_t i = 0;
  bool insideTag = false;
  while (i < markupLength && written < limit) {
    if (insideTag) {
      const char* close = FindByte(markup + i, markupLength - i, '>');
      if (!close) break;
      i = size_t(close - markup);
    }
    char c = markup[i++];
    if (c == '<') {
      insideTag = true;
      continue;
    }
    if (c == '>') {
      insideTag = false;
      if (i == markupLength) break;
      // The character after a '>' is taken as it stands, even a second '>'.
      c = markup[i++];
      if (c == '<') {
        insideTag = true;
        continue;
      }
    }
    output[written++] = c;
  }
  output[written] = '\0';
  return true;
}

void FreeText(char* text) { free(text); }
