// Element markup as the component sees it (up to the first NUL): the link is
// a lower-case stretch of the lower-cased markup, as the plain rendering finds
// it, and the link text stays within its limit, terminated.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "recognition/AnchorLink.h"
#include "tests/core/RecognitionReference.h"

static char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string markup(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  std::string lower = markup;
  for (char& c : lower) c = ToLowerAscii(c);

  char* link = FindAnchorLink(markup.c_str(), markup.size());
  std::string plain;
  bool plainFound = ReferenceFindAnchorLink(markup, &plain);
  if (bool(link) != plainFound) abort();
  if (link) {
    size_t length = strlen(link);
    for (size_t i = 0; i < length; ++i)
      if (link[i] != ToLowerAscii(link[i])) abort();
    if (lower.find(link) == std::string::npos) abort();
    if (plain != link) abort();
    FreeText(link);
  }

  const size_t limits[] = {1, 7, 99};
  for (size_t limit : limits) {
    char text[101];
    memset(text, '#', sizeof text);
    if (!ExtractLinkText(markup.c_str(), markup.size(), text, limit)) abort();
    const char* end = static_cast<const char*>(memchr(text, '\0', limit + 1));
    if (!end) abort();
    if (limit + 1 < sizeof text && text[limit + 1] != '#') abort();
    // The text is the markup's bytes in their order, some left out.
    size_t at = 0;
    for (const char* c = text; c < end; ++c) {
      at = markup.find(*c, at);
      if (at == std::string::npos) abort();
      ++at;
    }
  }
  return 0;
}
