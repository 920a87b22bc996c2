// The graphics device as start-up builds it, on a hidden window, for the
// benchmarks that step and draw a whole demo battle frame. The data root is
// set before the character techniques are registered: they are read from the
// demo data set, and without it every pass would be missing and the frame
// timed without them.
#pragma once

#include <cstdint>

#include "battle/battle_proc.h"
#include "battle/battle_state.h"
#include "battle/base/runner_input.h"
#include "battle_view/battle_pads.h"
#include "core/game_file.h"
#include "gfx/cell_texture_cache.h"
#include "gfx/chara_shaders.h"
#include "gfx/draw_list.h"
#include "gfx/fbx_render.h"
#include "gfx/gfx_frame.h"
#include "gfx/dx_device.h"
#include "gfx/dx_lost_res.h"
#include "gfx/dx_texture.h"
#include "gfx/offscreen_layer.h"
#include "gfx/pass_probe.h"
#include "gfx/prim_list.h"
#include "gfx/screen_compose.h"
#include "input/pad_input.h"
#include "platform/gl_window.h"

struct BenchBattleDevice {
  vrk::NativeWindow* window = nullptr;
  bool ok = false;
  BenchBattleDevice(const char* title, int32_t width, int32_t height) {
    window = vrk::CreateGlWindow(title, width, height, true);
    if (window == nullptr || !gfx::CreateDirect3D()) return;
    gfx::DxDisplaySettings s;
    s.window = window;
    s.width = width;
    s.height = height;
    if (!gfx::CreateD3DDevice(s) || !gfx::CreatePrimList()) return;
    gfx::CDrawList::Create(gfx::GetDefaultDrawList(), 1600, 12000);
    gfx::CreateProcessDrawLists();
    gfx::CreateScreenTargetSet();
    gfx::CreateCompositeList();
    gfx::GetOffscreenDrawLayer().Create();
    core::SetDataRoot(GAME_DATA_ROOT);
    gfx::RegisterCharaShaders();
    // The stage model draws through its effect, as start-up loads it.
    gfx::CreateFbxShader();
    gfx::EnableMrv6TextureCache();
    ok = true;
  }
  ~BenchBattleDevice() {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    gfx::ClearMrv6TextureCache();
    gfx::ResetMrv6TextureCache();
    gfx::ReleaseFrameDxEffTags();
    gfx::ReleaseFbxShader();
    gfx::GetOffscreenDrawLayer().Release();
    gfx::ReleaseCompositeList();
    gfx::ReleaseScreenTargetSet();
    gfx::ReleaseProcessDrawLists();
    gfx::ReleaseDirect3D();
    gfx::GetDxLostResManager().Clear();
    if (window != nullptr) vrk::DestroyGlWindow(window);
  }
  BenchBattleDevice(const BenchBattleDevice&) = delete;
  BenchBattleDevice& operator=(const BenchBattleDevice&) = delete;
};

// A frame's input reaches the battle as the frame loop hands it over.
inline void FeedBattleFrameInput(battle::BattleInputs& inputs, int64_t frame) {
  battle_view::FeedFrameInput(inputs.At(frame));
  input::UpdatePadInputsStep(1);
  battle::Btl_SetFrameInput(battle_view::ReadBattlePads());
}

// The rest of an offline frame of scene 1, as the frame loop runs it: the
// screen target cleared, one step with update and draw, the frame rendered,
// composed onto the back buffer and the frame's draw data released. The
// rasteriser queues what it is given and draws when a result is needed, so
// the frame ends by waiting for all of it: timed without the wait, part of
// a frame's drawing fell into the next one's time, and the composite was
// left out altogether.
// Each part enters its pass, for a bench that times them (gfx::PassProbe).
inline void StepAndRenderBattleFrame() {
  gfx::EnterPass("screen clear");
  gfx::RestoreMainRenderTarget();
  gfx::ClearTarget(vrk::kClearTarget, 0xFF000000u);
  battle::BtlStepFlags flags;
  flags.update = 1;
  flags.draw = 1;
  gfx::EnterPass("step and queue");
  battle::BtlProc_StepFrame(flags);
  gfx::RenderMainScene();
  gfx::EnterPass("compose");
  gfx::RestoreMainRenderTarget();
  gfx::CompositeParams composite;
  gfx::BuildCompositeParams(&composite, false, static_cast<int32_t>(gfx::GetBackBufferWidth()),
                            static_cast<int32_t>(gfx::GetBackBufferHeight()));
  gfx::DrawFrameOverlay(composite);
  gfx::RenderFrameOverlay();
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  gfx::ReleaseFrameDxEffTags();
  if (vrk::Device* d = gfx::GetD3DDevice()) d->Finish();
  gfx::EnterPass("");
}
