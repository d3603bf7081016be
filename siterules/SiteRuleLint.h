// Findings about a site rules file: the lines that will not do what their
// author most likely meant, as the component's own reader handles them.
// Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SiteRuleFileObserver;
struct CodePage;

struct SiteRuleFinding {
  size_t line;       // of the file, from 1
  const char* kind;  // one of the kLint* arrays themselves, for other tools
  std::string message;
};

inline constexpr char kLintBeforeHeader[] = "before-header";
inline constexpr char kLintIndented[] = "indented";
inline constexpr char kLintLetterCase[] = "letter-case";
inline constexpr char kLintUnknownKey[] = "unknown-key";
inline constexpr char kLintShortEntry[] = "short-entry";
inline constexpr char kLintStrayEntry[] = "stray-entry";
inline constexpr char kLintUnclosedQuote[] = "unclosed-quote";
inline constexpr char kLintUnquoted[] = "unquoted";
inline constexpr char kLintSpacing[] = "spacing";
inline constexpr char kLintCut[] = "cut";
inline constexpr char kLintLongLine[] = "long-line";
inline constexpr char kLintNulByte[] = "nul-byte";
inline constexpr char kLintShowPosition[] = "show-position";
inline constexpr char kLintCapitalLetters[] = "capital-letters";
inline constexpr char kLintRepeatedKey[] = "repeated-key";
inline constexpr char kLintUnreachable[] = "unreachable";
inline constexpr char kLintNoSection[] = "no-section";

// Reads the file at path with LoadSiteRulesFile, as a set of its own that is
// cleared again before returning, and appends its findings in line order.
// Link entries are judged against links lower-cased as the component does
// in codePage, the system code page. False, with nothing appended, when the
// file cannot be opened or read.
bool LintSiteRulesFile(const CodePage& codePage, const char* path, std::vector<SiteRuleFinding>* findings);
// The same over size bytes of rules text in memory (LoadSiteRulesText).
bool LintSiteRulesText(const CodePage& codePage, const char* text, size_t size,
                       std::vector<SiteRuleFinding>* findings);
// The same, reading as set, whose rules stay loaded for the caller to clear,
// and telling observer (may be null) too about the reading the findings come from.
bool LintSiteRulesText(const CodePage& codePage, const char* text, size_t size, uint32_t set,
                       SiteRuleFileObserver* observer, std::vector<SiteRuleFinding>* findings);
