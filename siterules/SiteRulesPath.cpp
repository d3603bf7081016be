#include "siterules/SiteRulesPath.h"

bool LoadSiteRules(uint32_t set) { return false; }
