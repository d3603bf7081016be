// Reads the interfaces of an IDL file in the subset of IdlInterface.h:
//
//   #include "nsISupports.idl"
//   [scriptable, uuid(9665161F-EED8-4333-8D71-131845CAA600)]
//   interface IKestrixComponent : nsISupports {
//     void HideFloatBar();
//   };
//   [scriptable, uuid(39035229-8712-45B7-A9DF-C03EA2F8803F)]
//   interface IKestrixComponent2 : IKestrixComponent {
//     boolean HandOffTasks(in AString taskList, in boolean commit);
//   };
//
// Comments (/* */ and //) and #include lines are skipped. Anything outside
// the subset (another type, an out parameter, an attribute, a constant, a
// parent not declared before, a name or uuid given twice, a missing uuid) is
// refused, so that the type library never says less or other than the IDL.
#pragma once

#include <string>
#include <vector>

#include "tools/typelib/IdlInterface.h"

// True with result filled, in the file's order; false with error naming the
// line and the fault.
bool ReadIdlInterfaces(const std::string& text, std::vector<IdlInterface>* result, std::string* error);

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in hex digits of either case; false
// for any other text.
bool ParseUuid(const std::string& text, IdlUuid* result);
