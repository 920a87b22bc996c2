// The battle's cost per frame, on a demo battle of the two demo fighters
// under seeded random play: a step alone (update only), a step with the
// save of the whole state image that rollback makes every frame, the worst
// rollback (a load and eight steps each with its save), and the image's
// save and load against a plain copy of its bytes, and a step while the
// spark burst fills the whole effect pool. After the runs it prints each
// figure beside its goal:
//   step + save          under 0.25 ms
//   full-pool step       under 16.7 ms (one 60 Hz frame)
//   8-frame rollback     under 2.5 ms (15 % of a 60 Hz frame)
//   save, load           within 2x of the copy
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "battle/battle_state_image.h"
#include "battle/chara_data.h"
#include "../goal_reporter.h"
#include "demo_battle.h"

using namespace battle;

namespace {

struct Bench {
  DemoBattle battle;
  battle::BattleInputs inputs = battle::BattleInputs::FromSeed(12345);
  int64_t frame = 0;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kBtlStateBufferSize);
  bool ok = false;

  // The battle one second in, kept: the steps before may have run the round
  // to its end (the round timer), so the full-pool runs start from here.
  std::vector<uint8_t> into_the_fight;

  Bench() {
    ok = battle.Start();
    // Into the fight: past the first second of the battle.
    for (; frame < 120; ++frame) battle.Step(inputs.At(frame));
    into_the_fight = Image();
  }
  void Step() { battle.Step(inputs.At(frame++)); }
  size_t Save() { return BtlState_Save(false, buffer.data(), buffer.size()); }
  // A save, kept as an image of its own length.
  std::vector<uint8_t> Image() {
    const size_t size = Save();
    return std::vector<uint8_t>(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
  }
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

void BM_BattleStep(benchmark::State& state) {
  Bench& b = TheBench();
  if (!b.ok) state.SkipWithError("the demo battle does not start");
  for (auto _ : state) b.Step();
}
BENCHMARK(BM_BattleStep)->Unit(benchmark::kMicrosecond);

void BM_BattleStepAndSave(benchmark::State& state) {
  Bench& b = TheBench();
  for (auto _ : state) {
    b.Step();
    benchmark::DoNotOptimize(b.Save());
  }
}
BENCHMARK(BM_BattleStepAndSave)->Unit(benchmark::kMicrosecond);

void BM_BattleRollback8(benchmark::State& state) {
  Bench& b = TheBench();
  const std::vector<uint8_t> image = b.Image();
  const int64_t start = b.frame;
  for (auto _ : state) {
    BtlState_Load(false, image.data(), image.size());
    b.frame = start;
    for (int i = 0; i < 8; ++i) {
      b.Step();
      benchmark::DoNotOptimize(b.Save());
    }
  }
}
BENCHMARK(BM_BattleRollback8)->Unit(benchmark::kMicrosecond);

void BM_BattleSave(benchmark::State& state) {
  Bench& b = TheBench();
  size_t size = 0;
  for (auto _ : state) benchmark::DoNotOptimize(size = b.Save());
  state.counters["image_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_BattleSave)->Unit(benchmark::kMicrosecond);

void BM_BattleLoad(benchmark::State& state) {
  Bench& b = TheBench();
  const std::vector<uint8_t> image = b.Image();
  for (auto _ : state) {
    if (!BtlState_Load(false, image.data(), image.size())) {
      state.SkipWithError("the image does not load");
      break;
    }
  }
}
BENCHMARK(BM_BattleLoad)->Unit(benchmark::kMicrosecond);

void BM_ImageMemcpy(benchmark::State& state) {
  Bench& b = TheBench();
  const size_t size = b.Save();
  std::vector<uint8_t> copy(size);
  for (auto _ : state) {
    std::memcpy(copy.data(), b.buffer.data(), size);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ImageMemcpy)->Unit(benchmark::kMicrosecond);

// A step with all 2,000 effect objects alive: player 1's burst (B, C and D
// held), then the first frame of the sparks' flight stepped again and again
// from its image. The battle goes back to where it was afterwards.
void BM_BattleStepFullPool(benchmark::State& state) {
  Bench& b = TheBench();
  const std::vector<uint8_t> before = b.Image();
  BtlState_Load(false, b.into_the_fight.data(), b.into_the_fight.size());
  battle::FrameInput burst;
  burst.players[0].buttons = battle::kRunnerButtonB | battle::kRunnerButtonC | battle::kRunnerButtonD;
  b.battle.Step(battle::FrameInput{});
  b.battle.Step(burst);
  const std::vector<uint8_t> image = b.Image();
  for (auto _ : state) {
    state.PauseTiming();
    BtlState_Load(false, image.data(), image.size());
    state.ResumeTiming();
    b.battle.Step(burst);
  }
  state.counters["effects"] = static_cast<double>(g_EffectList.count);
  BtlState_Load(false, before.data(), before.size());
}
BENCHMARK(BM_BattleStepFullPool)->Unit(benchmark::kMicrosecond);

// The save and the load of the image with all 2,000 effect objects alive
// (what a rollback pays per frame during the burst).
void BM_BattleSaveLoadFullPool(benchmark::State& state) {
  Bench& b = TheBench();
  const std::vector<uint8_t> before = b.Image();
  BtlState_Load(false, b.into_the_fight.data(), b.into_the_fight.size());
  battle::FrameInput burst;
  burst.players[0].buttons = battle::kRunnerButtonB | battle::kRunnerButtonC | battle::kRunnerButtonD;
  b.battle.Step(battle::FrameInput{});
  // The burst's move starts on the press; its sparks come in the frames
  // after it.
  for (int i = 0; i < 4 && g_EffectList.count < kPlEffectCount; ++i) b.battle.Step(burst);
  if (g_EffectList.count < kPlEffectCount) state.SkipWithError("the burst does not fill the pool");
  b.Save();
  size_t size = b.Save();
  const std::vector<uint8_t> image(b.buffer.begin(), b.buffer.begin() + static_cast<std::ptrdiff_t>(size));
  for (auto _ : state) {
    benchmark::DoNotOptimize(size = b.Save());
    if (!BtlState_Load(false, image.data(), image.size())) {
      state.SkipWithError("the full-pool image does not load");
      break;
    }
  }
  state.counters["image_bytes"] = static_cast<double>(size);
  state.counters["effects"] = static_cast<double>(g_EffectList.count);
  BtlState_Load(false, before.data(), before.size());
}
BENCHMARK(BM_BattleSaveLoadFullPool)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double step = reporter.Us("BM_BattleStep");
  const double step_save = reporter.Us("BM_BattleStepAndSave");
  const double rollback = reporter.Us("BM_BattleRollback8");
  const double save = reporter.Us("BM_BattleSave");
  const double load = reporter.Us("BM_BattleLoad");
  const double copy = reporter.Us("BM_ImageMemcpy");
  const double full_pool = reporter.Us("BM_BattleStepFullPool");
  std::printf("\nbattle step            %10.2f us\n", step);
  bench::PrintGoal("step + save", step_save, 250.0, "us");
  bench::PrintGoal("load + 8 x (step+save)", rollback, 2500.0, "us");
  bench::PrintGoal("full-pool step", full_pool, 16667.0, "us");
  if (copy > 0) {
    bench::PrintGoal("save / memcpy", save / copy, 2.0, "x");
    bench::PrintGoal("load / memcpy", load / copy, 2.0, "x");
  }
  benchmark::Shutdown();
  return 0;
}
