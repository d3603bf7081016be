// Timing of short calls under Wine: a sample is a batch of calls long enough
// that the clock's own cost does not show, and a case and its baseline take
// turns, sample by sample, so that both see the machine in the same state:
// its speed here drifts by more than the ratios that are measured.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// A sample's batch lasts at least batchSeconds; a case and its baseline
// together get about caseSeconds, in minSamples to maxSamples samples each.
struct SamplingPlan {
  double batchSeconds;
  double caseSeconds;
  int minSamples;
  int maxSamples;
};

struct Timing {
  double best = 0;  // seconds per call
  double median = 0;
};

// Seconds of the performance counter.
inline double Now() {
  static const double ticksPerSecond = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(frequency.QuadPart);
  }();
  LARGE_INTEGER ticks;
  QueryPerformanceCounter(&ticks);
  return double(ticks.QuadPart) / ticksPerSecond;
}

// Calls of one kind, timed in batches; the size of a batch is set from two
// calls made first.
class Sampler {
public:
  template <typename Call>
  Sampler(double batchSeconds, Call& call) {
    call();
    double start = Now();
    call();
    once = std::max(Now() - start, 1e-8);
    batch = once >= batchSeconds ? 1 : int(batchSeconds / once) + 1;
  }
  double BatchSeconds() const { return once * batch; }
  template <typename Call>
  void Sample(Call& call) {
    double start = Now();
    for (int i = 0; i < batch; ++i) call();
    perCall.push_back((Now() - start) / batch);
  }
  Timing Result() {
    std::sort(perCall.begin(), perCall.end());
    return {perCall.front(), perCall[perCall.size() / 2]};
  }

private:
  double once = 0;
  int batch = 1;
  std::vector<double> perCall;
};

template <typename Case, typename Baseline>
void MeasureBeside(const SamplingPlan& plan, Case&& caseCall, Baseline&& baselineCall, Timing* caseTime,
                   Timing* baselineTime) {
  Sampler caseSampler(plan.batchSeconds, caseCall);
  Sampler baselineSampler(plan.batchSeconds, baselineCall);
  double round = caseSampler.BatchSeconds() + baselineSampler.BatchSeconds();
  int samples = std::min(std::max(int(plan.caseSeconds / round), plan.minSamples), plan.maxSamples);
  for (int s = 0; s < samples; ++s) {
    caseSampler.Sample(caseCall);
    baselineSampler.Sample(baselineCall);
  }
  *caseTime = caseSampler.Result();
  *baselineTime = baselineSampler.Result();
}

// A time for the tables: microseconds with usDecimals decimals below a
// millisecond, milliseconds with three from there.
inline std::string TimeText(double seconds, int usDecimals) {
  char text[32];
  if (seconds < 1e-3)
    snprintf(text, sizeof text, "%.*f us", usDecimals, seconds * 1e6);
  else
    snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
  return text;
}
