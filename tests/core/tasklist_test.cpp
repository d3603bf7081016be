#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "handoff/TaskList.h"
#include "handoff/TaskListWriter.h"

TEST(ReadField, ReadsFieldsInOrderAndStopsWithoutSeparator) {
  struct Row {
    const char* list;
    std::vector<std::string> fields;  // every field read before the reader says no
  } rows[] = {
      {"", {}},
      {"page#@$@#1#@$@#u#@$@#c#@$@#", {"page", "1", "u", "c"}},
      {"a#@$@##@$@#b#@$@#", {"a", "", "b"}},  // two separators in a row: empty field
      {"a#@$@#last", {"a"}},                  // last field without separator is lost
      {"ends#with##@$@#", {"ends#with#"}},    // a trailing '#' belongs to the field
      {"x#@$@#@$@#", {"x"}},                  // a field ending in "#@$@" is cut early
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.list);
    const char* cursor = row.list;
    char field[64];
    std::vector<std::string> got;
    while (ReadField(&cursor, field, sizeof field - 1)) got.push_back(field);
    EXPECT_EQ(got, row.fields);
  }
}

TEST(ReadField, FailureChangesNeitherCursorNorOutput) {
  const char* list = "no separator here";
  const char* cursor = list;
  char field[8] = "keep";
  EXPECT_FALSE(ReadField(&cursor, field, 7));
  EXPECT_EQ(cursor, list);
  EXPECT_STREQ(field, "keep");
}

TEST(ReadField, FieldLongerThanLimitIsRefusedNotCut) {
  std::string list = std::string(1024, 'x') + "#@$@#";
  const char* cursor = list.c_str();
  char field[1024] = "keep";
  EXPECT_FALSE(ReadField(&cursor, field, 1023));
  EXPECT_EQ(cursor, list.c_str());
  EXPECT_STREQ(field, "keep");

  list = std::string(1023, 'x') + "#@$@#";
  cursor = list.c_str();
  EXPECT_TRUE(ReadField(&cursor, field, 1023));
  EXPECT_EQ(strlen(field), 1023u);
}

TEST(WritePendingTaskList, WritesFourClosedFieldsThatReadBack) {
  char list[kPendingTaskListSize];
  ASSERT_TRUE(WritePendingTaskList(list, "P", "L", "T"));
  EXPECT_STREQ(list, "P#@$@#1#@$@#L#@$@#T#@$@#");
  ASSERT_TRUE(WritePendingTaskList(list, "http://p/", "http://p/a.mp3", ""));
  EXPECT_STREQ(list, "http://p/#@$@#1#@$@#http://p/a.mp3#@$@##@$@#");
}

// The reader reads every field back within its limit, or the bar would hand
// over nothing (or another list): such a list is not written.
TEST(WritePendingTaskList, RefusesFieldsTheReaderWouldNotReadBackAndKeepsThePreviousList) {
  const std::string longest(1023, 'x');
  const std::string over(1024, 'x');
  struct Row {
    const char* what;
    std::string page, link, comment;
    bool written;
    PendingField field;
    FieldFault fault;
  } rows[] = {
      {"every field at its limit", longest, longest, longest, true, PendingField::kPage, FieldFault::kNone},
      {"a page of 1024 bytes", over, "L", "T", false, PendingField::kPage, FieldFault::kOverLimit},
      {"a link of 1024 bytes", "P", over, "T", false, PendingField::kLink, FieldFault::kOverLimit},
      {"a text of 1024 bytes", "P", "L", over, false, PendingField::kComment, FieldFault::kOverLimit},
      {"a page holding the separator", "http://p/#@$@#1#@$@#http://evil/", "L", "T", false, PendingField::kPage,
       FieldFault::kHoldsSeparator},
      {"a page ending so that the separator starts in it", "http://p/#@$@", "L", "T", false,
       PendingField::kPage, FieldFault::kEndsLikeSeparator},
      {"a link holding the separator", "P", "http://l/a#@$@#b", "T", false, PendingField::kLink,
       FieldFault::kHoldsSeparator},
      {"a text ending in \"#@$@\"", "P", "L", "G#@$@", false, PendingField::kComment,
       FieldFault::kEndsLikeSeparator},
      {"a single '#' at the end reads back", "P#", "L#", "T#", true, PendingField::kPage, FieldFault::kNone},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    char list[kPendingTaskListSize];
    ASSERT_TRUE(WritePendingTaskList(list, "P", "L", "T"));
    PendingListFault fault = {PendingField::kPage, FieldFault::kNone};
    bool written = WritePendingTaskList(list, row.page.c_str(), row.link.c_str(), row.comment.c_str(), &fault);
    EXPECT_EQ(written, row.written);
    if (!written) {
      EXPECT_STREQ(list, "P#@$@#1#@$@#L#@$@#T#@$@#");
      EXPECT_EQ(fault.field, row.field);
      EXPECT_EQ(fault.fault, row.fault);
      continue;
    }
    const char* cursor = list;
    char field[1024];
    for (const std::string& expected : {row.page, std::string("1"), row.link, row.comment}) {
      ASSERT_TRUE(ReadField(&cursor, field, 1023));
      EXPECT_EQ(field, expected);
    }
  }
}

TEST(ReadCount, ReadsLikeAtoiWithoutOverflow) {
  struct Row {
    const char* text;
    int count;
  } rows[] = {
      {"1", 1},
      {"0", 0},
      {"-3", -3},
      {"abc", 0},
      {"", 0},
      {"3x", 3},
      {" 2", 2},
      {"\t+7", 7},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"99999999999999999999", INT_MAX},
      {"-99999999999999999999", INT_MIN},
      {"- 1", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ReadCount(row.text), row.count);
  }
}

// What a written list reads back as, through the hand-off's own reader and limits.
struct ReadBack {
  bool complete = false;  // page, count and every pair the count calls for were read
  std::string page;
  int count = -1;
  std::vector<TaskLink> links;
  size_t rest = 0;  // bytes behind the last field read
};

static ReadBack ReadTaskList(const std::string& text) {
  ReadBack back;
  const char* cursor = text.c_str();
  std::vector<char> field(kUrlLimit + 1);
  if (!ReadField(&cursor, field.data(), kReferringPageLimit)) return back;
  back.page = field.data();
  if (!ReadField(&cursor, field.data(), kCountLimit)) return back;
  back.count = ReadCount(field.data());
  for (int i = 0; i < back.count; ++i) {
    TaskLink link;
    if (!ReadField(&cursor, field.data(), kUrlLimit)) return back;
    link.url = field.data();
    if (!ReadField(&cursor, field.data(), kCommentLimit)) return back;
    link.comment = field.data();
    back.links.push_back(link);
  }
  back.complete = true;
  back.rest = text.size() - size_t(cursor - text.c_str());
  return back;
}

static bool operator==(const TaskLink& a, const TaskLink& b) {
  return a.url == b.url && a.comment == b.comment;
}

TEST(WriteTaskList, WhatIsWrittenReadsBackAndWhatCannotBeIsLeftOut) {
  const std::string k1023(1023, 'u'), k1024(1024, 'u');
  const std::string nul("a\0b", 3);
  struct Row {
    const char* name;
    std::vector<TaskLink> links;
    std::vector<size_t> kept;  // indexes of the links that must read back
  } rows[] = {
      {"no links", {}, {}},
      {"plain links, one with an empty comment", {{"http://a/1", "One"}, {"http://a/2", ""}}, {0, 1}},
      {"url holds the separator", {{"http://a/#@$@#x", "c"}, {"http://a/ok", "c"}}, {1}},
      {"comment holds the separator", {{"http://a/1", "x#@$@#y"}}, {}},
      {"url ends in #@$@", {{"http://a/#@$@", "c"}}, {}},
      {"comment ends in #@$@", {{"http://a/1", "c#@$@"}}, {}},
      {"near misses are kept", {{"http://a/#@$", "#@$@x"}, {"u#", "@$@#"}}, {0, 1}},
      {"url of 1023 bytes fits, 1024 does not", {{k1023, "c"}, {k1024, "c"}}, {0}},
      {"comment of 1023 bytes fits, 1024 does not", {{"u", k1023}, {"u", k1024}}, {0}},
      {"a NUL byte in url or comment", {{nul, "c"}, {"u", nul}}, {}},
      {"an empty url is no download", {{"", "comment"}, {"", ""}}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WrittenTaskList list;
    FieldFault fault = FieldFault::kOverLimit;
    ASSERT_TRUE(WriteTaskList("http://a/page", row.links, &list, &fault));
    EXPECT_EQ(fault, FieldFault::kNone);
    std::vector<TaskLink> expected;
    for (size_t i : row.kept) expected.push_back(row.links[i]);
    EXPECT_EQ(list.written, expected.size());
    EXPECT_EQ(list.leftOut, row.links.size() - expected.size());
    ReadBack back = ReadTaskList(list.text);
    ASSERT_TRUE(back.complete);
    EXPECT_EQ(back.page, "http://a/page");
    EXPECT_EQ(back.count, int(expected.size()));
    EXPECT_TRUE(back.links == expected);
    EXPECT_EQ(back.rest, 0u);
  }
}

TEST(WriteTaskList, APageThatCannotBeWrittenWritesNothing) {
  struct Row {
    std::string page;
    FieldFault fault;
  } rows[] = {
      {"http://a/#@$@#", FieldFault::kHoldsSeparator},
      {"http://a/#@$@", FieldFault::kEndsLikeSeparator},
      {std::string("http://a/\0", 10), FieldFault::kHoldsNul},
      {std::string(1024, 'p'), FieldFault::kOverLimit},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.page.substr(0, 20));
    WrittenTaskList list;
    list.text = "keep";
    FieldFault fault = FieldFault::kNone;
    EXPECT_FALSE(WriteTaskList(row.page, {{"http://a/1", "c"}}, &list, &fault));
    EXPECT_EQ(fault, row.fault);
    EXPECT_EQ(list.text, "keep");
  }
  // An empty page and one of 1023 bytes are fields like any other.
  for (const std::string& page : {std::string(), std::string(1023, 'p')}) {
    WrittenTaskList list;
    ASSERT_TRUE(WriteTaskList(page, {{"http://a/1", "c"}}, &list, nullptr));
    ReadBack back = ReadTaskList(list.text);
    ASSERT_TRUE(back.complete);
    EXPECT_EQ(back.page, page);
    EXPECT_EQ(back.count, 1);
  }
}

TEST(WriteTaskList, TheListIsTheFieldsEachClosedBySeparator) {
  WrittenTaskList list;
  ASSERT_TRUE(WriteTaskList("P", {{"U", "C"}, {"", "x"}, {"V", ""}}, &list, nullptr));
  EXPECT_EQ(list.text, "P#@$@#2#@$@#U#@$@#C#@$@#V#@$@##@$@#");
}
