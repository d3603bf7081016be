// The system ANSI code page, described for the platform-free text functions.
// Windows only (SystemCodePage.cpp).
#pragma once

#include "recognition/CodePage.h"

// What GetCPInfoEx tells of CP_ACP; a single-byte code page when it tells nothing.
CodePage SystemCodePage();
