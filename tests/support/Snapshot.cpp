#include "tests/support/Snapshot.h"

#include <cstdio>
#include <vector>

#include "base/WinOwners.h"

namespace {

// Registry key names are at most 255 characters, value names 16383.
constexpr DWORD kKeyNameLimit = 256;
constexpr DWORD kValueNameLimit = 16384;

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(size_t(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &utf8[0], bytes, nullptr, nullptr);
  return utf8;
}

std::string Hex(const BYTE* data, DWORD size) {
  std::string text;
  char pair[3];
  for (DWORD i = 0; i < size; ++i) {
    snprintf(pair, sizeof pair, "%02x", data[i]);
    text += pair;
  }
  return text;
}

void AddKey(HKEY key, const std::string& name, Snapshot* snapshot) {
  (*snapshot)[name + "\\"] = "key";
  DWORD subkeys = 0, longestData = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr,
                       &longestData, nullptr, nullptr) != ERROR_SUCCESS)
    return;
  std::vector<wchar_t> valueName(kValueNameLimit);
  std::vector<BYTE> data(longestData + 2);
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = kValueNameLimit, dataSize = DWORD(data.size()), type = 0;
    LONG rv = RegEnumValueW(key, i, valueName.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
    if (rv == ERROR_MORE_DATA && dataSize >= data.size()) {
      // Written since the key was measured.
      data.resize(dataSize + 2);
      --i;
      continue;
    }
    if (rv != ERROR_SUCCESS) break;
    std::string value = "type " + std::to_string(type) + " ";
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && dataSize >= sizeof(wchar_t))
      value +=
          Utf8(std::wstring(reinterpret_cast<const wchar_t*>(data.data()), dataSize / sizeof(wchar_t) - 1));
    else
      value += Hex(data.data(), dataSize);
    (*snapshot)[name + "\\@" + Utf8(std::wstring(valueName.data(), nameSize))] = value;
  }
  wchar_t subkey[kKeyNameLimit];
  for (DWORD i = 0;; ++i) {
    DWORD size = kKeyNameLimit;
    if (RegEnumKeyExW(key, i, subkey, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    RegistryKey child;
    if (RegOpenKeyExW(key, subkey, 0, KEY_READ, child.put()) != ERROR_SUCCESS) {
      (*snapshot)[name + "\\" + Utf8(subkey) + "\\"] = "key (cannot be opened)";
      continue;
    }
    AddKey(child.get(), name + "\\" + Utf8(subkey), snapshot);
  }
}

}  // namespace

void AddRegistryTree(HKEY root, const char* rootName, const std::wstring& path, Snapshot* snapshot) {
  RegistryKey key;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return;
  AddKey(key.get(), std::string(rootName) + (path.empty() ? "" : "\\" + Utf8(path)), snapshot);
}

void AddFolderTree(const std::wstring& folder, Snapshot* snapshot) {
  if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  (*snapshot)[Utf8(folder)] = "folder";
  WIN32_FIND_DATAW entry;
  FindHandle search(FindFirstFileW((folder + L"*").c_str(), &entry));
  if (!search) return;
  do {
    std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A link leads out of the tree.
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        (*snapshot)[Utf8(folder + name + L"\\")] = "link";
      else
        AddFolderTree(folder + name + L"\\", snapshot);
      continue;
    }
    ULONGLONG size = (ULONGLONG(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
    ULONGLONG written =
        (ULONGLONG(entry.ftLastWriteTime.dwHighDateTime) << 32) | entry.ftLastWriteTime.dwLowDateTime;
    (*snapshot)[Utf8(folder + name)] =
        "file of " + std::to_string(size) + " bytes, written " + std::to_string(written);
  } while (FindNextFileW(search.get(), &entry));
}

std::string Differences(const Snapshot& before, const Snapshot& after) {
  std::string lines;
  for (const auto& [name, was] : before) {
    auto now = after.find(name);
    if (now == after.end())
      lines += "removed " + name + " (" + was + ")\n";
    else if (now->second != was)
      lines += "changed " + name + ": " + was + " -> " + now->second + "\n";
  }
  for (const auto& [name, is] : after)
    if (before.find(name) == before.end()) lines += "added " + name + " (" + is + ")\n";
  return lines;
}
