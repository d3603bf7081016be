/*
 * Checks how rules are read from ini-like text, kept in one process-wide list and matched against
 * a page URL and a link URL. Most fixture tests write text to a temporary file, load it as a
 * numbered set, turn the list back into a compact string and compare that string with a table. The
 * same text is also loaded from memory, so the two readers check each other. Because the list
 * outlives a test, it has to be cleared before each new load whose result is compared as a whole.
 * Later tests listen to the reader through an observer, ask which condition failed, and run the
 * lint under several code pages.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/TestCodePages.h"

#include "siterules/ShowPosition.h"
#include "siterules/SiteRuleLint.h"
#include "siterules/SiteRuleFile.h"
#include "siterules/SiteRuleList.h"
#include "siterules/SiteRuleMatch.h"

namespace {

// Builds the file name from the suite and test names, so two tests never write to the same file.
// GoogleTest has a current test only while one is being run; the fixture calls this while it is
// constructed, which falls within that time.
std::string TempPath() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  return testing::TempDir() + "siterules_" + test->test_suite_name() + "_" + test->name() + ".ini";
}

// Joins the entries in list order, so the result shows both order and duplicates. An empty list
// gives an empty string, which DescribeRules uses to leave the key out.
std::string Describe(const MatchList& list) {
  std::string text;
  for (const MatchEntry* entry = list.first; entry; entry = entry->next) {
    if (!text.empty()) text += "|";
    text += entry->text;
  }
  return text;
}

// "[name] Key{entry|entry} Key=value" for each rule (of set, or of every set
// for 0), listing only what is not empty.
std::string DescribeRules(uint32_t set = 0) {
  // Pairs each key name with a pointer to the member that holds its list, so one loop can print
  // all eight. The order here fixes the order in the output, whatever the order in the file was: a
  // row with ShowPosition before PageIncludeOne still expects the list first.
  struct ListField {
    const char* key;
    MatchList SiteRule::*list;
  } lists[] = {
      {"PageIncludeOne", &SiteRule::PageIncludeOne}, {"PageIncludeAll", &SiteRule::PageIncludeAll},
      {"PageExcludeOne", &SiteRule::PageExcludeOne}, {"PageExcludeAll", &SiteRule::PageExcludeAll},
      {"LinkIncludeOne", &SiteRule::LinkIncludeOne}, {"LinkIncludeAll", &SiteRule::LinkIncludeAll},
      {"LinkExcludeOne", &SiteRule::LinkExcludeOne}, {"LinkExcludeAll", &SiteRule::LinkExcludeAll},
  };
  std::string text;
  // Rules follow each other without a separator, so "[a]\n[a]\n" comes out as "[a][a]".
  for (const SiteRule* rule = FirstSiteRule(); rule; rule = rule->next) {
    // 0 can stand for every set because NewSiteRuleSet never hands it out, which a test below
    // checks.
    if (set != 0 && rule->set != set) continue;
    text += std::string("[") + rule->name + "]";
    for (const ListField& field : lists) {
      std::string entries = Describe(rule->*field.list);
      if (!entries.empty()) text += std::string(" ") + field.key + "{" + entries + "}";
    }
    // Single values come after the lists. An empty value is not printed, so a key that is absent
    // and a key with an empty value look the same here.
    const struct {
      const char* key;
      const char* value;
    } texts[] = {{"ShowPosition", rule->ShowPosition},
                 {"TakeMethod", rule->TakeMethod},
                 {"TakeParameter", rule->TakeParameter},
                 {"NameByComment", rule->NameByComment}};
    // A value of one space does count as not empty: "ShowPosition= " in the table below is such a
    // case.
    for (const auto& field : texts)
      if (field.value[0]) text += std::string(" ") + field.key + "=" + field.value;
  }
  return text;
}

// The file is read in chunks of several kilobytes: lines of every length
// across their boundaries, long ones and NUL bytes among them. Read from
// memory, where no chunk ends, the same text must give the same.
std::string ChunkCrossingText() {
  // Gives the same text on each call, so a failure can be repeated. The rule at i = 0 opens the
  // text, so no key line comes before the first header.
  std::string contents;
  for (size_t i = 0; contents.size() < 40000; ++i) {
    std::string n = std::to_string(i);
    // 397 and 2100 share no factor, so the lengths do not repeat within this text. They jump
    // about: i = 5 gives 1985 and i = 6 gives 282, which puts line ends at ever different places
    // and makes some lines longer than the 1023 characters of one piece.
    size_t padding = (i * 397) % 2100;
    if (i % 7 == 0) contents += "[rule" + n + "]\n";
    if (i % 5 == 0) contents += "ShowPosition=\"" + n + "," + n + "\"\n";
    // The NUL is added as a string of one character, since appending a literal would stop at the
    // NUL and leave it out.
    if (i % 11 == 0) contents += "LinkIncludeOne=\"ab" + n + std::string(1, '\0') + "\"\n";
    contents += "PageIncludeOne=\"" + n + std::string(padding, char('a' + i % 26)) + "\",\"x" + n + "\"\n";
  }
  return contents;
}

// Gives each test an empty rule list and a file of its own. The list is global, so tests built on
// this fixture cannot share a process at the same time.
class SiteRules : public testing::Test {
protected:
  // 0 clears every set, including rules left by a test that does not use this fixture.
  void SetUp() override { ClearSiteRules(0); }
  void TearDown() override {
    // Also frees the rules that a test handed to the list and did not clear itself.
    ClearSiteRules(0);
    remove(path.c_str());
  }

  // Writes contents byte for byte and loads them as a new set. The same
  // text read from memory must give the same rules.
  bool Load(const std::string& contents, uint32_t* set = nullptr) {
    // Binary mode keeps "\n" and "\r\n" as given on Windows too; the rows about line ends depend
    // on it.
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    fwrite(contents.data(), 1, contents.size(), file);
    fclose(file);
    // The number is taken and reported before loading, so the caller has it even when the load
    // fails.
    uint32_t newSet = NewSiteRuleSet();
    if (set) *set = newSet;
    if (!LoadSiteRulesFile(path.c_str(), newSet)) return false;
    // The second copy goes into a set of its own behind the first, so the two can be described
    // apart. It uses up a number as well: the sets of two successive Load calls are not
    // consecutive.
    uint32_t fromMemory = NewSiteRuleSet();
    EXPECT_TRUE(LoadSiteRulesText(contents.data(), contents.size(), fromMemory));
    EXPECT_EQ(DescribeRules(fromMemory), DescribeRules(newSet)) << "read from memory";
    // Without this the caller would see each rule twice when it describes the whole list. It also
    // means that every successful Load ends by removing the last records of the list.
    ClearSiteRules(fromMemory);
    return true;
  }

  // Set when the fixture is constructed, once per test, so a test that calls Load several times
  // overwrites the same file.
  const std::string path = TempPath();
};

// Lines are judged with their line feed counted: "[\n" has two characters and is a header with an
// empty name, while a final "[" has one and is passed over. Names and short single values keep 19
// characters.
TEST_F(SiteRules, FileReaderTurnsSectionsIntoRules) {
  struct Row {
    const char* what;
    // Two characters after the key name are passed over without a look. ShowPosition="1,2"
    // therefore starts at the 1. With ShowPosition ="1,2" the space and the '=' are passed over,
    // the value starts at the quote and is empty. In LinkIncludeAllowed="ab" the key
    // LinkIncludeAll matches, "ow" is passed over and "ed=" becomes an entry.
    std::string contents;
    // A list value is split at each quote, and pieces of one character are dropped. "ab","cd"
    // splits into ab, a comma and cd, and the comma falls away. With a space after the comma the
    // separator has two characters and stays as an entry.
    std::string rules;
  } rows[] = {
      {"empty file", "", ""},
      {"no section header", "PageIncludeOne=\"abc\"\nShowPosition=\"1,2\"\n", ""},
      {"key lines before the first header", "LinkIncludeOne=\"ab\"\n[a]\nLinkIncludeOne=\"cd\"\n",
       "[a] LinkIncludeOne{cd}"},
      {"section without keys", "[only]\n", "[only]"},
      {"name cut to 19", "[abcdefghijklmnopqrstuvwxyz]\n", "[abcdefghijklmnopqrs]"},
      {"empty name", "[]\n", "[]"},
      {"header of '[' and its line feed", "[\n", "[]"},
      {"lone '[' at the end, one character", "[a]\n[", "[a]"},
      {"name without ']'", "[open\n", "[open]"},
      {"text after ']' ignored", "[a]tail]\n", "[a]"},
      {"repeated names are rules of their own", "[a]\n[a]\n", "[a][a]"},
      {"regular lists", "[a]\nPageIncludeOne=\"ab.com\",\"cd.org\"\nLinkExcludeAll=\"/x/\"\n",
       "[a] PageIncludeOne{ab.com|cd.org} LinkExcludeAll{/x/}"},
      {"every list key to its own list",
       "[a]\nPageIncludeOne=\"p1\"\nPageIncludeAll=\"p2\"\nPageExcludeOne=\"p3\"\nPageExcludeAll=\"p4\"\n"
       "LinkIncludeOne=\"l1\"\nLinkIncludeAll=\"l2\"\nLinkExcludeOne=\"l3\"\nLinkExcludeAll=\"l4\"\n",
       "[a] PageIncludeOne{p1} PageIncludeAll{p2} PageExcludeOne{p3} PageExcludeAll{p4} LinkIncludeOne{l1} "
       "LinkIncludeAll{l2} LinkExcludeOne{l3} LinkExcludeAll{l4}"},
      {"every single key to its own field",
       "[a]\nShowPosition=\"1,2\"\nTakeMethod=\"get\"\nTakeParameter=\"p=1\"\nNameByComment=\"1\"\n",
       "[a] ShowPosition=1,2 TakeMethod=get TakeParameter=p=1 NameByComment=1"},
      {"one-character pieces dropped", "[a]\nPageIncludeOne=\"x\",\"ab\",\"y\"\n", "[a] PageIncludeOne{ab}"},
      {"only one-character values: empty list", "[a]\nPageIncludeOne=\"x\",\"y\"\n", "[a]"},
      {"two-character separator becomes an entry", "[a]\nPageIncludeOne=\"ab\", \"cd\"\n",
       "[a] PageIncludeOne{ab|, |cd}"},
      {"trailing spaces become an entry", "[a]\nPageIncludeOne=\"ab\"  \n", "[a] PageIncludeOne{ab|  }"},
      {"unclosed quote runs to the end", "[a]\nPageIncludeOne=\"ab\",\"cd\n", "[a] PageIncludeOne{ab|cd}"},
      {"unclosed single value", "[a]\nTakeMethod=\"post\n", "[a] TakeMethod=post"},
      {"list key repeated: entries appended", "[a]\nLinkIncludeOne=\"ab\"\nLinkIncludeOne=\"cd\",\"ab\"\n",
       "[a] LinkIncludeOne{ab|cd|ab}"},
      {"single key repeated: second kept", "[a]\nShowPosition=\"1,2\"\nShowPosition=\"3,4\"\n",
       "[a] ShowPosition=3,4"},
      {"keys belong to the section above", "[a]\nShowPosition=\"1,2\"\n[b]\nShowPosition=\"3,4\"\n",
       "[a] ShowPosition=1,2[b] ShowPosition=3,4"},
      {"single value cut to 19", "[a]\nNameByComment=\"abcdefghijklmnopqrstuvwxyz\"\n",
       "[a] NameByComment=abcdefghijklmnopqrs"},
      {"space before '=': list", "[a]\nPageIncludeOne =\"ab\"\n", "[a] PageIncludeOne{ab}"},
      {"space on each side of '=': list", "[a]\nPageIncludeOne = \"ab\",\"cd\"\n",
       "[a] PageIncludeOne{ab|cd}"},
      {"space before '=': single", "[a]\nShowPosition =\"1,2\"\n", "[a]"},
      {"space on each side of '=': single", "[a]\nShowPosition = \"1,2\"\n", "[a] ShowPosition= "},
      {"two skipped characters unexamined", "[a]\nTakeMethodxyget\"\n", "[a] TakeMethod=get"},
      {"key matched by prefix", "[a]\nLinkIncludeAllowed=\"ab\"\n", "[a] LinkIncludeAll{ed=|ab}"},
      {"keys in other letter case ignored",
       "[a]\npageincludeone=\"ab\"\nSHOWPOSITION=\"1,2\"\nShowposition=\"1,2\"\n", "[a]"},
      {"indented keys and comments ignored", "[a]\n PageIncludeOne=\"ab\"\n;ShowPosition=\"1,2\"\n", "[a]"},
      {"indented header is no header", "[a]\n [b]\n", "[a]"},
      {"CR LF line ends", "[a]\r\nShowPosition=\"1,2\"\r\nPageIncludeOne=\"ab\"\r\r\n",
       "[a] PageIncludeOne{ab} ShowPosition=1,2"},
      {"last line without line feed", "[a]\nLinkIncludeOne=\"ab\"", "[a] LinkIncludeOne{ab}"},
      {"blank lines", "\n\n[a]\n\nShowPosition=\"1\"\n\n", "[a] ShowPosition=1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // SetUp runs once per test, not once per row, so the rules of earlier rows would pile up
    // without this.
    ClearSiteRules(0);
    ASSERT_TRUE(Load(row.contents));
    EXPECT_EQ(DescribeRules(), row.rules);
  }
}

// The buffer still holds the longer line before: a value must not be taken from it.
TEST_F(SiteRules, KeyLineEndingWithinTheSkippedCharactersHasAnEmptyValue) {
  struct Row {
    const char* key;
    const char* after;  // what follows the key name on the short line
  } rows[] = {
      {"PageIncludeOne", ""},  {"PageIncludeOne", "="},   {"PageIncludeOne", "=\""}, {"LinkExcludeAll", ""},
      {"LinkExcludeAll", "="}, {"LinkExcludeAll", "=\""}, {"ShowPosition", ""},      {"ShowPosition", "="},
      {"ShowPosition", "=\""}, {"TakeParameter", ""},     {"TakeParameter", "="},    {"TakeParameter", "=\""},
  };
  for (const Row& row : rows) {
    std::string key = row.key;
    SCOPED_TRACE(key + row.after);
    ClearSiteRules(0);
    // Every list key in the table has Include or Exclude in its name, and no single key has.
    bool list = key.find("Include") != std::string::npos || key.find("Exclude") != std::string::npos;
    // Two characters past a bare ShowPosition is index 14, which in this longer line is the 's' of
    // stale. A reader that steps over the end of the short line would pick up the old value there.
    std::string longer = key + "=\"stale\",\"value\"";
    std::string contents = "[a]\n" + longer + "\n" + key + row.after + "\n";
    ASSERT_TRUE(Load(contents));
    // The two kinds of key differ on the second line. A list appends, so an empty value leaves the
    // first two entries and a stale read would double them. A single value is replaced, so the
    // empty one wipes out the first.
    std::string kept = list ? "[a] " + key + "{stale|value}" : "[a]";
    EXPECT_EQ(DescribeRules(), kept);
    // The same at the end of the file, without a line feed.
    ClearSiteRules(0);
    ASSERT_TRUE(Load("[a]\n" + longer + "\n" + key + row.after));
    EXPECT_EQ(DescribeRules(), kept);
  }
}

TEST_F(SiteRules, LongLineArrivesInPiecesJudgedEachOnItsOwn) {
  // 1500 characters: 1023, then 477 that begin a header of their own.
  std::string line = "PageIncludeOne=\"" + std::string(1023 - 16, 'x') + "[" + std::string(476, 'y');
  // Guards the arithmetic: 16 characters for the key, '=' and quote plus 1007 x fill the first
  // piece of 1023, then '[' and 476 y make the second of 477. If the sum were off, '[' would not
  // start a piece and the test would prove nothing.
  ASSERT_EQ(line.size(), 1500u);
  ASSERT_TRUE(Load("[a]\n" + line + "\n"));
  // The first value has no closing quote and ends with its piece, giving 1007 x. The second piece
  // starts with '[', so it opens a new rule whose name is cut to 19.
  EXPECT_EQ(DescribeRules(),
            "[a] PageIncludeOne{" + std::string(1007, 'x') + "}[" + std::string(19, 'y') + "]");

  // A key at the start of the second piece applies; the first piece's value is cut where the piece ends.
  ClearSiteRules(0);
  line = "TakeParameter=\"" + std::string(1023 - 15, 'p') + "ShowPosition=\"7,8\"" + std::string(459, ' ');
  // Here 15 + 1008 fill the first piece; the 18 characters of the ShowPosition assignment and 459
  // spaces fill the second.
  ASSERT_EQ(line.size(), 1500u);
  ASSERT_TRUE(Load("[a]\n" + line + "\n"));
  // TakeParameter keeps all 1008 characters, so it is not under the limit of 19 that applies to
  // NameByComment.
  EXPECT_EQ(DescribeRules(), "[a] ShowPosition=7,8 TakeParameter=" + std::string(1008, 'p'));
}

TEST_F(SiteRules, FileReadInChunksGivesWhatTheSameTextGivesFromMemory) {
  // The comparison itself is made inside Load.
  ASSERT_TRUE(Load(ChunkCrossingText()));
  // Two empty results would also be equal, so this makes sure that there was something to compare.
  EXPECT_NE(DescribeRules(), "");
}

TEST_F(SiteRules, MissingFileAddsNothingAndKeepsTheList) {
  ASSERT_TRUE(Load("[kept]\n"));
  std::string missing = testing::TempDir() + "siterules_no_such_file.ini";
  // Removes a file that an earlier run or another program may have left under this name.
  remove(missing.c_str());
  // A load that fails must leave the rules of other sets alone; the set number taken for it simply
  // stays unused.
  EXPECT_FALSE(LoadSiteRulesFile(missing.c_str(), NewSiteRuleSet()));
  EXPECT_FALSE(LoadSiteRulesFile(nullptr, NewSiteRuleSet()));
  EXPECT_EQ(DescribeRules(), "[kept]");
}

// The result points to where copying stopped in the source: at the delimiter, at the terminator or
// at the limit. For "abcdef" with limit 3 it points at the 'd', so a caller can go on from there.
// The limit does not count the terminator, so the destination needs limit + 1 bytes, and even
// limit 0 writes one.
TEST(CopyUntil, StopsAtDelimiterEndOrLimitAndAlwaysTerminates) {
  struct Row {
    const char* source;
    size_t limit;
    const char* copied;
    size_t stop;
  } rows[] = {
      {"", 5, "", 0},       {"abc\"def", 10, "abc", 3}, {"abc", 10, "abc", 3}, {"abcdef", 3, "abc", 3},
      {"abc", 3, "abc", 3}, {"ab", 0, "", 0},           {"\"x", 5, "", 0},     {"ab\"", 2, "ab", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    char destination[16];
    // Fills the buffer with something other than zero, so that a forgotten terminator is not
    // hidden by a zero byte already there.
    memset(destination, '#', sizeof destination);
    const char* stop = CopyUntil(destination, row.source, '"', row.limit);
    EXPECT_STREQ(destination, row.copied);
    EXPECT_EQ(size_t(stop - row.source), row.stop);
  }
}

TEST(ParseMatchList, ReadsNothingBeyondTheValue) {
  // Values in buffers of their exact size, so a read past the terminator shows.
  struct Row {
    const char* value;
    const char* entries;
  } rows[] = {
      {"", ""},
      {"\"", ""},
      {"\"a", ""},
      {"\"ab", "ab"},
      {"\"ab\"", "ab"},
      {"\"ab\"\"", "ab"},
      {"=\"ab\",\"cd\"", "ab|cd"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    // The terminator is counted in, and the heap block ends right after it. That lets a memory
    // checker catch a read of even one byte too many.
    size_t size = strlen(row.value) + 1;
    char* value = static_cast<char*>(malloc(size));
    memcpy(value, row.value, size);
    MatchList list;
    ParseMatchList(value, &list);
    EXPECT_EQ(Describe(list), row.entries);
    FreeMatchList(&list);
    // Freeing must also reset both ends, so that the list is empty again and does not point at
    // freed entries.
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    free(value);
  }
}

// A piece longer than 1024 characters is split, and the rest becomes the next entry. The rest here
// is "bc", long enough not to be dropped as a one-character piece. Lines from a file arrive in
// pieces of 1023, so this length is reached by calling the parser directly.
TEST(ParseMatchList, PieceBeyondTheLimitLosesNoCharacter) {
  std::string value = "\"" + std::string(1024, 'a') + "bc\"";
  MatchList list;
  ParseMatchList(value.c_str(), &list);
  EXPECT_EQ(Describe(list), std::string(1024, 'a') + "|bc");
  FreeMatchList(&list);
}

TEST(ContainsTests, AnswerAsTheirNamesSay) {
  struct Row {
    const char* value;  // as after a list key's '='
    const char* text;
    // For a list with entries, none is the opposite of any and notAll the opposite of all. With ab
    // and cd against "xxcd", any and notAll are true, all and none are false. An empty list breaks
    // that pairing: all four are true, so a key that is absent from a rule never stands in its
    // way.
    bool any, all, none, notAll;
  } rows[] = {
      {"", "anything", true, true, true, true},  // empty list: every test holds
      {"", "", true, true, true, true},
      {"\"ab\",\"cd\"", "xxabxxcdxx", true, true, false, false},
      {"\"ab\",\"cd\"", "xxcd", true, false, false, true},
      {"\"ab\",\"cd\"", "xxab", true, false, false, true},
      {"\"ab\",\"cd\"", "xx", false, false, true, true},
      {"\"ab\",\"cd\"", "", false, false, true, true},
      {"\"AB\"", "ab", false, false, true, true},  // byte for byte
      {"\"ab\"", "a", false, false, true, true},
      {"\"aab\"", "aaab", true, true, false, false},  // found after a false start
      {"\"abc\"", "ab", false, false, true, true},
      {"\"ab\",\"ab\"", "ab", true, true, false, false},
      {"\"\xb0\xa1\"", "x\xb0\xa1y", true, true, false, false},  // bytes above 127
      {"\"\xb0\xa1\"", "x\xa1\xb0y", false, false, true, true},
  };
  // In the "aab" row the match fails at the third character of "aaab" and must be tried again from
  // the second; going on from the point of failure would miss it.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.value) + " in " + row.text);
    MatchList list;
    ParseMatchList(row.value, &list);
    EXPECT_EQ(ContainsAny(row.text, list), row.any);
    EXPECT_EQ(ContainsAll(row.text, list), row.all);
    EXPECT_EQ(ContainsNone(row.text, list), row.none);
    EXPECT_EQ(ContainsNotAll(row.text, list), row.notAll);
    FreeMatchList(&list);
  }
}

TEST_F(SiteRules, EachConditionTestsItsOwnUrl) {
  struct Row {
    const char* keys;
    const char* page;
    const char* link;
    // Many refusing rows have the entries in the other URL. PageIncludeOne with ab and cd must
    // refuse page "x" although the link contains both, so a test that looked at the wrong URL
    // would give the opposite answer.
    bool admitted;
  } rows[] = {
      {"", "http://any/", "http://any/x.zip", true},
      {"", "p", "", true},
      {"PageIncludeOne=\"ab\",\"cd\"", "http://cd/", "x", true},
      {"PageIncludeOne=\"ab\",\"cd\"", "x", "http://ab/cd", false},
      {"PageIncludeAll=\"ab\",\"cd\"", "http://ab/cd", "x", true},
      {"PageIncludeAll=\"ab\",\"cd\"", "http://ab/", "http://ab/cd", false},
      {"PageExcludeOne=\"ab\",\"cd\"", "x", "http://ab/", true},
      {"PageExcludeOne=\"ab\",\"cd\"", "http://cd/", "x", false},
      {"PageExcludeAll=\"ab\",\"cd\"", "http://ab/", "http://ab/cd", true},
      {"PageExcludeAll=\"ab\",\"cd\"", "http://ab/cd", "x", false},
      {"LinkIncludeOne=\"ab\",\"cd\"", "x", "http://cd/", true},
      {"LinkIncludeOne=\"ab\",\"cd\"", "http://ab/cd", "x", false},
      {"LinkIncludeAll=\"ab\",\"cd\"", "x", "http://ab/cd", true},
      {"LinkIncludeAll=\"ab\",\"cd\"", "http://ab/cd", "http://ab/", false},
      {"LinkExcludeOne=\"ab\",\"cd\"", "http://ab/", "x", true},
      {"LinkExcludeOne=\"ab\",\"cd\"", "x", "http://cd/", false},
      {"LinkExcludeAll=\"ab\",\"cd\"", "http://ab/cd", "http://ab/", true},
      {"LinkExcludeAll=\"ab\",\"cd\"", "x", "http://ab/cd", false},
      // Link URLs come in lower case: a capital letter in a link entry never occurs.
      {"LinkIncludeOne=\"Ab\"", "x", "http://ab/", false},
      {"LinkIncludeAll=\"Ab\",\"ab\"", "x", "http://ab/", false},
      {"LinkExcludeOne=\"Ab\"", "x", "http://ab/", true},
      {"LinkExcludeAll=\"Ab\",\"ab\"", "x", "http://ab/", true},
      {"PageIncludeOne=\"Ab\"", "http://Ab/", "x", true},
      {"PageIncludeOne=\"Ab\"", "http://ab/", "x", false},
      // An empty link URL contains no entry.
      {"LinkIncludeOne=\"ab\"", "x", "", false},
      {"LinkIncludeAll=\"ab\"", "x", "", false},
      {"LinkExcludeOne=\"ab\"", "x", "", true},
      {"LinkExcludeAll=\"ab\"", "x", "", true},
      // Every condition must hold.
      {"PageIncludeOne=\"ab\"\nLinkIncludeOne=\"zip\"", "http://ab/", "http://ab/a.zip", true},
      {"PageIncludeOne=\"ab\"\nLinkIncludeOne=\"zip\"", "http://ab/", "http://ab/a.rar", false},
      {"PageIncludeOne=\"ab\"\nLinkExcludeOne=\"zip\"", "http://xy/", "http://ab/a.rar", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.keys) + " | " + row.page + " | " + row.link);
    ClearSiteRules(0);
    // The keys go under one header, so a row with two keys tests two conditions of the same rule.
    // With no keys the rule has no conditions and admits everything.
    ASSERT_TRUE(Load(std::string("[r]\n") + row.keys + "\n"));
    int32_t x = 5, y = 5;
    // Only admission is tested here. None of the rules has a ShowPosition, and a rule is admitted
    // all the same.
    EXPECT_EQ(LookupShowPosition(row.page, row.link, &x, &y), row.admitted);
  }
}

TEST_F(SiteRules, NoRuleNoUrlNoMatch) {
  int32_t x = 5, y = 5;
  EXPECT_FALSE(LookupShowPosition("http://p/", "http://p/a", &x, &y));  // no rules at all
  // This rule has no conditions, so the refusals below can only come from the null URL.
  ASSERT_TRUE(Load("[all]\nShowPosition=\"1,2\"\n"));
  EXPECT_FALSE(LookupShowPosition(nullptr, "http://p/a", &x, &y));
  EXPECT_FALSE(LookupShowPosition("http://p/", nullptr, &x, &y));
  // The offsets still hold the 5 they started with, so a caller can put defaults in them before
  // asking.
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
}

TEST_F(SiteRules, FirstMatchingRuleDecides) {
  // The order of the sections is the point: the first link satisfies [music], [site] and [rest]
  // alike, and [music] wins because it stands first. [rest] has no conditions and catches what is
  // left over.
  ASSERT_TRUE(Load(
      "[music]\nLinkIncludeOne=\".mp3\"\nShowPosition=\"1,1\"\nTakeMethod=\"m1\"\n"
      "[site]\nPageIncludeOne=\"example\"\nShowPosition=\"2,2\"\nTakeMethod=\"m2\"\nTakeParameter=\"tp\"\n"
      "NameByComment=\"1\"\n"
      "[rest]\nShowPosition=\"3,3\"\n"));
  struct Row {
    const char* page;
    const char* link;
    int32_t x, y;
    const char* takeMethod;
  } rows[] = {
      {"http://example.com/", "http://example.com/a.mp3", 1, 1, "m1"},
      {"http://example.com/", "http://example.com/a.zip", 2, 2, "m2"},
      {"http://other.com/", "http://other.com/a.zip", 3, 3, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.link);
    int32_t x = 5, y = 5;
    ASSERT_TRUE(LookupShowPosition(row.page, row.link, &x, &y));
    EXPECT_EQ(x, row.x);
    EXPECT_EQ(y, row.y);
    // No size is passed to the call, so the buffers must hold the longest stored value. 20 leaves
    // room for 19 characters and the terminator; takeParameter is larger because that value may be
    // much longer.
    char showPosition[20], takeMethod[20], takeParameter[1024], nameByComment[20];
    ASSERT_TRUE(MatchSiteRule(row.page, row.link, showPosition, takeMethod, takeParameter, nameByComment));
    // In the third row [rest] has no TakeMethod, so a match writes an empty string instead of
    // leaving the buffer alone.
    EXPECT_STREQ(takeMethod, row.takeMethod);
  }
  // The link "x" fails [music], so [site] decides and its remaining fields can be checked.
  char showPosition[20], takeMethod[20], takeParameter[1024], nameByComment[20];
  ASSERT_TRUE(
      MatchSiteRule("http://example.com/", "x", showPosition, takeMethod, takeParameter, nameByComment));
  EXPECT_STREQ(showPosition, "2,2");
  EXPECT_STREQ(takeParameter, "tp");
  EXPECT_STREQ(nameByComment, "1");
}

TEST_F(SiteRules, NoMatchLeavesBuffersAndOffsetsUntouched) {
  ASSERT_TRUE(Load("[r]\nLinkIncludeOne=\"never\"\nShowPosition=\"1,1\"\n"));
  // Recognisable contents, so that a write shows. Unlike a match on a rule with empty values, a
  // failed match must not even empty the buffers.
  char showPosition[20] = "sp", takeMethod[20] = "tm", takeParameter[1024] = "tp", nameByComment[20] = "nc";
  EXPECT_FALSE(MatchSiteRule("p", "l", showPosition, takeMethod, takeParameter, nameByComment));
  EXPECT_STREQ(showPosition, "sp");
  EXPECT_STREQ(takeMethod, "tm");
  EXPECT_STREQ(takeParameter, "tp");
  EXPECT_STREQ(nameByComment, "nc");
  int32_t x = 5, y = 5;
  EXPECT_FALSE(LookupShowPosition("p", "l", &x, &y));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
}

TEST(ReadShowPosition, ReadsLikePercentDCommaPercentD) {
  // An integer that cannot be read leaves its variable as it was, and reading stops there.
  // "0x10,2" gives x = 0, because the number ends at the 'x' and no comma follows, so y stays 5.
  // Numbers out of range are clamped, where scanf would leave the result undefined.
  struct Row {
    const char* text;
    int32_t x, y;  // starting from 5 and 5
  } rows[] = {
      {"", 5, 5},
      {"12,-3", 12, -3},
      {"7", 7, 5},
      {"7,", 7, 5},
      {"7 ,8", 7, 5},  // the comma must follow the first integer directly
      {"7, 8", 7, 8},  // white space before an integer is skipped
      {" \t7,\n8", 7, 8},
      {"-4,-9", -4, -9},
      {"+4,+9", 4, 9},
      {"0,0", 0, 0},
      {"3,4 and more", 3, 4},
      {"3x,4", 3, 5},
      {",4", 5, 5},
      {"x", 5, 5},
      {"-", 5, 5},
      {"- 3,4", 5, 5},
      {"3,-", 3, 5},
      {"3,+ 4", 3, 5},
      {"0x10,2", 0, 5},
      {"2147483647,-2147483648", INT32_MAX, INT32_MIN},
      {"2147483648,-2147483649", INT32_MAX, INT32_MIN},  // clamped
      {"99999999999999999999,1", INT32_MAX, 1},
      {"1,-99999999999999999", 1, INT32_MIN},
      {"0000000000000000012,3", 12, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    int32_t x = 5, y = 5;
    // The size includes the terminator, as it would for a whole character array.
    ReadShowPosition(row.text, strlen(row.text) + 1, &x, &y);
    EXPECT_EQ(x, row.x);
    EXPECT_EQ(y, row.y);
  }
}

TEST(ReadShowPosition, ReadsNoFurtherThanItsSize) {
  const char text[] = {'1', '2', ',', '3', '4'};  // no terminator
  int32_t x = 5, y = 5;
  // Size 4 takes in '1', '2', ',' and '3', so y is 3. Reading one byte more would give 34.
  ReadShowPosition(text, 4, &x, &y);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 3);
}

TEST_F(SiteRules, AdmittedRuleGivesItsPosition) {
  struct Row {
    const char* rule;
    int32_t x, y;
  } rows[] = {
      {"[r]\n", 5, 5},
      {"[r]\nShowPosition=\"12,-3\"\n", 12, -3},
      {"[r]\nShowPosition=\"20\"\n", 20, 5},
      {"[r]\nShowPosition=\"left\"\n", 5, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rule);
    ClearSiteRules(0);
    ASSERT_TRUE(Load(row.rule));
    int32_t x = 5, y = 5;
    EXPECT_TRUE(LookupShowPosition("http://p/", "http://p/a", &x, &y));
    EXPECT_EQ(x, row.x);
    EXPECT_EQ(y, row.y);
  }
}

// 0 means every set to ClearSiteRules, so a set with that number could not be cleared alone. Only
// the order of the numbers is checked, since earlier tests in the same process may have used some.
TEST(NewSiteRuleSet, IncreasesAndIsNeverZero) {
  uint32_t first = NewSiteRuleSet();
  uint32_t second = NewSiteRuleSet();
  EXPECT_NE(first, 0u);
  EXPECT_GT(second, first);
}

TEST_F(SiteRules, ClearingOneSetLeavesTheOthers) {
  uint32_t a = 0, b = 0;
  ASSERT_TRUE(Load("[a1]\nShowPosition=\"1,1\"\n[a2]\n", &a));
  ASSERT_TRUE(Load("[b1]\nShowPosition=\"2,2\"\n", &b));
  // Sets stand in the list in the order they were loaded, and rules within a set in the order of
  // the file.
  EXPECT_EQ(DescribeRules(), "[a1] ShowPosition=1,1[a2][b1] ShowPosition=2,2");
  int32_t x = 5, y = 5;
  ASSERT_TRUE(LookupShowPosition("p", "l", &x, &y));
  EXPECT_EQ(x, 1);  // the earliest set decides

  ClearSiteRules(a);
  EXPECT_EQ(DescribeRules(), "[b1] ShowPosition=2,2");
  // The rule [b1] was there all along but hidden behind [a1], which has no conditions and so
  // matched first.
  ASSERT_TRUE(LookupShowPosition("p", "l", &x, &y));
  EXPECT_EQ(x, 2);

  ClearSiteRules(a);  // again: nothing of it is left
  EXPECT_EQ(DescribeRules(), "[b1] ShowPosition=2,2");

  ClearSiteRules(0);
  EXPECT_EQ(FirstSiteRule(), nullptr);
  EXPECT_FALSE(LookupShowPosition("p", "l", &x, &y));
}

TEST_F(SiteRules, AppendingAfterAClearKeepsTheOrder) {
  uint32_t a = 0, b = 0, c = 0;
  ASSERT_TRUE(Load("[a]\n", &a));
  ASSERT_TRUE(Load("[b1]\n[b2]\n", &b));
  ClearSiteRules(b);  // the last records go: the end of the list moves back
  // If the end of the list still pointed at the freed [b2], this append would write into freed
  // memory and [c] would be missing from the list.
  ASSERT_TRUE(Load("[c]\n", &c));
  EXPECT_EQ(DescribeRules(), "[a][c]");
  ClearSiteRules(a);  // the first record goes
  // The start has moved on to [c] while the end stayed, so [d] must still come after it.
  ASSERT_TRUE(Load("[d]\n"));
  EXPECT_EQ(DescribeRules(), "[c][d]");
  ClearSiteRules(0);
  // After a full clear both ends must be reset, so that the next rule becomes the first.
  ASSERT_TRUE(Load("[e]\n"));
  EXPECT_EQ(DescribeRules(), "[e]");
}

TEST_F(SiteRules, AppendSiteRuleTakesRecordsOverInOrder) {
  uint32_t set = NewSiteRuleSet();
  for (const char* name : {"one", "two", "three"}) {
    // Made with new and never deleted here: AppendSiteRule takes the record over, and clearing the
    // set ends its life. The caller must not free it or append it twice.
    SiteRule* rule = new SiteRule;
    strcpy(rule->name, name);
    AppendSiteRule(rule, set);
  }
  // Appending null is allowed and changes nothing.
  AppendSiteRule(nullptr, set);
  EXPECT_EQ(DescribeRules(), "[one][two][three]");
  // The set number is written by AppendSiteRule; the test never fills it in.
  EXPECT_EQ(FirstSiteRule()->set, set);
}

// What the reader tells an observer, one line of text per piece:
// "<line>[+ when continued] <read>[ key]" and what that piece gave.
class Transcript : public SiteRuleFileObserver {
public:
  // Comes first for each piece and is the only call that starts a new line of text. The other
  // calls add to that line, so their order shows in the transcript.
  void OnLine(const SiteRuleLine& line) override {
    // Indexed by the numeric value of SiteRuleRead, so these words must stay in the order of that
    // enum.
    static const char* const kReads[] = {"skipped", "header", "before", "key", "nokey"};
    if (!text.empty()) text += "\n";
    text += std::to_string(line.number) + (line.continued ? "+ " : " ") + kReads[int(line.read)];
    // The key is looked at only when the piece was read as one.
    if (line.read == SiteRuleRead::kKey) text += std::string(" ") + SiteRuleKeyName(line.key);
    if (line.nulByte) text += " nul";
    // With a NUL in the line, the length reported is that of the text before it, which is why
    // strlen must agree.
    if (line.read != SiteRuleRead::kSkipped) {
      EXPECT_EQ(strlen(line.text), line.length);
    }
  }
  void OnHeader(const char* name, bool cut) override {
    text += std::string(" [") + name + "]" + (cut ? " cut" : "");
  }
  // Dropped pieces are reported too, marked '-', so the transcript accounts for separators as well
  // as entries.
  void OnListPiece(size_t column, size_t length, bool kept) override {
    text += " " + std::to_string(column) + ":" + std::to_string(length) + (kept ? "+" : "-");
  }
  void OnSingleValue(size_t column, const char* stored, bool cut) override {
    text += " " + std::to_string(column) + "=" + stored + (cut ? " cut" : "");
  }

  std::string text;
};

// Loads the same text through each reader, with and without an observer, and insists that neither
// the rules nor the transcript differ.
class SiteRuleObserving : public SiteRules {
protected:
  // Loads contents twice, once with an observer: the rules must come out the same.
  std::string Observe(const std::string& contents) {
    ClearSiteRules(0);
    // EXPECT is used throughout because ASSERT returns without a value and does not compile in a
    // function that returns a string.
    EXPECT_TRUE(Load(contents));
    std::string unobserved = DescribeRules();
    ClearSiteRules(0);
    Transcript transcript;
    // Reads the file that Load has just written and that stays in place until TearDown.
    EXPECT_TRUE(LoadSiteRulesFile(path.c_str(), NewSiteRuleSet(), &transcript));
    EXPECT_EQ(DescribeRules(), unobserved);
    // The description covers every set, so the rules of the file must go before those from memory
    // come in.
    ClearSiteRules(0);
    Transcript fromMemory;
    EXPECT_TRUE(LoadSiteRulesText(contents.data(), contents.size(), NewSiteRuleSet(), &fromMemory));
    EXPECT_EQ(DescribeRules(), unobserved);
    EXPECT_EQ(fromMemory.text, transcript.text) << "read from memory";
    return transcript.text;
  }
};

TEST_F(SiteRuleObserving, ObserverHearsWhatTheReaderDidWithEachPiece) {
  struct Row {
    const char* what;
    std::string contents;
    // Columns count from 0. The key, '=' and quote of PageIncludeOne take 0 to 15, so ab is
    // "16:2+", the comma "19:1-", c "21:1-", the comma with its space "23:2+", de "26:2+" and the
    // two trailing spaces "29:2+". A value of exactly 19 characters is not reported as cut; one of
    // 26 is.
    std::string transcript;
  } rows[] = {
      {"before the first header, headers, a cut name",
       "ShowPosition=\"1,2\"\n[a]\n[abcdefghijklmnopqrstuvwxyz]\n[open\n[]\n",
       "1 before\n2 header [a]\n3 header [abcdefghijklmnopqrs] cut\n4 header [open]\n5 header []"},
      {"list pieces kept and dropped, at their columns", "[a]\nPageIncludeOne=\"ab\",\"c\", \"de\"  \n",
       "1 header [a]\n2 key PageIncludeOne 16:2+ 19:1- 21:1- 23:2+ 26:2+ 29:2+"},
      {"list with one space each side of '='", "[a]\nLinkExcludeAll = \"ab\"\n",
       "1 header [a]\n2 key LinkExcludeAll 16:1- 18:2+"},
      {"empty list value", "[a]\nLinkIncludeOne=\n", "1 header [a]\n2 key LinkIncludeOne"},
      {"single values: stored, spaced, cut, unclosed",
       "[a]\nShowPosition=\"1,2\"\nShowPosition = \"1,2\"\nNameByComment=\"abcdefghijklmnopqrstuvwxyz\"\n"
       "TakeMethod=\"post\nTakeMethod=\"abcdefghijklmnopqrs\"\n",
       "1 header [a]\n2 key ShowPosition 14=1,2\n3 key ShowPosition 14= \n"
       "4 key NameByComment 15=abcdefghijklmnopqrs cut\n5 key TakeMethod 12=post\n"
       "6 key TakeMethod 12=abcdefghijklmnopqrs"},
      {"ignored lines, blank and short lines", "[a]\n\n ShowPosition=\"1\"\nshowposition=\"1\"\nx\n;note\n",
       "1 header [a]\n2 skipped\n3 nokey\n4 nokey\n5 nokey\n6 nokey"},
      {"CR LF line ends are removed", "[a]\r\nTakeMethod=\"get\"\r\n",
       "1 header [a]\n2 key TakeMethod 12=get"},
      {"a NUL byte hides the rest of its line, not the next line",
       std::string("[a]\nShowPosition=\"1") + '\0' + ",2\"\n[b]\n",
       "1 header [a]\n2 key ShowPosition nul 14=1\n3 header [b]"},
      {"a long line in pieces, each judged on its own",
       "[a]\nTakeParameter=\"" + std::string(1023 - 15, 'p') + "[b]" + std::string(600, 'q') + "\n[c]\n",
       "1 header [a]\n2 key TakeParameter 15=" + std::string(1008, 'p') + "\n2+ header [b]\n3 header [c]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(Observe(row.contents), row.transcript);
  }
}

TEST_F(SiteRuleObserving, ObserverHearsTheSameOfAFileReadInChunks) {
  std::string transcript = Observe(ChunkCrossingText());
  // Shows that the text really has lines longer than one piece, whose continuation begins with
  // padding and so matches no key.
  EXPECT_NE(transcript.find("+ nokey"), std::string::npos);
  // The space after "nul" means that a value followed it: the text before the NUL is still parsed,
  // as in "nul 16:3+" for ab0.
  EXPECT_NE(transcript.find(" nul "), std::string::npos);
}

TEST_F(SiteRules, EvaluationNamesTheFirstFailingConditionAndItsEntry) {
  // Every list holds for page "http://p/ab" and link "http://l/cd" unless a row's page or link spoils it.
  const std::string rule =
      "[r]\nPageIncludeOne=\"zz\",\"/ab\"\nPageIncludeAll=\"p/\",\"ab\"\nPageExcludeOne=\"qq\",\"rr\"\n"
      "PageExcludeAll=\"p/\",\"zz\"\nLinkIncludeOne=\"cd\",\"xx\"\nLinkIncludeAll=\"l/\",\"cd\"\n"
      "LinkExcludeOne=\"qq\",\"rr\"\nLinkExcludeAll=\"l/\",\"zz\"\n";
  struct Row {
    const char* page;
    const char* link;
    // The index of the first condition that fails, from 0 for PageIncludeOne to 7 for
    // LinkExcludeAll, or kMatchListCount when all hold.
    size_t failed;
    // An entry is named only where a single one is to blame: the missing one for an IncludeAll
    // list, the one that occurs for an ExcludeOne list. When no entry of IncludeOne occurs, or
    // every entry of ExcludeAll does, there is none to single out.
    const char* entry;  // nullptr: none named
  } rows[] = {
      {"http://p/ab", "http://l/cd", kMatchListCount, nullptr},
      {"http://p/", "http://l/cd", 0, nullptr},       // neither "zz" nor "/ab"
      {"http://x/ab", "http://l/cd", 1, "p/"},        // "p/" does not occur
      {"http://p/ab/rr", "http://l/cd", 2, "rr"},     // "rr" occurs
      {"http://p/ab/zz", "http://l/cd", 3, nullptr},  // every entry occurs
      {"http://p/ab", "http://l/", 4, nullptr},
      {"http://p/ab", "http://x/cd", 5, "l/"},
      {"http://p/ab", "http://l/cd/qq/rr", 6, "qq"},  // the first that occurs
      {"http://p/ab", "http://l/cd/zz", 7, nullptr},
      {"http://p/ab/rr", "http://l/", 2, "rr"},  // page conditions come first
  };
  ASSERT_TRUE(Load(rule));
  // The pointer stays good through the loop because nothing in it clears or reloads the list.
  const SiteRule* first = FirstSiteRule();
  ASSERT_NE(first, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.page) + " | " + row.link);
    SiteRuleEvaluation evaluation = EvaluateSiteRule(*first, row.page, row.link);
    EXPECT_EQ(evaluation.failed, row.failed);
    if (row.entry) {
      ASSERT_NE(evaluation.entry, nullptr);
      EXPECT_STREQ(evaluation.entry->text, row.entry);
    } else {
      EXPECT_EQ(evaluation.entry, nullptr);
    }
    int32_t x = 5, y = 5;
    // Ties the two functions together: a position is given exactly when the evaluation finds no
    // failing condition.
    EXPECT_EQ(LookupShowPosition(row.page, row.link, &x, &y), row.failed == kMatchListCount);
  }
}

TEST(ScanShowPosition, CountsTheIntegersReadAndWhereReadingStopped) {
  struct Row {
    const char* text;
    int count;
    // The offset just after the last integer read. A comma without a number behind it is not
    // counted, so "12," ends at 2, while " 12, 3px" ends at 6, right after the 3.
    size_t end;
  } rows[] = {
      {"", 0, 0},    {"left", 0, 0}, {"12", 1, 2},    {"12 ,3", 1, 2},
      {"12,", 1, 2}, {"12,x", 1, 2}, {"12,-3", 2, 5}, {" 12, 3px", 2, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    int32_t x = 5, y = 5;
    // Starts from a value that no row expects, so the function must set it even when it reads
    // nothing.
    size_t end = 99;
    EXPECT_EQ(ScanShowPosition(row.text, strlen(row.text) + 1, &x, &y, &end), row.count);
    EXPECT_EQ(end, row.end);
  }
}

}  // namespace

// The lint judges a link entry against links lower-cased as the component
// lower-cases them: under a double-byte code page a capital that is a trail
// byte ("\x83\x41", katakana A under 932) stays in the link, and an entry may
// begin on a trail byte ("Ab" in "\x83" "Ab").
TEST(SiteRuleLint, CapitalLettersAreFoldedAsTheComponentFoldsThem) {
  struct Row {
    // In "/Ab" the slash cannot be a lead byte, so the A is a letter of its own and is folded
    // under either kind of code page. The same goes for the B after the pair 83 41. That literal
    // is split because a hex escape would otherwise take in the B as another digit.
    const char* entry;
    bool singleByte;  // a capital-letters finding under a single-byte code page
    bool doubleByte;  // under each double-byte one
  } rows[] = {
      {"/\x83\x41.zip", true, false}, {"/\x81\x41\x81\x5A", true, false}, {"Ab", true, false},
      {"/Ab", true, true},            {"/\x83\x41" "B", true, true},      {"/a.zip", false, false},
  };
  for (const TestCodePage& page : TestCodePages()) {
    // Neither of the two expectations in a row is meant for UTF-8.
    if (page.codePage.utf8) continue;
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << page.name << " entry " << row.entry);
      // An entry that never occurs in LinkExcludeOne makes [rest] hold for
      // everything, and [after] is never reached.
      std::string text = std::string("[dl]\nLinkIncludeOne=\"") + row.entry + "\"\n[rest]\nLinkExcludeOne=\"" +
                         row.entry + "\"\n[after]\n";
      std::vector<SiteRuleFinding> findings;
      ASSERT_TRUE(LintSiteRulesText(page.codePage, text.data(), text.size(), &findings));
      bool expected = page.codePage.doubleByte ? row.doubleByte : row.singleByte;
      size_t capitals = 0, unreachable = 0;
      for (const SiteRuleFinding& finding : findings) {
        // A comparison adds 0 or 1, so these are counts by kind; findings of other kinds do not
        // matter here.
        capitals += finding.kind == kLintCapitalLetters;
        unreachable += finding.kind == kLintUnreachable;
      }
      // The entry stands in two lists, LinkIncludeOne of [dl] and LinkExcludeOne of [rest], and
      // each must be reported.
      EXPECT_EQ(capitals, expected ? 2u : 0u);
      // Without such a capital, [rest] refuses the links that contain the entry, so [after] can
      // still be reached and must not be reported.
      EXPECT_EQ(unreachable, expected ? 1u : 0u);
    }
  }
}
