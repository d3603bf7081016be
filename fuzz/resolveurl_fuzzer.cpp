// Page URL and reference from one input, split at the first NUL or else after
// as many bytes as the first byte says. ResolveUrl answers as the reference
// resolution written from its rules does; the output is terminated within
// its limit and left untouched on failure.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "recognition/MediaLink.h"
#include "tests/support/RecognitionReference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string page, rest;
  SplitPageAndRest(data, size, &page, &rest);
  std::string reference(rest.c_str());

  char output[2048];
  memset(output, '#', sizeof output);
  bool resolved = ResolveUrl(page.c_str(), reference.c_str(), output);
  std::string expected;
  Check(resolved == ReferenceResolveUrl(page, reference, &expected),
        "resolved where the reference did not, or not");
  if (!resolved) {
    Check(Filled(output, sizeof output, '#'), "output written on failure");
    return 0;
  }
  const char* end = static_cast<const char*>(memchr(output, '\0', kAbsoluteUrlLimit + 1));
  Check(end != nullptr, "output not terminated within its limit");
  Check(Filled(end + 1, size_t(output + sizeof output - end - 1), '#'), "written past the terminator");
  Check(expected == output, "resolved to another URL than the reference");
  return 0;
}
