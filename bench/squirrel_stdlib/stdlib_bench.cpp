// Regular-expression search and format() on typical script inputs: the
// patterns data scripts use to pick fields out of lines, and the format
// calls that build display text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "squirrel/stdlib/format.h"
#include "squirrel/stdlib/regex.h"

namespace {

// Each field ends in " ; ", which the search pattern can't cross, so a text of n fields gives n
// separate matches. Lines(2) is "name0=value_0 ; name1=value_7 ; ".
std::string Lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "name" + std::to_string(i) + "=value_" + std::to_string(i * 7) + " ; ";
  return s;
}

void BM_RegexCaptureAll(benchmark::State& state) {
  sqstd::Regex rex;
  rex.Compile("(\\w+)=(\\w*)");
  std::string text = Lines(static_cast<int>(state.range(0)));
  std::vector<sqstd::RegexSpan> spans;
  for (auto _ : state) {
    size_t pos = 0;
    int found = 0;
    while (rex.Search(text, pos, &spans) == sqstd::Regex::Status::Match) {
      ++found;
      // spans[0] is the whole match. The pattern needs at least one word character and the "=", so
      // a match is never empty and pos moves forward each time, which lets the loop end.
      pos = static_cast<size_t>(spans[0].end);
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RegexCaptureAll)->Arg(10)->Arg(1000);

void BM_RegexCompile(benchmark::State& state) {
  for (auto _ : state) {
    // Built inside the loop so that each iteration compiles into a fresh object.
    sqstd::Regex rex;
    benchmark::DoNotOptimize(rex.Compile("^(\\d+)\\s+([a-zA-Z_]\\w*)(?:\\[(\\d{1,3})\\])?\\s*$"));
  }
}
BENCHMARK(BM_RegexCompile);

void BM_Format(benchmark::State& state) {
  sqstd::FormatValue args[] = {sqstd::FormatValue::Int(1234), sqstd::FormatValue::Str("fighter"),
                               sqstd::FormatValue::Real(3.25f)};
  std::string out, err;
  for (auto _ : state) {
    // The 3 must equal the number of entries in args. The text is "01234:fighter   |3.25".
    sqstd::FormatText("%05d:%-10s|%.2f", args, 3, &out, &err);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_Format);

}  // namespace
