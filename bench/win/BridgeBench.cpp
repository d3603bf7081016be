// The bridge's overhead: a check message through KestrixBridge.exe's pipes,
// read, decoded and handled there, and its answer read back, beside
// CheckElement alone on the same markup, in this process, through the same
// host and DLL. "Show" is 0, so that arming shows nothing. Also the parts of
// the overhead: carrying the bytes there and back (a hide message, or 64 KiB
// refused at their first byte: pipes and the hand-off to the bridge's main
// thread) and the decoding and UTF-16 conversion of the message, measured
// here; and the same frame sent back by a child that only echoes it, the
// cost of Wine's pipes alone. Run under Wine by
// tools/bench.
#include <windows.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/win/SampleMarkup.h"
#include "bench/win/Sampling.h"
#include "bridge/Framing.h"
#include "bridge/Request.h"
#include "bridge/TextConversion.h"
#include "harness/BridgeProcess.h"
#include "harness/HostFixtures.h"
#include "harness/InstallTree.h"
#include "host/ScriptedInterface.h"
#include "host/XpcomHost.h"

namespace {

// Each sample a batch of at least 300 us; about 1.5 s a case.
constexpr SamplingPlan kPlan = {300e-6, 1.5, 31, 401};

const char kRules[] =
    "[Files]\r\nPageIncludeOne=\"site.example\"\r\nLinkIncludeOne=\"files.example\"\r\n"
    "ShowPosition=\"12,-3\"\r\n";

bool gFailed = false;

// One round trip: the message out, its answer back.
std::function<void()> RoundTrip(BridgeProcess& bridge, const std::string& frame, const std::string& answer) {
  return [&bridge, frame, answer] {
    if (!bridge.Send(frame) || bridge.ReadAnswer(INFINITE) != answer) gFailed = true;
  };
}

std::u16string Utf16(const std::string& utf8) {
  int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::u16string text(size_t(units > 0 ? units : 0), u'\0');
  if (units > 0)
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), reinterpret_cast<wchar_t*>(&text[0]),
                        units);
  return text;
}

// The program again as a child that sends back every byte it reads: what
// Wine's pipes cost between two processes, with no bridge between.
int Echo() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  std::vector<char> buffer(1 << 20);
  for (;;) {
    DWORD got = 0, wrote = 0;
    if (!ReadFile(input, buffer.data(), DWORD(buffer.size()), &got, nullptr) || got == 0) return 0;
    if (!WriteFile(output, buffer.data(), got, &wrote, nullptr)) return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "--echo") == 0) return Echo();
  setvbuf(stdout, nullptr, _IOFBF, 1 << 16);

  ComApartment apartment;
  InstallTree install;
  install.WriteStandardFiles(0, 500);
  if (!install.Write("Program\\SpecialSite.ini", kRules) || !install.PointRegistryHere()) {
    fprintf(stderr, "bridge_bench: no install\n");
    return 1;
  }
  XpcomHost host(PathBesideProgram(kXpcomLibraryFile));
  void* place = nullptr;
  if (host.LoadComponentLibrary(PathBesideProgram("KestrixComponent.dll")) != NS_OK ||
      host.RegisterSelf() != NS_OK ||
      host.CreateInstanceByContractID(kScriptedKestrixComponentContractID, nullptr,
                                      kScriptedKestrixComponentIID, &place) != NS_OK) {
    fprintf(stderr, "bridge_bench: KestrixComponent.dll did not load\n");
    return 1;
  }
  auto* component = static_cast<ScriptedKestrixComponent*>(place);

  BridgeProcess bridge;
  if (!bridge.Start(PathBesideProgram(kBridgeProgramFile)) ||
      !bridge.SendRequest(R"({"op":"hide","id":1})") || bridge.ReadAnswer() != R"({"id":1,"ok":true})") {
    fprintf(stderr, "bridge_bench: KestrixBridge.exe does not answer\n");
    return 1;
  }
  BridgeProcess echo;
  if (!echo.Start(PathBesideProgram("bridge_bench.exe"), "--echo")) {
    fprintf(stderr, "bridge_bench: no echo child\n");
    return 1;
  }

  printf(
      "\nA check through KestrixBridge.exe (message out, answer back) against CheckElement alone "
      "in-process\n");
  printf("Per call; x: bridge to CheckElement, medians\n");
  printf("%-26s %11s %11s %11s %11s %7s %11s %11s %11s %11s\n", "markup", "bridge best", "bridge med",
         "check best", "check med", "x med", "decode med", "UTF-16 med", "carry med", "echo med");

  // Carrying the bytes, there and back: a message without markup, and one of
  // 64 KiB that is refused at its first byte.
  Timing hideTrip, carry64, unused;
  std::string hideFrame = FrameMessage(R"({"op":"hide","id":1})");
  MeasureBeside(
      kPlan, RoundTrip(bridge, hideFrame, R"({"id":1,"ok":true})"), [] {}, &hideTrip, &unused);
  std::string refused = FrameMessage("x" + std::string((64u << 10) + 100, 'y'));
  MeasureBeside(
      kPlan, RoundTrip(bridge, refused, R"({"id":null,"ok":false,"error":"message is not JSON"})"), [] {},
      &carry64, &unused);

  double ratio64 = 0;
  for (bool anchor : {true, false}) {
    for (size_t bytes : {size_t(200), size_t(64) << 10}) {
      std::string markup = MakeMarkup(anchor ? kAdmitted : kPlain, bytes);
      nlohmann::json message = {{"op", "check"}, {"id", 7}, {"page", kPage}, {"markup", markup}};
      std::string payload = message.dump();
      std::string frame = FrameMessage(payload);
      HostString page(Utf16(kPage));
      HostString element(Utf16(markup));

      Timing throughBridge, alone, decode, widen, echoed, unusedBaseline;
      std::wstring wide;  // its room kept between calls, as the bridge keeps it
      MeasureBeside(
          kPlan, RoundTrip(echo, frame, payload), [] {}, &echoed, &unusedBaseline);
      MeasureBeside(
          kPlan, RoundTrip(bridge, frame, R"({"id":7,"ok":true})"),
          [&] { component->CheckElement(page, element); }, &throughBridge, &alone);
      // What the bridge adds in its own process: the message decoded, the markup made UTF-16.
      MeasureBeside(
          kPlan,
          [&] {
            DecodedRequest decoded = DecodeRequest(payload);
            if (!decoded.error.empty() || decoded.request.markup.size() != bytes) gFailed = true;
          },
          [&] {
            if (!Utf8ToUtf16(markup, &wide) || wide.size() != bytes) gFailed = true;
          },
          &decode, &widen);
      double ratio = throughBridge.median / alone.median;
      if (anchor && bytes > 200) ratio64 = ratio;
      std::string name = std::string(anchor ? "anchor, admitted" : "plain element") + ", " +
                         (bytes > 200 ? "64 KiB" : "200 B");
      printf("%-26s %11s %11s %11s %11s %7.2f %11s %11s %11s %11s\n", name.c_str(),
             TimeText(throughBridge.best, 1).c_str(), TimeText(throughBridge.median, 1).c_str(),
             TimeText(alone.best, 1).c_str(), TimeText(alone.median, 1).c_str(), ratio,
             TimeText(decode.median, 1).c_str(), TimeText(widen.median, 1).c_str(),
             TimeText(bytes > 200 ? carry64.median : hideTrip.median, 1).c_str(),
             TimeText(echoed.median, 1).c_str());
      fflush(stdout);
      component->HideFloatBar();
    }
  }
  printf("\nTarget: a 64 KiB admitted anchor through the bridge at most 2x CheckElement alone: %.2fx, %s\n",
         ratio64, ratio64 <= 2 ? "met" : "MISSED");

  echo.CloseInput();
  echo.WaitForExit();
  bridge.CloseInput();
  int exitCode = bridge.WaitForExit();
  component->Release();
  host.ReleaseModule();
  if (gFailed || exitCode != 0) {
    fprintf(stderr, "bridge_bench: a wrong answer, or the bridge ended with %d\n", exitCode);
    return 1;
  }
  return 0;
}
