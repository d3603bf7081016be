// Finding windows from outside the code that made them: the bar is a
// visible dialog window ("#32770"), a child of the browser's window or, with
// no browser window, a window of its thread.
#pragma once

#include <windows.h>

// The first visible dialog window among parent's children (at any depth).
HWND FindVisibleChildDialog(HWND parent);
// The first visible dialog window among thread's windows that are not children.
HWND FindVisibleThreadDialog(DWORD thread);

// The visible window of the given class (and title, when given) made by
// thread, not a child: a bar inside a browser window is passed over.
HWND FindThreadWindow(DWORD thread, const char* className, const char* title);
// The same, looked for every 5 ms until timeoutMs have passed; nullptr then.
HWND WaitForThreadWindow(DWORD thread, const char* className, const char* title, double timeoutMs);

// Whether a child of parent (at any depth) has exactly this window text.
bool HasChildWithText(HWND parent, const char* text);
