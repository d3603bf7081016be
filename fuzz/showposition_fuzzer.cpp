// Compares the ShowPosition reader with the C library's sscanf "%d,%d";
// beyond 32 bits, with "%lld,%lld" clamped to 32 bits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "siterules/ShowPosition.h"

namespace {

constexpr size_t kTextLimit = 64;
constexpr int32_t kUnset = 5;

int32_t Clamp(long long value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

bool InRange(long long value) { return value >= INT32_MIN && value <= INT32_MAX; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kTextLimit) return 0;
  char text[kTextLimit + 1];
  memcpy(text, data, size);
  text[size] = '\0';

  int32_t x = kUnset, y = kUnset;
  ReadShowPosition(text, sizeof text, &x, &y);

  long long wideX = kUnset, wideY = kUnset;
  int read = sscanf(text, "%lld,%lld", &wideX, &wideY);
  int32_t expectedX = read >= 1 ? Clamp(wideX) : kUnset;
  int32_t expectedY = read >= 2 ? Clamp(wideY) : kUnset;
  if (x != expectedX || y != expectedY) abort();

  if (read >= 1 && InRange(wideX) && (read < 2 || InRange(wideY))) {
    int narrowX = kUnset, narrowY = kUnset;
    int narrowRead = sscanf(text, "%d,%d", &narrowX, &narrowY);
    if (narrowRead != read || narrowX != x || (read >= 2 && narrowY != y)) abort();
  }
  return 0;
}
