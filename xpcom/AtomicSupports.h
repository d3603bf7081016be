// nsISupports for an object of one frozen interface, counted atomically: the
// generic module and factory may be shared between the host's threads.
#pragma once

#include <windows.h>

#include "xpcom/nsCore.h"

template <typename Interface, const nsIID& kInterfaceIID>
class AtomicSupports : public Interface {
public:
  NS_IMETHOD QueryInterface(const nsIID& iid, void** result) override {
    if (!result) return NS_ERROR_NULL_POINTER;
    if (iid != kInterfaceIID && iid != kISupportsIID) {
      *result = nullptr;
      return NS_ERROR_NO_INTERFACE;
    }
    AddRef();
    *result = static_cast<Interface*>(this);
    return NS_OK;
  }
  NS_IMETHOD_(uint32_t) AddRef() override { return uint32_t(InterlockedIncrement(&refCount)); }
  NS_IMETHOD_(uint32_t) Release() override {
    LONG count = InterlockedDecrement(&refCount);
    if (count == 0) delete this;
    return uint32_t(count);
  }

protected:
  virtual ~AtomicSupports() = default;

private:
  volatile LONG refCount = 0;
};
