// Text for a person on one of the program's standard handles: a console is
// given UTF-16 (WriteConsoleW), which shows every character whatever the
// code pages; a pipe or a file gets the UTF-8 bytes. Windows only.
#pragma once

#include <windows.h>

#include <string>

// Writes utf8 and a line end (every "\n" as "\r\n") to the standard handle (STD_OUTPUT_HANDLE or
// STD_ERROR_HANDLE); false when it could not be written whole.
bool WriteLine(DWORD standardHandle, const std::string& utf8);
