// The float bar: window procedure, timer callback and target window lookup.
//
// Threads: everything runs on the thread that created the bar (the browser's)
// except ShowDelayElapsed, which runs on the multimedia timer thread. That
// callback only posts kShowDelayElapsedMessage, with its timer identity and
// the arming's serial, to the bar under showDelayLock; the bar's thread shows
// only when both still name the pending delay. CancelShowDelay kills the event
// synchronously and then takes the lock, so no expiry outlives a cancel.
#pragma once

#include <windows.h>

#include <cstdint>

#include "resources/ResourceIds.h"

class KestrixComponent;

// wParam: timer identity; lParam: showDelaySerial at expiry.
constexpr UINT kShowDelayElapsedMessage = WM_APP + 1;

INT_PTR CALLBACK FloatBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void CALLBACK ShowDelayElapsed(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                               DWORD_PTR reserved2);
// On the bar's thread, for kShowDelayElapsedMessage: cancels the delay and
// shows the bar when timerId and serial still name the pending delay.
void ShowIfStillPending(KestrixComponent* component, UINT timerId, uint32_t serial);
// The top-level window of this process under the pointer; the desktop window
// when there is none or it belongs to another process. Never none.
HWND FindTargetWindow();
