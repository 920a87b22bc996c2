// The battle's cost per frame, on a demo battle of the two demo fighters
// under seeded random play: a step alone (update only), a step with the
// save of the whole state image that rollback makes every frame, the worst
// rollback (a load and eight steps each with its save and checksum), and the image's
// save and load against a plain copy of its bytes, and a step and a
// rollback while the spark burst fills the whole effect pool (all 2,000
// objects, each running its move script). The steps run over the same ten
// seconds of the fight again and again (rewound to their start), so a long
// run never times a battle past the end of its round. After the runs it
// prints each figure beside its goal, with repetitions too (the median
// stands for a benchmark then):
//   step + save                  under 0.25 ms
//   8-frame rollback             under 2.5 ms (15 % of a 60 Hz frame)
//   full-pool step               under 0.4 ms
//   full-pool 8-frame rollback   under 4 ms (a quarter of a 60 Hz frame), with the
//                                image saved every frame as before and as
//                                the peer session makes it (the snapshot
//                                every frame, the image and its checksum on
//                                the one frame in ten peers compare)
//   save, load                   within 2x of the copy
//   full-pool snapshot save, load  each within 2x of one copy of its bytes
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "battle/battle_state_image.h"
#include "battle/net_battle.h"
#include "battle/objects/chara_data.h"
#include "../goal_reporter.h"
#include "support/demo_battle.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

struct Bench {
  DemoBattle battle;
  battle::BattleInputs inputs = battle::BattleInputs::FromSeed(12345);
  int64_t frame = 0;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kBtlStateBufferSize);
  std::vector<uint8_t> snapshot = std::vector<uint8_t>(kNetBattleSaveBufferSize);
  bool ok = false;

  // The battle one second in, kept: the steps before may have run the round
  // to its end (the round timer), so the full-pool runs start from here.
  std::vector<uint8_t> into_the_fight;

  Bench() {
    ok = battle.Start();
    // Into the fight: past the first second of the battle.
    for (; frame < kIntoTheFight; ++frame) battle.Step(inputs.At(frame));
    into_the_fight = Image();
  }
  void Step() { battle.Step(inputs.At(frame++)); }
  // Back to one second in, where the timed steps start.
  void Rewind() {
    BtlState_Load(false, into_the_fight.data(), into_the_fight.size());
    frame = kIntoTheFight;
  }
  // A step of the timed window: past its end the battle goes back to the
  // window's start first, outside the timing.
  void StepInWindow(benchmark::State& state) {
    if (frame >= kIntoTheFight + kWindowFrames) {
      state.PauseTiming();
      Rewind();
      state.ResumeTiming();
    }
    Step();
  }
  static constexpr int64_t kIntoTheFight = 120;
  static constexpr int64_t kWindowFrames = 600;
  size_t Save() { return BtlState_Save(false, buffer.data(), buffer.size()); }
  // A save as the rollback session makes it every frame: the image and its
  // checksum, by the session's own call.
  uint64_t SaveAndSum() {
    uint64_t sum = 0;
    BtlState_SaveAndChecksum(true, buffer.data(), buffer.size(), &sum);
    return sum;
  }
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
  b.Rewind();
  for (auto _ : state) b.StepInWindow(state);
}
BENCHMARK(BM_BattleStep)->Unit(benchmark::kMicrosecond);

void BM_BattleStepAndSave(benchmark::State& state) {
  Bench& b = TheBench();
  b.Rewind();
  for (auto _ : state) {
    b.StepInWindow(state);
    benchmark::DoNotOptimize(b.Save());
  }
}
BENCHMARK(BM_BattleStepAndSave)->Unit(benchmark::kMicrosecond);

void BM_BattleRollback8(benchmark::State& state) {
  Bench& b = TheBench();
  b.Rewind();
  const std::vector<uint8_t> image = b.Image();
  const int64_t start = b.frame;
  for (auto _ : state) {
    BtlState_Load(false, image.data(), image.size());
    b.frame = start;
    for (int i = 0; i < 8; ++i) {
      b.Step();
      benchmark::DoNotOptimize(b.SaveAndSum());
    }
  }
}
BENCHMARK(BM_BattleRollback8)->Unit(benchmark::kMicrosecond);

void BM_BattleSave(benchmark::State& state) {
  Bench& b = TheBench();
  b.Rewind();
  size_t size = 0;
  for (auto _ : state) benchmark::DoNotOptimize(size = b.Save());
  state.counters["image_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_BattleSave)->Unit(benchmark::kMicrosecond);

void BM_BattleLoad(benchmark::State& state) {
  Bench& b = TheBench();
  b.Rewind();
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
  b.Rewind();
  const size_t size = b.Save();
  std::vector<uint8_t> copy(size);
  for (auto _ : state) {
    std::memcpy(copy.data(), b.buffer.data(), size);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ImageMemcpy)->Unit(benchmark::kMicrosecond);

// Player 1's burst (B, C and D held) from one second into the fight: both
// players let go until player 1 stands free to move (random play may have
// left a move running), then the burst is held until its sparks fill the
// pool. False when the pool never fills.
bool FillThePool(Bench& b, battle::FrameInput* burst) {
  b.Rewind();
  burst->players[0].buttons = battle::kRunnerButtonB | battle::kRunnerButtonC | battle::kRunnerButtonD;
  for (int i = 0; i < 60; ++i) b.battle.Step(battle::FrameInput{});
  for (int i = 0; i < 60 && BtlState().EffectList.count < kPlEffectCount; ++i) b.battle.Step(*burst);
  return BtlState().EffectList.count >= kPlEffectCount;
}

// The bench with the pool full and the burst that fills it; null, with the
// benchmark skipped, when the pool never fills.
Bench* FullPool(benchmark::State& state, battle::FrameInput* burst) {
  Bench& b = TheBench();
  if (!FillThePool(b, burst)) {
    state.SkipWithError("the burst does not fill the pool");
    return nullptr;
  }
  return &b;
}

// A step with all 2,000 effect objects alive, each running its move
// script: the first frame of the sparks' flight stepped again and again
// from its image.
void BM_BattleStepFullPool(benchmark::State& state) {
  battle::FrameInput burst;
  Bench* const full = FullPool(state, &burst);
  if (full == nullptr) return;
  Bench& b = *full;
  const std::vector<uint8_t> image = b.Image();
  int64_t effects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BtlState_Load(false, image.data(), image.size());
    state.ResumeTiming();
    b.battle.Step(burst);
    effects = BtlState().EffectList.count;
  }
  state.counters["effects"] = static_cast<double>(effects);
}
BENCHMARK(BM_BattleStepFullPool)->Unit(benchmark::kMicrosecond);

// The worst rollback while the pool is full: a load and eight steps each
// with its save and checksum, every step with all 2,000 sparks in flight.
void BM_BattleRollback8FullPool(benchmark::State& state) {
  battle::FrameInput burst;
  Bench* const full = FullPool(state, &burst);
  if (full == nullptr) return;
  Bench& b = *full;
  const std::vector<uint8_t> image = b.Image();
  int64_t effects = 0;
  for (auto _ : state) {
    BtlState_Load(false, image.data(), image.size());
    for (int i = 0; i < 8; ++i) {
      b.battle.Step(burst);
      benchmark::DoNotOptimize(b.SaveAndSum());
    }
    effects = BtlState().EffectList.count;
  }
  state.counters["effects"] = static_cast<double>(effects);
}
BENCHMARK(BM_BattleRollback8FullPool)->Unit(benchmark::kMicrosecond);

// The same rollback as the peer session makes it: the snapshot of the
// frame loaded, then eight steps each saving its snapshot, and the image
// and its checksum on the eighth (one frame in ten carries them; here one
// in eight, the worse case).
void BM_PeerRollback8FullPool(benchmark::State& state) {
  battle::FrameInput burst;
  Bench* const full = FullPool(state, &burst);
  if (full == nullptr) return;
  Bench& b = *full;
  std::vector<uint8_t> back(kNetBattleSaveBufferSize);
  const size_t back_size = BtlSnapshot_Save(true, back.data(), back.size());
  size_t size = 0;
  for (auto _ : state) {
    if (!BtlSnapshot_Load(true, back.data(), back_size)) {
      state.SkipWithError("the full-pool snapshot does not load");
      break;
    }
    for (int i = 0; i < 8; ++i) {
      b.battle.Step(burst);
      size = BtlSnapshot_Save(true, b.snapshot.data(), b.snapshot.size());
      if (i == 7) {
        uint64_t sum = 0;
        BtlState_SaveAndChecksum(true, b.snapshot.data() + size, b.snapshot.size() - size, &sum);
        benchmark::DoNotOptimize(sum);
      }
    }
  }
  state.counters["snapshot_bytes"] = static_cast<double>(size);
  state.counters["effects"] = static_cast<double>(BtlState().EffectList.count);
}
BENCHMARK(BM_PeerRollback8FullPool)->Unit(benchmark::kMicrosecond);

// The snapshot's save and load with the pool full, beside a copy of its
// bytes.
void BM_SnapshotSaveLoadFullPool(benchmark::State& state) {
  battle::FrameInput burst;
  Bench* const full = FullPool(state, &burst);
  if (full == nullptr) return;
  Bench& b = *full;
  size_t size = BtlSnapshot_Save(true, b.snapshot.data(), b.snapshot.size());
  const std::vector<uint8_t> kept(b.snapshot.begin(), b.snapshot.begin() + static_cast<std::ptrdiff_t>(size));
  for (auto _ : state) {
    benchmark::DoNotOptimize(size = BtlSnapshot_Save(true, b.snapshot.data(), b.snapshot.size()));
    if (!BtlSnapshot_Load(true, kept.data(), kept.size())) {
      state.SkipWithError("the full-pool snapshot does not load");
      break;
    }
  }
  state.counters["snapshot_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_SnapshotSaveLoadFullPool)->Unit(benchmark::kMicrosecond);

// The two halves of the above, each timed alone: the peer session saves a
// snapshot every frame but loads one only per rollback.
void BM_SnapshotSaveFullPool(benchmark::State& state) {
  battle::FrameInput burst;
  Bench* const full = FullPool(state, &burst);
  if (full == nullptr) return;
  Bench& b = *full;
  size_t size = 0;
  for (auto _ : state) benchmark::DoNotOptimize(size = BtlSnapshot_Save(true, b.snapshot.data(), b.snapshot.size()));
  state.counters["snapshot_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_SnapshotSaveFullPool)->Unit(benchmark::kMicrosecond);

void BM_SnapshotLoadFullPool(benchmark::State& state) {
  battle::FrameInput burst;
  Bench* const full = FullPool(state, &burst);
  if (full == nullptr) return;
  Bench& b = *full;
  const size_t size = BtlSnapshot_Save(true, b.snapshot.data(), b.snapshot.size());
  const std::vector<uint8_t> kept(b.snapshot.begin(), b.snapshot.begin() + static_cast<std::ptrdiff_t>(size));
  for (auto _ : state) {
    if (!BtlSnapshot_Load(true, kept.data(), kept.size())) {
      state.SkipWithError("the full-pool snapshot does not load");
      break;
    }
  }
}
BENCHMARK(BM_SnapshotLoadFullPool)->Unit(benchmark::kMicrosecond);

void BM_SnapshotMemcpyFullPool(benchmark::State& state) {
  battle::FrameInput burst;
  Bench* const full = FullPool(state, &burst);
  if (full == nullptr) return;
  Bench& b = *full;
  const size_t size = BtlSnapshot_Save(true, b.snapshot.data(), b.snapshot.size());
  std::vector<uint8_t> copy(size);
  for (auto _ : state) {
    // Both ways, as the save and the load each copy the bytes once.
    std::memcpy(copy.data(), b.snapshot.data(), size);
    std::memcpy(b.snapshot.data(), copy.data(), size);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SnapshotMemcpyFullPool)->Unit(benchmark::kMicrosecond);

// The save and the load of the image with all 2,000 effect objects alive
// (what a rollback pays per frame during the burst).
void BM_BattleSaveLoadFullPool(benchmark::State& state) {
  battle::FrameInput burst;
  Bench* const full = FullPool(state, &burst);
  if (full == nullptr) return;
  Bench& b = *full;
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
  state.counters["effects"] = static_cast<double>(BtlState().EffectList.count);
}
BENCHMARK(BM_BattleSaveLoadFullPool)->Unit(benchmark::kMicrosecond);


// The full-pool rollback's parts, timed apart so that each can be held
// against its share of the 4 ms: the image's load, eight steps from it, and
// one frame's save with its checksum.
void BM_BattleLoadFullPool(benchmark::State& state) {
  battle::FrameInput burst;
  Bench* const full = FullPool(state, &burst);
  if (full == nullptr) return;
  Bench& b = *full;
  const std::vector<uint8_t> image = b.Image();
  for (auto _ : state) {
    if (!BtlState_Load(false, image.data(), image.size())) {
      state.SkipWithError("the full-pool image does not load");
      break;
    }
  }
}
BENCHMARK(BM_BattleLoadFullPool)->Unit(benchmark::kMicrosecond);

void BM_BattleSteps8FullPool(benchmark::State& state) {
  battle::FrameInput burst;
  Bench* const full = FullPool(state, &burst);
  if (full == nullptr) return;
  Bench& b = *full;
  const std::vector<uint8_t> image = b.Image();
  for (auto _ : state) {
    state.PauseTiming();
    BtlState_Load(false, image.data(), image.size());
    state.ResumeTiming();
    for (int i = 0; i < 8; ++i) b.battle.Step(burst);
  }
}
BENCHMARK(BM_BattleSteps8FullPool)->Unit(benchmark::kMicrosecond);

void BM_BattleSaveAndSumFullPool(benchmark::State& state) {
  battle::FrameInput burst;
  Bench* const full = FullPool(state, &burst);
  if (full == nullptr) return;
  Bench& b = *full;
  for (auto _ : state) benchmark::DoNotOptimize(b.SaveAndSum());
}
BENCHMARK(BM_BattleSaveAndSumFullPool)->Unit(benchmark::kMicrosecond);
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
  const double full_pool_rollback = reporter.Us("BM_BattleRollback8FullPool");
  std::printf("\nbattle step            %10.2f us\n", step);
  bench::PrintGoal("step + save", step_save, 250.0, "us");
  bench::PrintGoal("load + 8 x (step+save)", rollback, 2500.0, "us");
  bench::PrintGoal("full-pool step", full_pool, 400.0, "us");
  bench::PrintGoal("full-pool 8-frame rollback", full_pool_rollback, 4000.0, "us");
  bench::PrintGoal("full-pool peer rollback", reporter.Us("BM_PeerRollback8FullPool"), 4000.0, "us");
  const double snap_copy = reporter.Us("BM_SnapshotMemcpyFullPool");
  if (snap_copy > 0) {
    bench::PrintGoal("full-pool snapshot / memcpy", reporter.Us("BM_SnapshotSaveLoadFullPool") / snap_copy, 2.0, "x");
    // The copy bench copies both ways: one copy is half of it.
    bench::PrintGoal("full-pool snapshot save / one copy", 2 * reporter.Us("BM_SnapshotSaveFullPool") / snap_copy, 2.0,
                     "x");
    bench::PrintGoal("full-pool snapshot load / one copy", 2 * reporter.Us("BM_SnapshotLoadFullPool") / snap_copy, 2.0,
                     "x");
  }
  if (copy > 0) {
    bench::PrintGoal("save / memcpy", save / copy, 2.0, "x");
    bench::PrintGoal("load / memcpy", load / copy, 2.0, "x");
  }
  benchmark::Shutdown();
  return 0;
}
