// The soak: hours of a browser's use in one process, through the host and
// the real KestrixComponent.dll. A million element checks over admitted and
// refused anchors, media and plain markup of 100 B to 256 KiB, interleaved
// with 100,000 cycles of the bar (arm, dismiss, re-arm, show, click with the
// hand-off to the stand-in agent, the arrow's menu opened and closed,
// HideFloatBar) and 1,000 instances made and destroyed, against a site rules
// file of 200 sections. Every 10,000 steps it samples private bytes (the
// least of its readings every 1,000 steps), kernel handles, the windows of
// its thread and GDI objects; it prints them as a table, draws them as a
// PNG, and fails when any grows past its first sample by more than its
// margin, when the bar shows where or when it should not, or when a step
// makes no progress for a minute.
// usage: kestrix_soak.exe [--tenth | --divide N] [--out FOLDER\]
// (--tenth: each count divided by ten, as the Windows tests run it)
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "harness/HostFixtures.h"
#include "harness/InstallTree.h"
#include "harness/LanguagePack.h"
#include "harness/MessagePump.h"
#include "harness/WindowSearch.h"
#include "host/ScriptedInterface.h"
#include "host/XpcomHost.h"
#include "tools/soakhost/ProcessCounts.h"
#include "tools/soakhost/SoakPlot.h"
#include "tools/soakhost/SoakWorkload.h"

namespace {

// The full run; --tenth divides each count by ten.
constexpr uint64_t kCheckSteps = 1000000;
constexpr uint64_t kBarCycles = 100000;
constexpr uint64_t kInstanceCycles = 1000;
constexpr uint64_t kSampleEvery = 10000;
// Private bytes are read this often; a sample holds the least reading since
// the sample before. Wine's heap keeps a freed block's memory for a while,
// which that leaves out; memory that leaks stays in every reading.
constexpr uint64_t kPrivateReadEvery = 1000;
// The bar's delay: the shortest the multimedia timer accepts.
constexpr int kDelayMs = 1;
// Every this many cycles, elements that must not arm are checked for it.
constexpr uint64_t kQuietCheckEvery = 100;
constexpr DWORD kShowTimeoutMs = 5000;
constexpr DWORD kQuietWaitMs = 30;
constexpr DWORD kHangSeconds = 60;

// How far a sample may lie above the first one.
constexpr uint64_t kPrivateBytesMargin = 512u << 10;
constexpr uint32_t kHandlesMargin = 2;
constexpr uint32_t kWindowsMargin = 0;
constexpr uint32_t kGdiObjectsMargin = 2;

constexpr int kBarWidth = 60, kBarHeight = 24;
constexpr int kArrowX = kBarWidth - 3, kMainAreaX = 10;
const POINT kPointer = {200, 150};  // in the browser's client area
constexpr UINT kEndMenuMessage = WM_APP + 20;

int menusSeen = 0;

BOOL CALLBACK FindVisibleMenu(HWND window, LPARAM found) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  if (strcmp(name, "#32768") != 0 || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

// The stand-in browser; inside the arrow's menu loop it sees the menu open
// and closes it.
LRESULT CALLBACK BrowserProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kEndMenuMessage) {
    bool open = false;
    EnumThreadWindows(GetCurrentThreadId(), FindVisibleMenu, reinterpret_cast<LPARAM>(&open));
    if (open) ++menusSeen;
    EndMenu();
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeBrowser() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = BrowserProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = "KestrixSoakBrowser";
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, windowClass.lpszClassName, "soak", WS_POPUP | WS_VISIBLE, 100, 100, 480, 320,
                         nullptr, nullptr, windowClass.hInstance, nullptr);
}

// The bar once it shows, within timeoutMs.
HWND PumpUntilShown(HWND browser, DWORD timeoutMs) {
  HWND bar = nullptr;
  PumpUntil([&] { return (bar = FindVisibleChildDialog(browser)) != nullptr; }, timeoutMs);
  return bar;
}

double Seconds(LARGE_INTEGER since) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return double(now.QuadPart - since.QuadPart) / double(frequency.QuadPart);
}

struct Sample {
  uint64_t step;
  double seconds;
  ProcessCounts counts;  // privateBytes: the least reading since the sample before
  uint64_t privateBytesNow;
};

enum StepKind { kCheckStep, kCycleStep, kInstanceStep };
const char* const kStepNames[] = {"element check", "bar cycle", "instance made and destroyed"};

// Steps in blocks of 1,101: ten element checks then a bar cycle, a hundred
// times over, then an instance made and destroyed.
constexpr uint64_t kBlock = 1101;
StepKind KindOf(uint64_t step) {
  uint64_t j = step % kBlock;
  if (j == kBlock - 1) return kInstanceStep;
  return j % 11 == 10 ? kCycleStep : kCheckStep;
}

class Soak {
public:
  Soak(XpcomHost& host, StandInAgentHandle& agent, HWND browser)
      : host(host), agent(agent), browser(browser) {
    for (int kind = 0; kind < kMarkupKinds; ++kind)
      for (size_t size : kMarkupSizes)
        markups[kind].push_back(HostString(Wide(SoakMarkup(MarkupKind(kind), size))));
  }
  ~Soak() {
    if (component) component->Release();
    component = nullptr;
  }

  bool MakeInstance() {
    void* place = nullptr;
    nsresult rv = host.CreateInstanceByContractID(kScriptedKestrixComponentContractID, nullptr,
                                                  kScriptedKestrixComponentIID, &place);
    component = static_cast<ScriptedKestrixComponent*>(place);
    return Expect(rv == NS_OK && component, "the host made no instance");
  }

  // One step of the schedule; false, with the reason printed, on a fault.
  bool Step(uint64_t step) {
    StepKind kind = KindOf(step);
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    bool ok = kind == kCheckStep ? CheckStep() : kind == kCycleStep ? BarCycle() : InstanceCycle();
    secondsIn[kind] += Seconds(start);
    return ok;
  }

  // The same few calls before every sample: the largest markup of each kind
  // and a dismiss, so that the heap stands alike at each.
  void Settle() {
    for (int kind = 0; kind < kMarkupKinds; ++kind) component->CheckElement(page, markups[kind].back());
    component->HideFloatBar();
    PumpMessages();
  }

  uint64_t checks = 0, cycles = 0, instances = 0, quietChecks = 0;
  double secondsIn[3] = {};  // by StepKind

private:
  bool Expect(bool condition, const char* what) {
    if (!condition) printf("soak: %s\n", what);
    return condition;
  }

  uint32_t Random() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  }

  bool CheckStep() {
    const HostString& markup = markups[Random() % kMarkupKinds][Random() % kMarkupSizeCount];
    component->CheckElement(page, markup);
    ++checks;
    return true;
  }

  bool ShownAt(HWND bar, int offsetX, int offsetY) {
    RECT rect;
    GetWindowRect(bar, &rect);
    POINT corner = {rect.left, rect.top};
    ScreenToClient(browser, &corner);
    return GetParent(bar) == browser && corner.x == kPointer.x + offsetX && corner.y == kPointer.y + offsetY;
  }

  void Click(HWND bar, int x) {
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, kBarHeight / 2));
    SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(x, kBarHeight / 2));
  }

  bool BarCycle() {
    bool anchor = cycles % 2 == 0;
    const HostString& offered = markups[anchor ? kAdmittedAnchor : kMediaElement][0];
    // Arm, dismiss, arm again: only the second arming may show.
    component->CheckElement(page, markups[kAdmittedAnchor][0]);
    component->HideFloatBar();
    component->CheckElement(page, offered);
    HWND bar = PumpUntilShown(browser, kShowTimeoutMs);
    if (!Expect(bar != nullptr, "the bar did not show")) return false;
    if (!Expect(anchor ? ShownAt(bar, kAdmittedOffsetX, kAdmittedOffsetY)
                       : ShownAt(bar, kMediaOffset, kMediaOffset),
                "the bar showed away from the pointer and its offsets"))
      return false;

    // The click hands the offered link over and hides the bar.
    agent.Reset();
    Click(bar, kMainAreaX);
    std::wstring journal = agent.Journal();
    std::wstring queued = L"QueueTask [" + std::to_wstring(strlen(anchor ? kAdmittedLink : kMediaLink)) +
                          L"]" + Wide16(anchor ? kAdmittedLink : kMediaLink) + L" ";
    if (!Expect(journal.compare(0, 7, L"Create\n") == 0 && journal.find(queued) == 7 &&
                    journal.find(L"\nCommitBatch 0\nRelease\n") != std::wstring::npos,
                "the click did not hand the offered link over"))
      return false;
    if (!Expect(!FindVisibleChildDialog(browser), "the bar stayed after its click")) return false;

    // The arrow's menu opens and closes; the bar stays.
    component->CheckElement(page, markups[kMediaElement][0]);
    bar = PumpUntilShown(browser, kShowTimeoutMs);
    if (!Expect(bar != nullptr, "the bar did not show again")) return false;
    int seen = menusSeen;
    PostMessageA(browser, kEndMenuMessage, 0, 0);
    Click(bar, kArrowX);  // returns when the menu closes
    if (!Expect(menusSeen == seen + 1, "the arrow opened no menu")) return false;
    if (!Expect(FindVisibleChildDialog(browser) == bar, "the bar went with its menu")) return false;

    component->HideFloatBar();
    if (!Expect(!FindVisibleChildDialog(browser), "HideFloatBar left the bar")) return false;
    ++cycles;
    if (cycles % kQuietCheckEvery == 0) return QuietCheck();
    return true;
  }

  // Elements that neither path takes arm nothing, and a dismissed delay never shows.
  bool QuietCheck() {
    component->CheckElement(page, markups[kRefusedAnchor][0]);
    component->CheckElement(page, markups[kPlainElement][Random() % kMarkupSizeCount]);
    component->CheckElement(page, markups[kMediaElement][0]);
    component->HideFloatBar();
    PumpFor(kQuietWaitMs);
    ++quietChecks;
    return Expect(!FindVisibleChildDialog(browser), "the bar showed for an element that must not arm it");
  }

  // A pending delay at destruction never shows, on no object.
  bool InstanceCycle() {
    component->CheckElement(page, markups[kAdmittedAnchor][0]);
    uint32_t left = component->Release();
    component = nullptr;
    if (!Expect(left == 0, "the last release did not destroy the instance")) return false;
    if (!MakeInstance()) return false;
    PumpFor(2);
    ++instances;
    return Expect(!FindVisibleChildDialog(browser), "a destroyed instance's bar showed");
  }

  static std::wstring Wide16(const char* ascii) { return std::wstring(ascii, ascii + strlen(ascii)); }

  XpcomHost& host;
  StandInAgentHandle& agent;
  HWND browser;
  ScriptedKestrixComponent* component = nullptr;
  HostString page{Wide(kSoakPage)};
  std::vector<HostString> markups[kMarkupKinds];
  uint32_t seed = 20240601;
};

void PrintHeader() {
  printf("%7s %9s %9s %13s %10s %8s %8s %12s\n", "sample", "step", "seconds", "private KiB", "(at step)",
         "handles", "windows", "GDI objects");
}

// Printed as it is taken, so that a long run shows how it goes.
void Record(std::vector<Sample>& samples, const Sample& s) {
  printf("%7zu %9llu %9.1f %13llu %10llu %8u %8u %12u\n", samples.size(), (unsigned long long)s.step,
         s.seconds, (unsigned long long)(s.counts.privateBytes / 1024),
         (unsigned long long)(s.privateBytesNow / 1024), s.counts.handles, s.counts.windows,
         s.counts.gdiObjects);
  samples.push_back(s);
}

// The counts now, with the least private bytes read since the sample before.
Sample TakeSample(const ProcessCounter& counter, DWORD thread, uint64_t step, double seconds,
                  uint64_t* leastPrivateBytes) {
  Sample sample = {step, seconds, counter.Take(thread), 0};
  sample.privateBytesNow = sample.counts.privateBytes;
  if (*leastPrivateBytes < sample.counts.privateBytes) sample.counts.privateBytes = *leastPrivateBytes;
  *leastPrivateBytes = UINT64_MAX;
  return sample;
}

bool Judge(const char* name, const std::vector<double>& values, double margin) {
  double first = values.front(), peak = values.front();
  for (double value : values) peak = value > peak ? value : peak;
  bool within = peak <= first + margin;
  printf("%-12s first %10.0f  last %10.0f  peak %10.0f  margin +%.0f: %s\n", name, first, values.back(), peak,
         margin, within ? "within" : "EXCEEDED");
  return within;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  uint64_t divisor = 1;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--tenth") == 0) {
      divisor = 10;
    } else if (strcmp(argv[i], "--divide") == 0 && i + 1 < argc && atoi(argv[i + 1]) >= 1) {
      divisor = uint64_t(atoi(argv[++i]));
    } else if (strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      out = argv[++i];
      if (out.empty() || out.back() != '\\') out += '\\';
    } else {
      printf("usage: kestrix_soak [--tenth | --divide N] [--out FOLDER\\]\n");
      return 2;
    }
  }
  if (out.empty()) out = ProgramFolder() + (divisor == 1 ? "..\\soak\\" : "..\\soak-tenth\\");
  const uint64_t checks = kCheckSteps / divisor, cycles = kBarCycles / divisor,
                 instances = kInstanceCycles / divisor;
  const uint64_t steps = checks + cycles + instances;
  CreateDirectoryA(out.c_str(), nullptr);

  ProcessCounter counter;
  if (!counter.Choose()) {
    printf("soak: a count has no working way here\n");
    return 1;
  }

  InstallTree install;
  install.WriteStandardFiles(1, kDelayMs);
  WriteStandardLanguagePack(install, kBarWidth, kBarHeight);
  install.Write("Program\\SpecialSite.ini", SoakRulesFile());
  if (!install.PointRegistryHere()) {
    printf("soak: cannot point the registry at %s\n", install.Root().c_str());
    return 1;
  }
  ComApartment apartment;
  StandInAgentHandle agent;
  if (!agent.Loaded() || !agent.Register()) {
    printf("soak: no stand-in agent\n");
    return 1;
  }
  HWND browser = MakeBrowser();
  if (!browser) {
    printf("soak: no browser window (no display?)\n");
    return 1;
  }
  POINT pointer = kPointer;
  ClientToScreen(browser, &pointer);
  SetCursorPos(pointer.x, pointer.y);
  PumpFor(50);

  XpcomHost host(PathBesideProgram(kXpcomLibraryFile));
  if (host.LoadComponentLibrary(PathBesideProgram("KestrixComponent.dll")) != NS_OK ||
      host.RegisterSelf() != NS_OK) {
    printf("soak: the host cannot load and register KestrixComponent.dll\n");
    return 1;
  }

  printf("soak: %llu element checks, %llu bar cycles, %llu instances made and destroyed, in %llu steps;\n",
         (unsigned long long)checks, (unsigned long long)cycles, (unsigned long long)instances,
         (unsigned long long)steps);
  printf("      markup of 100 B to 256 KiB, %d rule sections, Delay %d ms; a sample every %llu steps\n",
         kRuleSections, kDelayMs, (unsigned long long)kSampleEvery);
  const CountMethods& methods = counter.Methods();
  printf(
      "private bytes: %s;\n               read every %llu steps after the same settling calls, a sample "
      "holds the least since the one before\n",
      methods.privateBytes, (unsigned long long)kPrivateReadEvery);
  printf("handles:       %s\nwindows:       %s\nGDI objects:   %s\n", methods.handles, methods.windows,
         methods.gdiObjects);

  std::atomic<uint64_t> progress{0};
  std::atomic<bool> finished{false};
  const DWORD mainThread = GetCurrentThreadId();
  std::thread watchdog([&] {
    uint64_t seen = progress.load();
    DWORD still = 0;
    while (!finished) {
      Sleep(1000);
      uint64_t now = progress.load();
      still = now == seen ? still + 1 : 0;
      seen = now;
      if (still >= kHangSeconds) {
        printf("soak: FAILED: schedule step %llu (%s) made no progress for %lu s\n", (unsigned long long)now,
               kStepNames[KindOf(now)], (unsigned long)kHangSeconds);
        ExitProcess(3);
      }
    }
  });

  std::vector<Sample> samples;
  bool ok = true;
  {
    Soak soak(host, agent, browser);
    ok = soak.MakeInstance();
    // Steps are counted through the schedule; the first sample interval is
    // a warm-up, so that what first uses make once is in the first sample.
    auto run = [&](uint64_t step) {
      progress = step;
      if (soak.Step(step)) return true;
      printf("soak: FAILED at schedule step %llu (%s)\n", (unsigned long long)step, kStepNames[KindOf(step)]);
      return false;
    };
    for (uint64_t step = 0; ok && step < kSampleEvery; ++step) ok = run(step);
    for (double& seconds : soak.secondsIn) seconds = 0;
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    uint64_t doneChecks = soak.checks, doneCycles = soak.cycles, doneInstances = soak.instances,
             doneQuiet = soak.quietChecks;
    soak.Settle();
    PrintHeader();
    uint64_t leastPrivateBytes = UINT64_MAX;
    Record(samples, TakeSample(counter, mainThread, 0, 0.0, &leastPrivateBytes));
    for (uint64_t step = 0; ok && step < steps; ++step) {
      ok = run(kSampleEvery + step);
      if (!ok) break;
      bool sample = (step + 1) % kSampleEvery == 0 || step + 1 == steps;
      if (!sample && (step + 1) % kPrivateReadEvery != 0) continue;
      soak.Settle();
      uint64_t now = counter.PrivateBytes();
      if (now < leastPrivateBytes) leastPrivateBytes = now;
      if (sample)
        Record(samples, TakeSample(counter, mainThread, step + 1, Seconds(start), &leastPrivateBytes));
    }
    printf("done: %llu element checks, %llu bar cycles (%llu quiet checks), %llu instances, in %.1f s\n",
           (unsigned long long)(soak.checks - doneChecks), (unsigned long long)(soak.cycles - doneCycles),
           (unsigned long long)(soak.quietChecks - doneQuiet),
           (unsigned long long)(soak.instances - doneInstances), Seconds(start));
    printf("      time in element checks %.1f s, bar cycles %.1f s, instances %.1f s, the rest sampling\n",
           soak.secondsIn[kCheckStep], soak.secondsIn[kCycleStep], soak.secondsIn[kInstanceStep]);
  }
  finished = true;
  watchdog.join();

  std::vector<uint64_t> sampleSteps;
  std::vector<double> privateKiB, handles, windows, gdi;
  for (const Sample& s : samples) {
    sampleSteps.push_back(s.step);
    privateKiB.push_back(double(s.counts.privateBytes / 1024));
    handles.push_back(s.counts.handles);
    windows.push_back(s.counts.windows);
    gdi.push_back(s.counts.gdiObjects);
  }
  bool flat = Judge("private KiB", privateKiB, double(kPrivateBytesMargin / 1024));
  flat = Judge("handles", handles, kHandlesMargin) && flat;
  flat = Judge("windows", windows, kWindowsMargin) && flat;
  flat = Judge("GDI objects", gdi, kGdiObjectsMargin) && flat;

  std::string plot = out + "soak-plot.png";
  std::vector<PlotSeries> series = {
      {"private bytes, KiB (least since the sample before)", privateKiB,
       privateKiB.front() + double(kPrivateBytesMargin / 1024)},
      {"kernel handles", handles, handles.front() + kHandlesMargin},
      {"windows of the thread", windows, windows.front() + kWindowsMargin},
      {"GDI objects", gdi, gdi.front() + kGdiObjectsMargin},
  };
  if (WritePlot(plot, sampleSteps, series)) {
    char full[MAX_PATH];
    GetFullPathNameA(plot.c_str(), MAX_PATH, full, nullptr);
    printf("plot: %s\n", full);
  }
  DestroyWindow(browser);
  bool passed = ok && flat;
  printf("soak: %s\n", passed ? "passed" : "FAILED");
  return passed ? 0 : 1;
}
