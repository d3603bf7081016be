#include "install/SiteRulesPath.h"

#include "install/InstallDirectory.h"
#include "recognition/SystemCodePage.h"
#include "siterules/SiteRuleFile.h"

constexpr char kSiteRulesFile[] = "Program\\SpecialSite.ini";

bool ReadSiteRulesPath(char* path) {
  char installDir[kInstallDirSize];
  path[0] = '\0';
  if (!ReadInstallDirectoryText(installDir, SystemCodePage())) return false;
  return ComposePath(path, installDir, kSiteRulesFile);
}

bool LoadSiteRules(uint32_t set) {
  char path[kPathSize];
  if (!ReadSiteRulesPath(path)) return false;
  return LoadSiteRulesFile(path, set);
}
