// The hand-off to the download manager's agent, through the real COM
// stand-in, directly and through AddTasks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "component/KestrixComponent.h"
#include "elementcheck/ElementCheck.h"
#include "handoff/AgentHandOff.h"
#include "harness/HostFixtures.h"
#include "recognition/SystemCodePage.h"
#include "tests/support/CodePageRun.h"
#include "tests/support/CodePages.h"

namespace {

// Fixture for the tests that watch what reaches the agent. A test gets a registered agent with a
// fresh journal, makes its call, and compares the journal, which lists the agent's calls in order
// as text, with a string built from kCreate, Queue and kRelease.
class HandOffTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A failed ASSERT here makes GoogleTest skip the test body, so no test compares the journal of
    // an agent that did not load or register.
    ASSERT_TRUE(agent.Loaded());
    ASSERT_TRUE(agent.Register());
    agent.Reset();
  }
  // Tests may unregister the agent and return without restoring it, so it is registered again here
  // whatever the test did.
  void TearDown() override { agent.Register(); }

  // Member order matters: the apartment is constructed before the agent handle and destroyed after
  // it.
  ComApartment apartment;
  StandInAgentHandle agent;
};

// Builds the journal line expected for one queued pair. Strings carry their length, so an empty
// one shows as [0] and text with spaces stays unambiguous: Queue(L"U", L"C", L"P") gives
// "QueueTask [1]U [0] [0] [1]C [1]P 1 0 5". The page comes first in a task list but last in this
// line.
std::wstring Queue(const std::wstring& url, const std::wstring& comment, const std::wstring& page) {
  auto b = [](const std::wstring& s) { return L"[" + std::to_wstring(s.size()) + L"]" + s; };
  return L"QueueTask " + b(url) + L" [0] [0] " + b(comment) + L" " + b(page) + L" 1 0 5\n";
}

// Journal lines end in a newline, so expected journals are made by joining the pieces in the order
// of the calls.
const std::wstring kCreate = L"Create\n";
const std::wstring kRelease = L"Release\n";

// A task list is a page, a count, then URL and comment pairs, with "#@$@#" ending each field. The
// count is read from its leading digits: "3x" gives 3 and " 2" gives 2, while "abc", an empty
// count, 0 and -3 queue nothing and leave only Create and Release. A URL without its comment
// field, such as V in the fourth row, is not a pair; with a count of 2 that batch ends through
// EndIncompleteBatch and the result is false.
TEST_F(HandOffTest, QueuesEachPairThenEndsTheBatch) {
  struct Row {
    const char* list;
    bool commit;
    // The result tells whether the batch was complete, not whether it was committed: the second
    // row passes false for commit, gets CommitBatch 0 and still expects true.
    bool result;
    std::wstring journal;
  } rows[] = {
      {"P#@$@#1#@$@#U#@$@#C#@$@#", true, true,
       kCreate + Queue(L"U", L"C", L"P") + L"CommitBatch 1\n" + kRelease},
      {"P#@$@#1#@$@#U#@$@#C#@$@#", false, true,
       kCreate + Queue(L"U", L"C", L"P") + L"CommitBatch 0\n" + kRelease},
      {"P#@$@#2#@$@#U#@$@#C#@$@#", true, false,
       kCreate + Queue(L"U", L"C", L"P") + L"EndIncompleteBatch\n" + kRelease},
      {"P#@$@#2#@$@#U#@$@#C#@$@#V#@$@#", true, false,
       kCreate + Queue(L"U", L"C", L"P") + L"EndIncompleteBatch\n" + kRelease},
      {"P#@$@#0#@$@#U#@$@#C#@$@#", true, false, kCreate + kRelease},
      {"P#@$@#-3#@$@#U#@$@#C#@$@#", true, false, kCreate + kRelease},
      {"P#@$@#abc#@$@#U#@$@#C#@$@#", true, false, kCreate + kRelease},
      {"P#@$@##@$@#U#@$@#C#@$@#", true, false, kCreate + kRelease},
      {"P#@$@#", true, false, kCreate + kRelease},
      {"no fields at all", true, false, kCreate + kRelease},
      {"P#@$@#3x#@$@#a#@$@#1#@$@#b#@$@#2#@$@#c#@$@##@$@#", true, true,
       kCreate + Queue(L"a", L"1", L"P") + Queue(L"b", L"2", L"P") + Queue(L"c", L"", L"P") +
           L"CommitBatch 1\n" + kRelease},
      {"P#@$@# 2#@$@#a#@$@#1#@$@#b#@$@#2#@$@#", false, true,
       kCreate + Queue(L"a", L"1", L"P") + Queue(L"b", L"2", L"P") + L"CommitBatch 0\n" + kRelease},
      // Pairs beyond the count are ignored, and so is text without separators.
      {"P#@$@#1#@$@#a#@$@#1#@$@#b#@$@#2#@$@#tail", true, true,
       kCreate + Queue(L"a", L"1", L"P") + L"CommitBatch 1\n" + kRelease},
      // Empty fields travel as allocated zero-length strings.
      {"#@$@#1#@$@##@$@##@$@#", true, true, kCreate + Queue(L"", L"", L"") + L"CommitBatch 1\n" + kRelease},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.list);
    // Clearing the journal for each row keeps the calls of earlier rows out of the comparison.
    agent.Reset();
    EXPECT_EQ(AgentHandOff(row.list, row.commit), row.result);
    EXPECT_EQ(agent.Journal(), row.journal);
  }
}

// The call that fails is itself in the journal, and after it only Release may follow. A failed
// QueueTask therefore leads to neither CommitBatch nor EndIncompleteBatch, and a refused creation
// leaves no line at all, as there is no object to release.
TEST_F(HandOffTest, FailuresEndTheHandOffWithTheCallsBeforeThem) {
  const char* two = "P#@$@#2#@$@#a#@$@#1#@$@#b#@$@#2#@$@#";
  // Promises two pairs but holds one, which is what makes the hand-off reach EndIncompleteBatch.
  const char* gap = "P#@$@#2#@$@#a#@$@#1#@$@#";
  struct Row {
    const char* name;
    int failure;
    // Picks the QueueTask call that fails, counted from 1; rows about other calls pass 0.
    int k;
    const char* list;
    std::wstring journal;
  } rows[] = {
      {"creation refused", kAgentFailCreate, 0, two, L""},
      {"IAgent2 refused", kAgentFailAgent2, 0, two, kCreate + kRelease},
      {"first QueueTask fails", kAgentFailQueueTask, 1, two, kCreate + Queue(L"a", L"1", L"P") + kRelease},
      {"second QueueTask fails", kAgentFailQueueTask, 2, two,
       kCreate + Queue(L"a", L"1", L"P") + Queue(L"b", L"2", L"P") + kRelease},
      {"CommitBatch fails", kAgentFailCommit, 0, two,
       kCreate + Queue(L"a", L"1", L"P") + Queue(L"b", L"2", L"P") + L"CommitBatch 1\n" + kRelease},
      {"EndIncompleteBatch fails", kAgentFailEndIncomplete, 0, gap,
       kCreate + Queue(L"a", L"1", L"P") + L"EndIncompleteBatch\n" + kRelease},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    agent.Reset();
    agent.Fail(row.failure, row.k);
    EXPECT_FALSE(AgentHandOff(row.list, true));
    EXPECT_EQ(agent.Journal(), row.journal);
  }
}

TEST_F(HandOffTest, UnregisteredAgentHandsOverNothing) {
  // With no agent registered the hand-off fails before any object is created, so even the Create
  // line is absent. TearDown registers the agent again.
  agent.Unregister();
  EXPECT_FALSE(AgentHandOff("P#@$@#1#@$@#U#@$@#C#@$@#", true));
  EXPECT_EQ(agent.Journal(), L"");
}

// Page, URL and comment may each take 1023 bytes; one of 1024 is refused whole. Where it stands
// decides the outcome: an overlong page or count stops the hand-off before anything is queued,
// while an overlong URL or comment ends the batch as incomplete, keeping the pairs queued before
// it. The long count is refused for its length although its value is 1.
TEST_F(HandOffTest, OverlongFieldsAreNeverCutShort) {
  std::string longText(1024, 'x');
  std::string fits(1023, 'y');
  std::wstring fitsWide(fits.begin(), fits.end());
  struct Row {
    const char* name;
    std::string list;
    std::wstring journal;
  } rows[] = {
      {"referring page too long", longText + "#@$@#1#@$@#U#@$@#C#@$@#", kCreate + kRelease},
      {"count too long", "P#@$@#00000000000000000001#@$@#U#@$@#C#@$@#", kCreate + kRelease},
      {"second URL too long", "P#@$@#2#@$@#a#@$@#1#@$@#" + longText + "#@$@#2#@$@#",
       kCreate + Queue(L"a", L"1", L"P") + L"EndIncompleteBatch\n" + kRelease},
      {"comment too long", "P#@$@#1#@$@#a#@$@#" + longText + "#@$@#",
       kCreate + L"EndIncompleteBatch\n" + kRelease},
      {"fields of 1023 fit", fits + "#@$@#1#@$@#" + fits + "#@$@#" + fits + "#@$@#",
       kCreate + Queue(fitsWide, fitsWide, fitsWide) + L"CommitBatch 1\n" + kRelease},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    agent.Reset();
    AgentHandOff(row.list.c_str(), true);
    EXPECT_EQ(agent.Journal(), row.journal);
  }
}

// Only the exact text "1" commits. Other flags that fit, such as "true", "01" or " 1", still queue
// the links but end with CommitBatch 0. An empty list, an empty flag or a flag of 100 characters
// stops the call before the agent is created; 99 characters still fit.
TEST_F(HandOffTest, AddTasksCommitsOnlyForTheFlagOne) {
  KestrixComponent* component = new KestrixComponent();
  // The test holds its own reference. The closing Release must return 0, which shows that the
  // calls in between left no reference behind; the pointer must not be used after it.
  component->AddRef();
  const char16_t* list = u"P#@$@#1#@$@#U#@$@#C#@$@#";
  struct Row {
    const char16_t* list;
    std::u16string flag;
    std::wstring journal;
  } rows[] = {
      {list, u"1", kCreate + Queue(L"U", L"C", L"P") + L"CommitBatch 1\n" + kRelease},
      {list, u"0", kCreate + Queue(L"U", L"C", L"P") + L"CommitBatch 0\n" + kRelease},
      {list, u"true", kCreate + Queue(L"U", L"C", L"P") + L"CommitBatch 0\n" + kRelease},
      {list, u"01", kCreate + Queue(L"U", L"C", L"P") + L"CommitBatch 0\n" + kRelease},
      {list, u" 1", kCreate + Queue(L"U", L"C", L"P") + L"CommitBatch 0\n" + kRelease},
      {list, std::u16string(99, u'x'), kCreate + Queue(L"U", L"C", L"P") + L"CommitBatch 0\n" + kRelease},
      {list, u"", L""},
      {list, std::u16string(100, u'1'), L""},  // a flag that does not fit is refused
      {u"", u"1", L""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.flag.size()));
    agent.Reset();
    // AddTasks returns NS_OK even for the rows that hand nothing over, so the journal is what
    // tells them apart.
    EXPECT_EQ(component->AddTasks(HostString(row.list), HostString(row.flag)), NS_OK);
    EXPECT_EQ(agent.Journal(), row.journal);
  }
  EXPECT_EQ(component->Release(), 0u);
}

// HandOffTasks tells the hand-off's truth: true only when every pair the
// count calls for was queued and the batch committed, whichever the flag.
TEST_F(HandOffTest, HandOffTasksSaysWhetherTheManagerTookTheLinks) {
  KestrixComponent* component = new KestrixComponent();
  component->AddRef();
  const std::u16string two = u"P#@$@#2#@$@#a#@$@#1#@$@#b#@$@#2#@$@#";
  const std::u16string gap = u"P#@$@#2#@$@#a#@$@#1#@$@#";
  // The journal up to the second queued pair, shared by the rows that get that far; each row adds
  // its own ending.
  const std::wstring queuedTwo = kCreate + Queue(L"a", L"1", L"P") + Queue(L"b", L"2", L"P");
  struct Row {
    const char* name;
    int failure;  // of the agent; -1: no agent registered
    int k;
    std::u16string list;
    // Any non-zero value counts as true: -7 must reach the agent as CommitBatch 1.
    PRBool commit;
    // Independent of commit: a complete batch that ends with CommitBatch 0 still answers 1.
    PRBool handedOver;
    std::wstring journal;
  } rows[] = {
      {"committed", kAgentFailNone, 0, two, 1, 1, queuedTwo + L"CommitBatch 1\n" + kRelease},
      {"not committed", kAgentFailNone, 0, two, 0, 1, queuedTwo + L"CommitBatch 0\n" + kRelease},
      {"any non-zero flag commits", kAgentFailNone, 0, two, -7, 1, queuedTwo + L"CommitBatch 1\n" + kRelease},
      {"no agent", -1, 0, two, 1, 0, L""},
      {"creation refused", kAgentFailCreate, 0, two, 1, 0, L""},
      {"IAgent2 refused", kAgentFailAgent2, 0, two, 1, 0, kCreate + kRelease},
      {"first QueueTask fails", kAgentFailQueueTask, 1, two, 1, 0,
       kCreate + Queue(L"a", L"1", L"P") + kRelease},
      {"second QueueTask fails", kAgentFailQueueTask, 2, two, 0, 0, queuedTwo + kRelease},
      {"CommitBatch fails", kAgentFailCommit, 0, two, 1, 0, queuedTwo + L"CommitBatch 1\n" + kRelease},
      {"EndIncompleteBatch fails", kAgentFailEndIncomplete, 0, gap, 1, 0,
       kCreate + Queue(L"a", L"1", L"P") + L"EndIncompleteBatch\n" + kRelease},
      {"fewer pairs than the count, the batch ended", kAgentFailNone, 0, gap, 1, 0,
       kCreate + Queue(L"a", L"1", L"P") + L"EndIncompleteBatch\n" + kRelease},
      {"an empty list", kAgentFailNone, 0, u"", 1, 0, L""},
      {"no fields", kAgentFailNone, 0, u"no fields at all", 1, 0, kCreate + kRelease},
      {"a count of 0", kAgentFailNone, 0, u"P#@$@#0#@$@#a#@$@#1#@$@#", 1, 0, kCreate + kRelease},
      {"a count that is no number", kAgentFailNone, 0, u"P#@$@#two#@$@#a#@$@#1#@$@#", 1, 0,
       kCreate + kRelease},
      {"a page over its limit", kAgentFailNone, 0, Wide(std::string(1024, 'p')) + u"#@$@#1#@$@#a#@$@##@$@#",
       1, 0, kCreate + kRelease},
      {"a URL over its limit", kAgentFailNone, 0,
       u"P#@$@#1#@$@#" + Wide(std::string(1024, 'u')) + u"#@$@##@$@#", 1, 0,
       kCreate + L"EndIncompleteBatch\n" + kRelease},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    agent.Reset();
    if (row.failure < 0) agent.Unregister();
    // The -1 marker means something to this table only, so it is turned into kAgentFailNone before
    // it can reach the agent.
    agent.Fail(row.failure < 0 ? kAgentFailNone : row.failure, row.k);
    // Starts at a value that is neither 0 nor 1, so a match proves that HandOffTasks wrote an
    // answer, also when that answer is 0.
    PRBool handedOver = 5;
    EXPECT_EQ(component->HandOffTasks(HostString(row.list), row.commit, &handedOver), NS_OK);
    EXPECT_EQ(handedOver, row.handedOver);
    EXPECT_EQ(agent.Journal(), row.journal);
    // Undoes the Unregister of the "no agent" row; without it the rows after it would find no
    // agent.
    agent.Register();
  }

  // Without a place for the answer the links are handed over all the same.
  agent.Reset();
  EXPECT_EQ(component->HandOffTasks(HostString(two), 0, nullptr), NS_OK);
  EXPECT_EQ(agent.Journal(), queuedTwo + L"CommitBatch 0\n" + kRelease);
  EXPECT_EQ(component->Release(), 0u);
}

// A text and what the code page makes of it: kept where the code page has
// every character (keptIn), else with the characters it lacks as their UTF-8
// bytes percent-encoded (encoded), never a best-fit stand-in or "?".
struct Kept {
  const char* name;
  std::u16string text;
  // Bit mask of the code pages that have every character of the text.
  unsigned keptIn;
  std::u16string encoded;
  std::u16string Expected() const { return (keptIn & SystemCodePageBit()) ? text : encoded; }
};

// Shared by the direct conversion test and the AddTasks test. The ASCII row shows that this is no
// general URL escaping: its space, "?" and "#" stay as they are. It needs no encoded form because
// it is kept everywhere.
const Kept kKeptOrEncoded[] = {
    {"ASCII", u"http://site/a b?c=d#e", kCpEvery, u""},
    {"katakana", u"http://site/\u30A2.zip", kCp932 | kCp936 | kCp949 | kCpUtf8, u"http://site/%E3%82%A2.zip"},
    {"Chinese file name", u"http://site/\u4E2D\u6587.zip", kCp932 | kCp936 | kCp949 | kCp950 | kCpUtf8,
     u"http://site/%E4%B8%AD%E6%96%87.zip"},
    {"simplified only", u"/\u8FD9.zip", kCp936 | kCpUtf8, u"/%E8%BF%99.zip"},
    {"Hangul", u"/\uD55C.zip", kCp949 | kCpUtf8, u"/%ED%95%9C.zip"},
    // Best fit would make these the ASCII that ends a path segment or begins a name.
    {"fullwidth solidus", u"/a\uFF0Fb", kCp932 | kCp936 | kCp949 | kCp950 | kCpUtf8, u"/a%EF%BC%8Fb"},
    {"fullwidth h", u"<a \uFF48ref=\"x\">", kCp932 | kCp936 | kCp949 | kCp950 | kCpUtf8,
     u"<a %EF%BD%88ref=\"x\">"},
    {"yen sign", u"/\u00A5/", kCp1252 | kCpUtf8, u"/%C2%A5/"},
    {"e acute", u"/caf\u00E9", kCp1252 | kCp936 | kCpUtf8, u"/caf%C3%A9"},
    {"outside the BMP", u"/\U0001F600/", kCpUtf8, u"/%F0%9F%98%80/"},
};

TEST(ConvertToAnsi, KeepsWhatTheCodePageHasAndPercentEncodesTheRest) {
  CodePage codePage = SystemCodePage();
  for (const Kept& row : kKeptOrEncoded) {
    SCOPED_TRACE(testing::Message() << row.name << " under " << SystemCodePageName());
    // The filler is not zero, so the check of buffer[length] passes only if the conversion wrote
    // the terminator itself.
    std::string buffer(AnsiBufferSize(codePage, row.text.size()) + 1, '#');
    // Receives the number of bytes written, without the terminator.
    size_t length = 0;
    ASSERT_TRUE(ConvertToAnsi(HostString(row.text), codePage, &buffer[0], buffer.size(), &length));
    EXPECT_EQ(buffer[length], '\0');
    EXPECT_EQ(FromAnsi(buffer.substr(0, length)), row.Expected());
  }
  std::string buffer(64, '#');
  // Only what the code page lacks is encoded.
  ASSERT_TRUE(ConvertToAnsi(HostString(u"\u4E2D\uD55Cx"), codePage, &buffer[0], buffer.size()));
  // There are three outcomes, as the text mixes a Chinese character, a Hangul one and an ASCII
  // letter: UTF-8 and 949 have them all, 1252 lacks the first two, and the remaining pages lack
  // only the Hangul.
  const char16_t* mixed = SystemCodePageBit() & (kCpUtf8 | kCp949) ? u"\u4E2D\uD55Cx"
                          : SystemCodePageBit() == kCp1252          ? u"%E4%B8%AD%ED%95%9Cx"
                                                                    : u"\u4E2D%ED%95%9Cx";
  EXPECT_EQ(FromAnsi(buffer.c_str()), mixed);
  // A lone surrogate is no character: it goes as U+FFFD, as a browser encodes it.
  ASSERT_TRUE(ConvertToAnsi(HostString(std::u16string(u"a") + char16_t(0xD800) + u"b"), codePage, &buffer[0],
                            buffer.size()));
  // U+FFFD is EF BF BD in UTF-8. Only the UTF-8 code page keeps it as a character; the others get
  // those three bytes percent-encoded.
  EXPECT_EQ(FromAnsi(buffer.c_str()), SystemCodePageBit() == kCpUtf8 ? u"a\uFFFDb" : u"a%EF%BF%BDb");
}

// Runs the same table through the whole path, with the text as both URL and comment. The "#"
// inside the ASCII URL must not end the field, since only the full separator does.
TEST_F(HandOffTest, AddTasksHandsEveryCharacterOverKeptOrPercentEncoded) {
  KestrixComponent* component = new KestrixComponent();
  component->AddRef();
  for (const Kept& row : kKeptOrEncoded) {
    SCOPED_TRACE(testing::Message() << row.name << " under " << SystemCodePageName());
    agent.Reset();
    std::u16string list = u"P#@$@#1#@$@#" + row.text + u"#@$@#" + row.text + u"#@$@#";
    component->AddTasks(HostString(list), HostString(u"1"));
    std::u16string text = row.Expected();
    // Widens unit by unit, which keeps surrogate pairs intact because wchar_t is 16 bits on
    // Windows. The lengths in the journal count units, so U+1F600 counts as two.
    std::wstring expected(text.begin(), text.end());
    EXPECT_EQ(agent.Journal(), kCreate + Queue(expected, expected, L"P") + L"CommitBatch 1\n" + kRelease);
  }
  component->Release();
}

// A task list of characters that take more than two bytes each (nine for one
// the code page lacks, three in UTF-8) is converted whole and handed over.
TEST_F(HandOffTest, AddTasksTakesTextOfLongCharactersWhole) {
  KestrixComponent* component = new KestrixComponent();
  component->AddRef();
  // A comment of about 900 bytes, within the 1023 of the field.
  std::u16string comment(SystemCodePageBit() == kCpUtf8 ? 300 : 100, u'\uD55C');
  // The list adds 23 ASCII characters to the comment. In UTF-8 that makes 323 units but 923 bytes,
  // and where Hangul is encoded 123 units and again 923 bytes; a buffer of two bytes a unit would
  // hold only 646 or 246.
  component->AddTasks(HostString(u"P#@$@#1#@$@#U#@$@#" + comment + u"#@$@#"), HostString(u"1"));
  std::u16string expected;
  for (size_t i = 0; i < comment.size(); ++i)
    expected += SystemCodePageBit() & (kCpUtf8 | kCp949) ? u"\uD55C" : u"%ED%95%9C";
  EXPECT_EQ(agent.Journal(), kCreate + Queue(L"U", std::wstring(expected.begin(), expected.end()), L"P") +
                                 L"CommitBatch 1\n" + kRelease);
  component->Release();
}

// The variable buffers hold the longest text the code page makes of n units:
// percent-encoded characters (nine bytes a unit), double-byte characters (two),
// UTF-8 (three).
TEST(ConvertToAnsi, VariableBuffersHoldTheLongestConversion) {
  CodePage codePage = SystemCodePage();
  struct Row {
    const char* name;
    char16_t unit;
    // The code pages for which bytesPerUnit holds; rows that do not name the current one are
    // skipped. Under 932, for example, the nine-byte and the two-byte rows run.
    unsigned codePages;
    size_t bytesPerUnit;
  } rows[] = {
      {"a character the code page lacks", u'\uD55C', kCp1252 | kCp932 | kCp936 | kCp950, 9},
      {"double-byte", u'\u4E2D', kCp932 | kCp936 | kCp949 | kCp950, 2},
      {"three UTF-8 bytes", u'\u4E2D', kCpUtf8, 3},
      {"one byte", u'\u00E9', kCp1252, 1},
  };
  for (const Row& row : rows) {
    if (!(row.codePages & SystemCodePageBit())) continue;
    SCOPED_TRACE(testing::Message() << row.name << " under " << SystemCodePageName());
    std::u16string text(1000, row.unit);
    // Filled with a non-zero byte, so that strlen agrees with length only if the terminator stands
    // right after the converted text.
    std::string buffer(AnsiBufferSize(codePage, text.size()) + 1, '\x7f');
    size_t length = 0;
    ASSERT_TRUE(ConvertToAnsi(HostString(text), codePage, &buffer[0], buffer.size(), &length));
    EXPECT_EQ(length, 1000 * row.bytesPerUnit);
    EXPECT_EQ(strlen(buffer.c_str()), length);
    EXPECT_LE(length + 1, buffer.size());

    // A fixed buffer offers only its own room, less the terminator.
    char page[kPageUrlSize];
    // The division rounds down to whole characters. With room for 2047 bytes, the limit the next
    // test checks, nine bytes a unit gives 227 units, or 2043 bytes; one more would need 2052 and
    // must be refused, not cut short.
    size_t fits = (kPageUrlSize - 1) / row.bytesPerUnit;
    EXPECT_TRUE(ConvertToAnsi(HostString(std::u16string(fits, row.unit)), codePage, page, sizeof page));
    EXPECT_FALSE(ConvertToAnsi(HostString(std::u16string(fits + 1, row.unit)), codePage, page, sizeof page));
  }
}

// Empty text counts as a failure, not as an empty result, so a caller has to treat false as
// "nothing to use". The limit is exact: 2047 bytes and the terminator fill the page buffer, and
// one more byte is refused.
TEST(ConvertToAnsi, RefusesWhatDoesNotFitAndEmptyText) {
  CodePage codePage = SystemCodePage();
  char page[kPageUrlSize];
  EXPECT_FALSE(ConvertToAnsi(HostString(u""), codePage, page, sizeof page));
  EXPECT_TRUE(ConvertToAnsi(HostString(std::u16string(2047, u'a')), codePage, page, sizeof page));
  EXPECT_EQ(strlen(page), 2047u);
  EXPECT_FALSE(ConvertToAnsi(HostString(std::u16string(2048, u'a')), codePage, page, sizeof page));
  // A null buffer is refused even when the size given with it would be large enough.
  EXPECT_FALSE(ConvertToAnsi(HostString(u"a"), codePage, nullptr, 10));
}

}  // namespace
