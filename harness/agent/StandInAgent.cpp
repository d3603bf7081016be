// The stand-in agent: IAgent and IAgent2 with the download manager's slot
// layout; slots the component does not use answer E_NOTIMPL.
#include "harness/agent/StandInAgent.h"

#include <oleauto.h>

#include <cstdio>
#include <string>

#include "handoff/AgentInterfaces.h"

// {00329680-7353-4337-A0F5-9C19993DC76E}
static const CLSID kStandInAgentClsid = {
    0x00329680, 0x7353, 0x4337, {0xA0, 0xF5, 0x9C, 0x19, 0x99, 0x3D, 0xC7, 0x6E}};
static const wchar_t kClsidText[] = L"{00329680-7353-4337-A0F5-9C19993DC76E}";

static HMODULE gModule;
static CRITICAL_SECTION gLock;
static std::wstring gJournal;
static std::wstring gSnapshot;
static int gFailure;
static int gFailAt;
static int gQueueCalls;
static LONG gObjects;
// Set by StandInAgentQuiet: no line is made or kept, so that a long hand-off
// measures the component rather than a growing journal.
static volatile LONG gQuiet;
static void (*gDuringQueueTask)(void*);
static void* gDuringQueueTaskContext;

static void Journal(const std::wstring& line) {
  if (gQuiet) return;
  EnterCriticalSection(&gLock);
  gJournal += line;
  gJournal += L"\n";
  LeaveCriticalSection(&gLock);
  char path[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("KESTRIX_AGENT_JOURNAL", path, sizeof path);
  if (n == 0 || n >= sizeof path) return;
  int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return;
  std::string utf8(size_t(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, &utf8[0], bytes, nullptr, nullptr);
  FILE* file = fopen(path, "ab");
  if (!file) return;
  fprintf(file, "%s\n", utf8.c_str());
  fclose(file);
}

// KESTRIX_AGENT_REFUSE_CREATE set: the factory refuses as kAgentFailCreate
// makes it, for a test whose agent is created in another process.
static bool CreationRefusedByEnvironment() {
  char value[8];
  DWORD n = GetEnvironmentVariableA("KESTRIX_AGENT_REFUSE_CREATE", value, sizeof value);
  return n > 0 && n < sizeof value;
}

static std::wstring Describe(BSTR text) {
  if (!text) return L"null";
  UINT length = SysStringLen(text);
  return L"[" + std::to_wstring(length) + L"]" + std::wstring(text, length);
}

class StandInAgent final : public IAgent2 {
public:
  StandInAgent() { InterlockedIncrement(&gObjects); }
  ~StandInAgent() { InterlockedDecrement(&gObjects); }

  HRESULT __stdcall QueryInterface(REFIID iid, void** result) override {
    if (!result) return E_POINTER;
    *result = nullptr;
    bool agent2 = IsEqualIID(iid, kIAgent2IID);
    if (agent2 && gFailure == kAgentFailAgent2) return E_NOINTERFACE;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, kIAgentIID) && !agent2) return E_NOINTERFACE;
    *result = static_cast<IAgent2*>(this);
    AddRef();
    return S_OK;
  }
  ULONG __stdcall AddRef() override { return ULONG(InterlockedIncrement(&references)); }
  ULONG __stdcall Release() override {
    LONG left = InterlockedDecrement(&references);
    if (left == 0) {
      Journal(L"Release");
      delete this;
    }
    return ULONG(left);
  }

  HRESULT __stdcall Slot3() override { return E_NOTIMPL; }
  HRESULT __stdcall Slot4() override { return E_NOTIMPL; }
  HRESULT __stdcall Slot5() override { return E_NOTIMPL; }
  HRESULT __stdcall Slot6() override { return E_NOTIMPL; }
  HRESULT __stdcall Slot7() override { return E_NOTIMPL; }
  HRESULT __stdcall QueueTask(BSTR url, BSTR empty1, BSTR empty2, BSTR comment, BSTR referringPage, LONG a,
                              LONG b, LONG c) override {
    ++gQueueCalls;
    if (auto work = gDuringQueueTask) {
      gDuringQueueTask = nullptr;
      work(gDuringQueueTaskContext);
    }
    if (!gQuiet)
      Journal(L"QueueTask " + Describe(url) + L" " + Describe(empty1) + L" " + Describe(empty2) + L" " +
              Describe(comment) + L" " + Describe(referringPage) + L" " + std::to_wstring(a) + L" " +
              std::to_wstring(b) + L" " + std::to_wstring(c));
    if (gFailure == kAgentFailQueueTask && gQueueCalls == gFailAt) return E_FAIL;
    return S_OK;
  }
  HRESULT __stdcall Slot9() override { return E_NOTIMPL; }
  HRESULT __stdcall EndIncompleteBatch() override {
    Journal(L"EndIncompleteBatch");
    return gFailure == kAgentFailEndIncomplete ? E_FAIL : S_OK;
  }
  HRESULT __stdcall Slot11() override { return E_NOTIMPL; }
  HRESULT __stdcall Slot12() override { return E_NOTIMPL; }
  HRESULT __stdcall Slot13() override { return E_NOTIMPL; }
  HRESULT __stdcall Slot14() override { return E_NOTIMPL; }
  HRESULT __stdcall CommitBatch(LONG commit, LONG* result) override {
    Journal(L"CommitBatch " + std::to_wstring(commit) + (result ? L"" : L" null"));
    if (result) *result = 1;
    return gFailure == kAgentFailCommit ? E_FAIL : S_OK;
  }

private:
  LONG references = 1;
};

class StandInFactory final : public IClassFactory {
public:
  HRESULT __stdcall QueryInterface(REFIID iid, void** result) override {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) return E_NOINTERFACE;
    *result = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  ULONG __stdcall AddRef() override { return 2; }
  ULONG __stdcall Release() override { return 1; }
  HRESULT __stdcall CreateInstance(IUnknown* outer, REFIID iid, void** result) override {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (gFailure == kAgentFailCreate || CreationRefusedByEnvironment()) return E_FAIL;
    StandInAgent* agent = new StandInAgent();
    Journal(L"Create");
    HRESULT hr = agent->QueryInterface(iid, result);
    agent->Release();
    return hr;
  }
  HRESULT __stdcall LockServer(BOOL) override { return S_OK; }
};

static StandInFactory gFactory;

// The failure that KESTRIX_AGENT_FAIL names, if any.
static void FailFromEnvironment() {
  char text[32];
  DWORD n = GetEnvironmentVariableA(kStandInAgentFailVariable, text, sizeof text);
  if (n == 0 || n >= sizeof text) return;
  int failure = 0;
  int k = 0;
  if (sscanf(text, "%d,%d", &failure, &k) < 1) return;
  gFailure = failure;
  gFailAt = k;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    gModule = instance;
    InitializeCriticalSection(&gLock);
    FailFromEnvironment();
  }
  return TRUE;
}

extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID clsid, REFIID iid, void** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!IsEqualCLSID(clsid, kStandInAgentClsid)) return CLASS_E_CLASSNOTAVAILABLE;
  return gFactory.QueryInterface(iid, result);
}

extern "C" HRESULT __stdcall DllCanUnloadNow() { return gObjects == 0 ? S_OK : S_FALSE; }

static bool SetKeyValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY handle;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr))
    return false;
  LONG rc = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           DWORD((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  return rc == ERROR_SUCCESS;
}

// Under HKLM\Software\Classes: Wine does not merge the per-user classes.
extern "C" HRESULT __stdcall DllRegisterServer() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(gModule, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return E_FAIL;
  std::wstring classes = L"Software\\Classes\\";
  std::wstring clsidKey = classes + L"CLSID\\" + kClsidText;
  bool ok = SetKeyValue(classes + kAgentProgId, nullptr, L"Kestrix stand-in agent") &&
            SetKeyValue(classes + kAgentProgId + L"\\CLSID", nullptr, kClsidText) &&
            SetKeyValue(clsidKey, nullptr, L"Kestrix stand-in agent") &&
            SetKeyValue(clsidKey + L"\\InprocServer32", nullptr, path) &&
            SetKeyValue(clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment") &&
            SetKeyValue(clsidKey + L"\\ProgID", nullptr, kAgentProgId);
  return ok ? S_OK : E_FAIL;
}

extern "C" HRESULT __stdcall DllUnregisterServer() {
  std::wstring classes = L"Software\\Classes\\";
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, (classes + kAgentProgId).c_str());
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, (classes + L"CLSID\\" + kClsidText).c_str());
  return S_OK;
}

extern "C" void StandInAgentReset() {
  EnterCriticalSection(&gLock);
  gJournal.clear();
  gFailure = kAgentFailNone;
  gFailAt = 0;
  gQueueCalls = 0;
  gQuiet = 0;
  gDuringQueueTask = nullptr;
  gDuringQueueTaskContext = nullptr;
  LeaveCriticalSection(&gLock);
}

extern "C" void StandInAgentDuringQueueTask(void (*work)(void*), void* context) {
  gDuringQueueTaskContext = context;
  gDuringQueueTask = work;
}

extern "C" void StandInAgentQuiet(int quiet) {
  gQuiet = quiet ? 1 : 0;
  EnterCriticalSection(&gLock);
  if (quiet) std::wstring().swap(gJournal);
  LeaveCriticalSection(&gLock);
}

extern "C" void StandInAgentFail(int failure, int k) {
  gFailure = failure;
  gFailAt = k;
  gQueueCalls = 0;
}

extern "C" const wchar_t* StandInAgentJournal() {
  EnterCriticalSection(&gLock);
  gSnapshot = gJournal;
  LeaveCriticalSection(&gLock);
  return gSnapshot.c_str();
}
