#include "handoff/TaskListWriter.h"

#include <climits>
#include <cstring>
#include <string_view>

#include "handoff/TaskList.h"

FieldFault CheckTaskListField(const std::string& text, size_t limit) {
  return CheckTaskListField(text.data(), text.size(), limit);
}

FieldFault CheckTaskListField(const char* text, size_t length, size_t limit) {
  if (length > limit) return FieldFault::kOverLimit;
  if (memchr(text, '\0', length)) return FieldFault::kHoldsNul;
  if (std::string_view(text, length).find(kFieldSeparator) != std::string_view::npos)
    return FieldFault::kHoldsSeparator;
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

static void AppendField(std::string* text, const std::string& field) {
  *text += field;
  *text += kFieldSeparator;
}

bool WriteTaskList(const std::string& page, const std::vector<TaskLink>& links, WrittenTaskList* list,
                   FieldFault* pageFault) {
  FieldFault fault = CheckTaskListField(page, kReferringPageLimit);
  if (pageFault) *pageFault = fault;
  if (fault != FieldFault::kNone) return false;

  std::string pairs;
  size_t written = 0;
  size_t leftOut = 0;
  for (const TaskLink& link : links) {
    // ReadCount reads at most INT_MAX; a list never holds more than it says.
    bool fits = !link.url.empty() && CheckTaskListField(link.url, kUrlLimit) == FieldFault::kNone &&
                CheckTaskListField(link.comment, kCommentLimit) == FieldFault::kNone &&
                written < size_t(INT_MAX);
    if (!fits) {
      ++leftOut;
      continue;
    }
    AppendField(&pairs, link.url);
    AppendField(&pairs, link.comment);
    ++written;
  }
  std::string count = std::to_string(written);
  list->text.clear();
  list->text.reserve(page.size() + count.size() + 2 * kFieldSeparatorLength + pairs.size());
  AppendField(&list->text, page);
  AppendField(&list->text, count);
  list->text += pairs;
  list->written = written;
  list->leftOut = leftOut;
  return true;
}
