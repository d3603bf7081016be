// A move-only owner of one handle: frees it with Close on every path out and
// holds none after. A handle type is one line:
//   using RegistryKey = UniqueAny<HKEY, RegCloseKey>;
// Close's result is not looked at. None is the handle value that needs no
// freeing (nullptr unless given). Platform-free.
#pragma once

#include <utility>

template <typename Handle>
constexpr Handle NoHandle() {
  return Handle();
}

template <typename Handle, auto Close, Handle (*None)() = NoHandle<Handle>>
class UniqueAny {
public:
  UniqueAny() = default;
  explicit UniqueAny(Handle handle) : handle(handle) {}
  ~UniqueAny() { reset(); }
  UniqueAny(const UniqueAny&) = delete;
  UniqueAny& operator=(const UniqueAny&) = delete;
  UniqueAny(UniqueAny&& other) : handle(other.release()) {}
  UniqueAny& operator=(UniqueAny&& other) {
    if (this != &other) reset(other.release());
    return *this;
  }

  Handle get() const { return handle; }
  explicit operator bool() const { return handle != None(); }
  // Frees what was held and takes handle instead.
  void reset(Handle replacement = None()) {
    Handle held = std::exchange(handle, replacement);
    if (held != None()) Close(held);
  }
  // Hands the handle to the caller, who frees it; holds none after.
  Handle release() { return std::exchange(handle, None()); }
  // Place for an out parameter; frees what was held first.
  Handle* put() {
    reset();
    return &handle;
  }

private:
  Handle handle = None();
};
