// A task list, for example one link from a page:
//   http://site/page#@$@#1#@$@#http://site/a.zip#@$@#Get it#@$@#
// Every field, the last one too, is closed by the separator.
#include "handoff/TaskList.h"

#include <climits>
#include <cstring>

bool ReadField(const char** cursor, char* output, size_t limit) {
  if (!cursor || !*cursor || !output) return false;
  const char* start = *cursor;
  const char* end = strstr(start, kFieldSeparator);
  if (!end) return false;
  size_t length = size_t(end - start);
  // An over-long field is refused whole rather than cut: a link is never altered.
  if (length > limit) return false;
  memcpy(output, start, length);
  output[length] = '\0';
  *cursor = end + kFieldSeparatorLength;
  return true;
}

bool WritePendingTaskList(char* pendingTaskList, const char* pageUrl, const char* linkUrl,
                          const char* comment) {
  const char* parts[] = {pageUrl, "1", linkUrl, comment};
  size_t total = 0;
  size_t lengths[4];
  for (int i = 0; i < 4; ++i) {
    lengths[i] = strlen(parts[i]);
    total += lengths[i] + kFieldSeparatorLength;
  }
  if (total + 1 > kPendingTaskListSize) return false;
  char* out = pendingTaskList;
  for (int i = 0; i < 4; ++i) {
    memcpy(out, parts[i], lengths[i]);
    out += lengths[i];
    memcpy(out, kFieldSeparator, kFieldSeparatorLength);
    out += kFieldSeparatorLength;
  }
  *out = '\0';
  return true;
}

static bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int ReadCount(const char* text) {
  while (IsSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > INT_MAX) value = INT_MAX + 1LL;  // saturate; sign applied below
  }
  if (negative) return value > INT_MAX ? INT_MIN : -int(value);
  return value > INT_MAX ? INT_MAX : int(value);
}
