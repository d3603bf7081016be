#include "bridge/Framing.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Payloads are read, and over-long ones dropped, in pieces of this size.
constexpr size_t kReadChunk = 64u << 10;

// Reads exactly size bytes, unless the input ends first; returns how many came.
static size_t ReadFully(ByteSource& source, char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    size_t n = source.Read(buffer + done, size - done);
    if (n == 0) break;
    done += n;
  }
  return done;
}

Frame ReadFrame(ByteSource& source) {
  Frame frame;
  char header[kFrameHeaderSize];
  size_t got = ReadFully(source, header, sizeof header);
  if (got < sizeof header) {
    frame.status = got == 0 ? FrameStatus::kEnd : FrameStatus::kTruncated;
    frame.inputEnded = true;
    return frame;
  }
  memcpy(&frame.length, header, sizeof header);

  if (frame.length > kMessageLimit) {
    frame.status = FrameStatus::kOverLimit;
    std::unique_ptr<char[]> drop(new char[kReadChunk]);
    for (uint32_t left = frame.length; left > 0;) {
      size_t piece = std::min<size_t>(left, kReadChunk);
      size_t n = ReadFully(source, drop.get(), piece);
      left -= uint32_t(n);
      if (n < piece) {
        frame.inputEnded = true;
        break;
      }
    }
    return frame;
  }

  frame.status = FrameStatus::kMessage;
  while (frame.payload.size() < frame.length) {
    size_t at = frame.payload.size();
    size_t piece = std::min<size_t>(frame.length - at, kReadChunk);
    frame.payload.resize(at + piece);
    size_t n = ReadFully(source, &frame.payload[at], piece);
    if (n < piece) {
      frame.payload.clear();
      frame.status = FrameStatus::kTruncated;
      frame.inputEnded = true;
      break;
    }
  }
  return frame;
}

std::string FrameMessage(const std::string& message) {
  uint32_t length = uint32_t(message.size());
  std::string frame(kFrameHeaderSize, '\0');
  memcpy(&frame[0], &length, kFrameHeaderSize);
  return frame + message;
}
