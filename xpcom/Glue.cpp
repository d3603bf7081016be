#include "xpcom/Glue.h"

#include <cstring>
#include <utility>

#include "xpcom/nsIComponentManager.h"
#include "xpcom/nsIFile.h"
#include "xpcom/nsIProperties.h"
#include "xpcom/nsIServiceManager.h"

nsresult StartGlue(nsIComponentManager* componentManager, XPCOMGlue* glue) {
  ComPtr<nsIServiceManager> serviceManager;
  nsresult rv = componentManager->QueryInterface(kIServiceManagerIID, serviceManager.putVoid());
  if (NS_FAILED(rv)) return rv;
  if (!serviceManager.get()) return NS_ERROR_FAILURE;

  ComPtr<nsIProperties> directoryService;
  rv = serviceManager->GetServiceByContractID(kDirectoryServiceContractID, kIPropertiesIID,
                                              directoryService.putVoid());
  if (NS_FAILED(rv)) return rv;
  if (!directoryService.get()) return NS_ERROR_FAILURE;

  ComPtr<nsIFile> xpcomFile;
  rv = directoryService->Get(kXpcomLibraryKey, kIFileIID, xpcomFile.putVoid());
  if (NS_FAILED(rv)) return rv;
  if (!xpcomFile.get()) return NS_ERROR_FAILURE;

  nsFixedCString<MAX_PATH> path;
  rv = xpcomFile->GetNativePath(path);
  if (NS_FAILED(rv)) return rv;
  if (!path.BeginReading() || path.Length() == 0 || path.Length() >= MAX_PATH) return NS_ERROR_FAILURE;
  // The host may point data at text of its own; take it with its length.
  char libraryPath[MAX_PATH];
  memcpy(libraryPath, path.BeginReading(), path.Length());
  libraryPath[path.Length()] = '\0';

  LibraryHandle library(LoadLibraryA(libraryPath));
  if (!library.get()) return NS_ERROR_FAILURE;
  auto getFrozenFunctions = reinterpret_cast<GetFrozenFunctionsProc>(
      reinterpret_cast<void*>(GetProcAddress(library.get(), kGetFrozenFunctionsName)));
  if (!getFrozenFunctions) return NS_ERROR_FAILURE;

  XPCOMFunctions functions = {};
  functions.version = kXPCOMGlueVersion;
  functions.size = sizeof functions;
  rv = getFrozenFunctions(&functions, libraryPath);
  if (NS_FAILED(rv)) return rv;

  glue->functions = functions;
  glue->xpcomLibrary = std::move(library);
  return NS_OK;
}
