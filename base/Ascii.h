// ASCII letters only: bytes above 127 are never letters here, whatever the
// code page (no <ctype.h> on char). Platform-free.
#pragma once

constexpr bool IsAsciiCapital(char c) { return c >= 'A' && c <= 'Z'; }

constexpr char ToLowerAscii(char c) { return IsAsciiCapital(c) ? char(c - 'A' + 'a') : c; }
