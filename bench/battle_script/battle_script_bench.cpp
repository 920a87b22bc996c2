// The two crossings every battle frame makes many times: the engine calling a
// move phase of a character script, and a script calling a bound function.
#include <benchmark/benchmark.h>

#include <string>

#include "battle/battle_state.h"
#include "battle/objects/chara_data.h"
#include "battle_script/battle_script.h"

using namespace core;
using namespace battle;

namespace {

using namespace battle_script;

const char kScript[] = R"(
BENCH_MoveTable <- {
  Mv_Empty = {
    function Update() {}
  }
  Mv_Native = {
    function Update() {
      for (local i = 0; i < 1000; ++i) BMvTbl.GetMvName();
    }
  }
  Mv_Loop = {
    function Update() {
      for (local i = 0; i < 1000; ++i) {}
    }
  }
  Mv_Runaway = {
    function Update() {
      while (true) {}
    }
  }
}
)";

struct Fixture {
  CSquirrel vm{2048};
  CBtlMoveList list{battle::BtlState()};
  PL_EFFECT object;
  Fixture() {
    BindBattleTables(vm.GetVM());
    RegisterVConst(vm.GetVM());
    vm.LoadScriptBuffer(kScript, static_cast<int32_t>(sizeof(kScript) - 1), "bench");
    list.Bind(&vm, "BENCH_MoveTable");
    object.move.name = "Mv_Native";
  }
};

// One engine call into an empty move phase.
void BM_CallEmptyPhase(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) benchmark::DoNotOptimize(f.list.CallMovePhase(&f.object, "Mv_Empty", "Update"));
}
BENCHMARK(BM_CallEmptyPhase);

// A thousand bound native calls per phase call, less the same loop without
// them, gives the cost of one native call: reported per item.
void BM_NativeCallsFromScript(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) benchmark::DoNotOptimize(f.list.CallMovePhase(&f.object, "Mv_Native", "Update"));
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_NativeCallsFromScript);

void BM_EmptyLoopInScript(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) benchmark::DoNotOptimize(f.list.CallMovePhase(&f.object, "Mv_Loop", "Update"));
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_EmptyLoopInScript);

// How long a move phase that never returns holds the frame before its budget
// ends it.
void BM_RunawayPhaseUntilBudgetEnds(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) benchmark::DoNotOptimize(f.list.CallMovePhase(&f.object, "Mv_Runaway", "Update"));
}
BENCHMARK(BM_RunawayPhaseUntilBudgetEnds)->Unit(benchmark::kMillisecond);

}  // namespace
