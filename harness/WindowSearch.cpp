#include "harness/WindowSearch.h"

#include <cstring>

#include "harness/MessagePump.h"

namespace {

BOOL CALLBACK MatchVisibleDialog(HWND window, LPARAM found) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  if (strcmp(name, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

struct WindowSearch {
  const char* className;
  const char* title;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (lstrcmpiA(name, search->className) != 0 || !IsWindowVisible(window)) return TRUE;
  if (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) return TRUE;
  if (search->title) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    if (strcmp(text, search->title) != 0) return TRUE;
  }
  search->found = window;
  return FALSE;
}

struct TextSearch {
  const char* text;
  bool found;
};

BOOL CALLBACK MatchText(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<TextSearch*>(data);
  char buffer[256] = {};
  GetWindowTextA(child, buffer, sizeof buffer);
  if (strcmp(buffer, search->text) == 0) search->found = true;
  return !search->found;
}

}  // namespace

HWND FindVisibleChildDialog(HWND parent) {
  HWND found = nullptr;
  EnumChildWindows(parent, MatchVisibleDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND FindVisibleThreadDialog(DWORD thread) {
  HWND found = nullptr;
  EnumThreadWindows(thread, MatchVisibleDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND FindThreadWindow(DWORD thread, const char* className, const char* title) {
  WindowSearch search = {className, title, nullptr};
  EnumThreadWindows(thread, MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForThreadWindow(DWORD thread, const char* className, const char* title, double timeoutMs) {
  double start = NowMs();
  while (NowMs() - start < timeoutMs) {
    HWND window = FindThreadWindow(thread, className, title);
    if (window) return window;
    Sleep(5);
  }
  return nullptr;
}

bool HasChildWithText(HWND parent, const char* text) {
  TextSearch search = {text, false};
  EnumChildWindows(parent, MatchText, reinterpret_cast<LPARAM>(&search));
  return search.found;
}
