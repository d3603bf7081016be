// Native messaging frames, both ways: a 32-bit length in the machine's own
// byte order (little-endian wherever this runs), then that many bytes of
// UTF-8 JSON. Platform-free: the bytes come from a ByteSource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The longest message taken from the browser; a longer one is read, dropped and answered.
constexpr uint32_t kMessageLimit = 16u << 20;
constexpr size_t kFrameHeaderSize = 4;

class ByteSource {
public:
  // Reads between 1 and size bytes into buffer, waiting for them; 0 at the
  // end of the input (a failed read counts as the end).
  virtual size_t Read(char* buffer, size_t size) = 0;

protected:
  ~ByteSource() = default;
};

enum class FrameStatus {
  kMessage,    // payload holds the message
  kOverLimit,  // its length was over kMessageLimit; the payload was read and dropped
  kTruncated,  // the input ended inside a length or a payload
  kEnd,        // the input ended between messages
};

struct Frame {
  FrameStatus status = FrameStatus::kEnd;
  uint32_t length = 0;  // the length the frame gave, when it gave one
  std::string payload;
  bool inputEnded = false;  // nothing follows: kTruncated, kEnd, or input ended while dropping
  double readAt = 0;        // when it was read, for a timing log only (bridge/Timings.h)
};

// Reads the next frame. Reads only as far as the frame goes; memory grows
// with the bytes that arrive, never with what a length claims.
Frame ReadFrame(ByteSource& source);

// The frame of one message: its length, then its bytes.
std::string FrameMessage(const std::string& message);
