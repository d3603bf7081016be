#include "handoff/TaskListWriter.h"

#include <climits>
#include <cstring>

#include "handoff/TaskList.h"

FieldFault CheckTaskListField(const std::string& text, size_t limit) {
  if (text.size() > limit) return FieldFault::kOverLimit;
  if (memchr(text.data(), '\0', text.size())) return FieldFault::kHoldsNul;
  if (text.find(kFieldSeparator) != std::string::npos) return FieldFault::kHoldsSeparator;
  // The reader takes the first separator at or after the field's start: with
  // the closing one behind it, that must be the closing one.
  std::string closed =
      text.substr(text.size() < kFieldSeparatorLength ? 0 : text.size() - kFieldSeparatorLength);
  size_t tailStart = closed.size();
  closed += kFieldSeparator;
  if (closed.find(kFieldSeparator) != tailStart) return FieldFault::kEndsLikeSeparator;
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
  list->text.clear();
  AppendField(&list->text, page);
  AppendField(&list->text, std::to_string(written));
  list->text += pairs;
  list->written = written;
  list->leftOut = leftOut;
  return true;
}
