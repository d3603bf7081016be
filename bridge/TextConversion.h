// Text of the messages on its way to the component: UTF-8 to UTF-16 and
// back, and UTF-16 to the system code page and back, as the component
// converts its arguments. Windows only.
#pragma once

#include <string>

// Strict: false for text that is not UTF-8.
bool Utf8ToUtf16(const std::string& utf8, std::wstring* utf16);
bool Utf16ToUtf8(const std::wstring& utf16, std::string* utf8);

// The code page's bytes of text with no flags and the platform's own default
// character, as the component's ConvertToAnsi makes them; and back.
bool ToAnsi(const std::wstring& text, std::string* ansi);
bool FromAnsi(const std::string& ansi, std::wstring* text);
