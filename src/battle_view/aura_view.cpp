#include "battle_view/aura_view.h"

#include "gfx/dx_device.h"
#include "gfx/dx_texture.h"
#include "gfx/gfx_frame.h"
#include "gfx/pass_probe.h"
#include "gfx/prim_list.h"
#include "platform/gl_types.h"

using namespace battle;

namespace battle_view {

using namespace chardata;

}  // namespace battle_view

namespace battle_view {

namespace {

// The glow is worked at half the screen's size: a quarter of the pixels for
// the two blur passes, and the blur hides the lost detail.
constexpr int32_t kAuraTargetW = 640, kAuraTargetH = 360;
constexpr int32_t kAuraScreenW = 1280, kAuraScreenH = 720;
constexpr float kAuraToTarget = 0.5f;
// The passes' least step: 1.8 texels of the target.
constexpr float kAuraLeastStepU = 0.0028125f, kAuraLeastStepV = 0.005f;
constexpr int32_t kAuraBehindBody = 254;
constexpr int32_t kAuraOverPartLayers = 338;
constexpr int32_t kAuraOverBody = 258;
constexpr uint8_t kAuraPartLayerKind = 2;
constexpr uint8_t kAuraBlendAlpha = 1, kAuraBlendAdd = 2, kAuraBlendCopy = 5;
constexpr uint8_t kAuraFilterLinear = 2;
constexpr int32_t kAuraListBuckets = 10, kAuraListBlocks = 64;

struct AuraTargets {
  gfx::DxTexHandle tex[2] = {nullptr, nullptr};
};

AuraTargets g_aura_targets[kPcAuraEffectCount];
gfx::CDrawList* g_aura_list = nullptr;

bool AuraTargetsReady(const AuraTargets& t) { return t.tex[0] != nullptr && t.tex[1] != nullptr; }

// Binds `to`, clears it, and renders what the list holds into it.
void AuraRenderInto(gfx::DxTexHandle to) {
  gfx::SetRenderTargetTexture(to);
  gfx::ClearTarget(vrk::kClearTarget, 0x00000000u);
  gfx::CDrawList::Render(g_aura_list);
  gfx::CDrawList::Reset(g_aura_list);
}

// One blur pass: the whole of `from` through the technique into `to`. The
// pass replaces what the target held, alpha included.
void AuraBlurPass(const char* technique, gfx::DxTexHandle from, gfx::DxTexHandle to, const float power[4]) {
  // The tag becomes current as it is made (and the frame owns it).
  gfx::CDxEffTag* tag = gfx::CDxEffTag::CreateByName(technique);
  if (tag != nullptr) tag->SetFloatArray("g_fPower", power, 4);
  const uint8_t old_blend = gfx::SetDrawBlendMode(kAuraBlendCopy);
  const uint8_t old_filter = gfx::SetDrawFilter(kAuraFilterLinear);
  gfx::DrawTexQuad(g_aura_list, from, 0, 0, kAuraTargetW, kAuraTargetH, 0, 0, kAuraTargetW, kAuraTargetH, 0xFFFFFFFFu, 0, 0,
                   0);
  gfx::SetDrawFilter(old_filter);
  gfx::SetDrawBlendMode(old_blend);
  if (tag != nullptr) gfx::PushDxEffTag(nullptr);
  AuraRenderInto(to);
}

}  // namespace

int32_t PcAuraEffect_DrawPriority(const PcAuraEffect& aura, const CHARA_DATA& owner, int32_t layer_value) {
  if (aura.priority_type == 0) {
    if (const Mrv6Frame* frame = owner.CurrentFrame()) {
      for (const Mrv6Layer& layer : frame->image.layers) {
        if (layer.cell >= 0 && layer.kind == kAuraPartLayerKind) return kAuraOverPartLayers;
      }
    }
    return kAuraBehindBody + layer_value;
  }
  if (aura.priority_type == 1) return layer_value + kAuraOverBody;
  return aura.priority;
}

void PcAuraEffect_BlurPower(float current_power, float out[4]) {
  out[0] = current_power / static_cast<float>(kAuraTargetW);
  out[1] = current_power / static_cast<float>(kAuraTargetH);
  out[2] = kAuraLeastStepU;
  out[3] = kAuraLeastStepV;
}

void PcAuraEffect_Draw(const PcAuraEffect& aura, int32_t index, const CHARA_DATA& owner, int32_t layer_value,
                       const std::function<void(gfx::CDrawList* list)>& draw_sprite) {
  if (aura.type == -1 || index < 0 || index >= kPcAuraEffectCount) return;
  // its glow is rendered here and now, not when the lists are: a run that
  // draws nothing skips it (and never makes its targets)
  if (gfx::GetD3DDevice() == nullptr || gfx::FrameRenderingOff()) return;
  // An aura's targets are made the first time it glows: most battles
  // never need any of the eight.
  AuraTargets& t = g_aura_targets[index];
  if (!AuraTargetsReady(t) && !PcAuraEffect_Init(index)) return;
  const int32_t bucket = PcAuraEffect_DrawPriority(aura, owner, layer_value);
  float power[4];
  PcAuraEffect_BlurPower(aura.current_power, power);

  const gfx::ScopedPass pass("auras");
  gfx::CDxTargetArray saved;
  gfx::GetRenderTargets(1, &saved, true);
  gfx::SetDepthOff();
  const int32_t first = aura.target_index & 1;
  gfx::CDrawList::Reset(g_aura_list);
  draw_sprite(g_aura_list);
  gfx::ScaleListPositions(g_aura_list, kAuraToTarget, kAuraToTarget);
  AuraRenderInto(t.tex[first]);
  AuraBlurPass("CharaPointBlur_W", t.tex[first], t.tex[first ^ 1], power);
  AuraBlurPass("CharaPointBlur_H", t.tex[first ^ 1], t.tex[first], power);
  gfx::SetRenderTargets(&saved, true);
  saved.ReleaseAll();

  const uint8_t old_blend = gfx::SetDrawBlendMode(aura.blend == 1 ? kAuraBlendAdd : kAuraBlendAlpha);
  const uint8_t old_filter = gfx::SetDrawFilter(kAuraFilterLinear);
  gfx::DrawTexQuad(nullptr, t.tex[first], 0, 0, kAuraScreenW, kAuraScreenH, 0, 0, kAuraTargetW, kAuraTargetH,
                   PcAuraEffect_GlowColour(aura), 0, bucket, 0);
  gfx::SetDrawFilter(old_filter);
  gfx::SetDrawBlendMode(old_blend);
}

bool PcAuraEffect_Init(int32_t index) {
  if (index < 0 || index >= kPcAuraEffectCount || gfx::GetD3DDevice() == nullptr) return false;
  PcAuraEffect_Release(index);
  AuraTargets& t = g_aura_targets[index];
  for (gfx::DxTexHandle& tex : t.tex) tex = gfx::CreateRenderTargetTexture(kAuraTargetW, kAuraTargetH, vrk::kFmtA8R8G8B8);
  if (g_aura_list == nullptr) {
    g_aura_list = new gfx::CDrawList();
    gfx::CDrawList::Create(g_aura_list, kAuraListBuckets, kAuraListBlocks);
  }
  if (AuraTargetsReady(t)) return true;
  PcAuraEffect_Release(index);
  return false;
}

void PcAuraEffect_Release(int32_t index) {
  if (index < 0 || index >= kPcAuraEffectCount) return;
  for (gfx::DxTexHandle& tex : g_aura_targets[index].tex) {
    if (tex != nullptr) gfx::DeleteDxTexture(tex);
    tex = nullptr;
  }
  for (const AuraTargets& t : g_aura_targets) {
    if (t.tex[0] != nullptr || t.tex[1] != nullptr) return;
  }
  if (g_aura_list != nullptr) {
    gfx::CDrawList::Reset(g_aura_list);
    gfx::CDrawList::Release(g_aura_list);
    delete g_aura_list;
    g_aura_list = nullptr;
  }
}

bool PcAuraEffect_IsReady(int32_t index) {
  return index >= 0 && index < kPcAuraEffectCount && AuraTargetsReady(g_aura_targets[index]);
}

void PcAuraEffect_ReleaseAll() {
  for (int32_t i = 0; i < kPcAuraEffectCount; ++i) PcAuraEffect_Release(i);
}

}  // namespace battle_view
