// A text on the C heap (malloc), freed by its owner. Platform-free.
#pragma once

#include <cstdlib>

#include "base/UniqueAny.h"

using HeapText = UniqueAny<char*, free>;
