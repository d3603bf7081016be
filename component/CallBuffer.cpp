#include "component/CallBuffer.h"

#include <cstdlib>

CallBufferKeeper::~CallBufferKeeper() {
  free(kept);
  kept = nullptr;
  keptSize = 0;
}

char* CallBufferKeeper::Take(size_t size) {
  if (size == 0) size = 1;
  if (!lent && kept && size <= keptSize) {
    lent = true;
    return kept;
  }
  if (lent || size > kKeptBufferLimit) return static_cast<char*>(malloc(size));
  // Not lent and too small, or none yet: a larger block replaces it.
  size_t grown = (size + kKeptBufferStep - 1) / kKeptBufferStep * kKeptBufferStep;
  if (grown > kKeptBufferLimit) grown = kKeptBufferLimit;
  free(kept);
  keptSize = 0;
  kept = static_cast<char*>(malloc(grown));
  if (!kept) return static_cast<char*>(malloc(size));
  keptSize = grown;
  lent = true;
  return kept;
}

void CallBufferKeeper::GiveBack(char* buffer) {
  if (!buffer) return;
  if (buffer == kept) {
    lent = false;
    return;
  }
  free(buffer);
}
