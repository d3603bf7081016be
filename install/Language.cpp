// The language configuration names the current pack by index:
//   Profiles\UserConfig.ini   [LanguageConfig] CurrentLangIndex=2  LangValue2=English
// and the pack is the folder Languages\English\ with its Language.ini, whose
// section [BrowserExtension] holds this component's texts and bitmap names.
#include "install/Language.h"

#include <cstdio>
#include <cstring>

#include "base/Path.h"
#include "install/InstallDirectory.h"

namespace {

constexpr char kLanguageConfigSection[] = "LanguageConfig";
constexpr char kCurrentLangIndexKey[] = "CurrentLangIndex";
constexpr char kBrowserExtensionSection[] = "BrowserExtension";
constexpr int kNoLanguage = -1;

}  // namespace

bool GetLanguagePaths(const char* installDir, char* languageDirectory, char* languageIniPath) {
  char configPath[kPathSize];
  if (!FormatPath(configPath, "%sProfiles\\%s", installDir, "UserConfig.ini")) return false;
  int index =
      int(GetPrivateProfileIntA(kLanguageConfigSection, kCurrentLangIndexKey, kNoLanguage, configPath));
  if (index == kNoLanguage) return false;

  char key[32];
  snprintf(key, sizeof key, "LangValue%d", index);
  char folder[kLanguageFolderSize];
  if (GetPrivateProfileStringA(kLanguageConfigSection, key, "", folder, sizeof folder, configPath) == 0)
    return false;

  char directory[kPathSize];
  char iniPath[kPathSize];
  if (!FormatPath(directory, "%sLanguages\\%s\\", installDir, folder)) return false;
  if (!FormatPath(iniPath, "%sLanguages\\%s\\Language.ini", installDir, folder)) return false;
  if (languageDirectory) memcpy(languageDirectory, directory, kPathSize);
  if (languageIniPath) memcpy(languageIniPath, iniPath, kPathSize);
  return true;
}

bool GetLocalizedString(const char* installDir, const char* key, char* buffer, size_t size) {
  char iniPath[kPathSize];
  if (!GetLanguagePaths(installDir, nullptr, iniPath)) return false;
  if (size == 0) return false;
  DWORD length = GetPrivateProfileStringA(kBrowserExtensionSection, key, "", buffer, DWORD(size), iniPath);
  return length > 0;
}

HBITMAP LoadLocalizedBitmap(const char* installDir, const char* key) {
  char directory[kPathSize];
  char iniPath[kPathSize];
  if (!GetLanguagePaths(installDir, directory, iniPath)) return nullptr;
  char fileName[kBitmapFileNameSize];
  if (GetPrivateProfileStringA(kBrowserExtensionSection, key, "", fileName, sizeof fileName, iniPath) == 0)
    return nullptr;
  char bitmapPath[kPathSize];
  if (!FormatPath(bitmapPath, "%s%s", directory, fileName)) return nullptr;
  return static_cast<HBITMAP>(
      LoadImageA(nullptr, bitmapPath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}
