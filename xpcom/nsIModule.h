// nsIModule, frozen: what a component library's NSGetModule hands the
// component manager.
#pragma once

#include "xpcom/nsCore.h"

// Declares the vtable by which a component library hands out class objects and registers its
// classes, plus the signature of the export that yields it. The host obtains an nsIModule from
// that export first, then calls it by slot, so method order and parameter types must match the
// host's.
class nsIComponentManager;
class nsIFile;

// {7392d032-5371-11d3-994e-00805fd26fee}
constexpr nsIID kIModuleIID = {0x7392d032, 0x5371, 0x11d3, {0x99, 0x4e, 0x00, 0x80, 0x5f, 0xd2, 0x6f, 0xee}};

class nsIModule : public nsISupports {
public:
  NS_IMETHOD GetClassObject(nsIComponentManager* componentManager, const nsCID& cid, const nsIID& iid,
                            void** result) = 0;
  NS_IMETHOD RegisterSelf(nsIComponentManager* componentManager, nsIFile* location, const char* loaderString,
                          const char* type) = 0;
  NS_IMETHOD UnregisterSelf(nsIComponentManager* componentManager, nsIFile* location,
                            const char* loaderString) = 0;
  // The host's answer goes through a 32-bit PRBool pointer; a one-byte bool here would be overrun.
  NS_IMETHOD CanUnload(nsIComponentManager* componentManager, int32_t* okToUnload) = 0;
};

// The library export, cdecl and undecorated.
typedef nsresult (*nsGetModuleProc)(nsIComponentManager* componentManager, nsIFile* location,
                                    nsIModule** result);
