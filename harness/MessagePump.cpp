/*
 * Runs the calling thread's message queue in rounds of pumping, testing and short waiting, timed
 * by the performance counter.
 */
#include "harness/MessagePump.h"

double NowMs() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

bool PumpUntil(const std::function<bool()>& done, double timeoutMs) {
  double start = NowMs();
  for (;;) {
    PumpMessages();
    // Tested after pumping and before the clock, so even a timeout of 0 gets one full round.
    if (done()) return true;
    if (NowMs() - start > timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  }
}

void PumpFor(double ms) {
  PumpUntil([] { return false; }, ms);
}
