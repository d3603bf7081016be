#include "bridge/HostCheck.h"

#include <windows.h>
#include <objbase.h>

#include <cstdio>

#include "base/Path.h"
#include "base/WinOwners.h"
#include "bridge/ComponentTarget.h"
#include "bridge/HostManifest.h"
#include "bridge/HostRegistration.h"
#include "bridge/ManifestReading.h"
#include "bridge/TextConversion.h"
#include "handoff/AgentInterfaces.h"
#include "install/InstallDirectory.h"
#include "install/SiteRulesPath.h"
#include "recognition/SystemCodePage.h"
#include "siterules/SiteRuleFile.h"
#include "siterules/SiteRuleLint.h"
#include "siterules/SiteRuleList.h"

namespace {

constexpr char kFixRegister[] = "run KestrixBridge.exe --register (or install KestrixBrowserHelper.msi)";
constexpr char kFixReinstallHelper[] = "install KestrixBrowserHelper.msi again";
constexpr char kFixInstallManager[] = "install the Kestrix download manager";
constexpr char kFixRepairManager[] = "repair or reinstall the Kestrix download manager";
// A manifest is a few hundred bytes; one far larger is no manifest of ours.
constexpr DWORD kManifestReadLimit = 1 << 20;

std::string Utf8(const std::wstring& text) {
  std::string utf8;
  if (!Utf16ToUtf8(text, &utf8)) return "?";
  return utf8;
}

// The code page's bytes the install functions give, as UTF-8.
std::string Utf8FromAnsi(const char* ansi) {
  std::wstring wide;
  if (!FromAnsi(ansi, &wide)) return "?";
  return Utf8(wide);
}

std::string Hex(long value) {
  char text[16];
  snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
  return text;
}

HostFinding Ok(const char* name, std::string text) { return HostFinding{name, true, std::move(text), ""}; }
HostFinding Fail(const char* name, std::string text, std::string fix) {
  return HostFinding{name, false, std::move(text), std::move(fix)};
}

bool ReadSmallFile(const std::wstring& path, std::string* bytes) {
  FileHandle file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return false;
  DWORD size = GetFileSize(file.get(), nullptr);
  if (size == INVALID_FILE_SIZE || size > kManifestReadLimit) return false;
  bytes->assign(size, '\0');
  DWORD got = 0;
  return size == 0 || (ReadFile(file.get(), &(*bytes)[0], size, &got, nullptr) && got == size);
}

bool IsFile(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether two paths name one file: by its identity where both open, else by name.
bool SameFile(const std::wstring& a, const std::wstring& b) {
  BY_HANDLE_FILE_INFORMATION infoA = {}, infoB = {};
  FileHandle fileA(CreateFileW(a.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
  FileHandle fileB(CreateFileW(b.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
  if (fileA && fileB && GetFileInformationByHandle(fileA.get(), &infoA) &&
      GetFileInformationByHandle(fileB.get(), &infoB))
    return infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
           infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
  return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

// The manifest's "path" as the browsers take it on Windows: absolute, or
// relative to the manifest's folder.
std::wstring HostProgramOf(const std::wstring& manifestPath, const std::wstring& written) {
  bool absolute = (written.size() > 1 && written[1] == L':') || written.rfind(L"\\\\", 0) == 0;
  std::wstring joined = absolute ? written : PathBesideProgram(manifestPath, "") + written;
  wchar_t full[MAX_PATH * 4];
  DWORD n = GetFullPathNameW(joined.c_str(), DWORD(sizeof full / sizeof full[0]), full, nullptr);
  if (n == 0 || n >= sizeof full / sizeof full[0]) return joined;
  return std::wstring(full, n);
}

HostFinding CheckHostKey(const HostKey& key, const std::wstring& program) {
  std::string where = std::string(key.browsers) + ": HKEY_CURRENT_USER\\" + key.path;
  std::wstring manifestPath;
  if (!HostKeyExists(key.path)) return Fail(key.name, where + " is missing", kFixRegister);
  if (!ReadHostKeyValue(key.path, &manifestPath) || manifestPath.empty())
    return Fail(key.name, where + " names no manifest", kFixRegister);
  std::string named = where + " names " + Utf8(manifestPath);
  std::string text;
  if (!IsFile(manifestPath)) return Fail(key.name, named + ", which does not exist", kFixRegister);
  if (!ReadSmallFile(manifestPath, &text))
    return Fail(key.name, named + ", which cannot be read", kFixRegister);
  ManifestReading reading = ReadHostManifest(text, key.family);
  if (!reading.fault.empty()) return Fail(key.name, named + ", which " + reading.fault, kFixRegister);
  std::wstring written;
  if (!Utf8ToUtf16(reading.hostPath, &written))
    return Fail(key.name, named + ", whose path is not UTF-8", kFixRegister);
  std::wstring host = HostProgramOf(manifestPath, written);
  if (!IsFile(host))
    return Fail(key.name, named + ", for " + Utf8(host) + ", which does not exist", kFixRegister);
  if (!SameFile(host, program))
    return Fail(key.name, named + ", for another program, " + Utf8(host) + ", not " + Utf8(program),
                kFixRegister);
  if (!reading.admitsOurs)
    return Fail(key.name, named + ", which admits " + reading.admitted + ", not our extension", kFixRegister);
  return Ok(key.name, named + ", for this program, admitting our extension");
}

HostFinding CheckLibrary(const char* name, const std::wstring& program, const char* file) {
  std::wstring path = PathBesideProgram(program, file);
  std::string text = std::string(file) + ": " + Utf8(path);
  std::string fix = std::string(kFixReinstallHelper) + " (" + file + " belongs beside KestrixBridge.exe)";
  if (!IsFile(path)) return Fail(name, text + " is missing", fix);
  HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library)
    return Fail(name, text + " cannot be loaded (error " + std::to_string(GetLastError()) + ")", fix);
  FreeLibrary(library);
  return Ok(name, text + " loads");
}

HostFinding CheckComponent(const ComponentState* serving) {
  ComponentState state;
  if (serving) {
    state = *serving;
  } else {
    ComponentTarget target;
    state.created = target.Load();
    if (!state.created) state.error = target.LoadError();
  }
  const char* what = serving ? "the component serving this session" : "the component";
  if (!state.created) return Fail("component", std::string(what) + ": " + state.error, kFixReinstallHelper);
  return Ok("component", std::string(what) + " was created");
}

// The install, its settings, its site rules: each needs the one before.
void CheckInstall(std::vector<HostFinding>* findings) {
  char installDir[kInstallDirSize];
  if (!ReadInstallDirectoryText(installDir, SystemCodePage())) {
    findings->push_back(
        Fail("install",
             "the download manager: no install directory in "
             "HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrix Network\\KestrixOem\\kestrix_backwnd, Path",
             kFixInstallManager));
    findings->push_back(Fail("settings", "the settings: not read, no install directory", kFixInstallManager));
    findings->push_back(
        Fail("siteRules", "the site rules: not read, no install directory", kFixInstallManager));
    return;
  }
  FloatBarSettings settings = ReadFloatBarSettings(installDir);
  std::string directory = "the download manager: " + Utf8FromAnsi(installDir);
  if (!settings.haveExecutable)
    findings->push_back(Fail("install", directory + ", without Kestrix.exe", kFixRepairManager));
  else
    findings->push_back(Ok("install", directory + ", with Kestrix.exe"));
  std::string shown = "Show=" + std::to_string(settings.show) + ", Delay=" + std::to_string(settings.delayMs);
  if (!settings.haveSettingsFile)
    findings->push_back(Fail("settings",
                             "the settings: " + Utf8FromAnsi(settings.settingsPath) + " is missing",
                             kFixRepairManager));
  else
    findings->push_back(
        Ok("settings", "the settings: " + shown + (settings.show ? "" : " (the button is switched off)")));

  char rulesPath[kPathSize];
  if (!ReadSiteRulesPath(rulesPath)) {
    findings->push_back(Fail("siteRules", "the site rules: no path for them", kFixRepairManager));
    return;
  }
  std::string rules = "the site rules: " + Utf8FromAnsi(rulesPath);
  uint32_t set = NewSiteRuleSet();
  bool read = LoadSiteRulesFile(rulesPath, set);
  size_t count = 0;
  for (const SiteRule* rule = FirstSiteRule(); rule; rule = rule->next) count += rule->set == set;
  ClearSiteRules(set);
  std::vector<SiteRuleFinding> lint;
  if (!read || !LintSiteRulesFile(SystemCodePage(), rulesPath, &lint)) {
    findings->push_back(
        Fail("siteRules", rules + " cannot be read (no link is offered without them)", kFixRepairManager));
    return;
  }
  findings->push_back(Ok("siteRules", rules + ", " + std::to_string(count) +
                                          (count == 1 ? " rule, " : " rules, ") +
                                          std::to_string(lint.size()) +
                                          (lint.size() == 1 ? " lint finding" : " lint findings")));
}

HostFinding CheckAgent() {
  CLSID agentClass;
  const std::string name = "the agent KestrixAgent.Agent";
  if (FAILED(CLSIDFromProgID(kAgentProgId, &agentClass)))
    return Fail("agent", name + " is not registered", kFixInstallManager);
  IUnknown* agent = nullptr;
  HRESULT hr = CoCreateInstance(agentClass, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(&agent));
  if (FAILED(hr) || !agent)
    return Fail("agent", name + " cannot be created (" + Hex(hr) + ")", kFixRepairManager);
  agent->Release();
  return Ok("agent", name + " was created and released");
}

}  // namespace

std::vector<HostFinding> CheckHost(const ComponentState* serving) {
  std::vector<HostFinding> findings;
  std::wstring program = BridgeProgramPath();
  for (const HostKey& key : kHostKeys) findings.push_back(CheckHostKey(key, program));
  findings.push_back(CheckLibrary("library.component", program, kComponentLibraryFile));
  findings.push_back(CheckLibrary("library.xpcom", program, kXpcomLibraryFile));
  findings.push_back(CheckComponent(serving));
  CheckInstall(&findings);
  findings.push_back(CheckAgent());
  return findings;
}
