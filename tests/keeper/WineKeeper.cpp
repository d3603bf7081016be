// A hidden window with a message loop: while it runs, Wine's desktop process
// stays up between test programs. Ends after an hour at the latest.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  HWND window =
      CreateWindowExA(0, "STATIC", "wine keeper", 0, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
  SetTimer(nullptr, 0, 3600 * 1000, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER) break;
    DispatchMessageA(&message);
  }
  if (window) DestroyWindow(window);
  return 0;
}
