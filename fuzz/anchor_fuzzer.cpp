// Element markup as the component sees it (up to the first NUL), in the code
// page that the first byte picks: single-byte, 932, 936, 949, 950 or UTF-8,
// the bytes as they come, well-formed or not. The link and the link text are
// what the plain character-by-character renderings give; the link is a
// stretch of the markup with its character references decoded and its
// single-byte letters lower-cased; the link text stays within its limit,
// terminated, and without references keeps the markup's order.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/Ascii.h"
#include "recognition/AnchorLink.h"
#include "tests/support/RecognitionReference.h"
#include "tests/support/TestCodePages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const CodePage& codePage = TestCodePages()[data[0] % TestCodePages().size()].codePage;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  std::string markup(bytes, strnlen(bytes, size - 1));
  // The markup with its single-byte characters lower-cased.
  CharacterStarts starts = ReferenceCharacterStarts(codePage, markup);
  std::string lower = markup;
  for (size_t i = 0; i < lower.size(); ++i)
    if (starts[i] && starts[i + 1]) lower[i] = ToLowerAscii(lower[i]);

  HeapText written;
  HeapText owner = FindAnchorLink(codePage, markup.c_str(), markup.size(), &written);
  const char* link = owner.get();
  std::string plain;
  std::string plainWritten;
  bool plainFound = ReferenceFindAnchorLink(codePage, starts, markup, &plain, &plainWritten);
  // Without character references, both are the markup's own bytes.
  bool references = markup.find('&') != std::string::npos;
  if (bool(link) != plainFound || bool(written) != plainFound) abort();
  if (link) {
    if (!references && lower.find(link) == std::string::npos) abort();
    if (plain != link) abort();
    if (plainWritten != written.get()) abort();
  }

  const size_t limits[] = {1, 2, 7, 99};
  for (size_t limit : limits) {
    char text[101];
    memset(text, '#', sizeof text);
    if (!ExtractLinkText(codePage, markup.c_str(), markup.size(), text, limit)) abort();
    const char* end = static_cast<const char*>(memchr(text, '\0', limit + 1));
    if (!end) abort();
    if (limit + 1 < sizeof text && text[limit + 1] != '#') abort();
    if (ReferenceExtractLinkText(codePage, starts, markup, limit) != text) abort();
    if (references) continue;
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
