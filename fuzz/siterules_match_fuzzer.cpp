// Rules built straight from the input, without the file reader: the first
// line is the page URL, the second the link URL; then a line that begins
// with '[' starts a rule, '0' to '7' give the rest of the line to that
// match list (kMatchListFields order) as ParseMatchList reads a value, and
// 'S', 'T', 'P', 'N' set ShowPosition, TakeMethod, TakeParameter and
// NameByComment; at most kRuleLimit rules are read. Entries, the four list
// tests, EvaluateSiteRule and MatchSiteRule are compared with a plain
// reading of the same lines: pieces between double quotes, a substring
// search and a first-match walk.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "siterules/SiteRuleFile.h"
#include "siterules/SiteRuleList.h"
#include "siterules/SiteRuleMatch.h"

namespace {

constexpr size_t kInputLimit = 1 << 14;
constexpr size_t kUrlLimit = 2047;
// The four list tests, each of which measures its URL afresh, are tried on
// the lists of the first rules only; the matcher's own walk sees every rule.
constexpr size_t kRulesWithListTests = 2;
// Lines after this many rules are not read: the first-match walk is as well
// tried on a few, and every rule built costs more than the walk over it.
constexpr size_t kRuleLimit = 8;
constexpr size_t kPieceLimit = 1024;

using Entries = std::vector<std::string_view>;

// A value as the rules describe it: its first character skipped, the rest
// cut at every double quote (and a piece of more than kPieceLimit characters
// in pieces of that length), pieces of two or more characters kept.
void ReadEntries(std::string_view value, Entries* entries) {
  if (value.empty()) return;
  // Every entry but one ends at a quote or is kPieceLimit long: room for them at once.
  entries->reserve(entries->size() + value.size() / 2 + 1);
  size_t at = 1;
  while (at < value.size()) {
    size_t quote = value.find('"', at);
    size_t end = quote == std::string::npos ? value.size() : quote;
    if (end - at > kPieceLimit) end = at + kPieceLimit;
    if (end - at >= 2) entries->push_back(value.substr(at, end - at));
    at = end < value.size() && value[end] == '"' ? end + 1 : end;
  }
}

struct PlainRule {
  Entries lists[kMatchListCount];
};

// One library call: std::string::find compares with a memcmp at every
// candidate, which the fuzzer's hooks make dear.
bool Occurs(const std::string& url, std::string_view entry) {
  return memmem(url.data(), url.size(), entry.data(), entry.size()) != nullptr;
}

// The index of the first entry that occurs (wanted true) or does not, or -1.
int FirstWhere(const std::string& url, const Entries& entries, bool occurring) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (Occurs(url, entries[i]) == occurring) return int(i);
  return -1;
}

bool Holds(size_t condition, const std::string& url, const Entries& entries) {
  if (entries.empty()) return true;
  switch (condition % 4) {
    case 0:  // IncludeOne
      return FirstWhere(url, entries, true) >= 0;
    case 1:  // IncludeAll
      return FirstWhere(url, entries, false) < 0;
    case 2:  // ExcludeOne
      return FirstWhere(url, entries, true) < 0;
    default:  // ExcludeAll
      return FirstWhere(url, entries, false) >= 0;
  }
}

// The first condition that fails and the index of the entry that made it fail (-1: none).
size_t FirstFailing(const PlainRule& rule, const std::string& page, const std::string& link, int* entry) {
  *entry = -1;
  for (size_t condition = 0; condition < kMatchListCount; ++condition) {
    const std::string& url = condition < 4 ? page : link;
    const Entries& entries = rule.lists[condition];
    if (Holds(condition, url, entries)) continue;
    if (condition == kPageIncludeAll || condition == kLinkIncludeAll)
      *entry = FirstWhere(url, entries, false);
    if (condition == kPageExcludeOne || condition == kLinkExcludeOne) *entry = FirstWhere(url, entries, true);
    return condition;
  }
  return kMatchListCount;
}

int IndexOf(const MatchList& list, const MatchEntry* wanted) {
  int index = 0;
  for (const MatchEntry* entry = list.first; entry; entry = entry->next, ++index)
    if (entry == wanted) return index;
  return -1;
}

void CheckList(const MatchList& list, const Entries& entries) {
  size_t i = 0;
  const MatchEntry* last = nullptr;
  for (const MatchEntry* entry = list.first; entry; entry = entry->next, ++i) {
    Check(i < entries.size() && entries[i] == entry->text, "entry is not the plain reading's");
    Check(entry->length == entries[i].size(), "entry length is not its text's");
    last = entry;
  }
  Check(i == entries.size(), "list holds fewer entries than the plain reading");
  Check(list.last == last, "list end is not its last entry");
}

// The lines of text, each ended in place by a NUL where its line feed was,
// and so each up to its first NUL.
std::vector<std::string_view> Lines(std::string* text) {
  std::vector<std::string_view> lines;
  size_t count = 1;
  for (const char* feed = text->c_str();
       (feed = static_cast<const char*>(memchr(feed, '\n', text->c_str() + text->size() - feed))); ++feed)
    ++count;
  lines.reserve(count);
  size_t from = 0;
  while (from <= text->size()) {
    size_t end = text->find('\n', from);
    if (end == std::string::npos) end = text->size();
    (*text)[end] = '\0';  // the terminator itself at the very end
    const char* line = text->c_str() + from;
    lines.emplace_back(line, strlen(line));
    from = end + 1;
  }
  return lines;
}

void SetSingle(SiteRule* rule, char key, const char* value) {
  if (key == 'S') CopyUntil(rule->ShowPosition, value, '"', kShowPositionLimit);
  if (key == 'T') CopyUntil(rule->TakeMethod, value, '"', kTakeMethodLimit);
  if (key == 'P') CopyUntil(rule->TakeParameter, value, '"', kTakeParameterLimit);
  if (key == 'N') CopyUntil(rule->NameByComment, value, '"', kNameByCommentLimit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kInputLimit) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines = Lines(&text);
  std::string page(lines.size() > 0 ? lines[0].substr(0, kUrlLimit) : "");
  std::string link(lines.size() > 1 ? lines[1].substr(0, kUrlLimit) : "");

  Check(FirstSiteRule() == nullptr, "rules left from an earlier input");
  uint32_t set = NewSiteRuleSet();
  std::vector<PlainRule> plain;
  plain.reserve(kRuleLimit);
  SiteRule* rule = nullptr;
  for (size_t i = 2; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.empty()) continue;
    if (line[0] == '[') {
      if (plain.size() == kRuleLimit) break;
      AppendSiteRule(rule, set);
      rule = new SiteRule;
      plain.emplace_back();
      continue;
    }
    if (!rule) continue;
    const char* value = line.data() + 1;
    if (line[0] >= '0' && line[0] <= '7') {
      size_t list = size_t(line[0] - '0');
      ParseMatchList(value, &(rule->*kMatchListFields[list].list));
      ReadEntries(line.substr(1), &plain.back().lists[list]);
    } else {
      SetSingle(rule, line[0], value);
    }
  }
  AppendSiteRule(rule, set);

  const SiteRule* expected = nullptr;
  size_t index = 0;
  for (const SiteRule* loaded = FirstSiteRule(); loaded; loaded = loaded->next, ++index) {
    Check(index < plain.size(), "more rules than were built");
    const PlainRule& reference = plain[index];
    for (size_t condition = 0; condition < kMatchListCount; ++condition) {
      const MatchList& list = loaded->*kMatchListFields[condition].list;
      const Entries& entries = reference.lists[condition];
      CheckList(list, entries);
      if (index >= kRulesWithListTests) continue;
      const std::string& url = condition < 4 ? page : link;
      const char* text = url.c_str();
      Check(ContainsAny(text, list) == Holds(0, url, entries), "ContainsAny");
      Check(ContainsAll(text, list) == Holds(1, url, entries), "ContainsAll");
      Check(ContainsNone(text, list) == Holds(2, url, entries), "ContainsNone");
      Check(ContainsNotAll(text, list) == Holds(3, url, entries), "ContainsNotAll");
    }
    int entry = -1;
    size_t failed = FirstFailing(reference, page, link, &entry);
    SiteRuleEvaluation evaluation = EvaluateSiteRule(*loaded, page.c_str(), link.c_str());
    Check(evaluation.failed == failed, "EvaluateSiteRule names another failing condition");
    int named =
        failed < kMatchListCount ? IndexOf(loaded->*kMatchListFields[failed].list, evaluation.entry) : -1;
    Check((evaluation.entry == nullptr) == (entry < 0) && named == entry,
          "EvaluateSiteRule names another entry");
    SiteRuleEvaluation missing = EvaluateSiteRule(*loaded, nullptr, nullptr);
    Check(missing.failed == FirstFailing(reference, "", "", &entry), "a missing URL is not read as empty");
    if (!expected && failed == kMatchListCount) expected = loaded;
  }
  Check(index == plain.size(), "fewer rules than were built");

  char buffers[4][1100];
  const size_t sizes[4] = {kShowPositionLimit + 1, kTakeMethodLimit + 1, kTakeParameterLimit + 1,
                           kNameByCommentLimit + 1};
  memset(buffers, '#', sizeof buffers);
  bool matched = MatchSiteRule(page.c_str(), link.c_str(), buffers[0], buffers[1], buffers[2], buffers[3]);
  Check(matched == (expected != nullptr), "MatchSiteRule disagrees with a first-match walk");
  const char* texts[4] = {};
  if (expected) {
    texts[0] = expected->ShowPosition, texts[1] = expected->TakeMethod;
    texts[2] = expected->TakeParameter, texts[3] = expected->NameByComment;
  }
  for (size_t i = 0; i < 4; ++i) {
    size_t from = matched ? sizes[i] : 0;
    Check(Filled(buffers[i] + from, sizeof buffers[i] - from, '#'),
          "buffer written beyond its size, or on no match");
    if (matched) Check(strcmp(buffers[i], texts[i]) == 0, "buffer does not hold the matching rule's text");
  }
  memset(buffers, '#', sizeof buffers);
  Check(!MatchSiteRule(nullptr, link.c_str(), buffers[0], buffers[1], buffers[2], buffers[3]) &&
            !MatchSiteRule(page.c_str(), nullptr, buffers[0], buffers[1], buffers[2], buffers[3]),
        "a missing URL matched");
  Check(buffers[0][0] == '#' && buffers[2][0] == '#', "a missing URL wrote the buffers");

  ClearSiteRules(set);
  return 0;
}
