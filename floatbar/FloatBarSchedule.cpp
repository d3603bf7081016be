// When and where the float bar appears: a one-shot delay on the multimedia
// timer, then a show beside the pointer in the window chosen at arming.
// clang-format off
#include <windows.h>
#include <mmsystem.h>  // needs windows.h before it
// clang-format on

#include "base/WinOwners.h"
#include "component/KestrixComponent.h"
#include "floatbar/FloatBar.h"

namespace {

// Periodic as the event type, ended by its first expiry. Synchronous kill: a
// callback already dispatched when timeKillEvent is called finishes before it
// returns, and none starts after.
constexpr UINT kShowDelayEventType = TIME_PERIODIC | TIME_KILL_SYNCHRONOUS;

}  // namespace

void KestrixComponent::ArmFloatBar(int32_t x, int32_t y) {
  if (!showEnabled) return;
  if (!floatBarWindow) return;  // nothing could ever show
  targetWindow = FindTargetWindow();
  offsetY = y;
  offsetX = x;
  StartShowDelay();
}

void KestrixComponent::StartShowDelay() {
  CancelShowDelay();
  {
    LockHolder hold(&showDelayLock);
    ++showDelaySerial;
    showDelayPosted = FALSE;
  }
  showTimerId =
      timeSetEvent(showDelayMs, 0, ShowDelayElapsed, reinterpret_cast<DWORD_PTR>(this), kShowDelayEventType);
  if (showTimerId == 0) OutputDebugStringA("timeSetEvent error");
}

void KestrixComponent::CancelShowDelay() {
  if (showTimerId == 0) return;
  timeKillEvent(showTimerId);
  // An expiry inside its post when the kill came has left it once we hold the lock.
  { LockHolder hold(&showDelayLock); }
  showTimerId = 0;
}

void CALLBACK ShowDelayElapsed(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                               DWORD_PTR reserved2) {
  auto* component = reinterpret_cast<KestrixComponent*>(user);
  LockHolder hold(&component->showDelayLock);
  // The event goes on expiring until the bar's thread ends it: post once.
  if (component->showDelayPosted || !component->floatBarWindow) return;
  component->showDelayPosted = PostMessageA(component->floatBarWindow, kShowDelayElapsedMessage, timerId,
                                            LPARAM(component->showDelaySerial));
}

void ShowIfStillPending(KestrixComponent* component, UINT timerId, uint32_t serial) {
  if (component->showTimerId == 0 || timerId != component->showTimerId) return;
  if (serial != component->showDelaySerial) return;  // written on this thread only
  component->CancelShowDelay();
  component->ShowFloatBar();
}

HWND FindTargetWindow() {
  POINT pointer;
  GetCursorPos(&pointer);
  HWND window = WindowFromPoint(pointer);
  if (!window) return GetDesktopWindow();
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId()) return GetDesktopWindow();
  for (HWND parent = GetParent(window); parent; parent = GetParent(window)) window = parent;
  return window;
}

void KestrixComponent::ShowFloatBar() {
  buttonDown = FALSE;
  menuDown = FALSE;
  if (!floatBarWindow) return;
  if (!IsWindow(targetWindow)) return;  // closed during the delay
  // Already its child (the common case: the desktop, hover after hover), the
  // call would only cost a round of window messages, and take a visible bar
  // off the screen for a moment.
  if (GetAncestor(floatBarWindow, GA_PARENT) != targetWindow) SetParent(floatBarWindow, targetWindow);
  POINT pointer;
  GetCursorPos(&pointer);
  ScreenToClient(targetWindow, &pointer);
  SetWindowPos(floatBarWindow, HWND_TOP, pointer.x + offsetX, pointer.y + offsetY, 0, 0, SWP_NOSIZE);
  BringWindowToTop(floatBarWindow);
  ShowWindow(floatBarWindow, SW_SHOWNOACTIVATE);
}

void KestrixComponent::DismissFloatBar() {
  CancelShowDelay();
  if (floatBarWindow) ShowWindow(floatBarWindow, SW_HIDE);
}
