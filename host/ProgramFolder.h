// Where the running program lies: the files shipped beside it (the component,
// the host's XPCOM library) are found from there.
#pragma once

#include <string>

// The folder of the running program with a trailing backslash; empty when
// the program's own path cannot be had.
std::string ProgramFolder();

// fileName in the program's folder; empty when the folder cannot be had.
std::string PathBesideProgram(const char* fileName);
