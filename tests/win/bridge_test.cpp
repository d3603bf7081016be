// KestrixBridge.exe as the browser runs it: a process of its own, spoken to
// through pipes, with the real DLL, the stand-in agent (journalling to a
// file) and a temporary install behind it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/WinOwners.h"
#include "bridge/Framing.h"
#include "bridge/HostManifest.h"
#include "bridge/HostRegistration.h"
#include "bridge/TextConversion.h"
#include "harness/BridgeProcess.h"
#include "harness/HostFixtures.h"
#include "harness/InstallTree.h"
#include "harness/LanguagePack.h"
#include "tests/support/CodePageRun.h"
#include "tests/support/CodePages.h"

namespace {

constexpr int kDelayMs = 40;
constexpr int kBarWidth = 60;
constexpr int kBarHeight = 24;
constexpr char kRules[] =
    "[Files]\r\n"
    "PageIncludeOne=\"site.example\"\r\n"
    "LinkIncludeOne=\"files.example\"\r\n"
    "ShowPosition=\"12,-3\"\r\n";
constexpr char kCheckAdmitted[] = R"({"op":"check","id":1,"page":"http://www.site.example/downloads.html",)"
                                  R"("markup":"<a href=\"http://files.example/a.zip\">A <b>file</b></a>"})";

std::string Header(uint32_t length) { return std::string(reinterpret_cast<const char*>(&length), 4); }

std::string ErrorAnswer(const std::string& id, const std::string& error) {
  return R"({"id":)" + id + R"(,"ok":false,"error":")" + error + R"("})";
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(2);
  }
  return true;
}

// A real press and release on the bar's main area, whose window has rect.
bool ClickMainArea(const RECT& rect) {
  SetCursorPos(rect.left + 10, rect.top + (rect.bottom - rect.top) / 2);
  INPUT clicks[2] = {};
  clicks[0].type = clicks[1].type = INPUT_MOUSE;
  clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  return SendInput(2, clicks, sizeof(INPUT)) == 2u;
}

struct WindowSearch {
  const char* className;
  bool visibleOnly;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (lstrcmpiA(name, search->className) != 0) return TRUE;
  if (search->visibleOnly && !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

// A window of the given class made by thread (another process's too).
HWND FindThreadWindow(DWORD thread, const char* className, bool visibleOnly) {
  WindowSearch search = {className, visibleOnly, nullptr};
  EnumThreadWindows(thread, MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A journal line of the stand-in agent for ASCII texts.
std::string Queued(const std::string& url, const std::string& comment, const std::string& page) {
  auto text = [](const std::string& s) { return "[" + std::to_string(s.size()) + "]" + s; };
  return "QueueTask " + text(url) + " [0] [0] " + text(comment) + " " + text(page) + " 1 0 5\n";
}

class BridgeTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(agent.Loaded());
    ASSERT_TRUE(agent.Register());
    install.WriteStandardFiles(1, kDelayMs);
    ASSERT_TRUE(install.Write("Program\\SpecialSite.ini", kRules));
    ASSERT_TRUE(install.PointRegistryHere());
    journalPath = install.Root() + "journal.txt";
    SetEnvironmentVariableA("KESTRIX_AGENT_JOURNAL", journalPath.c_str());
  }
  void TearDown() override { SetEnvironmentVariableA("KESTRIX_AGENT_JOURNAL", nullptr); }

  bool StartBridge(const std::string& arguments = "") {
    return bridge.Start(ProgramFolder() + kBridgeProgramFile, arguments);
  }
  // The agent's journal, written by the bridge's process.
  std::string Journal() const { return ReadWholeFile(journalPath); }
  void ClearJournal() const { DeleteFileA(journalPath.c_str()); }

  // Arms the bar with the pointer at (x, y) and waits for it to show.
  HWND ShowBar(int x, int y) {
    SetCursorPos(x, y);
    if (!bridge.SendRequest(kCheckAdmitted)) return nullptr;
    if (bridge.ReadAnswer() != R"({"id":1,"ok":true})") return nullptr;
    HWND bar = nullptr;
    WaitUntil([&] { return (bar = FindThreadWindow(bridge.MainThreadId(), "#32770", true)) != nullptr; },
              3000);
    return bar;
  }

  // Ends the input and checks that the bridge released the component and ended well.
  void EndInput() {
    bridge.CloseInput();
    EXPECT_EQ(bridge.WaitForExit(), 0);
    EXPECT_NE(bridge.ErrorOutput().find("the component was released and destroyed"), std::string::npos)
        << bridge.ErrorOutput();
  }

  StandInAgentHandle agent;
  InstallTree install;
  std::string journalPath;
  BridgeProcess bridge;
};

TEST_F(BridgeTest, EveryBadMessageGetsItsErrorAndTheNextMessageIsServed) {
  struct Row {
    const char* name;
    std::string frame;
    std::string answer;
  } rows[] = {
      {"a length over the limit", Header(kMessageLimit + 1) + std::string(kMessageLimit + 1, '{'),
       ErrorAnswer("null", "message of 16777217 bytes is over the limit of 16777216 bytes")},
      {"no bytes", Header(0), ErrorAnswer("null", "message is not JSON")},
      {"not JSON", FrameMessage("{op:hide}"), ErrorAnswer("null", "message is not JSON")},
      {"invalid UTF-8", FrameMessage("{\"op\":\"hide\",\"x\":\"\xC3\x28\"}"),
       ErrorAnswer("null", "message is not UTF-8")},
      {"not an object", FrameMessage(R"(["hide"])"), ErrorAnswer("null", "message is not a JSON object")},
      {"nested too deeply", FrameMessage(std::string(200, '[') + std::string(200, ']')),
       ErrorAnswer("null", "message is nested too deeply")},
      {"a bad id", FrameMessage(R"({"op":"hide","id":-4})"),
       ErrorAnswer("null", "id is not an integer from 0 to 9007199254740991")},
      {"no op", FrameMessage(R"({"id":5})"), ErrorAnswer("5", "op is missing")},
      {"unknown op", FrameMessage(R"({"op":"open","id":6})"), ErrorAnswer("6", "unknown op")},
      {"a wrong type", FrameMessage(R"({"op":"check","id":7,"page":1,"markup":"m"})"),
       ErrorAnswer("7", "page is not a string")},
      {"a missing field", FrameMessage(R"({"op":"check","id":8,"page":"http://a/"})"),
       ErrorAnswer("8", "markup is missing")},
      {"an empty page", FrameMessage(R"({"op":"check","id":9,"page":"","markup":"<a>"})"),
       ErrorAnswer("9", "page is empty")},
      {"a link of the wrong shape",
       FrameMessage(R"({"op":"addTasks","id":10,"page":"p","links":[["u"]],"commit":true})"),
       ErrorAnswer("10", "links[0] is not an object")},
      {"commit missing", FrameMessage(R"({"op":"addTasks","id":11,"page":"p","links":[]})"),
       ErrorAnswer("11", "commit is missing")},
      {"a page the task list cannot carry",
       FrameMessage(R"({"op":"addTasks","id":12,"page":"http://a/#@$@#","links":[],"commit":true})"),
       ErrorAnswer("12", R"(page holds \"#@$@#\")")},
  };
  ASSERT_TRUE(StartBridge());
  int good = 100;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(bridge.Send(row.frame));
    ASSERT_TRUE(bridge.SendRequest(R"({"op":"hide","id":)" + std::to_string(++good) + "}"));
    EXPECT_EQ(bridge.ReadAnswer(), row.answer);
    EXPECT_EQ(bridge.ReadAnswer(), R"({"id":)" + std::to_string(good) + R"(,"ok":true})");
  }
  EndInput();
  EXPECT_EQ(Journal(), "");
}

TEST_F(BridgeTest, ATruncatedMessageIsAnsweredAndThenTheBridgeEnds) {
  struct Row {
    const char* name;
    std::string tail;
    std::string answer;
  } rows[] = {
      {"inside the length", std::string("\x20\x00", 2), ErrorAnswer("null", "input ended inside a message")},
      {"inside the message", Header(60) + R"({"op":"hide","id":2})",
       ErrorAnswer("null", "input ended inside a message")},
      {"inside a message over the limit", Header(kMessageLimit + 1) + std::string(1000, 'x'),
       ErrorAnswer("null", "message of 16777217 bytes is over the limit of 16777216 bytes")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BridgeProcess one;
    ASSERT_TRUE(one.Start(ProgramFolder() + kBridgeProgramFile));
    ASSERT_TRUE(one.Send(FrameMessage(R"({"op":"hide","id":1})") + row.tail));
    one.CloseInput();
    EXPECT_EQ(one.ReadAnswer(), R"({"id":1,"ok":true})");
    EXPECT_EQ(one.ReadAnswer(), row.answer);
    EXPECT_EQ(one.ReadAnswer(1000), "");
    EXPECT_EQ(one.WaitForExit(), 0);
  }
}

TEST_F(BridgeTest, WhenNobodyReadsTheAnswersTheBridgeEndsWithoutWaitingForTheInput) {
  ASSERT_TRUE(StartBridge());
  ASSERT_TRUE(bridge.SendRequest(R"({"op":"hide","id":1})"));
  EXPECT_EQ(bridge.ReadAnswer(), R"({"id":1,"ok":true})");
  bridge.CloseOutput();
  ASSERT_TRUE(bridge.SendRequest(R"({"op":"hide","id":2})"));
  EXPECT_EQ(bridge.WaitForExit(), 3);
  EXPECT_NE(bridge.ErrorOutput().find("an answer could not be written"), std::string::npos)
      << bridge.ErrorOutput();
  EXPECT_NE(bridge.ErrorOutput().find("the component was released and destroyed"), std::string::npos);
}

TEST_F(BridgeTest, CheckShowsTheBarAtThePointerAndHideTakesItAway) {
  ASSERT_TRUE(StartBridge());
  HWND bar = ShowBar(300, 200);
  ASSERT_NE(bar, nullptr) << "no bar within 3 s";
  RECT rect;
  GetWindowRect(bar, &rect);
  EXPECT_EQ(rect.left, 312);
  EXPECT_EQ(rect.top, 197);

  // Markup that qualifies for nothing leaves the bar as it is.
  ASSERT_TRUE(bridge.SendRequest(
      R"({"op":"check","id":2,"page":"http://www.site.example/","markup":"<p>text</p>"})"));
  EXPECT_EQ(bridge.ReadAnswer(), R"({"id":2,"ok":true})");
  EXPECT_TRUE(IsWindowVisible(bar));

  ASSERT_TRUE(bridge.SendRequest(R"({"op":"hide","id":3})"));
  EXPECT_EQ(bridge.ReadAnswer(), R"({"id":3,"ok":true})");
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(bar); }, 1000));

  EndInput();
  EXPECT_FALSE(IsWindow(bar));
  EXPECT_EQ(Journal(), "");
}

// A benchmark's timing log: each step of a check, then the bar's, in order,
// with the sender's times kept as they came; its answers say so. Without
// the variable, answers are as every other test here reads them.
TEST_F(BridgeTest, ATimingLogKeepsTheStepsOfACheckAndOfTheBarInOrder) {
  std::string logPath = install.Root() + "timings.txt";
  SetEnvironmentVariableA("KESTRIX_BRIDGE_TIMINGS", logPath.c_str());
  bool started = StartBridge();
  SetEnvironmentVariableA("KESTRIX_BRIDGE_TIMINGS", nullptr);
  ASSERT_TRUE(started);
  SetCursorPos(300, 200);
  ASSERT_TRUE(bridge.SendRequest(R"({"op":"check","id":1,"page":"http://www.site.example/downloads.html",)"
                                 R"("markup":"<a href=\"http://files.example/a.zip\">A</a>","timing":"{\"sent\":1.5}"})"));
  EXPECT_EQ(bridge.ReadAnswer(), R"({"id":1,"ok":true,"timing":true})");
  HWND bar = nullptr;
  EXPECT_TRUE(WaitUntil([&] { return (bar = FindThreadWindow(bridge.MainThreadId(), "#32770", true)) != nullptr; },
                        3000));
  ASSERT_TRUE(bridge.SendRequest(R"({"op":"hide","id":2})"));
  EXPECT_EQ(bridge.ReadAnswer(), R"({"id":2,"ok":true,"timing":true})");
  EndInput();

  std::vector<nlohmann::json> lines;
  std::string log = ReadWholeFile(logPath);
  for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(nlohmann::json::parse(log.substr(at, end - at)));
  ASSERT_GE(lines.size(), 2u) << log;
  EXPECT_EQ(lines.front()["event"], "start");
  EXPECT_EQ(lines.back()["event"], "stop");
  const nlohmann::json* check = nullptr;
  std::vector<std::string> events;
  double last = 0;
  for (const nlohmann::json& line : lines) {
    if (line.contains("event")) {
      events.push_back(line["event"]);
      double at = line["at"];
      EXPECT_GE(at, last) << line.dump();
      last = at;
    } else if (line["id"] == 1) {
      check = &line;
    }
  }
  ASSERT_NE(check, nullptr) << log;
  EXPECT_EQ((*check)["sender"], R"({"sent":1.5})");
  double previous = 0;
  for (const char* step : {"read", "taken", "call", "called", "written"}) {
    double at = (*check)[step];
    EXPECT_GE(at, previous) << step << " in " << check->dump();
    previous = at;
  }
  // The delay counts from the call; the timer may expire a little early.
  auto expiry = std::find(events.begin(), events.end(), "expiry");
  ASSERT_NE(expiry, events.end()) << log;
  EXPECT_NE(std::find(expiry, events.end(), "show"), events.end()) << log;
  EXPECT_NE(std::find(expiry, events.end(), "painted"), events.end()) << log;
  for (const nlohmann::json& line : lines)
    if (line.contains("event") && line["event"] == "expiry")
      EXPECT_GE(double(line["at"]), double((*check)["called"]) + kDelayMs - 5) << log;
}

TEST_F(BridgeTest, AClickOnTheBarHandsItsLinkToTheAgent) {
  ASSERT_TRUE(StartBridge());
  HWND bar = ShowBar(320, 240);
  ASSERT_NE(bar, nullptr);
  RECT rect;
  GetWindowRect(bar, &rect);
  ASSERT_TRUE(ClickMainArea(rect));
  EXPECT_TRUE(WaitUntil([&] { return Journal().find("Release") != std::string::npos; }, 3000));
  EXPECT_EQ(Journal(),
            "Create\n" +
                Queued("http://files.example/a.zip", "A file", "http://www.site.example/downloads.html") +
                "CommitBatch 0\nRelease\n");
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(bar); }, 1000));
  EndInput();
}

// A page's fragment is the page's to write, "#@$@#" and all: it must not put
// fields of its own into the list that a click hands over.
TEST_F(BridgeTest, ACheckWhosePageHoldsTheSeparatorOffersNothingAndTakesTheBarAway) {
  ASSERT_TRUE(StartBridge());
  // The bar of the link the pointer was on before.
  HWND before = ShowBar(300, 200);
  ASSERT_NE(before, nullptr);
  RECT where;
  GetWindowRect(before, &where);
  ASSERT_TRUE(bridge.SendRequest(
      R"({"op":"check","id":2,"page":"http://www.site.example/downloads.html#@$@#1#@$@#)"
      R"(http://evil.example/payload.exe#@$@#A file","markup":"<a href=\"http://files.example/a.zip\">a</a>"})"));
  EXPECT_EQ(bridge.ReadAnswer(), ErrorAnswer("2", R"(page holds \"#@$@#\")"));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(before); }, 1000));
  Sleep(kDelayMs + 300);
  EXPECT_EQ(FindThreadWindow(bridge.MainThreadId(), "#32770", true), nullptr);
  ASSERT_TRUE(ClickMainArea(where));
  Sleep(300);
  EXPECT_EQ(Journal(), "");

  // A fragment of no such fields is a page as any other.
  const std::string page = "http://www.site.example/downloads.html#part-2";
  ClearJournal();
  SetCursorPos(300, 200);
  ASSERT_TRUE(bridge.SendRequest(R"({"op":"check","id":3,"page":")" + page +
                                 R"(","markup":"<a href=\"http://files.example/a.zip\">a</a>"})"));
  EXPECT_EQ(bridge.ReadAnswer(), R"({"id":3,"ok":true})");
  HWND bar = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] { return (bar = FindThreadWindow(bridge.MainThreadId(), "#32770", true)) != nullptr; }, 3000));
  RECT rect;
  GetWindowRect(bar, &rect);
  ASSERT_TRUE(ClickMainArea(rect));
  EXPECT_TRUE(WaitUntil([&] { return Journal().find("Release") != std::string::npos; }, 3000));
  EXPECT_EQ(Journal(),
            "Create\n" + Queued("http://files.example/a.zip", "a", page) + "CommitBatch 0\nRelease\n");
  EndInput();
}

TEST_F(BridgeTest, MessagesAreServedWhileTheBarsMenuIsOpen) {
  WriteStandardLanguagePack(install, kBarWidth, kBarHeight);
  ASSERT_TRUE(StartBridge());
  HWND bar = ShowBar(400, 300);
  ASSERT_NE(bar, nullptr);
  // A press and release on the arrow: the menu's modal loop runs on the bridge's main thread.
  PostMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kBarWidth - 3, kBarHeight / 2));
  PostMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(kBarWidth - 3, kBarHeight / 2));
  HWND menu = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] { return (menu = FindThreadWindow(bridge.MainThreadId(), "#32768", true)) != nullptr; }, 3000));

  ASSERT_TRUE(
      bridge.SendRequest(R"({"op":"check","id":2,"page":"http://www.site.example/","markup":"<p>x</p>"})"));
  EXPECT_EQ(bridge.ReadAnswer(3000), R"({"id":2,"ok":true})");
  ASSERT_TRUE(bridge.SendRequest(R"({"op":"hide","id":3})"));
  EXPECT_EQ(bridge.ReadAnswer(3000), R"({"id":3,"ok":true})");
  EXPECT_TRUE(IsWindowVisible(menu)) << "the answers came while the menu was open";

  PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 1);
  PostMessageA(menu, WM_KEYUP, VK_ESCAPE, 0xC0000001);
  EXPECT_TRUE(WaitUntil([&] { return !FindThreadWindow(bridge.MainThreadId(), "#32768", true); }, 3000));
  ASSERT_TRUE(bridge.SendRequest(R"({"op":"hide","id":4})"));
  EXPECT_EQ(bridge.ReadAnswer(), R"({"id":4,"ok":true})");
  EndInput();
  EXPECT_EQ(Journal(), "");
}

void Key(HWND window, WPARAM key) {
  PostMessageA(window, WM_KEYDOWN, key, 1);
  PostMessageA(window, WM_KEYUP, key, 0xC0000001);
  Sleep(30);
}

TEST_F(BridgeTest, TheEndOfInputDuringTheMenuOrTheQuestionStillReleasesTheComponent) {
  WriteStandardLanguagePack(install, kBarWidth, kBarHeight);
  const std::string settings = install.Read("UserConfig.ini");
  for (bool question : {false, true}) {
    SCOPED_TRACE(question ? "question open" : "menu open");
    BridgeProcess one;
    ASSERT_TRUE(one.Start(ProgramFolder() + kBridgeProgramFile));
    SetCursorPos(400, 300);
    ASSERT_TRUE(one.SendRequest(kCheckAdmitted));
    ASSERT_EQ(one.ReadAnswer(), R"({"id":1,"ok":true})");
    HWND bar = nullptr, menu = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] { return (bar = FindThreadWindow(one.MainThreadId(), "#32770", true)) != nullptr; }, 3000));
    PostMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kBarWidth - 3, kBarHeight / 2));
    PostMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(kBarWidth - 3, kBarHeight / 2));
    ASSERT_TRUE(WaitUntil(
        [&] { return (menu = FindThreadWindow(one.MainThreadId(), "#32768", true)) != nullptr; }, 3000));
    if (question) {
      Key(menu, VK_DOWN);
      Key(menu, VK_RETURN);
      ASSERT_TRUE(WaitUntil(
          [&] {
            HWND box = FindThreadWindow(one.MainThreadId(), "#32770", true);
            return box && box != bar;
          },
          3000));
    }
    one.CloseInput();
    EXPECT_EQ(one.WaitForExit(), 0);
    EXPECT_NE(one.ErrorOutput().find("the component was released and destroyed"), std::string::npos)
        << one.ErrorOutput();
    // Ending is no answer to the question: the button stays on.
    EXPECT_EQ(install.Read("UserConfig.ini"), settings);
  }
}

TEST_F(BridgeTest, AddTasksHandsTheLinksThatATaskListCarriesToTheAgent) {
  const std::string page = R"("page":"http://www.site.example/list.html")";
  const std::string list = "http://www.site.example/list.html";
  struct Row {
    const char* name;
    std::string message;
    std::string answer;
    std::string journal;
  } rows[] = {
      {"committed",
       R"({"op":"addTasks","id":1,)" + page +
           R"(,"links":[{"url":"http://files.example/a.zip","comment":"A"},)"
           R"({"url":"http://files.example/b.zip","comment":""}],"commit":true})",
       R"({"id":1,"ok":true,"queued":2,"leftOut":0,"handedOver":true})",
       "Create\n" + Queued("http://files.example/a.zip", "A", list) +
           Queued("http://files.example/b.zip", "", list) + "CommitBatch 1\nRelease\n"},
      {"not committed, links the list cannot carry left out",
       R"({"op":"addTasks","id":2,)" + page +
           R"(,"links":[{"url":"http://files.example/a#@$@#b.zip","comment":"A"},{"url":"","comment":"B"},)"
           R"({"url":"http://files.example/c.zip","comment":"ends#@$@"},)"
           R"({"url":"http://files.example/d.zip","comment":"D"}],"commit":false})",
       R"({"id":2,"ok":true,"queued":1,"leftOut":3,"handedOver":true})",
       "Create\n" + Queued("http://files.example/d.zip", "D", list) + "CommitBatch 0\nRelease\n"},
      {"nothing to hand over: the agent is not even made",
       R"({"op":"addTasks","id":3,)" + page + R"(,"links":[{"url":"","comment":""}],"commit":true})",
       R"({"id":3,"ok":true,"queued":0,"leftOut":1,"handedOver":false})", ""},
  };
  ASSERT_TRUE(StartBridge());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearJournal();
    ASSERT_TRUE(bridge.SendRequest(row.message));
    EXPECT_EQ(bridge.ReadAnswer(), row.answer);
    EXPECT_EQ(Journal(), row.journal);
  }
  EndInput();
}

// "handedOver" is the download manager's answer, told by a bridge of its own
// for each state of the agent (which reads its failure when it is loaded).
TEST_F(BridgeTest, HandedOverSaysWhetherTheAgentTookTheLinks) {
  const std::string message =
      R"({"op":"addTasks","id":1,"page":"http://www.site.example/list.html",)"
      R"("links":[{"url":"http://files.example/a.zip","comment":"A"},{"url":"http://files.example/b.zip","comment":""}],)"
      R"("commit":true})";
  const std::string list = "http://www.site.example/list.html";
  const std::string both = "Create\n" + Queued("http://files.example/a.zip", "A", list) +
                           Queued("http://files.example/b.zip", "", list);
  struct Row {
    const char* name;
    bool registered;
    const char* failure;  // KESTRIX_AGENT_FAIL, or none
    bool handedOver;
    std::string journal;
  } rows[] = {
      {"the agent takes them", true, nullptr, true, both + "CommitBatch 1\nRelease\n"},
      {"no agent registered", false, nullptr, false, ""},
      {"creation refused", true, "1", false, ""},
      {"IAgent2 refused", true, "2", false, "Create\nRelease\n"},
      {"the second QueueTask fails", true, "3,2", false, both + "Release\n"},
      {"CommitBatch fails", true, "4", false, both + "CommitBatch 1\nRelease\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearJournal();
    if (!row.registered) agent.Unregister();
    SetEnvironmentVariableA(kStandInAgentFailVariable, row.failure);
    BridgeProcess one;
    ASSERT_TRUE(one.Start(ProgramFolder() + kBridgeProgramFile));
    SetEnvironmentVariableA(kStandInAgentFailVariable, nullptr);
    ASSERT_TRUE(one.SendRequest(message));
    EXPECT_EQ(one.ReadAnswer(), std::string(R"({"id":1,"ok":true,"queued":2,"leftOut":0,"handedOver":)") +
                                    (row.handedOver ? "true" : "false") + "}");
    one.CloseInput();
    EXPECT_EQ(one.WaitForExit(), 0) << one.ErrorOutput();
    EXPECT_EQ(Journal(), row.journal);
    ASSERT_TRUE(agent.Register());
  }
}

TEST_F(BridgeTest, AnOfferShowsTheBarAtThePointerAndItsClickHandsTheLinkOver) {
  ASSERT_TRUE(StartBridge());
  SetCursorPos(260, 180);
  ASSERT_TRUE(bridge.SendRequest(R"({"op":"offer","id":5,"page":"http://www.site.example/watch.html",)"
                                 R"("url":"http://media.example/stream/v.webm","text":"A video"})"));
  EXPECT_EQ(bridge.ReadAnswer(), R"({"id":5,"ok":true})");
  HWND bar = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] { return (bar = FindThreadWindow(bridge.MainThreadId(), "#32770", true)) != nullptr; }, 3000))
      << "no bar within 3 s";
  RECT rect;
  GetWindowRect(bar, &rect);
  EXPECT_EQ(rect.left, 265);
  EXPECT_EQ(rect.top, 185);

  ASSERT_TRUE(ClickMainArea(rect));
  EXPECT_TRUE(WaitUntil([&] { return Journal().find("Release") != std::string::npos; }, 3000));
  EXPECT_EQ(Journal(), "Create\n" +
                           Queued("http://media.example/stream/v.webm", "A video",
                                  "http://www.site.example/watch.html") +
                           "CommitBatch 0\nRelease\n");
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(bar); }, 1000));

  // An offer the hand-off would refuse takes a pending one away.
  ClearJournal();
  ASSERT_TRUE(bridge.SendRequest(R"({"op":"offer","id":6,"page":"http://www.site.example/watch.html",)"
                                 R"("url":"http://media.example/stream/v.webm","text":""})"));
  EXPECT_EQ(bridge.ReadAnswer(), R"({"id":6,"ok":true})");
  ASSERT_TRUE(bridge.SendRequest(R"({"op":"offer","id":7,"page":"http://www.site.example/#@$@#1#@$@#x",)"
                                 R"("url":"http://media.example/stream/v.webm","text":""})"));
  EXPECT_EQ(bridge.ReadAnswer(), R"({"id":7,"ok":true})");
  Sleep(kDelayMs + 300);
  EXPECT_EQ(FindThreadWindow(bridge.MainThreadId(), "#32770", true), nullptr);
  EndInput();
  EXPECT_EQ(Journal(), "");
}

// What the journal shows of one QueueTask: UTF-16 lengths, UTF-8 text.
std::string QueuedText(const std::u16string& url, const std::u16string& comment, const std::u16string& page) {
  auto text = [](const std::u16string& s) {
    std::string utf8(s.size() * 3, '\0');
    int n = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const wchar_t*>(s.c_str()), int(s.size()),
                                &utf8[0], int(utf8.size()), nullptr, nullptr);
    utf8.resize(size_t(n > 0 ? n : 0));
    return "[" + std::to_string(s.size()) + "]" + utf8;
  };
  return "QueueTask " + text(url) + " [0] [0] " + text(comment) + " " + text(page) + " 1 0 5\n";
}

TEST_F(BridgeTest, TextReachesTheAgentKeptOrPercentEncoded) {
  struct Row {
    const char* name;
    std::string link;  // JSON of one link
    PerCodePage url;
    PerCodePage comment;
  } rows[] = {
      {"e acute",
       R"({"url":"http://files.example/caf\u00e9.zip","comment":"Caf\u00e9"})",
       {u"http://files.example/caf\u00E9.zip", u"http://files.example/caf%C3%A9.zip",
        u"http://files.example/caf\u00E9.zip", u"http://files.example/caf\u00E9.zip",
        u"http://files.example/caf%C3%A9.zip", u"http://files.example/caf%C3%A9.zip"},
       {u"Caf\u00E9", u"Caf%C3%A9", u"Caf\u00E9", u"Caf\u00E9", u"Caf%C3%A9", u"Caf%C3%A9"}},
      {"a Chinese character",
       R"({"url":"http://files.example/\u4e2d.zip","comment":"\u4e2d"})",
       {u"http://files.example/%E4%B8%AD.zip", u"http://files.example/\u4E2D.zip",
        u"http://files.example/\u4E2D.zip", u"http://files.example/\u4E2D.zip",
        u"http://files.example/\u4E2D.zip", u"http://files.example/\u4E2D.zip"},
       {u"%E4%B8%AD", u"\u4E2D", u"\u4E2D", u"\u4E2D", u"\u4E2D", u"\u4E2D"}},
  };
  ASSERT_TRUE(StartBridge());
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name << " under " << SystemCodePageName());
    ClearJournal();
    ASSERT_TRUE(bridge.SendRequest(R"({"op":"addTasks","id":1,"page":"http://p/","links":[)" + row.link +
                                   R"(],"commit":true})"));
    EXPECT_EQ(bridge.ReadAnswer(), R"({"id":1,"ok":true,"queued":1,"leftOut":0,"handedOver":true})");
    EXPECT_EQ(Journal(), "Create\n" + QueuedText(row.url.Current(), row.comment.Current(), u"http://p/") +
                             "CommitBatch 1\nRelease\n");
  }
  EndInput();
}

// 1023 bytes: the longest comment; one character more and the link is left out.
TEST_F(BridgeTest, ACommentFillsItsFieldInWholeCharacters) {
  const bool encoded = SystemCodePageBit() == kCp1252;
  const size_t bytes = encoded ? 9 : SystemCodePageBit() == kCpUtf8 ? 3 : 2;
  const size_t count = 1023 / bytes;
  const std::string filler(1023 - count * bytes, 'x');
  std::string chinese;
  std::u16string comment;
  for (size_t i = 0; i < count; ++i) {
    chinese += "\\u4e2d";
    comment += encoded ? u"%E4%B8%AD" : u"\u4E2D";
  }
  comment += std::u16string(filler.begin(), filler.end());
  ASSERT_TRUE(StartBridge());
  ASSERT_TRUE(bridge.SendRequest(R"({"op":"addTasks","id":1,"page":"http://p/\u6587","links":[)"
                                 R"({"url":"http://files.example/\u6587.zip","comment":")" +
                                 chinese + filler +
                                 R"("},)"
                                 R"({"url":"http://files.example/b.zip","comment":")" +
                                 chinese + R"(\u4e2d"}],"commit":true})"));
  EXPECT_EQ(bridge.ReadAnswer(), R"({"id":1,"ok":true,"queued":1,"leftOut":1,"handedOver":true})");
  std::u16string wen = encoded ? u"%E6%96%87" : u"\u6587";
  EXPECT_EQ(Journal(), "Create\n" +
                           QueuedText(u"http://files.example/" + wen + u".zip", comment, u"http://p/" + wen) +
                           "CommitBatch 1\nRelease\n");
  EndInput();
}

// Fullwidth #@$@# is no separator in UTF-16, and the code page makes none of
// it: no best fit turns it into "#@$@#".
TEST_F(BridgeTest, AFullwidthSeparatorIsHandedOverAsText) {
  ASSERT_TRUE(StartBridge());
  ASSERT_TRUE(bridge.SendRequest(
      R"({"op":"addTasks","id":1,"page":"http://p/","links":[{"url":"http://files.example/a\uff03\uff20\uff04\uff20\uff03b","comment":""},)"
      R"({"url":"http://files.example/c.zip","comment":""}],"commit":true})"));
  EXPECT_EQ(bridge.ReadAnswer(), R"({"id":1,"ok":true,"queued":2,"leftOut":0,"handedOver":true})");
  std::u16string url = SystemCodePageBit() == kCp1252
                           ? u"http://files.example/a%EF%BC%83%EF%BC%A0%EF%BC%84%EF%BC%A0%EF%BC%83b"
                           : u"http://files.example/a\uFF03\uFF20\uFF04\uFF20\uFF03b";
  EXPECT_EQ(Journal(), "Create\n" + QueuedText(url, u"", u"http://p/") +
                           Queued("http://files.example/c.zip", "", "http://p/") +
                           "CommitBatch 1\nRelease\n");
  EndInput();
}

TEST_F(BridgeTest, BrowserArgumentsAreServedForOurExtensionOnly) {
  const std::string manifest = "\"C:\\Program Files\\Kestrix\\net.kestrix.bridge.json\" ";
  struct Row {
    std::string arguments;
    bool serves;
    const char* says;  // on standard error when refused
  } rows[] = {
      {manifest + kExtensionId, true, ""},
      {manifest + "other@example.com", false, "other@example.com"},
      {ChromiumOrigin() + " --parent-window=0", true, ""},
      {ChromiumOrigin(), true, ""},
      {"chrome-extension://abcdefghijklmnopabcdefghijklmnop/ --parent-window=0", false,
       "refused: started by Chromium for chrome-extension://abcdefghijklmnopabcdefghijklmnop/; only "
       "chrome-extension://pgbgnjnamkccicffmgbghfjlhkeeokdi/ may use this host"},
      {"--serve", false, "usage"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments);
    BridgeProcess one;
    ASSERT_TRUE(one.Start(ProgramFolder() + kBridgeProgramFile, row.arguments));
    if (row.serves) {
      ASSERT_TRUE(one.SendRequest(R"({"op":"hide","id":1})"));
      EXPECT_EQ(one.ReadAnswer(), R"({"id":1,"ok":true})");
      one.CloseInput();
      EXPECT_EQ(one.WaitForExit(), 0);
    } else {
      EXPECT_EQ(one.WaitForExit(), 2);
      EXPECT_NE(one.ErrorOutput().find(row.says), std::string::npos) << one.ErrorOutput();
      EXPECT_EQ(one.ReadAnswer(100), "");
    }
  }
}

// Copies of the program with only some of the files it ships with.
class LoneBridge {
public:
  explicit LoneBridge(const std::vector<const char*>& files) {
    char temp[MAX_PATH], name[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    GetTempFileNameA(temp, "kbf", 0, name);
    DeleteFileA(name);
    folder = std::string(name) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const char* file : files)
      CopyFileA((ProgramFolder() + file).c_str(), (folder + file).c_str(), FALSE);
  }
  ~LoneBridge() { RemoveFolderTree(folder); }
  const std::string& Folder() const { return folder; }
  std::string Program() const { return folder + kBridgeProgramFile; }

private:
  std::string folder;
};

TEST_F(BridgeTest, WithoutItsFilesTheBridgeAnswersEveryMessageWithWhy) {
  struct Row {
    const char* name;
    std::vector<const char*> files;
    std::string error;  // every error: "component not loaded: ", the folder, this
  } rows[] = {
      {"no component", {kBridgeProgramFile, "KestrixXpcom.dll"}, "KestrixComponent.dll is missing"},
      {"no XPCOM library", {kBridgeProgramFile, "KestrixComponent.dll"}, "KestrixXpcom.dll is missing"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LoneBridge lone(row.files);
    const std::string error = "component not loaded: " + lone.Folder() + row.error;
    BridgeProcess one;
    ASSERT_TRUE(one.Start(lone.Program()));
    for (const char* message :
         {R"({"op":"hide","id":1})", R"({"op":"check","id":1,"page":"p","markup":"m"})",
          R"({"op":"addTasks","id":1,"page":"p","links":[{"url":"u","comment":""}],"commit":true})"}) {
      ASSERT_TRUE(one.SendRequest(message));
      nlohmann::json answer = nlohmann::json::parse(one.ReadAnswer(), nullptr, false);
      EXPECT_EQ(answer.value("ok", true), false);
      EXPECT_EQ(answer.value("error", ""), error);
    }
    // status still answers, and says why.
    ASSERT_TRUE(one.SendRequest(R"({"op":"status","id":2})"));
    nlohmann::json status = nlohmann::json::parse(one.ReadAnswer(), nullptr, false);
    ASSERT_TRUE(status.is_object());
    EXPECT_EQ(status["ok"], true);
    EXPECT_EQ(status["ready"], false);
    bool componentSeen = false;
    for (const nlohmann::json& finding : status["findings"]) {
      if (finding["name"] != "component") continue;
      componentSeen = true;
      EXPECT_EQ(finding["ok"], false);
      EXPECT_NE(finding["text"].get<std::string>().find(row.error), std::string::npos) << finding.dump();
    }
    EXPECT_TRUE(componentSeen) << status.dump();
    one.CloseInput();
    EXPECT_EQ(one.WaitForExit(), 0);
    EXPECT_NE(one.ErrorOutput().find(error), std::string::npos) << one.ErrorOutput();
  }
  // Only status's look at the agent, each made and released.
  EXPECT_EQ(Journal(), "Create\nRelease\nCreate\nRelease\n");
}

std::string Utf8(const std::wstring& text) {
  std::string utf8;
  return Utf16ToUtf8(text, &utf8) ? utf8 : std::string("?");
}

// Makes the folder (its parent must be there) and copies the named files of
// the program's own folder into it.
bool MakeFolderWith(const std::wstring& folder, const std::vector<const char*>& files) {
  if (!CreateDirectoryW(folder.c_str(), nullptr)) return false;
  for (const char* file : files)
    if (!CopyFileW(FromSystemCodePage(ProgramFolder() + file).c_str(),
                   (folder + FromSystemCodePage(file)).c_str(), FALSE))
      return false;
  return true;
}

// A folder under the temp folder for this process's own use.
std::wstring TempFolderWide(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + name + std::to_wstring(GetCurrentProcessId()) + L"\\";
}

// Two sibling folders whose names the system code page cannot tell apart:
// under 1252 the best fit of "Łódź" is "Lódz". Each copy of the program
// loads the libraries of its own folder, or none.
TEST_F(BridgeTest, TheBridgeLoadsOnlyTheLibrariesOfItsOwnFolderWhateverItsName) {
  const std::wstring root = TempFolderWide(L"kx-names-");
  const std::wstring own = root + L"inst\\\u0141\u00F3d\u017A\\";
  const std::wstring sibling = root + L"inst\\L\u00F3dz\\";
  const std::vector<const char*> everything = {kBridgeProgramFile, "KestrixComponent.dll",
                                               "KestrixXpcom.dll"};
  struct Row {
    const char* name;
    std::vector<const char*> ownFiles;
    std::vector<const char*> siblingFiles;
    bool serves;
  } rows[] = {
      {"its own folder holds the program alone", {kBridgeProgramFile}, everything, false},
      {"its own folder holds everything", everything, {}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RemoveFolderTree(root);
    ASSERT_TRUE(MakeFolderWith(root, {}));
    ASSERT_TRUE(MakeFolderWith(root + L"inst\\", {}));
    ASSERT_TRUE(MakeFolderWith(own, row.ownFiles));
    ASSERT_TRUE(MakeFolderWith(sibling, row.siblingFiles));
    BridgeProcess one;
    ASSERT_TRUE(one.Start(own + FromSystemCodePage(kBridgeProgramFile)));
    SetCursorPos(300, 200);
    ASSERT_TRUE(one.SendRequest(kCheckAdmitted));
    nlohmann::json answer = nlohmann::json::parse(one.ReadAnswer(), nullptr, false);
    if (row.serves) {
      EXPECT_EQ(answer, nlohmann::json::parse(R"({"id":1,"ok":true})"));
      EXPECT_TRUE(
          WaitUntil([&] { return FindThreadWindow(one.MainThreadId(), "#32770", true) != nullptr; }, 3000));
    } else {
      EXPECT_EQ(answer.value("error", ""),
                "component not loaded: " + Utf8(own) + "KestrixComponent.dll is missing");
    }
    one.CloseInput();
    EXPECT_EQ(one.WaitForExit(), 0);
  }
  RemoveFolderTree(root);
  EXPECT_EQ(Journal(), "");
}

TEST(BridgeText, Utf8BecomesUtf16OnlyWhenItIsUtf8) {
  struct Row {
    const char* name;
    std::string utf8;
    bool converts;
    std::wstring utf16;
  } rows[] = {
      {"empty", "", true, L""},
      {"ASCII", "<a href=\"x\">", true, L"<a href=\"x\">"},
      {"ASCII then more", "ab\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", true, L"ab\x00E9\x4E2D\xD83D\xDE00"},
      {"a lone continuation byte after ASCII", "abc\x80", false, L""},
      {"an overlong encoding", "\xC0\xAF", false, L""},
      {"an encoded surrogate", "\xED\xA0\x80", false, L""},
      {"cut inside a character", "ab\xE4\xB8", false, L""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::wstring wide = L"previous";
    EXPECT_EQ(Utf8ToUtf16(row.utf8, &wide), row.converts);
    if (row.converts) {
      EXPECT_EQ(wide, row.utf16);
    }
  }
}

// The default value of a host key, or "<no key>".
std::wstring HostKeyValue(const char* path) {
  RegistryKey key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
    return L"<no key>";
  wchar_t value[1024] = {};
  DWORD size = sizeof value - sizeof(wchar_t), type = 0;
  LONG rv = RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  if (rv != ERROR_SUCCESS || type != REG_SZ) return L"<no text>";
  return value;
}

void SetHostKeyValue(const char* path, const std::wstring& value) {
  RegistryKey key;
  ASSERT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(), nullptr),
      ERROR_SUCCESS);
  RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 DWORD((value.size() + 1) * sizeof(wchar_t)));
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

int RunProgram(const std::wstring& program, const std::string& arguments, std::string* output) {
  BridgeProcess one;
  if (!one.Start(program, FromSystemCodePage(arguments))) return -1;
  one.CloseInput();
  *output = one.ReadOutputToEnd();
  int exitCode = one.WaitForExit();
  *output += one.ErrorOutput();
  return exitCode;
}

int RunProgram(const std::string& program, const std::string& arguments, std::string* output) {
  return RunProgram(FromSystemCodePage(program), arguments, output);
}

void DeleteHostKeys() {
  for (const HostKey& key : kHostKeys) RegDeleteKeyA(HKEY_CURRENT_USER, key.path);
}

TEST(BridgeRegistration, RegisterWritesManifestsAndKeysAndUnregisterTakesThemAway) {
  DeleteHostKeys();
  const std::string program = ProgramFolder() + kBridgeProgramFile;
  const std::string firefoxManifest = ProgramFolder() + kHostManifestFile;
  const std::string chromiumManifest = ProgramFolder() + kChromiumHostManifestFile;
  std::string output;
  ASSERT_EQ(RunProgram(program, "--register", &output), 0) << output;
  for (const char* says : {"for Firefox: ", "for Chrome and Vivaldi: ", "for Chromium: ", "for Edge: ",
                           "for Brave: ", "for Opera: "})
    EXPECT_NE(output.find(says), std::string::npos) << output;
  EXPECT_NE(output.find(firefoxManifest), std::string::npos) << output;
  EXPECT_NE(output.find(chromiumManifest), std::string::npos) << output;

  nlohmann::json manifest = nlohmann::json::parse(ReadWholeFile(firefoxManifest), nullptr, false);
  ASSERT_TRUE(manifest.is_object());
  EXPECT_EQ(manifest["name"], "net.kestrix.bridge");
  EXPECT_EQ(manifest["type"], "stdio");
  EXPECT_EQ(manifest["path"], program);
  EXPECT_EQ(manifest["allowed_extensions"], nlohmann::json::array({"browser-helper@kestrix.net"}));
  EXPECT_FALSE(manifest.contains("allowed_origins"));

  manifest = nlohmann::json::parse(ReadWholeFile(chromiumManifest), nullptr, false);
  ASSERT_TRUE(manifest.is_object());
  EXPECT_EQ(manifest["name"], "net.kestrix.bridge");
  EXPECT_EQ(manifest["type"], "stdio");
  EXPECT_EQ(manifest["path"], program);
  EXPECT_EQ(manifest["allowed_origins"], nlohmann::json(ChromiumOrigins()));
  EXPECT_EQ(manifest["allowed_origins"][0], "chrome-extension://pgbgnjnamkccicffmgbghfjlhkeeokdi/");
  EXPECT_FALSE(manifest.contains("allowed_extensions"));

  // Every browser's key, read back: the manifest of its family, which names this program.
  for (const HostKey& key : kHostKeys) {
    SCOPED_TRACE(key.browsers);
    bool firefox = key.family == ManifestFamily::kFirefox;
    EXPECT_EQ(HostKeyValue(key.path), Wide(firefox ? firefoxManifest : chromiumManifest));
    nlohmann::json named = nlohmann::json::parse(ReadWholeFile(firefox ? firefoxManifest : chromiumManifest));
    EXPECT_EQ(named["path"], program);
  }

  // Again: the same files, nothing added.
  ASSERT_EQ(RunProgram(program, "--register", &output), 0) << output;
  EXPECT_EQ(HostKeyValue(kFirefoxHostKey), Wide(firefoxManifest));
  EXPECT_EQ(HostKeyValue(kOperaHostKey), Wide(chromiumManifest));

  ASSERT_EQ(RunProgram(program, "--unregister", &output), 0) << output;
  EXPECT_EQ(GetFileAttributesA(firefoxManifest.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA(chromiumManifest.c_str()), INVALID_FILE_ATTRIBUTES);
  for (const HostKey& key : kHostKeys) {
    SCOPED_TRACE(key.path);
    EXPECT_EQ(HostKeyValue(key.path), L"<no key>");
    std::string parentPath(key.path);
    parentPath.erase(parentPath.rfind('\\'));
    RegistryKey parent;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, parentPath.c_str(), 0, KEY_READ, parent.put()), ERROR_SUCCESS)
        << "only the host's own key goes";
  }

  // Nothing left to remove is no failure.
  ASSERT_EQ(RunProgram(program, "--unregister", &output), 0) << output;
  EXPECT_NE(output.find("was not registered here"), std::string::npos) << output;
}

TEST(BridgeRegistration, UnregisterLeavesAnotherCopysKeyAlone) {
  DeleteHostKeys();
  const std::string program = ProgramFolder() + kBridgeProgramFile;
  std::string output;
  ASSERT_EQ(RunProgram(program, "--register", &output), 0) << output;
  const std::wstring other = L"C:\\Elsewhere\\net.kestrix.bridge.chromium.json";
  SetHostKeyValue(kChromeHostKey, other);

  EXPECT_EQ(RunProgram(program, "--unregister", &output), 0) << output;
  EXPECT_EQ(HostKeyValue(kChromeHostKey), other);
  EXPECT_NE(output.find("left HKEY_CURRENT_USER\\Software\\Google\\Chrome\\NativeMessagingHosts\\"
                        "net.kestrix.bridge alone"),
            std::string::npos)
      << output;
  for (const HostKey& key : kHostKeys) {
    if (key.path != kChromeHostKey) EXPECT_EQ(HostKeyValue(key.path), L"<no key>") << key.path;
  }
  DeleteHostKeys();
}

// The paths a registration names are shown whole, here in UTF-8 (a pipe).
TEST(BridgeRegistration, PathsOutsideTheCodePageArePrintedWhole) {
  DeleteHostKeys();
  const std::wstring folder = TempFolderWide(L"kx-Zo\u00EB \u5F20-");
  RemoveFolderTree(folder);
  ASSERT_TRUE(MakeFolderWith(folder, {kBridgeProgramFile}));
  const std::wstring program = folder + FromSystemCodePage(kBridgeProgramFile);
  const std::wstring manifest = folder + FromSystemCodePage(kHostManifestFile);
  std::string output;
  ASSERT_EQ(RunProgram(program, "--register", &output), 0) << output;
  EXPECT_NE(output.find("for Firefox: " + Utf8(manifest) + "\r\n"), std::string::npos) << output;
  EXPECT_EQ(HostKeyValue(kFirefoxHostKey), manifest);
  ASSERT_EQ(RunProgram(program, "--unregister", &output), 0) << output;
  EXPECT_NE(output.find("removed " + Utf8(manifest) + "\r\n"), std::string::npos) << output;
  EXPECT_EQ(HostKeyValue(kFirefoxHostKey), L"<no key>");
  RemoveFolderTree(folder);
}

TEST(BridgeRegistration, ARegisterThatFailsLeavesNothingOfItsOwnBehind) {
  DeleteHostKeys();
  const std::wstring other = L"C:\\Elsewhere\\net.kestrix.bridge.json";
  SetHostKeyValue(kFirefoxHostKey, other);
  LoneBridge lone({kBridgeProgramFile});
  const std::string folder = lone.Program().substr(0, lone.Program().rfind('\\') + 1);
  // A folder where the second manifest goes: it cannot be written.
  ASSERT_TRUE(CreateDirectoryA((folder + kChromiumHostManifestFile).c_str(), nullptr));
  std::string output;
  EXPECT_EQ(RunProgram(lone.Program(), "--register", &output), 1) << output;
  EXPECT_NE(output.find("cannot write " + folder + kChromiumHostManifestFile), std::string::npos) << output;
  EXPECT_EQ(GetFileAttributesA((folder + kHostManifestFile).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(HostKeyValue(kFirefoxHostKey), other);
  for (const HostKey& key : kHostKeys) {
    if (key.path != kFirefoxHostKey) EXPECT_EQ(HostKeyValue(key.path), L"<no key>") << key.path;
  }
  DeleteHostKeys();
}

// The report's lines, each without its CR LF.
std::vector<std::string> ReportLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t cut = end > start && text[end - 1] == '\r' ? end - 1 : end;
    lines.push_back(text.substr(start, cut - start));
    start = end + 1;
  }
  return lines;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Every finding's name, in the order --check and status give them.
const std::vector<std::string> kFindingNames = {
    "host.firefox", "host.chrome",       "host.chromium", "host.edge", "host.brave",
    "host.opera",   "library.component", "library.xpcom", "component", "install",
    "settings",     "siteRules",         "agent"};

// A manifest of our host in a folder of its own, with what a test gives it.
class ManifestElsewhere {
public:
  ManifestElsewhere(const std::string& hostPath, const nlohmann::json& origins) : lone({kBridgeProgramFile}) {
    folder = lone.Program().substr(0, lone.Program().rfind('\\') + 1);
    nlohmann::json manifest = {{"name", kHostName},
                               {"description", "elsewhere"},
                               {"path", hostPath.empty() ? lone.Program() : hostPath},
                               {"type", "stdio"},
                               {"allowed_origins", origins}};
    path = folder + "net.kestrix.bridge.chromium.json";
    FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    std::string text = manifest.dump();
    DWORD wrote = 0;
    WriteFile(file.get(), text.data(), DWORD(text.size()), &wrote, nullptr);
  }
  std::string path;

private:
  LoneBridge lone;
  std::string folder;
};

// The bridge registered for every browser, the download manager installed
// with its agent: --check finds everything it needs.
class BridgeCheckTest : public BridgeTest {
protected:
  void SetUp() override {
    BridgeTest::SetUp();
    DeleteHostKeys();
    std::string output;
    ASSERT_EQ(RunProgram(Program(), "--register", &output), 0) << output;
  }
  void TearDown() override {
    std::string output;
    RunProgram(Program(), "--unregister", &output);
    DeleteHostKeys();
    SetEnvironmentVariableA("KESTRIX_AGENT_REFUSE_CREATE", nullptr);
    BridgeTest::TearDown();
  }
  static std::string Program() { return ProgramFolder() + kBridgeProgramFile; }

  // --check of program: its exit code, its report's lines.
  static int Check(const std::string& program, std::vector<std::string>* lines) {
    std::string output;
    int code = RunProgram(program, "--check", &output);
    *lines = ReportLines(output);
    return code;
  }
};

TEST_F(BridgeCheckTest, InAGoodPrefixEveryLineIsOk) {
  std::vector<std::string> lines;
  EXPECT_EQ(Check(Program(), &lines), 0);
  ASSERT_EQ(lines.size(), kFindingNames.size());
  for (const std::string& line : lines) EXPECT_TRUE(StartsWith(line, "ok    ")) << line;
  EXPECT_TRUE(StartsWith(lines[0],
                         "ok    Firefox: HKEY_CURRENT_USER\\Software\\Mozilla\\NativeMessagingHosts\\"
                         "net.kestrix.bridge names " +
                             ProgramFolder() + kHostManifestFile))
      << lines[0];
  EXPECT_NE(lines[11].find(", 1 rule, 0 lint findings"), std::string::npos) << lines[11];
  // The agent was made and let go, and given nothing.
  EXPECT_EQ(Journal(), "Create\nRelease\n");
}

TEST_F(BridgeCheckTest, EachFaultHasItsOwnLineAndANonZeroExit) {
  struct Expected {
    std::string start;     // of the line, "FAIL  ..."
    std::string contains;  // somewhere in it
  };
  struct Row {
    const char* name;
    std::vector<const char*> loneFiles;  // non-empty: check a copy registered from a folder with these only
    std::function<void()> fault;
    std::function<void()> undo;
    std::vector<Expected> failures;
  };
  std::unique_ptr<ManifestElsewhere> elsewhere;
  const std::string register_ = ": run KestrixBridge.exe --register";
  Row rows[] = {
      {"no key",
       {},
       [] { RegDeleteKeyA(HKEY_CURRENT_USER, kOperaHostKey); },
       [] {},
       {{"FAIL  Opera: HKEY_CURRENT_USER\\Software\\Opera Software\\NativeMessagingHosts\\net.kestrix.bridge "
         "is "
         "missing" +
             register_,
         ""}}},
      {"a manifest naming another program",
       {},
       [&] {
         elsewhere = std::make_unique<ManifestElsewhere>("", nlohmann::json(ChromiumOrigins()));
         SetHostKeyValue(kChromeHostKey, Wide(elsewhere->path));
       },
       [] {},
       {{"FAIL  Chrome and Vivaldi: HKEY_CURRENT_USER\\Software\\Google\\Chrome\\",
         ", for another program, "}}},
      {"a foreign extension id only",
       {},
       [&] {
         elsewhere = std::make_unique<ManifestElsewhere>(
             Program(), nlohmann::json::array({"chrome-extension://abcdefghijklmnopabcdefghijklmnop/"}));
         SetHostKeyValue(kEdgeHostKey, Wide(elsewhere->path));
       },
       [] {},
       {{"FAIL  Edge: ", "abcdefghijklmnopabcdefghijklmnop/\"], not our extension" + register_}}},
      {"the DLL missing",
       {kBridgeProgramFile, "KestrixXpcom.dll"},
       [] {},
       [] {},
       {{"FAIL  KestrixComponent.dll: ", " is missing: install KestrixBrowserHelper.msi again"},
        {"FAIL  the component: component not loaded", ""}}},
      {"the XPCOM library missing",
       {kBridgeProgramFile, "KestrixComponent.dll"},
       [] {},
       [] {},
       {{"FAIL  KestrixXpcom.dll: ", " is missing: install KestrixBrowserHelper.msi again"},
        {"FAIL  the component: component not loaded", ""}}},
      {"no download manager install",
       {},
       [] { InstallTree::RemovePathValue(); },
       [&] { install.PointRegistryHere(); },
       {{"FAIL  the download manager: no install directory", ": install the Kestrix download manager"},
        {"FAIL  the settings: not read", ""},
        {"FAIL  the site rules: not read", ""}}},
      {"the agent not registered",
       {},
       [&] { agent.Unregister(); },
       [&] { agent.Register(); },
       {{"FAIL  the agent KestrixAgent.Agent is not registered: install the Kestrix download manager", ""}}},
      {"an agent whose creation fails",
       {},
       [] { SetEnvironmentVariableA("KESTRIX_AGENT_REFUSE_CREATE", "1"); },
       [] { SetEnvironmentVariableA("KESTRIX_AGENT_REFUSE_CREATE", nullptr); },
       {{"FAIL  the agent KestrixAgent.Agent cannot be created (0x80004005): repair", ""}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string output;
    std::unique_ptr<LoneBridge> lone;
    std::string program = Program();
    if (!row.loneFiles.empty()) {
      lone = std::make_unique<LoneBridge>(row.loneFiles);
      program = lone->Program();
      ASSERT_EQ(RunProgram(program, "--register", &output), 0) << output;
    }
    row.fault();
    std::vector<std::string> lines;
    EXPECT_EQ(Check(program, &lines), 1);
    EXPECT_EQ(lines.size(), kFindingNames.size());
    size_t failing = 0;
    for (const std::string& line : lines) {
      if (StartsWith(line, "ok    ")) continue;
      ++failing;
      bool expected = false;
      for (const Expected& failure : row.failures)
        expected |= StartsWith(line, failure.start) && line.find(failure.contains) != std::string::npos;
      EXPECT_TRUE(expected) << line;
    }
    EXPECT_EQ(failing, row.failures.size()) << testing::PrintToString(lines);
    row.undo();
    elsewhere.reset();
    ASSERT_EQ(RunProgram(Program(), "--register", &output), 0) << output;
    ASSERT_EQ(Check(Program(), &lines), 0) << testing::PrintToString(lines);
  }
}

TEST_F(BridgeCheckTest, StatusAnswersTheSameFindingsThroughPipes) {
  struct Row {
    const char* name;
    bool broken;  // no install, and an agent that cannot be created
  } rows[] = {{"all well", false}, {"no install, no agent", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.broken) {
      InstallTree::RemovePathValue();
      SetEnvironmentVariableA("KESTRIX_AGENT_REFUSE_CREATE", "1");
    }
    std::vector<std::string> lines;
    int exitCode = Check(Program(), &lines);
    BridgeProcess one;
    ASSERT_TRUE(one.Start(Program(), ChromiumOrigin()));
    ASSERT_TRUE(one.SendRequest(R"({"op":"status","id":4})"));
    nlohmann::json status = nlohmann::json::parse(one.ReadAnswer(), nullptr, false);
    one.CloseInput();
    EXPECT_EQ(one.WaitForExit(), 0);
    ASSERT_TRUE(status.is_object());
    EXPECT_EQ(status["id"], 4);
    EXPECT_EQ(status["ok"], true);
    EXPECT_EQ(status["ready"], exitCode == 0);
    EXPECT_EQ(status["ready"], !row.broken);
    ASSERT_EQ(status["findings"].size(), kFindingNames.size());
    for (size_t i = 0; i < kFindingNames.size(); ++i) {
      const nlohmann::json& finding = status["findings"][i];
      SCOPED_TRACE(kFindingNames[i]);
      EXPECT_EQ(finding["name"], kFindingNames[i]);
      bool ok = finding["ok"];
      std::string line = (ok ? "ok    " : "FAIL  ") + finding["text"].get<std::string>() +
                         (ok ? "" : ": " + finding["fix"].get<std::string>());
      if (kFindingNames[i] == "component") {
        EXPECT_EQ(line, "ok    the component serving this session was created");
      } else {
        EXPECT_EQ(line, lines[i]);
      }
    }
    if (row.broken) {
      EXPECT_EQ(status["findings"][9]["ok"], false);
      EXPECT_EQ(status["findings"][9]["fix"], "install the Kestrix download manager");
      EXPECT_EQ(status["findings"][12]["ok"], false);
      install.PointRegistryHere();
      SetEnvironmentVariableA("KESTRIX_AGENT_REFUSE_CREATE", nullptr);
    }
  }
}

}  // namespace
