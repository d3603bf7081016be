#include "siterules/SiteRuleMatch.h"

#include <cstring>

#include "siterules/ShowPosition.h"

namespace {

// A URL tested against many entries. Its pair signature is made the first
// time it is asked, so that most entries that do not occur are turned down
// without a search.
class Subject {
public:
  explicit Subject(const char* url) : text(url ? url : "") {}

  // Byte-for-byte substring test.
  bool Occurs(const MatchEntry& entry) {
    if (!indexed) Index();
    if (!pairs.Covers(entry.pairs)) return false;
    return Find(entry.text, entry.length);
  }

private:
  void Index() {
    length = strlen(text);
    pairs = SignatureOf(text, length);
    indexed = true;
  }
  // Most URLs are short: a call into the C library would cost more than the scan.
  bool Find(const char* entry, size_t entryLength) const {
    if (entryLength == 0) return true;
    if (entryLength > length) return false;
    const char* last = text + (length - entryLength);
    for (const char* at = text; at <= last; ++at) {
      if (*at != entry[0]) continue;
      size_t i = 1;
      while (i < entryLength && at[i] == entry[i]) ++i;
      if (i == entryLength) return true;
    }
    return false;
  }

  const char* text;
  size_t length = 0;
  bool indexed = false;
  PairSignature pairs;
};

const MatchEntry* FirstOccurring(Subject& subject, const MatchList& list) {
  for (const MatchEntry* entry = list.first; entry; entry = entry->next)
    if (subject.Occurs(*entry)) return entry;
  return nullptr;
}

const MatchEntry* FirstMissing(Subject& subject, const MatchList& list) {
  for (const MatchEntry* entry = list.first; entry; entry = entry->next)
    if (!subject.Occurs(*entry)) return entry;
  return nullptr;
}

bool HoldsAny(Subject& subject, const MatchList& list) {
  return !list.first || FirstOccurring(subject, list);
}
bool HoldsAll(Subject& subject, const MatchList& list) { return !FirstMissing(subject, list); }
bool HoldsNone(Subject& subject, const MatchList& list) { return !FirstOccurring(subject, list); }
bool HoldsNotAll(Subject& subject, const MatchList& list) {
  return !list.first || FirstMissing(subject, list);
}

static_assert(kMatchListFields[kPageIncludeOne].list == &SiteRule::PageIncludeOne &&
                  kMatchListFields[kPageIncludeAll].list == &SiteRule::PageIncludeAll &&
                  kMatchListFields[kPageExcludeOne].list == &SiteRule::PageExcludeOne &&
                  kMatchListFields[kPageExcludeAll].list == &SiteRule::PageExcludeAll &&
                  kMatchListFields[kLinkIncludeOne].list == &SiteRule::LinkIncludeOne &&
                  kMatchListFields[kLinkIncludeAll].list == &SiteRule::LinkIncludeAll &&
                  kMatchListFields[kLinkExcludeOne].list == &SiteRule::LinkExcludeOne &&
                  kMatchListFields[kLinkExcludeAll].list == &SiteRule::LinkExcludeAll,
              "each condition tests the list of its name");

// Written out rather than looped over the table: this is the lookup's inner loop.
inline MatchCondition FailedCondition(const SiteRule& rule, Subject& page, Subject& link,
                                      const MatchEntry** entry) {
  if (!HoldsAny(page, rule.PageIncludeOne)) return kPageIncludeOne;
  if ((*entry = FirstMissing(page, rule.PageIncludeAll))) return kPageIncludeAll;
  if ((*entry = FirstOccurring(page, rule.PageExcludeOne))) return kPageExcludeOne;
  if (!HoldsNotAll(page, rule.PageExcludeAll)) return kPageExcludeAll;
  if (!HoldsAny(link, rule.LinkIncludeOne)) return kLinkIncludeOne;
  if ((*entry = FirstMissing(link, rule.LinkIncludeAll))) return kLinkIncludeAll;
  if ((*entry = FirstOccurring(link, rule.LinkExcludeOne))) return kLinkExcludeOne;
  if (!HoldsNotAll(link, rule.LinkExcludeAll)) return kLinkExcludeAll;
  return kMatchListCount;
}

}  // namespace

bool ContainsAny(const char* text, const MatchList& list) {
  Subject subject(text);
  return HoldsAny(subject, list);
}
bool ContainsAll(const char* text, const MatchList& list) {
  Subject subject(text);
  return HoldsAll(subject, list);
}
bool ContainsNone(const char* text, const MatchList& list) {
  Subject subject(text);
  return HoldsNone(subject, list);
}
bool ContainsNotAll(const char* text, const MatchList& list) {
  Subject subject(text);
  return HoldsNotAll(subject, list);
}

SiteRuleEvaluation EvaluateSiteRule(const SiteRule& rule, const char* pageUrl, const char* linkUrl) {
  Subject page(pageUrl);
  Subject link(linkUrl);
  SiteRuleEvaluation evaluation = {kMatchListCount, nullptr};
  evaluation.failed = FailedCondition(rule, page, link, &evaluation.entry);
  return evaluation;
}

// The first rule whose eight conditions hold, or nullptr.
static const SiteRule* FirstMatchingRule(const char* pageUrl, const char* linkUrl) {
  if (!pageUrl || !linkUrl) return nullptr;
  Subject page(pageUrl);
  Subject link(linkUrl);
  for (const SiteRule* rule = FirstSiteRule(); rule; rule = rule->next) {
    const MatchEntry* entry = nullptr;
    if (FailedCondition(*rule, page, link, &entry) == kMatchListCount) return rule;
  }
  return nullptr;
}

bool MatchSiteRule(const char* pageUrl, const char* linkUrl, char* showPosition, char* takeMethod,
                   char* takeParameter, char* nameByComment) {
  const SiteRule* rule = FirstMatchingRule(pageUrl, linkUrl);
  if (!rule) return false;
  memcpy(showPosition, rule->ShowPosition, sizeof rule->ShowPosition);
  memcpy(takeMethod, rule->TakeMethod, sizeof rule->TakeMethod);
  memcpy(takeParameter, rule->TakeParameter, sizeof rule->TakeParameter);
  memcpy(nameByComment, rule->NameByComment, sizeof rule->NameByComment);
  return true;
}

// Only ShowPosition is wanted here: the other three, a kilobyte and more,
// are not copied out just to be dropped.
bool LookupShowPosition(const char* pageUrl, const char* linkUrl, int32_t* x, int32_t* y) {
  const SiteRule* rule = FirstMatchingRule(pageUrl, linkUrl);
  if (!rule) return false;
  ReadShowPosition(rule->ShowPosition, sizeof rule->ShowPosition, x, y);
  return true;
}
