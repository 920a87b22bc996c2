// The whole picture of a demo battle frame, headless at full size: the
// stage (its model, glow, edge softening, objects and the fighters'
// shadows), both fighters and their effects and the head-up display, stepped
// and drawn as the battle scene does and rendered on a hidden 1280 x 720
// window's device. Printed beside the time: the draw calls per frame, which
// same-state quads merging keeps in the tens. Goal: within 16 ms a frame on
// the software rasteriser, so a battle holds 60 fps on a machine without a
// GPU. Run (Release): build/<dir>/bench/gfx/battle_frame_bench
// The rasteriser draws on as many threads as the machine has cores unless
// LP_NUM_THREADS says otherwise; LP_NUM_THREADS=0 draws on the calling
// thread alone (as the tests do), where the CPU column is the whole frame's
// work. Time both: the wall time of the first on an idle machine is what a
// player sees, the second shows the work itself.
#include <benchmark/benchmark.h>

#include "battle/battle_proc.h"
#include "battle/data/stage_list.h"
#include "battle_view/battle_presenter.h"
#include "battle_view/chara_draw_battle.h"
#include "battle_view/stage_view.h"
#include "demo_battle.h"
#include "../battle_device.h"
#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "gfx/screen_compose.h"
#include "gfx/sprite_request.h"
#include "input/pad_input.h"

using namespace battle;

namespace {

constexpr int32_t kScreenW = 1280, kScreenH = 720;

void BM_FullBattleFrame(benchmark::State& state) {
  BenchBattleDevice device("battle frame bench", kScreenW, kScreenH);
  if (!device.ok) {
    state.SkipWithError("no headless device");
    return;
  }
  BtlProc_SetPresenter(&battle_view::Presenter());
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
  for (auto _ : state) run_frame();
  state.counters["draw_calls"] = benchmark::Counter(
      static_cast<double>(gfx::GetD3DDevice()->DrawCallCount() - calls_before), benchmark::Counter::kAvgIterations);
  battle_view::BtlBg_Unload();
  BtlBg_FreeList();
  BtlProc_SetPresenter(nullptr);
}
BENCHMARK(BM_FullBattleFrame)->Unit(benchmark::kMillisecond);

}  // namespace
