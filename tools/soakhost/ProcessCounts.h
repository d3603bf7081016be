// What a long run watches for growth in its own process: private bytes,
// kernel handles, the windows of a thread and GDI objects. Where the
// platform's own count answers 0 (Wine: PrivateUsage, GetProcessHandleCount,
// GetGuiResources), another way is taken; each count says which.
#pragma once

#include <windows.h>

#include <cstdint>

struct ProcessCounts {
  uint64_t privateBytes = 0;
  uint32_t handles = 0;
  uint32_t windows = 0;
  uint32_t gdiObjects = 0;
};

struct CountMethods {
  const char* privateBytes = "";
  const char* handles = "";
  const char* windows = "";
  const char* gdiObjects = "";
};

class ProcessCounter {
public:
  // Chooses the ways of counting once, checking each fallback against an
  // object made and freed for the purpose. False when some count has no way
  // that passes its check.
  bool Choose();
  const CountMethods& Methods() const { return methods; }
  // The counts now; windows are those of thread (children included, Wine's
  // lazily made "IME" windows left out).
  ProcessCounts Take(DWORD thread) const;
  uint64_t PrivateBytes() const;

private:
  uint32_t Handles() const;
  uint32_t GdiObjects() const;

  bool privateFromCommit = false;
  bool handlesByScan = false;
  const unsigned char* gdiTable = nullptr;  // Wine's GDI handle table, when used
  CountMethods methods;
};
