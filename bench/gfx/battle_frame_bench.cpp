// The whole picture of a demo battle frame, headless at full size: the
// stage (its model, glow, edge softening, objects and the fighters'
// shadows), both fighters and their effects and the head-up display, stepped
// and drawn as the battle scene does and rendered on a hidden 1280 x 720
// window's device. Printed beside the time: the draw calls per frame, which
// same-state quads merging keeps in the tens. Goal: within 16 ms a frame on
// the software rasteriser, so a battle holds 60 fps on a machine without a
// GPU. Run (Release): build/<dir>/bench/gfx/battle_frame_bench
#include <benchmark/benchmark.h>

#include "battle/battle_proc.h"
#include "battle/stage_list.h"
#include "battle_view/battle_presenter.h"
#include "battle_view/stage_view.h"
#include "core/game_file.h"
#include "demo_battle.h"
#include "gfx/cell_texture_cache.h"
#include "gfx/chara_shaders.h"
#include "gfx/chara_textures.h"
#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "gfx/dx_lost_res.h"
#include "gfx/dx_texture.h"
#include "gfx/offscreen_layer.h"
#include "gfx/prim_list.h"
#include "gfx/screen_compose.h"
#include "input/pad_input.h"
#include "platform/gl_window.h"

namespace {

constexpr int32_t kScreenW = 1280, kScreenH = 720;

// The device as start-up builds it, on a hidden window of the game's size.
struct FullSizeDevice {
  vrk::NativeWindow* window = nullptr;
  bool ok = false;
  FullSizeDevice() {
    window = vrk::CreateGlWindow("battle frame bench", kScreenW, kScreenH, true);
    if (window == nullptr || !gfx::CreateDirect3D()) return;
    gfx::DxDisplaySettings s;
    s.window = window;
    s.width = kScreenW;
    s.height = kScreenH;
    if (!gfx::CreateD3DDevice(s) || !gfx::CreatePrimList()) return;
    gfx::CDrawList::Create(gfx::GetDefaultDrawList(), 1600, 12000);
    gfx::CreateProcessDrawLists();
    gfx::CreateScreenTargetSet();
    gfx::CreateCompositeList();
    gfx::GetOffscreenDrawLayer().Create();
    // The techniques are read from the demo data set: its root first, or
    // every pass would be missing and the frame drawn without them.
    SetDataRoot(GAME_DATA_ROOT);
    gfx::SetGfxFileReader(ReadGameFileWhole);
    gfx::RegisterCharaShaders();
    gfx::SetGfxFileReader(nullptr);
    InstallCharaTextureSeams();
    EnableMrv6TextureCache();
    ok = true;
  }
  ~FullSizeDevice() {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    ClearMrv6TextureCache();
    ResetMrv6TextureCache();
    RemoveCharaTextureSeams();
    gfx::ReleaseFrameDxEffTags();
    gfx::GetOffscreenDrawLayer().Release();
    gfx::ReleaseCompositeList();
    gfx::ReleaseScreenTargetSet();
    gfx::ReleaseProcessDrawLists();
    gfx::ReleaseDirect3D();
    gfx::GetDxLostResManager().Clear();
    if (window != nullptr) vrk::DestroyGlWindow(window);
  }
  FullSizeDevice(const FullSizeDevice&) = delete;
  FullSizeDevice& operator=(const FullSizeDevice&) = delete;
};

void BM_FullBattleFrame(benchmark::State& state) {
  FullSizeDevice device;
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
    battle::FeedFrameInput(inputs.At(frame++));
    UpdatePadInputsStep(1);
    BtlStepFlags flags;
    flags.update = 1;
    flags.draw = 1;
    BtlProc_StepFrame(flags);
    gfx::RenderMainScene();
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    gfx::ReleaseFrameDxEffTags();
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
