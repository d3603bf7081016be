// Plain, slow renderings of anchor and media recognition, written straight
// from their rules, against which the fast scans are compared.
#pragma once

#include <cstring>
#include <string>

// A lower-cased copy of the whole markup, searched with strstr. False: no link.
inline bool ReferenceFindAnchorLink(const std::string& markup, std::string* link) {
  if (markup.size() < 2 || markup[0] != '<' || (markup[1] != 'a' && markup[1] != 'A')) return false;
  std::string lower = markup;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  const char* href = strstr(lower.c_str(), "href=");
  if (!href) return false;
  size_t start = size_t(href - lower.c_str()) + 6;
  if (start > lower.size()) return false;
  size_t close = lower.find('"', start);
  if (close == std::string::npos) return false;
  *link = lower.substr(start, close - start);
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

// One strstr pass per extension, in table order, then the delimiter scans
// over the whole markup.
inline bool ReferenceExtractMediaLink(const char* pageUrl, const char* markup, char* output) {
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
  size_t start = 0;
  for (size_t i = dot; i > 1; --i) {  // never markup[0]
    char c = markup[i - 1];
    if (c == '"' || c == '=' || c == ' ') {
      start = i;
      break;
    }
  }
  if (start == 0) return false;
  size_t end = dot;
  while (markup[end] && markup[end] != '"' && markup[end] != ' ' && markup[end] != '>') ++end;
  if (end - start > 1023) return false;
  std::string reference(markup + start, end - start);
  std::string url;
  if (!ReferenceResolveUrl(pageUrl, reference, &url)) return false;
  memcpy(output, url.c_str(), url.size() + 1);
  return true;
}
