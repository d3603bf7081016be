// "SpecialSite.ini": one section per rule, keys at the very start of a line,
// two characters skipped after the key name, values in double quotes:
//   [Example]
//   PageIncludeOne="example.com/","example.org/"
//   ShowPosition="12,-3"
#include "siterules/SiteRuleFile.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "base/StdioFile.h"

namespace {

// Text mode on Windows, as the download manager reads the file; "t" is no
// mode of standard C, so elsewhere the file opens plainly.
#ifdef _WIN32
constexpr char kReadMode[] = "rt";
#else
constexpr char kReadMode[] = "r";
#endif

// A longer line arrives in pieces, each handled as a line of its own.
constexpr size_t kLineSize = 1024;
constexpr size_t kChunkSize = 8192;
constexpr size_t kPieceLimit = 1024;
constexpr size_t kSkippedAfterKey = 2;

struct TextKey {
  const char* name;
  char* (*field)(SiteRule&);
  size_t limit;
};

constexpr TextKey kTextKeys[] = {
    {"ShowPosition", [](SiteRule& rule) { return rule.ShowPosition; }, kShowPositionLimit},
    {"TakeMethod", [](SiteRule& rule) { return rule.TakeMethod; }, kTakeMethodLimit},
    {"TakeParameter", [](SiteRule& rule) { return rule.TakeParameter; }, kTakeParameterLimit},
    {"NameByComment", [](SiteRule& rule) { return rule.NameByComment; }, kNameByCommentLimit},
};

struct KeyName {
  const char* name;
  size_t length;
};

constexpr std::array<KeyName, kSiteRuleKeyCount> MakeKeyNames() {
  std::array<KeyName, kSiteRuleKeyCount> names = {};
  for (size_t key = 0; key < kSiteRuleKeyCount; ++key) {
    const char* name =
        key < kMatchListCount ? kMatchListFields[key].name : kTextKeys[key - kMatchListCount].name;
    names[key] = {name, std::char_traits<char>::length(name)};
  }
  return names;
}

// Every key's name and its length, in key order: looked up for every line.
constexpr std::array<KeyName, kSiteRuleKeyCount> kKeyNames = MakeKeyNames();

// By a line's first byte: the keys whose name begins with it, bit n for key n.
constexpr std::array<uint16_t, 256> MakeKeysByFirst() {
  std::array<uint16_t, 256> keys = {};
  for (size_t key = 0; key < kSiteRuleKeyCount; ++key)
    keys[static_cast<unsigned char>(kKeyNames[key].name[0])] |= uint16_t(1u << key);
  return keys;
}
constexpr std::array<uint16_t, 256> kKeysByFirst = MakeKeysByFirst();
static_assert(kSiteRuleKeyCount <= 16, "a key's bit in kKeysByFirst");

// The value starts `skip` characters after the key, but never beyond the
// end of the line: a short line must not pick up what a longer one left in the buffer.
const char* AfterKey(const char* line, size_t lineLength, size_t keyLength, size_t skip) {
  size_t start = keyLength + skip;
  return line + (start < lineLength ? start : lineLength);
}

// The entry and its text are one block, freed by FreeMatchList.
void AppendEntry(MatchList* list, const char* text, size_t length) {
  MatchEntry* entry = static_cast<MatchEntry*>(malloc(sizeof(MatchEntry) + length + 1));
  if (!entry) return;
  entry->text = reinterpret_cast<char*>(entry + 1);
  memcpy(entry->text, text, length + 1);
  entry->next = nullptr;
  entry->length = length;
  entry->pairs = SignatureOf(text, length);
  if (list->last)
    list->last->next = entry;
  else
    list->first = entry;
  list->last = entry;
}

// column: where value stands in line, for the observer.
void ParsePieces(const char* value, MatchList* list, SiteRuleFileObserver* observer, size_t column) {
  if (!value || value[0] == '\0') return;
  const char* position = value + 1;  // the opening double quote, not looked at
  char piece[kPieceLimit + 1];
  while (*position != '\0') {
    const char* stop = CopyUntil(piece, position, '"', kPieceLimit);
    size_t length = size_t(stop - position);
    if (length >= 2) AppendEntry(list, piece, length);
    if (observer) observer->OnListPiece(column + size_t(position - value), length, length >= 2);
    if (*stop == '\0') break;
    // Past the quote; a piece cut at the limit goes on from the first character not taken.
    position = *stop == '"' ? stop + 1 : stop;
  }
}

void ApplyKey(SiteRule* rule, size_t key, const char* line, size_t lineLength,
              SiteRuleFileObserver* observer) {
  size_t keyLength = kKeyNames[key].length;
  if (key < kMatchListCount) {
    // A list value is handed over from its opening quote, the second skipped character.
    const char* value = AfterKey(line, lineLength, keyLength, kSkippedAfterKey - 1);
    ParsePieces(value, &(rule->*kMatchListFields[key].list), observer, size_t(value - line));
    return;
  }
  const TextKey& text = kTextKeys[key - kMatchListCount];
  const char* value = AfterKey(line, lineLength, keyLength, kSkippedAfterKey);
  char* field = text.field(*rule);
  const char* stop = CopyUntil(field, value, '"', text.limit);
  if (observer) observer->OnSingleValue(size_t(value - line), field, *stop != '"' && *stop != '\0');
}

// The pieces of a rules text as fgets reads them from a file: at most
// kLineSize - 1 bytes, ending after the first line feed. A file comes in
// through a chunk of the reader's own, so that a file and a text in memory
// take the same path from here on.
class PieceReader {
public:
  PieceReader(const char* text, size_t size) : at(text), end(text + size) {}
  explicit PieceReader(FILE* file) : file(file), at(chunk), end(chunk) {}
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;

  // The next piece into line (kLineSize bytes), terminated; *size counts its
  // bytes, NUL bytes among them. False at the end of the text.
  bool Next(char* line, size_t* size) {
    if (file && size_t(end - at) < kLineSize - 1) Fill();
    if (at == end) return false;
    size_t room = size_t(end - at) < kLineSize - 1 ? size_t(end - at) : kLineSize - 1;
    const char* feed = static_cast<const char*>(memchr(at, '\n', room));
    size_t taken = feed ? size_t(feed - at) + 1 : room;
    memcpy(line, at, taken);
    line[taken] = '\0';
    at += taken;
    *size = taken;
    return true;
  }
  bool Failed() const { return file && ferror(file); }

private:
  // Keeps what is left at the chunk's start and reads on behind it.
  void Fill() {
    if (ended) return;
    size_t left = size_t(end - at);
    memmove(chunk, at, left);
    at = chunk;
    end = chunk + left;
    while (end < chunk + sizeof chunk) {
      size_t got = fread(chunk + (end - chunk), 1, sizeof chunk - size_t(end - chunk), file);
      if (got == 0) {
        ended = true;
        return;
      }
      end += got;
    }
  }

  FILE* file = nullptr;
  bool ended = false;
  const char* at;
  const char* end;
  char chunk[kChunkSize];
};

bool LoadPieces(PieceReader& reader, uint32_t set, SiteRuleFileObserver* observer) {
  SiteRule* rule = nullptr;
  char line[kLineSize];
  size_t read = 0;
  SiteRuleLine seen = {};
  bool lineEnded = true;
  while (reader.Next(line, &read)) {
    size_t length = strlen(line);
    if (observer) {
      seen.continued = !lineEnded;
      if (lineEnded) ++seen.number;
      lineEnded = line[read - 1] == '\n';
      seen.text = line;
      seen.nulByte = read > length;
    }
    if (length < 2) {
      if (observer) {
        seen.length = length;
        seen.read = SiteRuleRead::kSkipped;
        observer->OnLine(seen);
      }
      continue;
    }
    while (length > 1 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
    seen.length = length;

    if (line[0] == '[') {
      AppendSiteRule(rule, set);
      rule = new (std::nothrow) SiteRule;
      if (observer) {
        seen.read = SiteRuleRead::kHeader;
        observer->OnLine(seen);
      }
      if (!rule) continue;
      const char* stop = CopyUntil(rule->name, line + 1, ']', kRuleNameLimit);
      if (observer) observer->OnHeader(rule->name, *stop != ']' && *stop != '\0');
      continue;
    }
    if (!rule) {
      if (observer) {
        seen.read = SiteRuleRead::kBeforeHeader;
        observer->OnLine(seen);
      }
      continue;
    }
    size_t key = FindSiteRuleKey(line);
    if (observer) {
      seen.read = key < kSiteRuleKeyCount ? SiteRuleRead::kKey : SiteRuleRead::kNoKey;
      seen.key = key;
      observer->OnLine(seen);
    }
    if (key < kSiteRuleKeyCount) ApplyKey(rule, key, line, length, observer);
  }
  AppendSiteRule(rule, set);
  return !reader.Failed();
}

}  // namespace

const char* SiteRuleKeyName(size_t key) { return key < kSiteRuleKeyCount ? kKeyNames[key].name : ""; }

size_t SiteRuleKeyLength(size_t key) { return key < kSiteRuleKeyCount ? kKeyNames[key].length : 0; }

size_t SiteRuleKeyLimit(size_t key) {
  if (key < kMatchListCount || key >= kSiteRuleKeyCount) return 0;
  return kTextKeys[key - kMatchListCount].limit;
}

size_t FindSiteRuleKey(const char* line) {
  // The candidates in key order, lowest bit first.
  for (unsigned keys = kKeysByFirst[static_cast<unsigned char>(line[0])]; keys; keys &= keys - 1) {
    size_t key = size_t(__builtin_ctz(keys));
    if (strncmp(line, kKeyNames[key].name, kKeyNames[key].length) == 0) return key;
  }
  return kSiteRuleKeyCount;
}

const char* CopyUntil(char* destination, const char* source, char delimiter, size_t limit) {
  size_t count = strnlen(source, limit);
  const char* stop = static_cast<const char*>(memchr(source, delimiter, count));
  if (stop) count = size_t(stop - source);
  memcpy(destination, source, count);
  destination[count] = '\0';
  return source + count;
}

void ParseMatchList(const char* value, MatchList* list) { ParsePieces(value, list, nullptr, 0); }

bool LoadSiteRulesFile(const char* path, uint32_t set) { return LoadSiteRulesFile(path, set, nullptr); }

bool LoadSiteRulesFile(const char* path, uint32_t set, SiteRuleFileObserver* observer) {
  if (!path) return false;
  StdioFile file(fopen(path, kReadMode));
  if (!file.get()) return false;
  PieceReader reader(file.get());
  return LoadPieces(reader, set, observer);
}

bool LoadSiteRulesText(const char* text, size_t size, uint32_t set, SiteRuleFileObserver* observer) {
  if (!text && size) return false;
  PieceReader reader(text ? text : "", size);
  return LoadPieces(reader, set, observer);
}
