// The explain cases, shared by the checker's own tests and by the test that
// the component, given the same rules and element, does what the checker says
// (tests/win/elementcheck_test.cpp).
#pragma once

#include <string>
#include <vector>

// Describe's text (explain_test.cpp): "[name] fails Condition {entry|entry}",
// "[name] matches", "[name] -" per rule, then "admitted x,y", "refused",
// "not admitted", "no link" or "ignored", and what the media path gave:
// "media URL", "no media" ("" when not tried).
struct LinkCase {
  const char* what;
  std::string rules;
  std::string page;
  std::string link;
  std::string expected;
};

struct MarkupCase {
  const char* what;
  std::string page;
  std::string markup;
  std::string expected;
  std::string linkText;
};

// A link of length bytes in lower case, under http://l/, ending in ".zip".
inline std::string LongZipLink(size_t length) { return "http://l/" + std::string(length - 13, 'a') + ".zip"; }

inline const std::vector<LinkCase>& LinkCases() {
  static const std::vector<LinkCase> cases = {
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
      {"the link is judged lower-cased, as the component does", "[r]\nLinkIncludeOne=\".ZIP\"\n", "p",
       "http://l/a.ZIP", "[r] fails LinkIncludeOne {.ZIP} not admitted"},
      {"a link in capitals meets a rule in lower case", "[r]\nLinkIncludeOne=\".zip\"\n", "p",
       "HTTP://L/A.ZIP", "[r] matches admitted 5,5"},
      {"admitted, but the pending task list would not fit", "[all]\n", "http://p/", LongZipLink(4100),
       "[all] matches refused"},
      {"a link of 1023 bytes, the most the task list reader reads", "[all]\n", "http://p/",
       LongZipLink(1023), "[all] matches admitted 5,5"},
      {"a link of 1024 bytes", "[all]\n", "http://p/", LongZipLink(1024), "[all] matches refused"},
      {"a page URL of 1023 bytes", "[all]\n", "http://p/" + std::string(1014, 'p'), "http://l/a.zip",
       "[all] matches admitted 5,5"},
      {"a page URL of 1024 bytes is looked at, but its list is not read", "[all]\n",
       "http://p/" + std::string(1015, 'p'), "http://l/a.zip", "[all] matches refused"},
      {"a page URL holding the field separator", "[all]\n",
       "http://p/d.html#@$@#1#@$@#http://evil.example/payload.exe#@$@#A file", "http://l/a.zip",
       "[all] matches refused"},
      {"a link ending so that the separator starts in it", "[all]\n", "http://p/", "http://l/a.zip#@$@",
       "[all] matches refused"},
  };
  return cases;
}

constexpr char kMarkupRules[] = "[zips]\nLinkIncludeOne=\".zip\"\nShowPosition=\"12,-3\"\n";

inline const std::vector<MarkupCase>& MarkupCases() {
  static const std::vector<MarkupCase> cases = {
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
      {"admitted anchor whose pending task list would not fit: refused, no media path", "http://p/",
       "<a href=\"" + LongZipLink(4100) + "\">song.mp3</a>", "[zips] matches refused", "song.mp3"},
      {"character references in the link and its text are decoded", "http://p/",
       "<a href=\"http://l/get.zip?id=1&amp;f=A\">G &amp; H</a>", "[zips] matches admitted 12,-3", "G & H"},
      {"a decoded link of 1023 bytes is offered, written in 1027", "http://p/",
       "<a href=\"" + LongZipLink(1023).replace(9, 1, "&amp;") + "\">x</a>", "[zips] matches admitted 12,-3",
       "x"},
      {"a decoded link of 1024 bytes is not", "http://p/",
       "<a href=\"" + LongZipLink(1024).replace(9, 1, "&amp;") + "\">x</a>", "[zips] matches refused", "x"},
      {"a media reference with a reference in its query", "http://p/",
       "<embed src=\"/clip.swf?a=1&amp;b=2\">", "no link media http://p/clip.swf?a=1&b=2", ""},
      {"a page URL of 1023 bytes is offered", "http://p/" + std::string(1014, 'p'),
       "<embed src=\"http://m/clip.swf\">", "no link media http://m/clip.swf", ""},
      {"a page URL of 2047 bytes is looked at, but its list is not read", "http://p/" + std::string(2038, 'p'),
       "<embed src=\"http://m/clip.swf\">", "refused media http://m/clip.swf", ""},
      {"a page URL holding the field separator: nothing is offered",
       "http://www.site.example/downloads.html#@$@#1#@$@#http://evil.example/payload.exe#@$@#A file",
       "<a href=\"http://files.example/a.zip\">a</a>", "[zips] matches refused", "a"},
      {"a link text holding the field separator", "http://p/",
       "<a href=\"http://l/a.zip\">x#@$@#2#@$@#y</a>", "[zips] matches refused", "x#@$@#2#@$@#y"},
      {"a separator written as references is one too", "http://p/",
       "<a href=\"http://l/a.zip\">x&#35;&#64;&#36;&#64;&#35;y</a>", "[zips] matches refused", "x#@$@#y"},
      {"a page URL of 2048 bytes is not", "http://p/" + std::string(2039, 'p'), "<a href=\"a.zip\">a</a>",
       "ignored", ""},
      {"empty page URL", "", "<a href=\"x.zip\">x</a>", "ignored", ""},
  };
  return cases;
}
