#include "bridge/ComponentTarget.h"

#include <cstdio>

#include "host/ProgramFolder.h"
#include "recognition/SystemCodePage.h"

namespace {

// A host string over text the caller keeps alive.
nsAString HostString(const std::wstring& text) {
  return nsAString{reinterpret_cast<const PRUnichar*>(text.c_str()), uint32_t(text.size()), 0};
}

std::string HexResult(nsresult rv) {
  char text[16];
  snprintf(text, sizeof text, "0x%08X", unsigned(rv));
  return text;
}

// The system code page's bytes of UTF-16 text, as the component converts its
// arguments: what the code page lacks percent-encoded, no best fit.
bool ToAnsi(const std::wstring& text, std::string* ansi) {
  ansi->clear();
  if (text.empty()) return true;
  CodePage codePage = SystemCodePage();
  ansi->resize(AnsiBufferSize(codePage, text.size()) + 1);
  size_t length = 0;
  if (!ConvertToSystemCodePage(codePage, text.data(), text.size(), &(*ansi)[0], ansi->size(), &length))
    return false;
  ansi->resize(length);
  return true;
}

bool FromAnsi(const std::string& ansi, std::wstring* text) {
  text->clear();
  if (ansi.empty()) return true;
  int units = MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), nullptr, 0);
  if (units <= 0) return false;
  text->resize(size_t(units));
  return MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), &(*text)[0], units) == units;
}

}  // namespace

bool Utf8ToUtf16(const std::string& utf8, std::wstring* utf16) {
  utf16->clear();
  if (utf8.empty()) return true;
  if (utf8.size() > 0x3FFFFFFF) return false;
  int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
  if (units <= 0) return false;
  utf16->resize(size_t(units));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), &(*utf16)[0],
                             units) == units;
}

bool Utf16ToUtf8(const std::wstring& utf16, std::string* utf8) {
  utf8->clear();
  if (utf16.empty()) return true;
  int bytes = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  utf8->resize(size_t(bytes));
  return WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), &(*utf8)[0], bytes, nullptr,
                             nullptr) == bytes;
}

ComponentTarget::ComponentTarget() : host(PathBesideProgram(kXpcomLibraryFile)) {}

ComponentTarget::~ComponentTarget() {
  Release();
  host.ReleaseModule();
}

uint32_t ComponentTarget::Release() {
  if (!component) return 0;
  uint32_t count = component->Release();
  component = nullptr;
  return count;
}

bool ComponentTarget::Load() {
  // The library comes from the program's own folder only, by its fixed name.
  std::string path = PathBesideProgram(kComponentLibraryFile);
  // A '?' stands for a character of the folder's name that the code page lacks.
  if (path.empty() || path.find('?') != std::string::npos) {
    loadError = "component not loaded: the program's folder has no name in the system code page";
    return false;
  }
  nsresult rv = host.LoadComponentLibrary(path);
  if (NS_FAILED(rv)) {
    loadError = "component not loaded: " + path + " cannot be loaded";
    return false;
  }
  // The component finds its resources by the file name: that must be this file.
  char loaded[MAX_PATH + 1] = {};
  HMODULE byName = GetModuleHandleA(kComponentLibraryFile);
  DWORD n = byName ? GetModuleFileNameA(byName, loaded, MAX_PATH) : 0;
  if (n == 0 || n >= MAX_PATH || lstrcmpiA(loaded, path.c_str()) != 0) {
    loadError = "component not loaded: another KestrixComponent.dll is in the process";
    return false;
  }
  rv = host.RegisterSelf();
  if (NS_FAILED(rv)) {
    loadError = "component not loaded: RegisterSelf failed with " + HexResult(rv);
    return false;
  }
  void* place = nullptr;
  rv = host.CreateInstanceByContractID(kScriptedKestrixComponentContractID, nullptr,
                                       kScriptedKestrixComponentIID, &place);
  if (NS_FAILED(rv) || !place) {
    loadError = "component not loaded: creating " + std::string(kScriptedKestrixComponentContractID) +
                " failed with " + HexResult(rv);
    return false;
  }
  component = static_cast<ScriptedKestrixComponent*>(place);
  loadError.clear();
  return true;
}

bool ComponentTarget::Available(std::string* error) const {
  if (component) return true;
  *error = loadError;
  return false;
}

bool ComponentTarget::CheckElement(const std::string& page, const std::string& markup, std::string* error) {
  if (!Available(error)) return false;
  std::wstring widePage, wideMarkup;
  if (!Utf8ToUtf16(page, &widePage)) {
    *error = "page cannot be converted";
    return false;
  }
  if (!Utf8ToUtf16(markup, &wideMarkup)) {
    *error = "markup cannot be converted";
    return false;
  }
  component->CheckElement(HostString(widePage), HostString(wideMarkup));
  return true;
}

bool ComponentTarget::HideFloatBar(std::string* error) {
  if (!Available(error)) return false;
  component->HideFloatBar();
  return true;
}

bool ComponentTarget::ToComponentText(const std::string& utf8, std::string* text) {
  std::wstring wide;
  return Utf8ToUtf16(utf8, &wide) && ToAnsi(wide, text);
}

bool ComponentTarget::AddTasks(const std::string& taskList, bool commit, std::string* error) {
  if (!Available(error)) return false;
  // The component converts the list back to the code page: it must come back
  // as these very bytes, or it would read other fields than were written.
  std::wstring wide;
  std::string again;
  if (!FromAnsi(taskList, &wide) || !ToAnsi(wide, &again) || again != taskList) {
    *error = "task list does not survive the system code page";
    return false;
  }
  std::wstring flag = commit ? L"1" : L"0";
  component->AddTasks(HostString(wide), HostString(flag));
  return true;
}
