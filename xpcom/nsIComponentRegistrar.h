// nsIComponentRegistrar, frozen, up to UnregisterFactoryLocation; later
// slots are not declared.
#pragma once

#include "xpcom/nsCore.h"

// Declares the vtable through which factories are registered and removed by class ID, either as
// live objects or as a library file to load later. Calls go by slot, so the declaration order must
// stay as it is.
class nsIFactory;
class nsIFile;

// {2417cbfe-65ad-48a6-b4b6-eb84db174392}
constexpr nsIID kIComponentRegistrarIID = {
    0x2417cbfe, 0x65ad, 0x48a6, {0xb4, 0xb6, 0xeb, 0x84, 0xdb, 0x17, 0x43, 0x92}};

class nsIComponentRegistrar : public nsISupports {
public:
  NS_IMETHOD AutoRegister(nsIFile* location) = 0;
  NS_IMETHOD AutoUnregister(nsIFile* location) = 0;
  NS_IMETHOD RegisterFactory(const nsCID& cid, const char* className, const char* contractID,
                             nsIFactory* factory) = 0;
  NS_IMETHOD UnregisterFactory(const nsCID& cid, nsIFactory* factory) = 0;
  // Takes a file in place of a factory object; its counterpart UnregisterFactoryLocation is keyed
  // by cid and file.
  NS_IMETHOD RegisterFactoryLocation(const nsCID& cid, const char* className, const char* contractID,
                                     nsIFile* file, const char* loaderString, const char* type) = 0;
  NS_IMETHOD UnregisterFactoryLocation(const nsCID& cid, nsIFile* file) = 0;
};
