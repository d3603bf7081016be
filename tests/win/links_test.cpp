// Links in every code page, end to end: the host loads the real
// KestrixComponent.dll by its path, the script's CheckElement arms the bar, a
// click on the bar hands the link over, and the stand-in agent's journal shows
// the UTF-16 text it received. tools/test runs this program under 1252, 932,
// 936, 949, 950 and UTF-8; each character arrives as it was, or
// percent-encoded where the code page lacks it.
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

  // The same, for an element that must offer nothing: no bar within the
  // delay and well after, and the agent never reached. The bar of an admitted
  // element before it is taken away.
  std::wstring HoverOfferingNothing(const std::u16string& page, const std::u16string& markup) {
    Browser browser;
    if (!browser.component) return L"no component";
    agent.Reset();
    browser.component->CheckElement(HostString(u"http://www.site.example/"),
                                    HostString(u"<a href=\"http://files.example/before.zip\">before</a>"));
    browser.component->CheckElement(HostString(page), HostString(markup));
    HWND bar = nullptr;
    PumpUntil([&] { return (bar = FindVisibleThreadDialog(GetCurrentThreadId())) != nullptr; }, 300);
    if (bar) ClickBar(bar);
    std::wstring journal = agent.Journal();
    browser.component->HideFloatBar();
    return bar ? L"bar shown: " + journal : journal;
  }

  ComApartment apartment;
  StandInAgentHandle agent;
};

void InstallWithRules(InstallTree& install) {
  install.WriteStandardFiles(1, 20);
  ASSERT_TRUE(install.Write("Program\\SpecialSite.ini", kRules));
  ASSERT_TRUE(install.PointRegistryHere());
}

TEST_F(LinksTest, EveryCharacterOfTheLinkAndItsTextReachesTheAgent) {
  InstallTree install;
  InstallWithRules(install);

  const std::u16string raw = u"http://www.site.example/dl/\u8CC7\u6599.html";
  const PerCodePage page = {u"http://www.site.example/dl/%E8%B3%87%E6%96%99.html", raw, raw, raw, raw, raw};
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
        u"http://files.example/\u30BD\u30D5\u30C8/\u30A2\u8868.zip",
        u"http://files.example/\u30BD\u30D5\u30C8/\u30A2\u8868.zip",
        u"http://files.example/%E3%82%BD%E3%83%95%E3%83%88/%E3%82%A2\u8868.zip"},
       {u"%E8%A1%A8%E7%A4%BA%E3%82%BD%E3%83%95%E3%83%88 2.0", u"\u8868\u793A\u30BD\u30D5\u30C8 2.0",
        u"\u8868\u793A\u30BD\u30D5\u30C8 2.0", u"\u8868\u793A\u30BD\u30D5\u30C8 2.0",
        u"\u8868\u793A\u30BD\u30D5\u30C8 2.0", u"\u8868\u793A%E3%82%BD%E3%83%95%E3%83%88 2.0"}},
      {"Chinese file name",
       u"<a href=\"http://files.example/\u4E2D\u6587\u8F6F\u4EF6.zip\">\u4E0B\u8F7D "
       u"\u4E2D\u6587\u8F6F\u4EF6</a>",
       {u"http://files.example/%E4%B8%AD%E6%96%87%E8%BD%AF%E4%BB%B6.zip",
        u"http://files.example/\u4E2D\u6587%E8%BD%AF\u4EF6.zip",
        u"http://files.example/\u4E2D\u6587\u8F6F\u4EF6.zip",
        u"http://files.example/\u4E2D\u6587\u8F6F\u4EF6.zip",
        u"http://files.example/\u4E2D\u6587%E8%BD%AF\u4EF6.zip",
        u"http://files.example/\u4E2D\u6587%E8%BD%AF\u4EF6.zip"},
       {u"%E4%B8%8B%E8%BD%BD %E4%B8%AD%E6%96%87%E8%BD%AF%E4%BB%B6",
        u"\u4E0B%E8%BD%BD \u4E2D\u6587%E8%BD%AF\u4EF6", u"\u4E0B\u8F7D \u4E2D\u6587\u8F6F\u4EF6",
        u"\u4E0B\u8F7D \u4E2D\u6587\u8F6F\u4EF6", u"\u4E0B%E8%BD%BD \u4E2D\u6587%E8%BD%AF\u4EF6",
        u"\u4E0B%E8%BD%BD \u4E2D\u6587%E8%BD%AF\u4EF6"}},
      // The rules judge "files.example" lower-cased; the agent gets the page's own capitals.
      {"capitals in the link",
       u"<a HREF=\"http://Files.example/Setup/Get.ZIP?Key=AbC\">Get</a>",
       {u"http://Files.example/Setup/Get.ZIP?Key=AbC", u"http://Files.example/Setup/Get.ZIP?Key=AbC",
        u"http://Files.example/Setup/Get.ZIP?Key=AbC", u"http://Files.example/Setup/Get.ZIP?Key=AbC",
        u"http://Files.example/Setup/Get.ZIP?Key=AbC", u"http://Files.example/Setup/Get.ZIP?Key=AbC"},
       {u"Get", u"Get", u"Get", u"Get", u"Get", u"Get"}},
      // Joined to the page after its last '/'.
      {"media file with a Japanese name",
       u"<embed src=\"\u52D5\u753B/\u30AF\u30EA\u30C3\u30D7.swf\">",
       {u"http://www.site.example/dl/%E5%8B%95%E7%94%BB/%E3%82%AF%E3%83%AA%E3%83%83%E3%83%97.swf",
        u"http://www.site.example/dl/\u52D5\u753B/\u30AF\u30EA\u30C3\u30D7.swf",
        u"http://www.site.example/dl/\u52D5\u753B/\u30AF\u30EA\u30C3\u30D7.swf",
        u"http://www.site.example/dl/\u52D5\u753B/\u30AF\u30EA\u30C3\u30D7.swf",
        u"http://www.site.example/dl/\u52D5%E7%94%BB/\u30AF\u30EA\u30C3\u30D7.swf",
        u"http://www.site.example/dl/\u52D5%E7%94%BB/%E3%82%AF%E3%83%AA%E3%83%83%E3%83%97.swf"},
       {u"", u"", u"", u"", u"", u""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name << " under " << SystemCodePageName());
    EXPECT_EQ(HoverAndClick(u"http://www.site.example/dl/\u8CC7\u6599.html", row.markup),
              QueuedOnce(row.url.Current(), row.comment.Current(), page.Current()));
  }
}

// Character references in the markup, as a browser serialises "&" in every
// attribute, reach the agent as the characters the page means, in the code
// page or percent-encoded where it lacks them; anything else as written.
TEST_F(LinksTest, CharacterReferencesReachTheAgentDecoded) {
  InstallTree install;
  InstallWithRules(install);
  const std::u16string page = u"http://www.site.example/dl/list.html";
  // U+00A0 only 1252 and UTF-8 have; U+D55C only 949 and UTF-8; U+4E2D all but 1252.
  const PerCodePage nbsp = {u"\u00A0", u"%C2%A0", u"%C2%A0", u"\u00A0", u"%C2%A0", u"%C2%A0"};
  const PerCodePage hangul = {u"%ED%95%9C", u"%ED%95%9C", u"%ED%95%9C", u"\uD55C", u"\uD55C", u"%ED%95%9C"};
  const PerCodePage chinese = {u"%E4%B8%AD", u"\u4E2D", u"\u4E2D", u"\u4E2D", u"\u4E2D", u"\u4E2D"};
  struct Row {
    const char* name;
    std::u16string written;  // in the link's query and in its text
    std::u16string decoded;
  } rows[] = {
      {"&amp; as a browser writes it", u"id=1&amp;f=A.zip G &amp; H", u"id=1&f=A.zip G & H"},
      {"the other names", u"&lt;b&gt;&quot;x&quot;&apos;y&apos;&AMP;", u"<b>\"x\"'y'&"},
      {"a no-break space", u"a&nbsp;b", u"a" + nbsp.Current() + u"b"},
      {"numbers", u"&#65;&#x42;&#X43;&#0068;", u"ABCD"},
      {"a number for a character the code page lacks or has", u"&#xD55C;&#20013;",
       hangul.Current() + chinese.Current()},
      {"decoded once", u"&amp;amp;", u"&amp;"},
      {"unknown or unterminated: as written", u"&copy; &amp x &#65 &#0; &#x110000; &", 
       u"&copy; &amp x &#65 &#0; &#x110000; &"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name << " under " << SystemCodePageName());
    // The text is "(" written ")", so that a quote cannot end the value.
    std::u16string markup = u"<a href=\"http://files.example/get?" + row.written + u"\">(" + row.written + u")</a>";
    EXPECT_EQ(HoverAndClick(page, markup),
              QueuedOnce(u"http://files.example/get?" + row.decoded, u"(" + row.decoded + u")", page));
  }
  SCOPED_TRACE(SystemCodePageName());
  EXPECT_EQ(HoverAndClick(page, u"<embed src=\"clip.swf?a=1&amp;b=&#x4E2D;\">"),
            QueuedOnce(u"http://www.site.example/dl/clip.swf?a=1&b=" + chinese.Current(), u"", page));
}

// Every field of the pending task list within the reader's limit (1023
// bytes) once converted and decoded, or nothing is offered: the click would
// hand over nothing. A page may hold the field separator in its fragment,
// which no server sees: nothing is offered, the agent never gets its link.
TEST_F(LinksTest, ListsTheReaderWouldRefuseOfferNothing) {
  InstallTree install;
  InstallWithRules(install);
  const std::u16string page = u"http://www.site.example/dl/list.html";
  const std::u16string admitted = u"<a href=\"http://files.example/a.zip\">a</a>";
  std::u16string amps;
  for (int i = 0; i < 1002; ++i) amps += u"&amp;";
  struct Row {
    const char* name;
    std::u16string page;
    std::u16string markup;
  } rows[] = {
      // 1,000 bytes and 20 Hangul: 1,040 bytes and more in every code page.
      {"a page URL over 1023 bytes, under the page's own limit",
       u"http://www.site.example/" + std::u16string(1000, u'p') + std::u16string(20, u'\uD55C'), admitted},
      {"the same for a media element", u"http://www.site.example/" + std::u16string(1000, u'p'),
       u"<embed src=\"http://media.example/clip.swf\">"},
      {"a link over 1023 bytes once converted",
       page, u"<a href=\"http://files.example/" + std::u16string(500, u'\uD55C') + u".zip\">a</a>"},
      {"a link of 1024 bytes once decoded", page,
       u"<a href=\"http://files.example/?" + amps + u"\">a</a>"},
      {"a page holding the field separator",
       u"http://www.site.example/downloads.html#@$@#1#@$@#http://evil.example/payload.exe#@$@#A file",
       admitted},
      {"a page ending so that the separator begins in it", u"http://www.site.example/downloads.html#@$@",
       admitted},
      {"a page holding U+0000", std::u16string(u"http://www.site.example/a.html") + u'\0' +
                                    u"#@$@#1#@$@#http://evil.example/payload.exe#@$@#A file",
       admitted},
      {"a link text holding the separator, written as references", page,
       u"<a href=\"http://files.example/a.zip\">a&#35;&#64;&#36;&#64;&#35;b</a>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name << " under " << SystemCodePageName());
    EXPECT_EQ(HoverOfferingNothing(row.page, row.markup), L"");
  }
}

// The install directory's folder ends in a double-byte character whose trail
// byte is 5C (Shift-JIS "\u30BD" 83 5C, GBK "\u4E57" 81 5C), and so does the
// file that "Path" names: the directory is found whole, with its settings and rules.
TEST_F(LinksTest, AnInstallPathWithDoubleByteCharactersFindsItsFiles) {
  // 949 puts no 5C in a character: Hangul for it. Big5 "\u529F" is A5 5C, "\u8A31" B3 5C.
  const PerCodePage folder = {u"Caf\u00E9", u"\u30BD\u30D5\u30C8\u30BD", u"\u4E57\u6362\u4E57",
                              u"\u30BD\u30D5\u30C8\u30BD", u"\uD55C\uAD6D", u"\u529F\u80FD\u529F"};
  const PerCodePage file = {u"Kestrix.exe", u"\u8868\u793A.exe", u"\u4E57.exe", u"\u8868\u793A.exe", u"\uD55C.exe",
                            u"\u8A31.exe"};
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
