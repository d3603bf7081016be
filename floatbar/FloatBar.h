// The float bar: window procedure, timer callback and target window lookup.
#pragma once

#include <windows.h>

constexpr int kFloatBarDialogId = 101;
constexpr int kFloatBarMenuId = 102;
constexpr int kDisableFloatBarCommand = 40001;

INT_PTR CALLBACK FloatBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void CALLBACK ShowDelayElapsed(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1,
                               DWORD_PTR reserved2);
HWND FindTargetWindow();
