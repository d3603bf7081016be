#include "tests/host/xpcom/StandInXpcom.h"

#include <cstddef>
#include <cstring>

#include "xpcom/Glue.h"

namespace {
int calls = 0;
nsresult failure = NS_OK;
char lastPath[MAX_PATH] = {};

void StandInEntry() {}
}  // namespace

extern "C" nsresult NS_GetFrozenFunctions(XPCOMFunctions* functions, const char* libraryPath) {
  ++calls;
  lastPath[0] = '\0';
  if (libraryPath) strncat(lastPath, libraryPath, sizeof lastPath - 1);
  if (failure != NS_OK) return failure;
  if (!functions) return NS_ERROR_NULL_POINTER;
  if (functions->version != kXPCOMGlueVersion) return NS_ERROR_FAILURE;
  uint32_t room = functions->size;
  if (room > sizeof(XPCOMFunctions)) room = sizeof(XPCOMFunctions);
  uint32_t count = room <= offsetof(XPCOMFunctions, entries)
                       ? 0
                       : (room - offsetof(XPCOMFunctions, entries)) / sizeof(XPCOMFunction);
  for (uint32_t i = 0; i < count; ++i) functions->entries[i] = StandInEntry;
  return NS_OK;
}

extern "C" void StandInXpcomReset() {
  calls = 0;
  failure = NS_OK;
  lastPath[0] = '\0';
}

extern "C" void StandInXpcomFail(nsresult result) { failure = result; }
extern "C" int StandInXpcomCalls() { return calls; }
extern "C" const char* StandInXpcomLastPath() { return lastPath; }
