// Glue start-up: the link between this library's generic module and the
// host's XPCOM library. Through the component manager's service manager it
// gets the directory service, asks it for the file under "XpcomLib", loads
// that library and lets its export "NS_GetFrozenFunctions" fill the glue's
// table of XPCOM functions.
#pragma once

#include <windows.h>

#include "base/WinOwners.h"
#include "xpcom/FrozenFunctions.h"
#include "xpcom/nsCore.h"

class nsIComponentManager;

struct XPCOMGlue {
  LibraryHandle xpcomLibrary;
  XPCOMFunctions functions = {};
};

// Starts glue from componentManager. On success glue holds the loaded library
// and the filled table; on failure it is left as it was, every interface taken
// is released and the loaded library freed. Fails with the error of the
// failing step: the service manager, the directory service, its "XpcomLib"
// file or that file's native path; NS_ERROR_FAILURE when the library cannot be
// loaded or lacks the export; else what NS_GetFrozenFunctions answers.
nsresult StartGlue(nsIComponentManager* componentManager, XPCOMGlue* glue);
