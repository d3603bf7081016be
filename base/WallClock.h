// Wall-clock milliseconds since 1970 with sub-millisecond resolution, the
// clock a browser's performance.timeOrigin + now() keeps: for timing logs
// that are laid beside the browser's. Windows only.
#pragma once

#include <windows.h>

inline double WallClockMs() {
  using PreciseTime = void(WINAPI*)(LPFILETIME);
  // Windows 8 and later; the coarse clock before.
  static const PreciseTime precise = reinterpret_cast<PreciseTime>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
  FILETIME now;
  if (precise)
    precise(&now);
  else
    GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER ticks;
  ticks.LowPart = now.dwLowDateTime;
  ticks.HighPart = now.dwHighDateTime;
  constexpr double kEpochMs = 11644473600000.0;  // from 1601 to 1970
  return double(ticks.QuadPart) / 10000.0 - kEpochMs;
}
