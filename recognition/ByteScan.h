// Byte search over element markup, a word at a time. Platform-free.
// msvcrt's memchr goes a byte at a time; the element check searches up to a
// megabyte per call, restarting at every '.' or '='.
#pragma once

#include <cstddef>
#include <cstring>

// memchr's contract: the first byte equal to byte among the length bytes at
// text, or nullptr. Reads nothing outside them.
inline const char* FindByte(const char* text, size_t length, char byte) {
  constexpr size_t kOnes = ~size_t(0) / 0xFF;
  constexpr size_t kHighs = kOnes << 7;
  const size_t pattern = kOnes * static_cast<unsigned char>(byte);
  const char* at = text;
  const char* end = text + length;
  // Two words per step: a word holds the byte when, xor-ed with the
  // pattern, it has a zero byte.
  while (size_t(end - at) >= 2 * sizeof(size_t)) {
    size_t first, second;
    memcpy(&first, at, sizeof first);
    memcpy(&second, at + sizeof first, sizeof second);
    first ^= pattern;
    second ^= pattern;
    if (((first - kOnes) & ~first & kHighs) | ((second - kOnes) & ~second & kHighs)) break;
    at += 2 * sizeof(size_t);
  }
  for (; at < end; ++at)
    if (*at == byte) return at;
  return nullptr;
}
