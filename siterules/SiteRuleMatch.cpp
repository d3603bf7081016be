#include "siterules/SiteRuleMatch.h"

bool LookupShowPosition(const char* pageUrl, const char* linkUrl, int32_t* x, int32_t* y) { return false; }
