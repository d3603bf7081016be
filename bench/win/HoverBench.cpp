// The hover cost of CheckElement through the real KestrixComponent.dll, driven
// as a browser drives it (the host and the scripted interface), beside
// the work no element check can avoid, measured in the same run: converting the
// same markup with WideCharToMultiByte into a buffer made beforehand and one
// memchr pass over the converted bytes. Then AddTasks into the stand-in agent,
// whose journal is off, with the process's peak working set.
// Run under Wine by tools/bench; it needs the DLL, the stand-in agent and the
// host's XPCOM library beside it.
#include <windows.h>
// psapi.h needs windows.h before it.
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/win/SampleMarkup.h"
#include "bench/win/Sampling.h"
#include "elementcheck/ElementCheck.h"
#include "harness/HostFixtures.h"
#include "harness/InstallTree.h"
#include "host/ScriptedInterface.h"
#include "host/XpcomHost.h"
#include "recognition/SystemCodePage.h"
#include "siterules/SiteRuleFile.h"
#include "siterules/SiteRuleList.h"

namespace {

// Each sample a batch of at least 200 us; about 1 s a case.
constexpr SamplingPlan kPlan = {200e-6, 1.0, 15, 301};

// Two shapes of rules file. Per site, as the download manager writes them:
// each earlier section names other sites and the page turns it down. On
// every page: each earlier section holds on the page and searches the link
// before it fails. In both only the last section admits, and only links to
// files.example.
enum Shape { kPerSite, kEveryPage };
const char* const kShapeNames[] = {"per site", "every page"};

std::string RulesFile(int sections, Shape shape) {
  std::string text;
  for (int i = 0; i + 1 < sections; ++i) {
    std::string n = std::to_string(i);
    text += "[Site" + n + "]\r\n";
    if (shape == kPerSite) {
      text += "PageIncludeOne=\"site" + n + ".com/\",\"www.site" + n + ".net/\"\r\n";
    } else {
      text += "PageIncludeOne=\"site.example\",\"example.org\"\r\n";
      text += "PageExcludeOne=\"/login\",\"/account/\"\r\n";
    }
    text += "LinkIncludeOne=\"/files" + n + "/\",\".mirror" + n + ".\",\"?d=" + n + "x\"\r\n";
    text += "LinkExcludeOne=\".html\"\r\n";
    text += "ShowPosition=\"" + n + ",-3\"\r\n";
  }
  text += "[Files]\r\nPageIncludeOne=\"site.example\"\r\nLinkIncludeOne=\"files.example\"\r\n";
  text += "LinkExcludeOne=\"/ads/\"\r\nShowPosition=\"12,-3\"\r\n";
  return text;
}

volatile uintptr_t gSink;

// The floor of any element check, the conversion and one pass over its
// bytes, beside the element check of the same markup.
void MeasureCheckElement(ScriptedKestrixComponent* component, const nsAString& page,
                         const std::u16string& markup, Timing* caseTime, Timing* baselineTime) {
  HostString element(markup);
  int length = int(markup.size());
  std::vector<char> buffer(markup.size() * 2 + 1, 1);
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(markup.c_str());
  auto baseline = [&] {
    int written = WideCharToMultiByte(CP_ACP, 0, wide, length, buffer.data(), length * 2, nullptr, nullptr);
    gSink = gSink + uintptr_t(memchr(buffer.data(), '\x01', size_t(written > 0 ? written : 0)));
  };
  auto check = [&] { component->CheckElement(page, element); };
  MeasureBeside(kPlan, check, baseline, caseTime, baselineTime);
}

std::string SizeText(size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " B";
}

struct Row {
  std::string name;
  MarkupKind kind;
  size_t bytes;
  int sections;
  Shape shape;
  Timing time;
  Timing baseline;
  double Ratio() const { return time.median / baseline.median; }
};

void PrintRow(const Row& row) {
  double rate = double(row.bytes) / row.time.median / 1e6;
  printf("%-54s %11s %11s %10.1f %11s %7.2f %7.2f\n", row.name.c_str(), TimeText(row.time.best, 2).c_str(),
         TimeText(row.time.median, 2).c_str(), rate, TimeText(row.baseline.median, 2).c_str(),
         row.time.best / row.baseline.best, row.Ratio());
  fflush(stdout);
}

// The path each case claims to take, checked with the element check's own
// decision on the same text and rules, so that the table never times the
// wrong path.
bool TakesItsPath(MarkupKind kind, const std::string& markup, const std::string& rulesPath) {
  ClearSiteRules(0);
  if (!LoadSiteRulesFile(rulesPath.c_str(), NewSiteRuleSet())) return false;
  char pendingTaskList[kPendingTaskListSize];
  ElementDecision decision;
  DecideElement(SystemCodePage(), kPage, markup.c_str(), markup.size(), pendingTaskList, &decision);
  ClearSiteRules(0);
  bool armed = decision.action == ElementAction::kArm;
  switch (kind) {
    case kAdmitted:
      return decision.admitted && armed && decision.x == 12 && decision.y == -3;
    case kTurnedDown:
      return decision.anchor && !decision.admitted && !decision.media;
    case kMedia:
      return !decision.anchor && decision.media && armed &&
             strcmp(decision.mediaUrl, "http://www.site.example/clips/movie.swf?autoplay=1") == 0;
    case kPlain:
      return !decision.anchor && !decision.media;
  }
  return false;
}

// A component made by the host, with an install whose rules file has the
// given sections; "Show" is 0, so that arming shows nothing.
class ComponentUnderTest {
public:
  ComponentUnderTest(XpcomHost& host, int sections, Shape shape) {
    install.WriteStandardFiles(0, 500);
    if (sections > 0) install.Write("Program\\SpecialSite.ini", RulesFile(sections, shape));
    if (!install.PointRegistryHere()) return;
    void* place = nullptr;
    if (host.CreateInstanceByContractID(kScriptedKestrixComponentContractID, nullptr,
                                        kScriptedKestrixComponentIID, &place) != NS_OK)
      return;
    component = static_cast<ScriptedKestrixComponent*>(place);
  }
  ~ComponentUnderTest() {
    if (component) component->Release();
    component = nullptr;
  }
  ComponentUnderTest(const ComponentUnderTest&) = delete;
  ComponentUnderTest& operator=(const ComponentUnderTest&) = delete;

  ScriptedKestrixComponent* get() const { return component; }
  std::string RulesPath() const { return install.Root() + "Program\\SpecialSite.ini"; }

private:
  InstallTree install;
  ScriptedKestrixComponent* component = nullptr;
};

// timed false: the path check alone.
bool RunCase(XpcomHost& host, Row& row, bool timed) {
  ComponentUnderTest component(host, row.sections, row.shape);
  if (!component.get()) {
    fprintf(stderr, "hover_bench: no component for %s\n", row.name.c_str());
    return false;
  }
  std::string markup = MakeMarkup(row.kind, row.bytes);
  if (!TakesItsPath(row.kind, markup, component.RulesPath())) {
    fprintf(stderr, "hover_bench: %s does not take its path\n", row.name.c_str());
    return false;
  }
  if (!timed) return true;
  HostString page(Wide(kPage));
  MeasureCheckElement(component.get(), page, Wide(markup), &row.time, &row.baseline);
  component.get()->HideFloatBar();
  return true;
}

PROCESS_MEMORY_COUNTERS MemoryCounters() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters;
}

std::string TaskListText(int pairs) {
  std::string text = std::string(kPage) + "#@$@#" + std::to_string(pairs) + "#@$@#";
  char pair[160];
  for (int i = 0; i < pairs; ++i) {
    snprintf(pair, sizeof pair, "http://files.example/pub/tools/package-%05d.zip#@$@#Package %d#@$@#", i, i);
    text += pair;
  }
  return text;
}

// The agent is reached (one journalled hand-off), then quiet: a journal that
// grows with every pair would be the agent's memory, not the component's.
bool RunAddTasks(XpcomHost& host, StandInAgentHandle& agent) {
  ComponentUnderTest component(host, 0, kPerSite);
  if (!component.get()) return false;
  agent.Reset();
  component.get()->AddTasks(HostString(Wide(TaskListText(2))), HostString(u"1"));
  std::wstring journal = agent.Journal();
  if (journal.find(L"QueueTask") == std::wstring::npos ||
      journal.find(L"CommitBatch 1") == std::wstring::npos) {
    fprintf(stderr, "hover_bench: the stand-in agent was not reached\n");
    return false;
  }
  agent.Quiet(true);

  struct Size {
    int pairs;
    int calls;
  } sizes[] = {{10, 400}, {1000, 20}, {10000, 5}};
  // Every list is made before the first is handed over, so that the peak
  // counts only what the hand-offs take.
  std::vector<HostString> lists;
  std::vector<size_t> texts;
  for (const Size& size : sizes) {
    std::string text = TaskListText(size.pairs);
    texts.push_back(text.size());
    lists.emplace_back(Wide(text));
  }
  HostString commit(u"1");
  component.get()->AddTasks(lists[0], commit);
  PROCESS_MEMORY_COUNTERS before = MemoryCounters();
  size_t start = before.PeakWorkingSetSize;

  printf("\nAddTasks into the stand-in agent (journal off); before: working set %zu KiB, peak %zu KiB\n",
         size_t(before.WorkingSetSize) >> 10, start >> 10);
  printf("%8s %10s %6s %12s %12s %14s %12s\n", "pairs", "list text", "calls", "best/pair", "median/pair",
         "peak WS", "peak growth");
  for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
    std::vector<double> perPair;
    for (int c = 0; c < sizes[i].calls; ++c) {
      double begin = Now();
      component.get()->AddTasks(lists[i], commit);
      perPair.push_back((Now() - begin) / sizes[i].pairs);
    }
    std::sort(perPair.begin(), perPair.end());
    size_t peak = MemoryCounters().PeakWorkingSetSize;
    printf("%8d %6zu KiB %6d %12s %12s %10zu KiB %8zu KiB\n", sizes[i].pairs, texts[i] >> 10, sizes[i].calls,
           TimeText(perPair.front(), 2).c_str(), TimeText(perPair[perPair.size() / 2], 2).c_str(), peak >> 10,
           (peak - start) >> 10);
    fflush(stdout);
  }
  bool quiet = agent.Journal().empty();
  agent.Reset();
  if (!quiet) fprintf(stderr, "hover_bench: the agent kept a journal while quiet\n");
  return quiet;
}

// What one component holds between element checks: the private bytes of the
// process after each stage, the component's share being the difference.
bool RunHeldMemory(XpcomHost& host) {
  ComponentUnderTest component(host, 50, kEveryPage);
  if (!component.get()) return false;
  HostString page(Wide(kPage));
  std::vector<HostString> markups;
  for (size_t bytes : {size_t(200), size_t(64) << 10, size_t(1) << 20})
    markups.emplace_back(Wide(MakeMarkup(kPlain, bytes)));
  size_t start = MemoryCounters().PagefileUsage;
  printf(
      "\nMemory held between calls by one component (private bytes of the process, growth since the "
      "component was made)\n");
  auto report = [&](const char* stage) {
    printf("  %-44s %8zu KiB\n", stage, size_t(MemoryCounters().PagefileUsage - start) >> 10);
  };
  component.get()->CheckElement(page, markups[0]);
  report("after one 200 B call");
  component.get()->CheckElement(page, markups[2]);
  report("after one 1 MiB call");
  for (int call = 0; call < 300; ++call) component.get()->CheckElement(page, markups[call % 3]);
  report("after 300 more calls of 200 B, 64 KiB, 1 MiB");
  for (int call = 0; call < 3000; ++call) component.get()->CheckElement(page, markups[call % 2]);
  report("after 3,000 more calls of 200 B and 64 KiB");
  return true;
}

void PrintTargets(const std::vector<Row>& rows) {
  printf("\nTargets (medians; ratios to the baseline of the same case)\n");
  for (const Row& row : rows) {
    if (row.bytes < (64u << 10)) continue;
    // A megabyte of markup touches warm pages of the kept buffer.
    double limit = row.bytes >= (1u << 20) ? 1.5 : row.kind == kMedia || row.kind == kPlain ? 3 : 4;
    printf("  %-50s %7.2fx, at most %.1fx: %s\n", row.name.c_str(), row.Ratio(), limit,
           row.Ratio() <= limit ? "met" : "MISSED");
  }
  for (Shape shape : {kPerSite, kEveryPage}) {
    const Row* fifty = nullptr;
    const Row* thousand = nullptr;
    for (const Row& row : rows) {
      if (row.kind != kAdmitted || row.bytes != 200 || row.shape != shape) continue;
      if (row.sections == 50) fifty = &row;
      if (row.sections == 1000) thousand = &row;
    }
    if (!fifty || !thousand) continue;
    std::string name = std::string("200 B admitted anchor, 50 sections, ") + kShapeNames[shape];
    printf("  %-50s %6.2f us, under 5 us: %s\n", name.c_str(), fifty->time.median * 1e6,
           fifty->time.median < 5e-6 ? "met" : "MISSED");
    // Both against the baseline of their own run, which cancels the drift
    // of the machine's speed between the two.
    double growth = thousand->Ratio() / fifty->Ratio();
    name = std::string("1,000 sections against 50, ") + kShapeNames[shape];
    printf("  %-50s %7.2fx, at most 20x: %s\n", name.c_str(), growth, growth <= 20 ? "met" : "MISSED");
  }
}

}  // namespace

// --paths: only that every case takes the path it claims, no timing (tools/test).
int main(int argc, char** argv) {
  const bool timed = !(argc > 1 && strcmp(argv[1], "--paths") == 0);
  setvbuf(stdout, nullptr, _IOFBF, 1 << 16);

  ComApartment apartment;
  StandInAgentHandle agent;
  if (!agent.Loaded()) {
    fprintf(stderr, "hover_bench: no stand-in agent beside the program\n");
    return 1;
  }
  XpcomHost host(PathBesideProgram(kXpcomLibraryFile));
  if (host.LoadComponentLibrary(PathBesideProgram("KestrixComponent.dll")) != NS_OK ||
      host.RegisterSelf() != NS_OK) {
    fprintf(stderr, "hover_bench: KestrixComponent.dll did not load or register\n");
    return 1;
  }

  // First, while the process is small: the peak working set is for life.
  if (timed && !RunAddTasks(host, agent)) return 1;

  std::vector<Row> rows;
  for (Shape shape : {kPerSite, kEveryPage})
    for (int sections : {1, 50, 1000}) {
      if (sections == 1 && shape == kEveryPage) continue;
      std::string name = "anchor, admitted, 200 B, " + std::to_string(sections) +
                         (sections == 1 ? " section" : std::string(" sections, ") + kShapeNames[shape]);
      rows.push_back({name, kAdmitted, 200, sections, shape, {}, {}});
    }
  for (MarkupKind kind : {kAdmitted, kTurnedDown, kMedia, kPlain})
    for (size_t bytes : {size_t(200), size_t(64) << 10, size_t(1) << 20}) {
      if (kind == kAdmitted && bytes == 200) continue;
      std::string name = std::string(kKindNames[kind]) + ", " + SizeText(bytes) + ", 50 sections, every page";
      rows.push_back({name, kind, bytes, 50, kEveryPage, {}, {}});
    }

  if (!timed) {
    for (Row& row : rows)
      if (!RunCase(host, row, false)) return 1;
    printf("hover_bench: each of the %zu cases takes its path\n", rows.size());
    host.ReleaseModule();
    return 0;
  }
  printf("\nCheckElement through KestrixComponent.dll; baseline: WideCharToMultiByte + one memchr pass\n");
  printf("Per call; MB/s and baseline at the median; x: to the baseline, bests and medians\n");
  printf("%-54s %11s %11s %10s %11s %7s %7s\n", "case", "best", "median", "MB/s", "baseline", "x best",
         "x med");
  for (Row& row : rows) {
    if (!RunCase(host, row, true)) return 1;
    PrintRow(row);
  }
  PrintTargets(rows);
  if (!RunHeldMemory(host)) return 1;
  fflush(stdout);
  host.ReleaseModule();
  return 0;
}
