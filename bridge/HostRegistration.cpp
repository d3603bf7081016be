#include "bridge/HostRegistration.h"

#include <windows.h>

#include <vector>

#include "bridge/ComponentTarget.h"
#include "bridge/HostManifest.h"

namespace {

// The longest path Windows gives a module (the \\?\ form).
constexpr DWORD kLongestPath = 32768;

std::wstring ProgramPath() {
  std::vector<wchar_t> path(kLongestPath);
  DWORD n = GetModuleFileNameW(nullptr, path.data(), kLongestPath);
  if (n == 0 || n >= kLongestPath) return std::wstring();
  return std::wstring(path.data(), n);
}

std::wstring ManifestPathBeside(const std::wstring& program) {
  size_t slash = program.find_last_of(L'\\');
  if (slash == std::wstring::npos) return std::wstring();
  std::string name = kHostManifestFile;
  return program.substr(0, slash + 1) + std::wstring(name.begin(), name.end());
}

// For the console: the code page's bytes of a path.
std::string Printable(const std::wstring& text) {
  int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string ansi(size_t(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), int(text.size()), &ansi[0], bytes, nullptr, nullptr);
  return ansi;
}

std::string ErrorText(const char* what, DWORD error) {
  return std::string(what) + " (error " + std::to_string(error) + ")";
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
  if (!CloseHandle(file)) ok = false;
  if (!ok) DeleteFileW(path.c_str());
  return ok;
}

// The key's default value; false when there is no key or no text value.
bool ReadDefaultValue(std::wstring* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kFirefoxHostKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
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

bool KeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kFirefoxHostKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

}  // namespace

bool RegisterHost(std::string* report) {
  std::wstring program = ProgramPath();
  std::wstring manifestPath = ManifestPathBeside(program);
  std::string programUtf8;
  if (manifestPath.empty() || !Utf16ToUtf8(program, &programUtf8)) {
    *report = "cannot tell where KestrixBridge.exe is";
    return false;
  }
  if (!WriteWholeFile(manifestPath, HostManifestText(programUtf8))) {
    *report = ErrorText(("cannot write " + Printable(manifestPath)).c_str(), GetLastError());
    return false;
  }
  HKEY key = nullptr;
  LONG rv = RegCreateKeyExA(HKEY_CURRENT_USER, kFirefoxHostKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                            nullptr);
  if (rv == ERROR_SUCCESS) {
    DWORD bytes = DWORD((manifestPath.size() + 1) * sizeof(wchar_t));
    rv = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(manifestPath.c_str()), bytes);
    RegCloseKey(key);
  }
  if (rv != ERROR_SUCCESS) {
    DeleteFileW(manifestPath.c_str());
    *report =
        ErrorText(("cannot write HKEY_CURRENT_USER\\" + std::string(kFirefoxHostKey)).c_str(), DWORD(rv));
    return false;
  }
  *report = "registered net.kestrix.bridge for Firefox: " + Printable(manifestPath);
  return true;
}

bool UnregisterHost(std::string* report) {
  std::wstring manifestPath = ManifestPathBeside(ProgramPath());
  if (manifestPath.empty()) {
    *report = "cannot tell where KestrixBridge.exe is";
    return false;
  }
  bool ok = true;
  std::vector<std::string> lines;
  std::wstring named;
  if (KeyExists()) {
    // Another copy's registration is not ours to take away.
    if (!ReadDefaultValue(&named) || lstrcmpiW(named.c_str(), manifestPath.c_str()) != 0) {
      lines.push_back("left the registry key alone: it names another manifest, " + Printable(named));
    } else if (LONG rv = RegDeleteKeyA(HKEY_CURRENT_USER, kFirefoxHostKey); rv != ERROR_SUCCESS) {
      lines.push_back(ErrorText("cannot remove the registry key", DWORD(rv)));
      ok = false;
    } else {
      lines.push_back("removed HKEY_CURRENT_USER\\" + std::string(kFirefoxHostKey));
    }
  }
  if (DeleteFileW(manifestPath.c_str())) {
    lines.push_back("removed " + Printable(manifestPath));
  } else if (DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
    lines.push_back(ErrorText(("cannot remove " + Printable(manifestPath)).c_str(), error));
    ok = false;
  }
  if (lines.empty()) lines.push_back("net.kestrix.bridge was not registered here");
  report->clear();
  for (const std::string& line : lines) *report += (report->empty() ? "" : "\n") + line;
  return ok;
}
