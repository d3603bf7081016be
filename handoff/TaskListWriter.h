// The writer of a TaskList (handoff/TaskList.h) from a page and its links,
// on the bytes the reader reads: system code page text, as the component
// converts it. Whatever it writes reads back with ReadField and ReadCount as
// exactly the page, the count and the links it wrote. Platform-free.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "handoff/TaskList.h"

struct TaskLink {
  std::string url;
  std::string comment;
};

// The first fault of text as a field of at most limit bytes; kNone when it reads back as it is.
inline FieldFault CheckTaskListField(const std::string& text, size_t limit) {
  return CheckTaskListField(text.data(), text.size(), limit);
}

struct WrittenTaskList {
  std::string text;    // the list, closed by its last separator
  size_t written = 0;  // links in the list: its count
  size_t leftOut = 0;  // links that could not be written faithfully, or had an empty URL
};

// Writes page, count and every link that fits, in order. A link whose URL or
// comment has a fault, or whose URL is empty, is left out and counted as such.
// False when the page itself has a fault (*pageFault says which): nothing is written.
bool WriteTaskList(const std::string& page, const std::vector<TaskLink>& links, WrittenTaskList* list,
                   FieldFault* pageFault);
