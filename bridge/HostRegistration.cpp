#include "bridge/HostRegistration.h"

#include <windows.h>

#include <vector>

#include "bridge/HostManifest.h"
#include "bridge/TextConversion.h"

namespace {

// The longest path Windows gives a module (the \\?\ form).
constexpr DWORD kLongestPath = 32768;

struct ManifestKind {
  const char* file;
  std::string (*text)(const std::string& hostPath);
};

constexpr ManifestKind kFirefoxManifest{kHostManifestFile, HostManifestText};
constexpr ManifestKind kChromiumManifest{kChromiumHostManifestFile, ChromiumHostManifestText};
constexpr const ManifestKind* kManifests[] = {&kFirefoxManifest, &kChromiumManifest};

constexpr const ManifestKind* ManifestOf(const HostKey& key) {
  return key.family == ManifestFamily::kFirefox ? &kFirefoxManifest : &kChromiumManifest;
}

// For the report: a path in UTF-8, which the console writer shows whole.
std::string Printable(const std::wstring& text) {
  std::string utf8;
  return Utf16ToUtf8(text, &utf8) ? utf8 : std::string("?");
}

std::string ErrorText(const std::string& what, DWORD error) {
  return what + " (error " + std::to_string(error) + ")";
}

std::string KeyName(const HostKey& key) { return std::string("HKEY_CURRENT_USER\\") + key.path; }

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
  if (!CloseHandle(file)) ok = false;
  if (!ok) {
    DWORD error = GetLastError();
    DeleteFileW(path.c_str());
    SetLastError(error);
  }
  return ok;
}

LONG WriteDefaultValue(const HostKey& hostKey, const std::wstring& value) {
  HKEY key = nullptr;
  LONG rv =
      RegCreateKeyExA(HKEY_CURRENT_USER, hostKey.path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
  if (rv != ERROR_SUCCESS) return rv;
  DWORD bytes = DWORD((value.size() + 1) * sizeof(wchar_t));
  rv = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
  RegCloseKey(key);
  return rv;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace

std::wstring BridgeProgramPath() {
  std::vector<wchar_t> path(kLongestPath);
  DWORD n = GetModuleFileNameW(nullptr, path.data(), kLongestPath);
  if (n == 0 || n >= kLongestPath) return std::wstring();
  return std::wstring(path.data(), n);
}

std::wstring PathBesideProgram(const std::wstring& program, const char* file) {
  size_t slash = program.find_last_of(L'\\');
  if (slash == std::wstring::npos) return std::wstring();
  std::string name = file;
  return program.substr(0, slash + 1) + std::wstring(name.begin(), name.end());
}

const char* ManifestFileOf(ManifestFamily family) {
  return family == ManifestFamily::kFirefox ? kHostManifestFile : kChromiumHostManifestFile;
}

bool ReadHostKeyValue(const char* path, std::wstring* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = 0;
  bool ok = RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ;
  std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
  if (ok)
    ok = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) ==
         ERROR_SUCCESS;
  RegCloseKey(key);
  if (ok) *value = text.data();
  return ok;
}

bool HostKeyExists(const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool RegisterHost(std::string* report) {
  std::wstring program = BridgeProgramPath();
  std::string programUtf8;
  if (PathBesideProgram(program, kHostManifestFile).empty() || !Utf16ToUtf8(program, &programUtf8)) {
    *report = "cannot tell where KestrixBridge.exe is";
    return false;
  }
  struct KeyBefore {
    const HostKey* key;
    bool existed;
    std::wstring value;
  };
  std::vector<std::wstring> written;
  std::vector<KeyBefore> keysWritten;
  auto undo = [&] {
    for (const KeyBefore& before : keysWritten) {
      if (!before.existed)
        RegDeleteKeyA(HKEY_CURRENT_USER, before.key->path);
      else
        WriteDefaultValue(*before.key, before.value);
    }
    for (const std::wstring& path : written) DeleteFileW(path.c_str());
  };
  for (const ManifestKind* manifest : kManifests) {
    std::wstring path = PathBesideProgram(program, manifest->file);
    // One there already names this program too: it stays on failure.
    bool existed = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!WriteWholeFile(path, manifest->text(programUtf8))) {
      DWORD error = GetLastError();
      *report = ErrorText("cannot write " + Printable(path), error);
      undo();
      return false;
    }
    if (!existed) written.push_back(path);
  }
  std::vector<std::string> lines;
  for (const HostKey& key : kHostKeys) {
    std::wstring manifestPath = PathBesideProgram(program, ManifestOf(key)->file);
    KeyBefore before{&key, HostKeyExists(key.path), L""};
    if (before.existed) ReadHostKeyValue(key.path, &before.value);
    if (LONG rv = WriteDefaultValue(key, manifestPath); rv != ERROR_SUCCESS) {
      *report = ErrorText("cannot write " + KeyName(key), DWORD(rv));
      undo();
      return false;
    }
    keysWritten.push_back(before);
    lines.push_back("registered net.kestrix.bridge for " + std::string(key.browsers) + ": " +
                    Printable(manifestPath));
  }
  *report = Lines(lines);
  return true;
}

bool UnregisterHost(std::string* report) {
  std::wstring program = BridgeProgramPath();
  if (PathBesideProgram(program, kHostManifestFile).empty()) {
    *report = "cannot tell where KestrixBridge.exe is";
    return false;
  }
  bool ok = true;
  std::vector<std::string> lines;
  for (const HostKey& key : kHostKeys) {
    if (!HostKeyExists(key.path)) continue;
    std::wstring ours = PathBesideProgram(program, ManifestOf(key)->file);
    std::wstring named;
    // Another copy's registration is not ours to take away.
    if (!ReadHostKeyValue(key.path, &named) || lstrcmpiW(named.c_str(), ours.c_str()) != 0) {
      lines.push_back("left " + KeyName(key) + " alone: it names another manifest, " + Printable(named));
    } else if (LONG rv = RegDeleteKeyA(HKEY_CURRENT_USER, key.path); rv != ERROR_SUCCESS) {
      lines.push_back(ErrorText("cannot remove " + KeyName(key), DWORD(rv)));
      ok = false;
    } else {
      lines.push_back("removed " + KeyName(key));
    }
  }
  for (const ManifestKind* manifest : kManifests) {
    std::wstring path = PathBesideProgram(program, manifest->file);
    if (DeleteFileW(path.c_str())) {
      lines.push_back("removed " + Printable(path));
    } else if (DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      lines.push_back(ErrorText("cannot remove " + Printable(path), error));
      ok = false;
    }
  }
  if (lines.empty()) lines.push_back("net.kestrix.bridge was not registered here");
  *report = Lines(lines);
  return ok;
}
