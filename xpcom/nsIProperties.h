// nsIProperties, frozen: the interface of the host's directory service. Only
// its first slot, Get, is declared: nothing here calls the later ones.
#pragma once

#include "xpcom/nsCore.h"

// {78650582-4e93-4b60-8e85-26ebd3eb14ca}
constexpr nsIID kIPropertiesIID = {
    0x78650582, 0x4e93, 0x4b60, {0x8e, 0x85, 0x26, 0xeb, 0xd3, 0xeb, 0x14, 0xca}};

constexpr char kDirectoryServiceContractID[] = "@mozilla.org/file/directory_service;1";
// The directory service's key for the host's XPCOM library file.
constexpr char kXpcomLibraryKey[] = "XpcomLib";

class nsIProperties : public nsISupports {
public:
  NS_IMETHOD Get(const char* property, const nsIID& iid, void** result) = 0;
};
