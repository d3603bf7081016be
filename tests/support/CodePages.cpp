#include "tests/support/CodePages.h"

#include <windows.h>

unsigned SystemCodePageBit() {
  switch (GetACP()) {
    case 1252:
      return kCp1252;
    case 932:
      return kCp932;
    case 936:
      return kCp936;
    case CP_UTF8:
      return kCpUtf8;
    case 949:
      return kCp949;
    case 950:
      return kCp950;
  }
  return 0;
}

const char* SystemCodePageName() {
  switch (SystemCodePageBit()) {
    case kCp1252:
      return "1252";
    case kCp932:
      return "932";
    case kCp936:
      return "936";
    case kCpUtf8:
      return "UTF-8";
    case kCp949:
      return "949";
    case kCp950:
      return "950";
  }
  return "unknown";
}

std::u16string PerCodePage::Current() const {
  switch (SystemCodePageBit()) {
    case kCp1252:
      return cp1252;
    case kCp932:
      return cp932;
    case kCp936:
      return cp936;
    case kCpUtf8:
      return utf8;
    case kCp949:
      return cp949;
    case kCp950:
      return cp950;
  }
  return u"";
}

std::string ToAnsi(const std::u16string& text) {
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(text.c_str());
  int bytes = WideCharToMultiByte(CP_ACP, 0, wide, int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string ansi(size_t(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) WideCharToMultiByte(CP_ACP, 0, wide, int(text.size()), &ansi[0], bytes, nullptr, nullptr);
  return ansi;
}

std::u16string FromAnsi(const std::string& text) {
  int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), int(text.size()), nullptr, 0);
  std::u16string wide(size_t(units > 0 ? units : 0), u'\0');
  if (units > 0)
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), int(text.size()), reinterpret_cast<wchar_t*>(&wide[0]),
                        units);
  return wide;
}
