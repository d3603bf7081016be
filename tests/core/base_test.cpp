// The owners and the path text of base/.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/Ascii.h"
#include "base/Path.h"
#include "base/UniqueAny.h"

namespace {

// Handles are small numbers; 0 is none. Every close is noted.
std::vector<int> closed;
void CloseNumber(int handle) { closed.push_back(handle); }
using Number = UniqueAny<int, CloseNumber>;

TEST(UniqueAny, FreesEachHandleOnceOnEveryPath) {
  closed.clear();
  { Number scoped(1); }
  EXPECT_EQ(closed, std::vector<int>({1}));

  closed.clear();
  Number held(2);
  held.reset(3);
  held.reset();
  held.reset();
  EXPECT_EQ(closed, std::vector<int>({2, 3}));

  closed.clear();
  Number put(4);
  *put.put() = 5;
  EXPECT_EQ(closed, std::vector<int>({4}));
  EXPECT_EQ(put.get(), 5);

  closed.clear();
  Number released(6);
  EXPECT_EQ(released.release(), 6);
  EXPECT_FALSE(released);
  released.reset();
  EXPECT_TRUE(closed.empty());

  closed.clear();
  {
    Number from(7);
    Number to(8);
    to = std::move(from);
    EXPECT_EQ(closed, std::vector<int>({8}));
    EXPECT_EQ(from.get(), 0);
    Number moved(std::move(to));
    EXPECT_EQ(moved.get(), 7);
    Number& same = moved;
    moved = std::move(same);
    EXPECT_EQ(moved.get(), 7);
  }
  EXPECT_EQ(closed, std::vector<int>({8, 7}));
}

int NoneIsMinusOne() { return -1; }
using Descriptor = UniqueAny<int, CloseNumber, NoneIsMinusOne>;

TEST(UniqueAny, AHandleTypeCanNameItsOwnNone) {
  closed.clear();
  {
    Descriptor none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.get(), -1);
    Descriptor zero(0);
    EXPECT_TRUE(zero);
  }
  EXPECT_EQ(closed, std::vector<int>({0}));
}

TEST(ToLowerAscii, FoldsOnlyAsciiCapitals) {
  for (int byte = 0; byte < 256; ++byte) {
    char c = char(byte);
    SCOPED_TRACE(byte);
    char expected = byte >= 'A' && byte <= 'Z' ? char(byte + 32) : c;
    EXPECT_EQ(ToLowerAscii(c), expected);
  }
}

TEST(ComposePath, RefusesWhatDoesNotFitWithItsTerminator) {
  struct Row {
    size_t directoryLength;
    const char* suffix;
    bool fits;
  } rows[] = {
      {0, "UserConfig.ini", true},
      {245, "UserConfig.ini", true},
      {246, "UserConfig.ini", false},
      {248, "Kestrix.exe", true},
      {249, "Kestrix.exe", false},
      {236, "Program\\SpecialSite.ini", true},
      {237, "Program\\SpecialSite.ini", false},
  };
  for (const Row& row : rows) {
    std::string directory(row.directoryLength, 'd');
    SCOPED_TRACE(std::to_string(row.directoryLength) + " + " + row.suffix);
    char path[kPathSize];
    memset(path, 'x', sizeof path);
    EXPECT_EQ(ComposePath(path, directory.c_str(), row.suffix), row.fits);
    EXPECT_EQ(std::string(path), row.fits ? directory + row.suffix : "");
  }
}

TEST(FormatPath, RefusesWhatDoesNotFitWithItsTerminator) {
  struct Row {
    size_t directoryLength;
    const char* format;
    const char* suffix;  // what format adds to the directory
    bool fits;
  } rows[] = {
      {0, "%sUserConfig.ini", "UserConfig.ini", true},
      {245, "%sUserConfig.ini", "UserConfig.ini", true},
      {246, "%sUserConfig.ini", "UserConfig.ini", false},
      {236, "%sProfiles\\%s", "Profiles\\UserConfig.ini", true},
      {237, "%sProfiles\\%s", "Profiles\\UserConfig.ini", false},
      {259, "%s", "", true},
      {260, "%s", "", false},
  };
  for (const Row& row : rows) {
    std::string directory(row.directoryLength, 'd');
    SCOPED_TRACE(std::to_string(row.directoryLength) + " + " + row.format);
    char path[kPathSize];
    memset(path, 'x', sizeof path);
    EXPECT_EQ(FormatPath(path, row.format, directory.c_str(), "UserConfig.ini"), row.fits);
    EXPECT_EQ(std::string(path), row.fits ? directory + row.suffix : "");
  }
}

}  // namespace
