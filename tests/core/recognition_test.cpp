#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/Ascii.h"
#include "recognition/AnchorLink.h"
#include "recognition/ByteScan.h"
#include "recognition/CodePage.h"
#include "recognition/MediaLink.h"
#include "tests/support/RecognitionReference.h"
#include "tests/support/TestCodePages.h"

namespace {

const char* const kNoLink = nullptr;

const CodePage kAscii = SingleByteCodePage();

// FindAnchorLink as a string and a flag, the link freed.
bool FindLink(const std::string& markup, std::string* link, const CodePage& codePage = kAscii) {
  HeapText found = FindAnchorLink(codePage, markup.c_str(), markup.size());
  if (!found) return false;
  *link = found.get();
  return true;
}

std::string LinkText(const std::string& markup, size_t limit, const CodePage& codePage = kAscii) {
  std::vector<char> output(limit + 2, '#');
  EXPECT_TRUE(ExtractLinkText(codePage, markup.c_str(), markup.size(), output.data(), limit));
  EXPECT_EQ(output[limit + 1], '#') << "written past limit + 1 bytes";
  return std::string(output.data());
}

const char kPage[] = "http://site/dir/page.html";

}  // namespace

TEST(FindAnchorLink, TakesTheFirstDoubleQuotedHrefValueInLowerCase) {
  struct Row {
    const char* markup;
    const char* link;  // kNoLink: none
  } rows[] = {
      {"<a href=\"http://site/Get.zip\">Get</a>", "http://site/get.zip"},
      {"<A HREF=\"HTTP://Site/Path/File.ZIP?Q=X\">", "http://site/path/file.zip?q=x"},
      {"<a hReF=\"X\">", "x"},
      {"<area shape=\"rect\" href=\"/map.html\">", "/map.html"},  // any name beginning with a
      {"<abbr title=\"t\" href=\"u\">", "u"},
      {"<abbr title=\"t\">", kNoLink},
      {"<b href=\"x\">", kNoLink},
      {" <a href=\"x\">", kNoLink},
      {"x<a href=\"x\">", kNoLink},
      {"<a href =\"x\">", kNoLink},  // space before '='
      {"<a href= \"x\">", ""},       // the space is skipped, the quote ends it
      {"<a href=\"\">", ""},
      {"<a title=\"see href=here\" href=\"real\">", "ere"},  // first occurrence, in another value
      {"<a name=\"n\">see href=\"in content\"</a>", "in content"},
      {"<a href='single.zip' title=\"t\">", "single.zip' title="},
      {"<a href=plain.zip title=\"t\">", "lain.zip title="},
      {"<a href=\"\xC4\xD6.zip\">", "\xC4\xD6.zip"},  // bytes above 127 keep their value
      {"<a>no link</a>", kNoLink},
      {"<a", kNoLink},
      {"<", kNoLink},
      {"", kNoLink},
      // No double quote after the value's first character: no link.
      {"<a href=plain.zip>text</a>", kNoLink},
      {"<a href=\"unclosed>text</a>", kNoLink},
      {"<a href=", kNoLink},
      {"<a href=\"", kNoLink},
      {"<a href=x", kNoLink},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.markup);
    std::string link;
    bool found = FindLink(row.markup, &link);
    EXPECT_EQ(found, row.link != kNoLink);
    if (found && row.link) {
      EXPECT_EQ(link, row.link);
    }
  }
}

TEST(FindAnchorLink, ReadsNoFurtherThanTheMarkupLength) {
  // The closing quote and a second href stand beyond the given length.
  const char markup[] = "<a href=\"abc\" href=\"def\"";
  EXPECT_EQ(FindAnchorLink(kAscii, markup, 12).get(), nullptr);
  EXPECT_EQ(FindAnchorLink(kAscii, markup, 4).get(), nullptr);
  HeapText link = FindAnchorLink(kAscii, markup, 13);
  ASSERT_NE(link.get(), nullptr);
  EXPECT_STREQ(link.get(), "abc");
  EXPECT_EQ(FindAnchorLink(kAscii, nullptr, 0).get(), nullptr);
}

TEST(ExtractLinkText, JoinsTheTextOutsideTagsUpToTheLimit) {
  struct Row {
    const char* markup;
    size_t limit;
    const char* text;
  } rows[] = {
      {"<a href=\"x\">Get <b>it</b> now</a>", 99, "Get it now"},
      {"<A HREF=\"X\">MiXeD Case</A>", 99, "MiXeD Case"},
      {"pre<a>in</a>post", 99, "preinpost"},
      {"<a>x</a> after the end", 99, "x after the end"},
      {"<a> &amp;\r\n two  spaces </a>", 99, " &\r\n two  spaces "},
      {"<a>a>b</a>", 99, "ab"},    // a single '>' is dropped
      {"<a>a>>b</a>", 99, "a>b"},  // of two, the second is kept
      {"<a>>x</a>", 99, ">x"},
      {"<a><b>x</b></a>", 99, "x"},  // "><" stays inside tags
      {"<a>text<b unclosed", 99, "text"},
      {"<a>text<", 99, "text"},
      {"<a>", 99, ""},
      {">", 99, ""},
      {"", 99, ""},
      {"<a>abcdef</a>", 3, "abc"},
      {"<a>abcdef</a>", 6, "abcdef"},
      {"<a>abcdef</a>", 1, "a"},
      {"<a>>bcdef</a>", 1, ">"},
      {"<a>\x82\xA0\x82\xA2</a>", 3, "\x82\xA0\x82"},  // a double-byte character cut in two
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.markup << " limit " << row.limit);
    EXPECT_EQ(LinkText(row.markup, row.limit), row.text);
  }
}

// Character references as a browser's serialisation writes them, and as a
// page may: decoded once, in the code page; anything else stays as written.
TEST(CharacterReferences, AreDecodedInTheLinkAndItsText) {
  const CodePage utf8 = Utf8CodePage();
  struct Row {
    const char* written;  // in the href value and in the text
    const char* ascii;    // decoded, in a code page that lacks every non-ASCII character
    const char* utf8;
  } rows[] = {
      {"id=1&amp;f=A", "id=1&f=A", "id=1&f=A"},
      {"&lt;&gt;&apos;", "<>'", "<>'"},
      {"&AMP;&LT;&GT;", "&<>", "&<>"},
      {"a&nbsp;b", "a%C2%A0b", "a\xC2\xA0" "b"},
      {"&#65;&#x42;&#X43;&#0068;", "ABCD", "ABCD"},
      {"&#x4E2D;&#20013;", "%E4%B8%AD%E4%B8%AD", "\xE4\xB8\xAD\xE4\xB8\xAD"},
      {"&#x1F600;", "%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"&amp;amp;", "&amp;", "&amp;"},  // once
      {"&copy; &Amp; &nbsp", "&copy; &Amp; &nbsp", "&copy; &Amp; &nbsp"},  // unknown, unterminated
      {"&amp x &#65 &#x; &#; &", "&amp x &#65 &#x; &#; &", "&amp x &#65 &#x; &#; &"},
      {"&#0;&#xD800;&#x110000;&#99999999999;", "&#0;&#xD800;&#x110000;&#99999999999;",
       "&#0;&#xD800;&#x110000;&#99999999999;"},  // no character
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.written);
    std::string markup = std::string("<a href=\"/") + row.written + "\">" + row.written + "</a>";
    for (const CodePage* codePage : {&kAscii, &utf8}) {
      const std::string decoded = codePage == &kAscii ? row.ascii : row.utf8;
      HeapText written;
      HeapText link = FindAnchorLink(*codePage, markup.c_str(), markup.size(), &written);
      ASSERT_TRUE(link);
      EXPECT_EQ(std::string(written.get()), "/" + decoded);
      std::string lower = "/" + decoded;
      for (char& c : lower) c = ToLowerAscii(c);
      EXPECT_EQ(std::string(link.get()), lower);
      EXPECT_EQ(LinkText(markup, 99, *codePage), decoded);
    }
  }
  // A quote written as a reference is part of the value, not its end.
  std::string link;
  ASSERT_TRUE(FindLink("<a href=\"/say?q=&quot;hi&quot;\">x</a>", &link));
  EXPECT_EQ(link, "/say?q=\"hi\"");
  // A '<' written as a reference opens no tag.
  EXPECT_EQ(LinkText("<a>a &lt;b&gt; c</a>", 99), "a <b> c");
}

// A decoded character, or the escapes of one, fit whole or not at all.
TEST(ExtractLinkText, CutsBeforeAReferenceOrAnEscapedCharacterThatDoesNotFit) {
  struct Row {
    const char* markup;
    size_t limit;
    const char* text;
  } rows[] = {
      {"<a>ab&amp;</a>", 3, "ab&"},
      {"<a>ab&#x4E2D;</a>", 10, "ab"},  // nine bytes do not fit in eight
      {"<a>ab&#x4E2D;</a>", 11, "ab%E4%B8%AD"},
      {"<a>ab%ED%95%9C</a>", 10, "ab"},  // a character the conversion escaped
      {"<a>ab%ED%95%9C</a>", 11, "ab%ED%95%9C"},
      {"<a>ab%ED%95%9C%ED%95%9C</a>", 19, "ab%ED%95%9C"},
      {"<a>a%41%42</a>", 4, "a%41"},  // an escape of its own is one unit
      {"<a>50%</a>", 3, "50%"},
      {"<a>%E4%B8</a>", 99, "%E4%B8"},  // escapes that end short are taken as they are
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.markup << " limit " << row.limit);
    EXPECT_EQ(LinkText(row.markup, row.limit), row.text);
  }
}

// The reference limit counts the decoded reference; what the markup writes
// may be longer.
TEST(ExtractMediaLink, DecodesTheReferenceAndJudgesItsLimitDecoded) {
  char output[1023] = "untouched";
  std::string markup = "<embed src=\"/clip.swf?a=1&amp;b=&#x4E2D;\">";
  ASSERT_TRUE(ExtractMediaLink(kAscii, kPage, markup.c_str(), markup.size(), output));
  EXPECT_STREQ(output, "http://site/clip.swf?a=1&b=%E4%B8%AD");
  std::string query;
  for (int i = 0; i < 1100; ++i) query += "&amp;";
  std::string absolute = "http://m/a.swf?" + query.substr(0, 5 * (1022 - 15));  // 1022 decoded
  markup = "<embed src=\"" + absolute + "\">";
  ASSERT_TRUE(ExtractMediaLink(kAscii, kPage, markup.c_str(), markup.size(), output));
  EXPECT_EQ(strlen(output), 1022u);
  markup = "<embed src=\"" + absolute + "&amp;\">";  // 1023 decoded
  EXPECT_FALSE(ExtractMediaLink(kAscii, kPage, markup.c_str(), markup.size(), output));
}

TEST(ExtractLinkText, CutsLongTextAfterExactlyTheLimit) {
  std::string markup = "<a href=\"x\">" + std::string(500, 't') + "</a>";
  EXPECT_EQ(LinkText(markup, 99), std::string(99, 't'));
  markup = "<a>" + std::string(99, 't') + "</a>";
  EXPECT_EQ(LinkText(markup, 99), std::string(99, 't'));
}

TEST(ExtractLinkText, RefusesOnlyMissingArguments) {
  char output[4] = "#";
  EXPECT_FALSE(ExtractLinkText(kAscii, nullptr, 0, output, 3));
  EXPECT_FALSE(ExtractLinkText(kAscii, "<a>x</a>", 8, nullptr, 3));
  EXPECT_TRUE(ExtractLinkText(kAscii, "<a>x</a>", 8, output, 3));
  EXPECT_STREQ(output, "x");
}

TEST(ExtractMediaLink, TakesTheEarliestTableEntryAndItsReference) {
  struct Row {
    const char* markup;
    const char* url;  // kNoLink: not a media element
  } rows[] = {
      {"<embed src=\"movie.swf\">", "http://site/dir/movie.swf"},
      {"<object data=\"song.mp3\"><param value=\"anim.swf\"></object>", "http://site/dir/anim.swf"},
      {"<x a=\"b.mpeg\" c=\"d.mp3\">", "http://site/dir/d.mp3"},
      {"<x a=\"b.rm\" c=\"d.ra\">", "http://site/dir/d.ra"},
      {"<x a=\"one.swf\" b=\"two.swf\">", "http://site/dir/one.swf"},
      {"<embed src=\"SONG.MP3\">", kNoLink},
      {"<embed src=\"song.Mp3\">", kNoLink},
      {"<img src=\"logo.png\">", kNoLink},
      // Substrings, not whole extensions.
      {"<img src=\"http://www.radio.example/logo.png\">", "http://www.radio.example/logo.png"},
      {"<a href=\"http://cdn.rmhost.example/a.html\">", "http://cdn.rmhost.example/a.html"},
      {"<embed src=\"clip.mpga\">", "http://site/dir/clip.mpga"},
      {"<embed src=\"clip.rmvb\">", "http://site/dir/clip.rmvb"},
      {"<embed src=\"clip.ram\">", "http://site/dir/clip.ram"},
      // Left bound: '"', '=' or ' '; right bound: '"', ' ' or '>', or the end.
      {"<embed src='a.swf'>", "http://site/dir/'a.swf'"},
      {"<embed src='a.swf' loop>", "http://site/dir/'a.swf'"},
      {"<embed src=a.swf width=3>", "http://site/dir/a.swf"},
      {"<embed src=\"a.swf?x=1&y=2\">", "http://site/dir/a.swf?x=1&y=2"},
      {"<embed src=\"a.swf", "http://site/dir/a.swf"},
      {"<embed src=\"a.swf=b\">", "http://site/dir/a.swf=b"},
      // Schemes outside the table, or in capitals, are joined.
      {"<embed src=\"http://other/a.swf\">", "http://other/a.swf"},
      {"<embed src=\"HTTP://other/a.swf\">", "http://site/dir/HTTP://other/a.swf"},
      {"<embed src=\"file://other/a.swf\">", "http://site/dir/file://other/a.swf"},
      {"<embed src=\"/media/a.swf\">", "http://site/media/a.swf"},
      // No left bound after the first character.
      {"a.swf", kNoLink},
      {"=a.swf", kNoLink},
      {"\"xa.swf", kNoLink},
      {" =a.swf", "http://site/dir/a.swf"},
      {"<embedsrc.swf>", kNoLink},
      // Under five characters.
      {".swf", kNoLink},
      {" .ra", kNoLink},
      {"  .ra", "http://site/dir/.ra"},
      {"", kNoLink},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.markup);
    char output[1023] = "untouched";
    bool found = ExtractMediaLink(kAscii, kPage, row.markup, strlen(row.markup), output);
    EXPECT_EQ(found, row.url != kNoLink);
    EXPECT_STREQ(output, row.url ? row.url : "untouched");
  }
}

TEST(ExtractMediaLink, RefusesReferencesBeyondTheLimits) {
  char output[1023];
  std::string absolute = "http://h/" + std::string(1022 - 13, 'x') + ".swf";  // 1022 characters
  ASSERT_EQ(absolute.size(), 1022u);
  std::string markup = "<embed src=\"" + absolute + "\">";
  ASSERT_TRUE(ExtractMediaLink(kAscii, kPage, markup.c_str(), markup.size(), output));
  EXPECT_EQ(output, absolute);

  absolute.insert(9, "x");  // 1023
  markup = "<embed src=\"" + absolute + "\">";
  EXPECT_FALSE(ExtractMediaLink(kAscii, kPage, markup.c_str(), markup.size(), output));

  // A left bound far before the extension: the reference would be too long.
  markup = "<embed src=\"" + std::string(2000, 'x') + ".swf\">";
  EXPECT_FALSE(ExtractMediaLink(kAscii, kPage, markup.c_str(), markup.size(), output));
  markup = "<embed src=\"x.swf" + std::string(2000, 'x') + "\">";
  EXPECT_FALSE(ExtractMediaLink(kAscii, kPage, markup.c_str(), markup.size(), output));

  EXPECT_FALSE(ExtractMediaLink(kAscii, nullptr, "<embed src=\"a.swf\">", 19, output));
  EXPECT_FALSE(ExtractMediaLink(kAscii, kPage, nullptr, 0, output));
  EXPECT_FALSE(ExtractMediaLink(kAscii, kPage, "<embed src=\"a.swf\">", 19, nullptr));
}

TEST(ExtractMediaLink, ReadsNoFurtherThanTheMarkupLength) {
  char output[1023] = "untouched";
  const char markup[] = "<embed src=\"a.swf\">";
  EXPECT_FALSE(ExtractMediaLink(kAscii, kPage, markup, 16, output));  // ".swf" cut to ".sw"
  EXPECT_STREQ(output, "untouched");
  ASSERT_TRUE(ExtractMediaLink(kAscii, kPage, markup, 17, output));  // the reference ends with the markup
  EXPECT_STREQ(output, "http://site/dir/a.swf");
}

TEST(ResolveUrl, JoinsRelativeReferencesToThePage) {
  struct Row {
    const char* page;
    const char* reference;
    const char* url;
  } rows[] = {
      {"http://p/x", "http://a/b.swf", "http://a/b.swf"},
      {"http://p/x", "https://a/b", "https://a/b"},
      {"http://p/x", "ftp://a/b", "ftp://a/b"},
      {"http://p/x", "mms://a/b", "mms://a/b"},
      {"http://p/x", "mmsu://a/b", "mmsu://a/b"},
      {"http://p/x", "mmst://a/b", "mmst://a/b"},
      {"http://p/x", "rtsp://a/b", "rtsp://a/b"},
      {"http://p/x", "rtspu://a/b", "rtspu://a/b"},
      {"", "http://a/b", "http://a/b"},
      {"http://p/x", "HTTP://a/b", "http://p/HTTP://a/b"},
      {"http://p/x", "http:/a/b", "http://p/http:/a/b"},
      // Root-relative: scheme and host, or the whole page below three '/'.
      {"http://host/dir/page.html", "/a.swf", "http://host/a.swf"},
      {"http://host/", "/a.swf", "http://host/a.swf"},
      {"http://host", "/a.swf", "http://host/a.swf"},
      {"host", "/a.swf", "host/a.swf"},
      {"http://host/dir/page.html", "//cdn/a.swf", "http://host//cdn/a.swf"},
      // Other references: after the page's last '/'.
      {"http://host/dir/page.html", "a.swf", "http://host/dir/a.swf"},
      {"http://host/dir/", "a.swf", "http://host/dir/a.swf"},
      {"http://host/p.php?u=/x/y", "a.swf", "http://host/p.php?u=/x/a.swf"},
      {"http://host/p.html#s/t", "a.swf", "http://host/p.html#s/a.swf"},
      {"http://h/d/p", "../a.swf", "http://h/d/../a.swf"},
      {"page", "a.swf", "pa.swf"},
      {"/page", "a.swf", "/a.swf"},
      {"/", "a.swf", "/a.swf"},
      {"", "a.swf", "a.swf"},
      {"", "/a.swf", "/a.swf"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.page << " + " << row.reference);
    char output[1023] = "untouched";
    EXPECT_TRUE(ResolveUrl(row.page, row.reference, output));
    EXPECT_STREQ(output, row.url);
  }
}

TEST(ResolveUrl, RefusesResultsOverTheLimitAndLeavesTheOutput) {
  struct Row {
    std::string page;
    std::string reference;
    bool resolved;
  } rows[] = {
      {"http://p/", "http://" + std::string(1015, 'a'), true},  // 1022
      {"http://p/", "http://" + std::string(1016, 'a'), false},
      {"http://p/", std::string(1013, 'a'), true},  // together 1022
      {"http://p/", std::string(1014, 'a'), false},
      // The whole page URL counts, even what a root-relative reference cuts away.
      {"http://p/" + std::string(1000, 'd'), "/" + std::string(12, 'a'), true},
      {"http://p/" + std::string(1000, 'd'), "/" + std::string(13, 'a'), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.page.size() << " + " << row.reference.size());
    char output[1023] = "untouched";
    EXPECT_EQ(ResolveUrl(row.page.c_str(), row.reference.c_str(), output), row.resolved);
    if (row.resolved) {
      EXPECT_LE(strlen(output), kAbsoluteUrlLimit);
    } else {
      EXPECT_STREQ(output, "untouched");
    }
  }
}

// The one-pass scans give what the plain renderings give, on markup built from
// the pieces that matter: extensions early and late, delimiters, long runs,
// and double-byte characters whose trail bytes are letters, '\\' or a quote
// (well-formed or not), in every code page.
TEST(Recognition, FastScansAgreeWithPlainRenderings) {
  const char* const pieces[] = {
      ".swf", ".wma",     ".mp3",   ".mpeg",    ".mpg",     ".mpga",   ".ra",      ".rm",
      ".ram", ".rmvb",    ".",      "..",       "\"",       "'",       "=",        " ",
      ">",    "<",        "<a",     "<A",       "href=",    "HREF=",   "hRef",     "h",
      "x",    "/",        "//",     "http:// ", "HTTP://",  "rtsp://", "s",        "w",
      "r",    "\x83\x41", "\x83h",  "\x95\x5C", "\xA4\x41", "\x81",    "\x81\x81", "\xE4\xB8\xAD",
      "\xE4", "\xB8",     "\x81\"", "\x81>",    "\x81<",
      // character references and percent-escapes
      "&amp;", "&AMP;", "&quot;", "&nbsp;", "&#x4E2D;", "&#65;", "&#0;", "&", "&#", ";", "&am", "%E4%B8%AD",
      "%ED%95%9", "%",
  };
  const char* const pages[] = {"http://site/dir/page.html", "http://host", "page", "", "/",
                               "http://site/q?u=/a/b"};
  std::mt19937 random(20240601);
  for (int round = 0; round < 20000; ++round) {
    const TestCodePage& codePage = TestCodePages()[random() % TestCodePages().size()];
    std::string markup;
    int count = int(random() % 40);
    for (int i = 0; i < count; ++i) {
      if (random() % 16 == 0)
        markup.append(random() % 1100, 'x');  // near the reference limit
      else if (random() % 40 == 0)
        for (size_t n = random() % 300; n > 0; --n) markup += "&amp;";  // decoded within it, written beyond
      else
        markup += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    }
    const char* page = pages[random() % (sizeof pages / sizeof pages[0])];
    SCOPED_TRACE(testing::Message() << codePage.name << " page " << page << " markup " << markup);

    char fast[1023] = "untouched";
    char plain[1023] = "untouched";
    bool fastFound = ExtractMediaLink(codePage.codePage, page, markup.c_str(), markup.size(), fast);
    bool plainFound = ReferenceExtractMediaLink(codePage.codePage, page, markup.c_str(), plain);
    ASSERT_EQ(fastFound, plainFound);
    ASSERT_STREQ(fast, plain);

    std::string fastLink, plainLink;
    bool fastAnchor = FindLink(markup, &fastLink, codePage.codePage);
    ASSERT_EQ(fastAnchor, ReferenceFindAnchorLink(codePage.codePage, markup, &plainLink));
    if (fastAnchor) {
      ASSERT_EQ(fastLink, plainLink);
    }
    size_t limit = 1 + random() % 120;
    ASSERT_EQ(LinkText(markup, limit, codePage.codePage),
              ReferenceExtractLinkText(codePage.codePage, markup, limit));
  }
}

// Random bytes, well-formed or not: each position begins a character exactly
// when the walk from the first byte says so, and the walk's steps are
// CharacterLength's.
TEST(CodePage, CharacterStartsAgreeWithAWalkFromTheStart) {
  std::mt19937 random(7);
  const uint8_t interesting[] = {0x00, 0x22, 0x3C, 0x41, 0x5C, 0x68, 0x7F, 0x80, 0x81, 0x9F,
                                 0xA0, 0xA4, 0xBF, 0xC2, 0xE0, 0xE4, 0xF0, 0xF4, 0xFC, 0xFE};
  for (const TestCodePage& page : TestCodePages()) {
    for (int round = 0; round < 3000; ++round) {
      std::string text;
      size_t size = random() % 24;
      for (size_t i = 0; i < size; ++i)
        text += char(random() % 2 ? interesting[random() % sizeof interesting] : random() % 256);
      SCOPED_TRACE(testing::Message() << page.name << " round " << round);
      CharacterStarts starts = ReferenceCharacterStarts(page.codePage, text);
      for (size_t at = 0; at < text.size(); ++at) {
        ASSERT_EQ(StartsCharacter(page.codePage, text.c_str(), at), bool(starts[at])) << "at " << at;
        if (!starts[at]) continue;
        size_t next = at + CharacterLength(page.codePage, text.c_str() + at, text.size() - at);
        ASSERT_LE(next, text.size());
        for (size_t i = at + 1; i < next; ++i) ASSERT_FALSE(starts[i]);
        ASSERT_TRUE(starts[next]);
      }
    }
  }
}

// Which code pages make double-byte characters of a row's high bytes: its
// first is a lead byte in 936, 949 and 950, and in 932 too when marked so.
enum DoubleIn { kDoubleIn932To950, kDoubleIn936To950 };
bool MakesDoubleBytes(const TestCodePage& page, DoubleIn doubleIn) {
  if (!page.codePage.doubleByte) return false;
  return doubleIn == kDoubleIn932To950 || page.codePage.number != 932;
}

// The link for the hand-over: the same bytes, in the page's own case.
TEST(FindAnchorLink, GivesTheLinkAsWrittenBeside) {
  struct Row {
    const char* markup;
    const char* link;     // kNoLink: none
    const char* written;  // kNoLink: none
  } rows[] = {
      {"<A HREF=\"HTTP://Site/Path/File.ZIP?Q=X\">", "http://site/path/file.zip?q=x",
       "HTTP://Site/Path/File.ZIP?Q=X"},
      {"<a href=\"http://h/%E4%B8%AD.zip\">", "http://h/%e4%b8%ad.zip", "http://h/%E4%B8%AD.zip"},
      {"<a href=\"\">", "", ""},
      {"<a href=\"Open", kNoLink, kNoLink},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.markup);
    HeapText written(static_cast<char*>(malloc(1)));  // a stale text is replaced
    HeapText link = FindAnchorLink(kAscii, row.markup, strlen(row.markup), &written);
    EXPECT_STREQ(link.get(), row.link);
    EXPECT_STREQ(written.get(), row.written);
  }
  // Shift-JIS "\u30A2" 83 41: neither copy folds the trail byte, only the written one keeps the X.
  const CodePage& japanese = TestCodePageNamed("932").codePage;
  HeapText written;
  const char markup[] = "<a href=\"/\x83\x41X\">";
  HeapText link = FindAnchorLink(japanese, markup, strlen(markup), &written);
  EXPECT_STREQ(link.get(), "/\x83\x41x");
  EXPECT_STREQ(written.get(), "/\x83\x41X");
}

TEST(FindAnchorLink, LeavesDoubleByteCharactersWhole) {
  struct Row {
    const char* name;
    const char* markup;
    DoubleIn doubleIn;
    const char* whole;   // where the bytes make double-byte characters
    const char* single;  // where they do not: single-byte and UTF-8
  } rows[] = {
      // Shift-JIS "\u30A2" 83 41 would become "\u30C2" 83 61.
      {"trail byte a capital", "<a href=\"http://h/\x83\x41.zip\">", kDoubleIn932To950,
       "http://h/\x83\x41.zip", "http://h/\x83\x61.zip"},
      // Big5 "\u4E59" A4 41 would become "\u5140" A4 61; A4 is a character of its own in 932.
      {"Big5 trail byte", "<a href=\"/\xA4\x41\xA4\x41\">", kDoubleIn936To950, "/\xA4\x41\xA4\x41",
       "/\xA4\x61\xA4\x61"},
      {"letters after double-byte characters fold", "<A HREF=\"/\x83\x41X\x95\x5CY\">", kDoubleIn932To950,
       "/\x83\x41x\x95\x5Cy", "/\x83\x61x\x95\x5Cy"},
      // The "h" of "\x83h" is a trail byte: no "href=" begins there.
      {"href= inside a character", "<a title=\"\x83href=\" href=\"real\">", kDoubleIn932To950, "real",
       " href="},
      {"HREF= inside a character", "<a x=\"\xA4HREF=\" href=\"real\">", kDoubleIn936To950, "real", " href="},
      // The skipped opening quote is one character, both its bytes.
      {"double-byte character for the quote", "<a href=\x83\x41x\">", kDoubleIn932To950, "x", "ax"},
      {"lead byte as the last byte before the quote", "<a href=\"x\x81\"\">", kDoubleIn932To950, "x\x81\"",
       "x\x81"},
  };
  for (const TestCodePage& page : TestCodePages()) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << row.name << " in " << page.name);
      std::string link;
      ASSERT_TRUE(FindLink(row.markup, &link, page.codePage));
      EXPECT_EQ(link, MakesDoubleBytes(page, row.doubleIn) ? row.whole : row.single);
    }
  }
}

TEST(ExtractLinkText, EndsBeforeACharacterThatDoesNotFitWhole) {
  struct Row {
    const char* markup;
    size_t limit;
    const char* whole;   // 932, 936, 949, 950
    const char* single;  // single-byte
    const char* utf8;
  } rows[] = {
      {"<a>ab\x83\x41</a>", 3, "ab", "ab\x83", "ab\x83"},
      {"<a>ab\x83\x41</a>", 4, "ab\x83\x41", "ab\x83\x41", "ab\x83\x41"},
      {"<a>\x82\xA0\x82\xA2</a>", 3, "\x82\xA0", "\x82\xA0\x82", "\x82\xA0\x82"},
      {"<a>x\xE4\xB8\xAD</a>", 3, "x\xE4\xB8", "x\xE4\xB8", "x"},
      {"<a>\xF0\x9F\x98\x80!</a>", 4, "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"<a>\xF0\x9F\x98\x80!</a>", 3, "\xF0\x9F", "\xF0\x9F\x98", ""},
      // The character after a '>' is copied whole, or not at all.
      {"<a>\x83\x41</a>", 1, "", "\x83", "\x83"},
      {"<a><b>\x83\x41</b>\x83\x41</a>", 3, "\x83\x41", "\x83\x41\x83", "\x83\x41\x83"},
  };
  for (const TestCodePage& page : TestCodePages()) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << row.markup << " limit " << row.limit << " in " << page.name);
      const char* expected = page.codePage.utf8         ? row.utf8
                             : page.codePage.doubleByte ? row.whole
                                                        : row.single;
      EXPECT_EQ(LinkText(row.markup, row.limit, page.codePage), expected);
    }
  }
  std::string markup = "<a href=\"/t\">" + std::string(98, 'x') + "\x83\x41</a>";
  EXPECT_EQ(LinkText(markup, 99, TestCodePageNamed("932").codePage), std::string(98, 'x'));
  EXPECT_EQ(LinkText(markup, 99, kAscii), std::string(98, 'x') + "\x83");
}

// Shift-JIS "\u30BD" is 83 5C and "\u8868" 95 5C, GBK "\u4E57" 81 5C, Big5
// "\u529F" A5 5C: a trail byte 5C is no backslash. 949 has no such trail byte.
TEST(FindLastCharacter, FindsTheLastBackslashThatIsACharacter) {
  struct Row {
    const char* path;
    const char* directory932;
    const char* directory936;  // 936 and 950
    const char* single;        // single-byte and UTF-8: every 5C
  } rows[] = {
      {"D:\\Apps\\\x83\x5C\x83\x74\x83\x67\\Kestrix.exe", "D:\\Apps\\\x83\x5C\x83\x74\x83\x67\\",
       "D:\\Apps\\\x83\x5C\x83\x74\x83\x67\\", "D:\\Apps\\\x83\x5C\x83\x74\x83\x67\\"},
      {"D:\\Apps\\\x83\x5C\x83\x74\x83\x67\\\x95\x5C\x8E\xA6.exe", "D:\\Apps\\\x83\x5C\x83\x74\x83\x67\\",
       "D:\\Apps\\\x83\x5C\x83\x74\x83\x67\\", "D:\\Apps\\\x83\x5C\x83\x74\x83\x67\\\x95\\"},
      {"D:\\Apps\\\x83\x5C\x83\x74\x83\x67", "D:\\Apps\\", "D:\\Apps\\", "D:\\Apps\\\x83\\"},
      {"D:\\\x81\x5C", "D:\\", "D:\\", "D:\\\x81\\"},
      {"D:\\\xA5\x5C\xA5\x5C", "D:\\\xA5\\\xA5\\", "D:\\", "D:\\\xA5\\\xA5\\"},  // A5: single in 932
      {"\x83\x5C", "", "", "\x83\\"},
      {"no backslash", "", "", ""},
  };
  for (const TestCodePage& page : TestCodePages()) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << row.path << " in " << page.name);
      std::string expected = row.single;
      if (page.codePage.number == 932) expected = row.directory932;
      if (page.codePage.number == 936 || page.codePage.number == 950) expected = row.directory936;
      if (page.codePage.number == 949) expected = row.directory936;  // every lead byte 81-FE, like 936
      const char* last = FindLastCharacter(page.codePage, row.path, strlen(row.path), '\\');
      EXPECT_EQ(last ? std::string(row.path, size_t(last - row.path) + 1) : std::string(), expected);
    }
  }
}

TEST(PercentEncodeUtf8, WritesTheUtf8BytesAsABrowserDoes) {
  struct Row {
    uint32_t codePoint;
    const char* encoded;
  } rows[] = {
      {0x41, "%41"},
      {0xE9, "%C3%A9"},
      {0xA5, "%C2%A5"},
      {0x4E2D, "%E4%B8%AD"},
      {0xFF0F, "%EF%BC%8F"},
      {0x1F600, "%F0%9F%98%80"},
      {0x10FFFF, "%F4%8F%BF%BF"},
      {0xD800, "%EF%BF%BD"},  // a surrogate is no character
      {0xDFFF, "%EF%BF%BD"},
      {0x110000, "%EF%BF%BD"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.codePoint);
    char output[kPercentEncodedLimit + 1];
    memset(output, '#', sizeof output);
    size_t length = PercentEncodeUtf8(row.codePoint, output);
    EXPECT_EQ(std::string(output, length), row.encoded);
    EXPECT_LE(length, kPercentEncodedLimit);
    EXPECT_EQ(output[length], '#') << "written past the count";
  }
}

// Room for the longest conversion of n units: a character the code page lacks
// takes nine bytes a unit (three percent-encoded UTF-8 bytes), a pair of
// surrogates twelve for two; UTF-8 lacks nothing and takes three a unit.
TEST(AnsiBufferSize, HoldsTheLongestConversionOfEveryCodePage) {
  char scratch[kPercentEncodedLimit];
  size_t lacking = PercentEncodeUtf8(0xFFFF, scratch);
  size_t pair = PercentEncodeUtf8(0x10FFFF, scratch);
  for (const TestCodePage& page : TestCodePages()) {
    SCOPED_TRACE(page.name);
    for (size_t units : {size_t(1), size_t(2), size_t(1000)}) {
      size_t room = AnsiBufferSize(page.codePage, units);
      if (page.codePage.utf8) {
        EXPECT_EQ(room, 3 * units);
      } else {
        EXPECT_GE(room, units * lacking);
        EXPECT_GE(room, units / 2 * pair);
        EXPECT_GE(room, 2 * units);  // every double-byte character
      }
    }
    // Lengths no conversion can have do not wrap when the terminator is added.
    EXPECT_LT(AnsiBufferSize(page.codePage, ~size_t(0) / 3), ~size_t(0) - 1024);
    EXPECT_LT(AnsiBufferSize(page.codePage, ~size_t(0)), ~size_t(0) - 1024);
  }
}

TEST(Recognition, DegenerateMarkupIsScannedInOnePass) {
  // Correctness on the shapes that would make a naive scan quadratic; the
  // sanitizer build keeps these honest without timing them.
  std::string dots(1 << 20, '.');
  char output[1023] = "untouched";
  EXPECT_FALSE(ExtractMediaLink(kAscii, kPage, dots.c_str(), dots.size(), output));
  std::string hrefs = "<a";
  while (hrefs.size() < (1u << 20)) hrefs += "href=";
  EXPECT_EQ(FindAnchorLink(kAscii, hrefs.c_str(), hrefs.size()).get(), nullptr);
  std::string equals = "<a" + std::string(1 << 20, '=');
  EXPECT_EQ(FindAnchorLink(kAscii, equals.c_str(), equals.size()).get(), nullptr);
  std::string late = std::string(1 << 20, '.') + " a.swf";
  ASSERT_TRUE(ExtractMediaLink(kAscii, kPage, late.c_str(), late.size(), output));
  EXPECT_STREQ(output, "http://site/dir/a.swf");
}

TEST(FindByte, FindsTheFirstEqualByteWithinTheLength) {
  // Every start, length and place around the word steps; bytes with the high
  // bit set, the zero byte, and fillers one bit or one step away from the byte.
  const char bytes[] = {'.', '\0', '\x80', '\xFF', '\x7F', '\x01'};
  std::vector<char> buffer(64);
  for (char byte : bytes) {
    const char fillers[] = {char(byte ^ 0x80), char(byte ^ 0x01), char(byte - 1), char(byte + 1)};
    for (size_t start = 0; start < 8; ++start) {
      for (size_t length = 0; length <= 40; ++length) {
        for (size_t at = 0; at <= length; ++at) {
          for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = fillers[i % 4];
          char* text = buffer.data() + start;
          if (at < length) text[at] = byte;
          if (at + 3 < length) text[at + 3] = byte;
          text[length] = byte;  // just past the length: never found
          const char* expected = at < length ? text + at : nullptr;
          ASSERT_EQ(FindByte(text, length, byte), expected)
              << "byte " << int(byte) << " start " << start << " length " << length << " at " << at;
        }
      }
    }
  }
}
