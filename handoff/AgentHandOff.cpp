#include "handoff/AgentHandOff.h"

#include <cstring>

#include "base/WinOwners.h"
#include "handoff/AgentInterfaces.h"
#include "handoff/TaskList.h"

// A BSTR of an ANSI field, converted from the system code page; none on failure.
static Bstr MakeBstr(const char* text) {
  int units = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (units <= 0) return Bstr();
  Bstr result(SysAllocStringLen(nullptr, UINT(units - 1)));
  if (!result) return Bstr();
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, result.get(), units) <= 0) return Bstr();
  return result;
}

// Queues one pair; false when a string could not be made or the agent failed.
static bool QueuePair(IAgent2* agent, const char* url, const char* comment, const char* referringPage) {
  Bstr wideUrl = MakeBstr(url);
  Bstr empty1(SysAllocString(L""));
  Bstr empty2(SysAllocString(L""));
  Bstr wideComment = MakeBstr(comment);
  Bstr widePage = MakeBstr(referringPage);
  if (!wideUrl.get() || !empty1.get() || !empty2.get() || !wideComment.get() || !widePage.get()) return false;
  HRESULT hr =
      agent->QueueTask(wideUrl.get(), empty1.get(), empty2.get(), wideComment.get(), widePage.get(), 1, 0, 5);
  return SUCCEEDED(hr);
}

bool AgentHandOff(const char* taskList, bool commit) {
  if (!taskList) return false;
  CLSID agentClass;
  if (FAILED(CLSIDFromProgID(kAgentProgId, &agentClass))) return false;
  ComPtr<IAgent> agent;
  HRESULT hr = CoCreateInstance(agentClass, nullptr, CLSCTX_INPROC_SERVER, kIAgentIID, agent.putVoid());
  if (FAILED(hr) || !agent.get()) return false;
  ComPtr<IAgent2> agent2;
  hr = agent->QueryInterface(kIAgent2IID, agent2.putVoid());
  if (FAILED(hr) || !agent2.get()) return false;

  const char* cursor = taskList;
  char referringPage[kReferringPageLimit + 1];
  char count[kCountLimit + 1];
  if (!ReadField(&cursor, referringPage, kReferringPageLimit)) return false;
  if (!ReadField(&cursor, count, kCountLimit)) return false;
  int pairs = ReadCount(count);
  if (pairs <= 0) return false;

  bool complete = true;
  char url[kUrlLimit + 1];
  char comment[kCommentLimit + 1];
  for (int i = 0; i < pairs; ++i) {
    if (!ReadField(&cursor, url, kUrlLimit) || !ReadField(&cursor, comment, kCommentLimit)) {
      complete = false;
      break;
    }
    if (!QueuePair(agent2.get(), url, comment, referringPage)) return false;
  }

  if (complete) {
    LONG result = 0;
    if (FAILED(agent2->CommitBatch(commit ? 1 : 0, &result))) return false;
  } else if (FAILED(agent2->EndIncompleteBatch())) {
    return false;
  }
  // agent2 goes before agent: locals are released in reverse order.
  return complete;
}
