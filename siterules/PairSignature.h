// The pairs of adjacent bytes of a text, hashed into 256 bits. Platform-free.
// A text can occur in another only when every pair of it occurs there too, so
// an entry whose signature is not covered by a URL's is turned down by a test
// of a few words, before any search.
#pragma once

#include <cstddef>
#include <cstdint>

struct PairSignature {
  static constexpr size_t kWords = 8;
  uint32_t words[kWords];

  void Clear() {
    for (uint32_t& word : words) word = 0;
  }
  void Add(unsigned char a, unsigned char b) {
    uint32_t bit = ((uint32_t(a) << 8 | b) * 0x9E3779B1u) >> 24;
    words[bit >> 5] |= uint32_t(1) << (bit & 31);
  }
  // Every pair of other may be among ours. Two words a step: most entries
  // are turned down before the last.
  bool Covers(const PairSignature& other) const {
    for (size_t i = 0; i < kWords; i += 2)
      if ((other.words[i] & ~words[i]) | (other.words[i + 1] & ~words[i + 1])) return false;
    return true;
  }
};

inline PairSignature SignatureOf(const char* text, size_t length) {
  PairSignature signature;
  signature.Clear();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 1; i < length; ++i) signature.Add(bytes[i - 1], bytes[i]);
  return signature;
}
