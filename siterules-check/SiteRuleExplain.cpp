#include "siterules-check/SiteRuleExplain.h"

#include <cstring>

#include "recognition/AnchorLink.h"
#include "recognition/MediaLink.h"
#include "siterules/SiteRuleFile.h"
#include "siterules/SiteRuleList.h"
#include "siterules/SiteRuleMatch.h"

namespace {

constexpr size_t kLinkTextLimit = 99;
constexpr size_t kMediaUrlSize = 2048;

// Notes where each rule's header stands; the reading itself is the component's.
class HeaderLines : public SiteRuleFileObserver {
public:
  void OnLine(const SiteRuleLine& line) override {
    if (line.read == SiteRuleRead::kHeader) lines.push_back(line.number);
  }
  std::vector<size_t> lines;
};

std::vector<std::string> Entries(const MatchList& list) {
  std::vector<std::string> entries;
  for (const MatchEntry* entry = list.first; entry; entry = entry->next) entries.push_back(entry->text);
  return entries;
}

void JudgeRules(uint32_t set, const std::vector<size_t>& lines, Explanation* explanation) {
  bool matched = false;
  size_t index = 0;
  for (const SiteRule* rule = FirstSiteRule(); rule; rule = rule->next) {
    if (rule->set != set) continue;
    RuleVerdict verdict = {
        rule->name, index < lines.size() ? lines[index] : 0, RuleOutcome::kNotLookedAt, 0, {}};
    ++index;
    if (!matched) {
      SiteRuleEvaluation evaluation =
          EvaluateSiteRule(*rule, explanation->page.c_str(), explanation->link.c_str());
      if (evaluation.failed == kMatchListCount) {
        verdict.outcome = RuleOutcome::kMatches;
        matched = true;
      } else {
        verdict.outcome = RuleOutcome::kFails;
        verdict.condition = evaluation.failed;
        if (evaluation.entry)
          verdict.entries.push_back(evaluation.entry->text);
        else
          verdict.entries = Entries(rule->*kMatchListFields[evaluation.failed].list);
      }
    }
    explanation->rules.push_back(verdict);
  }
}

void Verdict(const CodePage& codePage, const char* markup, Explanation* explanation) {
  int32_t x = 5, y = 5;
  explanation->admitted = LookupShowPosition(explanation->page.c_str(), explanation->link.c_str(), &x, &y);
  if (!explanation->admitted) return;
  explanation->x = x;
  explanation->y = y;
  for (size_t i = 0; i < explanation->rules.size(); ++i) {
    if (explanation->rules[i].outcome != RuleOutcome::kMatches) continue;
    explanation->rule = i;
    break;
  }
  char showPosition[kShowPositionLimit + 1], takeMethod[kTakeMethodLimit + 1];
  char takeParameter[kTakeParameterLimit + 1], nameByComment[kNameByCommentLimit + 1];
  if (MatchSiteRule(explanation->page.c_str(), explanation->link.c_str(), showPosition, takeMethod,
                    takeParameter, nameByComment))
    explanation->showPosition = showPosition;
  if (!markup) return;
  char linkText[kLinkTextLimit + 1];
  if (ExtractLinkText(codePage, markup, strlen(markup), linkText, kLinkTextLimit))
    explanation->linkText = linkText;
}

void MediaPath(const char* markup, Explanation* explanation) {
  explanation->mediaTried = true;
  char url[kMediaUrlSize];
  explanation->media = ExtractMediaLink(explanation->page.c_str(), markup, strlen(markup), url);
  if (explanation->media) explanation->mediaUrl = url;
}

}  // namespace

bool ExplainSiteRules(const CodePage& codePage, const char* path, const char* page, const char* link,
                      const char* markup, Explanation* explanation) {
  HeaderLines headers;
  uint32_t set = NewSiteRuleSet();
  if (!LoadSiteRulesFile(path, set, &headers)) {
    ClearSiteRules(set);
    return false;
  }
  explanation->page = page ? page : "";
  explanation->fromMarkup = markup != nullptr;
  if (markup && (explanation->page.empty() || !*markup)) {
    explanation->ignored = true;
  } else if (markup) {
    HeapText found = FindAnchorLink(codePage, markup, strlen(markup));
    explanation->anchor = bool(found);
    if (found) explanation->link = found.get();
  } else {
    explanation->anchor = link != nullptr;
    explanation->link = link ? link : "";
  }
  if (explanation->anchor) {
    JudgeRules(set, headers.lines, explanation);
    Verdict(codePage, markup, explanation);
  }
  if (markup && !explanation->ignored && !explanation->admitted) MediaPath(markup, explanation);
  ClearSiteRules(set);
  return true;
}
