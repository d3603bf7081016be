#include "tools/demohost/DemoInstall.h"

#include <windows.h>

#include <cstdio>

#include "harness/InstallTree.h"
#include "harness/LanguagePack.h"
#include "tools/demohost/BarBitmaps.h"

namespace {

// First match wins: downloads on example.com sites beside the pointer, any
// other link there except ads, and every link on other sites.
const char kSiteRules[] =
    "; Site rules of the sample install\r\n"
    "[Downloads]\r\n"
    "PageIncludeOne=\"example.com\"\r\n"
    "LinkIncludeOne=\".zip\",\".exe\",\".msi\"\r\n"
    "ShowPosition=\"12,8\"\r\n"
    "[NoAds]\r\n"
    "PageIncludeOne=\"example.com\"\r\n"
    "LinkExcludeOne=\"ads.\",\"/banner/\"\r\n"
    "ShowPosition=\"-20,16\"\r\n"
    "[OtherSites]\r\n"
    "PageExcludeOne=\"example.com\"\r\n";

const char kLanguageIni[] =
    "[BrowserExtension]\r\n"
    "FloatBarBmp1=bar-normal.bmp\r\n"
    "FloatBarBmp2=bar-button-down.bmp\r\n"
    "FloatBarBmp3=bar-menu-down.bmp\r\n"
    "FloatBarMenu1=Do not offer the download button\r\n"
    "FloatBarForbidText=Switch the download button off? It can be switched on again in Kestrix.\r\n"
    "FloatBarForbidCaption=Kestrix\r\n";

std::string BarBitmap(const DemoInstall& install, BarState state, unsigned solidColour) {
  if (!install.solidBars) return DrawBarBitmap(state);
  return InstallTree::SolidBitmap(kBarWidth, kBarHeight, (solidColour >> 16) & 0xFF,
                                  (solidColour >> 8) & 0xFF, solidColour & 0xFF);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && ok;
}

}  // namespace

bool LayOutDemoInstall(const DemoInstall& install) {
  const std::string& root = install.root;
  RemoveFolderTree(root);
  for (const char* folder : {"", "Profiles", "Program", "Languages", "Languages\\English"})
    CreateDirectoryA((root + folder).c_str(), nullptr);

  struct File {
    const char* name;
    std::string bytes;
    const char* what;
  } files[] = {
      {"Kestrix.exe", "MZ stand-in download manager", "the download manager's executable (a stand-in)"},
      {"UserConfig.ini", "[PluginIEFloatBar]\r\nShow=1\r\nDelay=" + std::to_string(install.delayMs) + "\r\n",
       "float bar settings: Show=1, Delay"},
      {"Profiles\\UserConfig.ini", "[LanguageConfig]\r\nCurrentLangIndex=0\r\nLangValue0=English\r\n",
       "language configuration: English"},
      {"Languages\\English\\Language.ini", kLanguageIni, "language pack texts"},
      {"Languages\\English\\bar-normal.bmp", BarBitmap(install, BarState::kNormal, kNormalColour),
       "bar at rest"},
      {"Languages\\English\\bar-button-down.bmp",
       BarBitmap(install, BarState::kButtonDown, kButtonDownColour), "main area pressed"},
      {"Languages\\English\\bar-menu-down.bmp", BarBitmap(install, BarState::kMenuDown, kMenuDownColour),
       "arrow pressed"},
      {"Program\\SpecialSite.ini", kSiteRules, "site rules: Downloads (12,8), NoAds (-20,16), OtherSites"},
  };
  for (const File& file : files) {
    if (!WriteFile(root + file.name, file.bytes)) {
      printf("   cannot write %s%s\n", root.c_str(), file.name);
      return false;
    }
    printf("   %-40s %s\n", file.name, file.what);
  }
  if (!InstallTree::SetPathValue(root + "Kestrix.exe")) {
    printf("   cannot set the registry value\n");
    return false;
  }
  printf("   HKLM\\%s\n     Path = %sKestrix.exe\n", kInstallKey, root.c_str());
  return true;
}
