#include "tests/host/StandInXpcom.h"

#include <windows.h>

#include <cstring>

#include "host/FrozenFunctionTable.h"

namespace {
int calls = 0;
nsresult failure = NS_OK;
char lastPath[MAX_PATH] = {};
}  // namespace

extern "C" nsresult NS_GetFrozenFunctions(XPCOMFunctions* functions, const char* libraryPath) {
  ++calls;
  lastPath[0] = '\0';
  if (libraryPath) strncat(lastPath, libraryPath, sizeof lastPath - 1);
  if (failure != NS_OK) return failure;
  return FillFrozenFunctions(functions);
}

extern "C" void StandInXpcomReset() {
  calls = 0;
  failure = NS_OK;
  lastPath[0] = '\0';
}

extern "C" void StandInXpcomFail(nsresult result) { failure = result; }
extern "C" int StandInXpcomCalls() { return calls; }
extern "C" const char* StandInXpcomLastPath() { return lastPath; }
