#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "recognition/AnchorLink.h"
#include "recognition/ByteScan.h"
#include "recognition/MediaLink.h"
#include "tests/core/RecognitionReference.h"

namespace {

const char* const kNoLink = nullptr;

const CodePage kAscii = SingleByteCodePage();

// FindAnchorLink as a string and a flag, the link freed.
bool FindLink(const std::string& markup, std::string* link, const CodePage& codePage = kAscii) {
  char* found = FindAnchorLink(codePage, markup.c_str(), markup.size());
  if (!found) return false;
  *link = found;
  FreeText(found);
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
  EXPECT_EQ(FindAnchorLink(kAscii, markup, 12), nullptr);
  EXPECT_EQ(FindAnchorLink(kAscii, markup, 4), nullptr);
  char* link = FindAnchorLink(kAscii, markup, 13);
  ASSERT_NE(link, nullptr);
  EXPECT_STREQ(link, "abc");
  FreeText(link);
  EXPECT_EQ(FindAnchorLink(kAscii, nullptr, 0), nullptr);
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
      {"<a> &amp;\r\n two  spaces </a>", 99, " &amp;\r\n two  spaces "},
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
    bool found = ExtractMediaLink(kPage, row.markup, strlen(row.markup), output);
    EXPECT_EQ(found, row.url != kNoLink);
    EXPECT_STREQ(output, row.url ? row.url : "untouched");
  }
}

TEST(ExtractMediaLink, RefusesReferencesBeyondTheLimits) {
  char output[1023];
  std::string absolute = "http://h/" + std::string(1022 - 13, 'x') + ".swf";  // 1022 characters
  ASSERT_EQ(absolute.size(), 1022u);
  std::string markup = "<embed src=\"" + absolute + "\">";
  ASSERT_TRUE(ExtractMediaLink(kPage, markup.c_str(), markup.size(), output));
  EXPECT_EQ(output, absolute);

  absolute.insert(9, "x");  // 1023
  markup = "<embed src=\"" + absolute + "\">";
  EXPECT_FALSE(ExtractMediaLink(kPage, markup.c_str(), markup.size(), output));

  // A left bound far before the extension: the reference would be too long.
  markup = "<embed src=\"" + std::string(2000, 'x') + ".swf\">";
  EXPECT_FALSE(ExtractMediaLink(kPage, markup.c_str(), markup.size(), output));
  markup = "<embed src=\"x.swf" + std::string(2000, 'x') + "\">";
  EXPECT_FALSE(ExtractMediaLink(kPage, markup.c_str(), markup.size(), output));

  EXPECT_FALSE(ExtractMediaLink(nullptr, "<embed src=\"a.swf\">", 19, output));
  EXPECT_FALSE(ExtractMediaLink(kPage, nullptr, 0, output));
  EXPECT_FALSE(ExtractMediaLink(kPage, "<embed src=\"a.swf\">", 19, nullptr));
}

TEST(ExtractMediaLink, ReadsNoFurtherThanTheMarkupLength) {
  char output[1023] = "untouched";
  const char markup[] = "<embed src=\"a.swf\">";
  EXPECT_FALSE(ExtractMediaLink(kPage, markup, 16, output));  // ".swf" cut to ".sw"
  EXPECT_STREQ(output, "untouched");
  ASSERT_TRUE(ExtractMediaLink(kPage, markup, 17, output));  // the reference ends with the markup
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
// the pieces that matter: extensions early and late, delimiters, long runs.
TEST(Recognition, FastScansAgreeWithPlainRenderings) {
  const char* const pieces[] = {
      ".swf", ".wma", ".mp3", ".mpeg", ".mpg", ".mpga",   ".ra",     ".rm",     ".ram", ".rmvb", ".",
      "..",   "\"",   "'",    "=",     " ",    ">",       "<",       "<a",      "<A",   "href=", "HREF=",
      "hRef", "h",    "x",    "/",     "//",   "http://", "HTTP://", "rtsp://", "s",    "w",     "r",
  };
  const char* const pages[] = {"http://site/dir/page.html", "http://host", "page", "", "/",
                               "http://site/q?u=/a/b"};
  std::mt19937 random(20240601);
  for (int round = 0; round < 20000; ++round) {
    std::string markup;
    int count = int(random() % 40);
    for (int i = 0; i < count; ++i) {
      if (random() % 16 == 0)
        markup.append(random() % 1100, 'x');  // near the reference limit
      else
        markup += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    }
    const char* page = pages[random() % (sizeof pages / sizeof pages[0])];
    SCOPED_TRACE(testing::Message() << "page " << page << " markup " << markup);

    char fast[1023] = "untouched";
    char plain[1023] = "untouched";
    bool fastFound = ExtractMediaLink(page, markup.c_str(), markup.size(), fast);
    bool plainFound = ReferenceExtractMediaLink(page, markup.c_str(), plain);
    ASSERT_EQ(fastFound, plainFound);
    ASSERT_STREQ(fast, plain);

    std::string fastLink, plainLink;
    bool fastAnchor = FindLink(markup, &fastLink);
    ASSERT_EQ(fastAnchor, ReferenceFindAnchorLink(kAscii, markup, &plainLink));
    if (fastAnchor) {
      ASSERT_EQ(fastLink, plainLink);
    }
  }
}

TEST(Recognition, DegenerateMarkupIsScannedInOnePass) {
  // Correctness on the shapes that would make a naive scan quadratic; the
  // sanitizer build keeps these honest without timing them.
  std::string dots(1 << 20, '.');
  char output[1023] = "untouched";
  EXPECT_FALSE(ExtractMediaLink(kPage, dots.c_str(), dots.size(), output));
  std::string hrefs = "<a";
  while (hrefs.size() < (1u << 20)) hrefs += "href=";
  EXPECT_EQ(FindAnchorLink(kAscii, hrefs.c_str(), hrefs.size()), nullptr);
  std::string equals = "<a" + std::string(1 << 20, '=');
  EXPECT_EQ(FindAnchorLink(kAscii, equals.c_str(), equals.size()), nullptr);
  std::string late = std::string(1 << 20, '.') + " a.swf";
  ASSERT_TRUE(ExtractMediaLink(kPage, late.c_str(), late.size(), output));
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
