// The element check's decision over rules in memory: which path takes the
// element, what the pending task list becomes, and what is left alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "elementcheck/ElementCheck.h"
#include "handoff/TaskList.h"
#include "siterules/SiteRuleFile.h"
#include "siterules/SiteRuleList.h"

namespace {

// Runs DecideElement over a table of pages and markup with one rule section loaded, then compares
// the action, the pending list, the position and the link the observer saw. Each row starts from
// the same previous list with a fresh decision and observer, so the rows don't depend on their
// order. DecideElement is handed no rule set: what LoadSiteRulesText loaded reaches it through
// shared state, so loading has to come before the loop and clearing after it.
constexpr char kPrevious[] = "previous#@$@#1#@$@#http://old/#@$@#old#@$@#";
constexpr char kRules[] = "[zips]\nLinkIncludeOne=\".zip\"\nShowPosition=\"12,-3\"\n";

// Joins links with a bar, so a second report in one row would read "a|b" and fail a row that
// expects a single link.
class Links : public ElementCheckObserver {
public:
  void OnAnchorLink(const char* link) override { seen += std::string(seen.empty() ? "" : "|") + link; }
  std::string seen;
};

const char* ActionName(ElementAction action) {
  switch (action) {
    case ElementAction::kArm:
      return "arm";
    case ElementAction::kDismiss:
      return "dismiss";
    default:
      return "nothing";
  }
}

TEST(DecideElement, TakesTheAnchorPathThenTheMediaPath) {
  uint32_t set = NewSiteRuleSet();
  ASSERT_TRUE(LoadSiteRulesText(kRules, strlen(kRules), set));
  // 9 + 4100 + 4 = 4113 characters. The .zip ending gets it past LinkIncludeOne, so only its
  // length can turn the row from arm to dismiss.
  const std::string longLink = "http://l/" + std::string(4100, 'a') + ".zip";
  struct Row {
    const char* what;
    std::string page;
    std::string markup;  // may hold a zero byte
    const char* action;
    std::string pending;  // empty: left as it was
    int32_t x, y;
    const char* link;  // as the observer saw it
  } rows[] = {
      // The rules judge the link lower-cased; the list keeps it as the page wrote it.
      {"admitted anchor", "http://p/", "<a HREF=\"http://L/A.zip\">Get <b>it</b></a>", "arm",
       "http://p/#@$@#1#@$@#http://L/A.zip#@$@#Get it#@$@#", 12, -3, "http://l/a.zip"},
      {"refused anchor, media file", "http://p/dl/", "<a href=\"song.mp3\">s</a>", "arm",
       "http://p/dl/#@$@#1#@$@#http://p/dl/song.mp3#@$@##@$@#", kPresetOffset, kPresetOffset, "song.mp3"},
      {"refused anchor, nothing else", "http://p/", "<a href=\"a.7z\">a</a>", "nothing", "", 0, 0, "a.7z"},
      {"admitted, list too long: dismissed, no media path", "http://p/",
       "<a href=\"" + longLink + "\">clip.swf</a>", "dismiss", "", 0, 0, ""},
      {"the markup ends at its first zero byte", "http://p/",
       std::string("<b>x</b>\0<embed src=\"clip.swf\">", 31), "nothing", "", 0, 0, ""},
      {"empty page URL", "", "<embed src=\"clip.swf\">", "nothing", "", 0, 0, ""},
      {"page URL of 2048 bytes", "http://p/" + std::string(2039, 'p'), "<embed src=\"http://m/a.swf\">",
       "nothing", "", 0, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    char pending[kPendingTaskListSize];
    strcpy(pending, kPrevious);
    ElementDecision decision;
    Links links;
    // The markup travels with its length, so the zero byte row hands over all 31 bytes, and it is
    // DecideElement that must stop after the first 8.
    DecideElement(SingleByteCodePage(), row.page.c_str(), row.markup.data(), row.markup.size(), pending,
                  &decision, &links);
    EXPECT_STREQ(ActionName(decision.action), row.action);
    EXPECT_EQ(pending, row.pending.empty() ? std::string(kPrevious) : row.pending);
    if (decision.action == ElementAction::kArm) {
      EXPECT_EQ(decision.x, row.x);
      EXPECT_EQ(decision.y, row.y);
    }
    // An empty link in a row leaves seen unchecked; it doesn't say that nothing was reported.
    if (*row.link) {
      EXPECT_EQ(links.seen, row.link);
    }
    if (decision.action == ElementAction::kDismiss) {
      EXPECT_TRUE(decision.admitted);
      EXPECT_FALSE(decision.mediaTried);
    }
  }
  ClearSiteRules(set);
}

}  // namespace
