#include "siterules/SiteRuleFile.h"

bool LoadSiteRulesFile(const char* path, uint32_t set) { return false; }
void ParseMatchList(const char* value, MatchList* list) {}
const char* CopyUntil(char* destination, const char* source, char delimiter, size_t limit) {
  destination[0] = '\0';
  return source;
}
