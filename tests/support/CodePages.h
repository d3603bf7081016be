// The system code pages under which the Windows tests run: tools/test runs
// the programs that concern text again under Japanese (932), Simplified
// Chinese (936), Korean (949), Traditional Chinese (950) and UTF-8 locales.
// One bit each, for tables whose rows hold under some of them.
#pragma once

#include <string>

enum : unsigned { kCp1252 = 1, kCp932 = 2, kCp936 = 4, kCpUtf8 = 8, kCp949 = 16, kCp950 = 32, kCpEvery = 63 };

// The bit of GetACP(); 0 for a code page the tests know nothing of.
unsigned SystemCodePageBit();
const char* SystemCodePageName();

// One expected text for each code page the tests run under.
struct PerCodePage {
  std::u16string cp1252, cp932, cp936, utf8, cp949, cp950;
  // The one for the system code page; empty for another code page.
  std::u16string Current() const;
};

// Text of the system code page, from UTF-16 and back (CP_ACP, no flags).
std::string ToAnsi(const std::u16string& text);
std::u16string FromAnsi(const std::string& text);
