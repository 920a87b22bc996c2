// The whole picture of a demo battle frame, headless at full size: the
// stage (its model, glow, edge softening, objects and the fighters'
// shadows), both fighters and their effects and the head-up display, stepped
// and drawn as the battle scene does and rendered on a hidden 1280 x 720
// window's device. Printed beside the time: the draw calls per frame, which
// same-state quads merging keeps in the tens. Goal: within a 60 Hz frame
// (16.7 ms) on the software rasteriser with two drawing threads
// (LP_NUM_THREADS=2) on an idle machine, so a battle holds 60 fps on a
// machine without a GPU, and within 33.3 ms on one. Run (Release):
//   SDL_VIDEODRIVER=offscreen build/<dir>/bench/gfx/battle_frame_bench
// It draws on two threads unless LP_NUM_THREADS says otherwise, and prints
// the count; LP_NUM_THREADS=0 draws on the calling thread alone (as the
// tests do), where the CPU column is the whole frame's work. Time both: the wall time of the first on an idle machine is what a
// player sees, the second shows the work itself.
//
// BM_BattleFramePasses draws the same frames with a probe that waits for the
// rasteriser wherever the frame moves to another pass, and the summary
// prints each pass's share (per frame, wall). The waits end batches and
// queues early, so its frame is slower than the plain one; the split is for
// finding the cost, the plain frame for the goal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/battle_proc.h"
#include "battle/battle_state.h"
#include "battle/battle_state_image.h"
#include "battle/objects/chara_data.h"
#include "battle/data/stage_list.h"
#include "battle_view/battle_presenter.h"
#include "battle_view/chara_draw_battle.h"
#include "battle_view/stage_view.h"
#include "support/demo_battle.h"
#include "support/offline_presenter.h"
#include "support/use_host.h"
#include "../battle_device.h"
#include "../goal_reporter.h"
#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "gfx/pass_probe.h"
#include "gfx/screen_compose.h"
#include "gfx/sprite_request.h"
#include "hud/battle_cockpit.h"
#include "input/pad_input.h"

using namespace battle;

namespace {

constexpr int32_t kScreenW = 1280, kScreenH = 720;

// The frame list's buckets by what the battle queues there. The stage's
// model is a callback just below the stage's bucket that enters passes of
// its own (glow, model); the fighters' and effects' planes land at their
// draw priority plus kSpritePlaneOffset, where the cockpit's base plates sit
// among them; the offscreen layer lays the shadows over at 300.
const char* BucketPass(int32_t bucket) {
  using battle_view::kStagePriority;
  constexpr int32_t kShadowLayOver = 300;
  if (bucket < kStagePriority - 1) return "under the stage";
  if (bucket == kStagePriority - 1) return "stage";
  if (bucket == kStagePriority) return "stage screen pass";
  if (bucket < kShadowLayOver) return "stage objects";
  if (bucket == kShadowLayOver) return "shadow lay-over";
  if (bucket >= hud::kCockpitPriority - 1 && bucket <= hud::kCockpitPriority + 10) return "head-up display";
  if (bucket < 2 * battle_view::kSpritePlaneOffset) return "fighters and effects";
  return "head-up display";
}

// Each pass's wall time: at every change the rasteriser finishes what was
// queued, and the time since the last change goes to the pass that ends.
class PassTimer final : public gfx::PassProbe {
 public:
  using Clock = std::chrono::steady_clock;
  void Enter(const char* pass) override {
    if (vrk::Device* d = gfx::GetD3DDevice()) d->Finish();
    const Clock::time_point now = Clock::now();
    if (current_ != nullptr && *current_ != '\0') {
      const double us = std::chrono::duration<double, std::micro>(now - since_).count();
      auto it = std::find_if(totals_.begin(), totals_.end(), [this](const auto& t) { return t.first == current_; });
      if (it == totals_.end()) totals_.emplace_back(current_, us);
      else it->second += us;
    }
    current_ = pass;
    since_ = now;
  }
  void Bucket(const gfx::CDrawList* list, int32_t bucket) override {
    if (list == gfx::GetDefaultDrawList()) gfx::EnterPass(BucketPass(bucket));
  }
  void Print(double frames) const {
    double sum = 0;
    for (const auto& [name, us] : totals_) sum += us;
    std::printf("per-pass split (wall, per frame, waiting for the rasteriser at each change):\n");
    for (const auto& [name, us] : totals_)
      std::printf("  %-22s %8.2f ms  %5.1f %%\n", name.c_str(), us / frames / 1000.0, 100.0 * us / sum);
    std::printf("  %-22s %8.2f ms\n", "sum", sum / frames / 1000.0);
  }

 private:
  // In the order the frame first reaches them.
  std::vector<std::pair<std::string, double>> totals_;
  const char* current_ = nullptr;
  Clock::time_point since_;
};

PassTimer g_pass_timer;
double g_split_frames = 0;

void RunBattleFrames(benchmark::State& state, bool split) {
  BenchBattleDevice device("battle frame bench", kScreenW, kScreenH);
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
  // The battle runner's stage: the first the stage select offers.
  BgList_Load();
  if (BtlBg_GetSelectCount() < 2 || battle_view::BtlBg_LoadFbx(BtlBg_GetSelectIndex(1)) != 1) {
    state.SkipWithError("the demo stage does not load");
    return;
  }
  battle::BattleInputs inputs = battle::BattleInputs::FromSeed(4711);
  int64_t frame = 0;
  auto run_frame = [&] {
    FeedBattleFrameInput(inputs, frame++);
    StepAndRenderBattleFrame();
  };
  // The first frames build the sheets' pages, the stage's targets and
  // compile the techniques.
  for (int i = 0; i < 10; ++i) run_frame();
  const uint64_t calls_before = gfx::GetD3DDevice()->DrawCallCount();
  if (split) gfx::SetPassProbe(&g_pass_timer);
  for (auto _ : state) run_frame();
  gfx::SetPassProbe(nullptr);
  if (split) g_split_frames += static_cast<double>(state.iterations());
  state.counters["draw_calls"] = benchmark::Counter(
      static_cast<double>(gfx::GetD3DDevice()->DrawCallCount() - calls_before), benchmark::Counter::kAvgIterations);
  battle_view::BtlBg_Unload();
  BtlBg_FreeList();
  test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
}

// Player 1's spark burst (B, C and D held) fills all 2,000 effect objects;
// then the first frame of their flight is drawn again and again from its
// image. The sparks share a sheet and a palette, so their quads are meant
// to merge: the goal is the whole frame in at most 60 draw calls.
constexpr double kFullPoolDrawCalls = 60;
double g_full_pool_calls = -1;

void FeedInput(const battle::FrameInput& in) {
  battle_view::FeedFrameInput(in);
  input::UpdatePadInputsStep(1);
  battle::Btl_SetFrameInput(battle_view::ReadBattlePads());
}

void BM_FullPoolBattleFrame(benchmark::State& state) {
  BenchBattleDevice device("battle frame bench", kScreenW, kScreenH);
  if (!device.ok) {
    state.SkipWithError("no headless device");
    return;
  }
  test_support::UseHost(&battle::BtlHosts::presenter, &test_support::OfflinePresenter());
  DemoBattle battle;
  BgList_Load();
  if (!battle.Start() || BtlBg_GetSelectCount() < 2 || battle_view::BtlBg_LoadFbx(BtlBg_GetSelectIndex(1)) != 1) {
    state.SkipWithError("the demo battle or its stage does not start");
    return;
  }
  battle::BattleInputs inputs = battle::BattleInputs::FromSeed(12345);
  int64_t frame = 0;
  for (; frame < 60; ++frame) {
    FeedBattleFrameInput(inputs, frame);
    StepAndRenderBattleFrame();
  }
  battle::FrameInput burst;
  burst.players[0].buttons = battle::kRunnerButtonB | battle::kRunnerButtonC | battle::kRunnerButtonD;
  for (int i = 0; i < 60; ++i) {
    FeedInput(battle::FrameInput{});
    StepAndRenderBattleFrame();
  }
  for (int i = 0; i < 60 && BtlState().EffectList.count < kPlEffectCount; ++i) {
    FeedInput(burst);
    StepAndRenderBattleFrame();
  }
  if (BtlState().EffectList.count < kPlEffectCount) {
    state.SkipWithError("the burst does not fill the pool");
    return;
  }
  std::vector<uint8_t> image(kBtlStateBufferSize);
  const size_t size = BtlState_Save(false, image.data(), image.size());
  image.resize(size);
  uint64_t calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BtlState_Load(false, image.data(), image.size());
    const uint64_t before = gfx::GetD3DDevice()->DrawCallCount();
    state.ResumeTiming();
    FeedInput(burst);
    StepAndRenderBattleFrame();
    calls += gfx::GetD3DDevice()->DrawCallCount() - before;
  }
  g_full_pool_calls = static_cast<double>(calls) / static_cast<double>(state.iterations());
  state.counters["draw_calls"] = g_full_pool_calls;
  battle_view::BtlBg_Unload();
  BtlBg_FreeList();
  test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
}
BENCHMARK(BM_FullPoolBattleFrame)->Unit(benchmark::kMillisecond);

void BM_FullBattleFrame(benchmark::State& state) { RunBattleFrames(state, false); }
BENCHMARK(BM_FullBattleFrame)->Unit(benchmark::kMillisecond);

void BM_BattleFramePasses(benchmark::State& state) { RunBattleFrames(state, true); }
BENCHMARK(BM_BattleFramePasses)->Unit(benchmark::kMillisecond);

// The rasteriser's drawing threads: LP_NUM_THREADS as the caller set it,
// else the goal's two. Read by the driver when the device opens, so it is
// set before the first benchmark.
int RasteriserThreads() {
  setenv("LP_NUM_THREADS", "2", 0);
  return std::atoi(std::getenv("LP_NUM_THREADS"));
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = RasteriserThreads();
  benchmark::Initialize(&argc, argv);
  std::printf("rasteriser threads: %d (LP_NUM_THREADS%s)\n", threads,
              threads == 0 ? "=0: drawn on the calling thread" : "");
  bench::GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (g_split_frames > 0) g_pass_timer.Print(g_split_frames);
  // A 60 Hz frame with two threads or more; with one (or on the calling
  // thread) a 30 Hz one.
  const double goal_ms = threads >= 2 ? 1000.0 / 60.0 : 1000.0 / 30.0;
  std::printf("goal for %d rasteriser thread%s: %.1f ms a frame\n", threads, threads == 1 ? "" : "s", goal_ms);
  bench::PrintGoal("drawn battle frame", reporter.Us("BM_FullBattleFrame") / 1000.0, goal_ms, "ms");
  if (g_full_pool_calls >= 0) bench::PrintGoal("full pool drawn, draw calls", g_full_pool_calls, kFullPoolDrawCalls, "calls");
  benchmark::Shutdown();
  return 0;
}
