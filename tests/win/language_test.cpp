// The current language pack: its paths from Profiles\UserConfig.ini, texts
// and bitmaps from its Language.ini, against real files in a temporary tree.
#include "install/Language.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "harness/InstallTree.h"
#include "harness/LanguagePack.h"
#include "install/InstallDirectory.h"

namespace {

// Filler for output buffers before a call. Where it is still found afterwards, the call wrote
// nothing at that position.
constexpr char kUntouched = 'Z';

// Two buffers of the size GetLanguagePaths writes to, filled anew for each object. The checks
// sample the first and the last byte: even an empty string would change the first, and clearing or
// padding the whole buffer would change the last.
struct Outputs {
  Outputs() {
    memset(directory, kUntouched, sizeof directory);
    memset(ini, kUntouched, sizeof ini);
  }
  bool DirectoryUntouched() const {
    return directory[0] == kUntouched && directory[kPathSize - 1] == kUntouched;
  }
  bool IniUntouched() const { return ini[0] == kUntouched && ini[kPathSize - 1] == kUntouched; }
  char directory[kPathSize];
  char ini[kPathSize];
};

// The index is read first and then picks the LangValue key, so index 2 leads to LangValue2 and the
// German entry under 0 is ignored. An index of -1 means no pack even when LangValue-1 exists,
// while -5 is looked up like any other number. An overlong folder name is shortened, not refused.
TEST(LanguagePaths, CurrentIndexNamesTheFolder) {
  struct Row {
    const char* name;
    std::string config;
    const char* folder;  // expected folder, or null for no pack
  } rows[] = {
      {"index 2", "[LanguageConfig]\r\nCurrentLangIndex=2\r\nLangValue2=English\r\nLangValue0=German\r\n",
       "English"},
      {"index 0", "[LanguageConfig]\r\nCurrentLangIndex=0\r\nLangValue0=German\r\n", "German"},
      {"negative index other than -1", "[LanguageConfig]\r\nCurrentLangIndex=-5\r\nLangValue-5=Odd\r\n",
       "Odd"},
      {"folder cut to 48 characters",
       "[LanguageConfig]\r\nCurrentLangIndex=1\r\nLangValue1=" + std::string(60, 'f') + "\r\n",
       "ffffffffffffffffffffffffffffffffffffffffffffffff"},
      {"one-character folder", "[LanguageConfig]\r\nCurrentLangIndex=3\r\nLangValue3=X\r\n", "X"},
      {"index -1", "[LanguageConfig]\r\nCurrentLangIndex=-1\r\nLangValue-1=English\r\n", nullptr},
      {"index absent", "[LanguageConfig]\r\nLangValue0=English\r\n", nullptr},
      {"folder key absent", "[LanguageConfig]\r\nCurrentLangIndex=1\r\nLangValue0=English\r\n", nullptr},
      {"folder empty", "[LanguageConfig]\r\nCurrentLangIndex=1\r\nLangValue1=\r\n", nullptr},
      {"other section", "[Language]\r\nCurrentLangIndex=0\r\nLangValue0=English\r\n", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new tree for each row, so that no configuration from an earlier row can answer for this
    // one.
    InstallTree tree;
    tree.Write("Profiles\\UserConfig.ini", row.config);
    Outputs out;
    bool found = GetLanguagePaths(tree.Root().c_str(), out.directory, out.ini);
    // A failed call must leave both buffers as they were, not merely return false.
    if (!row.folder) {
      EXPECT_FALSE(found);
      EXPECT_TRUE(out.DirectoryUntouched());
      EXPECT_TRUE(out.IniUntouched());
      continue;
    }
    // Stops here on failure, because the buffers would then still hold filler without a terminator
    // and could not be read as strings below.
    ASSERT_TRUE(found);
    // The row writes no language folder or Language.ini, so the paths come from the configuration
    // alone. The directory ends in a backslash, which lets callers append a file name directly.
    std::string folder = tree.Root() + "Languages\\" + row.folder + "\\";
    EXPECT_EQ(std::string(out.directory), folder);
    EXPECT_EQ(std::string(out.ini), folder + "Language.ini");
  }
}

// Either output may be null and is then skipped, while the other is still filled and the result
// still tells whether a pack is configured.
TEST(LanguagePaths, OnlyTheGivenOutputsAreWritten) {
  InstallTree tree;
  WriteLanguageConfig(tree, 2, "English");
  Outputs out;
  ASSERT_TRUE(GetLanguagePaths(tree.Root().c_str(), nullptr, out.ini));
  EXPECT_TRUE(out.DirectoryUntouched());
  EXPECT_EQ(std::string(out.ini), tree.Root() + "Languages\\English\\Language.ini");
  // A second object, since the first one's ini buffer now holds a path and could no longer show
  // that nothing was written.
  Outputs other;
  ASSERT_TRUE(GetLanguagePaths(tree.Root().c_str(), other.directory, nullptr));
  EXPECT_EQ(std::string(other.directory), tree.Root() + "Languages\\English\\");
  EXPECT_TRUE(other.IniUntouched());
  // With both outputs null the call just answers whether a pack is configured.
  EXPECT_TRUE(GetLanguagePaths(tree.Root().c_str(), nullptr, nullptr));
}

TEST(LanguagePaths, OnlyTheProfilesConfigurationCounts) {
  InstallTree tree;
  // A decoy: this file would name a pack if the install root were searched. The one in Profiles
  // lacks CurrentLangIndex, so a fallback for the missing key would show as success.
  tree.Write("UserConfig.ini", "[LanguageConfig]\r\nCurrentLangIndex=0\r\nLangValue0=English\r\n");
  tree.Write("Profiles\\UserConfig.ini", "[LanguageConfig]\r\nLangValue0=English\r\n");
  Outputs out;
  EXPECT_FALSE(GetLanguagePaths(tree.Root().c_str(), out.directory, out.ini));
  EXPECT_TRUE(out.DirectoryUntouched());

  // Here Profiles has no configuration file at all, and the one in the root must still not stand
  // in for it.
  InstallTree bare;
  bare.Write("UserConfig.ini", "[LanguageConfig]\r\nCurrentLangIndex=0\r\nLangValue0=English\r\n");
  EXPECT_FALSE(GetLanguagePaths(bare.Root().c_str(), out.directory, out.ini));
}

TEST(LanguagePaths, PathsThatDoNotFitCountAsMissing) {
  // The configuration path itself too long: nothing is read or written.
  std::string longDir = "C:\\" + std::string(240, 'd') + "\\";
  // The directory has 3 + 240 + 1 = 244 characters and "Profiles\UserConfig.ini" adds 23, which
  // makes 267.
  Outputs out;
  EXPECT_FALSE(GetLanguagePaths(longDir.c_str(), out.directory, out.ini));
  EXPECT_TRUE(out.DirectoryUntouched());
  EXPECT_TRUE(out.IniUntouched());

  // A folder name whose Language.ini path would not fit, under a deep install.
  InstallTree tree;
  // Both lengths tried below, 40 and 41, are short enough that the folder name itself is not cut,
  // so the path length alone decides the outcome.
  const size_t kRoom = 40;  // characters of folder name that still fit
  // One character goes to the terminator and 23 to the fixed parts; the two backslashes in the
  // literal stand on either side of the folder name. The result is kPathSize - 64, so the
  // configuration path, 23 characters longer, still fits and the first limit is not the one met
  // here.
  size_t installLength = kPathSize - 1 - strlen("Languages\\\\Language.ini") - kRoom;
  std::string deep;
  while (tree.Root().size() + deep.size() < installLength) {
    // Adds folders of 50 characters and a backslash until at most 51 characters remain, then one
    // that ends exactly on the target. With 120 left the steps are 51, 51 and 18. The loop
    // condition keeps left at 1 or more, so left - 1 cannot wrap.
    size_t left = installLength - tree.Root().size() - deep.size();
    deep += std::string(left > 51 ? 50 : left - 1, 'd') + "\\";
  }
  // Also catches a temporary root that is already longer than the target, where the loop adds
  // nothing and the limits below would mean nothing.
  ASSERT_EQ(tree.Root().size() + deep.size(), installLength);
  ASSERT_TRUE(tree.MakeFolder(deep.substr(0, deep.size() - 1)));
  std::string install = tree.Root() + deep;
  tree.Write(deep + "Profiles\\UserConfig.ini",
             "[LanguageConfig]\r\nCurrentLangIndex=0\r\nLangValue0=" + std::string(kRoom + 1, 'g') + "\r\n");
  // With 41 characters the ini path is kPathSize long and leaves no room for its terminator. The
  // directory alone would still fit, yet it must stay unwritten too: both outputs are filled or
  // neither is.
  EXPECT_FALSE(GetLanguagePaths(install.c_str(), out.directory, out.ini));
  EXPECT_TRUE(out.DirectoryUntouched());
  EXPECT_TRUE(out.IniUntouched());
  tree.Write(deep + "Profiles\\UserConfig.ini",
             "[LanguageConfig]\r\nCurrentLangIndex=0\r\nLangValue0=" + std::string(kRoom, 'g') + "\r\n");
  ASSERT_TRUE(GetLanguagePaths(install.c_str(), out.directory, out.ini));
  // One character less fills the buffer exactly, with the terminator in its last byte.
  EXPECT_EQ(strlen(out.ini), kPathSize - 1);
}

TEST(LocalizedString, ReadsTheValueOfTheCurrentPack) {
  InstallTree tree;
  WriteLanguageConfig(tree, 1, "English");
  WriteLanguageIni(tree, "English",
                   "One=A\r\nEmpty=\r\nText=Switch it off?\r\nLong=" + std::string(250, 'L') + "\r\n");
  // A second pack with the same key and another text. It must not be read, since the configuration
  // names English.
  tree.Write("Languages\\German\\Language.ini", "[BrowserExtension]\r\nText=Ausschalten?\r\n");
  struct Row {
    const char* key;
    size_t size;
    bool found;
    std::string text;
  } rows[] = {
      {"Text", 200, true, "Switch it off?"},
      {"One", 200, true, "A"},
      {"Long", 200, true, std::string(199, 'L')},
      {"Long", 100, true, std::string(99, 'L')},
      {"Empty", 200, false, ""},
      {"Missing", 200, false, ""},
  };
  // A value that is too long is cut and still counts as found: 250 characters in a buffer of 200
  // give 199 and a terminator. An empty value and a missing key both give false and an empty text.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.key) + " in " + std::to_string(row.size));
    // Larger than any size passed in, so that buffer[row.size] is a guard byte just past what the
    // call may write.
    char buffer[256];
    memset(buffer, kUntouched, sizeof buffer);
    EXPECT_EQ(GetLocalizedString(tree.Root().c_str(), row.key, buffer, row.size), row.found);
    EXPECT_EQ(std::string(buffer), row.text);
    EXPECT_EQ(buffer[row.size], kUntouched);
  }
}

TEST(LocalizedString, NoPackLeavesTheBufferAlone) {
  InstallTree tree;
  // The pack is there, but no UserConfig.ini names it, so it is not looked at.
  tree.Write("Languages\\English\\Language.ini", "[BrowserExtension]\r\nText=hello\r\n");
  char buffer[200];
  memset(buffer, kUntouched, sizeof buffer);
  // Without a configured pack the lookup ends before it touches the buffer; once a pack is named,
  // as below, a failure empties it.
  EXPECT_FALSE(GetLocalizedString(tree.Root().c_str(), "Text", buffer, sizeof buffer));
  EXPECT_EQ(buffer[0], kUntouched);

  // A pack named but without its Language.ini: the lookup fails with an empty text.
  WriteLanguageConfig(tree, 0, "French");
  EXPECT_FALSE(GetLocalizedString(tree.Root().c_str(), "Text", buffer, sizeof buffer));
  EXPECT_EQ(buffer[0], '\0');
}

TEST(LocalizedBitmap, LoadsADibSectionOfTheFilesOwnSize) {
  InstallTree tree;
  WriteLanguageConfig(tree, 0, "English");
  tree.Write("Languages\\English\\bar1.bmp", InstallTree::SolidBitmap(60, 24, 200, 30, 30));
  tree.Write("Languages\\English\\junk.bmp", "not a bitmap at all");
  WriteLanguageIni(tree, "English",
                   "FloatBarBmp1=bar1.bmp\r\nFloatBarBmp2=absent.bmp\r\nFloatBarBmp3=junk.bmp\r\nEmpty=\r\n");
  HBITMAP bitmap = LoadLocalizedBitmap(tree.Root().c_str(), "FloatBarBmp1");
  ASSERT_NE(bitmap, nullptr);
  DIBSECTION section = {};
  // GetObject returns the full DIBSECTION size just for a DIB section; for a device-dependent
  // bitmap it fills in no more than the BITMAP part.
  EXPECT_EQ(GetObjectA(bitmap, sizeof section, &section), int(sizeof section));
  EXPECT_EQ(section.dsBm.bmWidth, 60);
  EXPECT_EQ(section.dsBm.bmHeight, 24);
  EXPECT_NE(section.dsBm.bmBits, nullptr);
  // The caller owns the returned bitmap and has to delete it.
  DeleteObject(bitmap);

  // In turn: a file that is absent, a file that is no bitmap, an empty value and a missing key.
  // All of them give null.
  for (const char* key : {"FloatBarBmp2", "FloatBarBmp3", "Empty", "Missing"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(LoadLocalizedBitmap(tree.Root().c_str(), key), nullptr);
  }

  // Bitmap and Language.ini are both in place, but no configuration names the folder.
  InstallTree noPack;
  noPack.Write("Languages\\English\\bar1.bmp", InstallTree::SolidBitmap(60, 24, 200, 30, 30));
  noPack.Write("Languages\\English\\Language.ini", "[BrowserExtension]\r\nFloatBarBmp1=bar1.bmp\r\n");
  EXPECT_EQ(LoadLocalizedBitmap(noPack.Root().c_str(), "FloatBarBmp1"), nullptr);
}

TEST(LocalizedBitmap, AFileNameThatDoesNotFitIsMissingNotCutShort) {
  // A file whose name is exactly what a cut path would name must not be loaded.
  InstallTree tree;
  // A one-character folder leaves as much of the path as possible to the file name.
  WriteLanguageConfig(tree, 0, "E");
  std::string directory = tree.Root() + "Languages\\E\\";
  // Brings the whole path to kPathSize - 1 characters, the longest that fits with its terminator.
  std::string fits(kPathSize - 1 - directory.size(), 'b');
  // A single file name may not exceed 255 characters on the usual file systems, however much room
  // the path has.
  ASSERT_LT(fits.size(), 255u);
  ASSERT_TRUE(tree.Write("Languages\\E\\" + fits, InstallTree::SolidBitmap(8, 8, 1, 2, 3)));
  // "Longer" is the same name with one more b. Cut to the buffer it would equal "Fits" and load
  // that file.
  WriteLanguageIni(tree, "E", "Fits=" + fits + "\r\nLonger=" + fits + "b\r\n");
  HBITMAP bitmap = LoadLocalizedBitmap(tree.Root().c_str(), "Fits");
  // Shows that the file can be loaded by this name, so the null for "Longer" below comes from its
  // length. A failure here does not stop the test, hence the check before DeleteObject.
  EXPECT_NE(bitmap, nullptr);
  if (bitmap) DeleteObject(bitmap);
  EXPECT_EQ(LoadLocalizedBitmap(tree.Root().c_str(), "Longer"), nullptr);
}

}  // namespace
