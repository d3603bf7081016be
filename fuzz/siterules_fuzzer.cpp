// Input: the whole input is the rules file; its first line is also the page
// URL and its second line the link URL. Checks every stored text against its
// limit, every entry, and the lookup against a plain first-match walk.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "siterules/ShowPosition.h"
#include "siterules/SiteRuleFile.h"
#include "siterules/SiteRuleList.h"
#include "siterules/SiteRuleMatch.h"

namespace {

constexpr size_t kInputLimit = 1 << 16;
constexpr size_t kUrlLimit = 2047;

bool Terminated(const char* text, size_t size) { return memchr(text, '\0', size) != nullptr; }

// A substring test in one library call: std::string::find compares with a
// memcmp at every candidate, which the fuzzer's hooks make dear.
bool Contains(const std::string& text, const char* part, size_t length) {
  return memmem(text.data(), text.size(), part, length) != nullptr;
}

void CheckList(const MatchList& list, const std::string& input) {
  const MatchEntry* last = nullptr;
  for (const MatchEntry* entry = list.first; entry; entry = entry->next) {
    size_t length = strlen(entry->text);
    Check(length >= 2, "entry shorter than two characters");
    Check(length <= 1023, "entry longer than a line");
    Check(!strchr(entry->text, '"'), "entry holds a double quote");
    Check(!strchr(entry->text, '\n'), "entry holds a line feed");
    Check(Contains(input, entry->text, length), "entry is not part of the file");
    last = entry;
  }
  Check(list.last == last, "list end is not its last entry");
}

bool Occurs(const std::string& url, const MatchList& list, bool wantAll) {
  for (const MatchEntry* entry = list.first; entry; entry = entry->next) {
    bool found = Contains(url, entry->text, entry->length);
    if (wantAll && !found) return false;
    if (!wantAll && found) return true;
  }
  return wantAll;
}

bool Holds(const SiteRule& rule, const std::string& page, const std::string& link) {
  auto any = [](const std::string& url, const MatchList& list) {
    return !list.first || Occurs(url, list, false);
  };
  auto all = [](const std::string& url, const MatchList& list) { return Occurs(url, list, true); };
  auto none = [](const std::string& url, const MatchList& list) {
    return !list.first || !Occurs(url, list, false);
  };
  auto notAll = [](const std::string& url, const MatchList& list) {
    return !list.first || !Occurs(url, list, true);
  };
  return any(page, rule.PageIncludeOne) && all(page, rule.PageIncludeAll) &&
         none(page, rule.PageExcludeOne) && notAll(page, rule.PageExcludeAll) &&
         any(link, rule.LinkIncludeOne) && all(link, rule.LinkIncludeAll) &&
         none(link, rule.LinkExcludeOne) && notAll(link, rule.LinkExcludeAll);
}

std::string Line(const std::string& input, size_t* from) {
  size_t end = input.find('\n', *from);
  if (end == std::string::npos) end = input.size();
  std::string line = input.substr(*from, end - *from);
  *from = end < input.size() ? end + 1 : end;
  line = line.substr(0, strnlen(line.c_str(), line.size()));
  return line.substr(0, kUrlLimit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kInputLimit) return 0;
  std::string input(reinterpret_cast<const char*>(data), size);

  uint32_t set = NewSiteRuleSet();
  Check(LoadSiteRulesText(input.data(), input.size(), set), "rules text not read");

  size_t from = 0;
  std::string page = Line(input, &from);
  std::string link = Line(input, &from);
  const SiteRule* expected = nullptr;
  for (const SiteRule* rule = FirstSiteRule(); rule; rule = rule->next) {
    Check(rule->set == set, "rule of another set");
    Check(Terminated(rule->name, sizeof rule->name), "name not terminated");
    Check(Terminated(rule->ShowPosition, sizeof rule->ShowPosition), "ShowPosition not terminated");
    Check(Terminated(rule->TakeMethod, sizeof rule->TakeMethod), "TakeMethod not terminated");
    Check(Terminated(rule->TakeParameter, sizeof rule->TakeParameter), "TakeParameter not terminated");
    Check(Terminated(rule->NameByComment, sizeof rule->NameByComment), "NameByComment not terminated");
    for (const char* text : {rule->ShowPosition, rule->TakeMethod, rule->TakeParameter, rule->NameByComment})
      Check(!strchr(text, '"'), "single value holds a double quote");
    for (const MatchList* list :
         {&rule->PageIncludeOne, &rule->PageIncludeAll, &rule->PageExcludeOne, &rule->PageExcludeAll,
          &rule->LinkIncludeOne, &rule->LinkIncludeAll, &rule->LinkExcludeOne, &rule->LinkExcludeAll})
      CheckList(*list, input);
    if (!expected && Holds(*rule, page, link)) expected = rule;
  }

  int32_t x = 5, y = 5;
  bool admitted = LookupShowPosition(page.c_str(), link.c_str(), &x, &y);
  Check(admitted == (expected != nullptr), "lookup disagrees with a plain first-match walk");
  int32_t expectedX = 5, expectedY = 5;
  if (expected)
    ReadShowPosition(expected->ShowPosition, sizeof expected->ShowPosition, &expectedX, &expectedY);
  Check(x == expectedX && y == expectedY, "offsets are not those of the first matching rule");

  ClearSiteRules(set);
  Check(FirstSiteRule() == nullptr, "rules left after clearing their set");
  return 0;
}
