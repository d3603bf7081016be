// Control of the stand-in download manager agent (KestrixTestAgent.dll), a
// real in-process COM server registered as "KestrixAgent.Agent". It journals
// every call and can be told to fail (in another process: the environment
// variable KESTRIX_AGENT_REFUSE_CREATE set to a short value refuses creation).
#pragma once

#include <windows.h>

enum StandInAgentFailure {
  kAgentFailNone = 0,
  kAgentFailCreate = 1,         // the class factory refuses to create
  kAgentFailAgent2 = 2,         // QueryInterface for IAgent2 refused
  kAgentFailQueueTask = 3,      // QueueTask fails at its k-th call (from 1)
  kAgentFailCommit = 4,         // CommitBatch fails
  kAgentFailEndIncomplete = 5,  // EndIncompleteBatch fails
};

// A process that cannot call StandInAgentFail (the bridge, started by a
// test) gets a failure from its environment: KESTRIX_AGENT_FAIL set to
// "failure" or "failure,k" when the agent's library is loaded.
constexpr char kStandInAgentFailVariable[] = "KESTRIX_AGENT_FAIL";

// Journal lines, one per event:
//   Create
//   QueueTask <url> <empty1> <empty2> <comment> <page> 1 0 5
//   CommitBatch 1 | EndIncompleteBatch
//   Release                 (the last reference went)
// where each BSTR is "null" or "[length]text".
extern "C" {
void StandInAgentReset();
void StandInAgentFail(int failure, int k);
const wchar_t* StandInAgentJournal();
// Non-zero: the journal is dropped and nothing is journalled (nor written to
// KESTRIX_AGENT_JOURNAL) until StandInAgentQuiet(0) or StandInAgentReset.
void StandInAgentQuiet(int quiet);
// Runs work(context) once, inside the next QueueTask, as a script may run
// while the hand-off waits on the agent. StandInAgentReset drops it.
void StandInAgentDuringQueueTask(void (*work)(void*), void* context);
}

typedef void (*StandInAgentResetProc)();
typedef void (*StandInAgentFailProc)(int, int);
typedef const wchar_t* (*StandInAgentJournalProc)();
typedef void (*StandInAgentQuietProc)(int);
typedef void (*StandInAgentDuringQueueTaskProc)(void (*)(void*), void*);
typedef HRESULT(__stdcall* DllRegisterServerProc)();
