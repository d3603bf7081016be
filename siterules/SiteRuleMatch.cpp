#include "siterules/SiteRuleMatch.h"

#include <cstring>

#include "siterules/ShowPosition.h"

namespace {

// A URL tested against many entries. Its pairs of adjacent bytes are noted in
// a small hashed bit set the first time it is asked, so that most entries
// that do not occur are turned down after a bit test or two instead of a scan.
class Subject {
 public:
  explicit Subject(const char* url) : text(url ? url : ""), length(strlen(text)) {}

  // Byte-for-byte substring test. memchr on the first byte keeps the scan
  // fast where the C library's strstr is slow (msvcrt).
  bool Occurs(const char* entry) {
    if (!indexed) Index();
    size_t last = 0;
    while (entry[last] != '\0' && entry[last + 1] != '\0') {
      if (!HasPair(entry[last], entry[last + 1])) return false;
      ++last;
    }
    if (entry[0] == '\0') return true;
    return Find(entry, last + 1);
  }

 private:
  static constexpr size_t kPairBits = 4096;

  static size_t PairHash(char a, char b) {
    return ((size_t(static_cast<unsigned char>(a)) << 5) ^ static_cast<unsigned char>(b)) % kPairBits;
  }
  bool HasPair(char a, char b) const {
    size_t bit = PairHash(a, b);
    return (pairs[bit / 64] >> (bit % 64)) & 1;
  }
  void Index() {
    memset(pairs, 0, sizeof pairs);
    for (size_t i = 0; i + 1 < length; ++i) {
      size_t bit = PairHash(text[i], text[i + 1]);
      pairs[bit / 64] |= uint64_t(1) << (bit % 64);
    }
    indexed = true;
  }
  bool Find(const char* entry, size_t entryLength) const {
    if (entryLength > length) return false;
    const char* position = text;
    const char* end = text + (length - entryLength);
    while (position <= end) {
      const void* found = memchr(position, entry[0], size_t(end - position) + 1);
      if (!found) return false;
      position = static_cast<const char*>(found);
      if (memcmp(position + 1, entry + 1, entryLength - 1) == 0) return true;
      ++position;
    }
    return false;
  }

  const char* text;
  size_t length;
  bool indexed = false;
  uint64_t pairs[kPairBits / 64];
};

const MatchEntry* FirstOccurring(Subject& subject, const MatchList& list) {
  for (const MatchEntry* entry = list.first; entry; entry = entry->next)
    if (subject.Occurs(entry->text)) return entry;
  return nullptr;
}

const MatchEntry* FirstMissing(Subject& subject, const MatchList& list) {
  for (const MatchEntry* entry = list.first; entry; entry = entry->next)
    if (!subject.Occurs(entry->text)) return entry;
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

static_assert(kMatchListFields[0].list == &SiteRule::PageIncludeOne &&
                  kMatchListFields[1].list == &SiteRule::PageIncludeAll &&
                  kMatchListFields[2].list == &SiteRule::PageExcludeOne &&
                  kMatchListFields[3].list == &SiteRule::PageExcludeAll &&
                  kMatchListFields[4].list == &SiteRule::LinkIncludeOne &&
                  kMatchListFields[5].list == &SiteRule::LinkIncludeAll &&
                  kMatchListFields[6].list == &SiteRule::LinkExcludeOne &&
                  kMatchListFields[7].list == &SiteRule::LinkExcludeAll,
              "conditions are numbered in the order of kMatchListFields");

// Written out rather than looped over the table: this is the lookup's inner loop.
inline size_t FailedCondition(const SiteRule& rule, Subject& page, Subject& link, const MatchEntry** entry) {
  if (!HoldsAny(page, rule.PageIncludeOne)) return 0;
  if ((*entry = FirstMissing(page, rule.PageIncludeAll))) return 1;
  if ((*entry = FirstOccurring(page, rule.PageExcludeOne))) return 2;
  if (!HoldsNotAll(page, rule.PageExcludeAll)) return 3;
  if (!HoldsAny(link, rule.LinkIncludeOne)) return 4;
  if ((*entry = FirstMissing(link, rule.LinkIncludeAll))) return 5;
  if ((*entry = FirstOccurring(link, rule.LinkExcludeOne))) return 6;
  if (!HoldsNotAll(link, rule.LinkExcludeAll)) return 7;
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
  SiteRuleEvaluation evaluation = {0, nullptr};
  evaluation.failed = FailedCondition(rule, page, link, &evaluation.entry);
  return evaluation;
}

bool MatchSiteRule(const char* pageUrl, const char* linkUrl, char* showPosition, char* takeMethod,
                   char* takeParameter, char* nameByComment) {
  if (!pageUrl || !linkUrl) return false;
  Subject page(pageUrl);
  Subject link(linkUrl);
  for (const SiteRule* rule = FirstSiteRule(); rule; rule = rule->next) {
    const MatchEntry* entry = nullptr;
    if (FailedCondition(*rule, page, link, &entry) != kMatchListCount) continue;
    memcpy(showPosition, rule->ShowPosition, sizeof rule->ShowPosition);
    memcpy(takeMethod, rule->TakeMethod, sizeof rule->TakeMethod);
    memcpy(takeParameter, rule->TakeParameter, sizeof rule->TakeParameter);
    memcpy(nameByComment, rule->NameByComment, sizeof rule->NameByComment);
    return true;
  }
  return false;
}

bool LookupShowPosition(const char* pageUrl, const char* linkUrl, int32_t* x, int32_t* y) {
  char showPosition[kShowPositionLimit + 1];
  char takeMethod[kTakeMethodLimit + 1];
  char takeParameter[kTakeParameterLimit + 1];
  char nameByComment[kNameByCommentLimit + 1];
  if (!MatchSiteRule(pageUrl, linkUrl, showPosition, takeMethod, takeParameter, nameByComment)) return false;
  ReadShowPosition(showPosition, sizeof showPosition, x, y);
  return true;
}
