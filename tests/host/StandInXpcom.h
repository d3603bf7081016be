// Control of the stand-in XPCOM library (KestrixTestXpcom.dll, and the same
// code as KestrixTestXpcomBare.dll without its NS_GetFrozenFunctions): it
// fills the table as KestrixXpcom.dll does, counts the calls of
// NS_GetFrozenFunctions, keeps the library path of the last one and can be
// told to refuse with a result of the test's choosing.
#pragma once

#include "xpcom/nsCore.h"

// Built beside the test programs: with the export "NS_GetFrozenFunctions",
// and without it.
constexpr char kStandInXpcomFile[] = "KestrixTestXpcom.dll";
constexpr char kStandInXpcomBareFile[] = "KestrixTestXpcomBare.dll";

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
