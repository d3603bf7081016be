#include "bridge/TextConversion.h"

#include <windows.h>

#include "recognition/SystemCodePage.h"

bool Utf8ToUtf16(const std::string& utf8, std::wstring* utf16) {
  utf16->clear();
  if (utf8.empty()) return true;
  if (utf8.size() > 0x3FFFFFFF) return false;
  // One pass: UTF-8 never takes fewer bytes than UTF-16 takes code units.
  utf16->resize(utf8.size());
  // Markup is mostly ASCII, which is widened here many times faster than
  // Wine's converter does it.
  size_t ascii = 0;
  while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) {
    (*utf16)[ascii] = wchar_t(utf8[ascii]);
    ++ascii;
  }
  if (ascii == utf8.size()) return true;
  int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), &(*utf16)[0],
                                  int(utf16->size()));
  utf16->resize(units > 0 ? size_t(units) : 0);
  return units > 0;
}

bool Utf16ToUtf8(const std::wstring& utf16, std::string* utf8) {
  utf8->clear();
  if (utf16.empty()) return true;
  int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  utf8->resize(size_t(bytes));
  return WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), &(*utf8)[0], bytes, nullptr,
                             nullptr) == bytes;
}

// The system code page's bytes of UTF-16 text, as the component converts its
// arguments: what the code page lacks percent-encoded, no best fit.
bool ToAnsi(const std::wstring& text, std::string* ansi) {
  ansi->clear();
  if (text.empty()) return true;
  CodePage codePage = SystemCodePage();
  ansi->resize(AnsiBufferSize(codePage, text.size()) + 1);
  size_t length = 0;
  if (!ConvertToSystemCodePage(codePage, text.data(), text.size(), &(*ansi)[0], ansi->size(), &length))
    return false;
  ansi->resize(length);
  return true;
}

bool FromAnsi(const std::string& ansi, std::wstring* text) {
  text->clear();
  if (ansi.empty()) return true;
  int units = MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), nullptr, 0);
  if (units <= 0) return false;
  text->resize(size_t(units));
  return MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), &(*text)[0], units) == units;
}
