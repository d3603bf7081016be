// The element check's text work on markup of 200 bytes, 64 KiB and 1 MiB:
// an anchor, a media element whose ".swf" stands at the very end behind an
// early ".mp3", and plain markup that is neither. Beside it, one memchr pass
// over the same bytes as the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "recognition/AnchorLink.h"
#include "recognition/MediaLink.h"

namespace {

// The values travel as plain ints through Sizes and come back from state.range(0).
enum Kind { kAnchor, kMedia, kPlain };

const char kPage[] = "http://site.example/dir/page.html";
const char kFiller[] =
    "<p class=\"t\">Some text. More text, <b>bold</b> and a pointer to www.example.com/page.html "
    "with <span style=\"color: red\">colour</span>.</p>\n";

// Grows head with whole fillers, then cuts so that tail ends exactly at size. Plain markup of 200
// bytes goes 17, 156, 295, is cut to 194 and gets its 6-byte tail. The size must hold head and
// tail together: a smaller one cuts into head, and one below the tail's length wraps round in the
// subtraction.
std::string MakeMarkup(Kind kind, size_t size) {
  std::string head, tail;
  switch (kind) {
    case kAnchor:
      head =
          "<a class=\"link\" href=\"http://site.example/Path/File.zip?Q=1\" title=\"Get it\">Get <b>it</b> ";
      tail = "</a>";
      break;
    case kMedia:
      head = "<object width=\"320\" data=\"intro.mp3\">";
      tail = "<embed src=\"/clips/movie.swf?autoplay=1\"></object>";
      break;
    case kPlain:
      head = "<div class=\"box\">";
      tail = "</div>";
      break;
  }
  std::string markup = head;
  while (markup.size() + tail.size() < size) markup += kFiller;
  markup.resize(size - tail.size());
  return markup + tail;
}

void Anchor(benchmark::State& state) {
  std::string markup = MakeMarkup(Kind(state.range(0)), size_t(state.range(1)));
  const CodePage codePage = SingleByteCodePage();
  // The path the case claims: a link for the anchor only.
  if (bool(FindAnchorLink(codePage, markup.c_str(), markup.size())) != (state.range(0) == kAnchor))
    state.SkipWithError("the markup does not take its path");
  // After SkipWithError this loop runs no iterations, so a case on the wrong path gives an error
  // and no time.
  for (auto _ : state) {
    // The link is freed at the end of each iteration, so the time includes its free.
    HeapText link = FindAnchorLink(codePage, markup.c_str(), markup.size());
    benchmark::DoNotOptimize(link.get());
    char text[100];
    if (link) ExtractLinkText(codePage, markup.c_str(), markup.size(), text, sizeof text - 1);
    benchmark::DoNotOptimize(text);
  }
  // Markup counts once an iteration, though an admitted anchor is handed to both FindAnchorLink
  // and ExtractLinkText: its rate covers the two together.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(markup.size()));
}

void Media(benchmark::State& state) {
  std::string markup = MakeMarkup(Kind(state.range(0)), size_t(state.range(1)));
  const CodePage codePage = SingleByteCodePage();
  char found[2048];
  // Checked once off the clock: anchor and plain markup must give no media link.
  if (ExtractMediaLink(codePage, kPage, markup.c_str(), markup.size(), found) != (state.range(0) == kMedia))
    state.SkipWithError("the markup does not take its path");
  for (auto _ : state) {
    char url[2048];
    bool found = ExtractMediaLink(codePage, kPage, markup.c_str(), markup.size(), url);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(url);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(markup.size()));
}

void MemchrBaseline(benchmark::State& state) {
  std::string markup = MakeMarkup(Kind(state.range(0)), size_t(state.range(1)));
  for (auto _ : state) {
    // No markup holds byte 1, so memchr has to go through to the end.
    const void* found = memchr(markup.c_str(), '\x01', markup.size());
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(markup.size()));
}

// Gives each benchmark nine cases, three kinds by three sizes. The order in Args is what the
// benchmarks read: range(0) the kind, range(1) the bytes.
void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgNames({"kind", "bytes"});
  for (int kind : {kAnchor, kMedia, kPlain})
    for (int64_t size : {int64_t(200), int64_t(64) << 10, int64_t(1) << 20}) benchmark->Args({kind, size});
}

}  // namespace

BENCHMARK(Anchor)->Apply(Sizes);
BENCHMARK(Media)->Apply(Sizes);
BENCHMARK(MemchrBaseline)->Apply(Sizes);
