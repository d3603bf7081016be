// Anchor recognition and link text over element markup (ANSI text, bytes).
// Platform-free.
#pragma once

#include <cstddef>

// The link URL of an anchor: the first double-quoted "href=" value of the
// lower-cased markup. markup holds markupLength bytes and a terminator.
// Returns a new text the caller frees with FreeText, or nullptr: no anchor,
// no "href=", no closing double quote.
char* FindAnchorLink(const char* markup, size_t markupLength);

// The text outside tags, at most limit bytes, into output (limit + 1 bytes).
// False only when markup or output is missing.
bool ExtractLinkText(const char* markup, size_t markupLength, char* output, size_t limit);

void FreeText(char* text);
