#include "harness/HostFixtures.h"

template <typename Proc>
static Proc ProcAddress(HMODULE module, const char* name) {
  // The step through void* keeps compilers from warning about a cast between unrelated function
  // pointer types.
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Copies char by char without decoding, so only ASCII comes out right: where char is signed, byte
// 0xE9 becomes 0xFFE9.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

StandInAgentHandle::StandInAgentHandle() {
  module.reset(LoadLibraryA(PathBesideProgram("KestrixTestAgent.dll").c_str()));
  if (!module) return;
  reset = ProcAddress<StandInAgentResetProc>(module.get(), "StandInAgentReset");
  fail = ProcAddress<StandInAgentFailProc>(module.get(), "StandInAgentFail");
  journal = ProcAddress<StandInAgentJournalProc>(module.get(), "StandInAgentJournal");
  quiet = ProcAddress<StandInAgentQuietProc>(module.get(), "StandInAgentQuiet");
  duringQueueTask = ProcAddress<StandInAgentDuringQueueTaskProc>(module.get(), "StandInAgentDuringQueueTask");
  Register();
  Reset();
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
  auto proc = ProcAddress<DllRegisterServerProc>(module.get(), "DllRegisterServer");
  return proc && SUCCEEDED(proc());
}

void StandInAgentHandle::Unregister() {
  auto proc = ProcAddress<DllRegisterServerProc>(module.get(), "DllUnregisterServer");
  if (proc) proc();
}

std::wstring StandInAgentHandle::Journal() const { return journal ? journal() : L"<no agent>"; }
