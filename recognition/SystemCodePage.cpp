#include "recognition/SystemCodePage.h"

#include <windows.h>

#include <climits>
#include <cstring>

CodePage SystemCodePage() {
  CPINFOEXA info;
  if (!GetCPInfoExA(CP_ACP, 0, &info)) return DescribeCodePage(GetACP(), nullptr, 0);
  return DescribeCodePage(info.CodePage, info.LeadByte, sizeof info.LeadByte);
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
      BOOL lacking = FALSE;
      count = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text + i, units, bytes, sizeof bytes, nullptr,
                                  &lacking);
      if (count <= 0 || lacking) count = int(PercentEncodeUtf8(codePoint, bytes));
    }
    if (count > room - written) return 0;
    memcpy(destination + written, bytes, size_t(count));
    written += count;
    i += units;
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
    BOOL lacking = FALSE;
    written = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, int(length), destination, int(room),
                                  nullptr, &lacking);
    if (written > 0 && lacking) written = ConvertEncodingLacking(text, int(length), destination, int(room));
  }
  if (written <= 0) return false;
  destination[written] = '\0';
  if (convertedLength) *convertedLength = size_t(written);
  return true;
}
