#include "xpcom/GenericModule.h"

#include <windows.h>

#include <new>

#include "base/WinOwners.h"
#include "xpcom/AtomicSupports.h"
#include "xpcom/GenericFactory.h"
#include "xpcom/Glue.h"
#include "xpcom/nsIComponentManager.h"
#include "xpcom/nsIComponentRegistrar.h"
#include "xpcom/nsIModule.h"

namespace {

// The host's registrar, which its component manager also is.
nsresult RegistrarOf(nsIComponentManager* componentManager, ComPtr<nsIComponentRegistrar>* registrar) {
  nsresult rv = componentManager->QueryInterface(kIComponentRegistrarIID, registrar->putVoid());
  if (NS_FAILED(rv)) return rv;
  return registrar->get() ? NS_OK : NS_ERROR_FAILURE;
}

class GenericModule final : public AtomicSupports<nsIModule, kIModuleIID> {
public:
  explicit GenericModule(const nsModuleInfo* info) : info(info) { InitializeCriticalSection(&glueLock); }

  NS_IMETHOD GetClassObject(nsIComponentManager* componentManager, const nsCID& cid, const nsIID& iid,
                            void** result) override {
    if (!result) return NS_ERROR_NULL_POINTER;
    *result = nullptr;
    nsresult rv = StartGlueOnce(componentManager);
    if (NS_FAILED(rv)) return rv;
    const nsModuleComponentInfo* component = FindComponent(cid);
    if (!component) return NS_ERROR_FACTORY_NOT_REGISTERED;
    return NewGenericFactory(component, iid, result);
  }

  NS_IMETHOD RegisterSelf(nsIComponentManager* componentManager, nsIFile* location, const char* loaderString,
                          const char* type) override {
    ComPtr<nsIComponentRegistrar> registrar;
    nsresult rv = RegistrarOf(componentManager, &registrar);
    if (NS_FAILED(rv)) return rv;
    for (uint32_t i = 0; i < info->componentCount; ++i) {
      const nsModuleComponentInfo& component = info->components[i];
      if (!component.constructor) continue;
      rv = registrar->RegisterFactoryLocation(component.cid, component.description, component.contractID,
                                              location, loaderString, type);
      if (NS_FAILED(rv)) return rv;
    }
    return NS_OK;
  }

  NS_IMETHOD UnregisterSelf(nsIComponentManager* componentManager, nsIFile* location,
                            const char* loaderString) override {
    ComPtr<nsIComponentRegistrar> registrar;
    nsresult rv = RegistrarOf(componentManager, &registrar);
    if (NS_FAILED(rv)) return rv;
    for (uint32_t i = 0; i < info->componentCount; ++i) {
      const nsModuleComponentInfo& component = info->components[i];
      if (!component.constructor) continue;
      rv = registrar->UnregisterFactoryLocation(component.cid, location);
      if (NS_FAILED(rv)) return rv;
    }
    return NS_OK;
  }

  // The library stays loaded while the host runs.
  NS_IMETHOD CanUnload(nsIComponentManager* componentManager, int32_t* okToUnload) override {
    if (okToUnload) *okToUnload = 0;
    return NS_ERROR_FAILURE;
  }

private:
  ~GenericModule() override { DeleteCriticalSection(&glueLock); }

  // Two threads asking for their first class object at once start it once.
  nsresult StartGlueOnce(nsIComponentManager* componentManager) {
    LockHolder hold(&glueLock);
    if (glueStarted) return NS_OK;
    nsresult rv = StartGlue(componentManager, &glue);
    if (NS_FAILED(rv)) return rv;
    glueStarted = true;
    return NS_OK;
  }

  const nsModuleComponentInfo* FindComponent(const nsCID& cid) const {
    for (uint32_t i = 0; i < info->componentCount; ++i)
      if (info->components[i].cid == cid) return &info->components[i];
    return nullptr;
  }

  const nsModuleInfo* info;
  CRITICAL_SECTION glueLock;
  bool glueStarted = false;
  XPCOMGlue glue;
};

}  // namespace

nsresult NS_NewGenericModule2(const nsModuleInfo* info, nsIModule** result) {
  GenericModule* module = new (std::nothrow) GenericModule(info);
  if (!module) return NS_ERROR_OUT_OF_MEMORY;
  // The module's own reference for the request: a refused one deletes it again.
  module->AddRef();
  nsresult rv = module->QueryInterface(kIModuleIID, reinterpret_cast<void**>(result));
  module->Release();
  return rv;
}
