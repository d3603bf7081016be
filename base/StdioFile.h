// A C stdio file closed on every path out of its scope. Platform-free.
#pragma once

#include <cstdio>

#include "base/UniqueAny.h"

using StdioFile = UniqueAny<FILE*, fclose>;
