// The host's answer to NS_GetFrozenFunctions, shared by KestrixXpcom.dll and
// the test libraries that stand in for it.
#pragma once

#include "xpcom/FrozenFunctions.h"

// Fills functions for a caller of the table's version: as many entries as
// its size (the caller's) has room for, at most the table's own. The host
// serves none of them: each answers NS_ERROR_NOT_IMPLEMENTED whatever it is
// called with. NS_ERROR_NULL_POINTER without a table, NS_ERROR_FAILURE for
// another version; nothing is written on failure.
nsresult FillFrozenFunctions(XPCOMFunctions* functions);
