// The install directory from the registry, the float bar settings read at
// construction, and the site rules path, against a temporary install tree.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "base/WinOwners.h"
#include "component/KestrixComponent.h"
#include "harness/InstallTree.h"
#include "install/InstallDirectory.h"
#include "install/SiteRulesPath.h"
#include "recognition/SystemCodePage.h"
#include "siterules/SiteRuleList.h"
#include "tests/support/CodePageRun.h"
#include "tests/support/CodePages.h"

namespace {

// Stores exactly the given bytes under the given type and adds no terminator, so rows can hold
// values that lack one. Creates the key if it is absent, and returns false when the key cannot be
// opened or the value cannot be set.
bool SetRawPathValue(DWORD type, const std::string& bytes) {
  RegistryKey key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, nullptr, 0, KEY_WRITE, nullptr, key.put(), nullptr))
    return false;
  LONG rc = RegSetValueExA(key.get(), "Path", 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                           DWORD(bytes.size()));
  return rc == ERROR_SUCCESS;
}

// The result is ignored, so a key that is already gone is fine. RegDeleteKeyA removes a key only
// when it has no subkeys.
void RemoveInstallKey() { RegDeleteKeyA(HKEY_LOCAL_MACHINE, kInstallKey); }

// Reads the fields that construction fills, then destroys the object.
struct Constructed {
  std::string installDir;
  int32_t showEnabled;
  uint32_t showDelayMs;
};

// Construction reads the registry and the settings file, so both must be in place before this is
// called. The fields are copied out before Release, which ends the object's life.
Constructed Construct() {
  KestrixComponent* component = new KestrixComponent();
  component->AddRef();
  Constructed fields{component->installDir, component->showEnabled, component->showDelayMs};
  component->Release();
  return fields;
}

// "C:\...\" + a folder name that brings the directory to length characters.
std::string DirectoryOfLength(const std::string& root, size_t length) {
  // The root must end with a backslash and be at least two characters shorter than length;
  // otherwise the unsigned subtraction wraps or the name is empty. A root of 40 characters and a
  // length of 245 give 204 letters and the closing backslash.
  return root + std::string(length - root.size() - 1, 'd') + "\\";
}

TEST(ReadInstallDirectory, KeepsThePartUpToTheLastBackslash) {
  // The length is given because a plain "\0" literal would make an empty string.
  const std::string z("\0", 1);
  // 3 + 249 + 7 = 259 characters; with the zero, 260 bytes, the longest value that the rows
  // accept. Cutting the 6 characters of "Kx.exe" leaves the directory, backslash included.
  const std::string long259 = "C:\\" + std::string(249, 'p') + "\\Kx.exe";
  const std::string dir259 = "C:\\" + std::string(255, 'p') + "\\";
  // The bytes are stored as they stand, so the type and the terminator vary independently. In the
  // DWORD row the four bytes 5C 5C 5C 00 are read as a text of three backslashes. In the
  // multi-string row the text ends at the first zero, so the second string has no influence.
  struct Row {
    const char* name;
    DWORD type;
    std::string bytes;
    std::string installDir;
  } rows[] = {
      {"file path", REG_SZ, "D:\\Apps\\Mgr\\Kestrix.exe" + z, "D:\\Apps\\Mgr\\"},
      {"trailing backslash", REG_SZ, "D:\\Apps\\Mgr\\" + z, "D:\\Apps\\Mgr\\"},
      {"directory without backslash gives its parent", REG_SZ, "D:\\Apps\\Mgr" + z, "D:\\Apps\\"},
      {"no backslash", REG_SZ, "Kestrix.exe" + z, ""},
      {"empty", REG_SZ, z, ""},
      {"expandable string, unexpanded", REG_EXPAND_SZ, "%ProgramFiles%\\Mgr\\Kestrix.exe" + z,
       "%ProgramFiles%\\Mgr\\"},
      {"stored without terminator", REG_SZ, "D:\\Apps\\Mgr\\Kestrix.exe", "D:\\Apps\\Mgr\\"},
      {"259 characters", REG_SZ, long259 + z, long259.substr(0, long259.size() - 6)},
      {"259 characters ending with a backslash", REG_SZ, dir259 + z, dir259},
      // Windows hands this back unterminated; Wine refuses it as too large.
      {"260 bytes without terminator", REG_SZ, dir259 + "x", ""},
      {"260 characters", REG_SZ, dir259 + "x" + z, ""},
      // Text whatever the type.
      {"DWORD", REG_DWORD, std::string("\\\\\\\0", 4), "\\\\\\"},
      {"binary", REG_BINARY, "D:\\Apps\\Mgr\\Kestrix.exe" + z, "D:\\Apps\\Mgr\\"},
      {"binary without terminator", REG_BINARY, "D:\\Apps\\Mgr\\Kestrix.exe", "D:\\Apps\\Mgr\\"},
      {"multi-string: its first", REG_MULTI_SZ, "D:\\A\\x.exe" + z + "D:\\B\\y" + z + z, "D:\\A\\"},
      {"no type", REG_NONE, "D:\\Apps\\Mgr\\Kestrix.exe" + z, "D:\\Apps\\Mgr\\"},
      {"binary, 260 bytes without terminator", REG_BINARY, dir259 + "x", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(SetRawPathValue(row.type, row.bytes));
    char installDir[kInstallDirSize];
    // Filled with a letter, so that a terminator found afterwards must have been written by the
    // call.
    memset(installDir, 'x', sizeof installDir);
    // The result is true exactly when a directory was found; a value without a backslash and one
    // that is too long both give false and an empty text.
    EXPECT_EQ(ReadInstallDirectoryText(installDir, SystemCodePage()), !row.installDir.empty());
    // Checked before the text is read as a string, which would otherwise run past the buffer.
    ASSERT_NE(memchr(installDir, '\0', sizeof installDir), nullptr);
    EXPECT_EQ(std::string(installDir), row.installDir);
  }
  // The registry outlives the test, so the value is taken away for the tests that follow.
  InstallTree::RemovePathValue();
}

// Stores UTF-16 through the wide call, so the value itself does not depend on the code page of the
// run. The size counts the terminator: (length + 1) * 2 bytes.
bool SetWidePathValue(const std::u16string& text) {
  RegistryKey key;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, nullptr, 0, KEY_WRITE, nullptr, key.put(), nullptr))
    return false;
  LONG rc = RegSetValueExW(key.get(), L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           DWORD((text.size() + 1) * sizeof(char16_t)));
  return rc == ERROR_SUCCESS;
}

// A backslash that is the trail byte of a double-byte character (Shift-JIS
// "\u30BD" 83 5C, "\u8868" 95 5C; GBK "\u4E57" 81 5C; Big5 below) separates nothing.
TEST(ReadInstallDirectory, CutsAfterTheLastBackslashCharacter) {
  const unsigned kCjk = kCp932 | kCp936 | kCpUtf8;
  const unsigned kKana = kCjk | kCp949;  // "\u30BD" is AB BD, "\u8868" F8 FA under 949
  struct Row {
    std::u16string value;
    std::u16string installDir;
    unsigned codePages;
  } rows[] = {
      {u"D:\\Apps\\\u30BD\u30D5\u30C8\\Kestrix.exe", u"D:\\Apps\\\u30BD\u30D5\u30C8\\", kKana},
      {u"D:\\Apps\\\u30BD\u30D5\u30C8\\\u8868\u793A.exe", u"D:\\Apps\\\u30BD\u30D5\u30C8\\", kKana},
      {u"D:\\Apps\\\u30BD\u30D5\u30C8", u"D:\\Apps\\", kKana},
      {u"D:\\\u30BD", u"D:\\", kKana},
      {u"D:\\\u4E57\\\u4E57.exe", u"D:\\\u4E57\\", kCjk},
      {u"D:\\Apps\\\u4E57", u"D:\\Apps\\", kCjk},
      {u"D:\\Apps\\Caf\u00E9\\Kestrix.exe", u"D:\\Apps\\Caf\u00E9\\", kCp1252 | kCp936 | kCpUtf8},
      // Big5 "\u529F" A5 5C, "\u8A31" B3 5C.
      {u"D:\\\u529F\u80FD\\\u8A31.exe", u"D:\\\u529F\u80FD\\", kCp950 | kCpUtf8},
      {u"D:\\Apps\\\u529F", u"D:\\Apps\\", kCp950 | kCpUtf8},
      {u"\u30BD\u8868", u"", kKana},
  };
  for (const Row& row : rows) {
    if (!(row.codePages & SystemCodePageBit())) continue;
    SCOPED_TRACE(testing::Message() << ToAnsi(row.value) << " under " << SystemCodePageName());
    ASSERT_TRUE(SetWidePathValue(row.value));
    char installDir[kInstallDirSize];
    memset(installDir, 'x', sizeof installDir);
    EXPECT_EQ(ReadInstallDirectoryText(installDir, SystemCodePage()), !row.installDir.empty());
    // Converted back to UTF-16, so a cut in the middle of a character would show as a difference.
    EXPECT_EQ(FromAnsi(installDir), row.installDir);
  }
  InstallTree::RemovePathValue();
}

TEST(ReadInstallDirectory, FailsWithoutValueOrKey) {
  char installDir[kInstallDirSize];
  // Setting the value first makes sure that the key exists, so the first half tests a key without
  // the value and the second half no key at all.
  ASSERT_TRUE(InstallTree::SetPathValue("D:\\Apps\\Mgr\\Kestrix.exe"));
  InstallTree::RemovePathValue();
  memset(installDir, 'x', sizeof installDir);
  EXPECT_FALSE(ReadInstallDirectoryText(installDir, SystemCodePage()));
  EXPECT_STREQ(installDir, "");

  RemoveInstallKey();
  memset(installDir, 'x', sizeof installDir);
  EXPECT_FALSE(ReadInstallDirectoryText(installDir, SystemCodePage()));
  EXPECT_STREQ(installDir, "");
  // The component must take the missing key as no directory and still be constructed.
  EXPECT_EQ(Construct().installDir, "");
}

// A name counts as existing only if it is of the wanted kind, so a folder does not pass for a file
// of the same name, nor a file for a folder.
TEST(PathExists, TellsFilesFromDirectories) {
  InstallTree tree;
  ASSERT_TRUE(tree.Write("file", "x"));
  ASSERT_TRUE(tree.MakeFolder("folder"));
  struct Row {
    const char* name;
    bool wantDirectory;
    bool exists;
  } rows[] = {
      {"file", false, true},    {"file", true, false},     {"folder", true, true},
      {"folder", false, false}, {"missing", false, false}, {"missing", true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + (row.wantDirectory ? " as directory" : " as file"));
    EXPECT_EQ(PathExists((tree.Root() + row.name).c_str(), row.wantDirectory), row.exists);
  }
}

// Show counts only if Kestrix.exe exists as a file, while Delay is taken without it: with the
// executable absent, Show=1 gives 0 but the delay is still 1200. Missing entries give 0 and 500.
TEST(LoadFloatBarSettings, ShowNeedsTheExecutableDelayIsAlwaysRead) {
  const std::string showAndDelay = "[PluginIEFloatBar]\r\nShow=1\r\nDelay=1200\r\n";
  enum Executable { kNone, kFile, kFolder };
  struct Row {
    const char* name;
    Executable executable;
    const char* settings;         // UserConfig.ini, or nullptr for none
    const char* profileSettings;  // Profiles\UserConfig.ini, or nullptr
    int32_t showEnabled;
    uint32_t showDelayMs;
  } rows[] = {
      {"executable present", kFile, showAndDelay.c_str(), nullptr, 1, 1200},
      {"executable absent", kNone, showAndDelay.c_str(), nullptr, 0, 1200},
      {"folder named Kestrix.exe", kFolder, showAndDelay.c_str(), nullptr, 0, 1200},
      {"no Delay", kFile, "[PluginIEFloatBar]\r\nShow=1\r\n", nullptr, 1, 500},
      {"no settings file", kFile, nullptr, nullptr, 0, 500},
      {"other section", kFile, "[Other]\r\nShow=1\r\nDelay=1200\r\n", nullptr, 0, 500},
      {"only Profiles\\UserConfig.ini", kFile, nullptr, showAndDelay.c_str(), 0, 500},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new tree for each row, so that no file of an earlier row is found.
    InstallTree tree;
    ASSERT_TRUE(tree.PointRegistryHere());
    // Two letters are enough as contents, because only the file's presence is tested. All files
    // must be written before Construct, which reads them.
    if (row.executable == kFile) ASSERT_TRUE(tree.Write("Kestrix.exe", "MZ"));
    if (row.executable == kFolder) ASSERT_TRUE(tree.MakeFolder("Kestrix.exe"));
    if (row.settings) ASSERT_TRUE(tree.Write("UserConfig.ini", row.settings));
    if (row.profileSettings) ASSERT_TRUE(tree.Write("Profiles\\UserConfig.ini", row.profileSettings));
    Constructed fields = Construct();
    EXPECT_EQ(fields.installDir, tree.Root());
    EXPECT_EQ(fields.showEnabled, row.showEnabled);
    EXPECT_EQ(fields.showDelayMs, row.showDelayMs);
  }
}

// A directory of 246 characters leaves no room for "UserConfig.ini": the
// settings count as missing, and a file of the cut name is not read instead.
TEST(LoadFloatBarSettings, SettingsPathThatDoesNotFitCountsAsMissing) {
  // "UserConfig.ini" has 14 characters: 245 + 14 = 259 still fits with its zero into 260, and 246
  // + 14 = 260 does not.
  struct Row {
    size_t length;
    int32_t showEnabled;
    uint32_t showDelayMs;
  } rows[] = {{245, 1, 1200}, {246, 0, 500}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.length);
    InstallTree tree;
    std::string directory = DirectoryOfLength(tree.Root(), row.length);
    // The tree takes paths relative to its root, so the root is cut off again.
    std::string relative = directory.substr(tree.Root().size());
    // This path still fits in both rows, at most 246 + 11 = 257 characters, so the second row gets
    // 0 because of the settings and not for want of the executable.
    ASSERT_TRUE(tree.Write(relative + "Kestrix.exe", "MZ"));
    std::string settings = "[PluginIEFloatBar]\r\nShow=1\r\nDelay=1200\r\n";
    // The name as a cut to the buffer would leave it: all 14 characters for 245, and
    // "UserConfig.in" for 246. Reading that file would wrongly give 1 and 1200.
    std::string fitting = std::string("UserConfig.ini").substr(0, kPathSize - 1 - row.length);
    ASSERT_TRUE(tree.Write(relative + fitting, settings));
    ASSERT_TRUE(InstallTree::SetPathValue(directory + "Kestrix.exe"));
    Constructed fields = Construct();
    EXPECT_EQ(fields.installDir, directory);
    EXPECT_EQ(fields.showEnabled, row.showEnabled);
    EXPECT_EQ(fields.showDelayMs, row.showDelayMs);
  }
}

TEST(LoadFloatBarSettings, NoInstallDirectoryMeansDefaults) {
  InstallTree::RemovePathValue();
  Constructed fields = Construct();
  EXPECT_EQ(fields.installDir, "");
  EXPECT_EQ(fields.showEnabled, 0);
  EXPECT_EQ(fields.showDelayMs, 500u);
}

// The path is the install directory with "Program\\SpecialSite.ini" appended, 23 characters. 236 +
// 23 = 259 fits with its zero; one more does not, and the path is then empty rather than cut.
TEST(SiteRulesPath, FollowsTheInstallDirectory) {
  struct Row {
    const char* name;
    std::string value;  // "Path", or empty for none
    std::string path;
  } rows[] = {
      {"file path", "D:\\Apps\\Mgr\\Kestrix.exe", "D:\\Apps\\Mgr\\Program\\SpecialSite.ini"},
      {"no backslash", "Kestrix.exe", ""},
      {"no value", "", ""},
      {"236 characters", std::string(235, 'd') + "\\", std::string(235, 'd') + "\\Program\\SpecialSite.ini"},
      {"237 characters", std::string(236, 'd') + "\\", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Removed first, so that the row without a value does not see the one before it.
    InstallTree::RemovePathValue();
    if (!row.value.empty()) ASSERT_TRUE(InstallTree::SetPathValue(row.value));
    char path[kPathSize];
    memset(path, 'x', sizeof path);
    EXPECT_EQ(ReadSiteRulesPath(path), !row.path.empty());
    EXPECT_EQ(std::string(path), row.path);
    // Without a path, loading the rules must fail too.
    if (row.path.empty()) EXPECT_FALSE(LoadSiteRules(NewSiteRuleSet()));
  }
  InstallTree::RemovePathValue();
}

}  // namespace
