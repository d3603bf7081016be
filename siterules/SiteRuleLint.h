// Findings about a site rules file: the lines that will not do what their
// author most likely meant, as the component's own reader handles them.
// Platform-free.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct SiteRuleFinding {
  size_t line;       // of the file, from 1
  const char* kind;  // one of the kLint* names, for other tools
  std::string message;
};

constexpr char kLintBeforeHeader[] = "before-header";
constexpr char kLintIndented[] = "indented";
constexpr char kLintLetterCase[] = "letter-case";
constexpr char kLintUnknownKey[] = "unknown-key";
constexpr char kLintShortEntry[] = "short-entry";
constexpr char kLintStrayEntry[] = "stray-entry";
constexpr char kLintUnclosedQuote[] = "unclosed-quote";
constexpr char kLintUnquoted[] = "unquoted";
constexpr char kLintSpacing[] = "spacing";
constexpr char kLintCut[] = "cut";
constexpr char kLintLongLine[] = "long-line";
constexpr char kLintNulByte[] = "nul-byte";
constexpr char kLintShowPosition[] = "show-position";
constexpr char kLintCapitalLetters[] = "capital-letters";
constexpr char kLintRepeatedKey[] = "repeated-key";
constexpr char kLintUnreachable[] = "unreachable";
constexpr char kLintNoSection[] = "no-section";

// Reads the file at path with LoadSiteRulesFile, as a set of its own that is
// cleared again before returning, and appends its findings in line order.
// False, with nothing appended, when the file cannot be opened or read.
bool LintSiteRulesFile(const char* path, std::vector<SiteRuleFinding>* findings);
// The same over size bytes of rules text in memory (LoadSiteRulesText).
bool LintSiteRulesText(const char* text, size_t size, std::vector<SiteRuleFinding>* findings);
