// The system ANSI code page, described for the platform-free text functions.
// Windows only (SystemCodePage.cpp).
#pragma once

#include <cstddef>

#include "recognition/CodePage.h"

// What GetCPInfoEx tells of CP_ACP; a single-byte code page when it tells nothing.
CodePage SystemCodePage();

// length UTF-16 units of text (wchar_t) in the system code page that codePage
// describes, terminated, within destinationSize bytes: AnsiBufferSize(codePage,
// length) + 1 always suffice. A character the code page lacks goes as its
// UTF-8 bytes percent-encoded; nothing becomes a best-fit character.
// *convertedLength, when asked for, takes the bytes written without the
// terminator. False for no text, a failed conversion or one that does not fit.
bool ConvertToSystemCodePage(const CodePage& codePage, const wchar_t* text, size_t length, char* destination,
                             size_t destinationSize, size_t* convertedLength);
