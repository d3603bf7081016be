// Media link extraction by file extension, and resolution of a reference
// against the page URL. Platform-free. Every byte it looks for ('.', '"',
// '=', ' ', '>', '/') is below 0x40, a character of its own in every code
// page (recognition/CodePage.h), and it cuts no text short; the code page
// serves only to decode the reference's character references.
#pragma once

#include <cstddef>

#include "recognition/CodePage.h"

// The reference once decoded; as the markup writes it, at most eight times
// that (a browser's "&quot;" takes six bytes for one).
constexpr size_t kMediaReferenceLimit = 1023;
constexpr size_t kWrittenReferenceLimit = 8 * (kMediaReferenceLimit + 1) - 1;
constexpr size_t kAbsoluteUrlLimit = 1022;

// True with the absolute media URL in output (at least 1023 bytes); false
// with output untouched when the markup names no media file.
bool ExtractMediaLink(const CodePage& codePage, const char* pageUrl, const char* markup, size_t markupLength,
                      char* output);

// True with the absolute URL for reference in output (at least 1023 bytes);
// false with output untouched when the result would be too long.
bool ResolveUrl(const char* pageUrl, const char* reference, char* output);
