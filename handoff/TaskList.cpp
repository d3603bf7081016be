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

static bool HoldsSeparator(const char* text, size_t length) {
  const char* end = text + length;
  for (const char* at = text; size_t(end - at) >= kFieldSeparatorLength; ++at) {
    at = static_cast<const char*>(memchr(at, kFieldSeparator[0], size_t(end - at)));
    if (!at || size_t(end - at) < kFieldSeparatorLength) return false;
    if (memcmp(at, kFieldSeparator, kFieldSeparatorLength) == 0) return true;
  }
  return false;
}

FieldFault CheckTaskListField(const char* text, size_t length, size_t limit) {
  if (length > limit) return FieldFault::kOverLimit;
  if (memchr(text, '\0', length)) return FieldFault::kHoldsNul;
  if (HoldsSeparator(text, length)) return FieldFault::kHoldsSeparator;
  // The reader takes the first separator at or after the field's start: with
  // the closing one behind it, that must be the closing one. One that starts
  // inside the text and runs into the closing one begins with the text's last
  // k bytes and goes on with the closing separator's first 5 - k.
  for (size_t k = 1; k < kFieldSeparatorLength && k <= length; ++k)
    if (memcmp(text + length - k, kFieldSeparator, k) == 0 &&
        memcmp(kFieldSeparator + k, kFieldSeparator, kFieldSeparatorLength - k) == 0)
      return FieldFault::kEndsLikeSeparator;
  return FieldFault::kNone;
}

static_assert(kReferringPageLimit + 1 + kUrlLimit + kCommentLimit + 4 * kFieldSeparatorLength <
                  kPendingTaskListSize,
              "four fields within their limits always fit");

bool WritePendingTaskList(char* pendingTaskList, const char* pageUrl, const char* linkUrl, const char* comment,
                          PendingListFault* fault) {
  const char* parts[] = {pageUrl, "1", linkUrl, comment};
  size_t lengths[4];
  for (int i = 0; i < 4; ++i) lengths[i] = strlen(parts[i]);
  const struct {
    PendingField field;
    int part;
    size_t limit;
  } checks[] = {{PendingField::kPage, 0, kReferringPageLimit},
                {PendingField::kLink, 2, kUrlLimit},
                {PendingField::kComment, 3, kCommentLimit}};
  for (const auto& check : checks) {
    FieldFault found = CheckTaskListField(parts[check.part], lengths[check.part], check.limit);
    if (found == FieldFault::kNone) continue;
    if (fault) *fault = {check.field, found};
    return false;
  }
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
