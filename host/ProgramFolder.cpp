#include "host/ProgramFolder.h"

#include <windows.h>

#include <initializer_list>
#include <vector>

namespace {
// The longest path Windows gives a module (the \\?\ form).
constexpr DWORD kLongestModulePath = 32768;
}  // namespace

std::string ProgramFolder() {
  // A path that fills the buffer may have been cut short: try the longest.
  for (DWORD size : {DWORD(MAX_PATH), kLongestModulePath}) {
    std::vector<char> path(size);
    DWORD n = GetModuleFileNameA(nullptr, path.data(), size);
    if (n == 0) return std::string();
    if (n >= size) continue;
    std::string folder(path.data(), n);
    size_t slash = folder.find_last_of('\\');
    if (slash == std::string::npos) return std::string();
    return folder.substr(0, slash + 1);
  }
  return std::string();
}

std::string PathBesideProgram(const char* fileName) {
  std::string folder = ProgramFolder();
  if (folder.empty() || !fileName) return std::string();
  return folder + fileName;
}
