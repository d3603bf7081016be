// Control of the stand-in XPCOM library (KestrixTestXpcom.dll, and the same
// code as KestrixTestXpcomBare.dll without its NS_GetFrozenFunctions): it
// counts the calls of NS_GetFrozenFunctions, keeps the library path of the
// last one and can be told to refuse with a result of the test's choosing.
#pragma once

#include "xpcom/nsCore.h"

extern "C" {
void StandInXpcomReset();
// Makes NS_GetFrozenFunctions answer failure; NS_OK lets it work again.
void StandInXpcomFail(nsresult failure);
int StandInXpcomCalls();
const char* StandInXpcomLastPath();
}

typedef void (*StandInXpcomResetProc)();
typedef void (*StandInXpcomFailProc)(nsresult);
typedef int (*StandInXpcomCallsProc)();
typedef const char* (*StandInXpcomLastPathProc)();
