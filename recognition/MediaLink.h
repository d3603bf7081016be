// Media link extraction by file extension, and resolution of a reference
// against the page URL. Platform-free. Needs no code page: every byte it
// looks for ('.', '"', '=', ' ', '>', '/') is below 0x40, a character of its
// own in every code page (recognition/CodePage.h), and it cuts no text short.
#pragma once

#include <cstddef>

constexpr size_t kMediaReferenceLimit = 1023;
constexpr size_t kAbsoluteUrlLimit = 1022;

// True with the absolute media URL in output (at least 1023 bytes); false
// with output untouched when the markup names no media file.
bool ExtractMediaLink(const char* pageUrl, const char* markup, size_t markupLength, char* output);

// True with the absolute URL for reference in output (at least 1023 bytes);
// false with output untouched when the result would be too long.
bool ResolveUrl(const char* pageUrl, const char* reference, char* output);
