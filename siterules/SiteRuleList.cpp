#include "siterules/SiteRuleList.h"

uint32_t NewSiteRuleSet() { return 1; }
void AppendSiteRule(SiteRule* rule, uint32_t set) { delete rule; }
void ClearSiteRules(uint32_t set) {}
const SiteRule* FirstSiteRule() { return nullptr; }
void FreeMatchList(MatchList* list) {}
