// A task list read field by field with the hand-off's limits: every field is
// within its limit and holds no separator, and the fields joined again with
// separators give back the text read. A one-link list written from them
// reads back field for field.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "handoff/TaskList.h"

static size_t FieldLimit(size_t index) {
  if (index == 0) return kReferringPageLimit;
  if (index == 1) return kCountLimit;
  return index % 2 == 0 ? kUrlLimit : kCommentLimit;
}

// ASan's strstr check measures the whole rest of the text at every field,
// which makes a long list quadratic; the text here is always terminated.
extern "C" const char* __asan_default_options() { return "intercept_strstr=0"; }

constexpr size_t kLargestLimit = 1023;
static_assert(kReferringPageLimit <= kLargestLimit && kCountLimit <= kLargestLimit &&
                  kUrlLimit <= kLargestLimit && kCommentLimit <= kLargestLimit,
              "every field fits the output");

static bool ReadChecked(const char** cursor, size_t limit, std::string* field) {
  static char output[kLargestLimit + 2];
  memset(output, '#', limit + 2);
  if (!ReadField(cursor, output, limit)) {
    if (output[0] != '#') abort();  // a refused field leaves the output alone
    return false;
  }
  const void* end = memchr(output, '\0', limit + 1);
  if (!end || output[limit + 1] != '#') abort();
  field->assign(output);
  return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string list(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  const char* cursor = list.c_str();
  std::vector<std::string> fields;
  std::string joined;
  std::string field;
  while (true) {
    const char* before = cursor;
    if (!ReadChecked(&cursor, FieldLimit(fields.size()), &field)) {
      if (cursor != before) abort();
      break;
    }
    if (field.size() > FieldLimit(fields.size())) abort();
    if (field.find(kFieldSeparator) != std::string::npos) abort();
    fields.push_back(field);
    joined += field;
    joined += kFieldSeparator;
  }
  if (list.compare(0, joined.size(), joined) != 0) abort();
  if (size_t(cursor - list.c_str()) != joined.size()) abort();

  std::string page = fields.size() > 0 ? fields[0] : "";
  std::string link = fields.size() > 2 ? fields[2] : "";
  std::string comment = fields.size() > 3 ? fields[3] : "";
  char pending[kPendingTaskListSize];
  if (!WritePendingTaskList(pending, page.c_str(), link.c_str(), comment.c_str())) abort();
  const char* reader = pending;
  const std::string expected[] = {page, "1", link, comment};
  for (size_t i = 0; i < 4; ++i) {
    if (!ReadChecked(&reader, FieldLimit(i), &field)) abort();
    if (field != expected[i]) abort();
  }
  if (*reader != '\0') abort();
  return 0;
}
