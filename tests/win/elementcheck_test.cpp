// The rules checker's explanation against the component itself: for every
// explain case (tests/siterules-check/ExplainCases.h), the component built
// over the same rules file does with the element what the checker says it
// does — arms the bar at the offsets with the pending task list, takes the
// bar of the element before away, or leaves everything as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "component/KestrixComponent.h"
#include "elementcheck/ElementCheck.h"
#include "harness/HostFixtures.h"
#include "harness/InstallTree.h"
#include "recognition/SystemCodePage.h"
#include "siterules-check/SiteRuleExplain.h"
#include "siterules/SiteRuleLint.h"
#include "tests/siterules-check/ExplainCases.h"
#include "tests/support/CodePageRun.h"
#include "tests/support/CodePages.h"

namespace {

constexpr char kPrevious[] = "previous#@$@#1#@$@#http://old/#@$@#old#@$@#";
constexpr int32_t kPreviousOffset = 1;
constexpr DWORD kLongDelayMs = 60000;  // an arming stays pending for the whole test

class ElementCheckTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Loaded, so that the bar's window is made and arming starts a delay.
    library = LoadLibraryA((ProgramFolder() + "KestrixComponent.dll").c_str());
    ASSERT_NE(library, nullptr);
    install.WriteStandardFiles(1, kLongDelayMs);
    ASSERT_TRUE(install.PointRegistryHere());
  }
  void TearDown() override {
    if (library) FreeLibrary(library);
  }

  std::string RulesPath() const { return install.Root() + "Program\\SpecialSite.ini"; }

  Explanation Explain(const std::string& page, const char* link, const char* markup) {
    Explanation explanation;
    EXPECT_TRUE(
        ExplainSiteRules(SystemCodePage(), RulesPath().c_str(), page.c_str(), link, markup, &explanation));
    return explanation;
  }

  // The component's answer to one element under rules, the element before
  // still pending, checked against the checker's explanation of that markup.
  void ExpectAgreement(const std::string& rules, const std::string& page, const std::string& markup) {
    ASSERT_TRUE(install.Write("Program\\SpecialSite.ini", rules));
    Explanation explanation = Explain(page, nullptr, markup.c_str());

    KestrixComponent* component = new KestrixComponent();
    component->AddRef();
    ASSERT_NE(component->floatBarWindow, nullptr);
    strcpy(component->pendingTaskList, kPrevious);
    component->ArmFloatBar(kPreviousOffset, kPreviousOffset);
    ASSERT_NE(component->showTimerId, 0u);
    uint32_t serial = component->showDelaySerial;

    component->CheckElement(HostString(FromAnsi(page)), HostString(FromAnsi(markup)));

    bool offered =
        !explanation.ignored && !explanation.refused && (explanation.admitted || explanation.media);
    if (offered) {
      EXPECT_FALSE(explanation.pendingTaskList.empty());
      EXPECT_EQ(component->pendingTaskList, explanation.pendingTaskList);
      EXPECT_EQ(component->showDelaySerial, serial + 1) << "armed again";
      EXPECT_EQ(component->offsetX, explanation.admitted ? explanation.x : kPresetOffset);
      EXPECT_EQ(component->offsetY, explanation.admitted ? explanation.y : kPresetOffset);
    } else if (explanation.refused) {
      EXPECT_STREQ(component->pendingTaskList, kPrevious);
      EXPECT_EQ(component->showTimerId, 0u) << "the bar of the element before is taken away";
    } else {
      EXPECT_TRUE(explanation.pendingTaskList.empty());
      EXPECT_STREQ(component->pendingTaskList, kPrevious);
      EXPECT_NE(component->showTimerId, 0u) << "the element before still comes";
      EXPECT_EQ(component->showDelaySerial, serial);
      EXPECT_EQ(component->offsetX, kPreviousOffset);
    }
    component->HideFloatBar();
    component->Release();
  }

  HMODULE library = nullptr;
  InstallTree install;
};

// A link case reaches the component as an anchor of that link with no text,
// the link text the checker takes for a link given alone; both judge it
// lower-cased and hand it over as written.
TEST_F(ElementCheckTest, TheComponentDoesWhatTheCheckerSaysForEveryLink) {
  for (const LinkCase& row : LinkCases()) {
    SCOPED_TRACE(row.what);
    std::string markup = "<a href=\"" + row.link + "\"></a>";
    ExpectAgreement(row.rules, row.page, markup);
    if (HasFatalFailure()) return;
    // The anchor's verdict is the link's; only the markup goes on to the media path.
    Explanation link = Explain(row.page, row.link.c_str(), nullptr);
    Explanation anchor = Explain(row.page, nullptr, markup.c_str());
    EXPECT_EQ(link.admitted, anchor.admitted);
    EXPECT_EQ(link.refused, anchor.refused);
    EXPECT_EQ(link.x, anchor.x);
    EXPECT_EQ(link.y, anchor.y);
    if (link.admitted) {
      EXPECT_EQ(link.pendingTaskList, anchor.pendingTaskList);
    }
  }
}

TEST_F(ElementCheckTest, TheComponentDoesWhatTheCheckerSaysForEveryElement) {
  for (const MarkupCase& row : MarkupCases()) {
    SCOPED_TRACE(row.what);
    ExpectAgreement(kMarkupRules, row.page, row.markup);
    if (HasFatalFailure()) return;
  }
}

// A character whose trail byte is a capital letter stays in the link the
// component lower-cases, so a rule naming it admits the link: the lint finds
// nothing wrong with it (no capital letters, no rule out of reach), and the
// component does what explain says. Under 1252 and UTF-8 no such character is.
TEST_F(ElementCheckTest, TheLintFoldsCapitalsAsTheComponentDoes) {
  struct Row {
    unsigned codePage;
    std::u16string character;
    const char* bytes;
  } rows[] = {
      {kCp932, u"\u30A2", "\x83\x41"},
      {kCp936, u"\u4E04", "\x81\x41"},
      {kCp949, u"\uAC02", "\x81\x41"},
      {kCp950, u"\u4E0B", "\xA4\x55"},
  };
  for (const Row& row : rows) {
    if (row.codePage != SystemCodePageBit()) continue;
    SCOPED_TRACE(SystemCodePageName());
    std::string character = ToAnsi(row.character);
    ASSERT_EQ(character, row.bytes);
    std::string rules = "[dl]\r\nLinkIncludeOne=\"/" + character + ".zip\"\r\n[rest]\r\nLinkExcludeOne=\"" +
                        character + character + "\"\r\n[after]\r\n";
    ASSERT_TRUE(install.Write("Program\\SpecialSite.ini", rules));
    std::vector<SiteRuleFinding> findings;
    ASSERT_TRUE(LintSiteRulesFile(SystemCodePage(), RulesPath().c_str(), &findings));
    for (const SiteRuleFinding& finding : findings) ADD_FAILURE() << finding.line << ": " << finding.message;
    std::string markup = "<a href=\"http://l/" + character + ".zip\">x</a>";
    EXPECT_TRUE(Explain("http://p/", nullptr, markup.c_str()).admitted);
    ExpectAgreement(rules, "http://p/", markup);
  }
}

}  // namespace
