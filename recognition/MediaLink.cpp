#include "recognition/MediaLink.h"

bool ExtractMediaLink(const char* pageUrl, const char* markup, size_t markupLength, char* output) { return false; }

bool ResolveUrl(const char* pageUrl, const char* reference, char* output) { return false; }
