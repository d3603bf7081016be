#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "siterules-check/CheckReport.h"
#include "siterules-check/SiteRuleExplain.h"
#include "tests/siterules-check/ExplainCases.h"
#include "siterules/SiteRuleList.h"

namespace {

// Of the running test's own: ctest runs the tests of this program side by side.
std::string TempPath(const char* suffix) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  return testing::TempDir() + "siterules_check_" + test->test_suite_name() + "_" + test->name() + suffix;
}

// As tests/siterules-check/ExplainCases.h describes it.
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
  if (explanation.ignored)
    text += "ignored";
  else if (explanation.refused)
    text += "refused";
  else if (explanation.admitted)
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
  for (const LinkCase& row : LinkCases()) {
    SCOPED_TRACE(row.what);
    Explanation explanation;
    EXPECT_EQ(Run(row.rules, row.page.c_str(), row.link.c_str(), nullptr, &explanation), row.expected);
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

// These rows run the anchor recognition and the media path.
TEST_F(Explain, MarkupTakesTheAnchorPathThenTheMediaPath) {
  for (const MarkupCase& row : MarkupCases()) {
    SCOPED_TRACE(row.what);
    Explanation explanation;
    EXPECT_EQ(Run(kMarkupRules, row.page.c_str(), nullptr, row.markup.c_str(), &explanation), row.expected);
    EXPECT_EQ(explanation.linkText, row.linkText);
  }
}

// What the component's conversion refuses, it never judges: with markup or
// with a link, no rule is looked at.
TEST_F(Explain, EmptyPageOrMarkupDoesNothing) {
  const std::string longPage = "http://p/" + std::string(2039, 'p');
  struct Row {
    std::string page;
    const char* link;
    const char* markup;
  } rows[] = {
      {"", nullptr, "<a href=\"x.zip\">x</a>"},       {"http://p/", nullptr, ""},
      {longPage, nullptr, "<a href=\"x.zip\">x</a>"}, {"", "http://l/x.zip", nullptr},
      {longPage, "http://l/x.zip", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.page.substr(0, 12) + " | " + (row.link ? row.link : row.markup));
    Explanation explanation;
    EXPECT_EQ(Run("[all]\n", row.page.c_str(), row.link, row.markup, &explanation), "ignored");
    EXPECT_TRUE(explanation.ignored);
    EXPECT_FALSE(explanation.mediaTried);
  }
}

// The lines for the markup's two paths, from explanations made by hand, so
// that they are checked before the recognition is in.
TEST(CheckReport, SaysWhatTheMarkupGave) {
  Explanation admitted;
  admitted.page = "http://p/";
  admitted.fromMarkup = admitted.anchor = admitted.admitted = true;
  admitted.link = "http://l/a.zip";
  admitted.rules = {{"zips", 3, RuleOutcome::kMatches, kPageIncludeOne, {}}};
  admitted.showPosition = "12,-3";
  admitted.x = 12;
  admitted.y = -3;
  admitted.linkText = "Get it";

  Explanation media;
  media.page = "http://p/dl/";
  media.fromMarkup = media.anchor = media.mediaTried = media.media = true;
  media.link = "song.mp3";
  media.rules = {{"zips", 3, RuleOutcome::kFails, kLinkIncludeOne, {".zip"}}};
  media.mediaUrl = "http://p/dl/song.mp3";

  struct Row {
    const char* what;
    const Explanation& explanation;
    const char* text;
  } rows[] = {
      {"admitted anchor", admitted,
       "page \"http://p/\"\nmarkup: an anchor with link \"http://l/a.zip\" (lower-cased for the rules)\nrules.ini:3: "
       "[zips] matches\n"
       "admitted by [zips] at offsets 12,-3 (\"ShowPosition\" \"12,-3\")\nlink text \"Get it\"\n"},
      {"refused anchor, media file", media,
       "page \"http://p/dl/\"\nmarkup: an anchor with link \"song.mp3\" (lower-cased for the rules)\n"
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
