// nsIServiceManager, frozen, up to GetServiceByContractID; later slots are
// not declared.
#pragma once

#include "xpcom/nsCore.h"

// {8bb35ed9-e332-462d-9155-4a002ab5c958}
constexpr nsIID kIServiceManagerIID = {
    0x8bb35ed9, 0xe332, 0x462d, {0x91, 0x55, 0x4a, 0x00, 0x2a, 0xb5, 0xc9, 0x58}};

class nsIServiceManager : public nsISupports {
public:
  NS_IMETHOD GetService(const nsCID& cid, const nsIID& iid, void** result) = 0;
  NS_IMETHOD GetServiceByContractID(const char* contractID, const nsIID& iid, void** result) = 0;
};
