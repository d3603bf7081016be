#include "host/ProgramFolder.h"

#include <windows.h>

#include <initializer_list>
#include <vector>

#include "base/WinOwners.h"

namespace {

// The longest path Windows gives a module (the \\?\ form).
constexpr DWORD kLongestModulePath = 32768;

// The code page's bytes of text when they convert back to exactly text: no
// best fit, no default character.
bool ExactlyInCodePage(const std::wstring& text, std::string* ansi) {
  ansi->clear();
  if (text.empty()) return true;
  int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  std::string converted(size_t(bytes), '\0');
  if (WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), &converted[0], bytes, nullptr, nullptr) !=
      bytes)
    return false;
  int units = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, converted.data(), bytes, nullptr, 0);
  if (units != int(text.size())) return false;
  std::wstring back(size_t(units), L'\0');
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, converted.data(), bytes, &back[0], units);
  if (back != text) return false;
  *ansi = std::move(converted);
  return true;
}

// Whether both names open one file (or folder): the same volume and index.
bool SameFile(const std::wstring& wide, const std::string& ansi) {
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  FileHandle one(
      CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  FileHandle other(
      CreateFileA(ansi.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!one || !other) return false;
  BY_HANDLE_FILE_INFORMATION a, b;
  if (!GetFileInformationByHandle(one.get(), &a) || !GetFileInformationByHandle(other.get(), &b))
    return false;
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

std::wstring ProgramFolderWide() {
  // A path that fills the buffer may have been cut short: try the longest.
  for (DWORD size : {DWORD(MAX_PATH), kLongestModulePath}) {
    std::vector<wchar_t> path(size);
    DWORD n = GetModuleFileNameW(nullptr, path.data(), size);
    if (n == 0) return std::wstring();
    if (n >= size) continue;
    std::wstring folder(path.data(), n);
    size_t slash = folder.find_last_of(L'\\');
    if (slash == std::wstring::npos) return std::wstring();
    return folder.substr(0, slash + 1);
  }
  return std::wstring();
}

bool SystemCodePagePath(const std::wstring& path, std::string* ansi) {
  ansi->clear();
  if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  std::string converted;
  if (ExactlyInCodePage(path, &converted)) {
    *ansi = std::move(converted);
    return true;
  }
  DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
  if (size == 0) return false;
  std::wstring shortPath(size, L'\0');
  DWORD n = GetShortPathNameW(path.c_str(), &shortPath[0], size);
  if (n == 0 || n >= size) return false;
  shortPath.resize(n);
  if (!ExactlyInCodePage(shortPath, &converted) || !SameFile(path, converted)) return false;
  *ansi = std::move(converted);
  return true;
}

std::string ProgramFolder() {
  std::wstring folder = ProgramFolderWide();
  std::string ansi;
  if (folder.empty() || !SystemCodePagePath(folder, &ansi)) return std::string();
  return ansi;
}

std::string PathBesideProgram(const char* fileName) {
  std::string folder = ProgramFolder();
  if (folder.empty() || !fileName) return std::string();
  return folder + fileName;
}
