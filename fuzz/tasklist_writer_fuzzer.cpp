// A task list written from fuzzed fields: the first line is the page, the
// lines after it URL and comment by turns. Whatever the writer writes reads
// back with the hand-off's reader and limits as the page, a count and
// exactly the links it took, in order, and nothing behind them; it takes
// every link whose fields can be carried, leaves out the rest and refuses
// only a page that cannot.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "handoff/TaskList.h"
#include "handoff/TaskListWriter.h"

static void Check(bool condition) {
  if (!condition) abort();
}

static std::vector<std::string> Lines(const uint8_t* data, size_t size) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(char(data[i]));
  }
  return lines;
}

// Whether the reader would give text back unchanged as a field of at most limit bytes.
static bool Carried(const std::string& text, size_t limit) {
  std::string list = text + kFieldSeparator;
  std::vector<char> field(limit + 1);
  const char* cursor = list.c_str();
  return ReadField(&cursor, field.data(), limit) && *cursor == '\0' && std::string(field.data()) == text &&
         text.find('\0') == std::string::npos;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines = Lines(data, size);
  const std::string& page = lines[0];
  std::vector<TaskLink> links;
  for (size_t i = 1; i + 1 < lines.size(); i += 2) links.push_back({lines[i], lines[i + 1]});

  WrittenTaskList list;
  FieldFault pageFault = FieldFault::kNone;
  bool written = WriteTaskList(page, links, &list, &pageFault);
  Check(written == Carried(page, kReferringPageLimit));
  Check(written == (pageFault == FieldFault::kNone));
  if (!written) return 0;

  std::vector<TaskLink> expected;
  for (const TaskLink& link : links)
    if (!link.url.empty() && Carried(link.url, kUrlLimit) && Carried(link.comment, kCommentLimit))
      expected.push_back(link);
  Check(list.written == expected.size());
  Check(list.written + list.leftOut == links.size());

  const char* cursor = list.text.c_str();
  Check(list.text.size() == strlen(cursor));
  std::vector<char> field(kUrlLimit + 1);
  Check(ReadField(&cursor, field.data(), kReferringPageLimit) && field.data() == page);
  Check(ReadField(&cursor, field.data(), kCountLimit));
  Check(ReadCount(field.data()) == int(expected.size()));
  for (const TaskLink& link : expected) {
    Check(ReadField(&cursor, field.data(), kUrlLimit) && field.data() == link.url);
    Check(ReadField(&cursor, field.data(), kCommentLimit) && field.data() == link.comment);
  }
  Check(*cursor == '\0');
  return 0;
}
