// Input: a whole rules file. Lints it and checks that every finding names a
// line of the file, in order, and that reading with an observer loads the
// very rules that reading without one does.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/RulesFileInput.h"
#include "siterules/SiteRuleFile.h"
#include "siterules/SiteRuleLint.h"
#include "siterules/SiteRuleList.h"

namespace {

constexpr size_t kInputLimit = 1 << 16;

void Check(bool condition, const char* what) { RulesFileInput::Check(condition, what); }

class Silent : public SiteRuleFileObserver {};

std::string Describe(uint32_t set) {
  std::string text;
  for (const SiteRule* rule = FirstSiteRule(); rule; rule = rule->next) {
    if (rule->set != set) continue;
    text += std::string("[") + rule->name + "]";
    for (const MatchListField& field : kMatchListFields) {
      text += "{";
      for (const MatchEntry* entry = (rule->*field.list).first; entry; entry = entry->next)
        text += std::string(entry->text) + "|";
      text += "}";
    }
    for (const char* value : {rule->ShowPosition, rule->TakeMethod, rule->TakeParameter, rule->NameByComment})
      text += std::string(value) + "#";
  }
  return text;
}

std::string Load(SiteRuleFileObserver* observer) {
  uint32_t set = NewSiteRuleSet();
  Check(LoadSiteRulesFile(RulesFileInput::Path(), set, observer), "rules file not read");
  std::string rules = Describe(set);
  ClearSiteRules(set);
  return rules;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RulesFileInput::Open("siterules_lint_fuzzer");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kInputLimit) return 0;
  RulesFileInput::Write(data, size);

  Silent silent;
  Check(Load(nullptr) == Load(&silent), "an observer changed what was loaded");

  size_t lines = 1;
  for (size_t i = 0; i + 1 < size; ++i)
    if (data[i] == '\n') ++lines;
  std::vector<SiteRuleFinding> findings;
  Check(LintSiteRulesFile(RulesFileInput::Path(), &findings), "lint could not read the file");
  size_t previous = 1;
  for (const SiteRuleFinding& finding : findings) {
    Check(finding.line >= previous && finding.line <= lines, "finding outside the file or out of order");
    Check(finding.kind && finding.kind[0] && !finding.message.empty(), "finding without kind or message");
    previous = finding.line;
  }
  Check(FirstSiteRule() == nullptr, "lint left rules loaded");
  return 0;
}
