// Plain, slow renderings of anchor and media recognition, written straight
// from their rules, against which the fast scans are compared.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "recognition/CodePage.h"
#include "recognition/MediaLink.h"

// One flag a byte and one for the end: bytes, not std::vector<bool>, whose
// bit iterators would cost the fuzz targets more than the code they check.
using CharacterStarts = std::vector<char>;

// Where each character of text begins, walking from its first byte: a lead
// byte and the byte after it are one character; in UTF-8 a lead byte and the
// continuation bytes its sequence calls for, as far as they follow.
inline CharacterStarts ReferenceCharacterStarts(const CodePage& codePage, const std::string& text) {
  CharacterStarts starts(text.size() + 1, false);
  size_t i = 0;
  while (i < text.size()) {
    starts[i] = true;
    unsigned char byte = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    if (codePage.doubleByte && codePage.leadByte[byte] && i + 1 < text.size()) {
      length = 2;
    } else if (codePage.utf8) {
      size_t sequence = byte >= 0xC2 && byte <= 0xDF   ? 2
                        : byte >= 0xE0 && byte <= 0xEF ? 3
                        : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                       : 1;
      while (length < sequence && i + length < text.size() &&
             (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
        ++length;
    }
    i += length;
  }
  starts[text.size()] = true;
  return starts;
}

// The first position at or after from where needle stands and a character
// begins; npos when there is none.
inline size_t ReferenceFindAtStart(const std::string& text, const CharacterStarts& starts,
                                   const std::string& needle, size_t from) {
  for (size_t at = text.find(needle, from); at != std::string::npos; at = text.find(needle, at + 1))
    if (starts[at]) return at;
  return std::string::npos;
}

// A copy of the whole markup with its single-byte letters lower-cased,
// searched for "href=" and the closing quote where characters begin. False: no link.
// starts: ReferenceCharacterStarts of the markup, for a caller that has them.
// written, when given, takes the link as the markup wrote it.
inline bool ReferenceFindAnchorLink(const CharacterStarts& starts, const std::string& markup,
                                    std::string* link, std::string* written = nullptr) {
  if (markup.size() < 2 || markup[0] != '<' || (markup[1] != 'a' && markup[1] != 'A')) return false;
  std::string lower = markup;
  for (size_t i = 0; i < lower.size(); ++i) {
    bool single = starts[i] && starts[i + 1];
    if (single && lower[i] >= 'A' && lower[i] <= 'Z') lower[i] = char(lower[i] - 'A' + 'a');
  }
  size_t href = ReferenceFindAtStart(lower, starts, "href=", 0);
  if (href == std::string::npos) return false;
  size_t start = href + 5;
  if (start >= lower.size()) return false;
  do ++start;
  while (!starts[start]);  // the skipped character, whole
  if (start >= lower.size()) return false;
  size_t close = ReferenceFindAtStart(lower, starts, "\"", start);
  if (close == std::string::npos) return false;
  *link = lower.substr(start, close - start);
  if (written) *written = markup.substr(start, close - start);
  return true;
}

// Resolution as its steps read, over std::string and without the
// component's code: an absolute scheme is kept, a root-relative reference
// goes after the scheme and host, any other after the page's last '/'.
inline bool ReferenceResolveUrl(const std::string& page, const std::string& reference, std::string* url) {
  static const char* const kSchemes[] = {"http://", "https://", "ftp://",  "mms://",
                                         "mmsu://", "mmst://",  "rtsp://", "rtspu://"};
  for (const char* scheme : kSchemes) {
    if (reference.compare(0, strlen(scheme), scheme) != 0) continue;
    if (reference.size() >= 1023) return false;
    *url = reference;
    return true;
  }
  if (page.size() + reference.size() >= 1023) return false;
  std::string kept;
  if (!reference.empty() && reference[0] == '/') {
    size_t slashes = 0, third = 0;
    for (size_t at = 0; at < page.size() && slashes < 3; ++at)
      if (page[at] == '/') ++slashes, third = at;
    kept = slashes < 3 ? page : page.substr(0, third);
  } else {
    size_t slash = page.rfind('/');
    // The page's first character is never looked at.
    kept = slash == std::string::npos || slash == 0 ? page.substr(0, 1) : page.substr(0, slash + 1);
  }
  *url = kept + reference;
  return true;
}

// The two-state scan, a character at a time, stopping before the first
// character that does not fit in limit bytes.
inline bool ReferenceFindAnchorLink(const CodePage& codePage, const std::string& markup, std::string* link) {
  return ReferenceFindAnchorLink(ReferenceCharacterStarts(codePage, markup), markup, link);
}

// starts: ReferenceCharacterStarts of the markup, for a caller that has them.
inline std::string ReferenceExtractLinkText(const CharacterStarts& starts, const std::string& markup,
                                            size_t limit) {
  // The character that begins at i, and where the next one begins.
  auto next = [&](size_t i) {
    size_t end = i + 1;
    while (!starts[end]) ++end;
    return end;
  };
  std::string text;
  bool insideTag = false;
  for (size_t i = 0; i < markup.size() && text.size() < limit;) {
    size_t end = next(i);
    bool single = end == i + 1;
    if (single && markup[i] == '<') {
      insideTag = true;
    } else if (single && markup[i] == '>') {
      insideTag = false;
      if (end == markup.size()) break;
      i = end;
      end = next(i);
      if (end == i + 1 && markup[i] == '<') {
        insideTag = true;
      } else {
        if (text.size() + (end - i) > limit) break;
        text.append(markup, i, end - i);
      }
    } else if (!insideTag) {
      if (text.size() + (end - i) > limit) break;
      text.append(markup, i, end - i);
    }
    i = end;
  }
  return text;
}

inline std::string ReferenceExtractLinkText(const CodePage& codePage, const std::string& markup,
                                            size_t limit) {
  return ReferenceExtractLinkText(ReferenceCharacterStarts(codePage, markup), markup, limit);
}

// One strstr pass per extension, in table order, then the delimiter scans
// over the whole markup: where the reference begins and ends. False: none.
inline bool ReferenceFindMediaReference(const char* markup, size_t* start, size_t* end) {
  static const char* const kExtensions[] = {".swf",  ".wma", ".wmp",  ".wmv", ".asf", ".avi", ".mp3",
                                            ".mpeg", ".mpg", ".mpga", ".ra",  ".rm",  ".ram", ".rmvb"};
  if (strlen(markup) < 5) return false;
  const char* found = nullptr;
  for (const char* extension : kExtensions) {
    found = strstr(markup, extension);
    if (found) break;
  }
  if (!found) return false;
  size_t dot = size_t(found - markup);
  *start = 0;
  for (size_t i = dot; i > 1; --i) {  // never markup[0]
    char c = markup[i - 1];
    if (c == '"' || c == '=' || c == ' ') {
      *start = i;
      break;
    }
  }
  if (*start == 0) return false;
  *end = dot;
  while (markup[*end] && markup[*end] != '"' && markup[*end] != ' ' && markup[*end] != '>') ++*end;
  return true;
}

inline bool ReferenceExtractMediaLink(const char* pageUrl, const char* markup, char* output) {
  size_t start = 0, end = 0;
  if (!ReferenceFindMediaReference(markup, &start, &end)) return false;
  if (end - start > 1023) return false;
  std::string reference(markup + start, end - start);
  std::string url;
  if (!ReferenceResolveUrl(pageUrl, reference, &url)) return false;
  memcpy(output, url.c_str(), url.size() + 1);
  return true;
}
