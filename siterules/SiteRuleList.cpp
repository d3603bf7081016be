#include "siterules/SiteRuleList.h"

#include <cstdlib>

// Only the browser's thread loads, reads and clears the list, so nothing here is locked.
static SiteRule* firstRule = nullptr;
static SiteRule* lastRule = nullptr;
static uint32_t lastSet = 0;

uint32_t NewSiteRuleSet() {
  ++lastSet;
  if (lastSet == 0) ++lastSet;  // 0 stands for every set
  return lastSet;
}

void AppendSiteRule(SiteRule* rule, uint32_t set) {
  if (!rule) return;
  rule->set = set;
  rule->next = nullptr;
  if (lastRule)
    lastRule->next = rule;
  else
    firstRule = rule;
  lastRule = rule;
}

static void FreeSiteRule(SiteRule* rule) {
  FreeMatchList(&rule->PageIncludeOne);
  FreeMatchList(&rule->PageIncludeAll);
  FreeMatchList(&rule->PageExcludeOne);
  FreeMatchList(&rule->PageExcludeAll);
  FreeMatchList(&rule->LinkIncludeOne);
  FreeMatchList(&rule->LinkIncludeAll);
  FreeMatchList(&rule->LinkExcludeOne);
  FreeMatchList(&rule->LinkExcludeAll);
  delete rule;
}

void ClearSiteRules(uint32_t set) {
  SiteRule** link = &firstRule;
  SiteRule* kept = nullptr;
  while (SiteRule* rule = *link) {
    if (set != 0 && rule->set != set) {
      kept = rule;
      link = &rule->next;
      continue;
    }
    *link = rule->next;
    FreeSiteRule(rule);
  }
  lastRule = kept;
}

const SiteRule* FirstSiteRule() { return firstRule; }

void FreeMatchList(MatchList* list) {
  MatchEntry* entry = list->first;
  while (entry) {
    MatchEntry* next = entry->next;
    free(entry);  // its text with it
    entry = next;
  }
  list->first = nullptr;
  list->last = nullptr;
}
