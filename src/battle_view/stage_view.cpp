#include "battle_view/stage_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "battle/cutin_blackout.h"
#include "battle/data/stage_list.h"
#include "battle/stage_colours.h"
#include "battle_view/cutin_view.h"
#include "battle_view/stage_lights.h"
#include "battle_view/stage_objects.h"
#include "gfx/bloom.h"
#include "gfx/draw_list.h"
#include "gfx/prim_list.h"
#include "gfx/screen_compose.h"
#include "gfx/dx_device.h"
#include "gfx/dx_texture.h"
#include "gfx/fbx_model.h"
#include "gfx/fbx_render.h"
#include "gfx/pass_probe.h"
#include "platform/gl_types.h"

using namespace gfx;
using namespace battle;

namespace battle_view {

namespace {

constexpr int32_t kTargetW = 1280, kTargetH = 720;
constexpr float kDegToRad = 0.017453292f;
constexpr float kCompositeScale = 0.6708f;
// The draw lists' blend that writes the source as it is, alpha and all.
constexpr uint8_t kReplaceBlend = 5;

struct StageView {
  bool model_loaded = false;
  bool targets_ready = false;
  gfx::DxTexHandle scene = nullptr;  // the model pass renders here
  // The surfaces are lost-device records: a display change frees and makes
  // them again with the device.
  gfx::DxSurfaceRecord depth;
  // With multisampling the model renders into these and is resolved into
  // `scene` before the glow and the screen pass read it.
  gfx::DxSurfaceRecord ms_colour, ms_depth;
  uint32_t samples = 1;
  StageAntiAlias aa;
  // What the model pass of the frame being drawn renders with.
  FbxMatrix view, proj, world;
  bool view_grid = false;
  FbxFog fog;
  FbxLight light;
  StageLayout layout = StageLayout::kThroughStageTarget;
  // Straight onto the screen: the screen pass's tint and the glow's strength.
  gfx::FbxTint tint;
  float glow_alpha = 0.0f;
  // Straight onto the screen, the glow's source: the model drawn small,
  // untinted, at the glow picture's size.
  gfx::DxTexHandle glow_source = nullptr;
  gfx::DxSurfaceRecord glow_depth;
};

StageView& View() {
  static StageView v;
  return v;
}

FbxMatrix ToFbx(const BtlMatrix& m) {
  FbxMatrix f;
  std::memcpy(f.m, m.m, sizeof f.m);
  return f;
}

// Scaling (x by the screen's height / width), translation, then the two
// view rotations, in that order.
FbxMatrix StageWorld(const BTLBG_DATA& e, float ratio) {
  const BtlMatrix s = BtlMatrix_Scaling(e.scale[0] * ratio, e.scale[1], e.scale[2]);
  const BtlMatrix t = BtlMatrix_Translation(e.position[0], e.position[1], e.position[2]);
  const float ax = e.view_rotation_x * kDegToRad, ay = e.view_rotation_y * kDegToRad;
  BtlMatrix rx;
  rx.m[1][1] = std::cos(ax);
  rx.m[1][2] = std::sin(ax);
  rx.m[2][1] = -std::sin(ax);
  rx.m[2][2] = std::cos(ax);
  BtlMatrix ry;
  ry.m[0][0] = std::cos(ay);
  ry.m[0][2] = -std::sin(ay);
  ry.m[2][0] = std::sin(ay);
  ry.m[2][2] = std::cos(ay);
  return ToFbx(BtlMatrix_Multiply(BtlMatrix_Multiply(BtlMatrix_Multiply(s, t), rx), ry));
}

// The model pass, run by the list renderer, then the scene's glow. Through
// the stage target: into the target and back, and the screen pass adds the
// glow as it lays the target on, softening the edges in the same pass.
// Straight onto the screen: the glow first, from the model drawn small,
// then the model into the target the list renders to, tinted as the screen
// pass would have tinted it and adding the glow as it draws. Edges are not
// softened there (that would need the full-screen pass back).
int32_t RenderModel(int32_t flag, void*) {
  StageView& v = View();
  if (flag != 1 || !v.targets_ready || v.scene == nullptr) return 0;
  gfx::CDxTargetArray saved;
  gfx::GetRenderTargets(1, &saved, true);
  vrk::GpuSurface* const screen = !saved.targets.empty() ? saved.targets[0] : nullptr;
  const bool straight = v.layout == StageLayout::kStraightOntoScreen && screen != nullptr;
  // The frame's samples resolve onto where the picture goes.
  vrk::GpuSurface* const picture = straight ? screen : gfx::GetDxTexSurface(v.scene);
  SetFbxStageRenderSize(kTargetW, kTargetH);
  SetFbxCullMode(vrk::kCullNone);
  SetFbxFog(&v.fog);
  SetFbxLight(&v.light);
  SetFbxRootMatrix(v.world);
  FbxStageCamera& cam = GetFbxCamera();
  cam.view = v.view;
  cam.proj = v.proj;
  // The glow pass replaces what its target held (whatever blend the
  // frame's queueing last left set): a blended pass would carry earlier
  // frames into this one.
  const uint8_t old_blend = gfx::SetDrawBlendMode(kReplaceBlend);
  // Straight onto the screen, the glow comes first, from the model drawn
  // small (a fraction of the screen's pixels), so that the full-size
  // model adds it as it draws.
  bool glow = false;
  const gfx::ScopedPass pass("stage glow");
  if (straight && v.glow_source != nullptr && v.glow_depth.surface != nullptr) {
    SetFbxTarget(v.glow_source);
    SetFbxTargetSurface(nullptr);
    SetFbxDepthTarget(v.glow_depth.surface);
    FbxExp_RenderScene(false, false);
    glow = ApplyBloomEffect(v.glow_source);
  }
  gfx::EnterPass("stage model");
  if (straight) {
    float mul[3] = {};
    if (glow)
      for (int i = 0; i < 3; ++i) mul[i] = v.tint.mul[i] * v.glow_alpha;
    SetFbxGlow(glow ? (*GetBloomState().texture)->texture : nullptr, mul);
    SetFbxTint(v.tint);
  }
  SetFbxTarget(straight ? nullptr : v.scene);
  SetFbxTargetSurface(v.ms_colour.surface != nullptr ? v.ms_colour.surface : straight ? screen : nullptr);
  SetFbxDepthTarget(v.ms_colour.surface != nullptr ? v.ms_depth.surface : v.depth.surface);
  FbxExp_RenderScene(v.view_grid, false);
  SetFbxTint(gfx::FbxTint{});
  SetFbxGlow(nullptr, nullptr);
  SetFbxTarget(nullptr);
  SetFbxTargetSurface(nullptr);
  SetFbxDepthTarget(nullptr);
  if (v.ms_colour.surface != nullptr) {
    vrk::Device* d = gfx::GetD3DDevice();
    if (d != nullptr && picture != nullptr) d->ResolveSurface(v.ms_colour.surface, picture);
  }
  gfx::SetRenderTargets(&saved, true);
  saved.ReleaseAll();
  if (!straight) {
    gfx::EnterPass("stage glow");
    ApplyBloomEffect(v.scene);
  }
  gfx::SetDrawBlendMode(old_blend);
  // Those passes rendered lists of their own: the renderer that called us
  // would otherwise take their last batch state for the device's, which it
  // resets after a callback (its next quads would go out with no vertex
  // format). Starting its batches afresh makes it apply every state again.
  if (gfx::CPrimList* prim = gfx::GetPrimList()) prim->BeginBatches();
  return 1;  // the renderer puts its own states back
}

// The stage's sample count, lowered to what the device gives: a stage that
// asks for more than the driver has still shows, with fewer samples (or
// none), and says so once per battle.
gfx::DxSurfaceRecord SurfaceRecord(uint32_t format, uint32_t samples) {
  gfx::DxSurfaceRecord r;
  r.width = kTargetW;
  r.height = kTargetH;
  r.format = format;
  r.multisample = samples;
  return r;
}

void CreateMultisampleTargets(int32_t asked) {
  StageView& v = View();
  if (asked < 2) return;
  const uint32_t want = static_cast<uint32_t>(std::min(asked, 16));
  uint32_t got = gfx::ProbeMultiSampleCount(vrk::kFmtA8R8G8B8, want);
  if (got >= 2) {
    v.ms_colour = SurfaceRecord(vrk::kFmtA8R8G8B8, got);
    v.ms_depth = SurfaceRecord(vrk::kFmtD24S8, got);
    if (gfx::CreateDxRenderTargetSurface(&v.ms_colour, false) == 0 || gfx::CreateDxDepthSurface(&v.ms_depth, false) == 0) {
      gfx::ReleaseDxSurfaceAndUnregister(&v.ms_colour);
      gfx::ReleaseDxSurfaceAndUnregister(&v.ms_depth);
      got = 1;
    }
  }
  if (got < 2) got = 1;
  if (got < want)
    std::fprintf(stderr, "stage: %u samples per pixel asked for, the graphics device gives %u\n", want, got);
  v.samples = got;
}

// The small picture of the model the glow is worked out from, at the glow
// picture's size (none without a glow picture).
void CreateGlowSource() {
  StageView& v = View();
  const BloomState& bloom = GetBloomState();
  if (bloom.texture == nullptr || bloom.side <= 0) return;
  const uint32_t side = static_cast<uint32_t>(bloom.side);
  v.glow_source = gfx::CreateRenderTargetTexture(side, side, 0);
  v.glow_depth = gfx::DxSurfaceRecord{};
  v.glow_depth.width = side;
  v.glow_depth.height = side;
  v.glow_depth.format = vrk::kFmtD24S8;
  if (v.glow_source == nullptr || gfx::CreateDxDepthSurface(&v.glow_depth, false) == 0) {
    if (v.glow_source != nullptr) gfx::DeleteDxTexture(v.glow_source);
    v.glow_source = nullptr;
    gfx::ReleaseDxSurfaceAndUnregister(&v.glow_depth);
  }
}

}  // namespace

uint32_t BtlBg_GetSamples() { return View().samples; }

int32_t BtlBg_SamplesAsked(int32_t stage_msaa, uint32_t display_samples) {
  if (stage_msaa > 0) return stage_msaa;
  return static_cast<int32_t>(std::min<uint32_t>(display_samples, 16));
}

int32_t BtlBg_LoadFbx(int32_t index) {
  const BTLBG_DATA* e = BtlBg_GetData(index);
  if (e == nullptr) return 0;
  StageView& v = View();
  int32_t result = 0;
  if (!e->data_file.empty()) {
    const std::string model = std::string(BtlBg_GetFolder()) + "/" + e->data_file + "/bg.fbx";
    LoadFbxScene(model.c_str());
    SetFbxAnimation(e->interpolation_type, e->interpolation_num);
    v.model_loaded = true;
    result = 1;
  }
  // The lights load whether or not the stage has a model.
  StageLight_LoadFor(index);
  BtlBg_SetCurrent(index);
  return result;
}

void BtlBg_Release() {
  StageView& v = View();
  if (v.scene != nullptr) gfx::DeleteDxTexture(v.scene);
  if (v.glow_source != nullptr) gfx::DeleteDxTexture(v.glow_source);
  for (gfx::DxSurfaceRecord* r : {&v.depth, &v.ms_colour, &v.ms_depth, &v.glow_depth})
    gfx::ReleaseDxSurfaceAndUnregister(r);
  BloomEffect_Release();
  v.scene = nullptr;
  v.glow_source = nullptr;
  v.samples = 1;
  v.targets_ready = false;
}

void BtlBg_Unload() {
  BtlCutIn_ReleaseView();
  StageLight_ResetAll();
  BtlBg_Release();
  BtlBgObject_Release();
  ReleasePendingFbxScene();
  View().model_loaded = false;
  BtlBg_SetCurrent(-1);
}

BloomStageParams BtlBg_BloomParams(const BTLBG_DATA& e) {
  BloomStageParams b;
  b.enable = e.bg_bloom_enable;
  b.brightness = e.bloom_brightness;
  b.power = e.bloom_power;
  b.biasR = e.bloom_bias[0];
  b.biasG = e.bloom_bias[1];
  b.biasB = e.bloom_bias[2];
  b.blurRadius = e.bloom_blur_radius;
  b.textureSide = e.bloom_texture_size;
  b.compositeAlpha = e.bloom_alpha;
  return b;
}

void BtlBg_SetAntiAlias(bool on) { View().aa.enabled = on; }
void BtlBg_SetAntiAliasThreshold(float t) { View().aa.threshold = std::clamp(t, 0.0f, 1.0f); }
void BtlBg_SetAntiAliasLerp(float t) { View().aa.lerp = std::clamp(t, 0.0f, 1.0f); }
const StageAntiAlias& BtlBg_GetAntiAlias() { return View().aa; }

bool BtlBg_CreateRenderTargets() {
  if (!BtlBg_HasCurrent()) return false;
  BtlBg_Release();
  StageView& v = View();
  vrk::Device* d = gfx::GetD3DDevice();
  if (d == nullptr) return true;
  v.scene = gfx::CreateRenderTargetTexture(kTargetW, kTargetH, 0);
  v.depth = SurfaceRecord(vrk::kFmtD24S8, 0);
  if (v.scene == nullptr || gfx::CreateDxDepthSurface(&v.depth, false) == 0) {
    BtlBg_Release();
    return true;
  }
  const BTLBG_DATA& e = BtlBg_GetCurrentData();
  const gfx::CDxDevice* dx = gfx::GetDxDevice();
  CreateMultisampleTargets(BtlBg_SamplesAsked(e.msaa, dx != nullptr ? dx->pp.multisample_type : 0));
  BloomEffect_SetParams(BtlBg_BloomParams(e));
  CreateGlowSource();
  BtlBg_SetAntiAlias(e.fxaa_enable != 0);
  BtlBg_SetAntiAliasThreshold(e.fxaa_threshold);
  BtlBg_SetAntiAliasLerp(e.fxaa_lerp);
  v.targets_ready = true;
  return true;
}

void BtlBg_ApplyOnce() {
  StageView& v = View();
  if (v.targets_ready || !BtlBg_HasCurrent()) return;
  BtlBg_CreateRenderTargets();
  if (v.targets_ready) BtlBgObject_Load();
}

bool BtlBg_IsDrawable() {
  const StageView& v = View();
  return BtlBg_HasCurrent() && v.model_loaded && v.targets_ready;
}

bool BtlBg_IsVisible() {
  return BtlBg_HasCurrent() && View().model_loaded && BtlBlackOut_GetLevel() < 1.0f;
}

uint32_t BtlBg_CompositeColour(int32_t bg_colour) {
  const uint32_t c = static_cast<uint32_t>(bg_colour);
  const auto scaled = [&](int shift) {
    return static_cast<uint32_t>(static_cast<float>((c >> shift) & 0xFFu) * kCompositeScale) << shift;
  };
  return (c & 0xFF000000u) | scaled(16) | scaled(8) | scaled(0);
}

StageFinish BtlBg_StageFinish(const StageAntiAlias& aa, const BloomState& bloom, int32_t target_width) {
  StageFinish f;
  f.fxaa_on = aa.enabled ? 1.0f : 0.0f;
  f.threshold = aa.threshold;
  f.lerp = aa.lerp;
  f.one_pixel_u = 1.0f / static_cast<float>(std::max(target_width, 1));
  // The glow shows at the byte the add-back quad carried, when there is one.
  if (bloom.enabled != 0 && bloom.texture != nullptr)
    f.bloom_alpha = static_cast<float>(BloomCompositeAlphaByte(bloom.compositeAlpha)) / 255.0f;
  return f;
}

const char* BtlBg_CompositeTechnique(int32_t specular) {
  return specular != 0 ? "TecBgSpeculer" : "TecBgNoSpeculer";
}

StageLayout BtlBg_ChooseLayout(uint32_t composite_colour, uint8_t blend_mode, bool model_effect,
                               int32_t screen_width, int32_t screen_height) {
  const bool straight = composite_colour >> 24 == 0xFFu && blend_mode == 1 && model_effect &&
                        screen_width == kTargetW && screen_height == kTargetH;
  return straight ? StageLayout::kStraightOntoScreen : StageLayout::kThroughStageTarget;
}

gfx::FbxTint BtlBg_ScreenTint(uint32_t composite_colour, int32_t specular) {
  gfx::FbxTint t;
  const uint32_t s = static_cast<uint32_t>(specular);
  for (int i = 0; i < 3; ++i) {
    const int shift = 16 - 8 * i;
    t.mul[i] = static_cast<float>((composite_colour >> shift) & 0xFFu) / 255.0f;
    t.add[i] = specular != 0 ? static_cast<float>((s >> shift) & 0xFFu) / 255.0f : 0.0f;
  }
  return t;
}

void BtlBg_DrawComposite(int32_t priority, const CBtlCamera& camera, const BattleView& battle) {
  if (!BtlBg_IsDrawable()) return;
  StageView& v = View();
  const BTLBG_DATA& e = BtlBg_GetCurrentData();
  const int32_t bg = BtlBg_GetBgColor();
  const int32_t specular = BtlBg_GetBgSpecular();
  v.view = ToFbx(camera.V);
  v.proj = ToFbx(camera.P);
  v.world = StageWorld(e, camera.ratio);
  v.fog.enable = e.is_fog;
  v.fog.near_z = e.fog_start;
  v.fog.far_z = e.fog_end;
  std::memcpy(v.fog.colour, e.fog_color, sizeof v.fog.colour);
  v.light.mode = e.light_type;
  v.light.position[0] = -camera.V.m[3][0];
  v.light.position[1] = -camera.V.m[3][1];
  v.light.position[2] = 0.0f;
  std::memcpy(v.light.colour, e.light_color, sizeof v.light.colour);
  v.view_grid = e.view_grid != 0;
  // The model's animation runs on battle frames, drawn or not: a headless
  // run renders only the frames it keeps, and its pictures must not depend
  // on how many frames before them were rendered. A halted battle (paused,
  // fast-forwarded, seeking) holds it still.
  if (BtlBgObject_HaltState(battle) == 0) FbxExp_CountFrame();
  const uint32_t colour = BtlBg_CompositeColour(bg);
  const uint8_t old_blend = gfx::GetDrawBlendMode();
  const gfx::DxTexHandle screen = gfx::GetCurrentScreenTexture();
  v.layout = BtlBg_ChooseLayout(colour, old_blend, FbxShaderLoaded(),
                                screen != nullptr ? static_cast<int32_t>(gfx::GetDxTexWidth(screen)) : 0,
                                screen != nullptr ? static_cast<int32_t>(gfx::GetDxTexHeight(screen)) : 0);
  v.tint = BtlBg_ScreenTint(colour, specular);
  // The model renders before the quad that shows it (a lower bucket renders
  // first); straight onto the screen there is no quad.
  gfx::PrimList_AddCallback(RenderModel, nullptr, priority - 1);
  const uint16_t old_effect = gfx::GetDrawEffectIndex();
  if (v.layout == StageLayout::kStraightOntoScreen) {
    const BloomState& bloom = GetBloomState();
    v.glow_alpha = bloom.enabled != 0 && bloom.texture != nullptr
                       ? static_cast<float>(BloomCompositeAlphaByte(bloom.compositeAlpha)) / 255.0f
                       : 0.0f;
  } else {
    // The screen pass is a tag of the frame's own: a command's effect index
    // names the frame's tags, not the shader table's slots (slot 22 read as
    // a tag drew the stage with whatever the frame's 22nd tag was, a
    // fighter's shadow pass, say).
    // The one full-screen pass of the stage: the scene with its edges
    // softened (when on) and its glow added, at the composite colour. Edge
    // softening samples the scene at whole texels, so it reads it unfiltered.
    if (gfx::CDxEffTag* tag = gfx::CDxEffTag::CreateByName(BtlBg_CompositeTechnique(specular))) {
      const StageFinish f = BtlBg_StageFinish(v.aa, GetBloomState(), kTargetW);
      tag->SetFloatArray("g_FxaaOn", &f.fxaa_on, 1);
      tag->SetFloatArray("g_Threshold", &f.threshold, 1);
      tag->SetFloatArray("g_LerpT", &f.lerp, 1);
      tag->SetFloatArray("g_OnePixelU", &f.one_pixel_u, 1);
      tag->SetFloatArray("g_BloomAlpha", &f.bloom_alpha, 1);
      gfx::CDxTex** glow = GetBloomState().texture;
      tag->SetTexture("tex_Bloom", glow != nullptr ? *glow : *v.scene);
    }
    const uint8_t old_filter = gfx::SetDrawFilter(1);
    // The scene is opaque all over (cleared opaque, its models add to its
    // alpha), so an opaque quad under the normal blend writes it as it is:
    // drawn as a plain write, the rasteriser need not read the screen.
    if (old_blend == 1 && colour >> 24 == 0xFFu) gfx::SetDrawBlendMode(kReplaceBlend);
    gfx::DrawTexQuad(nullptr, v.scene, 0, 0, kTargetW, kTargetH, 0, 0, kTargetW, kTargetH, colour,
                     static_cast<uint32_t>(specular), priority, 0);
    gfx::SetDrawBlendMode(old_blend);
    gfx::SetDrawFilter(old_filter);
  }
  gfx::SetDrawEffectIndex(old_effect);
  BtlBgObject_SetColor(bg);
  BtlBgObject_SetSpecular(specular);
  BtlBgObject_Draw(1.0f, -1, battle);
}

}  // namespace battle_view
