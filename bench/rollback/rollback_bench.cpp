// A rollback of 8 frames of the demo battle through the real session: the
// self-test session with check distance 8 loads the state of 8 frames back
// and steps those 8 frames again, each with its save, through the battle
// glue's callbacks. It is timed where it happens, in the frame that rolls
// back, against the live frames of the same cycle.
// The session's save callback is timed beside a step: a peer-to-peer
// session saves the battle's snapshot every frame and its image and checksum
// on every tenth (the frames peers compare), so the callback's cost is their
// average over ten frames; the image and checksum alone are printed too.
// A peer-to-peer rollback of 8 frames (load, then 8 x (step + save)) is
// timed on its own.
//   8-frame rollback     under 2.5 ms (15 % of a 60 Hz frame)
//   save callback        under a third of the step
//   checksum             a tenth of the time of a byte-serial FNV-1a or less
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "battle/battle_state_image.h"
#include "battle/records/frame_input.h"
#include "battle/net_battle.h"
#include "../goal_reporter.h"
#include "battle_view/battle_pads.h"
#include "support/demo_battle.h"
#include "input/pad_input.h"
#include "rollback/sync_test_backend.h"

using namespace input;
using namespace battle;

namespace {

constexpr int32_t kRollbackFrames = 8;

struct RollbackBench {
  DemoBattle battle;
  battle::BattleInputs inputs = battle::BattleInputs::FromSeed(4242);
  int64_t frame = 0;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kBtlStateBufferSize);
  std::vector<uint8_t> snapshot = std::vector<uint8_t>(kNetBattleSaveBufferSize);
  bool ok = false;

  // The battle one second in: the lone steps and saves run over the ten
  // seconds from there again and again, never past the end of the round.
  std::vector<uint8_t> into_the_fight;
  static constexpr int64_t kIntoTheFight = 120;
  static constexpr int64_t kWindowFrames = 600;

  RollbackBench() {
    ok = battle.Start();
    // Into the fight: past the first second of the battle.
    for (; frame < kIntoTheFight; ++frame) battle.Step(inputs.At(frame));
    into_the_fight = battle.Save();
  }
  void Rewind() {
    battle.Load(into_the_fight);
    frame = kIntoTheFight;
  }
  void StepInWindow(benchmark::State& state) {
    if (frame >= kIntoTheFight + kWindowFrames) {
      state.PauseTiming();
      Rewind();
      state.ResumeTiming();
    }
    battle.Step(inputs.At(frame++));
  }
  void Feed() {
    battle_view::FeedFrameInput(inputs.At(frame++));
    UpdatePadInputsStep(1);
    battle::Btl_SetFrameInput(battle_view::ReadBattlePads());
  }
};

RollbackBench& TheRollbackBench() {
  static RollbackBench bench;
  return bench;
}

// The self-test session's rollback in a live battle: every eighth frame the
// session loads the state of 8 frames back and steps those frames again,
// each with its save, through the battle glue's callbacks, within that
// frame's call. Each iteration plays frames through the session until one
// rolls back (its verified count moves) and times that rewind: the frame's
// time less the mean of the cycle's live frames, which are step and save
// alone. Every window of frames starts again from the same point one
// second into the fight, with a fresh session, so the rewinds run over the
// same stretch of the battle and never past its end.
void BM_SessionRollbackOf8(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  RollbackBench& b = TheRollbackBench();
  if (!b.ok) {
    state.SkipWithError("the demo battle does not start");
    return;
  }
  NetBattleStartOptions options;
  options.check_distance = kRollbackFrames;
  options.both_sides_local = true;
  rollback::RollbackPlayer players[2];
  players[0].type = rollback::kPlayerLocal;
  players[0].player_num = 1;
  players[1].type = rollback::kPlayerRemote;
  players[1].player_num = 2;
  auto start = [&] {
    b.Rewind();
    return StartRollbackSession(0, players, 0, true, 0, options) && BtlState().glue.self_test != nullptr;
  };
  if (!start()) {
    state.SkipWithError("the session does not start");
    return;
  }
  double live_total = 0;
  int64_t live_frames = 0;
  for (auto _ : state) {
    if (b.frame >= RollbackBench::kIntoTheFight + RollbackBench::kWindowFrames) {
      CloseRollbackSession();
      if (!start()) {
        state.SkipWithError("the session does not start again");
        break;
      }
    }
    double live = 0;
    int32_t live_in_cycle = 0;
    double rewind = -1;
    for (int32_t i = 0; i <= kRollbackFrames && rewind < 0; ++i) {
      b.Feed();
      const int32_t verified = BtlState().glue.self_test->frames_verified();
      const Clock::time_point t0 = Clock::now();
      NetBattle_Idle();
      const int32_t result = NetBattle_AddAndSyncInput();
      const double took = std::chrono::duration<double>(Clock::now() - t0).count();
      if (result != 0) {
        state.SkipWithError(NetBattle_SyncError().c_str());
        break;
      }
      if (BtlState().glue.self_test->frames_verified() != verified) {
        rewind = took;
      } else {
        live += took;
        ++live_in_cycle;
      }
    }
    if (rewind < 0) {
      if (!state.error_occurred()) state.SkipWithError("no rollback in 9 frames");
      break;
    }
    live_total += live;
    live_frames += live_in_cycle;
    const double live_mean = live_in_cycle > 0 ? live / live_in_cycle : 0.0;
    state.SetIterationTime(std::max(rewind - live_mean, 0.0));
  }
  CloseRollbackSession();
  if (live_frames > 0) state.counters["live_frame_us"] = 1e6 * live_total / static_cast<double>(live_frames);
}
BENCHMARK(BM_SessionRollbackOf8)->Unit(benchmark::kMicrosecond)->UseManualTime();

// A step alone, and the session's save callback alone (image and checksum)
// on the battle as it stands: the save is paid again on every re-simulated
// frame, so it must stay well below the step it follows.
void BM_Step(benchmark::State& state) {
  RollbackBench& b = TheRollbackBench();
  b.Rewind();
  for (auto _ : state) b.StepInWindow(state);
}
BENCHMARK(BM_Step)->Unit(benchmark::kMicrosecond);

void BM_SaveAndChecksum(benchmark::State& state) {
  RollbackBench& b = TheRollbackBench();
  b.Rewind();
  size_t size = 0;
  for (auto _ : state) {
    uint64_t sum = 0;
    size = BtlState_SaveAndChecksum(true, b.buffer.data(), b.buffer.size(), &sum);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["image_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_SaveAndChecksum)->Unit(benchmark::kMicrosecond);

// The peer-to-peer session's save callback over ten frames, per frame: the
// snapshot every frame, the image and its checksum on one of them.
void BM_SessionSave(benchmark::State& state) {
  RollbackBench& b = TheRollbackBench();
  b.Rewind();
  int64_t frame = 0;
  size_t size = 0;
  for (auto _ : state) {
    size = BtlSnapshot_Save(true, b.snapshot.data(), b.snapshot.size());
    if (frame++ % rollback::kChecksumInterval == 0) {
      uint64_t sum = 0;
      BtlState_SaveAndChecksum(true, b.snapshot.data() + size, b.snapshot.size() - size, &sum);
      benchmark::DoNotOptimize(sum);
    }
  }
  state.counters["snapshot_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_SessionSave)->Unit(benchmark::kMicrosecond);

// A peer-to-peer rollback of 8 frames: the snapshot of 8 frames back loaded,
// then 8 steps each with its session save (the image and checksum on the
// tenth frames).
void BM_PeerRollbackOf8(benchmark::State& state) {
  RollbackBench& b = TheRollbackBench();
  b.Rewind();
  std::vector<uint8_t> back(kNetBattleSaveBufferSize);
  const size_t back_size = BtlSnapshot_Save(true, back.data(), back.size());
  const int64_t from = b.frame;
  for (auto _ : state) {
    if (!BtlSnapshot_Load(true, back.data(), back_size)) {
      state.SkipWithError("the snapshot does not load");
      break;
    }
    b.frame = from;
    for (int32_t i = 0; i < kRollbackFrames; ++i) {
      b.battle.Step(b.inputs.At(b.frame));
      const size_t size = BtlSnapshot_Save(true, b.snapshot.data(), b.snapshot.size());
      if (b.frame++ % rollback::kChecksumInterval == 0) {
        uint64_t sum = 0;
        BtlState_SaveAndChecksum(true, b.snapshot.data() + size, b.snapshot.size() - size, &sum);
        benchmark::DoNotOptimize(sum);
      }
    }
  }
}
BENCHMARK(BM_PeerRollbackOf8)->Unit(benchmark::kMicrosecond);

void BM_Checksum(benchmark::State& state) {
  RollbackBench& b = TheRollbackBench();
  const size_t size = BtlState_Save(true, b.buffer.data(), b.buffer.size());
  for (auto _ : state) benchmark::DoNotOptimize(BtlState_Checksum(b.buffer.data(), size));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_Checksum)->Unit(benchmark::kMicrosecond);

// The byte-at-a-time 64-bit FNV-1a the checksum replaced, over the same
// image: the yardstick of the checksum's speed goal.
void BM_ByteSerialFnv1a(benchmark::State& state) {
  RollbackBench& b = TheRollbackBench();
  const size_t size = BtlState_Save(true, b.buffer.data(), b.buffer.size());
  for (auto _ : state) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ b.buffer[i]) * 0x100000001B3ull;
    benchmark::DoNotOptimize(h);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_ByteSerialFnv1a)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double rollback = reporter.Us("BM_SessionRollbackOf8/manual_time");
  const double goal = 2500.0;
  const double step = reporter.Us("BM_Step");
  const double save = reporter.Us("BM_SessionSave");
  std::printf("\nstep %.2f us, save callback %.2f us a frame (image and checksum %.2f us, checksum alone %.2f us)\n",
              step, save, reporter.Us("BM_SaveAndChecksum"), reporter.Us("BM_Checksum"));
  bench::PrintGoal("8-frame rollback", rollback, goal, "us");
  bench::PrintGoal("peer 8-frame rollback", reporter.Us("BM_PeerRollbackOf8"), goal, "us");
  if (step > 0) bench::PrintGoal("save callback / step", save / step, 1.0 / 3.0, "x");
  // Lower is better: the checksum's time per byte against the old hash's,
  // goal a tenth of it or less.
  const double sum = reporter.Us("BM_Checksum"), fnv = reporter.Us("BM_ByteSerialFnv1a");
  if (sum > 0 && fnv > 0) bench::PrintGoal("checksum / byte-serial FNV", sum / fnv, 0.1, "x");
  benchmark::Shutdown();
  return 0;
}
