#include "bridge/Timings.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr wchar_t kTimingsVariable[] = L"KESTRIX_BRIDGE_TIMINGS";
// The bar's delay expiry, as the component posts it to its window.
constexpr UINT kBarDelayMessage = WM_APP + 1;
constexpr size_t kSenderTimesLimit = 1024;
// Lines are kept and written when a frame that is no check was answered.
constexpr size_t kKeptLimit = 64u << 10;

struct FrameTimes {
  double read = 0, taken = 0, call = 0, called = 0;
  bool request = false;
  uint64_t id = 0;
  std::string senderTimes;
};

std::atomic<bool> on{false};  // read by the reading thread too
FILE* file = nullptr;
HHOOK messageHook = nullptr;
HHOOK sentHook = nullptr;
HHOOK sentDoneHook = nullptr;
FrameTimes frame;
bool shownSincePaint = false;
std::string kept;

void Flush() {
  if (!file || kept.empty()) return;
  fputs(kept.c_str(), file);
  fflush(file);
  kept.clear();
}

void Add(const std::string& line) {
  kept += line;
  kept += '\n';
  if (kept.size() > kKeptLimit) Flush();
}

std::string Ms(double value) {
  char text[32];
  snprintf(text, sizeof text, "%.3f", value);
  return text;
}

void Event(const char* name) { Add(std::string("{\"event\":\"") + name + "\",\"at\":" + Ms(WallClockMs()) + "}"); }

// The sender's times stand in the line as a JSON string: printable ASCII but
// quotes and backslashes, escaped; anything else leaves them out.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7E) return "null";
    if (c == '"' || c == '\\') out += '\\';
    out += char(c);
  }
  return out + "\"";
}

bool IsBar(HWND window) {
  wchar_t name[16];
  return GetClassNameW(window, name, 16) > 0 && lstrcmpW(name, L"#32770") == 0;
}

LRESULT CALLBACK OnMessage(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* message = reinterpret_cast<const MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && message->hwnd && IsBar(message->hwnd)) {
    if (message->message == kBarDelayMessage) Event("expiry");
    if (message->message == WM_PAINT) Event("paintMessage");
  }
  return CallNextHookEx(messageHook, code, wParam, lParam);
}

LRESULT CALLBACK OnSent(int code, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->message == WM_SHOWWINDOW && sent->wParam && IsBar(sent->hwnd)) {
    shownSincePaint = true;
    Event("show");
  }
  return CallNextHookEx(sentHook, code, wParam, lParam);
}

LRESULT CALLBACK OnSentDone(int code, WPARAM wParam, LPARAM lParam) {
  const CWPRETSTRUCT* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && IsBar(sent->hwnd)) {
    if (sent->message == WM_WINDOWPOSCHANGED &&
        (reinterpret_cast<const WINDOWPOS*>(sent->lParam)->flags & SWP_SHOWWINDOW))
      Event("shown");
    if (sent->message == WM_ERASEBKGND && shownSincePaint) {
      shownSincePaint = false;
      Event("painted");
    }
  }
  return CallNextHookEx(sentDoneHook, code, wParam, lParam);
}

}  // namespace

bool TimingsOn() { return on; }

bool StartTimings() {
  wchar_t path[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(kTimingsVariable, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  file = _wfopen(path, L"ab");
  if (!file) {
    fprintf(stderr, "KestrixBridge: the timing log cannot be opened\n");
    return false;
  }
  DWORD thread = GetCurrentThreadId();
  messageHook = SetWindowsHookExW(WH_GETMESSAGE, OnMessage, nullptr, thread);
  sentHook = SetWindowsHookExW(WH_CALLWNDPROC, OnSent, nullptr, thread);
  sentDoneHook = SetWindowsHookExW(WH_CALLWNDPROCRET, OnSentDone, nullptr, thread);
  on = true;
  Event("start");
  return true;
}

void StopTimings() {
  if (!on) return;
  Event("stop");
  Flush();
  for (HHOOK* hook : {&messageHook, &sentHook, &sentDoneHook}) {
    if (*hook) UnhookWindowsHookEx(*hook);
    *hook = nullptr;
  }
  fclose(file);
  file = nullptr;
  on = false;
}

void NoteFrameTaken(double readAt) {
  if (!on) return;
  frame = FrameTimes();
  frame.read = readAt;
  frame.taken = WallClockMs();
}

void NoteRequestTiming(uint64_t id, const std::string& senderTimes) {
  if (!on) return;
  frame.request = true;
  frame.id = id;
  if (senderTimes.size() <= kSenderTimesLimit) frame.senderTimes = senderTimes;
}

void NoteCall(bool done) {
  if (!on) return;
  (done ? frame.called : frame.call) = WallClockMs();
}

void NoteFrameAnswered() {
  if (!on) return;
  double written = WallClockMs();
  std::string line = "{\"id\":" + (frame.request ? std::to_string(frame.id) : std::string("null"));
  line += ",\"sender\":" + (frame.senderTimes.empty() ? std::string("null") : Quoted(frame.senderTimes));
  line += ",\"read\":" + Ms(frame.read) + ",\"taken\":" + Ms(frame.taken);
  if (frame.call) line += ",\"call\":" + Ms(frame.call) + ",\"called\":" + Ms(frame.called);
  line += ",\"written\":" + Ms(written) + "}";
  Add(line);
  // Written between hovers, not on the way to a bar.
  if (!frame.call) Flush();
}
