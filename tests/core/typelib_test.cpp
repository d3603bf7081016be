// The type library writer's IDL reader: the subset it takes, and every thing
// outside it refused with the line that shows it, so that the .xpt never says
// less or other than the IDL. The written file itself is read back against
// the real IDL under Wine (tests/win/typelib_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  std::vector<IdlInterface> interfaces;
  std::string error;
  ASSERT_TRUE(ReadIdlInterfaces(text, &interfaces, &error)) << error;
  ASSERT_EQ(interfaces.size(), 1u);
  const IdlInterface& idl = interfaces[0];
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
  for (const IdlMethod& method : idl.methods) EXPECT_EQ(method.result, "void");
}

TEST(IdlReader, ReadsAnInterfaceThatDerivesFromOneBeforeIt) {
  std::string text = std::string(kHead) +
                     "interface IFirst : nsISupports { void F(in AString a); };\n"
                     "[scriptable, uuid(fedcba98-7654-3210-fedc-ba9876543210)]\n"
                     "interface ISecond : IFirst {\n"
                     "  boolean G(in AString a, in boolean b);\n"
                     "  void H(in boolean only);\n"
                     "};\n";
  std::vector<IdlInterface> interfaces;
  std::string error;
  ASSERT_TRUE(ReadIdlInterfaces(text, &interfaces, &error)) << error;
  ASSERT_EQ(interfaces.size(), 2u);
  const IdlInterface& second = interfaces[1];
  EXPECT_EQ(second.name, "ISecond");
  EXPECT_EQ(second.parent, "IFirst");
  EXPECT_TRUE(second.parentIid == interfaces[0].iid);
  ASSERT_EQ(second.methods.size(), 2u);
  EXPECT_EQ(second.methods[0].result, "boolean");
  ASSERT_EQ(second.methods[0].params.size(), 2u);
  EXPECT_EQ(second.methods[0].params[0].type, "AString");
  EXPECT_EQ(second.methods[0].params[1].type, "boolean");
  EXPECT_EQ(second.methods[1].result, "void");
  EXPECT_EQ(second.methods[1].params[0].type, "boolean");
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
      {"a parent declared after",
       head + "interface J : I {};\n" +
           "[uuid(11111111-89ab-cdef-0123-456789abcdef)]\ninterface I : nsISupports {};",
       "line 3: the parent \"I\""},
      {"an interface twice",
       head + "interface I : nsISupports {};\n[uuid(11111111-89ab-cdef-0123-456789abcdef)]\n" +
           "interface I : nsISupports {};",
       "line 5: the interface \"I\" is declared twice"},
      {"a uuid twice", head + "interface I : nsISupports {};\n" + head + "interface J : I {};",
       "line 6: the uuid of \"I\" is given again"},
      {"a method of a parent's parent again",
       head + "interface I : nsISupports { void F(); };\n[uuid(11111111-89ab-cdef-0123-456789abcdef)]\n" +
           "interface J : I {};\n[uuid(22222222-89ab-cdef-0123-456789abcdef)]\ninterface K : J {\n void "
           "F();\n};",
       "line 8: the method \"F\" is its parent's"},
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
    std::vector<IdlInterface> interfaces(1);
    interfaces[0].name = "untouched";
    std::string error;
    EXPECT_FALSE(ReadIdlInterfaces(row.text, &interfaces, &error));
    EXPECT_NE(error.find(row.error), std::string::npos) << error;
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_EQ(interfaces[0].name, "untouched");
  }
}

TEST(XptWriter, RefusesCountsTheFormatCannotHold) {
  IdlInterface idl;
  idl.name = "I";
  idl.parent = "nsISupports";
  idl.parentIid = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  idl.iid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  idl.methods.push_back({"F", std::vector<IdlParam>(255, IdlParam{"AString", "p"})});
  EXPECT_FALSE(WriteXpt({idl}).empty());
  idl.methods[0].params.push_back({"AString", "p"});
  EXPECT_TRUE(WriteXpt({idl}).empty());
  // A boolean result is one parameter more.
  idl.methods[0].params.resize(254);
  idl.methods[0].result = "boolean";
  EXPECT_FALSE(WriteXpt({idl}).empty());
  idl.methods[0].params.push_back({"AString", "p"});
  EXPECT_TRUE(WriteXpt({idl}).empty());
}

TEST(XptWriter, RefusesAParentItDoesNotHold) {
  IdlInterface idl;
  idl.name = "J";
  idl.parent = "I";
  idl.iid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_TRUE(WriteXpt({idl}).empty());
  EXPECT_TRUE(WriteXpt({}).empty());
}

}  // namespace
