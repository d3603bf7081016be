// How the component judges one page URL and one link, or one element's
// markup, against a site rules file: rule by rule, then the verdict.
// Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "handoff/TaskList.h"
#include "recognition/CodePage.h"
#include "siterules/SiteRuleList.h"

enum class RuleOutcome { kFails, kMatches, kNotLookedAt };

struct RuleVerdict {
  std::string name;
  size_t line;  // of its section header
  RuleOutcome outcome;
  MatchCondition condition;  // kFails: which
  // kFails: the entry that occurred (ExcludeOne) or did not (IncludeAll),
  // else the whole list (none occurred, or all did).
  std::vector<std::string> entries;
};

struct Explanation {
  std::string page;
  bool fromMarkup = false;  // the link is the anchor's, when there is one
  bool anchor = false;      // a link to judge: given, or found in the markup
  bool ignored = false;     // an empty or over-long page URL, or empty markup: the component does nothing
  std::string link;         // as the rules judge it: lower-cased
  std::string writtenLink;  // given with --link: as given, and handed over so
  std::vector<RuleVerdict> rules;
  bool admitted = false;
  // taken, but the task list reader would not read the pending task list
  // back (refusal says why): the component offers nothing and takes away the
  // bar of the element before.
  bool refused = false;
  PendingListFault refusal = {PendingField::kPage, FieldFault::kNone};
  size_t rule = 0;  // admitted: index in rules
  std::string showPosition;
  int32_t x = 5, y = 5;
  std::string linkText;  // admitted from markup
  bool mediaTried = false;
  bool media = false;
  std::string mediaUrl;
  // What the component's pendingTaskList then holds; empty when it is left as it was.
  std::string pendingTaskList;
};

// Reads path with the component's reader (a set of its own, cleared again),
// then takes the element check's decision (elementcheck/), with markup in
// codePage, and judges each rule by the matcher to say why. With a link in
// place of markup, the anchor path alone, with an empty link text: the link
// lower-cased for the rules as the component does, handed over as given. link
// or markup is null. False when the file cannot be opened or read.
bool ExplainSiteRules(const CodePage& codePage, const char* path, const char* page, const char* link,
                      const char* markup, Explanation* explanation);
