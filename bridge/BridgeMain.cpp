// KestrixBridge.exe: the native messaging host through which the browser
// extension drives KestrixComponent.dll (bridge/Request.h gives the
// messages, bridge/Launch.h the arguments). While serving, standard output
// carries answers only; everything else goes to standard error, which the
// browser shows in its console.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bridge/BridgeServer.h"
#include "bridge/ComponentTarget.h"
#include "bridge/ConsoleText.h"
#include "bridge/HostCheck.h"
#include "bridge/HostRegistration.h"
#include "bridge/Launch.h"

namespace {

constexpr int kExitRefused = 2;
constexpr int kExitRegistrationFailed = 1;
constexpr int kExitCheckFailed = 1;

int ServeComponent() {
  // An apartment: the agent the component hands links to is an apartment server.
  HRESULT com = CoInitialize(nullptr);
  if (FAILED(com)) fprintf(stderr, "KestrixBridge: COM is not available (0x%08lX)\n", long(com));
  int result = kServedToEnd;
  {
    ComponentTarget target;
    bool loaded = target.Load();
    if (!loaded) WriteLine(STD_ERROR_HANDLE, "KestrixBridge: " + target.LoadError());
    result = Serve(target);
    if (result == kOutputClosed) fprintf(stderr, "KestrixBridge: an answer could not be written; ending\n");
    if (result == kServeNotStarted) fprintf(stderr, "KestrixBridge: no window or thread to serve with\n");
    if (loaded) {
      uint32_t left = target.Release();
      if (left == 0)
        fprintf(stderr, "KestrixBridge: input ended; the component was released and destroyed\n");
      else
        fprintf(stderr, "KestrixBridge: the component keeps %u references after its release\n",
                unsigned(left));
    }
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}

int Register(bool add) {
  std::string report;
  bool ok = add ? RegisterHost(&report) : UnregisterHost(&report);
  // The report names paths, in UTF-8.
  WriteLine(ok ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, report);
  return ok ? 0 : kExitRegistrationFailed;
}

// One line a finding on standard output; 0 only when every one holds.
int Check() {
  HRESULT com = CoInitialize(nullptr);
  std::vector<HostFinding> findings = CheckHost(nullptr);
  if (SUCCEEDED(com)) CoUninitialize();
  std::string report = CheckReport(findings);
  if (!report.empty()) report.pop_back();  // WriteLine ends the last line
  WriteLine(STD_OUTPUT_HANDLE, report);
  return AllHold(findings) ? 0 : kExitCheckFailed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    std::string argument;
    if (!Utf16ToUtf8(argv[i], &argument)) argument = "?";
    arguments.push_back(argument);
  }
  Launch launch = ReadArguments(arguments);
  switch (launch.mode) {
    case LaunchMode::kServe:
      return ServeComponent();
    case LaunchMode::kRegister:
      return Register(true);
    case LaunchMode::kUnregister:
      return Register(false);
    case LaunchMode::kCheck:
      return Check();
    case LaunchMode::kRefuse:
      break;
  }
  fprintf(stderr, "KestrixBridge: %s\n", launch.reason.c_str());
  return kExitRefused;
}
