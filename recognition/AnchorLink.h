// Anchor recognition and link text over element markup (ANSI text, bytes,
// in the code page given). Platform-free.
#pragma once

#include <cstddef>

#include "base/HeapText.h"
#include "recognition/CodePage.h"

// The link URL of an anchor: the first double-quoted "href=" value of the
// lower-cased markup, its character references decoded (CharacterReference.h).
// markup holds markupLength bytes and a terminator. Only single-byte ASCII
// letters are lower-cased, "href=" and the closing quote count only where a
// character begins, and the skipped opening quote is one whole character.
// Returns the link as a new text, or none: no anchor, no "href=", no closing
// double quote. asWritten, when given, takes the same link in the case the
// markup wrote it (none with a none result): the lower-cased link is what
// rules judge, the written one what is handed over.
HeapText FindAnchorLink(const CodePage& codePage, const char* markup, size_t markupLength,
                        HeapText* asWritten = nullptr);

// length bytes of text with its single-byte ASCII letters lower-cased, as the
// rules judge a link, into output (length + 1 bytes), terminated.
void LowerCaseLetters(const CodePage& codePage, const char* text, size_t length, char* output);

// The text outside tags, its character references decoded, at most limit
// bytes, into output (limit + 1 bytes): it ends before the first character
// that does not fit whole, a decoded reference or the percent-escapes of one
// character (as the conversion writes a character the code page lacks)
// counting as one. False only when markup or output is missing.
bool ExtractLinkText(const CodePage& codePage, const char* markup, size_t markupLength, char* output,
                     size_t limit);
