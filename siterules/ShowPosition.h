// Reading a rule's "ShowPosition" text ("12,-3") as scanf's "%d,%d" would.
// Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>

// The offsets the element check gives the lookup to start from: a rule
// without a "ShowPosition", or one that reads only in part, leaves them.
constexpr int32_t kPresetOffset = 5;

// Reads at most size bytes of text, stopping at its terminator. The first
// integer goes to *x when it reads; the second to *y only when a comma
// follows the first directly and an integer follows the comma. Each integer
// may have white space and a sign before it; values beyond 32 bits are clamped
// to the nearest 32-bit value. An offset whose integer does not read keeps its value.
void ReadShowPosition(const char* text, size_t size, int32_t* x, int32_t* y);

// As ReadShowPosition; returns how many integers were read (0, 1 or 2) and
// sets *end just past the last one read (0 when none).
int ScanShowPosition(const char* text, size_t size, int32_t* x, int32_t* y, size_t* end);
