/*
 * Gives a test its own temporary folder, fills it with files and bitmaps, and sets the registry
 * value that points at it. Paths are joined by plain concatenation, so a folder needs its trailing
 * backslash. The constructor clears and creates the root; the destructor removes the registry
 * value and then the tree. That value lies under one fixed key, so trees alive at the same time
 * share it, and the first to go removes it for the others.
 */
#include "harness/InstallTree.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "base/StdioFile.h"
#include "base/WinOwners.h"
#include "harness/Pixels.h"

void RemoveFolderTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  FindHandle search(FindFirstFileW((folder + L"*").c_str(), &entry));
  if (search) {
    do {
      std::wstring name = entry.cFileName;
      // The search also returns the folder itself and its parent; following them would recurse
      // without end or delete outside the tree.
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveFolderTree(path + L"\\");
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(search.get(), &entry));
    search.reset();  // before the folder goes
  }
  // Removes only an empty folder, hence the contents go first.
  RemoveDirectoryW(folder.c_str());
}

void RemoveFolderTree(const std::string& folder) { RemoveFolderTree(FromSystemCodePage(folder)); }

std::wstring FromSystemCodePage(const std::string& text) {
  // The first call measures, the second converts. The length is passed explicitly, so no
  // terminator is counted, and empty text gives n = 0 and an empty result.
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), &wide[0], n);
  return wide;
}

std::string ReadWholeFile(const std::string& path) {
  // Opening fails unless the sharing flags admit the access other handles already hold, so a file
  // still being written needs all of these.
  FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return std::string();
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

InstallTree::InstallTree() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  static int serial;
  char name[MAX_PATH];
  // The process id keeps programs running side by side apart, the serial keeps objects within one
  // program apart: process 1234 gets kx-install-1234-1, then kx-install-1234-2. Process ids are
  // reused, so a leftover folder of that name is cleared first.
  snprintf(name, sizeof name, "%skx-install-%lu-%d\\", temp, GetCurrentProcessId(), ++serial);
  root = name;
  RemoveFolderTree(root);
  CreateDirectoryA(root.c_str(), nullptr);
}

InstallTree::~InstallTree() {
  RemovePathValue();
  RemoveFolderTree(root);
}

bool InstallTree::MakeFolder(const std::string& relative) const {
  std::string path = root;
  size_t start = 0;
  while (start < relative.size()) {
    size_t end = relative.find('\\', start);
    if (end == std::string::npos) end = relative.size();
    path += relative.substr(start, end - start) + "\\";
    // Creates one level per round: "Languages\English" makes Languages, then Languages\English.
    // The call fails for a level that exists already, so its result is ignored and the check after
    // the loop decides.
    CreateDirectoryA(path.c_str(), nullptr);
    start = end + 1;
  }
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool InstallTree::Write(const std::string& relative, const std::string& bytes) const {
  size_t slash = relative.find_last_of('\\');
  if (slash != std::string::npos) MakeFolder(relative.substr(0, slash));
  FILE* file = fopen((root + relative).c_str(), "wb");
  if (!file) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that it runs even after a short write; buffered bytes may reach the
  // disk only here, so its failure counts too.
  return fclose(file) == 0 && ok;
}

std::string InstallTree::Read(const std::string& relative) const {
  StdioFile file(fopen((root + relative).c_str(), "rb"));
  if (!file) return "";
  std::string bytes;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, n);
  return bytes;
}

bool InstallTree::SetPathValue(const std::string& text) {
  RegistryKey key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, nullptr, 0, KEY_WRITE, nullptr, key.put(), nullptr))
    return false;
  // The size of a REG_SZ value includes its terminating null, hence the + 1.
  LONG rc = RegSetValueExA(key.get(), "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           DWORD(text.size() + 1));
  return rc == ERROR_SUCCESS;
}

void InstallTree::RemovePathValue() {
  RegistryKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, KEY_WRITE, key.put())) return;
  RegDeleteValueA(key.get(), "Path");
}

void InstallTree::WriteStandardFiles(int show, int delay) const {
  Write("Kestrix.exe", "MZ");
  Write("UserConfig.ini",
        "[PluginIEFloatBar]\r\nShow=" + std::to_string(show) + "\r\nDelay=" + std::to_string(delay) + "\r\n");
}

std::string InstallTree::Bitmap(int width, int height,
                                const std::function<unsigned(int x, int y)>& colourAt) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.pixels[size_t(y) * width + x] = colourAt(x, y);
  return EncodeBmp(picture);
}

std::string InstallTree::SolidBitmap(int width, int height, unsigned char red, unsigned char green,
                                     unsigned char blue) {
  // Packs the channels as 0xRRGGBB: red 0x12, green 0x34, blue 0x56 give 0x123456.
  unsigned colour = unsigned(red) << 16 | unsigned(green) << 8 | blue;
  return Bitmap(width, height, [colour](int, int) { return colour; });
}
