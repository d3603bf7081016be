// First-match lookup of a page URL and link URL in the site rules. Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "siterules/SiteRuleList.h"

// An entry occurs in text when it is a substring of it, byte for byte. Each
// test holds for an empty list: Any (some entry occurs), All (every one does),
// None (none does), NotAll (some entry does not).
bool ContainsAny(const char* text, const MatchList& list);
bool ContainsAll(const char* text, const MatchList& list);
bool ContainsNone(const char* text, const MatchList& list);
bool ContainsNotAll(const char* text, const MatchList& list);

// How one rule answers a page URL and a link URL: the first of the eight
// conditions (MatchCondition order) that fails, or kMatchListCount when all
// hold. entry: the one that made it fail, for an IncludeAll list the first
// that does not occur, for an ExcludeOne list the first that does; otherwise
// none (no entry of an IncludeOne list occurs, every one of an ExcludeAll list does).
struct SiteRuleEvaluation {
  MatchCondition failed;
  const MatchEntry* entry;
};

// MatchSiteRule judges each rule by this. A missing URL is taken as empty.
SiteRuleEvaluation EvaluateSiteRule(const SiteRule& rule, const char* pageUrl, const char* linkUrl);

// The first rule whose eight conditions hold copies its ShowPosition,
// TakeMethod, TakeParameter and NameByComment into buffers of 20, 20, 1024 and
// 20 bytes. False, buffers untouched, when a URL is missing or no rule holds.
bool MatchSiteRule(const char* pageUrl, const char* linkUrl, char* showPosition, char* takeMethod,
                   char* takeParameter, char* nameByComment);

// True when a rule admits the link; *x and *y then take its "ShowPosition"
// as far as it reads.
bool LookupShowPosition(const char* pageUrl, const char* linkUrl, int32_t* x, int32_t* y);
