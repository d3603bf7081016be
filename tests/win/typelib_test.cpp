// KestrixComponent.xpt, as the build wrote it beside the DLL, read back by a
// reader of its own and checked field by field against the two interfaces
// that component/IKestrixComponent.idl declares, whose IDs must be the ones
// the library answers to (component/KestrixComponent.h).
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "component/KestrixComponent.h"
#include "host/ProgramFolder.h"
#include "host/ScriptedInterface.h"
#include "tools/typelib/IdlReader.h"
#include "tools/typelib/XptFormat.h"

namespace {

// --- The reader: every offset and count checked against the file's size.

struct XptType {
  // The tag sits in the low bits under kXptTypeTagMask and the flags above it, so AString by
  // reference is 0x80 | 0x20 | 25 = 0xB9.
  uint8_t prefix = 0;
};

struct XptParam {
  uint8_t flags = 0;
  XptType type;
};

struct XptMethod {
  uint8_t flags = 0;
  std::string name;
  std::vector<XptParam> params;
  // Stored as one more parameter after the counted ones, so it is kept out of params and doesn't
  // add to their number.
  XptParam result;
};

struct XptDescriptor {
  // Counts from 1 into the directory, so 1 means entries[0].
  uint16_t parentIndex = 0;
  std::vector<XptMethod> methods;
  uint16_t constants = 0;
  uint8_t flags = 0;
};

struct XptEntry {
  nsIID iid = {};
  std::string name;
  std::string nameSpace;
  // False when the directory gives a zero descriptor reference; descriptor then keeps its defaults
  // and says nothing about the interface.
  bool described = false;
  XptDescriptor descriptor;
};

struct XptFile {
  uint8_t major = 0;
  uint8_t minor = 0;
  // The length the header claims. Read stores it without comparing, and the header test holds it
  // against the real size.
  uint32_t fileLength = 0;
  std::vector<uint8_t> annotations;
  std::vector<XptEntry> entries;
  size_t end = 0;  // one past the last byte any record used
};

// Walks the file with explicit cursors: each helper takes the offset by pointer and moves it past
// what it read. Names and descriptors lie in the data pool and are read with cursors of their own,
// so the directory cursor keeps its place. Read appends to the file's vectors and never resets
// end, so use a fresh reader and a fresh XptFile for each run.
class XptReader {
public:
  explicit XptReader(const std::vector<uint8_t>& bytes) : bytes(bytes) {}

  bool Read(XptFile* file, std::string* error) {
    // Kept in a member so that Fail can report from the nested helpers; it must be set before the
    // first check that can fail.
    this->error = error;
    size_t at = 0;
    for (char c : kXptMagic)
      if (!U8(&at, &byte) || byte != uint8_t(c)) return Fail("no typelib magic");
    uint16_t count = 0;
    uint32_t directory = 0;
    if (!U8(&at, &file->major) || !U8(&at, &file->minor) || !U16(&at, &count) ||
        !U32(&at, &file->fileLength) || !U32(&at, &directory) || !U32(&at, &dataPool))
      return Fail("short header");
    // Stops after the annotation flagged as last, or after 16 bytes at most. The byte is stored
    // before that flag is tested, so the last annotation is recorded too.
    for (int i = 0; i < 16; ++i) {
      if (!U8(&at, &byte)) return Fail("annotations run past the end");
      file->annotations.push_back(byte);
      if ((byte & kXptAnnotationTagMask) != kXptAnnotationEmpty)
        return Fail("only empty annotations expected");
      if (byte & kXptAnnotationLast) break;
    }
    Use(at);
    if (directory == 0) return Fail("no directory");
    // The directory offset counts from 1 at the start of the file. Zero had to be turned away
    // first, since subtracting 1 would wrap. An offset past the end fails at the first read below.
    at = directory - 1;
    for (uint16_t i = 0; i < count; ++i) {
      XptEntry entry;
      uint32_t name = 0, nameSpace = 0, descriptor = 0;
      // One record is 16 bytes of ID and three 4-byte references, 28 in all, so three entries take
      // 84 bytes.
      if (!Iid(&at, &entry.iid) || !U32(&at, &name) || !U32(&at, &nameSpace) || !U32(&at, &descriptor))
        return Fail("short directory");
      if (!PoolText(name, &entry.name) || entry.name.empty()) return Fail("entry without a name");
      // A zero reference is valid here and leaves the name space empty, whereas an entry must have
      // a name.
      if (nameSpace && !PoolText(nameSpace, &entry.nameSpace)) return Fail("bad name space");
      entry.described = descriptor != 0;
      // Descriptor has already set the error text through Fail, so it is passed on untouched.
      if (entry.described && !Descriptor(descriptor, &entry.descriptor)) return false;
      file->entries.push_back(entry);
    }
    // The cursor now stands one past the last directory record, as the pool reads above did not
    // move it.
    Use(at);
    file->end = end;
    return true;
  }

private:
  bool Fail(const std::string& what) {
    *error = what;
    return false;
  }
  // Keeps the farthest end seen, whatever order the records are read in. Comparing it with the
  // file size shows bytes left over at the tail.
  void Use(size_t at) {
    if (at > end) end = at;
  }
  // The bounds check for the fixed-size reads: U16, U32 and Iid all come down to this. On failure
  // it leaves both cursor and value alone, but a wider read may have moved the cursor part of the
  // way, so callers give up at once.
  bool U8(size_t* at, uint8_t* value) {
    if (*at >= bytes.size()) return false;
    *value = bytes[(*at)++];
    return true;
  }
  // The high byte comes first in the file: 01 02 reads as 0x0102, which is 258.
  bool U16(size_t* at, uint16_t* value) {
    uint8_t high = 0, low = 0;
    if (!U8(at, &high) || !U8(at, &low)) return false;
    *value = uint16_t(high << 8 | low);
    return true;
  }
  // The high half is widened before the shift; as a plain int, a half of 0x8000 or more would not
  // fit once moved up 16 bits.
  bool U32(size_t* at, uint32_t* value) {
    uint16_t high = 0, low = 0;
    if (!U16(at, &high) || !U16(at, &low)) return false;
    *value = uint32_t(high) << 16 | low;
    return true;
  }
  // Read field by field, since the file has the high byte first and Windows keeps integers low
  // byte first. The bytes 96 65 16 1F become m0 = 0x9665161F; a plain memory copy would reverse
  // them.
  bool Iid(size_t* at, nsIID* iid) {
    if (!U32(at, &iid->m0) || !U16(at, &iid->m1) || !U16(at, &iid->m2)) return false;
    for (uint8_t& b : iid->m3)
      if (!U8(at, &b)) return false;
    return true;
  }
  // A data pool reference counts from 1.
  bool PoolAt(uint32_t reference, size_t* at) {
    // Zero means no reference. With a pool starting at offset 100, reference 1 is byte 100 and
    // reference 5 is byte 104.
    if (reference == 0) return false;
    *at = size_t(dataPool) + reference - 1;
    return *at < bytes.size();
  }
  bool PoolText(uint32_t reference, std::string* text) {
    size_t at = 0;
    if (!PoolAt(reference, &at)) return false;
    text->clear();
    while (at < bytes.size() && bytes[at] != 0) text->push_back(char(bytes[at++]));
    // The loop ends at a null or at the end of the file; the latter means the text was never
    // terminated and is refused.
    if (at >= bytes.size()) return false;
    // The cursor stands on the terminating null, and the extra 1 counts that byte as used.
    Use(at + 1);
    return true;
  }
  // Simple types only: the ones with nothing behind the prefix.
  bool Param(size_t* at, XptParam* param) {
    if (!U8(at, &param->flags) || !U8(at, &param->type.prefix)) return Fail("short parameter");
    uint8_t tag = param->type.prefix & kXptTypeTagMask;
    // Such types would carry further bytes that this reader doesn't take, and everything after
    // them would be read from the wrong offset. AString's tag, 25, lies above the range and
    // passes.
    if (tag >= 18 && tag <= 22) return Fail("a type with data behind it: " + std::to_string(tag));
    return true;
  }
  // Follows the record in file order: parent, method count, the methods, constant count, flags.
  // Constants are counted but not read, so the flags are expected right behind a count of 0, which
  // ExpectDescribed checks.
  bool Descriptor(uint32_t reference, XptDescriptor* descriptor) {
    size_t at = 0;
    if (!PoolAt(reference, &at)) return Fail("descriptor outside the file");
    uint16_t methods = 0;
    if (!U16(&at, &descriptor->parentIndex) || !U16(&at, &methods)) return Fail("short descriptor");
    for (uint16_t m = 0; m < methods; ++m) {
      XptMethod method;
      uint32_t name = 0;
      uint8_t args = 0;
      if (!U8(&at, &method.flags) || !U32(&at, &name) || !U8(&at, &args)) return Fail("short method");
      if (!PoolText(name, &method.name)) return Fail("method without a name");
      // The count leaves out the result. A method with two arguments therefore takes three Param
      // calls, the third one below.
      for (uint8_t a = 0; a < args; ++a) {
        XptParam param;
        if (!Param(&at, &param)) return false;
        method.params.push_back(param);
      }
      if (!Param(&at, &method.result)) return false;
      descriptor->methods.push_back(method);
    }
    if (!U16(&at, &descriptor->constants) || !U8(&at, &descriptor->flags))
      return Fail("short descriptor end");
    Use(at);
    return true;
  }

  // A reference, not a copy: the vector must outlive the reader.
  const std::vector<uint8_t>& bytes;
  std::string* error = nullptr;
  // Comes from the header, so PoolAt gives right offsets only after Read has got that far.
  uint32_t dataPool = 0;
  uint8_t byte = 0;
  size_t end = 0;
};

// --- The IDL, as plain text without comments and with single spaces.

std::string ReadFile(const std::string& path) {
  // Binary mode matters for the type library, where Windows text mode would alter CR LF pairs and
  // stop at a 0x1A byte. A file that can't be opened gives an empty string, which SetUp reports.
  std::ifstream input(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
}

// Works in two passes: block comments, tabs and line ends become spaces, then runs of spaces
// shrink to one and leading ones go. The tests can then search for a declaration whatever its line
// breaks. Comments starting with two slashes stay in the text.
std::string Declarations(const std::string& idl) {
  std::string text;
  for (size_t i = 0; i < idl.size(); ++i) {
    if (idl.compare(i, 2, "/*") == 0) {
      size_t close = idl.find("*/", i + 2);
      // Leaves i on the closing slash, which the loop's increment then passes. An unclosed comment
      // swallows the rest of the text.
      i = close == std::string::npos ? idl.size() : close + 1;
      // The space keeps the words on both sides apart when a comment was all that stood between
      // them.
      text += ' ';
    } else {
      char c = idl[i];
      text += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    }
  }
  std::string single;
  for (char c : text)
    if (c != ' ' || (!single.empty() && single.back() != ' ')) single += c;
  return single;
}

// --- What the IDL declares, written out from it.

struct ExpectedMethod {
  const char* declaration;  // as the IDL spells it
  const char* name;
  int params;
};

// Row m is compared with method m of the type library, so the rows must keep the IDL's order.
const ExpectedMethod kMethods[] = {
    {"void AddTasks(in AString taskList, in AString commitFlag);", "AddTasks", 2},
    {"void CheckElement(in AString pageUrl, in AString markup);", "CheckElement", 2},
    {"void HideFloatBar();", "HideFloatBar", 0},
};

class TypelibTest : public ::testing::Test {
protected:
  // Runs before each test on a new fixture, so xpt starts empty every time. A failed ASSERT here
  // keeps the test body from running.
  void SetUp() override {
    std::string text = ReadFile(PathBesideProgram("KestrixComponent.xpt"));
    bytes.assign(text.begin(), text.end());
    ASSERT_FALSE(bytes.empty()) << "KestrixComponent.xpt beside the test";
    std::string error;
    ASSERT_TRUE(XptReader(bytes).Read(&xpt, &error)) << error;
    idl = Declarations(ReadFile(PathBesideProgram("IKestrixComponent.idl")));
    ASSERT_FALSE(idl.empty()) << "IKestrixComponent.idl beside the test";
  }

  // Returns null for an unknown name; otherwise the pointer goes into xpt.entries and is good as
  // long as that vector is unchanged.
  const XptEntry* Entry(const char* name) const {
    for (const XptEntry& entry : xpt.entries)
      if (entry.name == name) return &entry;
    return nullptr;
  }

  // The entry of name: iid, no name space, a scriptable descriptor without
  // constants whose parent is the entry named parent.
  void ExpectDescribed(const char* name, const nsIID& iid, const char* parent) const {
    SCOPED_TRACE(name);
    const XptEntry* entry = Entry(name);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->iid == iid);
    EXPECT_EQ(entry->nameSpace, "");
    ASSERT_TRUE(entry->described);
    const XptDescriptor& descriptor = entry->descriptor;
    // Both bounds are asserted because the index is used just below. IKestrixComponent, whose
    // parent is the first entry, should have 1 here; IKestrixComponent2, whose parent is the
    // third, should have 3.
    ASSERT_GE(descriptor.parentIndex, 1);
    ASSERT_LE(descriptor.parentIndex, xpt.entries.size());
    EXPECT_EQ(xpt.entries[descriptor.parentIndex - 1].name, parent);
    EXPECT_EQ(descriptor.flags, 0x80) << "scriptable, not a function";
    EXPECT_EQ(descriptor.constants, 0);
  }

  std::vector<uint8_t> bytes;
  XptFile xpt;
  std::string idl;
};

TEST_F(TypelibTest, HeaderIsVersionOneAndCoversTheWholeFile) {
  EXPECT_EQ(xpt.major, 1);
  EXPECT_EQ(xpt.minor, 2);
  EXPECT_EQ(xpt.fileLength, bytes.size());
  EXPECT_EQ(xpt.end, bytes.size()) << "bytes no record uses";
  ASSERT_EQ(xpt.annotations.size(), 1u);
  EXPECT_EQ(xpt.annotations[0], 0x80) << "one empty annotation, the last";
  // The second interface comes before the first because 39035229 sorts below 9665161F.
  ASSERT_EQ(xpt.entries.size(), 3u);
  // The directory is sorted by interface ID.
  EXPECT_EQ(xpt.entries[0].name, "nsISupports");
  EXPECT_EQ(xpt.entries[1].name, "IKestrixComponent2");
  EXPECT_EQ(xpt.entries[2].name, "IKestrixComponent");
}

TEST_F(TypelibTest, TheParentIsNsISupportsNamedOnly) {
  const XptEntry* parent = Entry("nsISupports");
  ASSERT_NE(parent, nullptr);
  EXPECT_TRUE(parent->iid == kISupportsIID);
  EXPECT_EQ(parent->nameSpace, "");
  EXPECT_FALSE(parent->described) << "the host's own type library describes nsISupports";
}

TEST_F(TypelibTest, TheInterfaceIsTheIdlsWithTheLibrarysID) {
  EXPECT_NE(idl.find("[scriptable, uuid(9665161F-EED8-4333-8D71-131845CAA600)] "
                     "interface IKestrixComponent : nsISupports {"),
            std::string::npos)
      << idl;
  // Written out by hand as the common value: the IDL text, the library's constant, the host's
  // constant and the type library entry are each held against it.
  const nsIID idlIid = {0x9665161F, 0xEED8, 0x4333, {0x8D, 0x71, 0x13, 0x18, 0x45, 0xCA, 0xA6, 0x00}};
  EXPECT_TRUE(idlIid == kIKestrixComponentIID) << "the IDL's ID is the library's";
  EXPECT_TRUE(idlIid == kScriptedKestrixComponentIID) << "and the host's";

  ExpectDescribed("IKestrixComponent", idlIid, "nsISupports");
}

TEST_F(TypelibTest, TheSecondInterfaceIsTheIdlsDerivedFromTheFirst) {
  EXPECT_NE(idl.find("[scriptable, uuid(39035229-8712-45B7-A9DF-C03EA2F8803F)] "
                     "interface IKestrixComponent2 : IKestrixComponent {"),
            std::string::npos)
      << idl;
  const nsIID idlIid = {0x39035229, 0x8712, 0x45B7, {0xA9, 0xDF, 0xC0, 0x3E, 0xA2, 0xF8, 0x80, 0x3F}};
  EXPECT_TRUE(idlIid == kIKestrixComponent2IID) << "the IDL's ID is the library's";
  EXPECT_TRUE(idlIid == kScriptedKestrixComponent2IID) << "and the host's";

  ExpectDescribed("IKestrixComponent2", idlIid, "IKestrixComponent");
}

// The IDL reader has an ID type of its own, so the fields are copied one by one to allow
// comparison with nsIID.
nsIID IidOf(const IdlInterface& declared) {
  nsIID iid = {declared.iid.m0, declared.iid.m1, declared.iid.m2, {}};
  for (int i = 0; i < 8; ++i) iid.m3[i] = declared.iid.m3[i];
  return iid;
}

// The IDL as the type library writer reads it: its uuids are the IDs the
// library's QueryInterface answers to, and the ones the host asks for.
TEST_F(TypelibTest, TheIdlsUuidsAsTheWriterReadsThemAreTheLibrarysIDs) {
  std::vector<IdlInterface> declared;
  std::string error;
  // Takes the raw file text, comments and line breaks included, not the flattened idl member.
  ASSERT_TRUE(ReadIdlInterfaces(ReadFile(PathBesideProgram("IKestrixComponent.idl")), &declared, &error))
      << error;
  ASSERT_EQ(declared.size(), 2u);
  EXPECT_EQ(declared[0].name, "IKestrixComponent");
  EXPECT_TRUE(IidOf(declared[0]) == kIKestrixComponentIID);
  EXPECT_TRUE(IidOf(declared[0]) == kScriptedKestrixComponentIID);
  EXPECT_EQ(declared[1].name, "IKestrixComponent2");
  EXPECT_EQ(declared[1].parent, "IKestrixComponent");
  EXPECT_TRUE(IidOf(declared[1]) == kIKestrixComponent2IID);
  EXPECT_TRUE(IidOf(declared[1]) == kScriptedKestrixComponent2IID);
}

// Slots 3 to 5 after nsISupports' three, in the IDL's order; every argument
// "in AString" (in, pointer and reference, tag 25), every result the
// nsresult as uint32 (tag 6); no method flag set.
TEST_F(TypelibTest, MethodsAreTheIdlsInOrderWithAStringInParameters) {
  const XptEntry* entry = Entry("IKestrixComponent");
  ASSERT_NE(entry, nullptr);
  const std::vector<XptMethod>& methods = entry->descriptor.methods;
  // Must stop the test on a mismatch, since the loop uses the same index for both lists.
  ASSERT_EQ(methods.size(), std::size(kMethods));
  size_t previous = 0;
  for (size_t m = 0; m < methods.size(); ++m) {
    const ExpectedMethod& expected = kMethods[m];
    SCOPED_TRACE(expected.name);
    size_t declared = idl.find(expected.declaration);
    ASSERT_NE(declared, std::string::npos) << "the IDL declares it so";
    EXPECT_GT(declared, previous) << "in this order";
    // Each search starts at the top of the text, so it is this running position that proves the
    // order.
    previous = declared;

    const XptMethod& method = methods[m];
    EXPECT_EQ(method.name, expected.name);
    EXPECT_EQ(method.flags, 0) << "not a getter, setter, notxpcom, constructor or hidden";
    ASSERT_EQ(method.params.size(), size_t(expected.params));
    for (const XptParam& param : method.params) {
      EXPECT_EQ(param.flags, 0x80) << "in only";
      EXPECT_EQ(param.type.prefix, 0x80 | 0x20 | 25) << "AString by reference";
    }
    EXPECT_EQ(method.result.flags, 0);
    EXPECT_EQ(method.result.type.prefix, 6) << "nsresult";
  }
}

}  // namespace

namespace {

struct ExpectedParam {
  uint8_t flags;
  uint8_t prefix;
};

// in AString (pointer, reference, tag 25); in boolean (tag 10); the boolean
// result, out and retval.
constexpr ExpectedParam kInAString = {0x80, 0x80 | 0x20 | 25};
constexpr ExpectedParam kInBoolean = {0x80, 10};
// A declared return value travels as a last parameter, because the method's own result is the
// nsresult.
constexpr ExpectedParam kBooleanResult = {0x40 | 0x20, 10};

struct ExpectedMethod2 {
  const char* declaration;
  const char* name;
  std::vector<ExpectedParam> params;
};

// Slots 6 and 7, after IKestrixComponent's.
TEST_F(TypelibTest, TheSecondInterfacesMethodsAreTheIdlsInOrder) {
  // HandOffTasks declares two arguments but lists three parameters, the third being its boolean
  // result. OfferLink returns void and lists just its three arguments.
  const ExpectedMethod2 expected[] = {
      {"boolean HandOffTasks(in AString taskList, in boolean commit);",
       "HandOffTasks",
       {kInAString, kInBoolean, kBooleanResult}},
      {"void OfferLink(in AString pageUrl, in AString linkUrl, in AString linkText);",
       "OfferLink",
       {kInAString, kInAString, kInAString}},
  };
  const XptEntry* entry = Entry("IKestrixComponent2");
  ASSERT_NE(entry, nullptr);
  const std::vector<XptMethod>& methods = entry->descriptor.methods;
  ASSERT_EQ(methods.size(), std::size(expected));
  // Starting from the second interface's heading makes a declaration found in the first one fail
  // the order check.
  size_t previous = idl.find("interface IKestrixComponent2");
  ASSERT_NE(previous, std::string::npos);
  for (size_t m = 0; m < methods.size(); ++m) {
    SCOPED_TRACE(expected[m].name);
    size_t declared = idl.find(expected[m].declaration);
    ASSERT_NE(declared, std::string::npos) << "the IDL declares it so";
    EXPECT_GT(declared, previous) << "in this order, in the second interface";
    previous = declared;

    const XptMethod& method = methods[m];
    EXPECT_EQ(method.name, expected[m].name);
    EXPECT_EQ(method.flags, 0);
    ASSERT_EQ(method.params.size(), expected[m].params.size());
    for (size_t p = 0; p < method.params.size(); ++p) {
      EXPECT_EQ(method.params[p].flags, expected[m].params[p].flags) << "parameter " << p;
      EXPECT_EQ(method.params[p].type.prefix, expected[m].params[p].prefix) << "parameter " << p;
    }
    EXPECT_EQ(method.result.flags, 0);
    EXPECT_EQ(method.result.type.prefix, 6) << "nsresult";
  }
}

}  // namespace
