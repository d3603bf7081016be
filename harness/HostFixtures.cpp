#include "harness/HostFixtures.h"

template <typename Proc>
static Proc ProcAddress(HMODULE module, const char* name) {
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

StandInAgentHandle::StandInAgentHandle() {
  module = LoadLibraryA((ProgramFolder() + "KestrixTestAgent.dll").c_str());
  if (!module) return;
  reset = ProcAddress<StandInAgentResetProc>(module, "StandInAgentReset");
  fail = ProcAddress<StandInAgentFailProc>(module, "StandInAgentFail");
  journal = ProcAddress<StandInAgentJournalProc>(module, "StandInAgentJournal");
  quiet = ProcAddress<StandInAgentQuietProc>(module, "StandInAgentQuiet");
  duringQueueTask = ProcAddress<StandInAgentDuringQueueTaskProc>(module, "StandInAgentDuringQueueTask");
  Register();
  Reset();
}

StandInAgentHandle::~StandInAgentHandle() {
  if (module) FreeLibrary(module);
  module = nullptr;
}

void StandInAgentHandle::Reset() {
  if (reset) reset();
}

void StandInAgentHandle::Fail(int failure, int k) {
  if (fail) fail(failure, k);
}

void StandInAgentHandle::Quiet(bool on) {
  if (quiet) quiet(on ? 1 : 0);
}

void StandInAgentHandle::DuringQueueTask(void (*work)(void*), void* context) {
  if (duringQueueTask) duringQueueTask(work, context);
}

bool StandInAgentHandle::Register() {
  auto proc = ProcAddress<DllRegisterServerProc>(module, "DllRegisterServer");
  return proc && SUCCEEDED(proc());
}

void StandInAgentHandle::Unregister() {
  auto proc = ProcAddress<DllRegisterServerProc>(module, "DllUnregisterServer");
  if (proc) proc();
}

std::wstring StandInAgentHandle::Journal() const { return journal ? journal() : L"<no agent>"; }
