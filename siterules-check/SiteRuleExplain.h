// How the component judges one page URL and one link, or one element's
// markup, against a site rules file: rule by rule, then the verdict.
// Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "recognition/CodePage.h"

enum class RuleOutcome { kFails, kMatches, kNotLookedAt };

struct RuleVerdict {
  std::string name;
  size_t line;  // of its section header
  RuleOutcome outcome;
  size_t condition;  // kFails: which, as in kMatchListFields
  // kFails: the entry that occurred (ExcludeOne) or did not (IncludeAll),
  // else the whole list (none occurred, or all did).
  std::vector<std::string> entries;
};

struct Explanation {
  std::string page;
  bool fromMarkup = false;  // the link is the anchor's, when there is one
  bool anchor = false;      // a link to judge: given, or found in the markup
  bool ignored = false;     // fromMarkup: empty page URL or markup, the component does nothing
  std::string link;
  std::vector<RuleVerdict> rules;
  bool admitted = false;
  size_t rule = 0;  // admitted: index in rules
  std::string showPosition;
  int32_t x = 5, y = 5;
  std::string linkText;  // admitted from markup
  bool mediaTried = false;
  bool media = false;
  std::string mediaUrl;
};

// Reads path with the component's reader (a set of its own, cleared again),
// then does what the element check does, with markup in codePage: with
// markup, FindAnchorLink first;
// each rule judged by the matcher, the verdict by LookupShowPosition; when
// not admitted and markup is given, ExtractMediaLink. link or markup is null.
// False when the file cannot be opened or read.
bool ExplainSiteRules(const CodePage& codePage, const char* path, const char* page, const char* link,
                      const char* markup, Explanation* explanation);
