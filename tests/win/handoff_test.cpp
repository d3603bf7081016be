// The hand-off to the download manager's agent, through the real COM
// stand-in, directly and through AddTasks.
#include <gtest/gtest.h>

#include <string>

#include "component/KestrixComponent.h"
#include "handoff/AgentHandOff.h"
#include "tests/support/TestSupport.h"

namespace {

class HandOffTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(agent.Loaded());
    ASSERT_TRUE(agent.Register());
    agent.Reset();
  }
  void TearDown() override { agent.Register(); }

  ComApartment apartment;
  StandInAgentHandle agent;
};

std::wstring Queue(const std::wstring& url, const std::wstring& comment, const std::wstring& page) {
  auto b = [](const std::wstring& s) { return L"[" + std::to_wstring(s.size()) + L"]" + s; };
  return L"QueueTask " + b(url) + L" [0] [0] " + b(comment) + L" " + b(page) + L" 1 0 5\n";
}

const std::wstring kCreate = L"Create\n";
const std::wstring kRelease = L"Release\n";

TEST_F(HandOffTest, QueuesEachPairThenEndsTheBatch) {
  struct Row {
    const char* list;
    bool commit;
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
    agent.Reset();
    EXPECT_EQ(AgentHandOff(row.list, row.commit), row.result);
    EXPECT_EQ(agent.Journal(), row.journal);
  }
}

TEST_F(HandOffTest, FailuresEndTheHandOffWithTheCallsBeforeThem) {
  const char* two = "P#@$@#2#@$@#a#@$@#1#@$@#b#@$@#2#@$@#";
  const char* gap = "P#@$@#2#@$@#a#@$@#1#@$@#";
  struct Row {
    const char* name;
    int failure;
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
  agent.Unregister();
  EXPECT_FALSE(AgentHandOff("P#@$@#1#@$@#U#@$@#C#@$@#", true));
  EXPECT_EQ(agent.Journal(), L"");
}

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

TEST_F(HandOffTest, AddTasksCommitsOnlyForTheFlagOne) {
  KestrixComponent* component = new KestrixComponent();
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
    EXPECT_EQ(component->AddTasks(HostString(row.list), HostString(row.flag)), NS_OK);
    EXPECT_EQ(agent.Journal(), row.journal);
  }
  EXPECT_EQ(component->Release(), 0u);
}

TEST_F(HandOffTest, AnsiTextRoundTripsThroughTheCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "needs code page 1252, have " << GetACP();
  KestrixComponent* component = new KestrixComponent();
  component->AddRef();
  component->AddTasks(HostString(u"P#@$@#1#@$@#U#@$@#Caf\u00e9#@$@#"), HostString(u"1"));
  EXPECT_EQ(agent.Journal(), kCreate + Queue(L"U", L"Caf\u00e9", L"P") + L"CommitBatch 1\n" + kRelease);
  component->Release();
}

TEST(CodePage936, DoubleByteCharactersTakeTwoBytesEach) {
  if (GetACP() != 936) GTEST_SKIP() << "runs under a Chinese locale, have " << GetACP();
  std::u16string text(1000, u'\u4e2d');
  std::string buffer(text.size() * 2 + 1, '\x7f');
  ASSERT_TRUE(ConvertToAnsi(HostString(text), &buffer[0], buffer.size()));
  EXPECT_EQ(strlen(buffer.c_str()), 2000u);

  // A fixed buffer offers only its own room: 1024 characters need 2048 bytes and the terminator.
  char page[kPageUrlSize];
  EXPECT_TRUE(ConvertToAnsi(HostString(std::u16string(1023, u'\u4e2d')), page, sizeof page));
  EXPECT_FALSE(ConvertToAnsi(HostString(std::u16string(1024, u'\u4e2d')), page, sizeof page));
}

TEST(ConvertToAnsi, RefusesWhatDoesNotFitAndEmptyText) {
  char page[kPageUrlSize];
  EXPECT_FALSE(ConvertToAnsi(HostString(u""), page, sizeof page));
  EXPECT_TRUE(ConvertToAnsi(HostString(std::u16string(2047, u'a')), page, sizeof page));
  EXPECT_EQ(strlen(page), 2047u);
  EXPECT_FALSE(ConvertToAnsi(HostString(std::u16string(2048, u'a')), page, sizeof page));
  EXPECT_FALSE(ConvertToAnsi(HostString(u"a"), nullptr, 10));
}

}  // namespace
