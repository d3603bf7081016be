/*
 * Loads a rules file into a rule set made for this one call, lets the element check decide on the
 * markup or the link, then evaluates the set's rules one by one to record why each failed or
 * matched. Header line numbers are collected during the load and paired with the rules by
 * position. The decision is copied into the explanation before the rules are judged, because
 * judging depends on its anchor, ignored and admitted values. The set is cleared last, once
 * nothing reads its rules any more.
 */
#include "siterules-check/SiteRuleExplain.h"

#include <cstring>

#include "elementcheck/ElementCheck.h"
#include "handoff/TaskList.h"
#include "recognition/AnchorLink.h"
#include "siterules/SiteRuleFile.h"
#include "siterules/SiteRuleList.h"
#include "siterules/SiteRuleMatch.h"

namespace {

// Notes where each rule's header stands; the reading itself is the component's.
class HeaderLines : public SiteRuleFileObserver {
public:
  void OnLine(const SiteRuleLine& line) override {
    // A piece of an over-long line that begins with '[' is reported as a header too, and the
    // loader starts a rule there as well, so numbers and rules stay in step.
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
        rule->name, index < lines.size() ? lines[index] : 0, RuleOutcome::kNotLookedAt, kPageIncludeOne, {}};
    // Counts rules of this set only; rules of other sets were skipped above and have no entry in
    // lines.
    ++index;
    // Rules after the first match are still listed, but stay kNotLookedAt.
    if (!matched) {
      SiteRuleEvaluation evaluation =
          EvaluateSiteRule(*rule, explanation->page.c_str(), explanation->link.c_str());
      // kMatchListCount is one past the last condition, so here it says that none failed.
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

class AnchorLink : public ElementCheckObserver {
public:
  explicit AnchorLink(std::string* link) : link(link) {}
  // Writes straight into the caller's string, which must outlive the check.
  void OnAnchorLink(const char* found) override { *link = found; }

private:
  std::string* link;
};

// The rule that decided and its "ShowPosition", as the matcher gives them.
void DecidingRule(Explanation* explanation) {
  for (size_t i = 0; i < explanation->rules.size(); ++i) {
    if (explanation->rules[i].outcome != RuleOutcome::kMatches) continue;
    explanation->rule = i;
    break;
  }
  char showPosition[kShowPositionLimit + 1], takeMethod[kTakeMethodLimit + 1];
  char takeParameter[kTakeParameterLimit + 1], nameByComment[kNameByCommentLimit + 1];
  // All four buffers have to be passed, though only the show position is kept.
  if (MatchSiteRule(explanation->page.c_str(), explanation->link.c_str(), showPosition, takeMethod,
                    takeParameter, nameByComment))
    explanation->showPosition = showPosition;
}

void TakeDecision(const ElementDecision& decision, const char* pendingTaskList, Explanation* explanation) {
  explanation->ignored = decision.ignored;
  // A link given directly has already set this, and a decision that was never taken must not reset
  // it.
  explanation->anchor = explanation->anchor || decision.anchor;
  explanation->admitted = decision.admitted;
  explanation->refused = decision.action == ElementAction::kDismiss;
  explanation->refusal = decision.refusal;
  if (decision.admitted) {
    explanation->x = decision.x;
    explanation->y = decision.y;
    if (explanation->fromMarkup) explanation->linkText = decision.linkText;
  }
  explanation->mediaTried = decision.mediaTried;
  explanation->media = decision.media;
  if (decision.media) explanation->mediaUrl = decision.mediaUrl;
  // The caller's buffer starts uninitialised, so it is read only for kArm.
  if (decision.action == ElementAction::kArm) explanation->pendingTaskList = pendingTaskList;
}

}  // namespace

bool ExplainSiteRules(const CodePage& codePage, const char* path, const char* page, const char* link,
                      const char* markup, Explanation* explanation) {
  HeaderLines headers;
  uint32_t set = NewSiteRuleSet();
  if (!LoadSiteRulesFile(path, set, &headers)) {
    // A read error can come after some rules were already added, so a failed load clears the set
    // too.
    ClearSiteRules(set);
    return false;
  }
  explanation->page = page ? page : "";
  explanation->fromMarkup = markup != nullptr;
  char pendingTaskList[kPendingTaskListSize];
  ElementDecision decision;
  if (markup) {
    AnchorLink anchorLink(&explanation->link);
    DecideElement(codePage, explanation->page.c_str(), markup, strlen(markup), pendingTaskList, &decision,
                  &anchorLink);
  } else {
    explanation->anchor = link != nullptr;
    explanation->writtenLink = link ? link : "";
    // One more byte than the link, for the terminator: the result is read back as a C string.
    std::vector<char> lowered(explanation->writtenLink.size() + 1);
    LowerCaseLetters(codePage, explanation->writtenLink.c_str(), explanation->writtenLink.size(), lowered.data());
    explanation->link = lowered.data();
    // DecideAnchorLink may not be called below, so the decision has to start out empty.
    decision = {};
    decision.ignored = !PageUrlFits(explanation->page.c_str());
    if (!decision.ignored && explanation->anchor)
      DecideAnchorLink(codePage, explanation->page.c_str(), explanation->link.c_str(), link, "", 0,
                       pendingTaskList, &decision);
  }
  TakeDecision(decision, pendingTaskList, explanation);
  if (explanation->anchor && !explanation->ignored) {
    JudgeRules(set, headers.lines, explanation);
    // Looks for the match among the verdicts JudgeRules has just stored, so it must come second.
    if (explanation->admitted) DecidingRule(explanation);
  }
  ClearSiteRules(set);
  return true;
}
