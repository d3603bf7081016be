// Character references in text cut from element markup (a link, a media
// reference, the link text), as a browser's serialisation writes them:
// "&amp;" for '&' in every attribute value. Platform-free.
#pragma once

#include <cstddef>

#include "recognition/CodePage.h"

// The names decoded: amp, lt, gt, quot, apos, nbsp (and AMP, LT, GT, QUOT,
// which HTML knows too); numbers "&#N;" and "&#xH;". A reference must end in
// ';'. Anything else, a number that is no character (0, a surrogate, beyond
// U+10FFFF) among it, stays as written.

// The reference that begins at text[0] ('&'), of the length bytes left: its
// character as EncodeInCodePage writes it into output (kPercentEncodedLimit
// bytes), *decodedLength its bytes; returns the reference's own length, or 0
// when text begins none that is decoded.
size_t DecodeCharacterReference(const CodePage& codePage, const char* text, size_t length, char* output,
                                size_t* decodedLength);

// The most bytes that length bytes of text decode to: a reference never
// takes more than half as much again as it is written.
constexpr size_t DecodedSizeLimit(size_t length) { return length + length / 2; }

// text (length bytes, whole characters) with its references decoded, into
// output (room for limit bytes and a terminator), terminated. False, with
// output in no defined state, when the decoded text would be longer than limit.
bool DecodeCharacterReferences(const CodePage& codePage, const char* text, size_t length, char* output,
                               size_t limit, size_t* decodedLength);
