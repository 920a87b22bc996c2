// A rollback of 8 frames of the demo battle through the real session: the
// self-test session with check distance 8 loads the state of 8 frames back
// and steps those 8 frames again, each with its save, through the battle
// glue's callbacks. One cycle of 8 displayed frames holds the 8 live frames
// and that rollback; the live frames alone (step and save, as the session
// makes them) are measured beside it, and the rollback is the difference.
//   8-frame rollback     under 2.5 ms (15 % of a 60 Hz frame)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "battle/battle_state_image.h"
#include "battle/frame_input.h"
#include "battle/net_battle.h"
#include "../goal_reporter.h"
#include "battle_view/battle_pads.h"
#include "demo_battle.h"
#include "input/pad_input.h"

using namespace input;
using namespace battle;

namespace {

constexpr int32_t kRollbackFrames = 8;

struct RollbackBench {
  DemoBattle battle;
  battle::BattleInputs inputs = battle::BattleInputs::FromSeed(4242);
  int64_t frame = 0;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kBtlStateBufferSize);
  bool ok = false;

  RollbackBench() {
    ok = battle.Start();
    // Into the fight: past the first second of the battle.
    for (; frame < 120; ++frame) battle.Step(inputs.At(frame));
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

// 8 displayed frames under the self-test: 8 live frames and one rollback.
void BM_SessionCycleOf8(benchmark::State& state) {
  RollbackBench& b = TheRollbackBench();
  if (!b.ok) state.SkipWithError("the demo battle does not start");
  NetBattleStartOptions options;
  options.check_distance = kRollbackFrames;
  options.both_sides_local = true;
  rollback::RollbackPlayer players[2];
  players[0].type = rollback::kPlayerLocal;
  players[0].player_num = 1;
  players[1].type = rollback::kPlayerRemote;
  players[1].player_num = 2;
  if (!StartRollbackSession(0, players, 0, true, 0, options)) state.SkipWithError("the session does not start");
  for (auto _ : state) {
    for (int32_t i = 0; i < kRollbackFrames; ++i) {
      b.Feed();
      NetBattle_Idle();
      if (NetBattle_AddAndSyncInput() != 0) state.SkipWithError(NetBattle_SyncError().c_str());
    }
  }
  CloseRollbackSession();
}
BENCHMARK(BM_SessionCycleOf8)->Unit(benchmark::kMicrosecond);

// The same 8 live frames with the session's save of each (image, copy of
// its length, checksum) and no rollback.
void BM_LiveFramesOf8(benchmark::State& state) {
  RollbackBench& b = TheRollbackBench();
  for (auto _ : state) {
    for (int32_t i = 0; i < kRollbackFrames; ++i) {
      b.battle.Step(b.inputs.At(b.frame++));
      const size_t size = BtlState_Save(true, b.buffer.data(), b.buffer.size());
      std::vector<uint8_t> copy(b.buffer.begin(), b.buffer.begin() + static_cast<std::ptrdiff_t>(size));
      benchmark::DoNotOptimize(BtlState_Checksum(copy.data(), copy.size()));
    }
  }
}
BENCHMARK(BM_LiveFramesOf8)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double cycle = reporter.Us("BM_SessionCycleOf8");
  const double live = reporter.Us("BM_LiveFramesOf8");
  const double rollback = cycle - live;
  const double goal = 2500.0;
  std::printf("\n8 frames under the session %10.2f us (8 live frames %.2f us)\n", cycle, live);
  bench::PrintGoal("8-frame rollback", rollback, goal, "us");
  benchmark::Shutdown();
  return 0;
}
