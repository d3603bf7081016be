// LookupShowPosition over rules files of 1, 50 and 1000 sections, with a link
// of about 200 bytes. Only the last section admits the link, so every rule is looked at.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "siterules/SiteRuleFile.h"
#include "siterules/SiteRuleList.h"
#include "siterules/SiteRuleMatch.h"

namespace {

const char kPage[] = "http://www.example.com/downloads/software/index.html?category=tools&page=2";
const char kLink[] =
    "http://mirror3.downloads.example.com/pub/software/tools/archive/2011/release-candidate/"
    "kestrix-sample-package-version-4.2.17-build-20110923-x86-setup.exe?session=8f3a9c2e71d04b&ref=list";

// rejectByPage: each earlier rule fails on its page hosts. Otherwise every page
// condition holds and each rule searches the whole link before failing.
std::string RulesFile(int sections, bool rejectByPage) {
  std::string text;
  for (int i = 0; i + 1 < sections; ++i) {
    std::string n = std::to_string(i);
    text += "[Site" + n + "]\n";
    if (rejectByPage) {
      text += "PageIncludeOne=\"site" + n + ".com/\",\"www.site" + n + ".net/\"\n";
    } else {
      text += "PageIncludeOne=\"example.com\",\"example.org\"\n";
      text += "PageExcludeOne=\"/login\",\"/account/\"\n";
    }
    text += "LinkIncludeOne=\"/files" + n + "/\",\".site" + n + ".\",\"?d=" + n + "x\"\n";
    text += "LinkExcludeOne=\".html\"\n";
    text += "ShowPosition=\"" + n + ",-3\"\n";
  }
  text += "[Everything]\nLinkExcludeOne=\".html\",\".php\"\nShowPosition=\"12,-3\"\n";
  return text;
}

void LoadRules(int sections, bool rejectByPage) {
  char path[] = "/tmp/siterules_bench_XXXXXX";
  int descriptor = mkstemp(path);
  if (descriptor < 0) return;
  close(descriptor);
  std::string text = RulesFile(sections, rejectByPage);
  FILE* file = fopen(path, "wb");
  if (file) {
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
    LoadSiteRulesFile(path, NewSiteRuleSet());
  }
  unlink(path);
}

void LookupShowPositionBench(benchmark::State& state, bool rejectByPage) {
  ClearSiteRules(0);
  LoadRules(int(state.range(0)), rejectByPage);
  for (auto _ : state) {
    int32_t x = 5, y = 5;
    bool admitted = LookupShowPosition(kPage, kLink, &x, &y);
    benchmark::DoNotOptimize(admitted);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
  }
  ClearSiteRules(0);
}

void BM_LookupShowPosition_PageRejects(benchmark::State& state) { LookupShowPositionBench(state, true); }
void BM_LookupShowPosition_LinkSearched(benchmark::State& state) { LookupShowPositionBench(state, false); }

}  // namespace

BENCHMARK(BM_LookupShowPosition_PageRejects)->Arg(1)->Arg(50)->Arg(1000);
BENCHMARK(BM_LookupShowPosition_LinkSearched)->Arg(1)->Arg(50)->Arg(1000);
