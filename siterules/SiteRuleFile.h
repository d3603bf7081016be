// Reader of the site rules file ("SpecialSite.ini"). Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>

#include "siterules/SiteRuleList.h"

// Appends every section of the file at path to the list, as set. False when
// the file cannot be opened or reading it fails. Lines of more than 1023
// characters are handled in pieces, each as a line of its own.
bool LoadSiteRulesFile(const char* path, uint32_t set);

// value begins with its opening double quote, which is skipped unseen; the rest
// is cut at every double quote, and each piece of two or more characters is
// appended to list. An empty value adds nothing.
void ParseMatchList(const char* value, MatchList* list);

// Copies from source up to delimiter, the end, or limit characters; always
// terminates destination (limit + 1 bytes). Returns where copying stopped.
const char* CopyUntil(char* destination, const char* source, char delimiter, size_t limit);

// The keys of a section in the order the reader tests them: the eight lists
// (kMatchListFields), then the four single values.
constexpr size_t kSiteRuleKeyCount = 12;
const char* SiteRuleKeyName(size_t key);
// strlen(SiteRuleKeyName(key)).
size_t SiteRuleKeyLength(size_t key);
// The number of characters a single value keeps; 0 for a list key.
size_t SiteRuleKeyLimit(size_t key);
// The key that line begins with (case-sensitive, by prefix), or kSiteRuleKeyCount.
size_t FindSiteRuleKey(const char* line);

// What the reader did with one piece it read.
enum class SiteRuleRead {
  kSkipped,       // fewer than two characters, line feed counted
  kHeader,        // started a rule
  kBeforeHeader,  // ignored: no rule yet
  kKey,           // applied to the current rule
  kNoKey,         // ignored: begins with no key name
};

// One piece as the reader handled it: a line, or a part of a longer one.
struct SiteRuleLine {
  size_t number;     // line of the file, from 1
  bool continued;    // not the first piece of its line
  const char* text;  // carriage returns and line feed removed (kSkipped: as read)
  size_t length;
  SiteRuleRead read;
  size_t key;    // kKey: which, for SiteRuleKeyName
  bool nulByte;  // the piece went on after a NUL byte, unseen by the reader
};

// Told what the reader does, in file order; it changes nothing of the reading.
// Each OnLine comes first, then what that piece gave.
class SiteRuleFileObserver {
public:
  virtual void OnLine(const SiteRuleLine& line) {}
  // kHeader: the name stored; cut when the name was longer than its limit.
  virtual void OnHeader(const char* name, bool cut) {}
  // A list key: each piece in turn, from column of the line's text, kept as
  // an entry or dropped.
  virtual void OnListPiece(size_t column, size_t length, bool kept) {}
  // A single key: the value stored, taken from column; cut at the key's limit.
  virtual void OnSingleValue(size_t column, const char* stored, bool cut) {}

protected:
  ~SiteRuleFileObserver() = default;
};

// As above, telling observer (may be null) about every piece.
bool LoadSiteRulesFile(const char* path, uint32_t set, SiteRuleFileObserver* observer);

// The same reading over size bytes of text in memory, as a file's contents
// arrive from a text-mode read (the file reader hands its bytes to the same
// line reader). False only for a missing text of some size.
bool LoadSiteRulesText(const char* text, size_t size, uint32_t set, SiteRuleFileObserver* observer = nullptr);
