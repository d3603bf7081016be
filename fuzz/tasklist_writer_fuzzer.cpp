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
#include <string_view>
#include <vector>

#include "handoff/TaskList.h"
#include "handoff/TaskListWriter.h"

static void Check(bool condition) {
  if (!condition) abort();
}

// ASan's strstr check measures the whole rest of the list at every field,
// which makes a long list quadratic; the lists here are always terminated.
extern "C" const char* __asan_default_options() { return "intercept_strstr=0"; }

// The lines of the input, in place.
static std::vector<std::string_view> Lines(const uint8_t* data, size_t size) {
  std::vector<std::string_view> lines;
  const char* text = reinterpret_cast<const char*>(data);
  size_t start = 0;
  while (true) {
    const void* feed = memchr(text + start, '\n', size - start);
    size_t end = feed ? size_t(static_cast<const char*>(feed) - text) : size;
    lines.emplace_back(text + start, end - start);
    if (!feed) return lines;
    start = end + 1;
  }
}

// Room for any field the hand-off reads, and a list to read one from.
static_assert(kReferringPageLimit <= kUrlLimit && kCommentLimit <= kUrlLimit && kCountLimit <= kUrlLimit,
              "one room");
static char field[kUrlLimit + 1];
static std::string single;

// Whether field holds exactly text.
static bool Holds(const std::string& text) {
  return strlen(field) == text.size() && memcmp(field, text.data(), text.size()) == 0;
}

// Whether the reader would give text back unchanged as a field of at most limit bytes.
static bool Carried(const std::string& text, size_t limit) {
  single.assign(text);
  single += kFieldSeparator;
  const char* cursor = single.c_str();
  return ReadField(&cursor, field, limit) && *cursor == '\0' && Holds(text) &&
         text.find('\0') == std::string::npos;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string_view> lines = Lines(data, size);
  const std::string page(lines[0]);
  std::vector<TaskLink> links;
  links.reserve(lines.size() / 2);
  for (size_t i = 1; i + 1 < lines.size(); i += 2)
    links.push_back({std::string(lines[i]), std::string(lines[i + 1])});

  static WrittenTaskList list;  // its room kept from one input to the next
  FieldFault pageFault = FieldFault::kNone;
  bool written = WriteTaskList(page, links, &list, &pageFault);
  Check(written == Carried(page, kReferringPageLimit));
  Check(written == (pageFault == FieldFault::kNone));
  if (!written) return 0;

  std::vector<const TaskLink*> expected;
  expected.reserve(links.size());
  for (const TaskLink& link : links)
    if (!link.url.empty() && Carried(link.url, kUrlLimit) && Carried(link.comment, kCommentLimit))
      expected.push_back(&link);
  Check(list.written == expected.size());
  Check(list.written + list.leftOut == links.size());

  const char* cursor = list.text.c_str();
  Check(list.text.size() == strlen(cursor));
  Check(ReadField(&cursor, field, kReferringPageLimit) && Holds(page));
  Check(ReadField(&cursor, field, kCountLimit));
  Check(ReadCount(field) == int(expected.size()));
  for (const TaskLink* link : expected) {
    Check(ReadField(&cursor, field, kUrlLimit) && Holds(link->url));
    Check(ReadField(&cursor, field, kCommentLimit) && Holds(link->comment));
  }
  Check(*cursor == '\0');
  return 0;
}
