// A code page from the first byte (single-byte, 932, 936, 949, 950 or UTF-8),
// then page URL and element markup: split at the first NUL, or else after as
// many bytes as the next byte says, each made well-formed text of that code
// page. The media URL is terminated, within its limit, and what the plain
// strstr rendering gives, which resolves the reference with a resolution of
// its own; the reference is whole characters of the markup.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "recognition/MediaLink.h"
#include "tests/support/RecognitionReference.h"
#include "tests/support/TestCodePages.h"

constexpr size_t kPageUrlLimit = 2047;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const TestCodePage& codePage = TestCodePages()[data[0] % TestCodePages().size()];
  ++data;
  --size;
  std::string page, rest;
  SplitPageAndRest(data, size, &page, &rest);
  page = WellFormedText(codePage, page);
  if (page.size() > kPageUrlLimit) page.resize(kPageUrlLimit);
  std::string markup = WellFormedText(codePage, rest.c_str());

  char fast[2048];
  char plain[2048];
  memset(fast, '#', sizeof fast);
  memset(plain, '#', sizeof plain);
  bool fastFound = ExtractMediaLink(codePage.codePage, page.c_str(), markup.c_str(), markup.size(), fast);
  bool plainFound = ReferenceExtractMediaLink(codePage.codePage, page.c_str(), markup.c_str(), plain);
  Check(fastFound == plainFound, "found where the plain rendering did not, or not");
  if (!fastFound) {
    Check(Filled(fast, sizeof fast, '#'), "output written though no media link was found");
    return 0;
  }
  const char* end = static_cast<const char*>(memchr(fast, '\0', kAbsoluteUrlLimit + 1));
  Check(end != nullptr, "media URL not terminated within its limit");
  Check(Filled(end + 1, size_t(fast + sizeof fast - end - 1), '#'), "written past the terminator");
  Check(strcmp(fast, plain) == 0, "media URL differs from the plain rendering's");
  size_t start = 0, stop = 0;
  Check(ReferenceFindMediaReference(markup.c_str(), &start, &stop), "no reference in the plain rendering");
  CharacterStarts starts = ReferenceCharacterStarts(codePage.codePage, markup);
  Check(starts[start] && starts[stop], "the reference is not whole characters");
  return 0;
}
