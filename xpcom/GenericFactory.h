// The generic factory of the glue: an nsIFactory over one component
// description whose CreateInstance calls the description's constructor.
// Reference count atomic; LockFactory does nothing.
#pragma once

#include "xpcom/nsCore.h"

struct nsModuleComponentInfo;

// A new generic factory over info, which must outlive it, asked for iid into
// result. NS_ERROR_OUT_OF_MEMORY when none can be allocated; when the request
// fails the factory is deleted again. result is null on every failure.
nsresult NewGenericFactory(const nsModuleComponentInfo* info, const nsIID& iid, void** result);
