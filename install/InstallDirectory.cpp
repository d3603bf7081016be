#include "install/InstallDirectory.h"

#include <cstring>

#include "base/WinOwners.h"
#include "component/KestrixComponent.h"
#include "install/SiteRulesPath.h"

constexpr char kInstallKeyName[] = "SOFTWARE\\Kestrix Network\\KestrixOem\\kestrix_backwnd";
constexpr char kPathValueName[] = "Path";
constexpr char kFloatBarSettingsFile[] = "UserConfig.ini";
constexpr char kExecutableFile[] = "Kestrix.exe";
constexpr char kFloatBarSection[] = "PluginIEFloatBar";
constexpr int kDefaultShow = 0;
constexpr int kDefaultDelayMs = 500;

bool PathExists(const char* path, bool wantDirectory) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  bool isDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return isDirectory == wantDirectory;
}

static bool ReadPathValue(char* text) {
  RegistryKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kInstallKeyName, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    return false;
  // Text whatever the value's type: strings in the code page, other types as
  // their bytes; the zeroed buffer ends any value shorter than it.
  DWORD size = kInstallDirSize;
  LONG status =
      RegQueryValueExA(key.get(), kPathValueName, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
  if (status != ERROR_SUCCESS) return false;
  // A value stored without its terminator fills the buffer and would run past it.
  return memchr(text, '\0', kInstallDirSize) != nullptr;
}

bool ReadInstallDirectoryText(char* installDir, const CodePage& codePage) {
  memset(installDir, 0, kInstallDirSize);
  if (!ReadPathValue(installDir)) {
    memset(installDir, 0, kInstallDirSize);
    return false;
  }
  // A backslash that is the trail byte of a double-byte character separates nothing.
  const char* lastBackslash = FindLastCharacter(codePage, installDir, strlen(installDir), '\\');
  if (!lastBackslash) {
    installDir[0] = '\0';
    return false;
  }
  installDir[lastBackslash - installDir + 1] = '\0';
  return true;
}

bool KestrixComponent::ReadInstallDirectory() { return ReadInstallDirectoryText(installDir, codePage); }

FloatBarSettings ReadFloatBarSettings(const char* installDir) {
  FloatBarSettings settings;
  char executablePath[kPathSize];
  bool haveSettings = ComposePath(settings.settingsPath, installDir, kFloatBarSettingsFile);
  settings.haveExecutable =
      ComposePath(executablePath, installDir, kExecutableFile) && PathExists(executablePath, false);
  settings.haveSettingsFile = haveSettings && PathExists(settings.settingsPath, false);

  settings.show = kDefaultShow;
  if (haveSettings && settings.haveExecutable)
    settings.show =
        int32_t(GetPrivateProfileIntA(kFloatBarSection, "Show", kDefaultShow, settings.settingsPath));

  settings.delayMs = kDefaultDelayMs;
  if (haveSettings)
    settings.delayMs =
        GetPrivateProfileIntA(kFloatBarSection, "Delay", kDefaultDelayMs, settings.settingsPath);
  return settings;
}

void KestrixComponent::LoadFloatBarSettings() {
  FloatBarSettings settings = ReadFloatBarSettings(installDir);
  showEnabled = settings.show;
  showDelayMs = settings.delayMs;
  LoadSiteRules(siteRuleSet);
}
