// How the system ANSI code page makes characters of bytes: one byte each, a
// lead byte and the byte after it (the double-byte code pages of East Asia),
// or UTF-8 sequences. Platform-free: the DLL describes the system code page
// once (SystemCodePage.h); tests and fuzz targets describe the ones they try.
//
// Every byte the text functions look for ('<', '>', '"', '=', ' ', '.', '/',
// '\\', letters) is ASCII. In UTF-8 an ASCII byte is always a character of
// its own, and so are the bytes below 0x40 in every double-byte code page;
// only letters and '\\' can be the trail byte of a double-byte character.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kUtf8CodePage = 65001;

// encode, when the platform gives one, writes a character (not ASCII) in the
// code page's own bytes, at most kPercentEncodedLimit of them, and returns
// their count; 0 when the code page lacks it. Without one, UTF-8 writes its
// own bytes and every other code page is taken to lack every such character.
struct CodePage {
  uint32_t number;
  bool utf8;
  bool doubleByte;
  bool leadByte[256];
  size_t (*encode)(uint32_t codePoint, char* output);
};

// number as the platform names it (1252, 932, 65001). leadByteRanges: pairs of
// first and last lead byte, ended by a zero byte or after rangeBytes bytes, as
// GetCPInfo gives them; none for a single-byte code page and for UTF-8.
CodePage DescribeCodePage(uint32_t number, const uint8_t* leadByteRanges, size_t rangeBytes);
CodePage SingleByteCodePage();
CodePage Utf8CodePage();

// Bytes of a UTF-8 sequence that lead begins; 1 for any other byte.
inline size_t Utf8SequenceLength(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// Bytes of the character that begins at text[0], of the length bytes left (at
// least 1): a lead byte and the byte after it make two; a UTF-8 lead byte
// takes the continuation bytes that follow, up to its sequence's length;
// everything else is one byte.
inline size_t CharacterLength(const CodePage& codePage, const char* text, size_t length) {
  uint8_t first = uint8_t(text[0]);
  if (first < 0x80) return 1;
  if (codePage.doubleByte) return codePage.leadByte[first] && length > 1 ? 2 : 1;
  if (!codePage.utf8) return 1;
  size_t sequence = Utf8SequenceLength(first);
  size_t taken = 1;
  while (taken < sequence && taken < length && (uint8_t(text[taken]) & 0xC0) == 0x80) ++taken;
  return taken;
}

// Whether text[at] begins a character of the text that begins at text[0].
bool StartsCharacter(const CodePage& codePage, const char* text, size_t at);

// The first byte equal to byte (ASCII) at or after from that begins a
// character, among the length bytes of text; nullptr when there is none.
const char* FindCharacter(const CodePage& codePage, const char* text, size_t length, size_t from, char byte);

// The last such byte in the length bytes of text, or nullptr.
const char* FindLastCharacter(const CodePage& codePage, const char* text, size_t length, char byte);

// Room, in bytes and without a terminator, that ConvertToAnsi needs at most
// for units UTF-16 code units: three a unit in UTF-8; elsewhere nine, which
// holds a character the code page lacks as its percent-encoded UTF-8 bytes.
// Saturates far below SIZE_MAX, so that adding a terminator cannot wrap.
size_t AnsiBufferSize(const CodePage& codePage, size_t units);

constexpr size_t kPercentEncodedLimit = 12;

// codePoint's UTF-8 bytes as "%XX" each, upper-case hex, as a browser puts a
// character into a URL; a surrogate or a value beyond U+10FFFF goes as U+FFFD.
// Writes up to kPercentEncodedLimit bytes into output, no terminator; returns
// the count.
size_t PercentEncodeUtf8(uint32_t codePoint, char* output);

// codePoint (no surrogate, at most U+10FFFF) as the component converts text
// from the browser: ASCII as it is, else the code page's bytes, else its
// UTF-8 bytes percent-encoded. Writes up to kPercentEncodedLimit bytes, no
// terminator; returns the count.
size_t EncodeInCodePage(const CodePage& codePage, uint32_t codePoint, char* output);
