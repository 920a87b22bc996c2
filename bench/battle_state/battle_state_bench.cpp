// Save-all and load-all of a two-fighter battle's state image beside a plain
// copy of the same number of bytes, the floor a flat image is measured
// against (rollback saves one every frame). The image size is printed as a
// counter. After the runs (with repetitions too, their median) it prints
// each against its goal:
//   save-all, load-all   within 2x of the copy
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "battle/battle_state_image.h"
#include "battle/records/battle_status_stack.h"
#include "battle/objects/chara_data.h"
#include "battle/records/battle_random.h"
#include "chardata/mrv6_file.h"
#include "../goal_reporter.h"
#include "battle/battle_state.h"
#include "battle/snapshot_seal.h"

using namespace chardata;
using namespace battle;

namespace {

size_t SetUpBattle() {
  static const size_t size = [] {
    Mrv6DataList* table = Mrv6DataList_New();
    auto* pattern = new Mrv6Pattern();
    for (int f = 0; f < 4; ++f) {
      Mrv6Frame& frame = pattern->frame_store.emplace_back();
      frame.image.duration = 3;
      pattern->frames.push_back(&frame);
    }
    table->patterns[0] = pattern;
    for (int i = 0; i < 2; ++i) {
      PLAYER_DATA& f = BtlState().PlayerData[i];
      f.exist = 1;
      f.side = static_cast<uint8_t>(i);
      f.player = &f;
      f.pattern_data = table;
      f.anim.patterns = table;
      f.frame = pattern->frames[0];
      f.move.name = "Mv_Neutral";
      f.last_move.name = "Mv_Start";
      BtlState().BtlActiveFighter[i] = &f;
    }
    // A busy moment: a dozen effect objects in flight.
    for (int e = 0; e < 12; ++e) {
      BtlState().PlEffect[e].exist = 1;
      BtlState().PlEffect[e].parent = &BtlState().PlayerData[e % 2];
      BtlState().PlEffect[e].pattern_data = table;
      BtlState().EffectList.links[e] = &BtlState().PlEffect[e];
    }
    BtlState().EffectList.count = 12;
    MasterRandSeed(7);
    std::vector<uint8_t> image(kBtlStateBufferSize);
    // The size every later frame's image has: the first save of a battle
    // has an empty previous-save list and is shorter.
    BtlState_Save(false, image.data(), image.size());
    return BtlState_Save(false, image.data(), image.size());
  }();
  return size;
}

// The sizes of the three big blocks beside the whole image's.
void BlockCounters(benchmark::State& state, const std::vector<uint8_t>& image, size_t size) {
  for (const BtlStateBlockSpan& span : BtlState_Layout(false, image.data(), size)) {
    if (span.number == 3) state.counters["fighter_bytes"] = static_cast<double>(span.size);
    if (span.number == 4) state.counters["update_list_bytes"] = static_cast<double>(span.size);
    if (span.number == 8) state.counters["effect_bytes"] = static_cast<double>(span.size);
  }
}

void BM_SaveAll(benchmark::State& state) {
  const size_t size = SetUpBattle();
  std::vector<uint8_t> image(kBtlStateBufferSize);
  for (auto _ : state) {
    benchmark::DoNotOptimize(BtlState_Save(false, image.data(), image.size()));
    benchmark::ClobberMemory();
  }
  state.counters["image_bytes"] = static_cast<double>(size);
  BlockCounters(state, image, size);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_SaveAll);

void BM_LoadAll(benchmark::State& state) {
  const size_t size = SetUpBattle();
  std::vector<uint8_t> image(kBtlStateBufferSize);
  BtlState_Save(false, image.data(), image.size());
  for (auto _ : state) {
    if (!BtlState_Load(false, image.data(), size)) {
      state.SkipWithError("the image does not load");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["image_bytes"] = static_cast<double>(size);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_LoadAll);

void BM_MemcpySameBytes(benchmark::State& state) {
  const size_t size = SetUpBattle();
  std::vector<uint8_t> from(size, 1), to(size);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), size);
    benchmark::ClobberMemory();
  }
  state.counters["image_bytes"] = static_cast<double>(size);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_MemcpySameBytes);

// The rollback session's snapshot of the same battle, beside a copy of as
// many bytes as it holds.
size_t SnapshotSize() {
  static const size_t size = [] {
    SetUpBattle();
    std::vector<uint8_t> buffer(kBtlStateBufferSize);
    return BtlSnapshot_Save(true, buffer.data(), buffer.size());
  }();
  return size;
}

void BM_SnapshotSave(benchmark::State& state) {
  const size_t size = SnapshotSize();
  std::vector<uint8_t> buffer(kBtlStateBufferSize);
  for (auto _ : state) {
    benchmark::DoNotOptimize(BtlSnapshot_Save(true, buffer.data(), buffer.size()));
    benchmark::ClobberMemory();
  }
  state.counters["snapshot_bytes"] = static_cast<double>(size);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_SnapshotSave);

void BM_SnapshotLoad(benchmark::State& state) {
  const size_t size = SnapshotSize();
  std::vector<uint8_t> buffer(kBtlStateBufferSize);
  BtlSnapshot_Save(true, buffer.data(), buffer.size());
  for (auto _ : state) {
    if (!BtlSnapshot_Load(true, buffer.data(), size)) {
      state.SkipWithError("the snapshot does not load");
      break;
    }
    benchmark::ClobberMemory();
  }
  state.counters["snapshot_bytes"] = static_cast<double>(size);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_SnapshotLoad);

// The seal check alone, over the body of the same snapshot: a load that
// never commits a damaged snapshot reads every byte once for it before its
// copy, so this beside the copy is the floor any such load stands on.
void BM_SnapshotSealOnly(benchmark::State& state) {
  const size_t size = SnapshotSize();
  std::vector<uint8_t> buffer(kBtlStateBufferSize);
  BtlSnapshot_Save(true, buffer.data(), buffer.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(SnapshotSeal_Of(buffer.data() + kBtlSnapshotHeaderSize, size - kBtlSnapshotHeaderSize));
    benchmark::ClobberMemory();
  }
  state.counters["snapshot_bytes"] = static_cast<double>(size);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_SnapshotSealOnly);

void BM_MemcpySnapshotBytes(benchmark::State& state) {
  const size_t size = SnapshotSize();
  std::vector<uint8_t> from(size, 1), to(size);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), size);
    benchmark::ClobberMemory();
  }
  state.counters["snapshot_bytes"] = static_cast<double>(size);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_MemcpySnapshotBytes);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double save = reporter.Us("BM_SaveAll");
  const double load = reporter.Us("BM_LoadAll");
  const double copy = reporter.Us("BM_MemcpySameBytes");
  std::printf("\n");
  bench::PrintGoal("save-all / memcpy", copy > 0 ? save / copy : 0.0, 2.0, "x");
  bench::PrintGoal("load-all / memcpy", copy > 0 ? load / copy : 0.0, 2.0, "x");
  const double snap_save = reporter.Us("BM_SnapshotSave");
  const double snap_load = reporter.Us("BM_SnapshotLoad");
  const double snap_copy = reporter.Us("BM_MemcpySnapshotBytes");
  bench::PrintGoal("snapshot save / memcpy", snap_copy > 0 ? snap_save / snap_copy : 0.0, 2.0, "x");
  bench::PrintGoal("snapshot load / memcpy", snap_copy > 0 ? snap_load / snap_copy : 0.0, 2.0, "x");
  // Not a goal: what the load's seal check costs before it copies a byte.
  const double seal = reporter.Us("BM_SnapshotSealOnly");
  if (seal > 0 && snap_copy > 0) {
    std::printf("%-26s %10.2f x   (the load's floor: this + 1 x for its copy)\n", "snapshot seal / memcpy",
                seal / snap_copy);
  }
  benchmark::Shutdown();
  return 0;
}
