// The float bar's window: made from dialog template 101, sized to the pack's
// normal bitmap, drawn with one of three bitmaps by pressed state.
#include "base/WinOwners.h"
#include "component/KestrixComponent.h"
#include "floatbar/FloatBar.h"
#include "handoff/AgentHandOff.h"
#include "install/Language.h"

namespace {

constexpr UINT_PTR kRepaintTimerId = 1;
constexpr UINT kRepaintPeriodMs = 50;
// Presses right of (client width - kArrowEdge) are on the drop-down arrow.
constexpr int kArrowEdge = 10;

KestrixComponent* ComponentOf(HWND window) {
  return reinterpret_cast<KestrixComponent*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void SetFloatBarWindow(KestrixComponent* component, HWND window) {
  LockHolder hold(&component->showDelayLock);
  component->floatBarWindow = window;
}

void PressOverBar(KestrixComponent* component, HWND window, LPARAM lParam) {
  int x = LOWORD(lParam);
  RECT client;
  GetClientRect(window, &client);
  if (x > client.right - kArrowEdge)
    component->menuDown = TRUE;
  else
    component->buttonDown = TRUE;
  component->PaintFloatBar();
}

void ReleaseOverBar(KestrixComponent* component) {
  if (component->buttonDown) {
    component->buttonDown = FALSE;
    component->PaintFloatBar();
    AgentHandOff(component->pendingTaskList, false);
    component->DismissFloatBar();
    return;
  }
  if (component->menuDown) {
    component->menuDown = FALSE;
    component->PaintFloatBar();
    component->ShowFloatBarMenu();
  }
}

// The bar's window from template 101, holding the object in its user data.
HWND NewBarWindow(KestrixComponent* component) {
  HWND window = CreateDialogParamA(component->moduleHandle, MAKEINTRESOURCEA(kFloatBarDialogId),
                                   GetDesktopWindow(), FloatBarProc, 0);
  if (window) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(component));
  return window;
}

bool SizeToBitmap(HWND window, HBITMAP bitmap) {
  BITMAP size;
  if (!bitmap || GetObjectA(bitmap, sizeof size, &size) != sizeof size) return false;
  return SetWindowPos(window, nullptr, 0, 0, size.bmWidth, size.bmHeight, SWP_NOMOVE) != FALSE;
}

// The browser destroys the bar with the window it was shown in. A new one
// takes its place at once, with the pictures and menu of construction, and a
// pending appearance goes on with it; an expiry already posted went with the
// old window and is posted again.
void RemakeDestroyedBar(KestrixComponent* component, HWND window) {
  if (component->floatBarWindow != window) return;
  SetFloatBarWindow(component, nullptr);
  HWND remade = NewBarWindow(component);
  if (!remade) {
    component->CancelShowDelay();
    return;
  }
  SizeToBitmap(remade, component->bitmapNormal);
  LockHolder hold(&component->showDelayLock);
  component->floatBarWindow = remade;
  if (component->showDelayPosted)
    component->showDelayPosted = PostMessageA(remade, kShowDelayElapsedMessage, component->showTimerId,
                                              LPARAM(component->showDelaySerial));
}

}  // namespace

bool KestrixComponent::CreateFloatBar() {
  DestroyFloatBar();
  // A lookup without a module would take the host executable's resources.
  if (!moduleHandle) return false;
  HWND window = NewBarWindow(this);
  if (!window) return false;
  SetFloatBarWindow(this, window);
  buttonDown = FALSE;
  menuDown = FALSE;

  bitmapNormal = LoadLocalizedBitmap(installDir, "FloatBarBmp1");
  bitmapButtonDown = LoadLocalizedBitmap(installDir, "FloatBarBmp2");
  bitmapMenuDown = LoadLocalizedBitmap(installDir, "FloatBarBmp3");
  if (!bitmapNormal || !bitmapButtonDown || !bitmapMenuDown) return false;

  SizeToBitmap(window, bitmapNormal);

  menu = LoadMenuA(moduleHandle, MAKEINTRESOURCEA(kFloatBarMenuId));
  return menu != nullptr;
}

void KestrixComponent::DestroyFloatBar() {
  if (menu) DestroyMenu(menu);
  menu = nullptr;
  if (bitmapNormal) DeleteObject(bitmapNormal);
  bitmapNormal = nullptr;
  if (bitmapButtonDown) DeleteObject(bitmapButtonDown);
  bitmapButtonDown = nullptr;
  if (bitmapMenuDown) DeleteObject(bitmapMenuDown);
  bitmapMenuDown = nullptr;
  HWND window = floatBarWindow;
  SetFloatBarWindow(this, nullptr);
  if (!window) return;
  // DestroyWindow refuses a window of another thread, which then lives on:
  // no message of its may reach this object once it is gone.
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}

void KestrixComponent::PaintFloatBar() {
  if (!floatBarWindow) return;  // GetDC(none) would be the whole screen's
  WindowDC windowDC(floatBarWindow);
  if (!windowDC.get()) return;
  HBITMAP bitmap = buttonDown ? bitmapButtonDown : menuDown ? bitmapMenuDown : bitmapNormal;
  RECT client;
  GetClientRect(floatBarWindow, &client);
  if (!bitmap) {
    // Without its pictures the bar is at least a visible button face.
    FillRect(windowDC.get(), &client, GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  MemoryDC memoryDC(windowDC.get());
  if (!memoryDC.get()) return;
  SelectedObject selected(memoryDC.get(), bitmap);
  BitBlt(windowDC.get(), 0, 0, client.right, client.bottom, memoryDC.get(), 0, 0, SRCCOPY);
}

INT_PTR CALLBACK FloatBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  KestrixComponent* component = ComponentOf(window);
  if (!component) return FALSE;
  switch (message) {
    // The question, the menu and the agent run message loops in which the
    // script may release the object: hold it to the end of the step, and
    // touch nothing after the last release.
    case WM_COMMAND:
      if (LOWORD(wParam) != kDisableFloatBarCommand) return FALSE;
      component->AddRef();
      component->ConfirmDisableFloatBar();
      component->Release();
      return FALSE;
    case WM_PAINT:
      component->PaintFloatBar();
      return FALSE;
    case WM_ERASEBKGND:
      component->PaintFloatBar();
      return TRUE;
    case WM_SHOWWINDOW:
      if (wParam)
        SetTimer(window, kRepaintTimerId, kRepaintPeriodMs, nullptr);
      else
        KillTimer(window, kRepaintTimerId);
      return FALSE;
    case WM_TIMER:
      component->PaintFloatBar();
      return FALSE;
    case WM_LBUTTONDOWN:
      PressOverBar(component, window, lParam);
      return FALSE;
    case WM_LBUTTONUP:
      component->AddRef();
      ReleaseOverBar(component);
      component->Release();
      return FALSE;
    case kShowDelayElapsedMessage:
      ShowIfStillPending(component, UINT(wParam), uint32_t(lParam));
      return FALSE;
    case WM_NCDESTROY:
      RemakeDestroyedBar(component, window);
      return FALSE;
  }
  return FALSE;
}
