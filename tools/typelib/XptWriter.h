// Writes the type library of one interface: its directory entry and that of
// its parent (nsISupports, named only, as the host's own library describes
// it), then the interface's descriptor with its methods, each parameter an
// "in AString" and each result the method's nsresult.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/typelib/IdlInterface.h"

// The bytes of the .xpt file; empty when the interface does not fit the
// format's counts (more than 65535 methods, 255 parameters of a method).
std::vector<uint8_t> WriteXpt(const IdlInterface& idl);
