// KestrixBridge.exe as the browser runs it: a child process whose standard
// input and output are pipes held by the caller, its standard error a file
// read after it ends. For the bridge's tests and its benchmark.
#pragma once

#include <windows.h>

#include <string>

#include "base/WinOwners.h"

constexpr char kBridgeProgramFile[] = "KestrixBridge.exe";

class BridgeProcess {
public:
  BridgeProcess() = default;
  // Ends a process still running.
  ~BridgeProcess();
  BridgeProcess(const BridgeProcess&) = delete;
  BridgeProcess& operator=(const BridgeProcess&) = delete;

  // Starts program (a path, in the system code page) with the argument text
  // behind its name; the child inherits the caller's environment.
  bool Start(const std::string& program, const std::string& arguments = "");
  // The same for a program whose path the system code page cannot hold.
  bool Start(const std::wstring& program, const std::wstring& arguments = L"");
  // Bytes onto its standard input; a message in a frame.
  bool Send(const std::string& bytes);
  bool SendRequest(const std::string& json);
  // The JSON of the next answer; empty when none came within timeoutMs
  // (INFINITE: wait as long as it takes) or its output ended.
  std::string ReadAnswer(DWORD timeoutMs = 10000);
  // Everything it writes on standard output until it ends (not frames: the
  // console text of --register).
  std::string ReadOutputToEnd(DWORD timeoutMs = 10000);
  // The end of its input, as when the browser lets the port go.
  void CloseInput();
  // Nobody reads its answers any more.
  void CloseOutput();
  // Its exit code once it ended within timeoutMs; -1 when it did not (it is
  // ended then).
  int WaitForExit(DWORD timeoutMs = 10000);
  // What it wrote on standard error; complete once it has ended.
  std::string ErrorOutput() const;
  DWORD ProcessId() const { return processId; }
  DWORD MainThreadId() const { return threadId; }
  HANDLE Process() const { return process.get(); }

private:
  bool ReadExactly(char* buffer, size_t size, DWORD timeoutMs);

  KernelHandle process;
  DWORD processId = 0;
  DWORD threadId = 0;
  KernelHandle input;   // our end of its standard input
  KernelHandle output;  // our end of its standard output
  std::string errorPath;
  std::string received;  // read from its output, not yet taken
};
