// The table of XPCOM functions that the host's XPCOM library fills through
// its export "NS_GetFrozenFunctions", as the glue and the host both see it.
#pragma once

#include "xpcom/nsCore.h"

constexpr uint32_t kXPCOMGlueVersion = 1;
constexpr uint32_t kXPCOMFunctionCount = 32;
constexpr char kGetFrozenFunctionsName[] = "NS_GetFrozenFunctions";

// Entries are the host's functions in the host's order; the glue keeps them
// for its own use and the component's own code never calls them.
typedef void (*XPCOMFunction)();

struct XPCOMFunctions {
  uint32_t version;
  uint32_t size;  // bytes of the whole table; the host fills no more
  XPCOMFunction entries[kXPCOMFunctionCount];
};

// The host library's export, cdecl: fills functions, whose version and size
// the caller has set, and is told the path it was loaded from.
typedef nsresult (*GetFrozenFunctionsProc)(XPCOMFunctions* functions, const char* libraryPath);
