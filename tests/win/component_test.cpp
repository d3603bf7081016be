// The component object as the browser sees it: interfaces, reference count
// and the element check's effect on the pending task list.
#include <gtest/gtest.h>
#include <windows.h>
// psapi.h needs windows.h before it.
#include <psapi.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/WinOwners.h"
#include "component/CallBuffer.h"
#include "component/KestrixComponent.h"
#include "harness/HostFixtures.h"
#include "harness/InstallTree.h"
#include "harness/MessagePump.h"
#include "tests/support/CodePageRun.h"
#include "tests/support/CodePages.h"
#include "tests/support/WindowWatch.h"

namespace {

constexpr char kPrevious[] = "previous#@$@#1#@$@#http://old/#@$@#old#@$@#";

class ComponentTest : public ::testing::Test {
protected:
  void SetUp() override {
    component = new KestrixComponent();
    component->AddRef();
  }
  void TearDown() override { component->Release(); }

  KestrixComponent* component = nullptr;
};

TEST_F(ComponentTest, BothInterfacesGiveTheSamePointerAndCount) {
  void* asSupports = nullptr;
  void* asComponent = nullptr;
  ASSERT_EQ(component->QueryInterface(kISupportsIID, &asSupports), NS_OK);
  EXPECT_EQ(component->refCount, 2u);
  ASSERT_EQ(component->QueryInterface(kIKestrixComponentIID, &asComponent), NS_OK);
  EXPECT_EQ(component->refCount, 3u);
  EXPECT_EQ(asSupports, asComponent);
  EXPECT_EQ(asComponent, static_cast<IKestrixComponent*>(component));
  EXPECT_EQ(component->Release(), 2u);
  EXPECT_EQ(component->Release(), 1u);

  const nsIID other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  void* place = &asSupports;
  EXPECT_EQ(component->QueryInterface(other, &place), NS_ERROR_NO_INTERFACE);
  EXPECT_EQ(place, nullptr);
  EXPECT_EQ(component->QueryInterface(kISupportsIID, nullptr), NS_ERROR_NULL_POINTER);
  EXPECT_EQ(component->refCount, 1u);
}

// IKestrixComponent2 begins with IKestrixComponent's slots: one pointer answers all three IDs.
TEST_F(ComponentTest, TheSecondInterfaceIsTheSameObjectAndCount) {
  void* asSecond = nullptr;
  void* asFirst = nullptr;
  void* asSupports = nullptr;
  ASSERT_EQ(component->QueryInterface(kIKestrixComponent2IID, &asSecond), NS_OK);
  EXPECT_EQ(component->refCount, 2u);
  ASSERT_EQ(component->QueryInterface(kIKestrixComponentIID, &asFirst), NS_OK);
  ASSERT_EQ(component->QueryInterface(kISupportsIID, &asSupports), NS_OK);
  EXPECT_EQ(component->refCount, 4u);
  EXPECT_EQ(asSecond, static_cast<IKestrixComponent2*>(component));
  EXPECT_EQ(asFirst, asSecond);
  EXPECT_EQ(asSupports, asSecond);
  // And from the first interface's pointer, as a script that holds it asks.
  void* again = nullptr;
  ASSERT_EQ(static_cast<IKestrixComponent*>(asFirst)->QueryInterface(kIKestrixComponent2IID, &again), NS_OK);
  EXPECT_EQ(again, asSecond);
  EXPECT_EQ(component->refCount, 5u);
  for (int i = 0; i < 4; ++i) component->Release();
  EXPECT_EQ(component->refCount, 1u);
  EXPECT_EQ(component->QueryInterface(kIKestrixComponent2IID, nullptr), NS_ERROR_NULL_POINTER);
  EXPECT_EQ(component->refCount, 1u);
}

// The bar's window, which construction makes and destruction frees, shows
// from outside when the object is taken down.
TEST(ComponentLifetime, OnlyTheLastReleaseDestroysAndAnswersZero) {
  LibraryHandle library(LoadLibraryA((ProgramFolder() + "KestrixComponent.dll").c_str()));
  ASSERT_NE(library.get(), nullptr);
  {
    WindowWatch watch;
    ASSERT_TRUE(watch.Watching());
    KestrixComponent* component = new KestrixComponent();
    HWND bar = component->floatBarWindow;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(component->AddRef(), 1u);
    EXPECT_EQ(component->AddRef(), 2u);
    EXPECT_EQ(component->Release(), 1u);
    EXPECT_TRUE(IsWindow(bar));
    EXPECT_EQ(watch.Destroyed(), 0);
    EXPECT_EQ(component->Release(), 0u);
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_EQ(watch.Destroyed(), watch.Created());
  }
}

TEST_F(ComponentTest, CheckElementOffersMediaAndLeavesOtherElementsAlone) {
  const std::string page = "http://site.example/dir/page.html";
  struct Row {
    const char* name;
    std::u16string page;
    std::u16string markup;
    std::string pending;  // empty: the previous list stays
  } rows[] = {
      {"embedded media, relative", Wide(page), u"<embed src=\"clip.swf\" width=\"400\">",
       page + "#@$@#1#@$@#http://site.example/dir/clip.swf#@$@##@$@#"},
      {"root-relative media", Wide(page), u"<object data=\"/media/talk.wmv\"></object>",
       page + "#@$@#1#@$@#http://site.example/media/talk.wmv#@$@##@$@#"},
      {"anchor that no rule admits, naming a media file", Wide(page),
       u"<a href=\"http://cdn.example/Song.mp3\">Song</a>",
       page + "#@$@#1#@$@#http://cdn.example/Song.mp3#@$@##@$@#"},
      {"plain element", Wide(page), u"<div class=\"x\">hello</div>", ""},
      {"anchor without media", Wide(page), u"<a href=\"http://x.example/\">x</a>", ""},
      {"empty page URL", u"", u"<embed src=\"clip.swf\">", ""},
      {"empty markup", Wide(page), u"", ""},
      {"page URL that does not fit", Wide(std::string(2048, 'p')), u"<embed src=\"clip.swf\">", ""},
      // The converted text ends at its first zero byte.
      {"media after a U+0000 is not seen", Wide(page),
       u"<div>x</div>" + std::u16string(1, u'\0') + u"<embed src=\"clip.swf\">", ""},
      {"media before a U+0000 is", Wide(page),
       u"<embed src=\"clip.swf\">" + std::u16string(1, u'\0') + u"<embed src=\"other.wmv\">",
       page + "#@$@#1#@$@#http://site.example/dir/clip.swf#@$@##@$@#"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    strcpy(component->pendingTaskList, kPrevious);
    EXPECT_EQ(component->CheckElement(HostString(row.page), HostString(row.markup)), NS_OK);
    EXPECT_STREQ(component->pendingTaskList, row.pending.empty() ? kPrevious : row.pending.c_str());
  }
}

// What the keeper hands out and keeps, step by step: "take N" takes a buffer
// of N bytes (and writes all of it), "back" gives the last one taken back.
TEST(CallBufferKeeper, KeepsOneBlockUpToItsLimitAndFreesTheRest) {
  constexpr size_t kMiB = size_t(1) << 20;
  struct Step {
    bool take;
    size_t size;
    bool kept;         // take: the kept block was handed out
    size_t keptBytes;  // after the step
  };
  struct Row {
    const char* name;
    std::vector<Step> steps;
  } rows[] = {
      {"a small buffer starts a block of one step",
       {{true, 200, true, kKeptBufferStep}, {false, 0, false, kKeptBufferStep}}},
      {"the kept block serves every size up to its own",
       {{true, 3 * kMiB, true, 3 * kMiB},
        {false, 0, false, 3 * kMiB},
        {true, 200, true, 3 * kMiB},
        {false, 0, false, 3 * kMiB},
        {true, 3 * kMiB, true, 3 * kMiB},
        {false, 0, false, 3 * kMiB}}},
      {"a larger size replaces the block, rounded up to a step",
       {{true, 200, true, kKeptBufferStep},
        {false, 0, false, kKeptBufferStep},
        {true, 2 * kMiB + 1, true, 2 * kMiB + kKeptBufferStep},
        {false, 0, false, 2 * kMiB + kKeptBufferStep}}},
      {"beyond the limit: a buffer of its own, freed when given back",
       {{true, 200, true, kKeptBufferStep},
        {false, 0, false, kKeptBufferStep},
        {true, kKeptBufferLimit + 1, false, kKeptBufferStep},
        {false, 0, false, kKeptBufferStep}}},
      {"up to the limit itself is kept",
       {{true, kKeptBufferLimit, true, kKeptBufferLimit}, {false, 0, false, kKeptBufferLimit}}},
      {"a second buffer while the first is out is one of its own",
       {{true, 200, true, kKeptBufferStep},
        {true, 200, false, kKeptBufferStep},
        {false, 0, false, kKeptBufferStep},
        {false, 0, false, kKeptBufferStep},
        {true, 100, true, kKeptBufferStep},
        {false, 0, false, kKeptBufferStep}}},
      {"a zero size is one byte", {{true, 0, true, kKeptBufferStep}, {false, 0, false, kKeptBufferStep}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CallBufferKeeper keeper;
    std::vector<char*> out;
    char* block = nullptr;
    for (const Step& step : row.steps) {
      if (step.take) {
        size_t keptBefore = keeper.KeptBytes();
        char* buffer = keeper.Take(step.size);
        ASSERT_NE(buffer, nullptr);
        memset(buffer, 'x', step.size);
        if (!step.kept) {
          EXPECT_NE(buffer, block) << "take " << step.size;
        } else {
          // The same block again, unless it was replaced by a larger one.
          if (block && keeper.KeptBytes() == keptBefore) EXPECT_EQ(buffer, block) << "take " << step.size;
          block = buffer;
        }
        out.push_back(buffer);
      } else {
        ASSERT_FALSE(out.empty());
        keeper.GiveBack(out.back());
        out.pop_back();
      }
      EXPECT_EQ(keeper.KeptBytes(), step.keptBytes);
    }
  }
}

TEST(CallBufferKeeper, KeptBlockIsHandedOutAgainAfterEachCall) {
  CallBufferKeeper keeper;
  char* first = nullptr;
  for (int call = 0; call < 50; ++call) {
    CallBuffer buffer(keeper, call % 2 ? 200 : (size_t(1) << 20) * 2 + 1);
    ASSERT_NE(buffer.get(), nullptr);
    if (!first) first = buffer.get();
    EXPECT_EQ(buffer.get(), first);
  }
  EXPECT_EQ(keeper.KeptBytes(), (size_t(2) << 20) + kKeptBufferStep);
}

size_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PagefileUsage;
}

// The memory the component holds between element checks is its kept block:
// bounded by the largest markup within the keeper's limit, and no more after
// many calls, also of markup beyond that limit.
TEST_F(ComponentTest, MemoryHeldBetweenCallsDoesNotGrowWithCalls) {
  constexpr size_t kMarkupUnits = size_t(1) << 20;
  HostString page(u"http://site.example/dir/page.html");
  HostString large(u"<div>" + std::u16string(kMarkupUnits - 11, u'x') + u"</div>");
  HostString huge(u"<div>" + std::u16string(kKeptBufferLimit / 2, u'x') + u"</div>");
  HostString small(u"<embed src=\"clip.swf\">");
  ASSERT_EQ(component->CheckElement(page, large), NS_OK);
  ASSERT_EQ(component->CheckElement(page, small), NS_OK);
  size_t held = component->callBuffers.KeptBytes();
  size_t largest = AnsiBufferSize(component->codePage, kMarkupUnits) + 1;
  EXPECT_GE(held, largest);
  EXPECT_LE(held, largest + kKeptBufferStep);
  size_t before = PrivateBytes();
  for (int call = 0; call < 40; ++call) {
    component->CheckElement(page, call % 2 ? large : small);
    component->CheckElement(page, huge);
    component->AddTasks(HostString(u""), HostString(u"1"));
  }
  EXPECT_EQ(component->callBuffers.KeptBytes(), held);
  // Other allocations of the process come and go; a block kept per call would be megabytes each.
  EXPECT_LT(PrivateBytes(), before + (size_t(1) << 20));
}

// The pending list as the agent will read it: the code page's text, back in UTF-16.
std::u16string PendingAsUtf16(const KestrixComponent* component) {
  return FromAnsi(component->pendingTaskList);
}

TEST_F(ComponentTest, MediaUrlsKeepTheirCharactersOrGoPercentEncoded) {
  const std::u16string page = u"http://site.example/\u30DA\u30FC\u30B8/";
  const std::u16string pageEncoded = u"http://site.example/%E3%83%9A%E3%83%BC%E3%82%B8/";
  // 949 has the katakana but not the long vowel mark; 950 none of them.
  const std::u16string page949 = u"http://site.example/\u30DA%E3%83%BC\u30B8/";
  const PerCodePage referring = {pageEncoded, page, page, page, page949, pageEncoded};
  struct Row {
    const char* name;
    std::u16string markup;
    PerCodePage url;
  } rows[] = {
      {"Japanese file name",
       u"<embed src=\"\u30AF\u30EA\u30C3\u30D7.swf\">",
       {pageEncoded + u"%E3%82%AF%E3%83%AA%E3%83%83%E3%83%97.swf", page + u"\u30AF\u30EA\u30C3\u30D7.swf",
        page + u"\u30AF\u30EA\u30C3\u30D7.swf", page + u"\u30AF\u30EA\u30C3\u30D7.swf",
        page949 + u"\u30AF\u30EA\u30C3\u30D7.swf", pageEncoded + u"%E3%82%AF%E3%83%AA%E3%83%83%E3%83%97.swf"}},
      // Shift-JIS 95 5C: its trail byte is no separator for the reference.
      {"trail byte 5C",
       u"<embed src=\"\u8868\\a.swf\">",
       {pageEncoded + u"%E8%A1%A8\\a.swf", page + u"\u8868\\a.swf", page + u"\u8868\\a.swf",
        page + u"\u8868\\a.swf", page949 + u"\u8868\\a.swf", pageEncoded + u"\u8868\\a.swf"}},
      // Best fit would make the fullwidth solidus a "/", the yen sign a "\\" under 932.
      {"no best fit",
       u"<embed src=\"http://h/a\uFF0Fb\u00A5.mp3\">",
       {u"http://h/a%EF%BC%8Fb\u00A5.mp3", u"http://h/a\uFF0Fb%C2%A5.mp3", u"http://h/a\uFF0Fb%C2%A5.mp3",
        u"http://h/a\uFF0Fb\u00A5.mp3", u"http://h/a\uFF0Fb%C2%A5.mp3", u"http://h/a\uFF0Fb%C2%A5.mp3"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name << " under " << SystemCodePageName());
    strcpy(component->pendingTaskList, kPrevious);
    component->CheckElement(HostString(page), HostString(row.markup));
    EXPECT_EQ(PendingAsUtf16(component),
              referring.Current() + u"#@$@#1#@$@#" + row.url.Current() + u"#@$@##@$@#");
  }
}

// Markup whose text takes more than two bytes a unit (three in UTF-8, nine for
// a character the code page lacks) is converted whole, and its element offered.
TEST_F(ComponentTest, MarkupOfLongCharactersIsConvertedWhole) {
  std::u16string markup = u"<object data=\"clip.swf\">" + std::u16string(3000, u'\uD55C') + u"</object>";
  strcpy(component->pendingTaskList, kPrevious);
  component->CheckElement(HostString(u"http://h/"), HostString(markup));
  EXPECT_STREQ(component->pendingTaskList, "http://h/#@$@#1#@$@#http://h/clip.swf#@$@##@$@#");
}

}  // namespace

namespace {

// An install whose rules admit downloads from files.example (offsets 12,-3),
// turn down links to ads, and admit the rest of site.example at the default place.
const char kRules[] =
    "[Files]\r\n"
    "PageIncludeOne=\"site.example\"\r\n"
    "LinkIncludeOne=\"files.example\"\r\n"
    "ShowPosition=\"12,-3\"\r\n"
    "[NoAds]\r\n"
    "LinkIncludeOne=\"/ads/\"\r\n"
    "ShowPosition=\"0,0\"\r\n"
    "LinkExcludeOne=\"/ads/\"\r\n"
    "[Site]\r\n"
    "PageIncludeOne=\"site.example\"\r\n"
    "LinkExcludeOne=\"/ads/\"\r\n";

class AnchorTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Loaded, so that the bar's resources are found and arming takes the offsets.
    library.reset(LoadLibraryA((ProgramFolder() + "KestrixComponent.dll").c_str()));
    ASSERT_NE(library.get(), nullptr);
    install.WriteStandardFiles(1, 500);
    install.Write("Program\\SpecialSite.ini", kRules);
    ASSERT_TRUE(install.PointRegistryHere());
  }
  KestrixComponent* Make() {
    KestrixComponent* component = new KestrixComponent();
    component->AddRef();
    return component;
  }
  void TearDown() override { library.reset(); }
  LibraryHandle library;
  InstallTree install;
};

TEST_F(AnchorTest, FirstMatchingRuleAdmitsTheAnchorWithItsOffsets) {
  const std::string page = "http://www.site.example/list.html";
  struct Row {
    const char* name;
    std::u16string markup;
    std::string pending;  // empty: the previous list stays
    int32_t x, y;
  } rows[] = {
      {"first rule, its offsets", u"<a HREF=\"http://Files.Example/A.zip\">The <b>A</b> file</a>",
       page + "#@$@#1#@$@#http://Files.Example/A.zip#@$@#The A file#@$@#", 12, -3},
      {"catch-all rule, default offsets", u"<a href=\"/docs/b.pdf\">b</a>",
       page + "#@$@#1#@$@#/docs/b.pdf#@$@#b#@$@#", 5, 5},
      {"turned down, no media: nothing", u"<a href=\"http://x.example/ads/c.html\">c</a>", "", 0, 0},
      {"turned down, media: the media path", u"<a href=\"http://x.example/ads/Spot.wmv\">Spot</a>",
       page + "#@$@#1#@$@#http://x.example/ads/Spot.wmv#@$@##@$@#", 5, 5},
      {"link text cut to 99 bytes", u"<a href=\"/t\">" + std::u16string(150, u'x') + u"</a>",
       page + "#@$@#1#@$@#/t#@$@#" + std::string(99, 'x') + "#@$@#", 5, 5},
      {"a list that would not fit is not offered",
       u"<a href=\"/" + std::u16string(4100, u'l') + u"\">long</a>", "", 0, 0},
  };
  KestrixComponent* component = Make();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    strcpy(component->pendingTaskList, kPrevious);
    component->offsetX = component->offsetY = 0;
    EXPECT_EQ(component->CheckElement(HostString(Wide(page)), HostString(row.markup)), NS_OK);
    EXPECT_STREQ(component->pendingTaskList, row.pending.empty() ? kPrevious : row.pending.c_str());
    EXPECT_EQ(component->offsetX, row.x);
    EXPECT_EQ(component->offsetY, row.y);
    component->HideFloatBar();
  }
  component->Release();
}

// "\u30A2" is Shift-JIS 83 41 and "\u4E04" GBK 81 41: their trail bytes are
// letters and stay as they are; "\u30C9" (83 68) and "\u4E6D" (GBK 81 68)
// end in an "h" that begins no "href=".
TEST_F(AnchorTest, LinksKeepTheirCharactersInEveryCodePage) {
  const std::u16string page = u"http://www.site.example/list.html";
  struct Row {
    const char* name;
    std::u16string markup;
    PerCodePage link;
    PerCodePage text;
    int32_t x;
  } rows[] = {
      {"letters as trail bytes",
       u"<a HREF=\"http://Files.Example/\u30A2\u4E04.zip\">\u30A2\u4E04 Setup</a>",
       {u"http://Files.Example/%E3%82%A2%E4%B8%84.zip", u"http://Files.Example/\u30A2%E4%B8%84.zip",
        u"http://Files.Example/\u30A2\u4E04.zip", u"http://Files.Example/\u30A2\u4E04.zip",
        u"http://Files.Example/\u30A2%E4%B8%84.zip", u"http://Files.Example/%E3%82%A2%E4%B8%84.zip"},
       {u"%E3%82%A2%E4%B8%84 Setup", u"\u30A2%E4%B8%84 Setup", u"\u30A2\u4E04 Setup", u"\u30A2\u4E04 Setup",
        u"\u30A2%E4%B8%84 Setup", u"%E3%82%A2%E4%B8%84 Setup"},
       12},
      {"an h as trail byte",
       u"<a title=\"\u30C9ref=\" lang=\"\u4E6Dref=\" href=\"http://files.example/b.zip\">b</a>",
       {u"http://files.example/b.zip", u"http://files.example/b.zip", u"http://files.example/b.zip",
        u"http://files.example/b.zip", u"http://files.example/b.zip", u"http://files.example/b.zip"},
       {u"b", u"b", u"b", u"b", u"b", u"b"},
       12},
      // 98 bytes, then a character of two bytes (three in UTF-8, nine encoded) that does not fit in 99.
      {"link text cut before a whole character",
       u"<a href=\"/t\">" + std::u16string(98, u'x') + u"\u4E2D</a>",
       {u"/t", u"/t", u"/t", u"/t", u"/t", u"/t"},
       {std::u16string(98, u'x'), std::u16string(98, u'x'), std::u16string(98, u'x'), std::u16string(98, u'x'),
        std::u16string(98, u'x'), std::u16string(98, u'x')},
       5},
  };
  KestrixComponent* component = Make();
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name << " under " << SystemCodePageName());
    strcpy(component->pendingTaskList, kPrevious);
    component->CheckElement(HostString(page), HostString(row.markup));
    EXPECT_EQ(FromAnsi(component->pendingTaskList),
              page + u"#@$@#1#@$@#" + row.link.Current() + u"#@$@#" + row.text.Current() + u"#@$@#");
    EXPECT_EQ(component->offsetX, row.x);
    component->HideFloatBar();
  }
  component->Release();
}

// An offered link's fields in the system code page: kept or percent-encoded
// as an element's are, the text cut to 99 bytes in whole characters.
TEST_F(AnchorTest, AnOfferedLinkKeepsItsCharactersAndItsTextIsCutWhole) {
  const std::u16string page = u"http://www.site.example/\u4E2D/";
  const std::u16string link = u"http://media.example/caf\u00E9.webm";
  const std::u16string linkEncoded = u"http://media.example/caf%C3%A9.webm";
  const PerCodePage pageIn = {u"http://www.site.example/%E4%B8%AD/", page, page, page, page, page};
  const PerCodePage linkIn = {link, linkEncoded, link, link, linkEncoded, linkEncoded};
  // 97 bytes and one character of two fit in 99; of three or nine, none does.
  const std::u16string text = std::u16string(97, u'x') + u"\u4E2D\u4E2D";
  const std::u16string cut = std::u16string(97, u'x');
  const PerCodePage textIn = {cut, cut + u"\u4E2D", cut + u"\u4E2D", cut, cut + u"\u4E2D", cut + u"\u4E2D"};
  SCOPED_TRACE(SystemCodePageName());
  KestrixComponent* component = Make();
  strcpy(component->pendingTaskList, kPrevious);
  EXPECT_EQ(component->OfferLink(HostString(page), HostString(link), HostString(text)), NS_OK);
  EXPECT_EQ(FromAnsi(component->pendingTaskList),
            pageIn.Current() + u"#@$@#1#@$@#" + linkIn.Current() + u"#@$@#" + textIn.Current() + u"#@$@#");
  EXPECT_EQ(component->offsetX, 5);
  EXPECT_EQ(component->offsetY, 5);
  component->HideFloatBar();
  component->Release();
}

TEST_F(AnchorTest, ReleasingOneInstanceLeavesTheOtherItsRules) {
  KestrixComponent* first = Make();
  KestrixComponent* second = Make();
  first->Release();
  strcpy(second->pendingTaskList, kPrevious);
  second->CheckElement(HostString(u"http://site.example/"), HostString(u"<a href=\"/z.zip\">z</a>"));
  EXPECT_STREQ(second->pendingTaskList, "http://site.example/#@$@#1#@$@#/z.zip#@$@#z#@$@#");
  second->HideFloatBar();
  second->Release();

  // With every instance gone the rules are gone; a new instance loads them again.
  KestrixComponent* third = Make();
  strcpy(third->pendingTaskList, kPrevious);
  third->CheckElement(HostString(u"http://site.example/"), HostString(u"<a href=\"/z.zip\">z</a>"));
  EXPECT_STREQ(third->pendingTaskList, "http://site.example/#@$@#1#@$@#/z.zip#@$@#z#@$@#");
  third->HideFloatBar();
  third->Release();
}

bool BarShown(KestrixComponent* component) {
  return component->floatBarWindow && IsWindowVisible(component->floatBarWindow);
}

// A list that does not fit is refused; the bar of the element before must
// not stay to hand over that element's link while the pointer rests on this one.
TEST_F(AnchorTest, ARefusedListTakesAwayThePreviousElementsBar) {
  const std::u16string page = u"http://www.site.example/list.html";
  const std::u16string admitted = u"<a href=\"/docs/b.pdf\">b</a>";
  const std::u16string tooLong = u"<a href=\"/" + std::u16string(4100, u'l') + u"\">long</a>";
  KestrixComponent* component = Make();
  ASSERT_NE(component->floatBarWindow, nullptr);
  component->showDelayMs = 30;
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "bar shown" : "bar pending");
    component->CheckElement(HostString(page), HostString(admitted));
    ASSERT_NE(component->showTimerId, 0u);
    if (shown) ASSERT_TRUE(PumpUntil([&] { return BarShown(component); }, 3000));
    std::string before = component->pendingTaskList;
    component->CheckElement(HostString(page), HostString(tooLong));
    EXPECT_EQ(component->pendingTaskList, before);
    EXPECT_EQ(component->showTimerId, 0u);
    EXPECT_FALSE(PumpUntil([&] { return BarShown(component); }, 150));
  }
  component->Release();
}

TEST_F(AnchorTest, WithoutTheDownloadManagerNoAnchorIsAdmitted) {
  InstallTree::RemovePathValue();
  KestrixComponent* component = Make();
  strcpy(component->pendingTaskList, kPrevious);
  component->CheckElement(HostString(u"http://site.example/"), HostString(u"<a href=\"/z.zip\">z</a>"));
  EXPECT_STREQ(component->pendingTaskList, kPrevious);
  component->Release();
}

}  // namespace
