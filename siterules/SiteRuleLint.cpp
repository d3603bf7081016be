// Every finding comes from what the reader reports it did with a piece
// (SiteRuleFileObserver) and from the rules it loaded; the line's text is only
// looked at to say what its author wrote instead.
#include "siterules/SiteRuleLint.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include "siterules/ShowPosition.h"
#include "siterules/SiteRuleFile.h"
#include "siterules/SiteRuleList.h"

namespace {

constexpr size_t kLineLimit = 1023;
constexpr size_t kQuotedLimit = 40;  // longer texts are shortened in messages
constexpr size_t kShowPositionKey = kMatchListCount;
constexpr size_t kSingleKeyCount = kSiteRuleKeyCount - kMatchListCount;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
char FoldAscii(char c) { return IsCapital(c) ? char(c - 'A' + 'a') : c; }

bool HasCapital(const char* text, size_t size) { return std::any_of(text, text + size, IsCapital); }

// Room for the text around it in a message, so that the message grows in place.
constexpr size_t kMessageRoom = 120;

std::string Quoted(const std::string& text) {
  bool cut = text.size() > kQuotedLimit;
  std::string quoted;
  quoted.reserve(kMessageRoom + kQuotedLimit);
  quoted += '"';
  quoted.append(text, 0, cut ? kQuotedLimit - 3 : text.size());
  quoted += cut ? "...\"" : "\"";
  return quoted;
}

std::string KeyNamed(size_t key) {
  std::string named;
  named.reserve(kMessageRoom + SiteRuleKeyLength(key));
  named.append(1, '"').append(SiteRuleKeyName(key), SiteRuleKeyLength(key)).append(1, '"');
  return named;
}

// The key that text (size bytes) begins with in some letter case, or kSiteRuleKeyCount.
size_t KeyInAnyCase(const char* text, size_t size) {
  // By a folded first byte: the keys whose folded name begins with it, bit n for key n.
  static const std::array<uint16_t, 256> kByFirst = [] {
    std::array<uint16_t, 256> keys = {};
    for (size_t key = 0; key < kSiteRuleKeyCount; ++key)
      keys[static_cast<unsigned char>(FoldAscii(SiteRuleKeyName(key)[0]))] |= uint16_t(1u << key);
    return keys;
  }();
  if (size == 0) return kSiteRuleKeyCount;
  for (unsigned keys = kByFirst[static_cast<unsigned char>(FoldAscii(text[0]))]; keys; keys &= keys - 1) {
    size_t key = size_t(__builtin_ctz(keys));
    const char* name = SiteRuleKeyName(key);
    size_t length = SiteRuleKeyLength(key);
    if (size < length) continue;
    size_t i = 0;
    while (i < length && FoldAscii(text[i]) == FoldAscii(name[i])) ++i;
    if (i == length) return key;
  }
  return kSiteRuleKeyCount;
}

// "Name =" at the start of text (size bytes): the length of the name, else 0.
size_t KeyLikeName(const char* text, size_t size) {
  size_t end = 0;
  while (end < size && IsNameCharacter(text[end])) ++end;
  size_t at = end;
  while (at < size && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (end == 0 || at >= size || text[at] != '=') return 0;
  return end;
}

// The positions of the double quotes of text from from on, into quotes.
void QuotesFrom(const std::string& text, size_t from, std::vector<size_t>* quotes) {
  quotes->clear();
  for (size_t at = text.find('"', from); at != std::string::npos; at = text.find('"', at + 1))
    quotes->push_back(at);
}

// What a key line's author wrote after the key name, without '=' and the blanks around it.
std::string WrittenValue(const std::string& text, size_t from) {
  size_t at = from;
  while (at < text.size() && IsBlank(text[at])) ++at;
  if (at < text.size() && text[at] == '=') ++at;
  while (at < text.size() && IsBlank(text[at])) ++at;
  size_t end = text.size();
  while (end > at && IsBlank(text[end - 1])) --end;
  return text.substr(at, end - at);
}

bool AllBlank(const std::string& text) { return std::all_of(text.begin(), text.end(), IsBlank); }

bool OnlyLineEnd(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
}

// A rule whose eight conditions hold for every page URL and every (lower-case) link URL.
bool HoldsForEverything(const SiteRule& rule) {
  for (size_t condition = 0; condition < kMatchListCount; ++condition) {
    const MatchList& list = rule.*kMatchListFields[condition].list;
    bool anyCapital = false, allCapital = true;
    for (const MatchEntry* entry = list.first; entry; entry = entry->next) {
      bool capital = HasCapital(entry->text, entry->length);
      anyCapital = anyCapital || capital;
      allCapital = allCapital && capital;
    }
    if (!list.first) continue;
    if (condition == kLinkExcludeOne && allCapital) continue;  // none can occur
    if (condition == kLinkExcludeAll && anyCapital) continue;  // not all can occur
    return false;
  }
  return true;
}

const char* const kCapitalConsequence[4] = {
    "so it never helps LinkIncludeOne hold",
    "so LinkIncludeAll fails for every link and the rule never matches",
    "so it never excludes a link",
    "so LinkExcludeAll holds for every link",
};

struct ListPiece {
  size_t column, length;
  bool kept;
};

struct Piece {
  SiteRuleLine line = {};
  std::string text;
  bool present = false;
  std::string name;  // kHeader
  bool nameCut = false;
  std::vector<ListPiece> pieces;  // list key
  bool hasSingle = false;         // single key
  size_t singleColumn = 0;
  std::string stored;
  bool storedCut = false;

  // Empty again, keeping the room of its texts for the next piece.
  void Reset() {
    line = {};
    text.clear();
    present = false;
    name.clear();
    nameCut = false;
    pieces.clear();
    hasSingle = false;
    singleColumn = 0;
    stored.clear();
    storedCut = false;
  }
};

struct RuleSeen {
  std::string name;
  size_t line;
  size_t singleLines[kSingleKeyCount] = {};
};

class Linter : public SiteRuleFileObserver {
public:
  explicit Linter(std::vector<SiteRuleFinding>* findings) : findings(findings) {}

  void OnLine(const SiteRuleLine& line) override {
    Analyse();
    if (!line.continued) FlushLine();
    piece.Reset();
    piece.present = true;
    piece.line = line;
    piece.text.assign(line.text, line.length);
    piece.line.text = nullptr;  // the reader's buffer: gone with the next read
  }
  void OnHeader(const char* name, bool cut) override {
    piece.name = name;
    piece.nameCut = cut;
  }
  void OnListPiece(size_t column, size_t length, bool kept) override {
    piece.pieces.push_back({column, length, kept});
  }
  void OnSingleValue(size_t column, const char* stored, bool cut) override {
    piece.hasSingle = true;
    piece.singleColumn = column;
    piece.stored = stored;
    piece.storedCut = cut;
  }

  // After the reading; loaded: the list holding the records of set, in file order.
  void Finish(const SiteRule* loaded, uint32_t set) {
    Analyse();
    FlushLine();
    if (rules.empty()) {
      Add(1, kLintNoSection, "no section header: the file holds no rule, so no link is ever admitted");
      return;
    }
    size_t index = 0;
    std::string after;  // what every message says after the rule's name, once a rule matches everything
    for (const SiteRule* rule = loaded; rule && index < rules.size(); rule = rule->next) {
      if (rule->set != set) continue;
      const RuleSeen& seen = rules[index++];
      if (!after.empty()) {
        std::string message;
        message.reserve(6 + seen.name.size() + after.size());
        message.append("rule [").append(seen.name).append(after);
        Add(seen.line, kLintUnreachable, std::move(message));
        continue;
      }
      if (HoldsForEverything(*rule))
        after = "] is never reached: rule [" + seen.name + "] on line " + std::to_string(seen.line) +
                " comes first and matches every page and every link";
    }
  }

private:
  void Add(size_t line, const char* kind, std::string message) {
    findings->push_back({line, kind, std::move(message)});
  }
  void Pending(const char* kind, std::string message) {
    pending.push_back({piece.line.number, kind, std::move(message)});
  }

  // A line that arrived in pieces gets one finding that says so; what its
  // first piece did is then beside the point.
  void FlushLine() {
    if (longLine) {
      std::string message = "line of " + std::to_string(lineCharacters) + " characters is longer than " +
                            std::to_string(kLineLimit) + ": it is read as " +
                            std::to_string(effects.size() + 1) + " lines";
      for (size_t i = 0; i < effects.size(); ++i) message += (i ? ", " : ": ") + effects[i];
      Add(lineNumber, kLintLongLine, message);
    } else if (!pending.empty()) {
      findings->insert(findings->end(), std::make_move_iterator(pending.begin()),
                       std::make_move_iterator(pending.end()));
    }
    pending.clear();
    effects.clear();
    longLine = false;
    lineCharacters = 0;
  }

  void Analyse() {
    if (!piece.present) return;
    piece.present = false;
    const SiteRuleLine& line = piece.line;
    if (!line.continued) lineNumber = line.number;
    bool content = !OnlyLineEnd(piece.text);
    if (line.read == SiteRuleRead::kSkipped && !piece.text.empty() && piece.text.back() == '\n')
      piece.text.pop_back();
    size_t start = lineCharacters + 1;
    if (content) lineCharacters += piece.text.size();

    if (line.read == SiteRuleRead::kHeader) rules.push_back({piece.name, line.number});
    if (line.continued) {
      if (line.read == SiteRuleRead::kKey) NoteSingle(line.key);
      if (!content) return;
      longLine = true;
      effects.push_back("from character " + std::to_string(start) + " on " + Effect());
      return;
    }
    if (line.nulByte)
      Pending(kLintNulByte, "holds a NUL byte after character " + std::to_string(piece.text.size()) +
                                ": the reader sees nothing of the line beyond it");
    switch (line.read) {
      case SiteRuleRead::kSkipped:
        return;
      case SiteRuleRead::kHeader:
        return Header();
      case SiteRuleRead::kBeforeHeader:
      case SiteRuleRead::kNoKey:
        return Ignored();
      case SiteRuleRead::kKey:
        Key();
        return NoteSingle(line.key);
    }
  }

  std::string Effect() const {
    switch (piece.line.read) {
      case SiteRuleRead::kSkipped:
        return "as a line too short to read";
      case SiteRuleRead::kHeader:
        return "as a section header [" + piece.name + "]";
      case SiteRuleRead::kKey:
        return std::string("as a ") + KeyNamed(piece.line.key) + " line";
      default:
        return "as a line that is ignored";
    }
  }

  // The same single key earlier in the section: the later value wins.
  void NoteSingle(size_t key) {
    if (key < kMatchListCount || rules.empty()) return;
    size_t& earlier = rules.back().singleLines[key - kMatchListCount];
    if (earlier && !piece.line.continued)
      Pending(kLintRepeatedKey, KeyNamed(key) + " appears again in section [" + rules.back().name +
                                    "] (line " + std::to_string(earlier) +
                                    " before): this value replaces the earlier one");
    earlier = piece.line.number;
  }

  void Header() {
    if (!piece.nameCut) return;
    size_t end = piece.text.find(']', 1);
    std::string written = piece.text.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    Pending(kLintCut, "section name " + Quoted(written) + " is longer than " +
                          std::to_string(kRuleNameLimit) + " characters and is cut to " + Quoted(piece.name));
  }

  void Ignored() {
    const std::string& text = piece.text;
    if (AllBlank(text)) return;
    size_t lead = 0;
    while (IsBlank(text[lead])) ++lead;
    const char* rest = text.c_str() + lead;
    size_t restSize = text.size() - lead;
    size_t key = KeyInAnyCase(rest, restSize);
    size_t nameLength = KeyLikeName(rest, restSize);
    bool keyLine = key < kSiteRuleKeyCount || nameLength > 0;
    if (lead > 0) {
      if (rest[0] == ';' || rest[0] == '#') return;
      if (rest[0] == '[')
        return Pending(kLintIndented, "starts with white space, so it is no section header and is ignored");
      if (keyLine)
        return Pending(kLintIndented,
                       "starts with white space, so this key line is ignored: a key must begin at the "
                       "line's first character");
      return Pending(kLintIndented, "starts with white space and is ignored");
    }
    if (piece.line.read == SiteRuleRead::kBeforeHeader) {
      if (keyLine) Pending(kLintBeforeHeader, "key line before the first section header is ignored");
      return;
    }
    if (key < kSiteRuleKeyCount) {
      std::string written(rest, SiteRuleKeyLength(key));
      return Pending(
          kLintLetterCase,
          Quoted(written) + " is ignored: key names are case-sensitive (the key is " + KeyNamed(key) + ")");
    }
    if (nameLength > 0)
      Pending(kLintUnknownKey, "unknown key " + Quoted(std::string(rest, nameLength)) + " is ignored");
  }

  void Key() {
    size_t key = piece.line.key;
    size_t keyLength = SiteRuleKeyLength(key);
    const std::string& text = piece.text;
    if (keyLength < text.size() && IsNameCharacter(text[keyLength])) {
      size_t end = keyLength;
      while (end < text.size() && IsNameCharacter(text[end])) ++end;
      return Pending(kLintUnknownKey,
                     Quoted(text.substr(0, end)) + " is no key name, yet it is read as " + KeyNamed(key) +
                         " (key names are matched by their beginning), storing " + Stored(key));
    }
    if (key < kMatchListCount) return List(key, keyLength);
    Single(key, keyLength);
  }

  // What a key line put into the rule, in words.
  std::string Stored(size_t key) const {
    if (key >= kMatchListCount) return Quoted(piece.stored);
    std::string stored;
    for (const ListPiece& p : piece.pieces)
      if (p.kept) stored += (stored.empty() ? "" : ", ") + Quoted(piece.text.substr(p.column, p.length));
    return stored.empty() ? "nothing" : stored;
  }

  void List(size_t key, size_t keyLength) {
    const std::string& text = piece.text;
    std::vector<size_t>& quotes = quoteAt;
    QuotesFrom(text, keyLength, &quotes);
    if (quotes.empty()) {
      std::string written = WrittenValue(text, keyLength);
      if (written.empty()) return;
      Pending(kLintUnquoted,
              "list value " + Quoted(written) + " is not in double quotes: it stores " + Stored(key));
      return;
    }
    for (const ListPiece& p : piece.pieces) {
      auto entry = [&] { return text.substr(p.column, p.length); };
      size_t before = size_t(std::lower_bound(quotes.begin(), quotes.end(), p.column) - quotes.begin());
      if (before % 2 == 1) {
        size_t opening = quotes[before - 1] + 1;
        if (p.column != opening) {
          size_t closing = before < quotes.size() ? quotes[before] : text.size();
          Pending(kLintSpacing, "the reader skips the two characters after " + KeyNamed(key) +
                                    " unseen, where '=' and '\"' belong: the quoted value " +
                                    Quoted(text.substr(opening, closing - opening)) + " is read as " +
                                    Quoted(entry()) + (p.kept ? "" : " and dropped"));
          continue;
        }
        if (!p.kept && p.length == 1)
          Pending(kLintShortEntry, "one-character entry " + Quoted(entry()) +
                                       " is dropped: an entry needs two or more characters");
        if (p.kept && key >= kLinkIncludeOne && HasCapital(text.c_str() + p.column, p.length))
          Pending(kLintCapitalLetters, "entry " + Quoted(entry()) +
                                           " has capital letters and never occurs in a link, which is always "
                                           "lower-cased, " +
                                           kCapitalConsequence[key - kLinkIncludeOne]);
        continue;
      }
      if (!p.kept) continue;
      bool quoteAfter = quotes.back() >= p.column + p.length;
      if (before > 0 && quoteAfter)
        Pending(kLintStrayEntry,
                "separator " + Quoted(entry()) + " between quoted values becomes an entry of its own");
      else if (before > 0)
        Pending(kLintStrayEntry,
                "text " + Quoted(entry()) + " after the last quote becomes an entry of its own");
      else
        Pending(kLintStrayEntry,
                "text " + Quoted(entry()) + " before the first quote becomes an entry of its own");
    }
    if (quotes.size() % 2 == 1)
      Pending(kLintUnclosedQuote, "no closing double quote: the last value runs to the end of the line");
  }

  void Single(size_t key, size_t keyLength) {
    if (!piece.hasSingle) return;
    const std::string& text = piece.text;
    std::vector<size_t>& quotes = quoteAt;
    QuotesFrom(text, keyLength, &quotes);
    if (quotes.empty()) {
      std::string written = WrittenValue(text, keyLength);
      if (!written.empty() && written != piece.stored)
        Pending(kLintUnquoted,
                "value " + Quoted(written) + " is not in double quotes: it stores " + Quoted(piece.stored));
    } else if (piece.singleColumn != quotes[0] + 1) {
      size_t closing = quotes.size() > 1 ? quotes[1] : text.size();
      Pending(kLintSpacing, "stores " + Quoted(piece.stored) + " instead of the quoted " +
                                Quoted(text.substr(quotes[0] + 1, closing - quotes[0] - 1)) +
                                ": the value is taken from the third character after " + KeyNamed(key));
    }
    if (quotes.size() == 1)
      Pending(kLintUnclosedQuote, "no closing double quote: the value runs to the end of the line");
    if (piece.storedCut) {
      size_t end = text.find('"', piece.singleColumn);
      size_t length = (end == std::string::npos ? text.size() : end) - piece.singleColumn;
      Pending(kLintCut, "value of " + std::to_string(length) + " characters is longer than " +
                            std::to_string(SiteRuleKeyLimit(key)) + " and is cut to " + Quoted(piece.stored));
    }
    if (key == kShowPositionKey) ShowPosition();
  }

  void ShowPosition() {
    const std::string& stored = piece.stored;
    int32_t x = kPresetOffset, y = kPresetOffset;
    size_t end = 0;
    int count = ScanShowPosition(stored.c_str(), stored.size() + 1, &x, &y, &end);
    std::string written = "\"ShowPosition\" " + Quoted(stored);
    if (count == 0)
      return Pending(kLintShowPosition,
                     written + " does not read as two integers \"x,y\": neither offset is set, both stay 5");
    if (count == 1)
      return Pending(kLintShowPosition, written +
                                            " does not read as two integers \"x,y\": only the horizontal "
                                            "offset is set (" +
                                            std::to_string(x) + "), the vertical one stays 5");
    std::string rest = stored.substr(end);
    if (!AllBlank(rest))
      Pending(kLintShowPosition, written + " reads as " + std::to_string(x) + "," + std::to_string(y) +
                                     ", and " + Quoted(rest) + " after it is ignored");
  }

  std::vector<SiteRuleFinding>* findings;
  Piece piece;
  std::vector<RuleSeen> rules;
  // The physical line being read.
  size_t lineNumber = 0;
  size_t lineCharacters = 0;
  bool longLine = false;
  std::vector<std::string> effects;
  std::vector<SiteRuleFinding> pending;
  std::vector<size_t> quoteAt;  // of the key line in hand
};

// Tells both the linter and another observer, the linter last.
class BothObservers : public SiteRuleFileObserver {
public:
  BothObservers(SiteRuleFileObserver* other, Linter* linter) : other(other), linter(linter) {}
  void OnLine(const SiteRuleLine& line) override {
    other->OnLine(line);
    linter->OnLine(line);
  }
  void OnHeader(const char* name, bool cut) override {
    other->OnHeader(name, cut);
    linter->OnHeader(name, cut);
  }
  void OnListPiece(size_t column, size_t length, bool kept) override {
    other->OnListPiece(column, length, kept);
    linter->OnListPiece(column, length, kept);
  }
  void OnSingleValue(size_t column, const char* stored, bool cut) override {
    other->OnSingleValue(column, stored, cut);
    linter->OnSingleValue(column, stored, cut);
  }

private:
  SiteRuleFileObserver* other;
  Linter* linter;
};

// Reads as set, leaving its rules loaded.
template <typename Load>
bool Lint(Load load, uint32_t set, SiteRuleFileObserver* observer, std::vector<SiteRuleFinding>* findings) {
  std::vector<SiteRuleFinding> found;
  Linter linter(&found);
  BothObservers both(observer, &linter);
  SiteRuleFileObserver* told = observer ? static_cast<SiteRuleFileObserver*>(&both) : &linter;
  if (!load(set, told)) return false;
  linter.Finish(FirstSiteRule(), set);
  auto byLine = [](const SiteRuleFinding& a, const SiteRuleFinding& b) { return a.line < b.line; };
  if (!std::is_sorted(found.begin(), found.end(), byLine))
    std::stable_sort(found.begin(), found.end(), byLine);
  if (findings->empty())
    findings->swap(found);
  else
    findings->insert(findings->end(), std::make_move_iterator(found.begin()),
                     std::make_move_iterator(found.end()));
  return true;
}

}  // namespace

bool LintSiteRulesFile(const char* path, std::vector<SiteRuleFinding>* findings) {
  uint32_t set = NewSiteRuleSet();
  bool read = Lint(
      [path](uint32_t set, SiteRuleFileObserver* observer) { return LoadSiteRulesFile(path, set, observer); },
      set, nullptr, findings);
  ClearSiteRules(set);
  return read;
}

bool LintSiteRulesText(const char* text, size_t size, std::vector<SiteRuleFinding>* findings) {
  uint32_t set = NewSiteRuleSet();
  bool read = LintSiteRulesText(text, size, set, nullptr, findings);
  ClearSiteRules(set);
  return read;
}

bool LintSiteRulesText(const char* text, size_t size, uint32_t set, SiteRuleFileObserver* observer,
                       std::vector<SiteRuleFinding>* findings) {
  return Lint(
      [text, size](uint32_t set, SiteRuleFileObserver* observer) {
        return LoadSiteRulesText(text, size, set, observer);
      },
      set, observer, findings);
}
