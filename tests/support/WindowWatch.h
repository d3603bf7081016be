// Counts the windows created and destroyed on the calling thread while the
// watch lives, through a thread CBT hook: what a library's code does with
// windows can be seen from outside it. Wine's lazily made "IME" windows are
// left out. One watch at a time.
#pragma once

#include <windows.h>

class WindowWatch {
public:
  WindowWatch();
  ~WindowWatch();
  WindowWatch(const WindowWatch&) = delete;
  WindowWatch& operator=(const WindowWatch&) = delete;

  bool Watching() const { return hook != nullptr; }
  int Created() const;
  int Destroyed() const;

private:
  HHOOK hook = nullptr;
};
