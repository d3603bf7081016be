// First-match lookup of a page URL and link URL in the site rules. Platform-free.
#pragma once

#include <cstdint>

#include "siterules/SiteRuleList.h"

bool ContainsAny(const char* text, const MatchList& list);
bool ContainsAll(const char* text, const MatchList& list);
bool ContainsNone(const char* text, const MatchList& list);
bool ContainsNotAll(const char* text, const MatchList& list);

bool MatchSiteRule(const char* pageUrl, const char* linkUrl, char* showPosition, char* takeMethod,
                   char* takeParameter, char* nameByComment);

// True when a rule admits the link; *x and *y then take its "ShowPosition"
// as far as it reads.
bool LookupShowPosition(const char* pageUrl, const char* linkUrl, int32_t* x, int32_t* y);
