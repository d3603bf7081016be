// nsIComponentManager, frozen: class objects and instances by class ID or
// contract ID.
#pragma once

#include "xpcom/nsCore.h"

// {a88e5a60-205a-4bb1-94e1-2628daf51eae}
constexpr nsIID kIComponentManagerIID = {
    0xa88e5a60, 0x205a, 0x4bb1, {0x94, 0xe1, 0x26, 0x28, 0xda, 0xf5, 0x1e, 0xae}};

class nsIComponentManager : public nsISupports {
public:
  NS_IMETHOD GetClassObject(const nsCID& cid, const nsIID& iid, void** result) = 0;
  NS_IMETHOD GetClassObjectByContractID(const char* contractID, const nsIID& iid, void** result) = 0;
  NS_IMETHOD CreateInstance(const nsCID& cid, nsISupports* outer, const nsIID& iid, void** result) = 0;
  NS_IMETHOD CreateInstanceByContractID(const char* contractID, nsISupports* outer, const nsIID& iid,
                                        void** result) = 0;
};
