// The buffers that CheckElement and AddTasks take for the length of one call.
// Platform-free.
//
// A buffer given back stays with its keeper, committed, for the next call:
// a fresh block of a megabyte or more comes straight from the system and
// costs a page fault per page on first touch, more than converting the text
// into it. The keeper holds one block, the largest taken so far up to
// kKeptBufferLimit bytes, until it is destroyed; larger buffers, and a second
// one taken while the first is out, are freed when given back.
#pragma once

#include <cstddef>

// The markup of a megabyte's hover asks for nine (AnsiBufferSize), of which
// only the pages the converted text touches become resident.
constexpr size_t kKeptBufferLimit = size_t(16) << 20;
// Kept blocks grow in steps of this, so that slowly growing texts do not
// replace the block on every call.
constexpr size_t kKeptBufferStep = size_t(64) << 10;

class CallBufferKeeper {
public:
  CallBufferKeeper() = default;
  ~CallBufferKeeper();
  CallBufferKeeper(const CallBufferKeeper&) = delete;
  CallBufferKeeper& operator=(const CallBufferKeeper&) = delete;

  // size bytes (at least 1), or nullptr when there is no memory for them.
  char* Take(size_t size);
  // A buffer from Take, once; nullptr is ignored.
  void GiveBack(char* buffer);
  // Bytes held between calls: the kept block's size, or 0.
  size_t KeptBytes() const { return keptSize; }

private:
  char* kept = nullptr;
  size_t keptSize = 0;
  bool lent = false;
};

// A buffer taken from a keeper, given back on every path out of its scope.
class CallBuffer {
public:
  CallBuffer(CallBufferKeeper& keeper, size_t size) : keeper(keeper), buffer(keeper.Take(size)) {}
  ~CallBuffer() { reset(); }
  CallBuffer(const CallBuffer&) = delete;
  CallBuffer& operator=(const CallBuffer&) = delete;

  char* get() const { return buffer; }
  void reset() {
    keeper.GiveBack(buffer);
    buffer = nullptr;
  }

private:
  CallBufferKeeper& keeper;
  char* buffer;
};
