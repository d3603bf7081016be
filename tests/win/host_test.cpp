// The host that programs ship beside the component: its XPCOM library
// KestrixXpcom.dll, loaded by its path as the glue loads it, and the
// component started through it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <iterator>
#include <string>

#include "base/WinOwners.h"
#include "host/ProgramFolder.h"
#include "host/ScriptedInterface.h"
#include "host/XpcomHost.h"
#include "xpcom/FrozenFunctions.h"

namespace {

// Bytes that stand before the entries: version and size, 4 each, so 8. The rows below add room for
// entries on top of this.
constexpr uint32_t kHeaderSize = 2 * sizeof(uint32_t);
// A mark for entries the library has not written. It differs from null, so an entry cleared to
// null is told apart from one left alone. It is compared and never called.
void (*const kUntouchedEntry)() = reinterpret_cast<void (*)()>(0x1);

// Loads the library by its full path and looks up its one needed export. If the load or the lookup
// fails the pointer stays null, so each test asserts it before the first call.
class ShippedXpcom {
public:
  ShippedXpcom() : module(LoadLibraryA(PathBesideProgram(kXpcomLibraryFile).c_str())) {
    if (module)
      getFrozenFunctions = reinterpret_cast<GetFrozenFunctionsProc>(
          reinterpret_cast<void*>(GetProcAddress(module.get(), kGetFrozenFunctionsName)));
  }
  GetFrozenFunctionsProc getFrozenFunctions = nullptr;

private:
  // Held for as long as the object lives: the export and the functions it puts in a table are code
  // inside this library.
  LibraryHandle module;
};

// The caller's size decides how many whole entries are written: the room after the header divided
// by the entry size, rounded down. With 4-byte entries, "room for three and a half" is 8 + 12 + 2
// = 22 bytes, and 14 / 4 gives 3. A size below the header must count as no room, although size - 8
// in unsigned arithmetic would wrap to a huge number. A version that does not match fails before
// anything is filled.
TEST(XpcomLibrary, FillsAsMuchOfTheTableAsTheCallerHasRoomFor) {
  ShippedXpcom xpcom;
  ASSERT_NE(xpcom.getFrozenFunctions, nullptr);
  struct Row {
    const char* name;
    uint32_t version;
    uint32_t size;
    nsresult result;
    uint32_t filled;
  } rows[] = {
      {"the whole table", kXPCOMGlueVersion, sizeof(XPCOMFunctions), NS_OK, kXPCOMFunctionCount},
      {"a larger table: only ours", kXPCOMGlueVersion, sizeof(XPCOMFunctions) + 64, NS_OK,
       kXPCOMFunctionCount},
      {"room for three", kXPCOMGlueVersion, kHeaderSize + 3 * sizeof(XPCOMFunction), NS_OK, 3},
      {"room for three and a half", kXPCOMGlueVersion, kHeaderSize + 3 * sizeof(XPCOMFunction) + 2, NS_OK, 3},
      {"only the header", kXPCOMGlueVersion, kHeaderSize, NS_OK, 0},
      {"less than the header", kXPCOMGlueVersion, 4, NS_OK, 0},
      {"size zero", kXPCOMGlueVersion, 0, NS_OK, 0},
      {"another version", kXPCOMGlueVersion + 1, sizeof(XPCOMFunctions), NS_ERROR_FAILURE, 0},
      {"version zero", 0, sizeof(XPCOMFunctions), NS_ERROR_FAILURE, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    XPCOMFunctions table;
    table.version = row.version;
    table.size = row.size;
    // Every entry is marked first, so that one written past the caller's room shows up in the loop
    // below.
    for (XPCOMFunction& entry : table.entries) entry = kUntouchedEntry;
    // The path is made up, and the next test passes null; both must succeed, so the result does
    // not depend on it.
    EXPECT_EQ(xpcom.getFrozenFunctions(&table, "C:\\any\\KestrixXpcom.dll"), row.result);
    // Version and size belong to the caller and must come back unchanged, also where the table is
    // larger than the library's own.
    EXPECT_EQ(table.version, row.version);
    EXPECT_EQ(table.size, row.size);
    for (uint32_t i = 0; i < kXPCOMFunctionCount; ++i) {
      SCOPED_TRACE(i);
      if (i < row.filled) {
        ASSERT_NE(table.entries[i], kUntouchedEntry);
        ASSERT_NE(table.entries[i], nullptr);
      } else {
        ASSERT_EQ(table.entries[i], kUntouchedEntry);
      }
    }
  }
  EXPECT_EQ(xpcom.getFrozenFunctions(nullptr, nullptr), NS_ERROR_NULL_POINTER);
}

// The host serves no XPCOM function of its own; whatever an entry is called
// as, it answers so and the caller's stack stays whole.
TEST(XpcomLibrary, EveryEntryAnswersNotImplemented) {
  ShippedXpcom xpcom;
  ASSERT_NE(xpcom.getFrozenFunctions, nullptr);
  // Zeroed, so an entry that was left unfilled would be a null pointer. The size must be set
  // before the call, since it tells the library to fill all entries.
  XPCOMFunctions table = {};
  table.version = kXPCOMGlueVersion;
  table.size = sizeof table;
  ASSERT_EQ(xpcom.getFrozenFunctions(&table, nullptr), NS_OK);
  // Neither type names a calling convention. Under the default cdecl the caller removes its own
  // arguments, which is why one function can answer calls with none and with three.
  typedef nsresult (*NoArguments)();
  typedef nsresult (*ThreeArguments)(void*, void*, uint32_t);
  for (uint32_t i = 0; i < kXPCOMFunctionCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reinterpret_cast<NoArguments>(table.entries[i])(), NS_ERROR_NOT_IMPLEMENTED);
    EXPECT_EQ(reinterpret_cast<ThreeArguments>(table.entries[i])(&table, nullptr, 7),
              NS_ERROR_NOT_IMPLEMENTED);
  }
}

// The order matters: the host needs the XPCOM library's path first, then the component is loaded,
// then it registers itself, and only then can its contract ID be resolved to an instance.
TEST(XpcomHost, StartsTheComponentThroughTheShippedXpcomLibrary) {
  std::string xpcomPath = PathBesideProgram(kXpcomLibraryFile);
  ASSERT_FALSE(xpcomPath.empty());
  XpcomHost host(xpcomPath);
  ASSERT_EQ(host.LoadComponentLibrary(PathBesideProgram("KestrixComponent.dll")), NS_OK);
  ASSERT_EQ(host.RegisterSelf(), NS_OK);
  void* place = nullptr;
  ASSERT_EQ(host.CreateInstanceByContractID(kScriptedKestrixComponentContractID, nullptr,
                                            kScriptedKestrixComponentIID, &place),
            NS_OK);
  ASSERT_NE(place, nullptr);
  // The glue loaded the library that "XpcomLib" named, and keeps it.
  EXPECT_NE(GetModuleHandleA(xpcomPath.c_str()), nullptr);
  // The cast from void* is right only because the call above asked for exactly this interface by
  // its ID.
  auto* component = static_cast<ScriptedKestrixComponent*>(place);
  EXPECT_EQ(component->HideFloatBar(), NS_OK);
  // Zero means that the creation handed over a single reference and that the calls since then left
  // none behind.
  EXPECT_EQ(component->Release(), 0u);
  EXPECT_EQ(host.ForeignReferences(), 0);
}

TEST(ProgramFolder, NamesTheRunningProgramsFolder) {
  std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // The folder must be shorter than the full path; this also keeps the comparison below within the
  // characters that were written.
  ASSERT_GT(n, folder.size());
  EXPECT_EQ(std::string(path, folder.size()), folder);
  // No backslash may follow the folder, so it ends at the last one and not at a parent.
  EXPECT_EQ(strchr(path + folder.size(), '\\'), nullptr);
  EXPECT_EQ(PathBesideProgram("KestrixXpcom.dll"), folder + "KestrixXpcom.dll");
  // A null name gives an empty path, not the bare folder.
  EXPECT_EQ(PathBesideProgram(nullptr), "");
}

}  // namespace

namespace {

// Each folder of the test holds a file "mark" with the folder's own name in it.
constexpr char kMarkFile[] = "mark";
// The - 1 drops the terminating zero, so the wide name has 4 characters and not 5. Copying each
// char as it is works because the name is ASCII.
const std::wstring kWideMarkFile(std::begin(kMarkFile), std::end(kMarkFile) - 1);

// Creates the file through the wide call, so no code page takes part. The folder must end with a
// backslash, since the name is appended directly.
void WriteMark(const std::wstring& folder) {
  FileHandle file(
      CreateFileW((folder + kWideMarkFile).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD wrote = 0;
  WriteFile(file.get(), folder.data(), DWORD(folder.size() * sizeof(wchar_t)), &wrote, nullptr);
}

// The mark found through a code page name of a folder.
std::wstring ReadMark(const std::string& folder) {
  FileHandle file(CreateFileA((folder + kMarkFile).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  wchar_t text[MAX_PATH] = {};
  DWORD got = 0;
  // One character of the zeroed buffer stays free for a terminator. The text returned on failure
  // holds '<' and '>', which Windows allows in no file name, so it cannot equal a folder.
  if (!file || !ReadFile(file.get(), text, sizeof text - sizeof(wchar_t), &got, nullptr)) return L"<none>";
  return std::wstring(text, got / sizeof(wchar_t));
}

// Under 1252: "Łódź" best fits to its sibling "Lódz"; "Zoë" is in the code page, "张" is not.
TEST(ProgramFolder, ACodePageNameIsTheFilesOwnOrNone) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The process ID keeps runs at the same time apart.
  const std::wstring root = std::wstring(temp) + L"kx-cp-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  const std::wstring folders[] = {root, root + L"L\u00F3dz\\", root + L"\u0141\u00F3d\u017A\\",
                                  root + L"Zo\u00EB\\", root + L"Zo\u00EB \u5F20\\"};
  // The root is first in the list because CreateDirectoryW makes one level only and needs the
  // parent to exist.
  for (const std::wstring& folder : folders) {
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    WriteMark(folder);
  }
  struct Row {
    const char* name;
    std::wstring path;
    bool named;
    bool asItIs;  // the code page name is the path itself
  } rows[] = {
      {"ASCII", folders[0], true, true},
      {"in the code page", folders[3], true, true},
      {"best fit would name a sibling", folders[2], true, false},
      {"outside the code page", folders[4], true, false},
      {"no such folder", root + L"\u5F20\\", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Filled beforehand to show that a failure clears the old text.
    std::string ansi = "previous";
    ASSERT_EQ(SystemCodePagePath(row.path, &ansi), row.named);
    if (!row.named) {
      EXPECT_EQ(ansi, "");
      continue;
    }
    // The narrow name may differ from the path, but opening through it must reach the same folder;
    // a sibling would answer with its own name.
    EXPECT_EQ(ReadMark(ansi), row.path) << ansi;
    EXPECT_EQ(ansi.find('?'), std::string::npos) << ansi;
    if (row.asItIs) {
      int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), int(ansi.size()), nullptr, 0);
      std::wstring back(size_t(n), L'\0');
      MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), int(ansi.size()), &back[0], n);
      EXPECT_EQ(back, row.path);
    }
  }
  // Backwards, so that the root goes last: RemoveDirectoryW takes only empty folders. The index is
  // i - 1 because an unsigned i cannot go below zero to end the loop.
  for (size_t i = std::size(folders); i > 0; --i) {
    DeleteFileW((folders[i - 1] + kWideMarkFile).c_str());
    RemoveDirectoryW(folders[i - 1].c_str());
  }
}

}  // namespace
