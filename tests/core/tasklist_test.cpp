#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "handoff/TaskList.h"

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

TEST(WritePendingTaskList, RefusesTextsThatDoNotFitAndKeepsThePreviousList) {
  char list[kPendingTaskListSize];
  ASSERT_TRUE(WritePendingTaskList(list, "P", "L", "T"));
  std::string page(2000, 'p'), link(2074, 'l');  // 4074 characters in all: fits exactly
  ASSERT_TRUE(WritePendingTaskList(list, page.c_str(), link.c_str(), ""));
  EXPECT_EQ(strlen(list), 4095u);
  ASSERT_TRUE(WritePendingTaskList(list, "P", "L", "T"));
  link.push_back('l');  // 4075: one too many
  EXPECT_FALSE(WritePendingTaskList(list, page.c_str(), link.c_str(), ""));
  EXPECT_STREQ(list, "P#@$@#1#@$@#L#@$@#T#@$@#");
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
