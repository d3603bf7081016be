// Links in every code page, end to end: the host loads the real
// KestrixComponent.dll by its path, the script's CheckElement arms the bar, a
// click on the bar hands the link over, and the stand-in agent's journal shows
// the UTF-16 text it received. tools/test runs this program under 1252, 932,
// 936 and UTF-8; each character arrives as it was, or percent-encoded where
// the code page lacks it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "harness/HostFixtures.h"
#include "harness/InstallTree.h"
#include "harness/MessagePump.h"
#include "harness/WindowSearch.h"
#include "host/ProgramFolder.h"
#include "host/ScriptedInterface.h"
#include "host/XpcomHost.h"
#include "tests/support/CodePageRun.h"
#include "tests/support/CodePages.h"

namespace {

const char kRules[] =
    "[Files]\r\n"
    "PageIncludeOne=\"site.example\"\r\n"
    "LinkIncludeOne=\"files.example\"\r\n";

std::wstring Journaled(const std::u16string& text) {
  return L"[" + std::to_wstring(text.size()) + L"]" + std::wstring(text.begin(), text.end());
}

std::wstring QueuedOnce(const std::u16string& url, const std::u16string& comment,
                        const std::u16string& page) {
  return L"Create\nQueueTask " + Journaled(url) + L" [0] [0] " + Journaled(comment) + L" " + Journaled(page) +
         L" 1 0 5\nCommitBatch 0\nRelease\n";
}

// The bar once it shows: a visible dialog window of this thread.
HWND WaitForBar() {
  HWND bar = nullptr;
  PumpUntil([&] { return (bar = FindVisibleThreadDialog(GetCurrentThreadId())) != nullptr; }, 3000);
  return bar;
}

// A press and release on the bar's main area.
void ClickBar(HWND bar) {
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  PumpMessages();
}

// The library as a browser holds it, one component made by its contract ID.
class Browser {
public:
  Browser() {
    if (host.LoadComponentLibrary(ProgramFolder() + "KestrixComponent.dll") != NS_OK) return;
    if (host.RegisterSelf() != NS_OK) return;
    void* place = nullptr;
    host.CreateInstanceByContractID(kScriptedKestrixComponentContractID, nullptr,
                                    kScriptedKestrixComponentIID, &place);
    component = static_cast<ScriptedKestrixComponent*>(place);
  }
  ~Browser() {
    if (component) component->Release();
    component = nullptr;
  }
  XpcomHost host{PathBesideProgram(kXpcomLibraryFile)};
  ScriptedKestrixComponent* component = nullptr;
};

class LinksTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(agent.Loaded());
    ASSERT_TRUE(agent.Register());
    agent.Reset();
  }

  // The page's element under the pointer, then a click on the bar: what the agent got.
  std::wstring HoverAndClick(const std::u16string& page, const std::u16string& markup) {
    Browser browser;
    if (!browser.component) return L"no component";
    agent.Reset();
    browser.component->CheckElement(HostString(page), HostString(markup));
    HWND bar = WaitForBar();
    if (!bar) return L"no bar";
    ClickBar(bar);
    std::wstring journal = agent.Journal();
    browser.component->HideFloatBar();
    return journal;
  }

  ComApartment apartment;
  StandInAgentHandle agent;
};

TEST_F(LinksTest, EveryCharacterOfTheLinkAndItsTextReachesTheAgent) {
  InstallTree install;
  install.WriteStandardFiles(1, 20);
  ASSERT_TRUE(install.Write("Program\\SpecialSite.ini", kRules));
  ASSERT_TRUE(install.PointRegistryHere());

  const PerCodePage page = {
      u"http://www.site.example/dl/%E8%B3%87%E6%96%99.html", u"http://www.site.example/dl/\u8CC7\u6599.html",
      u"http://www.site.example/dl/\u8CC7\u6599.html", u"http://www.site.example/dl/\u8CC7\u6599.html"};
  struct Row {
    const char* name;
    std::u16string markup;
    PerCodePage url;
    PerCodePage comment;
  } rows[] = {
      // Shift-JIS "\u30BD" and "\u8868" end in 5C, "\u30A2" in a letter.
      {"raw Japanese link and link text",
       u"<a href=\"http://files.example/\u30BD\u30D5\u30C8/\u30A2\u8868.zip\">\u8868\u793A\u30BD\u30D5\u30C8 "
       u"2.0</a>",
       {u"http://files.example/%E3%82%BD%E3%83%95%E3%83%88/%E3%82%A2%E8%A1%A8.zip",
        u"http://files.example/\u30BD\u30D5\u30C8/\u30A2\u8868.zip",
        u"http://files.example/\u30BD\u30D5\u30C8/\u30A2\u8868.zip",
        u"http://files.example/\u30BD\u30D5\u30C8/\u30A2\u8868.zip"},
       {u"%E8%A1%A8%E7%A4%BA%E3%82%BD%E3%83%95%E3%83%88 2.0", u"\u8868\u793A\u30BD\u30D5\u30C8 2.0",
        u"\u8868\u793A\u30BD\u30D5\u30C8 2.0", u"\u8868\u793A\u30BD\u30D5\u30C8 2.0"}},
      {"Chinese file name",
       u"<a href=\"http://files.example/\u4E2D\u6587\u8F6F\u4EF6.zip\">\u4E0B\u8F7D "
       u"\u4E2D\u6587\u8F6F\u4EF6</a>",
       {u"http://files.example/%E4%B8%AD%E6%96%87%E8%BD%AF%E4%BB%B6.zip",
        u"http://files.example/\u4E2D\u6587%E8%BD%AF\u4EF6.zip",
        u"http://files.example/\u4E2D\u6587\u8F6F\u4EF6.zip",
        u"http://files.example/\u4E2D\u6587\u8F6F\u4EF6.zip"},
       {u"%E4%B8%8B%E8%BD%BD %E4%B8%AD%E6%96%87%E8%BD%AF%E4%BB%B6",
        u"\u4E0B%E8%BD%BD \u4E2D\u6587%E8%BD%AF\u4EF6", u"\u4E0B\u8F7D \u4E2D\u6587\u8F6F\u4EF6",
        u"\u4E0B\u8F7D \u4E2D\u6587\u8F6F\u4EF6"}},
      // The rules judge "files.example" lower-cased; the agent gets the page's own capitals.
      {"capitals in the link",
       u"<a HREF=\"http://Files.example/Setup/Get.ZIP?Key=AbC\">Get</a>",
       {u"http://Files.example/Setup/Get.ZIP?Key=AbC", u"http://Files.example/Setup/Get.ZIP?Key=AbC",
        u"http://Files.example/Setup/Get.ZIP?Key=AbC", u"http://Files.example/Setup/Get.ZIP?Key=AbC"},
       {u"Get", u"Get", u"Get", u"Get"}},
      // Joined to the page after its last '/'.
      {"media file with a Japanese name",
       u"<embed src=\"\u52D5\u753B/\u30AF\u30EA\u30C3\u30D7.swf\">",
       {u"http://www.site.example/dl/%E5%8B%95%E7%94%BB/%E3%82%AF%E3%83%AA%E3%83%83%E3%83%97.swf",
        u"http://www.site.example/dl/\u52D5\u753B/\u30AF\u30EA\u30C3\u30D7.swf",
        u"http://www.site.example/dl/\u52D5\u753B/\u30AF\u30EA\u30C3\u30D7.swf",
        u"http://www.site.example/dl/\u52D5\u753B/\u30AF\u30EA\u30C3\u30D7.swf"},
       {u"", u"", u"", u""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name << " under " << SystemCodePageName());
    EXPECT_EQ(HoverAndClick(u"http://www.site.example/dl/\u8CC7\u6599.html", row.markup),
              QueuedOnce(row.url.Current(), row.comment.Current(), page.Current()));
  }
}

// The install directory's folder ends in a double-byte character whose trail
// byte is 5C (Shift-JIS "\u30BD" 83 5C, GBK "\u4E57" 81 5C), and so does the
// file that "Path" names: the directory is found whole, with its settings and rules.
TEST_F(LinksTest, AnInstallPathWithDoubleByteCharactersFindsItsFiles) {
  const PerCodePage folder = {u"Caf\u00E9", u"\u30BD\u30D5\u30C8\u30BD", u"\u4E57\u6362\u4E57",
                              u"\u30BD\u30D5\u30C8\u30BD"};
  const PerCodePage file = {u"Kestrix.exe", u"\u8868\u793A.exe", u"\u4E57.exe", u"\u8868\u793A.exe"};
  InstallTree install;
  std::string directory = ToAnsi(folder.Current()) + "\\";
  std::u16string folderPath = FromAnsi(install.Root()) + folder.Current();
  ASSERT_TRUE(CreateDirectoryW(reinterpret_cast<const wchar_t*>(folderPath.c_str()), nullptr))
      << "error " << GetLastError() << ": is the Unix locale generated (tools/bootstrap)?";
  ASSERT_TRUE(install.Write(directory + "Kestrix.exe", "MZ"));
  ASSERT_TRUE(install.Write(directory + "UserConfig.ini", "[PluginIEFloatBar]\r\nShow=1\r\nDelay=20\r\n"));
  ASSERT_TRUE(install.Write(directory + "Program\\SpecialSite.ini", kRules));
  ASSERT_TRUE(InstallTree::SetPathValue(install.Root() + directory + ToAnsi(file.Current())));

  SCOPED_TRACE(SystemCodePageName());
  EXPECT_EQ(HoverAndClick(u"http://site.example/", u"<a href=\"http://files.example/a.zip\">a</a>"),
            QueuedOnce(u"http://files.example/a.zip", u"a", u"http://site.example/"));
}

}  // namespace
