#include "tests/support/WindowWatch.h"

#include <cstring>

namespace {
int created = 0;
int destroyed = 0;

bool IsImeWindow(HWND window) {
  char name[16] = {};
  return GetClassNameA(window, name, sizeof name) > 0 && strcmp(name, "IME") == 0;
}

LRESULT CALLBACK WatchProc(int code, WPARAM wParam, LPARAM lParam) {
  HWND window = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_CREATEWND && !IsImeWindow(window)) ++created;
  if (code == HCBT_DESTROYWND && !IsImeWindow(window)) ++destroyed;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
}  // namespace

WindowWatch::WindowWatch() {
  created = 0;
  destroyed = 0;
  hook = SetWindowsHookExA(WH_CBT, WatchProc, nullptr, GetCurrentThreadId());
}

WindowWatch::~WindowWatch() {
  if (hook) UnhookWindowsHookEx(hook);
  hook = nullptr;
}

int WindowWatch::Created() const { return created; }
int WindowWatch::Destroyed() const { return destroyed; }
