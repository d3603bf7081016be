// The type library writer's IDL reader: the subset it takes, and every thing
// outside it refused with the line that shows it, so that the .xpt never says
// less or other than the IDL. The written file itself is read back against
// the real IDL under Wine (tests/win/typelib_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "tools/typelib/IdlReader.h"
#include "tools/typelib/XptWriter.h"

namespace {

const char kHead[] =
    "#include \"nsISupports.idl\"\n[scriptable, uuid(01234567-89ab-CDEF-0123-456789ABCDEF)]\n";

TEST(IdlReader, ReadsTheInterfaceWithItsMethodsInOrder) {
  std::string text = std::string("/* a comment\n over lines */\n") + kHead +
                     "interface IExample : nsISupports // the parent\n{\n"
                     "  void First(in AString a, in AString b);\n"
                     "  /* between */ void Second();\n"
                     "  void Third(in AString only);\n"
                     "};\n";
  IdlInterface idl;
  std::string error;
  ASSERT_TRUE(ReadIdlInterface(text, &idl, &error)) << error;
  EXPECT_EQ(idl.name, "IExample");
  EXPECT_TRUE(idl.scriptable);
  const IdlUuid iid = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  EXPECT_TRUE(idl.iid == iid);
  EXPECT_EQ(idl.parent, "nsISupports");
  const IdlUuid root = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  EXPECT_TRUE(idl.parentIid == root);
  ASSERT_EQ(idl.methods.size(), 3u);
  EXPECT_EQ(idl.methods[0].name, "First");
  ASSERT_EQ(idl.methods[0].params.size(), 2u);
  EXPECT_EQ(idl.methods[0].params[0].type, "AString");
  EXPECT_EQ(idl.methods[0].params[0].name, "a");
  EXPECT_EQ(idl.methods[0].params[1].name, "b");
  EXPECT_EQ(idl.methods[1].name, "Second");
  EXPECT_TRUE(idl.methods[1].params.empty());
  EXPECT_EQ(idl.methods[2].name, "Third");
  EXPECT_EQ(idl.methods[2].params.size(), 1u);
}

TEST(IdlReader, RefusesWhatTheTypeLibraryWouldNotSayFaithfully) {
  const std::string head = kHead;
  struct Row {
    const char* name;
    std::string text;
    const char* error;
  } rows[] = {
      {"another type", head + "interface I : nsISupports {\n void F(in long x);\n};",
       "line 4: the type \"long\""},
      {"an out parameter", head + "interface I : nsISupports {\n void F(out AString x);\n};",
       "line 4: the parameter direction \"out\""},
      {"a result", head + "interface I : nsISupports {\n AString F();\n};",
       "line 4: the return type \"AString\""},
      {"an attribute", head + "interface I : nsISupports {\n attribute AString a;\n};",
       "line 4: attributes are not supported"},
      {"a read-only attribute", head + "interface I : nsISupports {\n readonly attribute AString a;\n};",
       "line 4: attributes are not supported"},
      {"a constant", head + "interface I : nsISupports {\n const long K = 1;\n};",
       "line 4: constants are not supported"},
      {"a method attribute", head + "interface I : nsISupports {\n [noscript] void F();\n};",
       "line 4: method attributes"},
      {"a method twice", head + "interface I : nsISupports {\n void F();\n void F();\n};",
       "line 5: the method \"F\" is declared twice"},
      {"another parent", head + "interface I : nsIFile {\n};", "line 3: the parent \"nsIFile\""},
      {"no parent", head + "interface I {\n};", "line 3: the interface names no parent"},
      {"its parent's uuid", "[uuid(00000000-0000-0000-c000-000000000046)]\ninterface I : nsISupports {};",
       "line 2: the interface has its parent's uuid"},
      {"no uuid", "[scriptable]\ninterface I : nsISupports {};", "line 1: the interface has no uuid"},
      {"a short uuid", "[uuid(0123-4567)]\ninterface I : nsISupports {};",
       "line 1: \"0123-4567\" is not a uuid"},
      {"a uuid with a bad digit",
       "[uuid(0123456G-89ab-cdef-0123-456789abcdef)]\ninterface I : nsISupports {};", "is not a uuid"},
      {"another interface attribute", "[function, uuid(01234567-89ab-cdef-0123-456789abcdef)]\n",
       "line 1: the attribute \"function\""},
      {"two interfaces", head + "interface I : nsISupports {};\n" + head + "interface J : nsISupports {};",
       "line 5: a second declaration"},
      {"a forward declaration", "interface nsIFile;\n" + head + "interface I : nsISupports {};",
       "line 1: expected \"[\", found \"interface\""},
      {"no interface", "#include \"nsISupports.idl\"\n// nothing else\n", "no interface"},
      {"an unclosed comment", head + "/* open\n\ninterface I : nsISupports {};",
       "line 3: comment not closed"},
      {"a missing semicolon", head + "interface I : nsISupports {\n void F()\n};", "line 5: expected \";\""},
      {"the end inside the body", head + "interface I : nsISupports {\n void F();\n",
       "unexpected end of file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    IdlInterface idl;
    idl.name = "untouched";
    std::string error;
    EXPECT_FALSE(ReadIdlInterface(row.text, &idl, &error));
    EXPECT_NE(error.find(row.error), std::string::npos) << error;
    EXPECT_EQ(idl.name, "untouched");
  }
}

TEST(XptWriter, RefusesCountsTheFormatCannotHold) {
  IdlInterface idl;
  idl.name = "I";
  idl.parent = "nsISupports";
  idl.parentIid = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  idl.iid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  idl.methods.push_back({"F", std::vector<IdlParam>(255, IdlParam{"AString", "p"})});
  EXPECT_FALSE(WriteXpt(idl).empty());
  idl.methods[0].params.push_back({"AString", "p"});
  EXPECT_TRUE(WriteXpt(idl).empty());
}

}  // namespace
