/*
 * Builds the list text from a page and its links: a fault in the page ends the call before list is
 * touched, while a fault in a link costs only that link, which adds to leftOut instead of joining
 * the pairs.
 */
#include "handoff/TaskListWriter.h"

#include <climits>

#include "handoff/TaskList.h"

static void AppendField(std::string* text, const std::string& field) {
  *text += field;
  *text += kFieldSeparator;
}

bool WriteTaskList(const std::string& page, const std::vector<TaskLink>& links, WrittenTaskList* list,
                   FieldFault* pageFault) {
  FieldFault fault = CheckTaskListField(page, kReferringPageLimit);
  if (pageFault) *pageFault = fault;
  if (fault != FieldFault::kNone) return false;

  // The pairs gather apart from the text because the count stands before them and is known only
  // when the loop has ended: of three links with one left out, it is 2.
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
