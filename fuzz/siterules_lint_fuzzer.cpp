// Input: a whole rules text. Lints it and checks that every finding names a
// line of the text, in order, and says what the reader did with that line as
// an observer of the reading saw it: an ignored line was ignored (and taking
// it out changes no rule), a cut was a cut, a rule never reached comes after
// one that holds for the page and link of the input. The observer watches
// the lint's own reading, which loads the very rules that reading without
// one does.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "recognition/CodePage.h"
#include "siterules/SiteRuleFile.h"
#include "siterules/SiteRuleLint.h"
#include "siterules/SiteRuleList.h"
#include "siterules/SiteRuleMatch.h"

namespace {

constexpr size_t kInputLimit = 1 << 16;
constexpr size_t kShowPositionKey = kMatchListCount;
constexpr size_t kFirstLinkList = 4;

// What the reader did with one piece, as its observer heard it.
struct PieceSeen {
  SiteRuleRead read;
  size_t key;
  bool continued;
  bool nulByte;
  bool blankStart;
  bool cut;          // a header's name or a single value
  bool droppedOne;   // a list piece of one character dropped
  bool capitalKept;  // a list entry with a capital letter kept
  size_t rule;       // the rule it belongs to: headers so far
  bool keyAgain;     // kKey: an earlier piece of its rule had the same key
};

class Record : public SiteRuleFileObserver {
public:
  void OnLine(const SiteRuleLine& line) override {
    if (!line.continued) lineStart.push_back(pieces.size());
    if (line.read == SiteRuleRead::kHeader) ++headers;
    bool blank = line.length > 0 && strchr(" \t\r\v\f", line.text[0]);
    bool again = false;
    if (line.read == SiteRuleRead::kKey && line.key < kSiteRuleKeyCount) {
      again = keyRule[line.key] == headers;
      keyRule[line.key] = headers;
    }
    pieces.push_back(
        {line.read, line.key, line.continued, line.nulByte, blank, false, false, false, headers, again});
    text = line.text;
  }
  void OnHeader(const char*, bool cut) override { pieces.back().cut = cut; }
  void OnListPiece(size_t column, size_t length, bool kept) override {
    if (!kept && length == 1) pieces.back().droppedOne = true;
    for (size_t i = column; kept && i < column + length; ++i)
      if (text[i] >= 'A' && text[i] <= 'Z') pieces.back().capitalKept = true;
  }
  void OnSingleValue(size_t, const char*, bool cut) override { pieces.back().cut = pieces.back().cut || cut; }

  // Pieces of line (from 1): [begin, end) of pieces.
  size_t Begin(size_t line) const { return lineStart[line - 1]; }
  size_t End(size_t line) const { return line < lineStart.size() ? lineStart[line] : pieces.size(); }
  const PieceSeen& First(size_t line) const { return pieces[Begin(line)]; }
  size_t Lines() const { return lineStart.size(); }

  // Empty again for the next input, keeping the room of its lists.
  void Clear() {
    pieces.clear();
    lineStart.clear();
    rules.clear();
    headers = 0;
    text = nullptr;
    for (size_t& rule : keyRule) rule = 0;
  }

  // After the reading: the rules of set, the n-th header's at n - 1.
  void Index(uint32_t set) {
    for (const SiteRule* rule = FirstSiteRule(); rule; rule = rule->next)
      if (rule->set == set) rules.push_back(rule);
  }

  std::vector<PieceSeen> pieces;
  std::vector<size_t> lineStart;
  std::vector<const SiteRule*> rules;
  size_t headers = 0;

private:
  const char* text = nullptr;
  size_t keyRule[kSiteRuleKeyCount] = {};  // the rule of the key's last piece; rules count from 1
};

// The first rule of set at or after rule.
const SiteRule* OfSet(const SiteRule* rule, uint32_t set) {
  while (rule && rule->set != set) rule = rule->next;
  return rule;
}

bool SameList(const MatchList& a, const MatchList& b) {
  const MatchEntry* x = a.first;
  const MatchEntry* y = b.first;
  for (; x && y; x = x->next, y = y->next)
    if (x->length != y->length || strcmp(x->text, y->text) != 0) return false;
  return !x && !y;
}

// Whether sets a and b hold the same rules in the same order: names, entries and values.
bool SameRules(uint32_t a, uint32_t b) {
  const SiteRule* x = OfSet(FirstSiteRule(), a);
  const SiteRule* y = OfSet(FirstSiteRule(), b);
  for (; x && y; x = OfSet(x->next, a), y = OfSet(y->next, b)) {
    if (strcmp(x->name, y->name) != 0) return false;
    for (const MatchListField& field : kMatchListFields)
      if (!SameList(x->*field.list, y->*field.list)) return false;
    if (strcmp(x->ShowPosition, y->ShowPosition) != 0 || strcmp(x->TakeMethod, y->TakeMethod) != 0 ||
        strcmp(x->TakeParameter, y->TakeParameter) != 0 || strcmp(x->NameByComment, y->NameByComment) != 0)
      return false;
  }
  return !x && !y;
}

uint32_t Load(const std::string& input, SiteRuleFileObserver* observer) {
  uint32_t set = NewSiteRuleSet();
  Check(LoadSiteRulesText(input.data(), input.size(), set, observer), "rules text not read");
  return set;
}

bool Ignored(const PieceSeen& piece) {
  return piece.read == SiteRuleRead::kBeforeHeader || piece.read == SiteRuleRead::kNoKey;
}

// A finding that its line is ignored.
bool SaysIgnored(const SiteRuleFinding& finding, const Record& record) {
  const char* kind = finding.kind;
  if (kind == kLintBeforeHeader || kind == kLintIndented || kind == kLintLetterCase) return true;
  return kind == kLintUnknownKey && record.First(finding.line).read == SiteRuleRead::kNoKey;
}

// The rules that the headers on line begin (a long line may hold several).
std::vector<const SiteRule*> RulesOfLine(const Record& record, size_t line) {
  std::vector<const SiteRule*> found;
  for (size_t i = record.Begin(line); i < record.End(line); ++i) {
    if (record.pieces[i].read != SiteRuleRead::kHeader) continue;
    size_t index = record.pieces[i].rule;
    if (index <= record.rules.size()) found.push_back(record.rules[index - 1]);
  }
  return found;
}

// Whether a header on line begins a rule.
bool BeginsRule(const Record& record, size_t line) {
  for (size_t i = record.Begin(line); i < record.End(line); ++i)
    if (record.pieces[i].read == SiteRuleRead::kHeader && record.pieces[i].rule <= record.rules.size())
      return true;
  return false;
}

// Whether the finding says of its line what the reader did with it.
bool Truthful(const SiteRuleFinding& finding, const Record& record) {
  const char* kind = finding.kind;
  if (kind == kLintNoSection) return record.headers == 0;
  if (finding.line > record.Lines()) return false;
  const PieceSeen& first = record.First(finding.line);
  bool listKey = first.read == SiteRuleRead::kKey && first.key < kMatchListCount;
  if (kind == kLintBeforeHeader) return first.read == SiteRuleRead::kBeforeHeader;
  if (kind == kLintIndented) return Ignored(first) && first.blankStart;
  if (kind == kLintLetterCase) return first.read == SiteRuleRead::kNoKey;
  if (kind == kLintUnknownKey) return first.read == SiteRuleRead::kNoKey || first.read == SiteRuleRead::kKey;
  if (kind == kLintShortEntry) return listKey && first.droppedOne;
  if (kind == kLintCapitalLetters) return listKey && first.key >= kFirstLinkList && first.capitalKept;
  if (kind == kLintStrayEntry) return listKey;
  if (kind == kLintUnclosedQuote || kind == kLintUnquoted || kind == kLintSpacing)
    return first.read == SiteRuleRead::kKey;
  if (kind == kLintCut) return first.cut;
  if (kind == kLintLongLine) return record.End(finding.line) - record.Begin(finding.line) > 1;
  if (kind == kLintNulByte) return first.nulByte;
  if (kind == kLintShowPosition) return first.read == SiteRuleRead::kKey && first.key == kShowPositionKey;
  if (kind == kLintRepeatedKey) {
    if (first.read != SiteRuleRead::kKey || first.key < kMatchListCount) return false;
    return first.keyAgain;
  }
  return false;
}

// "... rule [name] on line N comes first ...": N.
// Names hold no ']', so the last one closes the earlier rule's name.
size_t EarlierLine(const std::string& message) {
  static constexpr char kOnLine[] = " on line ";
  const char* close = strrchr(message.c_str(), ']');
  if (!close || strncmp(close + 1, kOnLine, sizeof kOnLine - 1) != 0) return 0;
  return size_t(strtoul(close + sizeof kOnLine, nullptr, 10));
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// The input without the given line, its line feed included.
std::string WithoutLine(const std::string& input, size_t line) {
  size_t start = 0;
  for (size_t n = 1; n < line; ++n) start = input.find('\n', start) + 1;
  size_t end = input.find('\n', start);
  return input.substr(0, start) + (end == std::string::npos ? "" : input.substr(end + 1));
}

}  // namespace

// A report's allocation and free stacks are recorded at every allocation, and
// each reading allocates for every rule and entry: that costs more than the
// reading. A finding is rerun with ASAN_OPTIONS=malloc_context_size=30 for them.
extern "C" const char* __asan_default_options() { return "malloc_context_size=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kInputLimit) return 0;
  std::string input(reinterpret_cast<const char*>(data), size);

  uint32_t rules = Load(input, nullptr);
  // The lint's own reading, observed.
  static Record record;
  record.Clear();
  uint32_t set = NewSiteRuleSet();
  std::vector<SiteRuleFinding> findings;
  // Single-byte: every capital of an entry is a letter of the link.
  Check(LintSiteRulesText(SingleByteCodePage(), input.data(), input.size(), set, &record, &findings),
        "lint could not read the text");
  Check(SameRules(set, rules), "an observer changed what was loaded");
  record.Index(set);
  std::string page = input.substr(0, strnlen(input.c_str(), 256));
  std::string link = Lower(input.substr(page.size() < size ? page.size() + 1 : size, 256));
  link.resize(strnlen(link.c_str(), link.size()));
  size_t previous = 1;
  bool ignoredTried = false;
  size_t heldLine = 0;  // the earlier line last found to hold
  for (const SiteRuleFinding& finding : findings) {
    size_t lines = record.Lines() > 0 ? record.Lines() : 1;
    Check(finding.line >= previous && finding.line <= lines, "finding outside the text or out of order");
    Check(finding.kind && finding.kind[0] && !finding.message.empty(), "finding without kind or message");
    previous = finding.line;
    if (finding.kind == kLintUnreachable) {
      // Its line begins a rule, and the line it names begins one that holds for any page and link.
      Check(BeginsRule(record, finding.line), "unreachable: no rule on its line");
      size_t earlier = EarlierLine(finding.message);
      Check(earlier >= 1 && earlier <= finding.line, "unreachable: the earlier rule's line");
      if (earlier == heldLine) continue;  // found to hold for the finding before
      bool holds = false;
      for (const SiteRule* rule : RulesOfLine(record, earlier)) {
        bool all = true;
        for (const std::string& url : {std::string(), link})
          all = all && EvaluateSiteRule(*rule, page.c_str(), url.c_str()).failed == kMatchListCount &&
                EvaluateSiteRule(*rule, "", url.c_str()).failed == kMatchListCount;
        holds = holds || all;
      }
      Check(holds, "unreachable: the earlier rule does not hold for every page and link");
      heldLine = earlier;
      continue;
    }
    Check(Truthful(finding, record), finding.kind);
    // A line said to be ignored can go without changing any rule; tried once an input.
    if (!ignoredTried && SaysIgnored(finding, record)) {
      ignoredTried = true;
      uint32_t without = Load(WithoutLine(input, finding.line), nullptr);
      Check(SameRules(without, rules), "an ignored line made a rule");
      ClearSiteRules(without);
    }
  }
  ClearSiteRules(set);
  ClearSiteRules(rules);
  Check(FirstSiteRule() == nullptr, "lint left rules loaded");
  return 0;
}
