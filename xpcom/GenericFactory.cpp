#include "xpcom/GenericFactory.h"

#include <windows.h>

#include <new>

#include "xpcom/AtomicSupports.h"
#include "xpcom/GenericModule.h"
#include "xpcom/nsIFactory.h"

namespace {

class GenericFactory final : public AtomicSupports<nsIFactory, kIFactoryIID> {
public:
  explicit GenericFactory(const nsModuleComponentInfo* info) : info(info) {}

  NS_IMETHOD CreateInstance(nsISupports* outer, const nsIID& iid, void** result) override {
    if (!info->constructor) return NS_ERROR_FACTORY_NOT_REGISTERED;
    return info->constructor(outer, iid, result);
  }
  NS_IMETHOD LockFactory(int32_t lock) override { return NS_OK; }

private:
  ~GenericFactory() override = default;

  const nsModuleComponentInfo* info;
};

}  // namespace

nsresult NewGenericFactory(const nsModuleComponentInfo* info, const nsIID& iid, void** result) {
  if (!result) return NS_ERROR_NULL_POINTER;
  *result = nullptr;
  GenericFactory* factory = new (std::nothrow) GenericFactory(info);
  if (!factory) return NS_ERROR_OUT_OF_MEMORY;
  factory->AddRef();
  nsresult rv = factory->QueryInterface(iid, result);
  factory->Release();
  return rv;
}
