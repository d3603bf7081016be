// The scriptable interfaces of an IDL file, in the subset that our type
// library writer takes: methods returning void or boolean whose parameters
// are all "in AString" or "in boolean", each interface's parent nsISupports
// or an interface declared before it in the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The root of every interface of the subset.
constexpr char kIdlRootInterface[] = "nsISupports";
// The types of the subset.
constexpr char kIdlAStringType[] = "AString";
constexpr char kIdlBooleanType[] = "boolean";
constexpr char kIdlVoidType[] = "void";

// An interface ID in the fields of its text form: 8-4-4-(4-12 as 8 bytes).
struct IdlUuid {
  uint32_t m0;
  uint16_t m1;
  uint16_t m2;
  uint8_t m3[8];
};

// nsISupports' {00000000-0000-0000-C000-000000000046}.
constexpr IdlUuid kIdlRootUuid = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

inline bool operator==(const IdlUuid& a, const IdlUuid& b) {
  if (a.m0 != b.m0 || a.m1 != b.m1 || a.m2 != b.m2) return false;
  for (int i = 0; i < 8; ++i)
    if (a.m3[i] != b.m3[i]) return false;
  return true;
}

struct IdlParam {
  std::string type;  // kIdlAStringType or kIdlBooleanType, always "in"
  std::string name;
};

struct IdlMethod {
  std::string name;
  std::vector<IdlParam> params;
  // kIdlVoidType, or kIdlBooleanType: then the method's last parameter in
  // the type library, out, and the value the script sees.
  std::string result = kIdlVoidType;
};

struct IdlInterface {
  std::string name;
  IdlUuid iid = {};
  bool scriptable = false;
  std::string parent;
  IdlUuid parentIid = {};
  std::vector<IdlMethod> methods;
};
