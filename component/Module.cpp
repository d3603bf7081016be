/*
 * Connects the browser's component loader to KestrixComponent. NSGetModule builds a generic module
 * over the static kModuleInfo, whose component table names KestrixComponentConstructor, which
 * makes a new object for each successful call.
 */
#include "component/Module.h"

#include <new>

#include "component/KestrixComponent.h"
#include "xpcom/GenericModule.h"

// sizeof counts the terminator, hence the - 1: 22 letters and two quotes make 24.
static_assert(sizeof kKestrixModuleName - 1 == 24, "the module name keeps its quotes");

nsresult KestrixComponentConstructor(nsISupports* outer, const nsIID& iid, void** result) {
  if (!result) return NS_ERROR_NULL_POINTER;
  *result = nullptr;
  if (outer) return NS_ERROR_NO_AGGREGATION;
  KestrixComponent* component = new (std::nothrow) KestrixComponent();
  if (!component) return NS_ERROR_OUT_OF_MEMORY;
  // A refused interface brings the count back to 0 and destroys the object.
  component->AddRef();
  nsresult rv = component->QueryInterface(iid, result);
  // After a successful QueryInterface the count is 2; dropping the temporary reference leaves the
  // caller's one.
  component->Release();
  return rv;
}

static const nsModuleComponentInfo kComponents[] = {
    {kKestrixComponentDescription, kKestrixComponentCID, kKestrixComponentContractID,
     KestrixComponentConstructor, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
};

static const nsModuleInfo kModuleInfo = {
    kModuleInfoVersion,
    kKestrixModuleName,
    kComponents,
    uint32_t(sizeof kComponents / sizeof kComponents[0]),
    nullptr,
    nullptr,
    nullptr,
};

extern "C" nsresult NSGetModule(nsIComponentManager* componentManager, nsIFile* location,
                                nsIModule** result) {
  return NS_NewGenericModule2(&kModuleInfo, result);
}
