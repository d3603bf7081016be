// KestrixBrowserHelper.msi under Wine's own msiexec: a per-user install
// without questions, the keys that lead each browser to the installed
// bridge, the bridge answering from there, a newer package replacing the
// older, and an uninstall that leaves the machine as it was. The packages
// are built beside this program (package/CMakeLists.txt).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <windows.h>
#include <msi.h>
#include <msiquery.h>
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/UniqueAny.h"
#include "base/WinOwners.h"
#include "bridge/Framing.h"
#include "bridge/HostManifest.h"
#include "bridge/HostRegistration.h"
#include "harness/BridgeProcess.h"
#include "harness/HostFixtures.h"
#include "harness/InstallTree.h"
#include "harness/MessagePump.h"
#include "harness/WindowSearch.h"
#include "resources/Version.h"
#include "tests/support/Snapshot.h"

namespace {

constexpr char kPackageFile[] = "KestrixBrowserHelper.msi";
// The same package one patch version on.
constexpr char kNextPackageFile[] = "KestrixBrowserHelper-next.msi";
// Under the user's local application data folder.
constexpr char kInstallFolder[] = "Programs\\Kestrix Browser Helper\\";
constexpr char kProgramsFolder[] = "Programs\\";
// The package's own key under HKEY_CURRENT_USER, and its parent.
constexpr char kHelperKey[] = "Software\\Kestrix Network\\Kestrix Browser Helper";
constexpr char kVendorKey[] = "Software\\Kestrix Network";
// Summary information: the word count property, and its bit for a package
// that needs no elevation.
constexpr UINT kWordCountProperty = 15;
constexpr int kNoElevationBit = 8;
constexpr DWORD kMsiexecTimeoutMs = 120000;
// msiexec's exit code when the installation failed (a launch condition too).
constexpr int kInstallFailure = 1603;

constexpr const char* kInstalledFiles[] = {"KestrixBridge.exe", "KestrixComponent.dll", "KestrixXpcom.dll"};

// Every browser's key, the manifest each names, and whom the manifest admits.
struct HostKeyRow {
  const char* browser;
  const char* key;
  const char* manifest;
  const char* allowedField;
  nlohmann::json allowed;
  const char* otherField;  // the other browser family's field: must be absent
};

std::vector<HostKeyRow> HostKeyRows() {
  std::vector<HostKeyRow> rows;
  for (const HostKey& key : kHostKeys) {
    if (key.family == ManifestFamily::kFirefox)
      rows.push_back({key.browsers, key.path, kHostManifestFile, "allowed_extensions",
                      nlohmann::json::array({kExtensionId}), "allowed_origins"});
    else
      rows.push_back({key.browsers, key.path, kChromiumHostManifestFile, "allowed_origins",
                      nlohmann::json(ChromiumOrigins()), "allowed_extensions"});
  }
  return rows;
}

std::string VersionText() {
  return std::to_string(KESTRIX_VERSION_MAJOR) + "." + std::to_string(KESTRIX_VERSION_MINOR) + "." +
         std::to_string(KESTRIX_VERSION_PATCH);
}

std::string LocalAppData() {
  char folder[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
    return std::string();
  return std::string(folder) + "\\";
}

std::string InstallFolder() { return LocalAppData() + kInstallFolder; }

std::wstring Widen(const std::string& ansi) {
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), int(ansi.size()), nullptr, 0);
  std::wstring wide(size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), int(ansi.size()), &wide[0], n);
  return wide;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string FileBytes(const std::string& path) {
  FileHandle file(
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return "<missing>";
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return bytes;
}

// The version block's file version, "a.b.c.d".
std::string FileVersion(const std::string& path) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return "<none>";
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return "<none>";
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || !fixed)
    return "<none>";
  return std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
         std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
         std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
         std::to_string(LOWORD(fixed->dwFileVersionLS));
}

bool KeyExists(const char* path) {
  RegistryKey key;
  return RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

// A text value under HKEY_CURRENT_USER (name nullptr: the default value);
// "<missing>" when there is none.
std::string ReadText(const char* path, const char* name) {
  char text[1024] = {};
  DWORD size = sizeof text - 1, type = 0;
  RegistryKey key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
    return "<missing>";
  LONG rv = RegQueryValueExA(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  if (rv != ERROR_SUCCESS || type != REG_SZ) return "<missing>";
  return text;
}

// What the tests read from a package: its Property table and summary.
struct PackageFacts {
  bool read = false;
  std::string productCode;
  std::string upgradeCode;
  std::string version;
  std::string allUsers;  // empty: not set
  int wordCount = 0;
};

using MsiHandle = UniqueAny<MSIHANDLE, MsiCloseHandle>;

std::string PropertyOf(MSIHANDLE database, const char* name) {
  std::string query = std::string("SELECT `Value` FROM `Property` WHERE `Property`='") + name + "'";
  MsiHandle view;
  std::string value;
  if (MsiDatabaseOpenViewA(database, query.c_str(), view.put()) != ERROR_SUCCESS) return value;
  MsiHandle record;
  if (MsiViewExecute(view.get(), 0) == ERROR_SUCCESS &&
      MsiViewFetch(view.get(), record.put()) == ERROR_SUCCESS) {
    char text[256] = {};
    DWORD size = sizeof text;
    if (MsiRecordGetStringA(record.get(), 1, text, &size) == ERROR_SUCCESS) value = text;
  }
  record.reset();
  MsiViewClose(view.get());
  return value;
}

PackageFacts ReadPackage(const std::string& path) {
  PackageFacts facts;
  MsiHandle database;
  if (MsiOpenDatabaseA(path.c_str(), MSIDBOPEN_READONLY, database.put()) != ERROR_SUCCESS) return facts;
  facts.productCode = PropertyOf(database.get(), "ProductCode");
  facts.upgradeCode = PropertyOf(database.get(), "UpgradeCode");
  facts.version = PropertyOf(database.get(), "ProductVersion");
  facts.allUsers = PropertyOf(database.get(), "ALLUSERS");
  MsiHandle summary;
  if (MsiGetSummaryInformationA(database.get(), nullptr, 0, summary.put()) == ERROR_SUCCESS) {
    UINT type = 0;
    INT value = 0;
    if (MsiSummaryInfoGetPropertyA(summary.get(), kWordCountProperty, &type, &value, nullptr, nullptr,
                                   nullptr) == ERROR_SUCCESS)
      facts.wordCount = value;
  }
  summary.reset();
  database.reset();
  facts.read = !facts.productCode.empty() && !facts.upgradeCode.empty();
  return facts;
}

// Products installed with this upgrade code, in any context.
std::vector<std::string> RelatedProducts(const std::string& upgradeCode) {
  std::vector<std::string> products;
  char product[39];
  for (DWORD i = 0; MsiEnumRelatedProductsA(upgradeCode.c_str(), 0, i, product) == ERROR_SUCCESS; ++i)
    products.push_back(product);
  return products;
}

// The installed version in one context; empty when not installed there.
std::string InstalledVersion(const std::string& productCode, MSIINSTALLCONTEXT context) {
  char version[64] = {};
  DWORD size = sizeof version;
  if (MsiGetProductInfoExA(productCode.c_str(), nullptr, context, INSTALLPROPERTY_VERSIONSTRING, version,
                           &size) != ERROR_SUCCESS)
    return std::string();
  return version;
}

// msiexec with the arguments; its exit code, -1 when it could not run or
// did not end within the time.
int Msiexec(const std::string& arguments, DWORD* elapsedMs = nullptr) {
  std::string commandLine = "msiexec.exe " + arguments;
  std::vector<char> writable(commandLine.begin(), commandLine.end());
  writable.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  DWORD start = GetTickCount();
  if (!CreateProcessA(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started))
    return -1;
  CloseHandle(started.hThread);
  DWORD code = DWORD(-1);
  if (WaitForSingleObject(started.hProcess, kMsiexecTimeoutMs) == WAIT_OBJECT_0)
    GetExitCodeProcess(started.hProcess, &code);
  else
    TerminateProcess(started.hProcess, 99);
  CloseHandle(started.hProcess);
  if (elapsedMs) *elapsedMs = GetTickCount() - start;
  return int(code);
}

// Creates HKEY_CURRENT_USER\path; each key of the path that was not there
// goes to *created, parents first.
bool CreateKeyRemembering(const std::string& path, std::vector<std::string>* created) {
  for (size_t end = path.find('\\');; end = path.find('\\', end + 1)) {
    std::string part = path.substr(0, end);
    if (!KeyExists(part.c_str())) {
      RegistryKey key;
      if (RegCreateKeyExA(HKEY_CURRENT_USER, part.c_str(), 0, nullptr, 0, KEY_READ, nullptr, key.put(),
                          nullptr) != ERROR_SUCCESS)
        return false;
      created->push_back(part);
    }
    if (end == std::string::npos) return true;
  }
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::string ReadFileText(const std::string& path) {
  std::string bytes = FileBytes(path);
  return bytes == "<missing>" ? std::string() : bytes;
}

class PackageTest : public ::testing::Test {
protected:
  void SetUp() override {
    package = ProgramFolder() + kPackageFile;
    nextPackage = ProgramFolder() + kNextPackageFile;
    facts = ReadPackage(package);
    nextFacts = ReadPackage(nextPackage);
    ASSERT_TRUE(facts.read) << package;
    ASSERT_TRUE(nextFacts.read) << nextPackage;
    ASSERT_FALSE(LocalAppData().empty());
    // A run that failed half way may have left a product behind.
    RemoveEveryRelatedProduct();
    ASSERT_TRUE(RelatedProducts(facts.upgradeCode).empty());
    for (const HostKeyRow& row : HostKeyRows())
      ASSERT_FALSE(KeyExists(row.key)) << row.key << " is there before the test: another registration";

    // The download manager as a user has it: its install and its agent.
    ASSERT_TRUE(agent.Loaded());
    ASSERT_TRUE(agent.Register());
    install.WriteStandardFiles(1, 500);
    ASSERT_TRUE(install.Write("Program\\SpecialSite.ini", "[Files]\r\nPageIncludeOne=\"site.example\"\r\n"));
    ASSERT_TRUE(install.PointRegistryHere());
    journalPath = install.Root() + "journal.txt";
    SetEnvironmentVariableA("KESTRIX_AGENT_JOURNAL", journalPath.c_str());
  }

  void TearDown() override {
    RemoveEveryRelatedProduct();
    SetEnvironmentVariableA("KESTRIX_AGENT_JOURNAL", nullptr);
  }

  // Also the two packages' own products: Wine forgets the upgrade code of a
  // product installed beside another of the same code once either goes.
  void RemoveEveryRelatedProduct() {
    if (facts.upgradeCode.empty()) return;
    std::vector<std::string> products = RelatedProducts(facts.upgradeCode);
    products.push_back(facts.productCode);
    products.push_back(nextFacts.productCode);
    for (const std::string& product : products) {
      if (MsiQueryProductStateA(product.c_str()) != INSTALLSTATE_UNKNOWN) Msiexec("/x " + product + " /qn");
    }
  }

  int Install(const std::string& path) {
    DWORD elapsed = 0;
    int code = Msiexec("/i " + Quoted(path) + " /qn", &elapsed);
    printf("msiexec /i %s: exit %d after %lu ms\n", path.c_str(), code, elapsed);
    return code;
  }

  int Uninstall(const std::string& path) {
    DWORD elapsed = 0;
    int code = Msiexec("/x " + Quoted(path) + " /qn", &elapsed);
    printf("msiexec /x %s: exit %d after %lu ms\n", path.c_str(), code, elapsed);
    return code;
  }

  // Everything an install could touch: the user's application data and
  // start menu, the installer's cache, the machine's programs, both registry
  // hives where software lives.
  Snapshot Machine() const {
    Snapshot snapshot;
    AddRegistryTree(HKEY_CURRENT_USER, "HKCU", L"", &snapshot);
    AddRegistryTree(HKEY_LOCAL_MACHINE, "HKLM", L"Software", &snapshot);
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    AddFolderTree(Widen(std::string(windows) + "\\Installer\\"), &snapshot);
    // Not the whole profile: Wine links its Desktop, Documents and so on to
    // the Unix home folder, which other programs write.
    for (int folder : {CSIDL_LOCAL_APPDATA, CSIDL_APPDATA, CSIDL_PROGRAMS}) {
      char path[MAX_PATH] = {};
      SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path);
      AddFolderTree(Widen(std::string(path) + "\\"), &snapshot);
    }
    char programs[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programs);
    AddFolderTree(Widen(std::string(programs) + "\\"), &snapshot);
    AddFolderTree(Widen(install.Root()), &snapshot);
    return snapshot;
  }

  // Starts the installed bridge as a browser would, with the arguments after
  // its path, and has it hide the bar and hand one link to the agent.
  void ExpectInstalledBridgeServes(const std::string& arguments) {
    DeleteFileA(journalPath.c_str());
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.Start(InstallFolder() + "KestrixBridge.exe", arguments));
    ASSERT_TRUE(bridge.SendRequest(R"({"op":"hide","id":1})"));
    EXPECT_EQ(bridge.ReadAnswer(), R"({"id":1,"ok":true})");
    ASSERT_TRUE(
        bridge.SendRequest(R"({"op":"addTasks","id":2,"page":"http://www.site.example/",)"
                           R"("links":[{"url":"http://files.example/a.zip","comment":"A"}],"commit":true})"));
    EXPECT_EQ(bridge.ReadAnswer(), R"({"id":2,"ok":true,"queued":1,"leftOut":0,"handedOver":true})");
    bridge.CloseInput();
    EXPECT_EQ(bridge.WaitForExit(), 0) << bridge.ErrorOutput();
    std::string journal = ReadFileText(journalPath);
    const std::string url = "http://files.example/a.zip";
    EXPECT_NE(journal.find("QueueTask [" + std::to_string(url.size()) + "]" + url), std::string::npos)
        << journal;
    EXPECT_NE(journal.find("CommitBatch 1"), std::string::npos) << journal;
  }

  // The installed bridge's --check: its exit code, *report its lines.
  int InstalledBridgeCheck(std::string* report) {
    BridgeProcess bridge;
    if (!bridge.Start(InstallFolder() + "KestrixBridge.exe", "--check")) return -1;
    bridge.CloseInput();
    *report = bridge.ReadOutputToEnd();
    return bridge.WaitForExit();
  }

  void ExpectKeysLeadToTheInstalledBridge() {
    for (const HostKeyRow& row : HostKeyRows()) {
      SCOPED_TRACE(row.browser);
      std::string manifestPath = ReadText(row.key, nullptr);
      EXPECT_EQ(lstrcmpiA(manifestPath.c_str(), (InstallFolder() + row.manifest).c_str()), 0) << manifestPath;
      std::string text = FileBytes(manifestPath);
      ASSERT_NE(text, "<missing>") << manifestPath;
      nlohmann::json manifest = nlohmann::json::parse(text, nullptr, false);
      ASSERT_TRUE(manifest.is_object()) << text;
      EXPECT_EQ(manifest.value("name", ""), kHostName);
      EXPECT_EQ(manifest.value("type", ""), "stdio");
      // On Windows the browsers take a path relative to the manifest's folder.
      std::string hostPath = manifest.value("path", "");
      if (hostPath.find(':') == std::string::npos)
        hostPath = manifestPath.substr(0, manifestPath.find_last_of('\\') + 1) + hostPath;
      EXPECT_EQ(lstrcmpiA(hostPath.c_str(), (InstallFolder() + "KestrixBridge.exe").c_str()), 0) << hostPath;
      EXPECT_TRUE(Exists(hostPath)) << hostPath;
      EXPECT_EQ(manifest.value(row.allowedField, nlohmann::json()), row.allowed);
      EXPECT_FALSE(manifest.contains(row.otherField));
    }
  }

  std::string package, nextPackage;
  PackageFacts facts, nextFacts;
  StandInAgentHandle agent;
  InstallTree install;
  std::string journalPath;
};

TEST_F(PackageTest, APerUserPackageOfTheProjectsVersion) {
  EXPECT_EQ(facts.version, VersionText());
  EXPECT_EQ(facts.allUsers, "") << "ALLUSERS set: a per-machine install";
  EXPECT_TRUE(facts.wordCount & kNoElevationBit) << "word count " << facts.wordCount;
  EXPECT_EQ(nextFacts.upgradeCode, facts.upgradeCode);
  EXPECT_NE(nextFacts.productCode, facts.productCode);
  EXPECT_NE(nextFacts.version, facts.version);
}

TEST_F(PackageTest, InstallsForThisUserIntoTheLocalProgramsFolder) {
  ASSERT_EQ(Install(package), 0);
  EXPECT_EQ(InstalledVersion(facts.productCode, MSIINSTALLCONTEXT_USERUNMANAGED), facts.version);
  EXPECT_EQ(InstalledVersion(facts.productCode, MSIINSTALLCONTEXT_MACHINE), "");
  for (const char* file : kInstalledFiles) {
    SCOPED_TRACE(file);
    std::string installed = InstallFolder() + file;
    ASSERT_TRUE(Exists(installed)) << installed;
    // The very files of this build.
    EXPECT_TRUE(FileBytes(installed) == FileBytes(ProgramFolder() + file)) << installed;
    EXPECT_EQ(FileVersion(installed), VersionText() + "." + std::to_string(KESTRIX_VERSION_BUILD));
  }
  EXPECT_EQ(ReadText(kHelperKey, "InstallFolder"), InstallFolder());
  EXPECT_EQ(ReadText(kHelperKey, "Version"), facts.version);
  EXPECT_EQ(Uninstall(package), 0);
}

TEST_F(PackageTest, EachBrowsersKeyNamesAManifestThatNamesTheInstalledBridge) {
  ASSERT_EQ(Install(package), 0);
  ExpectKeysLeadToTheInstalledBridge();
  // The installed bridge finds the same, through manifests that name it relative to their folder.
  std::string report;
  EXPECT_EQ(InstalledBridgeCheck(&report), 0) << report;
  EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
  EXPECT_EQ(Uninstall(package), 0);
}

TEST_F(PackageTest, AnotherCopysRegistrationIsLeftAloneByInstallAndUninstall) {
  const std::string other = "C:\\Elsewhere\\net.kestrix.bridge.chromium.json";
  std::vector<std::string> createdKeys;
  ASSERT_TRUE(CreateKeyRemembering(kBraveHostKey, &createdKeys));
  ASSERT_EQ(RegSetValueA(HKEY_CURRENT_USER, kBraveHostKey, REG_SZ, other.c_str(), DWORD(other.size())),
            ERROR_SUCCESS);

  ASSERT_EQ(Install(package), 0);
  EXPECT_EQ(ReadText(kBraveHostKey, nullptr), other);
  for (const HostKeyRow& row : HostKeyRows()) {
    if (row.key == kBraveHostKey) continue;
    EXPECT_EQ(lstrcmpiA(ReadText(row.key, nullptr).c_str(), (InstallFolder() + row.manifest).c_str()), 0)
        << row.key;
  }
  // The bridge says so, on Brave's line alone.
  std::string report;
  EXPECT_EQ(InstalledBridgeCheck(&report), 1) << report;
  size_t fail = report.find("FAIL  Brave: ");
  EXPECT_NE(fail, std::string::npos) << report;
  EXPECT_EQ(report.find("FAIL", fail + 1), std::string::npos) << report;

  EXPECT_EQ(Uninstall(package), 0);
  EXPECT_EQ(ReadText(kBraveHostKey, nullptr), other);
  for (const HostKeyRow& row : HostKeyRows()) {
    if (row.key != kBraveHostKey) EXPECT_FALSE(KeyExists(row.key)) << row.key;
  }
  for (auto key = createdKeys.rbegin(); key != createdKeys.rend(); ++key)
    RegDeleteKeyA(HKEY_CURRENT_USER, key->c_str());
}

TEST_F(PackageTest, TheInstalledBridgeAnswersFirefoxAndChromium) {
  ASSERT_EQ(Install(package), 0);
  struct Row {
    const char* browser;
    std::string arguments;
  } rows[] = {
      {"Firefox", Quoted(InstallFolder() + kHostManifestFile) + " " + kExtensionId},
      {"Chrome and Edge", ChromiumOrigin() + " --parent-window=0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.browser);
    ExpectInstalledBridgeServes(row.arguments);
  }
  EXPECT_EQ(Uninstall(package), 0);
}

// The text of a value, as stored (an expandable one unexpanded); empty when there is none.
std::wstring TextValue(HKEY key, const wchar_t* name, DWORD* type, bool* present = nullptr) {
  wchar_t text[1024] = {};
  DWORD size = sizeof text - sizeof(wchar_t);
  bool found =
      RegQueryValueExW(key, name, nullptr, type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS;
  if (present) *present = found;
  return found ? text : std::wstring();
}

// The user's local application data folder moved into a profile of the
// given name (HKEY_CURRENT_USER's shell folders, which msiexec reads), and
// back again with the object.
class ProfileElsewhere {
public:
  explicit ProfileElsewhere(const std::wstring& profile)
      : profile(profile), localAppData(profile + L"AppData\\Local\\") {
    for (const std::wstring& folder : {profile, profile + L"AppData\\", localAppData})
      CreateDirectoryW(folder.c_str(), nullptr);
    for (const wchar_t* key : {kUserShellFolders, kShellFolders}) {
      saved.push_back(Read(key));
      Write(key, Value{true, localAppData.substr(0, localAppData.size() - 1), REG_SZ});
    }
  }
  ~ProfileElsewhere() {
    const wchar_t* keys[] = {kUserShellFolders, kShellFolders};
    for (size_t i = 0; i < saved.size(); ++i) Write(keys[i], saved[i]);
    RemoveFolderTree(profile);
  }
  const std::wstring& LocalAppData() const { return localAppData; }

private:
  static constexpr wchar_t kUserShellFolders[] =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  static constexpr wchar_t kShellFolders[] =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  struct Value {
    bool present = false;
    std::wstring text;
    DWORD type = REG_SZ;
  };
  static Value Read(const wchar_t* key) {
    Value value;
    RegistryKey opened;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE, opened.put()) != ERROR_SUCCESS)
      return value;
    value.text = TextValue(opened.get(), L"Local AppData", &value.type, &value.present);
    return value;
  }
  // Sets the value, or deletes it for one that was not there.
  static void Write(const wchar_t* key, const Value& value) {
    RegistryKey opened;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_SET_VALUE, opened.put()) != ERROR_SUCCESS) return;
    if (!value.present) {
      RegDeleteValueW(opened.get(), L"Local AppData");
      return;
    }
    RegSetValueExW(opened.get(), L"Local AppData", 0, value.type,
                   reinterpret_cast<const BYTE*>(value.text.c_str()),
                   DWORD((value.text.size() + 1) * sizeof(wchar_t)));
  }

  std::wstring profile;
  std::wstring localAppData;
  std::vector<Value> saved;
};

// The default value of a key under HKEY_CURRENT_USER, wide; "<missing>" when there is none.
std::wstring DefaultTextWide(const char* path) {
  RegistryKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, FromSystemCodePage(path).c_str(), 0, KEY_QUERY_VALUE, key.put()) !=
      ERROR_SUCCESS)
    return L"<missing>";
  DWORD type = 0;
  std::wstring text = TextValue(key.get(), nullptr, &type);
  return type == REG_SZ ? text : L"<missing>";
}

// A profile folder whose name the system code page cannot hold ("张" under
// 1252): the bridge installed under it still finds its libraries and shows
// the bar, and the uninstall takes everything away.
TEST_F(PackageTest, UnderAProfileOutsideTheCodePageTheInstalledBridgeShowsTheBar) {
  ProfileElsewhere profile(L"C:\\users\\Zo\u00EB \u5F20\\");
  const std::wstring folder = profile.LocalAppData() + FromSystemCodePage(kInstallFolder);
  ASSERT_EQ(Install(package), 0);
  for (const char* file : kInstalledFiles)
    EXPECT_NE(GetFileAttributesW((folder + FromSystemCodePage(file)).c_str()), INVALID_FILE_ATTRIBUTES)
        << file;
  for (const HostKeyRow& row : HostKeyRows())
    EXPECT_EQ(DefaultTextWide(row.key), folder + FromSystemCodePage(row.manifest)) << row.browser;

  DeleteFileA(journalPath.c_str());
  BridgeProcess bridge;
  ASSERT_TRUE(bridge.Start(
      folder + L"KestrixBridge.exe",
      L"\"" + folder + FromSystemCodePage(kHostManifestFile) + L"\" " + FromSystemCodePage(kExtensionId)));
  SetCursorPos(300, 200);
  ASSERT_TRUE(bridge.SendRequest(R"({"op":"check","id":1,"page":"http://www.site.example/downloads.html",)"
                                 R"("markup":"<a href=\"http://files.example/a.zip\">A file</a>"})"));
  EXPECT_EQ(bridge.ReadAnswer(), R"({"id":1,"ok":true})");
  EXPECT_TRUE(PumpUntil([&] { return FindVisibleThreadDialog(bridge.MainThreadId()) != nullptr; }, 3000))
      << "no bar within 3 s";
  ASSERT_TRUE(bridge.SendRequest(R"({"op":"hide","id":2})"));
  EXPECT_EQ(bridge.ReadAnswer(), R"({"id":2,"ok":true})");
  bridge.CloseInput();
  EXPECT_EQ(bridge.WaitForExit(), 0);
  EXPECT_NE(bridge.ErrorOutput().find("the component was released and destroyed"), std::string::npos)
      << bridge.ErrorOutput();

  EXPECT_EQ(Uninstall(package), 0);
  EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
  for (const HostKeyRow& row : HostKeyRows()) EXPECT_FALSE(KeyExists(row.key)) << row.key;
}

TEST_F(PackageTest, ANewerPackageReplacesTheOlderInPlace) {
  ASSERT_EQ(Install(package), 0);
  ASSERT_EQ(Install(nextPackage), 0);
  EXPECT_EQ(RelatedProducts(facts.upgradeCode), std::vector<std::string>{nextFacts.productCode});
  EXPECT_EQ(MsiQueryProductStateA(facts.productCode.c_str()), INSTALLSTATE_UNKNOWN);
  EXPECT_EQ(InstalledVersion(nextFacts.productCode, MSIINSTALLCONTEXT_USERUNMANAGED), nextFacts.version);
  EXPECT_EQ(ReadText(kHelperKey, "Version"), nextFacts.version);
  for (const char* file : kInstalledFiles) {
    EXPECT_TRUE(Exists(InstallFolder() + file)) << file;
  }
  ExpectKeysLeadToTheInstalledBridge();
  ExpectInstalledBridgeServes("");
  EXPECT_EQ(Uninstall(nextPackage), 0);
}

TEST_F(PackageTest, AnOlderPackageDoesNotReplaceANewerOne) {
  ASSERT_EQ(Install(nextPackage), 0);
  EXPECT_EQ(Install(package), kInstallFailure);
  EXPECT_EQ(RelatedProducts(facts.upgradeCode), std::vector<std::string>{nextFacts.productCode});
  EXPECT_EQ(ReadText(kHelperKey, "Version"), nextFacts.version);
  ExpectKeysLeadToTheInstalledBridge();
  EXPECT_EQ(Uninstall(nextPackage), 0);
}

TEST_F(PackageTest, UninstallLeavesNothingOfOursAndTouchesNothingElse) {
  const std::string neighbour = LocalAppData() + kProgramsFolder + "Another Tool\\";
  // Another program's host beside ours, for each browser.
  std::vector<std::string> neighbourKeys;
  for (const HostKey& key : kHostKeys) {
    std::string path = key.path;
    neighbourKeys.push_back(path.substr(0, path.rfind('\\') + 1) + "org.example.tool");
  }
  struct Row {
    const char* name;
    bool neighbour;  // another program in the local programs folder and beside our hosts
    bool upgrade;    // installed, then upgraded, then removed
  } rows[] = {
      {"alone", false, false},
      {"beside another program", true, false},
      {"after an upgrade", false, true},
  };
  ComApartment apartment;
  std::vector<std::string> createdKeys;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    bool programsAtFirst = Exists(LocalAppData() + kProgramsFolder);
    if (row.neighbour) {
      CreateDirectoryA((LocalAppData() + kProgramsFolder).c_str(), nullptr);
      CreateDirectoryA(neighbour.c_str(), nullptr);
      FileHandle file(CreateFileA((neighbour + "tool.exe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  0, nullptr));
      ASSERT_TRUE(file);
      for (const std::string& path : neighbourKeys) {
        ASSERT_TRUE(CreateKeyRemembering(path, &createdKeys)) << path;
        ASSERT_EQ(RegSetValueA(HKEY_CURRENT_USER, path.c_str(), REG_SZ, "C:\\tool.json", 12), ERROR_SUCCESS);
      }
    }
    bool programsBefore = Exists(LocalAppData() + kProgramsFolder);
    bool vendorKeyBefore = KeyExists(kVendorKey);
    Snapshot before = Machine();

    ASSERT_EQ(Install(package), 0);
    if (row.upgrade) {
      ASSERT_EQ(Install(nextPackage), 0);
    }
    EXPECT_EQ(Uninstall(row.upgrade ? nextPackage : package), 0);

    EXPECT_TRUE(RelatedProducts(facts.upgradeCode).empty());
    EXPECT_FALSE(Exists(InstallFolder()));
    EXPECT_EQ(Exists(LocalAppData() + kProgramsFolder), programsBefore);
    for (const HostKeyRow& key : HostKeyRows()) {
      EXPECT_FALSE(KeyExists(key.key)) << key.key;
    }
    EXPECT_FALSE(KeyExists(kHelperKey));
    EXPECT_EQ(KeyExists(kVendorKey), vendorKeyBefore);
    // The agent is still found, and the download manager's install is as it was.
    CLSID agentClass;
    EXPECT_TRUE(SUCCEEDED(CLSIDFromProgID(L"KestrixAgent.Agent", &agentClass)));
    EXPECT_TRUE(Exists(install.Root() + "Kestrix.exe"));
    EXPECT_EQ(Differences(before, Machine()), "");

    if (row.neighbour) {
      DeleteFileA((neighbour + "tool.exe").c_str());
      RemoveDirectoryA(neighbour.c_str());
      if (!programsAtFirst) RemoveDirectoryA((LocalAppData() + kProgramsFolder).c_str());
      for (auto key = createdKeys.rbegin(); key != createdKeys.rend(); ++key)
        RegDeleteKeyA(HKEY_CURRENT_USER, key->c_str());
      createdKeys.clear();
    }
  }
}

}  // namespace
