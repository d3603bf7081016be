// Writes the type library of an IDL file's interfaces: a directory entry for
// each and one for nsISupports (named only, as the host's own library
// describes it), sorted by interface ID, then each interface's descriptor
// with its methods: each parameter an "in AString" or an "in boolean", a
// boolean result as a last parameter out and retval, each method's own
// result its nsresult.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/typelib/IdlInterface.h"

// The bytes of the .xpt file; empty when there is no interface, a parent is
// neither nsISupports nor one of them, or the interfaces do not fit the
// format's counts (more than 65535 methods, 255 parameters of a method).
std::vector<uint8_t> WriteXpt(const std::vector<IdlInterface>& interfaces);
