#include "recognition/AnchorLink.h"

#include <cstdlib>

// Not yet recognised: no element is an anchor.
char* FindAnchorLink(const char* markup, size_t markupLength) { return nullptr; }

bool ExtractLinkText(const char* markup, size_t markupLength, char* output, size_t limit) {
  if (!markup || !output) return false;
  output[0] = '\0';
  return true;
}

void FreeText(char* text) { free(text); }
