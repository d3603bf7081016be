// Reads the one interface of an IDL file in the subset of IdlInterface.h:
//
//   #include "nsISupports.idl"
//   [scriptable, uuid(9665161F-EED8-4333-8D71-131845CAA600)]
//   interface IKestrixComponent : nsISupports {
//     void HideFloatBar();
//   };
//
// Comments (/* */ and //) and #include lines are skipped. Anything outside
// the subset (another type, an out parameter, an attribute, a constant, a
// second interface, another parent, a missing uuid) is refused, so that the
// type library never says less or other than the IDL.
#pragma once

#include <string>

#include "tools/typelib/IdlInterface.h"

// True with result filled; false with error naming the line and the fault.
bool ReadIdlInterface(const std::string& text, IdlInterface* result, std::string* error);

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in hex digits of either case; false
// for any other text.
bool ParseUuid(const std::string& text, IdlUuid* result);
