// Plain, slow renderings of anchor and media recognition, written straight
// from their rules, against which the fast scans are compared.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "recognition/CodePage.h"
#include "recognition/MediaLink.h"

// The reference at text[at] ('&') as the plain rules read it: a name of the
// list or a decimal or hex number, closed by ';', naming a character. True
// with its bytes (EncodeInCodePage) and the length it is written in.
inline bool ReferenceDecodeOne(const CodePage& codePage, const std::string& text, size_t at, std::string* bytes,
                               size_t* used) {
  static const char* const kNames[] = {"amp", "lt", "gt", "quot", "apos", "nbsp", "AMP", "LT", "GT", "QUOT"};
  static const uint32_t kCodes[] = {'&', '<', '>', '"', '\'', 0xA0, '&', '<', '>', '"'};
  size_t semicolon = text.find(';', at);
  if (text[at] != '&' || semicolon == std::string::npos) return false;
  std::string body = text.substr(at + 1, semicolon - at - 1);
  uint32_t code = 0;
  bool found = false;
  for (size_t i = 0; i < sizeof kNames / sizeof kNames[0] && !found; ++i)
    if (body == kNames[i]) code = kCodes[i], found = true;
  if (!found && body.size() >= 2 && body[0] == '#') {
    bool hex = body[1] == 'x' || body[1] == 'X';
    std::string digits = body.substr(hex ? 2 : 1);
    const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
    if (digits.empty() || digits.find_first_not_of(allowed) != std::string::npos) return false;
    size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return false;  // zero
    digits = digits.substr(first);
    if (digits.size() > 7) return false;
    unsigned long value = std::stoul(digits, nullptr, hex ? 16 : 10);
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    code = uint32_t(value);
    found = true;
  }
  if (!found) return false;
  char encoded[kPercentEncodedLimit];
  bytes->assign(encoded, EncodeInCodePage(codePage, code, encoded));
  *used = semicolon - at + 1;
  return true;
}

inline std::string ReferenceDecode(const CodePage& codePage, const std::string& text) {
  std::string decoded, bytes;
  for (size_t i = 0; i < text.size();) {
    size_t used = 0;
    if (text[i] == '&' && ReferenceDecodeOne(codePage, text, i, &bytes, &used)) {
      decoded += bytes;
      i += used;
    } else {
      decoded += text[i++];
    }
  }
  return decoded;
}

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
inline bool ReferenceFindAnchorLink(const CodePage& codePage, const CharacterStarts& starts,
                                    const std::string& markup, std::string* link, std::string* written = nullptr) {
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
  std::string decoded = ReferenceDecode(codePage, markup.substr(start, close - start));
  CharacterStarts decodedStarts = ReferenceCharacterStarts(codePage, decoded);
  *link = decoded;
  for (size_t i = 0; i < link->size(); ++i) {
    char& c = (*link)[i];
    if (decodedStarts[i] && decodedStarts[i + 1] && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  if (written) *written = decoded;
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
  return ReferenceFindAnchorLink(codePage, ReferenceCharacterStarts(codePage, markup), markup, link);
}

// starts: ReferenceCharacterStarts of the markup, for a caller that has them.
inline std::string ReferenceExtractLinkText(const CodePage& codePage, const CharacterStarts& starts,
                                            const std::string& markup, size_t limit) {
  auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); };
  auto escape = [&](size_t i) {
    return i + 2 < markup.size() && markup[i] == '%' && isHex(markup[i + 1]) && isHex(markup[i + 2])
               ? std::stoi(markup.substr(i + 1, 2), nullptr, 16)
               : -1;
  };
  // The unit that begins at i: its text, and where the next one begins.
  auto unit = [&](size_t i, std::string* bytes) {
    size_t used = 0;
    if (markup[i] == '&' && ReferenceDecodeOne(codePage, markup, i, bytes, &used)) return i + used;
    int lead = escape(i);
    if (lead >= 0) {
      size_t sequence = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 1;
      size_t end = i + 3;
      for (size_t n = 1; n < sequence; ++n) {
        int next = escape(end);
        if (next < 0x80 || next > 0xBF) break;
        end += 3;
      }
      *bytes = markup.substr(i, end - i);
      return end;
    }
    size_t end = i + 1;
    while (!starts[end]) ++end;
    *bytes = markup.substr(i, end - i);
    return end;
  };
  auto next = [&](size_t i) {
    size_t end = i + 1;
    while (!starts[end]) ++end;
    return end;
  };
  std::string text, bytes;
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
        end = unit(i, &bytes);
        if (text.size() + bytes.size() > limit) break;
        text += bytes;
      }
    } else if (!insideTag) {
      end = unit(i, &bytes);
      if (text.size() + bytes.size() > limit) break;
      text += bytes;
    }
    i = end;
  }
  return text;
}

inline std::string ReferenceExtractLinkText(const CodePage& codePage, const std::string& markup,
                                            size_t limit) {
  return ReferenceExtractLinkText(codePage, ReferenceCharacterStarts(codePage, markup), markup, limit);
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

// The reference as written holds at most 8191 bytes, decoded 1023.
inline bool ReferenceExtractMediaLink(const CodePage& codePage, const char* pageUrl, const char* markup,
                                      char* output) {
  size_t start = 0, end = 0;
  if (!ReferenceFindMediaReference(markup, &start, &end)) return false;
  if (end - start > 8191) return false;
  std::string reference = ReferenceDecode(codePage, std::string(markup + start, end - start));
  if (reference.size() > 1023) return false;
  std::string url;
  if (!ReferenceResolveUrl(pageUrl, reference, &url)) return false;
  memcpy(output, url.c_str(), url.size() + 1);
  return true;
}
