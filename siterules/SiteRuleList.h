// The process-wide list of site rules: records in file order, each owning its
// match lists. Loaded and read on the browser's thread only. Each loading is
// one set, so that a destruction takes away only the rules it loaded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "siterules/PairSignature.h"

// Each entry is one malloc'd block with its text behind it; FreeMatchList
// gives them back.
// length and pairs describe text, for the matcher.
struct MatchEntry {
  char* text;
  MatchEntry* next;
  size_t length;
  PairSignature pairs;
};

struct MatchList {
  MatchEntry* first = nullptr;
  MatchEntry* last = nullptr;
};

constexpr size_t kRuleNameLimit = 19;
constexpr size_t kShowPositionLimit = 19;
constexpr size_t kTakeMethodLimit = 19;
constexpr size_t kTakeParameterLimit = 1023;
constexpr size_t kNameByCommentLimit = 19;

struct SiteRule {
  char name[kRuleNameLimit + 1] = {};
  MatchList PageIncludeOne;
  MatchList PageIncludeAll;
  MatchList PageExcludeOne;
  MatchList PageExcludeAll;
  MatchList LinkIncludeOne;
  MatchList LinkIncludeAll;
  MatchList LinkExcludeOne;
  MatchList LinkExcludeAll;
  char ShowPosition[kShowPositionLimit + 1] = {};
  char TakeMethod[kTakeMethodLimit + 1] = {};
  char TakeParameter[kTakeParameterLimit + 1] = {};
  char NameByComment[kNameByCommentLimit + 1] = {};
  SiteRule* next = nullptr;
  uint32_t set = 0;
};

// The eight conditions of a rule, one per match list, named as the file's
// list keys: the order in which the reader tests the keys (their key
// numbers, SiteRuleFile.h) and the matcher the conditions. kMatchListCount
// counts them, and stands for "all hold".
enum MatchCondition : size_t {
  kPageIncludeOne,
  kPageIncludeAll,
  kPageExcludeOne,
  kPageExcludeAll,
  kLinkIncludeOne,
  kLinkIncludeAll,
  kLinkExcludeOne,
  kLinkExcludeAll,
  kMatchListCount,
};

// What a condition asks of its list's entries in its URL (ContainsAny,
// ContainsAll, ContainsNone, ContainsNotAll).
enum class MatchTest { kAny, kAll, kNone, kNotAll };

struct MatchListField {
  const char* name;
  MatchList SiteRule::*list;
  bool page;  // tested against the page URL, else the link URL
  MatchTest test;
};

// Indexed by MatchCondition.
inline constexpr MatchListField kMatchListFields[kMatchListCount] = {
    {"PageIncludeOne", &SiteRule::PageIncludeOne, true, MatchTest::kAny},
    {"PageIncludeAll", &SiteRule::PageIncludeAll, true, MatchTest::kAll},
    {"PageExcludeOne", &SiteRule::PageExcludeOne, true, MatchTest::kNone},
    {"PageExcludeAll", &SiteRule::PageExcludeAll, true, MatchTest::kNotAll},
    {"LinkIncludeOne", &SiteRule::LinkIncludeOne, false, MatchTest::kAny},
    {"LinkIncludeAll", &SiteRule::LinkIncludeAll, false, MatchTest::kAll},
    {"LinkExcludeOne", &SiteRule::LinkExcludeOne, false, MatchTest::kNone},
    {"LinkExcludeAll", &SiteRule::LinkExcludeAll, false, MatchTest::kNotAll},
};

// A new set number for one loading; never 0.
uint32_t NewSiteRuleSet();

// Appends rule (made with new), which the list takes over, as a member of
// set, at the end of the list. A null rule is ignored.
void AppendSiteRule(SiteRule* rule, uint32_t set);

// Removes and frees the records of set, keeping the others in their order;
// 0 removes every record.
void ClearSiteRules(uint32_t set);

// First record of the list, or nullptr.
const SiteRule* FirstSiteRule();

void FreeMatchList(MatchList* list);
