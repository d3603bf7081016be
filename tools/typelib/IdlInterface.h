// One scriptable interface as an IDL file declares it, in the subset that our
// type library writer takes: methods returning void whose parameters are all
// "in AString", and nsISupports as the parent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An interface ID in the fields of its text form: 8-4-4-(4-12 as 8 bytes).
struct IdlUuid {
  uint32_t m0;
  uint16_t m1;
  uint16_t m2;
  uint8_t m3[8];
};

inline bool operator==(const IdlUuid& a, const IdlUuid& b) {
  if (a.m0 != b.m0 || a.m1 != b.m1 || a.m2 != b.m2) return false;
  for (int i = 0; i < 8; ++i)
    if (a.m3[i] != b.m3[i]) return false;
  return true;
}

struct IdlParam {
  std::string type;
  std::string name;
};

struct IdlMethod {
  std::string name;
  std::vector<IdlParam> params;
};

struct IdlInterface {
  std::string name;
  IdlUuid iid = {};
  bool scriptable = false;
  std::string parent;
  IdlUuid parentIid = {};
  std::vector<IdlMethod> methods;
};

// The parent interface the subset allows.
constexpr char kIdlRootInterface[] = "nsISupports";
// The one parameter type of the subset.
constexpr char kIdlAStringType[] = "AString";
