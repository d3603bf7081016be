// nsIFactory, frozen: makes instances of one class.
#pragma once

#include "xpcom/nsCore.h"

// {00000001-0000-0000-c000-000000000046}
constexpr nsIID kIFactoryIID = {0x00000001, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class nsIFactory : public nsISupports {
public:
  NS_IMETHOD CreateInstance(nsISupports* outer, const nsIID& iid, void** result) = 0;
  NS_IMETHOD LockFactory(int32_t lock) = 0;
};
