// The calling thread's message queue run by hand, as a browser's main loop
// would run it, for the programs that drive the component's windows.
#pragma once

#include <windows.h>

#include <functional>

// Milliseconds of the performance counter.
double NowMs();

// Translates and dispatches every message queued now; returns when none is left.
void PumpMessages();

// Pumps until done() or timeoutMs have passed, waiting at most a millisecond
// for new messages between; false when the time ran out.
bool PumpUntil(const std::function<bool()>& done, double timeoutMs);
void PumpFor(double ms);
