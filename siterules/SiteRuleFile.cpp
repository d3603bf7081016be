// "SpecialSite.ini": one section per rule, keys at the very start of a line,
// two characters skipped after the key name, values in double quotes:
//   [Example]
//   PageIncludeOne="example.com/","example.org/"
//   ShowPosition="12,-3"
#include "siterules/SiteRuleFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "component/StdioFile.h"

namespace {

#ifdef _WIN32
constexpr char kReadMode[] = "rt";
#else
constexpr char kReadMode[] = "r";
#endif

// A longer line arrives in pieces, each handled as a line of its own.
constexpr size_t kLineSize = 1024;
constexpr size_t kPieceLimit = 1024;
constexpr size_t kSkippedAfterKey = 2;

struct ListKey {
  const char* name;
  MatchList SiteRule::*list;
};

const ListKey kListKeys[] = {
    {"PageIncludeOne", &SiteRule::PageIncludeOne}, {"PageIncludeAll", &SiteRule::PageIncludeAll},
    {"PageExcludeOne", &SiteRule::PageExcludeOne}, {"PageExcludeAll", &SiteRule::PageExcludeAll},
    {"LinkIncludeOne", &SiteRule::LinkIncludeOne}, {"LinkIncludeAll", &SiteRule::LinkIncludeAll},
    {"LinkExcludeOne", &SiteRule::LinkExcludeOne}, {"LinkExcludeAll", &SiteRule::LinkExcludeAll},
};

struct TextKey {
  const char* name;
  char* (*field)(SiteRule&);
  size_t limit;
};

const TextKey kTextKeys[] = {
    {"ShowPosition", [](SiteRule& rule) { return rule.ShowPosition; }, kShowPositionLimit},
    {"TakeMethod", [](SiteRule& rule) { return rule.TakeMethod; }, kTakeMethodLimit},
    {"TakeParameter", [](SiteRule& rule) { return rule.TakeParameter; }, kTakeParameterLimit},
    {"NameByComment", [](SiteRule& rule) { return rule.NameByComment; }, kNameByCommentLimit},
};

// Length of name when line begins with it, else 0.
size_t KeyLength(const char* line, const char* name) {
  size_t length = strlen(name);
  return strncmp(line, name, length) == 0 ? length : 0;
}

// The value starts `skip` characters after the key, but never beyond the
// end of the line: a short line must not pick up what a longer one left in the buffer.
const char* AfterKey(const char* line, size_t lineLength, size_t keyLength, size_t skip) {
  size_t start = keyLength + skip;
  return line + (start < lineLength ? start : lineLength);
}

void ApplyKeyLine(SiteRule* rule, const char* line, size_t lineLength) {
  for (const ListKey& key : kListKeys) {
    size_t keyLength = KeyLength(line, key.name);
    if (!keyLength) continue;
    // A list value is handed over from its opening quote, the second skipped character.
    ParseMatchList(AfterKey(line, lineLength, keyLength, kSkippedAfterKey - 1), &(rule->*key.list));
    return;
  }
  for (const TextKey& key : kTextKeys) {
    size_t keyLength = KeyLength(line, key.name);
    if (!keyLength) continue;
    CopyUntil(key.field(*rule), AfterKey(line, lineLength, keyLength, kSkippedAfterKey), '"', key.limit);
    return;
  }
}

void AppendEntry(MatchList* list, const char* text, size_t length) {
  MatchEntry* entry = static_cast<MatchEntry*>(malloc(sizeof(MatchEntry)));
  if (!entry) return;
  entry->text = static_cast<char*>(malloc(length + 1));
  if (!entry->text) {
    free(entry);
    return;
  }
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

}  // namespace

const char* CopyUntil(char* destination, const char* source, char delimiter, size_t limit) {
  size_t count = 0;
  while (count < limit && source[count] != '\0' && source[count] != delimiter) {
    destination[count] = source[count];
    ++count;
  }
  destination[count] = '\0';
  return source + count;
}

void ParseMatchList(const char* value, MatchList* list) {
  if (!value || value[0] == '\0') return;
  const char* position = value + 1;  // the opening double quote, not looked at
  char piece[kPieceLimit + 1];
  while (*position != '\0') {
    const char* stop = CopyUntil(piece, position, '"', kPieceLimit);
    size_t length = size_t(stop - position);
    if (length >= 2) AppendEntry(list, piece, length);
    if (*stop == '\0') break;
    // Past the quote; a piece cut at the limit goes on from the first character not taken.
    position = *stop == '"' ? stop + 1 : stop;
  }
}

bool LoadSiteRulesFile(const char* path, uint32_t set) {
  if (!path) return false;
  StdioFile file(fopen(path, kReadMode));
  if (!file.get()) return false;

  SiteRule* rule = nullptr;
  char line[kLineSize];
  while (fgets(line, sizeof line, file.get())) {
    size_t length = strlen(line);
    if (length < 2) continue;
    while (length > 1 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';

    if (line[0] == '[') {
      AppendSiteRule(rule, set);
      rule = new (std::nothrow) SiteRule;
      if (rule) CopyUntil(rule->name, line + 1, ']', kRuleNameLimit);
      continue;
    }
    if (!rule) continue;
    ApplyKeyLine(rule, line, length);
  }
  AppendSiteRule(rule, set);
  return !ferror(file.get());
}
