// The count field of a task list: ReadCount reads as the C library's strtoll
// does, clamped to 32 bits instead of overflowing.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "handoff/TaskList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  long long wide = strtoll(text.c_str(), nullptr, 10);  // saturates at its own range
  int expected = wide > INT_MAX ? INT_MAX : wide < INT_MIN ? INT_MIN : int(wide);
  Check(ReadCount(text.c_str()) == expected, "count differs from strtoll's, clamped");
  return 0;
}
