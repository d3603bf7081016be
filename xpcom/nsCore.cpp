#include "xpcom/nsCore.h"

static_assert(sizeof(nsID) == 16, "nsID is 16 bytes");
static_assert(sizeof(nsAString) == 12, "nsAString is pointer, length, flags");
static_assert(sizeof(nsACString) == 12, "nsACString is pointer, length, flags");
