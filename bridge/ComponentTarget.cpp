#include "bridge/ComponentTarget.h"

#include <cstdio>
#include <vector>

#include "bridge/HostCheck.h"
#include "bridge/Timings.h"
#include "host/ProgramFolder.h"

namespace {

// The UTF-16 markup's room is kept between checks up to this many code
// units: fresh memory for every hover costs more than the conversion.
constexpr size_t kKeptMarkupUnits = 1u << 20;

// A host string over text the caller keeps alive.
nsAString HostString(const std::wstring& text) {
  return nsAString{reinterpret_cast<const PRUnichar*>(text.c_str()), uint32_t(text.size()), 0};
}

std::string HexResult(nsresult rv) {
  char text[16];
  snprintf(text, sizeof text, "0x%08X", unsigned(rv));
  return text;
}

// A path for a message: UTF-8, as the answers and standard error carry text.
std::string Shown(const std::wstring& path) {
  std::string text;
  return Utf16ToUtf8(path, &text) ? text : "?";
}

}  // namespace

// The XPCOM library is named in Load, once its file is found.
ComponentTarget::ComponentTarget() : host(std::string()) {}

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

bool ComponentTarget::FindShippedFile(const std::wstring& folder, const char* name, std::wstring* path,
                                      std::string* nativePath) {
  std::string fileName(name);
  *path = folder + std::wstring(fileName.begin(), fileName.end());
  if (GetFileAttributesW(path->c_str()) == INVALID_FILE_ATTRIBUTES) {
    loadError = "component not loaded: " + Shown(*path) + " is missing";
    return false;
  }
  // The component speaks paths of the system code page: that name must be
  // this file's, never a best fit that names another.
  if (!SystemCodePagePath(*path, nativePath)) {
    loadError = "component not loaded: " + Shown(*path) +
                " has no name in the system code page, nor a short name that has one";
    return false;
  }
  return true;
}

bool ComponentTarget::Load() {
  // The libraries come from the program's own folder only, by their fixed names.
  std::wstring folder = ProgramFolderWide();
  if (folder.empty()) {
    loadError = "component not loaded: the program's own path cannot be had";
    return false;
  }
  std::wstring path, xpcomPath;
  std::string nativePath, xpcomNativePath;
  if (!FindShippedFile(folder, kComponentLibraryFile, &path, &nativePath) ||
      !FindShippedFile(folder, kXpcomLibraryFile, &xpcomPath, &xpcomNativePath))
    return false;
  host.SetXpcomLibrary(xpcomNativePath);
  nsresult rv = host.LoadComponentLibrary(path, nativePath);
  if (NS_FAILED(rv)) {
    loadError = "component not loaded: " + Shown(path) + " cannot be loaded";
    return false;
  }
  // The component finds its resources by the file name: that must be this file.
  std::vector<wchar_t> loaded(path.size() + 2);
  HMODULE byName = GetModuleHandleA(kComponentLibraryFile);
  DWORD n = byName ? GetModuleFileNameW(byName, loaded.data(), DWORD(loaded.size())) : 0;
  if (n == 0 || n >= loaded.size() || lstrcmpiW(loaded.data(), path.c_str()) != 0) {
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
                                       kScriptedKestrixComponent2IID, &place);
  if (NS_FAILED(rv) || !place) {
    loadError = "component not loaded: creating " + std::string(kScriptedKestrixComponentContractID) +
                " failed with " + HexResult(rv);
    return false;
  }
  component = static_cast<ScriptedKestrixComponent2*>(place);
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
  if (!Utf8ToUtf16(page, &widePage)) {
    *error = "page cannot be converted";
    return false;
  }
  if (!Utf8ToUtf16(markup, &wideMarkup)) {
    *error = "markup cannot be converted";
    return false;
  }
  NoteCall(false);
  component->CheckElement(HostString(widePage), HostString(wideMarkup));
  NoteCall(true);
  // Kept for the next check, unless one of the rare large ones.
  if (wideMarkup.capacity() > kKeptMarkupUnits) std::wstring().swap(wideMarkup);
  return true;
}

void ComponentTarget::NoteTiming(const RequestId& id, const std::string& timing) {
  NoteRequestTiming(id.value, timing);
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

bool ComponentTarget::AddTasks(const std::string& taskList, bool commit, bool* handedOver,
                               std::string* error) {
  if (!Available(error)) return false;
  // The component converts the list back to the code page: it must come back
  // as these very bytes, or it would read other fields than were written.
  std::wstring wide;
  std::string again;
  if (!FromAnsi(taskList, &wide) || !ToAnsi(wide, &again) || again != taskList) {
    *error = "task list does not survive the system code page";
    return false;
  }
  PRBool answer = 0;
  component->HandOffTasks(HostString(wide), commit ? 1 : 0, &answer);
  *handedOver = answer != 0;
  return true;
}

bool ComponentTarget::OfferLink(const std::string& page, const std::string& link, const std::string& text,
                                std::string* error) {
  if (!Available(error)) return false;
  if (!Utf8ToUtf16(page, &widePage)) {
    *error = "page cannot be converted";
    return false;
  }
  if (!Utf8ToUtf16(link, &wideLink)) {
    *error = "url cannot be converted";
    return false;
  }
  if (!Utf8ToUtf16(text, &wideText)) {
    *error = "text cannot be converted";
    return false;
  }
  component->OfferLink(HostString(widePage), HostString(wideLink), HostString(wideText));
  return true;
}

std::vector<HostFinding> ComponentTarget::Status() {
  ComponentState state{component != nullptr, loadError};
  return CheckHost(&state);
}
