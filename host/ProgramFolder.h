// Where the running program lies: the files shipped beside it (the component,
// the host's XPCOM library) are found from there. The folder is taken wide:
// a name in the system code page is only ever one that names the very same
// file, never a best fit that may name another.
#pragma once

#include <string>

// The folder of the running program with a trailing backslash; empty when
// the program's own path cannot be had.
std::wstring ProgramFolderWide();

// A name in the system code page for the existing file or folder at path:
// path itself when the code page holds every character of it, else its short
// form when that one converts and opens the same file. False when it has
// none (a character outside the code page and no short name, or no such file).
bool SystemCodePagePath(const std::wstring& path, std::string* ansi);

// The program's folder by such a name, with a trailing backslash; empty when
// the folder cannot be had or has no such name.
std::string ProgramFolder();

// fileName in the program's folder; empty when the folder cannot be had.
std::string PathBesideProgram(const char* fileName);
