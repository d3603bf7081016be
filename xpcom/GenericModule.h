// The generic module of the glue, built from a library's two constant
// records: the module description and its component descriptions.
//
// What the module does with them:
// - RegisterSelf: for each component that has a constructor, registers a
//   factory location with the host's nsIComponentRegistrar (class ID,
//   description, contract ID, the library's location, loader string, type).
// - UnregisterSelf: the registrar forgets each such class ID for the location.
// - GetClassObject: starts the glue on the first request that finds it not
//   started (xpcom/Glue.h; once, whichever threads ask at once), then wraps
//   the component of the class ID in a new generic factory
//   (NS_ERROR_FACTORY_NOT_REGISTERED when there is none).
// - CanUnload: never; answers NS_ERROR_FAILURE.
// Reference counts are atomic. The module calls none of the records' hooks
// (module constructor and destructor, register and unregister hooks, factory
// destructor, class information): this library's records give none.
#pragma once

#include "xpcom/nsCore.h"

class nsIClassInfo;
class nsIComponentManager;
class nsIFile;
class nsIModule;
struct nsModuleComponentInfo;

constexpr uint32_t kModuleInfoVersion = 0x00015000;

typedef nsresult (*NSConstructorProcPtr)(nsISupports* outer, const nsIID& iid, void** result);
typedef nsresult (*NSRegisterSelfProcPtr)(nsIComponentManager* componentManager, nsIFile* location,
                                          const char* loaderString, const char* type,
                                          const nsModuleComponentInfo* info);
typedef nsresult (*NSUnregisterSelfProcPtr)(nsIComponentManager* componentManager, nsIFile* location,
                                            const char* loaderString, const nsModuleComponentInfo* info);
typedef void (*NSFactoryDestructorProcPtr)();
typedef nsresult (*NSGetInterfacesProcPtr)(uint32_t* count, nsIID*** array);
typedef nsresult (*NSGetLanguageHelperProcPtr)(uint32_t language, nsISupports** helper);
typedef nsresult (*nsModuleConstructorProc)(nsIModule* module);
typedef void (*nsModuleDestructorProc)(nsIModule* module);

// Component description.
struct nsModuleComponentInfo {
  const char* description;
  nsCID cid;
  const char* contractID;
  NSConstructorProcPtr constructor;
  NSRegisterSelfProcPtr registerSelfProc;
  NSUnregisterSelfProcPtr unregisterSelfProc;
  NSFactoryDestructorProcPtr factoryDestructor;
  NSGetInterfacesProcPtr getInterfacesProc;
  NSGetLanguageHelperProcPtr getLanguageHelperProc;
  nsIClassInfo** classInfoGlobal;
  uint32_t flags;
};

// Module description.
struct nsModuleInfo {
  uint32_t version;
  const char* moduleName;
  const nsModuleComponentInfo* components;
  uint32_t componentCount;
  nsModuleConstructorProc constructor;
  nsModuleDestructorProc destructor;
  const char** libraries;
};

// A new generic module over info, which must outlive it, asked for nsIModule
// into result. NS_ERROR_OUT_OF_MEMORY with result unchanged when no module can
// be allocated; when the request fails the module is deleted again.
nsresult NS_NewGenericModule2(const nsModuleInfo* info, nsIModule** result);
