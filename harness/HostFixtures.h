// Fixtures of the programs that drive the component (the Windows tests, the
// demo, the soak, the benchmarks): UTF-16 host strings, the COM apartment and
// the stand-in agent with its journal.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <string>

#include "base/WinOwners.h"
#include "harness/agent/StandInAgent.h"
#include "host/ProgramFolder.h"
#include "xpcom/nsCore.h"

// A host string over UTF-16 text the object owns.
class HostString {
public:
  HostString(const char16_t* text) : text(text) { Bind(); }
  HostString(std::u16string text) : text(std::move(text)) { Bind(); }
  HostString(const HostString& other) : text(other.text) { Bind(); }
  HostString& operator=(const HostString&) = delete;
  operator const nsAString&() const { return string; }

private:
  void Bind() {
    string.data = text.c_str();
    string.length = uint32_t(text.size());
    string.flags = 0;
  }
  std::u16string text;
  nsAString string;
};

// Widens ASCII test text.
std::u16string Wide(const std::string& ascii);

class ComApartment {
public:
  ComApartment() { CoInitialize(nullptr); }
  ~ComApartment() { CoUninitialize(); }
};

// The stand-in agent, loaded from beside the test program and registered.
class StandInAgentHandle {
public:
  StandInAgentHandle();
  bool Loaded() const { return module.get() != nullptr; }
  void Reset();
  void Fail(int failure, int k = 0);
  // Keeps no journal while quiet (Reset ends it).
  void Quiet(bool quiet);
  // work(context) runs once, inside the next QueueTask.
  void DuringQueueTask(void (*work)(void*), void* context);
  bool Register();
  void Unregister();
  std::wstring Journal() const;

private:
  LibraryHandle module;
  StandInAgentResetProc reset = nullptr;
  StandInAgentFailProc fail = nullptr;
  StandInAgentJournalProc journal = nullptr;
  StandInAgentQuietProc quiet = nullptr;
  StandInAgentDuringQueueTaskProc duringQueueTask = nullptr;
};
