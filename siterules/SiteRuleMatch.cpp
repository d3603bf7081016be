#include "siterules/SiteRuleMatch.h"

#include <cstring>

#include "siterules/ShowPosition.h"

namespace {

struct Subject {
  const char* text;
  size_t length;
};

Subject MakeSubject(const char* text) { return text ? Subject{text, strlen(text)} : Subject{"", 0}; }

// Byte-for-byte substring test. memchr on the first byte keeps it fast where
// the C library's strstr is slow (msvcrt).
bool Occurs(const Subject& subject, const char* entry) {
  size_t entryLength = strlen(entry);
  if (entryLength == 0) return true;
  if (entryLength > subject.length) return false;
  const char* position = subject.text;
  const char* last = subject.text + (subject.length - entryLength);
  while (position <= last) {
    const void* found = memchr(position, entry[0], size_t(last - position) + 1);
    if (!found) return false;
    position = static_cast<const char*>(found);
    if (memcmp(position + 1, entry + 1, entryLength - 1) == 0) return true;
    ++position;
  }
  return false;
}

bool AnyOccurs(const Subject& subject, const MatchList& list) {
  for (const MatchEntry* entry = list.first; entry; entry = entry->next)
    if (Occurs(subject, entry->text)) return true;
  return false;
}

bool AnyMissing(const Subject& subject, const MatchList& list) {
  for (const MatchEntry* entry = list.first; entry; entry = entry->next)
    if (!Occurs(subject, entry->text)) return true;
  return false;
}

bool HoldsAny(const Subject& subject, const MatchList& list) {
  return !list.first || AnyOccurs(subject, list);
}
bool HoldsAll(const Subject& subject, const MatchList& list) { return !AnyMissing(subject, list); }
bool HoldsNone(const Subject& subject, const MatchList& list) { return !AnyOccurs(subject, list); }
bool HoldsNotAll(const Subject& subject, const MatchList& list) {
  return !list.first || AnyMissing(subject, list);
}

bool RuleHolds(const SiteRule& rule, const Subject& page, const Subject& link) {
  return HoldsAny(page, rule.PageIncludeOne) && HoldsAll(page, rule.PageIncludeAll) &&
         HoldsNone(page, rule.PageExcludeOne) && HoldsNotAll(page, rule.PageExcludeAll) &&
         HoldsAny(link, rule.LinkIncludeOne) && HoldsAll(link, rule.LinkIncludeAll) &&
         HoldsNone(link, rule.LinkExcludeOne) && HoldsNotAll(link, rule.LinkExcludeAll);
}

}  // namespace

bool ContainsAny(const char* text, const MatchList& list) { return HoldsAny(MakeSubject(text), list); }
bool ContainsAll(const char* text, const MatchList& list) { return HoldsAll(MakeSubject(text), list); }
bool ContainsNone(const char* text, const MatchList& list) { return HoldsNone(MakeSubject(text), list); }
bool ContainsNotAll(const char* text, const MatchList& list) { return HoldsNotAll(MakeSubject(text), list); }

bool MatchSiteRule(const char* pageUrl, const char* linkUrl, char* showPosition, char* takeMethod,
                   char* takeParameter, char* nameByComment) {
  if (!pageUrl || !linkUrl) return false;
  const Subject page = MakeSubject(pageUrl);
  const Subject link = MakeSubject(linkUrl);
  for (const SiteRule* rule = FirstSiteRule(); rule; rule = rule->next) {
    if (!RuleHolds(*rule, page, link)) continue;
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
