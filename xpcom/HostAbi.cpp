// The layouts this library assumes of the host, checked against the numbers
// of docs/host-abi.md (host generation: the three-field string record). The
// slots are checked at run time by tests/win/abi_test.cpp.
#include <cstddef>

#include "xpcom/FrozenFunctions.h"
#include "xpcom/nsCore.h"

// Calling convention: 32-bit Windows, pointers of 4 bytes.
static_assert(sizeof(void*) == 4, "a 32-bit host");

// nsID: m0, m1, m2, m3[8].
static_assert(sizeof(nsID) == 16, "nsID is 16 bytes");
static_assert(offsetof(nsID, m1) == 4 && offsetof(nsID, m2) == 6 && offsetof(nsID, m3) == 8, "nsID fields");

// The string record: data, length, flags, and no table pointer before them.
static_assert(sizeof(nsAString) == 12, "nsAString is data, length, flags");
static_assert(offsetof(nsAString, data) == 0 && offsetof(nsAString, length) == 4 &&
                  offsetof(nsAString, flags) == 8,
              "nsAString fields");
static_assert(sizeof(PRUnichar) == 2, "UTF-16 code units");
static_assert(sizeof(nsACString) == 12, "nsACString is data, length, flags");
static_assert(offsetof(nsACString, data) == 0 && offsetof(nsACString, length) == 4 &&
                  offsetof(nsACString, flags) == 8,
              "nsACString fields");

// The fixed narrow string offered to GetNativePath: the record, then the
// buffer's capacity and the buffer; the flag that marks the buffer.
static_assert(sizeof(nsFixedCStringHeader) == 20, "record, capacity, buffer");
// The header extends the record, so it is not standard-layout; GCC's offsetof
// still gives the offsets the host sees.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(nsFixedCStringHeader, capacity) == 12 &&
                  offsetof(nsFixedCStringHeader, fixedBuffer) == 16,
              "nsFixedCString fields");
#pragma GCC diagnostic pop
static_assert(kStringFixedBuffer == 0x10, "the fixed-buffer flag");

// The function table of NS_GetFrozenFunctions: version 1, the size in bytes,
// then one pointer per entry.
static_assert(kXPCOMGlueVersion == 1, "glue table version");
static_assert(offsetof(XPCOMFunctions, version) == 0 && offsetof(XPCOMFunctions, size) == 4 &&
                  offsetof(XPCOMFunctions, entries) == 8,
              "table header");
static_assert(sizeof(XPCOMFunction) == 4, "one pointer per entry");
static_assert(kXPCOMFunctionCount == 32 && sizeof(XPCOMFunctions) == 136, "the glue's table");
