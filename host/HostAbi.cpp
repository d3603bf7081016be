// The layouts the host builds for the component and reads back from it,
// checked against the numbers of docs/host-abi.md, as the component checks
// its own (xpcom/HostAbi.cpp). The slots are checked at run time by
// tests/win/abi_test.cpp.
#include <cstddef>

#include "xpcom/FrozenFunctions.h"
#include "xpcom/nsCore.h"

static_assert(sizeof(void*) == 4, "a 32-bit host");

// The interface IDs it compares and hands out.
static_assert(sizeof(nsID) == 16 && offsetof(nsID, m3) == 8, "nsID is m0, m1, m2, m3[8]");

// The string records its callers make for the component's methods: data,
// length, flags, no table pointer.
static_assert(sizeof(nsAString) == 12 && offsetof(nsAString, data) == 0 && offsetof(nsAString, length) == 4 &&
                  offsetof(nsAString, flags) == 8,
              "nsAString is data, length, flags");

// The fixed narrow string HostFile::GetNativePath fills: it writes into the
// buffer at 16 no more than the capacity at 12, and only when flag 0x10 is set.
// The header extends the record, so it is not standard-layout; GCC's offsetof
// still gives the offsets the host sees.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(nsFixedCStringHeader, capacity) == 12 &&
                  offsetof(nsFixedCStringHeader, fixedBuffer) == 16,
              "nsFixedCString is the record, capacity, buffer");
#pragma GCC diagnostic pop
static_assert(kStringFixedBuffer == 0x10, "the fixed-buffer flag");

// The table FillFrozenFunctions fills: version 1 at 0, the caller's size in
// bytes at 4, entries of one pointer from 8, 32 of them at most.
static_assert(kXPCOMGlueVersion == 1, "glue table version");
static_assert(offsetof(XPCOMFunctions, size) == 4 && offsetof(XPCOMFunctions, entries) == 8 &&
                  sizeof(XPCOMFunction) == 4,
              "table header and entries");
static_assert(sizeof(XPCOMFunctions) == 136, "32 entries");
