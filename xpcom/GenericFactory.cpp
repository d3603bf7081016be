#include "xpcom/GenericFactory.h"

#include <windows.h>

#include <new>

#include "xpcom/GenericModule.h"
#include "xpcom/nsIFactory.h"

namespace {

class GenericFactory final : public nsIFactory {
public:
  explicit GenericFactory(const nsModuleComponentInfo* info) : info(info) {}

  NS_IMETHOD QueryInterface(const nsIID& iid, void** result) override {
    if (!result) return NS_ERROR_NULL_POINTER;
    if (iid != kIFactoryIID && iid != kISupportsIID) {
      *result = nullptr;
      return NS_ERROR_NO_INTERFACE;
    }
    AddRef();
    *result = static_cast<nsIFactory*>(this);
    return NS_OK;
  }
  NS_IMETHOD_(uint32_t) AddRef() override { return uint32_t(InterlockedIncrement(&refCount)); }
  NS_IMETHOD_(uint32_t) Release() override {
    LONG count = InterlockedDecrement(&refCount);
    if (count == 0) delete this;
    return uint32_t(count);
  }

  NS_IMETHOD CreateInstance(nsISupports* outer, const nsIID& iid, void** result) override {
    if (!info->constructor) return NS_ERROR_FACTORY_NOT_REGISTERED;
    return info->constructor(outer, iid, result);
  }
  NS_IMETHOD LockFactory(int32_t lock) override { return NS_OK; }

private:
  ~GenericFactory() = default;

  volatile LONG refCount = 0;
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
