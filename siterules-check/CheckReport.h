// What the rules checker prints: findings and explanations, as text for
// people (file:line: message) or as JSON for other tools. Text goes out as
// its bytes; in JSON a byte above 127 is written as \u00XX, one per byte,
// so that the file's own code page can be restored. Lines end with '\n' only.
#pragma once

#include <cstdio>
#include <vector>

#include "siterules-check/SiteRuleExplain.h"
#include "siterules/SiteRuleLint.h"

// file: the name as given on the command line.
void PrintLint(FILE* out, const char* file, const std::vector<SiteRuleFinding>& findings);
void PrintLintJson(FILE* out, const char* file, const std::vector<SiteRuleFinding>& findings);
void PrintExplanation(FILE* out, const char* file, const Explanation& explanation);
void PrintExplanationJson(FILE* out, const char* file, const Explanation& explanation);
