/*
 * Runs a program as a child process over two pipes and a temporary error file. Start makes all
 * three; Send writes to the child's input, while ReadAnswer and ReadOutputToEnd both take their
 * bytes through ReadExactly, which keeps any surplus in received for the next call. An answer is a
 * four-byte length in the machine's byte order, then that many bytes. CloseInput tells the child
 * that no more requests come, and WaitForExit collects its exit code. The destructor deletes the
 * error file, so ErrorOutput must be called before that.
 */
#include "harness/BridgeProcess.h"

#include <cstring>
#include <vector>

#include "bridge/Framing.h"
#include "harness/InstallTree.h"

namespace {

// Room asked for each pipe, and the most read from its output at once.
constexpr DWORD kPipeSize = 1 << 20;
constexpr DWORD kReadPiece = 1 << 16;

}  // namespace

BridgeProcess::~BridgeProcess() {
  // Input closes first, so a child that reads to the end of its input can leave by itself within
  // five seconds; only after that is it ended by force. The file goes last because a running child
  // holds it open without delete sharing, and the deletion would fail.
  input.reset();
  if (process && WaitForSingleObject(process.get(), 5000) != WAIT_OBJECT_0)
    TerminateProcess(process.get(), 99);
  if (process) WaitForSingleObject(process.get(), 5000);
  output.reset();
  process.reset();
  if (!errorPath.empty()) DeleteFileA(errorPath.c_str());
}

bool BridgeProcess::Start(const std::string& program, const std::string& arguments) {
  return Start(FromSystemCodePage(program), FromSystemCodePage(arguments));
}

bool BridgeProcess::Start(const std::wstring& program, const std::wstring& arguments) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  KernelHandle childInput, childOutput;
  if (!CreatePipe(childInput.put(), input.put(), &inherit, kPipeSize)) return false;
  if (!CreatePipe(output.put(), childOutput.put(), &inherit, kPipeSize)) return false;
  // Our ends stay ours: the child must see its input end when we close it.
  SetHandleInformation(input.get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(output.get(), HANDLE_FLAG_INHERIT, 0);

  char folder[MAX_PATH], file[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  GetTempFileNameA(folder, "kbe", 0, file);
  errorPath = file;
  FileHandle childError(CreateFileA(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput.get();
  startup.hStdOutput = childOutput.get();
  startup.hStdError = childError.get();
  std::wstring commandLine = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  // CreateProcessW may write into its command line, so it gets a mutable copy with its own
  // terminator.
  std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
  writable.push_back(L'\0');
  PROCESS_INFORMATION started = {};
  bool ok = CreateProcessW(program.c_str(), writable.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &started);
  // The child has its own copies by now. If the write end of its output stayed open here, a read
  // would not see the end of the pipe after the child exits.
  childInput.reset();
  childOutput.reset();
  childError.reset();
  if (!ok) return false;
  process.reset(started.hProcess);
  processId = started.dwProcessId;
  threadId = started.dwThreadId;
  CloseHandle(started.hThread);
  return true;
}

bool BridgeProcess::Send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // WriteFile may take less than it was offered, so done moves on by wrote and the loop offers
    // the rest.
    DWORD piece = DWORD(bytes.size() - done > kPipeSize ? kPipeSize : bytes.size() - done);
    DWORD wrote = 0;
    if (!input || !WriteFile(input.get(), bytes.data() + done, piece, &wrote, nullptr) || wrote == 0)
      return false;
    done += wrote;
  }
  return true;
}

bool BridgeProcess::SendRequest(const std::string& json) { return Send(FrameMessage(json)); }

bool BridgeProcess::ReadExactly(char* buffer, size_t size, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  size_t done = 0;
  while (done < size) {
    if (!received.empty()) {
      size_t n = size - done < received.size() ? size - done : received.size();
      memcpy(buffer + done, received.data(), n);
      received.erase(0, n);
      done += n;
      continue;
    }
    DWORD ask = kReadPiece;
    // A blocking read on this pipe has no timeout, so a finite wait peeks first and sleeps while
    // nothing is there. ReadFile is then reached only with bytes waiting.
    if (timeoutMs != INFINITE) {
      DWORD available = 0;
      if (!PeekNamedPipe(output.get(), nullptr, 0, nullptr, &available, nullptr)) return false;
      if (available == 0) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms.
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(1);
        continue;
      }
      if (available < ask) ask = available;
    }
    // Whatever has come, up to the pipe's room: a whole answer mostly.
    size_t at = received.size();
    received.resize(at + ask);
    DWORD got = 0;
    bool ok = ReadFile(output.get(), &received[at], ask, &got, nullptr) && got > 0;
    received.resize(at + (ok ? got : 0));
    if (!ok) return false;
  }
  return true;
}

std::string BridgeProcess::ReadAnswer(DWORD timeoutMs) {
  uint32_t length = 0;
  if (!output || !ReadExactly(reinterpret_cast<char*>(&length), sizeof length, timeoutMs))
    return std::string();
  // Such a length is reported as text and the body stays unread, so what follows in the stream is
  // no longer aligned to a frame.
  if (length == 0 || length > (1u << 20)) return "<answer of " + std::to_string(length) + " bytes>";
  std::string answer(length, '\0');
  if (!ReadExactly(&answer[0], length, timeoutMs)) return std::string();
  return answer;
}

std::string BridgeProcess::ReadOutputToEnd(DWORD timeoutMs) {
  std::string text;
  // Each byte starts a new timeout, so timeoutMs limits the silence between bytes, not the whole
  // read.
  char piece;
  while (output && ReadExactly(&piece, 1, timeoutMs)) text.push_back(piece);
  return text;
}

void BridgeProcess::CloseInput() { input.reset(); }

void BridgeProcess::CloseOutput() { output.reset(); }

int BridgeProcess::WaitForExit(DWORD timeoutMs) {
  if (!process) return -1;
  if (WaitForSingleObject(process.get(), timeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(process.get(), 99);
    WaitForSingleObject(process.get(), 5000);
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);
  return int(code);
}

std::string BridgeProcess::ErrorOutput() const { return ReadWholeFile(errorPath); }
