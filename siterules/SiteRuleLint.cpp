// Every finding comes from what the reader reports it did with a piece
// (SiteRuleFileObserver) and from the rules it loaded; the line's text is only
// looked at to say what its author wrote instead.
#include "siterules/SiteRuleLint.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>

#include "recognition/CodePage.h"
#include "siterules/ShowPosition.h"
#include "siterules/SiteRuleFile.h"
#include "siterules/SiteRuleList.h"

namespace {

constexpr size_t kLineLimit = 1023;
constexpr size_t kQuotedLimit = 40;  // longer texts are shortened in messages
constexpr size_t kShowPositionKey = kMatchListCount;
constexpr size_t kSingleKeyCount = kSiteRuleKeyCount - kMatchListCount;

// The texts looked at end with their terminator and hold no NUL before it
// (a piece's text stops at its first), so a span of blanks is found by strspn.
constexpr char kBlanks[] = " \t\r\v\f";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
char FoldAscii(char c) { return IsCapital(c) ? char(c - 'A' + 'a') : c; }

// A capital letter where a character begins, reading text from from on.
bool CapitalFrom(const CodePage& codePage, const char* text, size_t size, size_t from) {
  for (size_t i = from; i < size; i += CharacterLength(codePage, text + i, size - i))
    if (IsCapital(text[i])) return true;
  return false;
}

// Whether an entry can never occur in a link as the component lower-cases it
// (its single-byte letters only). Under a double-byte code page a link's
// capital survives as a trail byte, and the entry may begin on one (every
// such code page takes bytes from 0x40 on as trail bytes): it never occurs
// when it holds a capital that begins a character read either way.
bool NeverInLink(const CodePage& codePage, const char* text, size_t size) {
  if (!CapitalFrom(codePage, text, size, 0)) return false;
  if (!codePage.doubleByte || size == 0 || uint8_t(text[0]) < 0x40) return true;
  return CapitalFrom(codePage, text, size, 1);
}

// A text as messages quote it: in double quotes, shortened past kQuotedLimit.
class Quoted {
public:
  explicit Quoted(std::string_view text) {
    bool cut = text.size() > kQuotedLimit;
    size_t kept = cut ? kQuotedLimit - 3 : text.size();
    quoted[0] = '"';
    memcpy(quoted + 1, text.data(), kept);
    size = 1 + kept;
    if (cut) {
      memcpy(quoted + size, "...", 3);
      size += 3;
    }
    quoted[size++] = '"';
  }
  operator std::string_view() const { return {quoted, size}; }

private:
  char quoted[kQuotedLimit + 2];
  size_t size;
};

Quoted KeyNamed(size_t key) { return Quoted({SiteRuleKeyName(key), SiteRuleKeyLength(key)}); }

// A number in decimal, as std::to_string writes it.
class Decimal {
public:
  explicit Decimal(int64_t value) {
    uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    do {
      digits[--start] = char('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude);
    if (value < 0) digits[--start] = '-';
  }
  operator std::string_view() const { return {digits + start, sizeof digits - start}; }

private:
  char digits[24];
  size_t start = sizeof digits;
};

// A message made of its parts in one allocation.
std::string Message(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  std::string message;
  message.reserve(size);
  for (std::string_view part : parts) message.append(part.data(), part.size());
  return message;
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
std::string_view WrittenValue(const std::string& text, size_t from) {
  size_t at = from;
  while (at < text.size() && IsBlank(text[at])) ++at;
  if (at < text.size() && text[at] == '=') ++at;
  while (at < text.size() && IsBlank(text[at])) ++at;
  size_t end = text.size();
  while (end > at && IsBlank(text[end - 1])) --end;
  return std::string_view(text).substr(at, end - at);
}

// Blanks only, from from on.
bool AllBlank(const std::string& text, size_t from = 0) {
  return strspn(text.c_str() + from, kBlanks) == text.size() - from;
}

bool OnlyLineEnd(const std::string& text) { return strspn(text.c_str(), "\r\n") == text.size(); }

bool AnyNeverInLink(const CodePage& codePage, const MatchList& list) {
  for (const MatchEntry* entry = list.first; entry; entry = entry->next)
    if (NeverInLink(codePage, entry->text, entry->length)) return true;
  return false;
}

bool AllNeverInLink(const CodePage& codePage, const MatchList& list) {
  for (const MatchEntry* entry = list.first; entry; entry = entry->next)
    if (!NeverInLink(codePage, entry->text, entry->length)) return false;
  return true;
}

// A rule whose eight conditions hold for every page URL and every (lower-case) link URL.
bool HoldsForEverything(const CodePage& codePage, const SiteRule& rule) {
  for (size_t condition = 0; condition < kMatchListCount; ++condition) {
    const MatchList& list = rule.*kMatchListFields[condition].list;
    if (!list.first) continue;
    if (condition == kLinkExcludeOne && AllNeverInLink(codePage, list)) continue;  // none can occur
    if (condition == kLinkExcludeAll && AnyNeverInLink(codePage, list)) continue;  // not all can occur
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
  Linter(const CodePage& codePage, std::vector<SiteRuleFinding>* findings)
      : codePage(codePage), findings(findings) {}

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
    const RuleSeen* first = nullptr;  // the first rule that matches everything
    for (const SiteRule* rule = loaded; rule && index < rules.size(); rule = rule->next) {
      if (rule->set != set) continue;
      const RuleSeen& seen = rules[index++];
      if (first) {
        Add(seen.line, kLintUnreachable,
            Message({"rule [", seen.name, "] is never reached: rule [", first->name, "] on line ",
                     Decimal(first->line), " comes first and matches every page and every link"}));
        continue;
      }
      if (HoldsForEverything(codePage, *rule)) first = &seen;
    }
  }

  // How many findings, in line order, came before Finish's own (which are in line order too).
  size_t LineFindings() const { return lineFindings; }

private:
  void Add(size_t line, const char* kind, std::string message) {
    findings->push_back({line, kind, std::move(message)});
  }
  // Goes straight to the findings; FlushLine takes it back for a long line.
  void Pending(const char* kind, std::string message) { Add(piece.line.number, kind, std::move(message)); }

  // A line that arrived in pieces gets one finding that says so; what its
  // first piece did is then beside the point.
  void FlushLine() {
    if (longLine) {
      findings->erase(findings->begin() + std::ptrdiff_t(lineFindings), findings->end());
      Add(lineNumber, kLintLongLine,
          Message({"line of ", Decimal(lineCharacters), " characters is longer than ", Decimal(kLineLimit),
                   ": it is read as ", Decimal(effectCount + 1), " lines", effects}));
    }
    lineFindings = findings->size();
    effects.clear();
    effectCount = 0;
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
      effects.append(effectCount++ ? ", " : ": ").append("from character ").append(Decimal(start));
      AppendEffect();
      return;
    }
    if (line.nulByte)
      Pending(kLintNulByte, Message({"holds a NUL byte after character ", Decimal(piece.text.size()),
                                     ": the reader sees nothing of the line beyond it"}));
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

  // What the reader took the piece in hand for, after the effects so far.
  void AppendEffect() {
    switch (piece.line.read) {
      case SiteRuleRead::kSkipped:
        effects.append(" on as a line too short to read");
        return;
      case SiteRuleRead::kHeader:
        effects.append(" on as a section header [").append(piece.name).append("]");
        return;
      case SiteRuleRead::kKey:
        effects.append(" on as a ").append(KeyNamed(piece.line.key)).append(" line");
        return;
      default:
        effects.append(" on as a line that is ignored");
        return;
    }
  }

  // The same single key earlier in the section: the later value wins.
  void NoteSingle(size_t key) {
    if (key < kMatchListCount || rules.empty()) return;
    size_t& earlier = rules.back().singleLines[key - kMatchListCount];
    if (earlier && !piece.line.continued)
      Pending(kLintRepeatedKey,
              Message({KeyNamed(key), " appears again in section [", rules.back().name, "] (line ",
                       Decimal(earlier), " before): this value replaces the earlier one"}));
    earlier = piece.line.number;
  }

  void Header() {
    if (!piece.nameCut) return;
    std::string_view written = std::string_view(piece.text).substr(1);
    written = written.substr(0, written.find(']'));
    Pending(kLintCut, Message({"section name ", Quoted(written), " is longer than ", Decimal(kRuleNameLimit),
                               " characters and is cut to ", Quoted(piece.name)}));
  }

  void Ignored() {
    const std::string& text = piece.text;
    if (AllBlank(text)) return;
    size_t lead = strspn(text.c_str(), kBlanks);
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
    if (key < kSiteRuleKeyCount)
      return Pending(kLintLetterCase,
                     Message({Quoted({rest, SiteRuleKeyLength(key)}),
                              " is ignored: key names are case-sensitive (the key is ", KeyNamed(key), ")"}));
    if (nameLength > 0)
      Pending(kLintUnknownKey, Message({"unknown key ", Quoted({rest, nameLength}), " is ignored"}));
  }

  void Key() {
    size_t key = piece.line.key;
    size_t keyLength = SiteRuleKeyLength(key);
    const std::string& text = piece.text;
    if (keyLength < text.size() && IsNameCharacter(text[keyLength])) {
      size_t end = keyLength;
      while (end < text.size() && IsNameCharacter(text[end])) ++end;
      return Pending(
          kLintUnknownKey,
          Message({Quoted({text.data(), end}), " is no key name, yet it is read as ", KeyNamed(key),
                   " (key names are matched by their beginning), storing ", Stored(key)}));
    }
    if (key < kMatchListCount) return List(key, keyLength);
    Single(key, keyLength);
  }

  // What a key line put into the rule, in words.
  std::string Stored(size_t key) const {
    if (key >= kMatchListCount) return std::string(Quoted(piece.stored));
    std::string stored;
    for (const ListPiece& p : piece.pieces)
      if (p.kept) stored.append(stored.empty() ? "" : ", ").append(Quoted(Part(p.column, p.length)));
    return stored.empty() ? "nothing" : stored;
  }

  // length characters of the piece's text from column.
  std::string_view Part(size_t column, size_t length) const {
    return std::string_view(piece.text).substr(column, length);
  }

  void List(size_t key, size_t keyLength) {
    const std::string& text = piece.text;
    std::vector<size_t>& quotes = quoteAt;
    QuotesFrom(text, keyLength, &quotes);
    if (quotes.empty()) {
      std::string_view written = WrittenValue(text, keyLength);
      if (written.empty()) return;
      Pending(kLintUnquoted,
              Message({"list value ", Quoted(written), " is not in double quotes: it stores ", Stored(key)}));
      return;
    }
    for (const ListPiece& p : piece.pieces) {
      Quoted entry(Part(p.column, p.length));
      size_t before = size_t(std::lower_bound(quotes.begin(), quotes.end(), p.column) - quotes.begin());
      if (before % 2 == 1) {
        size_t opening = quotes[before - 1] + 1;
        if (p.column != opening) {
          size_t closing = before < quotes.size() ? quotes[before] : text.size();
          Pending(kLintSpacing, Message({"the reader skips the two characters after ", KeyNamed(key),
                                         " unseen, where '=' and '\"' belong: the quoted value ",
                                         Quoted(Part(opening, closing - opening)), " is read as ", entry,
                                         p.kept ? "" : " and dropped"}));
          continue;
        }
        if (!p.kept && p.length == 1)
          Pending(kLintShortEntry, Message({"one-character entry ", entry,
                                            " is dropped: an entry needs two or more characters"}));
        if (p.kept && key >= kLinkIncludeOne && NeverInLink(codePage, text.c_str() + p.column, p.length))
          Pending(kLintCapitalLetters, Message({"entry ", entry,
                                                " has capital letters and never occurs in a link, which is "
                                                "always lower-cased, ",
                                                kCapitalConsequence[key - kLinkIncludeOne]}));
        continue;
      }
      if (!p.kept) continue;
      bool quoteAfter = quotes.back() >= p.column + p.length;
      if (before > 0 && quoteAfter)
        Pending(kLintStrayEntry,
                Message({"separator ", entry, " between quoted values becomes an entry of its own"}));
      else if (before > 0)
        Pending(kLintStrayEntry,
                Message({"text ", entry, " after the last quote becomes an entry of its own"}));
      else
        Pending(kLintStrayEntry,
                Message({"text ", entry, " before the first quote becomes an entry of its own"}));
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
      std::string_view written = WrittenValue(text, keyLength);
      if (!written.empty() && written != piece.stored)
        Pending(kLintUnquoted, Message({"value ", Quoted(written), " is not in double quotes: it stores ",
                                        Quoted(piece.stored)}));
    } else if (piece.singleColumn != quotes[0] + 1) {
      size_t closing = quotes.size() > 1 ? quotes[1] : text.size();
      Pending(kLintSpacing, Message({"stores ", Quoted(piece.stored), " instead of the quoted ",
                                     Quoted(Part(quotes[0] + 1, closing - quotes[0] - 1)),
                                     ": the value is taken from the third character after ", KeyNamed(key)}));
    }
    if (quotes.size() == 1)
      Pending(kLintUnclosedQuote, "no closing double quote: the value runs to the end of the line");
    if (piece.storedCut) {
      size_t end = text.find('"', piece.singleColumn);
      size_t length = (end == std::string::npos ? text.size() : end) - piece.singleColumn;
      Pending(kLintCut, Message({"value of ", Decimal(length), " characters is longer than ",
                                 Decimal(SiteRuleKeyLimit(key)), " and is cut to ", Quoted(piece.stored)}));
    }
    if (key == kShowPositionKey) ShowPosition();
  }

  void ShowPosition() {
    const std::string& stored = piece.stored;
    int32_t x = kPresetOffset, y = kPresetOffset;
    size_t end = 0;
    int count = ScanShowPosition(stored.c_str(), stored.size() + 1, &x, &y, &end);
    static constexpr std::string_view kWritten = "\"ShowPosition\" ";
    Quoted value(stored);
    if (count == 0)
      return Pending(kLintShowPosition,
                     Message({kWritten, value,
                              " does not read as two integers \"x,y\": neither offset is set, both stay 5"}));
    if (count == 1)
      return Pending(kLintShowPosition, Message({kWritten, value,
                                                 " does not read as two integers \"x,y\": only the "
                                                 "horizontal offset is set (",
                                                 Decimal(x), "), the vertical one stays 5"}));
    if (!AllBlank(stored, end))
      Pending(kLintShowPosition,
              Message({kWritten, value, " reads as ", Decimal(x), ",", Decimal(y), ", and ",
                       Quoted(std::string_view(stored).substr(end)), " after it is ignored"}));
  }

  const CodePage& codePage;
  std::vector<SiteRuleFinding>* findings;
  Piece piece;
  std::vector<RuleSeen> rules;
  // The physical line being read; its findings begin at lineFindings.
  size_t lineNumber = 0;
  size_t lineCharacters = 0;
  size_t lineFindings = 0;
  bool longLine = false;
  std::string effects;  // ": from character ... on as ...", then ", from ..." for each further piece
  size_t effectCount = 0;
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
bool Lint(const CodePage& codePage, Load load, uint32_t set, SiteRuleFileObserver* observer,
          std::vector<SiteRuleFinding>* findings) {
  std::vector<SiteRuleFinding> found;
  Linter linter(codePage, &found);
  BothObservers both(observer, &linter);
  SiteRuleFileObserver* told = observer ? static_cast<SiteRuleFileObserver*>(&both) : &linter;
  if (!load(set, told)) return false;
  linter.Finish(FirstSiteRule(), set);
  // The lines' findings, then Finish's, each in line order: merged, the lines' first on one line.
  auto byLine = [](const SiteRuleFinding& a, const SiteRuleFinding& b) { return a.line < b.line; };
  if (!std::is_sorted(found.begin(), found.end(), byLine))
    std::inplace_merge(found.begin(), found.begin() + std::ptrdiff_t(linter.LineFindings()), found.end(),
                       byLine);
  if (findings->empty())
    findings->swap(found);
  else
    findings->insert(findings->end(), std::make_move_iterator(found.begin()),
                     std::make_move_iterator(found.end()));
  return true;
}

}  // namespace

bool LintSiteRulesFile(const CodePage& codePage, const char* path, std::vector<SiteRuleFinding>* findings) {
  uint32_t set = NewSiteRuleSet();
  bool read = Lint(
      codePage, [path](uint32_t set, SiteRuleFileObserver* observer) { return LoadSiteRulesFile(path, set, observer); },
      set, nullptr, findings);
  ClearSiteRules(set);
  return read;
}

bool LintSiteRulesText(const CodePage& codePage, const char* text, size_t size,
                       std::vector<SiteRuleFinding>* findings) {
  uint32_t set = NewSiteRuleSet();
  bool read = LintSiteRulesText(codePage, text, size, set, nullptr, findings);
  ClearSiteRules(set);
  return read;
}

bool LintSiteRulesText(const CodePage& codePage, const char* text, size_t size, uint32_t set,
                       SiteRuleFileObserver* observer, std::vector<SiteRuleFinding>* findings) {
  return Lint(
      codePage, [text, size](uint32_t set, SiteRuleFileObserver* observer) {
        return LoadSiteRulesText(text, size, set, observer);
      },
      set, observer, findings);
}
