#include "host/FrozenFunctionTable.h"

#include <cstddef>

namespace {
// cdecl, and the caller removes the arguments: safe to call as any entry.
nsresult NotServed() { return NS_ERROR_NOT_IMPLEMENTED; }
}  // namespace

nsresult FillFrozenFunctions(XPCOMFunctions* functions) {
  if (!functions) return NS_ERROR_NULL_POINTER;
  if (functions->version != kXPCOMGlueVersion) return NS_ERROR_FAILURE;
  uint32_t room = functions->size;
  if (room > sizeof(XPCOMFunctions)) room = sizeof(XPCOMFunctions);
  uint32_t count = room <= offsetof(XPCOMFunctions, entries)
                       ? 0
                       : (room - offsetof(XPCOMFunctions, entries)) / sizeof(XPCOMFunction);
  for (uint32_t i = 0; i < count; ++i) functions->entries[i] = reinterpret_cast<XPCOMFunction>(NotServed);
  return NS_OK;
}
