#include "bridge/BridgeServer.h"

#include <windows.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bridge/Framing.h"
#include "bridge/Timings.h"

namespace {

constexpr wchar_t kWindowClass[] = L"KestrixBridgeRequests";
// lParam: a Frame the window procedure takes over.
constexpr UINT kFrameMessage = WM_APP + 1;
// Frames read ahead of the one being answered: each holds up to 16 MiB.
constexpr int kFramesInFlight = 2;

// Standard input, read in large pieces: a frame's length and its message
// mostly come with one ReadFile.
class StdinSource final : public ByteSource {
public:
  explicit StdinSource(HANDLE input) : input(input), store(kStoreSize) {}
  size_t Read(char* buffer, size_t size) override {
    if (at == filled) {
      if (size >= kStoreSize) return ReadDirect(buffer, size);
      at = 0;
      filled = ReadDirect(store.data(), kStoreSize);
      if (filled == 0) return 0;
    }
    size_t n = size < filled - at ? size : filled - at;
    memcpy(buffer, store.data() + at, n);
    at += n;
    return n;
  }

private:
  static constexpr size_t kStoreSize = 256u << 10;
  size_t ReadDirect(char* buffer, size_t size) {
    DWORD got = 0;
    DWORD ask = size > (1u << 30) ? (1u << 30) : DWORD(size);
    if (!ReadFile(input, buffer, ask, &got, nullptr)) return 0;  // ERROR_BROKEN_PIPE: the end
    return got;
  }

  HANDLE input;
  std::vector<char> store;
  size_t at = 0;
  size_t filled = 0;
};

// Bounds the frames read ahead of the one being answered. The reader waits
// on the event only when it is that far ahead, so that the common case
// costs no call into the system.
class FrameSlots {
public:
  FrameSlots() : wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)) { InitializeCriticalSection(&lock); }
  ~FrameSlots() {
    DeleteCriticalSection(&lock);
    if (wake) CloseHandle(wake);
    wake = nullptr;
  }
  FrameSlots(const FrameSlots&) = delete;
  FrameSlots& operator=(const FrameSlots&) = delete;
  bool Ready() const { return wake != nullptr; }

  void Take() {
    EnterCriticalSection(&lock);
    while (inFlight >= kFramesInFlight) {
      waiting = true;
      LeaveCriticalSection(&lock);
      WaitForSingleObject(wake, INFINITE);
      EnterCriticalSection(&lock);
    }
    ++inFlight;
    LeaveCriticalSection(&lock);
  }
  void Give() {
    EnterCriticalSection(&lock);
    --inFlight;
    bool wakeReader = waiting;
    waiting = false;
    LeaveCriticalSection(&lock);
    if (wakeReader) SetEvent(wake);
  }

private:
  CRITICAL_SECTION lock;
  HANDLE wake;
  int inFlight = 0;
  bool waiting = false;
};

// What the reading thread works with. It outlives Serve when the thread is
// still waiting for input then; the process ends before that wait does.
struct Reader {
  HWND window = nullptr;
  FrameSlots slots;
};

DWORD WINAPI ReadFrames(void* parameter) {
  Reader* reader = static_cast<Reader*>(parameter);
  StdinSource source(GetStdHandle(STD_INPUT_HANDLE));
  while (true) {
    reader->slots.Take();
    std::unique_ptr<Frame> frame(new Frame(ReadFrame(source)));
    if (TimingsOn()) frame->readAt = WallClockMs();
    bool ended = frame->inputEnded;
    if (!PostMessageW(reader->window, kFrameMessage, 0, reinterpret_cast<LPARAM>(frame.get()))) break;
    frame.release();
    if (ended) break;
  }
  return 0;
}

// Everything the window procedure works with; one per Serve.
struct Session {
  BridgeTarget* target = nullptr;
  HANDLE output = nullptr;
  FrameSlots* slots = nullptr;
  std::deque<std::unique_ptr<Frame>> waiting;
  bool answering = false;
  bool finished = false;
  ServeResult result = kServedToEnd;
};

bool WriteAll(HANDLE output, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    if (!WriteFile(output, bytes.data() + done, DWORD(bytes.size() - done), &wrote, nullptr) || wrote == 0)
      return false;
    done += wrote;
  }
  // No FlushFileBuffers: nothing is buffered here, and on a pipe it would
  // wait for the browser to read.
  return true;
}

// Ends serving. The component is released only from the outermost loop, once
// no window procedure of it runs: a modal loop of the bar's (its menu, its
// question) is ended first. The menu ends on EndMenu; the question on the
// quit message, which it passes on. Wine's menu loop would swallow that.
void Finish(Session* session, ServeResult result) {
  session->finished = true;
  session->result = result;
  EndMenu();
  PostQuitMessage(result);
}

// Answers the frames in the order they came. A call into the component may
// run a modal loop that brings the next frame in here again: that one waits
// its turn, so answers keep their order.
void AnswerWaiting(Session* session) {
  if (session->answering) return;
  session->answering = true;
  while (!session->waiting.empty() && !session->finished) {
    std::unique_ptr<Frame> frame = std::move(session->waiting.front());
    session->waiting.pop_front();
    NoteFrameTaken(frame->readAt);
    std::string answer = AnswerFrame(*frame, *session->target);
    session->slots->Give();
    // So that the extension adds its own times to its checks.
    if (TimingsOn() && !answer.empty()) answer.insert(answer.size() - 1, ",\"timing\":true");
    if (!answer.empty() && !WriteAll(session->output, FrameMessage(answer)))
      Finish(session, kOutputClosed);
    else if (frame->inputEnded)
      Finish(session, kServedToEnd);
    NoteFrameAnswered();
  }
  session->answering = false;
}

LRESULT CALLBACK RequestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kFrameMessage) return DefWindowProcW(window, message, wParam, lParam);
  std::unique_ptr<Frame> frame(reinterpret_cast<Frame*>(lParam));
  Session* session = reinterpret_cast<Session*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!session) return 0;
  session->waiting.push_back(std::move(frame));
  AnswerWaiting(session);
  return 0;
}

struct WindowOwner {
  HWND window = nullptr;
  ~WindowOwner() {
    if (window) DestroyWindow(window);
    window = nullptr;
  }
};

struct HandleOwner {
  HANDLE handle = nullptr;
  ~HandleOwner() {
    if (handle) CloseHandle(handle);
    handle = nullptr;
  }
};

}  // namespace

ServeResult Serve(BridgeTarget& target) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = RequestWindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return kServeNotStarted;

  std::unique_ptr<Reader> reader(new Reader);
  if (!reader->slots.Ready()) return kServeNotStarted;
  Session session;
  session.target = &target;
  session.output = GetStdHandle(STD_OUTPUT_HANDLE);
  session.slots = &reader->slots;
  // A message-only window: the bar's menu and question run modal loops that
  // drop thread messages but dispatch window messages.
  WindowOwner window{
      CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr)};
  if (!window.window) return kServeNotStarted;
  SetWindowLongPtrW(window.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&session));
  reader->window = window.window;

  StartTimings();
  HandleOwner thread{CreateThread(nullptr, 0, ReadFrames, reader.get(), 0, nullptr)};
  if (!thread.handle) return kServeNotStarted;

  MSG message;
  while (!session.finished && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  ServeResult result = session.finished ? session.result : kServedToEnd;
  StopTimings();
  // Frames still posted go with the window. The reader has ended, unless the
  // output closed first: then it may still wait in ReadFile, and keeps what it uses.
  SetWindowLongPtrW(window.window, GWLP_USERDATA, 0);
  if (WaitForSingleObject(thread.handle, result == kServedToEnd ? 1000 : 0) != WAIT_OBJECT_0)
    reader.release();
  return ServeResult(result);
}
