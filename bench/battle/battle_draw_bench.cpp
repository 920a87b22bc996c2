// The headless frame time of a demo battle with drawing: each frame steps
// the battle with update and draw, as scene 1 does offline, queues the
// fighters through the battle view and renders the frame on a hidden
// window's device, as the frame loop would before presenting it. The whole
// frame has to stay well inside the 16.7 ms of a 60 Hz frame; its draw calls
// per frame are printed beside the time. A second run times a whole
// best-of-3 demo match the same way, from its first frame to the match
// result (rounds, knock-outs, the finish sequences and their fades
// included); the summary prints both frame times against the 60 Hz frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "battle/battle_finish.h"
#include "battle/battle_proc.h"
#include "battle/base/runner_input.h"
#include "battle_view/battle_presenter.h"
#include "battle_view/chara_draw_battle.h"
#include "core/mode_words.h"
#include "support/demo_battle.h"
#include "support/offline_presenter.h"
#include "support/use_host.h"
#include "../battle_device.h"
#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "gfx/screen_compose.h"
#include "gfx/sprite_request.h"
#include "input/pad_input.h"
#include "../goal_reporter.h"

using namespace core;
using namespace battle;

namespace {

void BM_BattleFrameWithDrawing(benchmark::State& state) {
  BenchBattleDevice device("battle draw bench", 320, 180);
  if (!device.ok) {
    state.SkipWithError("no headless device");
    return;
  }
  test_support::UseHost(&battle::BtlHosts::presenter, &test_support::OfflinePresenter());
  DemoBattle battle;
  if (!battle.Start()) {
    state.SkipWithError("the demo battle does not start");
    return;
  }
  battle::BattleInputs inputs = battle::BattleInputs::FromSeed(4711);
  int64_t frame = 0;
  auto run_frame = [&] {
    FeedBattleFrameInput(inputs, frame++);
    StepAndRenderBattleFrame();
  };
  // The first frames build the sheets' pages and compile the techniques.
  for (int i = 0; i < 10; ++i) run_frame();
  // Draw calls per frame beside the time: same-state quads are meant to
  // merge, so a frame's calls stay in the tens however many sprites it has.
  const uint64_t calls_before = gfx::GetD3DDevice()->DrawCallCount();
  for (auto _ : state) run_frame();
  state.counters["draw_calls"] = benchmark::Counter(
      static_cast<double>(gfx::GetD3DDevice()->DrawCallCount() - calls_before), benchmark::Counter::kAvgIterations);
  test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
}
BENCHMARK(BM_BattleFrameWithDrawing)->Unit(benchmark::kMillisecond);

// Frames the last whole match took (the summary divides its time by them).
int64_t g_match_frames = 0;

void BM_FullMatchWithDrawing(benchmark::State& state) {
  BenchBattleDevice device("battle draw bench", 320, 180);
  if (!device.ok) {
    state.SkipWithError("no headless device");
    return;
  }
  battle::InputScript script;
  std::string error;
  if (!script.Load(std::string(GAME_SOURCE_DIR) + "/tests/battle/data/match_inputs.txt", &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  battle::BattleInputs inputs = battle::BattleInputs::FromScript(std::move(script));
  test_support::UseHost(&battle::BtlHosts::presenter, &test_support::OfflinePresenter());
  for (auto _ : state) {
    DemoBattle battle;
    if (!battle.Start()) {
      state.SkipWithError("the demo battle does not start");
      break;
    }
    int64_t frame = 0;
    while (frame < inputs.ScriptLength() && !BtlRound_IsMatchOver()) {
      FeedBattleFrameInput(inputs, frame++);
      // The next round sets the battle up again, as the battle scene does.
      if (SceneEntryCode != 0) BtlProc_Create();
      StepAndRenderBattleFrame();
    }
    g_match_frames = frame;
    if (!BtlRound_IsMatchOver()) state.SkipWithError("the match did not end");
  }
  state.counters["frames"] = static_cast<double>(g_match_frames);
  test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
}
BENCHMARK(BM_FullMatchWithDrawing)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  constexpr double kFrameMs = 1000.0 / 60.0;
  bench::PrintGoal("frame with drawing", reporter.Us("BM_BattleFrameWithDrawing") / 1000.0, kFrameMs, "ms");
  const double match_ms = reporter.Us("BM_FullMatchWithDrawing/iterations:2") / 1000.0;
  bench::PrintGoal("whole match, per frame",
                   g_match_frames > 0 ? match_ms / static_cast<double>(g_match_frames) : 0.0, kFrameMs, "ms");
  benchmark::Shutdown();
  return 0;
}
