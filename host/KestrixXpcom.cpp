// KestrixXpcom.dll: the host's XPCOM library, which the directory service
// names under "XpcomLib" and the component's glue loads on its first class
// object request. Its one export fills the glue's table.
#include "host/FrozenFunctionTable.h"

extern "C" nsresult NS_GetFrozenFunctions(XPCOMFunctions* functions, const char* libraryPath) {
  return FillFrozenFunctions(functions);
}
