// Our own minimal XPCOM base: result codes, nsID, nsISupports and the frozen
// UTF-16 string container of the operations' arguments. Written for the
// 32-bit Windows ABI of the host: interface methods are __stdcall.
#pragma once

#include <cstdint>

typedef uint32_t nsresult;

#define NS_IMETHOD_(type) virtual type __stdcall
#define NS_IMETHOD NS_IMETHOD_(nsresult)

constexpr nsresult NS_OK = 0;
constexpr nsresult NS_ERROR_NOT_IMPLEMENTED = 0x80004001u;
constexpr nsresult NS_ERROR_NO_INTERFACE = 0x80004002u;
constexpr nsresult NS_ERROR_NULL_POINTER = 0x80004003u;
constexpr nsresult NS_ERROR_FAILURE = 0x80004005u;
constexpr nsresult NS_ERROR_OUT_OF_MEMORY = 0x8007000Eu;
constexpr nsresult NS_ERROR_NO_AGGREGATION = 0x80040110u;
constexpr nsresult NS_ERROR_FACTORY_NOT_REGISTERED = 0x80040154u;

inline bool NS_FAILED(nsresult rv) { return (rv & 0x80000000u) != 0; }
inline bool NS_SUCCEEDED(nsresult rv) { return (rv & 0x80000000u) == 0; }

struct nsID {
  uint32_t m0;
  uint16_t m1;
  uint16_t m2;
  uint8_t m3[8];

  bool Equals(const nsID& other) const {
    if (m0 != other.m0 || m1 != other.m1 || m2 != other.m2) return false;
    for (int i = 0; i < 8; ++i)
      if (m3[i] != other.m3[i]) return false;
    return true;
  }
};
typedef nsID nsIID;
typedef nsID nsCID;

inline bool operator==(const nsID& a, const nsID& b) { return a.Equals(b); }
inline bool operator!=(const nsID& a, const nsID& b) { return !a.Equals(b); }

// {00000000-0000-0000-C000-000000000046}
constexpr nsIID kISupportsIID = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class nsISupports {
public:
  NS_IMETHOD QueryInterface(const nsIID& iid, void** result) = 0;
  NS_IMETHOD_(uint32_t) AddRef() = 0;
  NS_IMETHOD_(uint32_t) Release() = 0;
};

typedef char16_t PRUnichar;
// The host generation's "boolean" of an interface: 32 bits, non-zero true.
typedef int32_t PRBool;

// The frozen string container as the host lays it out: data, length in code
// units, flags. A host builds one over its own UTF-16 text.
struct nsAString {
  const PRUnichar* data;
  uint32_t length;
  uint32_t flags;

  uint32_t Length() const { return length; }
  const PRUnichar* BeginReading() const { return data; }
};

// The narrow container of the same layout, for native (ANSI) text.
struct nsACString {
  const char* data;
  uint32_t length;
  uint32_t flags;

  uint32_t Length() const { return length; }
  const char* BeginReading() const { return data; }
};

// A narrow string that the caller offers the host to fill: the flag marks a
// buffer of the caller's own, capacity bytes long. The host writes at most
// capacity - 1 bytes and the terminator into it and points data at it, or
// fails and leaves the string as it was.
constexpr uint32_t kStringFixedBuffer = 0x10;

struct nsFixedCStringHeader : nsACString {
  uint32_t capacity;
  char* fixedBuffer;
};

template <uint32_t kCapacity>
struct nsFixedCString : nsFixedCStringHeader {
  nsFixedCString() : nsFixedCStringHeader{{storage, 0, kStringFixedBuffer}, kCapacity, storage} {}
  nsFixedCString(const nsFixedCString&) = delete;
  nsFixedCString& operator=(const nsFixedCString&) = delete;

  char storage[kCapacity] = {};
};
