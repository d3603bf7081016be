#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "recognition/AnchorLink.h"
#include "siterules-check/CheckReport.h"
#include "siterules-check/SiteRuleExplain.h"
#include "siterules/SiteRuleList.h"

namespace {

// Of the running test's own: ctest runs the tests of this program side by side.
std::string TempPath(const char* suffix) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  return testing::TempDir() + "siterules_check_" + test->test_suite_name() + "_" + test->name() + suffix;
}

// "[name] fails Condition {entry|entry}", "[name] matches", "[name] -" per
// rule, then "admitted x,y", "not admitted" or "no link", and what the
// media path gave: "media URL", "no media" ("" when not tried).
std::string Describe(const Explanation& explanation) {
  std::string text;
  for (const RuleVerdict& rule : explanation.rules) {
    text += "[" + rule.name + "] ";
    if (rule.outcome == RuleOutcome::kMatches) text += "matches";
    if (rule.outcome == RuleOutcome::kNotLookedAt) text += "-";
    if (rule.outcome != RuleOutcome::kFails) {
      text += " ";
      continue;
    }
    text += std::string("fails ") + kMatchListFields[rule.condition].name + " {";
    for (size_t i = 0; i < rule.entries.size(); ++i) text += (i ? "|" : "") + rule.entries[i];
    text += "} ";
  }
  if (explanation.admitted)
    text += "admitted " + std::to_string(explanation.x) + "," + std::to_string(explanation.y);
  else
    text += explanation.anchor ? "not admitted" : "no link";
  if (explanation.mediaTried) text += explanation.media ? " media " + explanation.mediaUrl : " no media";
  return text;
}

class Explain : public testing::Test {
protected:
  void TearDown() override { remove(path.c_str()); }

  std::string Run(const std::string& rules, const char* page, const char* link, const char* markup,
                  Explanation* explanation) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return "cannot write";
    fwrite(rules.data(), 1, rules.size(), file);
    fclose(file);
    if (!ExplainSiteRules(SingleByteCodePage(), path.c_str(), page, link, markup, explanation))
      return "not read";
    EXPECT_EQ(FirstSiteRule(), nullptr) << "the rules stay loaded";
    return Describe(*explanation);
  }

  const std::string path = TempPath(".ini");
};

TEST_F(Explain, JudgesRuleByRuleAndTheFirstMatchDecides) {
  struct Row {
    const char* what;
    std::string rules;
    const char* page;
    const char* link;
    std::string expected;
  } rows[] = {
      {"no rule at all", "; nothing\n", "http://p/", "http://l/a.zip", "not admitted"},
      {"a rule without keys", "[all]\n", "http://p/", "http://l/a.zip", "[all] matches admitted 5,5"},
      {"first match wins, the later rule is not looked at",
       "[one]\nShowPosition=\"1,2\"\n[two]\nShowPosition=\"3,4\"\n", "p", "l",
       "[one] matches [two] - admitted 1,2"},
      {"a failing rule, then a matching one",
       "[zip]\nLinkIncludeOne=\".zip\"\n[exe]\nLinkIncludeOne=\".exe\"\nShowPosition=\"-7,9\"\n", "p",
       "http://l/a.exe", "[zip] fails LinkIncludeOne {.zip} [exe] matches admitted -7,9"},
      {"ShowPosition that reads only in part", "[r]\nShowPosition=\"20\"\n", "p", "l",
       "[r] matches admitted 20,5"},
      {"PageIncludeOne: none occurs", "[r]\nPageIncludeOne=\"ab\",\"cd\"\n", "http://x/", "l",
       "[r] fails PageIncludeOne {ab|cd} not admitted"},
      {"PageIncludeAll: the first missing entry", "[r]\nPageIncludeAll=\"ab\",\"cd\",\"ef\"\n",
       "http://ab/ef", "l", "[r] fails PageIncludeAll {cd} not admitted"},
      {"PageExcludeOne: the first entry that occurs", "[r]\nPageExcludeOne=\"ab\",\"cd\",\"ef\"\n",
       "http://ef/cd", "l", "[r] fails PageExcludeOne {cd} not admitted"},
      {"PageExcludeAll: every entry occurs", "[r]\nPageExcludeAll=\"ab\",\"cd\"\n", "http://cd/ab", "l",
       "[r] fails PageExcludeAll {ab|cd} not admitted"},
      {"LinkIncludeOne: none occurs", "[r]\nLinkIncludeOne=\".zip\",\".exe\"\n", "p", "http://l/a.rar",
       "[r] fails LinkIncludeOne {.zip|.exe} not admitted"},
      {"LinkIncludeAll: the first missing entry", "[r]\nLinkIncludeAll=\"/dl/\",\".zip\"\n", "p",
       "http://l/a.zip", "[r] fails LinkIncludeAll {/dl/} not admitted"},
      {"LinkExcludeOne: the first entry that occurs", "[r]\nLinkExcludeOne=\".htm\",\".php\"\n", "p",
       "http://l/a.php", "[r] fails LinkExcludeOne {.php} not admitted"},
      {"LinkExcludeAll: every entry occurs", "[r]\nLinkExcludeAll=\"/dl/\",\".zip\"\n", "p",
       "http://l/dl/a.zip", "[r] fails LinkExcludeAll {/dl/|.zip} not admitted"},
      {"page conditions are judged before link conditions",
       "[r]\nLinkIncludeOne=\".zip\"\nPageIncludeOne=\"ab\"\n", "http://x/", "http://l/a.rar",
       "[r] fails PageIncludeOne {ab} not admitted"},
      {"a capital letter in a link entry never occurs", "[r]\nLinkIncludeOne=\".ZIP\"\n", "p",
       "http://l/a.zip", "[r] fails LinkIncludeOne {.ZIP} not admitted"},
      {"the link is judged as given", "[r]\nLinkIncludeOne=\".ZIP\"\n", "p", "http://l/a.ZIP",
       "[r] matches admitted 5,5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Explanation explanation;
    EXPECT_EQ(Run(row.rules, row.page, row.link, nullptr, &explanation), row.expected);
    EXPECT_FALSE(explanation.mediaTried);
  }
}

TEST_F(Explain, RuleLinesAreThoseOfTheirHeaders) {
  Explanation explanation;
  Run("; rules\n[a]\nLinkIncludeOne=\"zz\"\n\n[b]\n", "p", "l", nullptr, &explanation);
  ASSERT_EQ(explanation.rules.size(), 2u);
  EXPECT_EQ(explanation.rules[0].line, 2u);
  EXPECT_EQ(explanation.rules[1].line, 5u);
}

TEST_F(Explain, UnreadableFileIsAnError) {
  Explanation explanation;
  std::string missing = TempPath("_missing.ini");
  remove(missing.c_str());
  EXPECT_FALSE(ExplainSiteRules(SingleByteCodePage(), missing.c_str(), "p", "l", nullptr, &explanation));
  EXPECT_EQ(FirstSiteRule(), nullptr);
}

// These rows run the anchor recognition and the media path; they wait for
// the recognition functions to be in.
TEST_F(Explain, MarkupTakesTheAnchorPathThenTheMediaPath) {
  if (!FindAnchorLink(SingleByteCodePage(), "<a href=\"x\">", 12))
    GTEST_SKIP() << "anchor recognition not in yet";

  const std::string rules = "[zips]\nLinkIncludeOne=\".zip\"\nShowPosition=\"12,-3\"\n";
  struct Row {
    const char* what;
    const char* page;
    const char* markup;
    std::string expected;
    const char* linkText;
  } rows[] = {
      {"admitted anchor: its offsets and link text", "http://p/dl/",
       "<a href=\"http://l/A.zip\">Get <b>it</b></a>", "[zips] matches admitted 12,-3", "Get it"},
      {"the link is lower-cased before the rules see it", "http://p/", "<A HREF=\"HTTP://L/SETUP.ZIP\">x</A>",
       "[zips] matches admitted 12,-3", "x"},
      {"refused anchor naming a media file: the media path resolves it", "http://p/dl/page.html",
       "<a href=\"song.mp3\">song</a>",
       "[zips] fails LinkIncludeOne {.zip} not admitted media http://p/dl/song.mp3", ""},
      {"refused anchor, no media file", "http://p/", "<a href=\"http://l/a.7z\">a</a>",
       "[zips] fails LinkIncludeOne {.zip} not admitted no media", ""},
      {"refused anchor: \".ra\" occurs in \".rar\", so the media path takes it", "http://p/",
       "<a href=\"http://l/a.rar\">a</a>",
       "[zips] fails LinkIncludeOne {.zip} not admitted media http://l/a.rar", ""},
      {"no anchor: no rule is consulted, the media path is", "http://p/dl/",
       "<embed src=\"/media/clip.swf\" width=\"100\">", "no link media http://p/media/clip.swf", ""},
      {"an anchor in capitals on the media path keeps no media", "http://p/", "<a href=\"SONG.MP3\">x</a>",
       "[zips] fails LinkIncludeOne {.zip} not admitted no media", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Explanation explanation;
    EXPECT_EQ(Run(rules, row.page, nullptr, row.markup, &explanation), row.expected);
    EXPECT_EQ(explanation.linkText, row.linkText);
  }
}

TEST_F(Explain, EmptyPageOrMarkupDoesNothing) {
  for (auto [page, markup] : {std::pair{"", "<a href=\"x.zip\">x</a>"}, std::pair{"http://p/", ""}}) {
    SCOPED_TRACE(std::string(page) + " | " + markup);
    Explanation explanation;
    EXPECT_EQ(Run("[all]\n", page, nullptr, markup, &explanation), "no link");
    EXPECT_TRUE(explanation.ignored);
  }
}

// The lines for the markup's two paths, from explanations made by hand, so
// that they are checked before the recognition is in.
TEST(CheckReport, SaysWhatTheMarkupGave) {
  Explanation admitted;
  admitted.page = "http://p/";
  admitted.fromMarkup = admitted.anchor = admitted.admitted = true;
  admitted.link = "http://l/a.zip";
  admitted.rules = {{"zips", 3, RuleOutcome::kMatches, 0, {}}};
  admitted.showPosition = "12,-3";
  admitted.x = 12;
  admitted.y = -3;
  admitted.linkText = "Get it";

  Explanation media;
  media.page = "http://p/dl/";
  media.fromMarkup = media.anchor = media.mediaTried = media.media = true;
  media.link = "song.mp3";
  media.rules = {{"zips", 3, RuleOutcome::kFails, 4, {".zip"}}};
  media.mediaUrl = "http://p/dl/song.mp3";

  struct Row {
    const char* what;
    const Explanation& explanation;
    const char* text;
  } rows[] = {
      {"admitted anchor", admitted,
       "page \"http://p/\"\nmarkup: an anchor with link \"http://l/a.zip\" (lower-cased)\nrules.ini:3: "
       "[zips] matches\n"
       "admitted by [zips] at offsets 12,-3 (\"ShowPosition\" \"12,-3\")\nlink text \"Get it\"\n"},
      {"refused anchor, media file", media,
       "page \"http://p/dl/\"\nmarkup: an anchor with link \"song.mp3\" (lower-cased)\n"
       "rules.ini:3: [zips] fails LinkIncludeOne: \".zip\" does not occur in the link\nnot admitted: no rule "
       "matches\n"
       "media path: \"http://p/dl/song.mp3\" is offered at offsets 5,5\n"},
  };
  const std::string path = TempPath(".txt");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FILE* file = fopen(path.c_str(), "wb+");
    ASSERT_NE(file, nullptr);
    PrintExplanation(file, "rules.ini", row.explanation);
    rewind(file);
    std::string text;
    char buffer[256];
    size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, read);
    fclose(file);
    EXPECT_EQ(text, row.text);
  }
  remove(path.c_str());
}

}  // namespace
