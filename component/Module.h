// The module entry of the library: the two constant records the generic
// module is built on, and the factory constructor they name.
#pragma once

#include "xpcom/nsCore.h"

class nsIComponentManager;
class nsIFile;
class nsIModule;

// {A7FD39A5-5F8B-4D14-9E13-23CDC1903827}
constexpr nsCID kKestrixComponentCID = {
    0xA7FD39A5, 0x5F8B, 0x4D14, {0x9E, 0x13, 0x23, 0xCD, 0xC1, 0x90, 0x38, 0x27}};
constexpr char kKestrixComponentContractID[] = "@kestrix.net/kestrixcomponent;1";
constexpr char kKestrixComponentDescription[] = "Kestrix browser helper component";
// The quotes belong to the name.
constexpr char kKestrixModuleName[] = "\"KestrixComponentModule\"";

// Factory constructor: a new KestrixComponent as iid into result, holding the
// caller's one reference. result is null on every failure:
// NS_ERROR_NULL_POINTER when result is missing, NS_ERROR_NO_AGGREGATION when
// outer is given (nothing constructed), NS_ERROR_OUT_OF_MEMORY, or
// NS_ERROR_NO_INTERFACE when the object does not answer iid (it was
// constructed and is destroyed again).
nsresult KestrixComponentConstructor(nsISupports* outer, const nsIID& iid, void** result);

// The library's one export: a fresh generic module over the records.
extern "C" nsresult NSGetModule(nsIComponentManager* componentManager, nsIFile* location, nsIModule** result);
