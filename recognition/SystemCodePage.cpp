#include "recognition/SystemCodePage.h"

#include <windows.h>

#include <climits>
#include <cstdint>
#include <cstring>

// One character in the system code page's bytes, no best-fit stand-in; 0
// when the code page lacks it. UTF-8 never comes here (EncodeInCodePage).
static size_t EncodeSystemCharacter(uint32_t codePoint, char* output) {
  wchar_t units[2];
  int length = 1;
  if (codePoint >= 0x10000) {
    units[0] = wchar_t(0xD800 + ((codePoint - 0x10000) >> 10));
    units[1] = wchar_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    length = 2;
  } else {
    units[0] = wchar_t(codePoint);
  }
  BOOL lacking = FALSE;
  int count = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, units, length, output,
                                  int(kPercentEncodedLimit), nullptr, &lacking);
  return count <= 0 || lacking ? 0 : size_t(count);
}

CodePage SystemCodePage() {
  CPINFOEXA info;
  CodePage codePage = GetCPInfoExA(CP_ACP, 0, &info)
                          ? DescribeCodePage(info.CodePage, info.LeadByte, sizeof info.LeadByte)
                          : DescribeCodePage(GetACP(), nullptr, 0);
  if (!codePage.utf8) codePage.encode = EncodeSystemCharacter;
  return codePage;
}

static bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
static bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The text a character at a time, for when the code page lacks some of it:
// those characters go as their UTF-8 bytes percent-encoded, as a browser
// sends them in a URL, instead of "?" (which starts a query) or a best-fit
// stand-in (a fullwidth solidus as "/", a yen sign as "\" under 932). ASCII
// is the same in every ANSI code page. 0 when room does not hold it all.
static int ConvertEncodingLacking(const wchar_t* text, int length, char* destination, int room) {
  int written = 0;
  for (int i = 0; i < length;) {
    char bytes[kPercentEncodedLimit];
    int count = 1;
    int units = 1;
    if (text[i] < 0x80) {
      bytes[0] = char(text[i]);
    } else {
      uint32_t codePoint = text[i];
      if (IsHighSurrogate(text[i]) && i + 1 < length && IsLowSurrogate(text[i + 1])) {
        codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
        units = 2;
      }
      count = int(EncodeSystemCharacter(codePoint, bytes));
      if (count == 0) count = int(PercentEncodeUtf8(codePoint, bytes));
    }
    if (count > room - written) return 0;
    memcpy(destination + written, bytes, size_t(count));
    written += count;
    i += units;
  }
  return written;
}

// Copies the ASCII units of text from *at on, as far as they go, to
// destination + *written within room; false when they do not fit. Four units
// a step, as two words: a byte loop costs more than the platform's own
// conversion.
static bool CopyAscii(const wchar_t* text, int length, int* at, char* destination, int* written, int room) {
  int i = *at;
  int w = *written;
  while (length - i >= 4 && room - w >= 4) {
    uint32_t low, high;
    memcpy(&low, text + i, sizeof low);
    memcpy(&high, text + i + 2, sizeof high);
    if ((low | high) & 0xFF80FF80u) break;
    uint32_t bytes =
        (low & 0xFF) | ((low >> 8) & 0xFF00) | ((high & 0xFF) << 16) | ((high << 8) & 0xFF000000u);
    memcpy(destination + w, &bytes, sizeof bytes);
    i += 4;
    w += 4;
  }
  for (; i < length && text[i] < 0x80; ++i) {
    if (w == room) return false;
    destination[w++] = char(text[i]);
  }
  *at = i;
  *written = w;
  return true;
}

// Wine's WideCharToMultiByte takes a path about ten times slower once it is
// asked for WC_NO_BEST_FIT_CHARS or whether a character was lacking, which
// for a megabyte of markup costs more than all else the element check does.
// ASCII, the same in every ANSI code page, is therefore copied straight, and
// only the runs of other characters between go through the platform. 0 when
// room does not hold it all or the platform fails.
static int ConvertByRuns(const wchar_t* text, int length, char* destination, int room) {
  int written = 0;
  int i = 0;
  while (i < length) {
    if (!CopyAscii(text, length, &i, destination, &written, room)) return 0;
    if (i == length) break;
    int start = i;
    while (i < length && text[i] >= 0x80) ++i;
    BOOL lacking = FALSE;
    int count = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text + start, i - start,
                                    destination + written, room - written, nullptr, &lacking);
    if (count <= 0) return 0;
    if (lacking)
      count = ConvertEncodingLacking(text + start, i - start, destination + written, room - written);
    if (count <= 0) return 0;
    written += count;
  }
  return written;
}

bool ConvertToSystemCodePage(const CodePage& codePage, const wchar_t* text, size_t length, char* destination,
                             size_t destinationSize, size_t* convertedLength) {
  if (!text || length < 1 || length > INT_MAX || !destination || destinationSize < 2) return false;
  // A variable buffer comes sized by AnsiBufferSize; a fixed one offers its
  // own room, less the terminator.
  size_t room = destinationSize - 1;
  if (room > INT_MAX) room = INT_MAX;
  int written = 0;
  if (codePage.utf8) {
    // UTF-8 has every character; the platform takes neither flags nor a default character for it.
    written = WideCharToMultiByte(CP_ACP, 0, text, int(length), destination, int(room), nullptr, nullptr);
  } else {
    written = ConvertByRuns(text, int(length), destination, int(room));
  }
  if (written <= 0) return false;
  destination[written] = '\0';
  if (convertedLength) *convertedLength = size_t(written);
  return true;
}
