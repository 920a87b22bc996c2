// The whole program's pacing in real time: 600 headless frames, with the
// median of its once-a-second frame rates as a counter (60 on an idle
// machine). The pacing test only holds the ceiling, since a loaded machine
// makes frames late; this is where the floor is seen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_game.h"

namespace {

void BM_HeadlessSixHundredFrames(benchmark::State& state) {
  const std::string dir = MakeTempDir("pacing-bench");
  std::vector<int> rates;
  for (auto _ : state) {
    const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--frames", "600", "--print-fps"});
    if (run.exit_code != 0) {
      state.SkipWithError("the game did not exit cleanly");
      return;
    }
    const size_t list = run.out.find("frame rates:");
    if (list == std::string::npos) continue;
    std::istringstream in(run.out.substr(list + 12));
    // The first sample is the part-second before the first count.
    bool first = true;
    for (int rate = 0; in >> rate; first = false) {
      if (!first) rates.push_back(rate);
    }
  }
  if (rates.empty()) return;
  std::sort(rates.begin(), rates.end());
  state.counters["median_fps"] = rates[rates.size() / 2];
  state.counters["slowest_second_fps"] = rates.front();
}
BENCHMARK(BM_HeadlessSixHundredFrames)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
