/*
 * Keeps one set of bloom settings, one square render-target texture and one draw list for the
 * whole program, and runs the glow in two passes with them. Setting the parameters clamps them and
 * rebuilds the texture and list, which must exist before the effect is applied. Applying it draws
 * the source into the texture, then the texture over the source, and puts the caller's render
 * targets back.
 */
#include "gfx/bloom.h"

#include <algorithm>
#include <cmath>

#include "gfx/draw_list.h"
#include "gfx/prim_list.h"

namespace gfx {

namespace {

BloomState g_bloom;
gfx::CDrawList* g_list = nullptr;

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

const BloomState& GetBloomState() { return g_bloom; }

std::string BloomTechniqueName(float radius) {
  // Written as a negated test so that a NaN radius also takes the plain name. A radius of 2.2
  // rounds up to 3 and gives "bloom3_3".
  if (!(radius > 0.1f)) return "bloom";
  int n = static_cast<int>(std::ceil(radius));
  n = std::min(n, 11);
  return "bloom" + std::to_string(n) + "_" + std::to_string(n);
}

// Truncates, so 0.5 gives 127. The mask keeps an out-of-range alpha from spilling past its byte.
uint32_t BloomCompositeAlphaByte(float alpha) { return static_cast<uint32_t>(static_cast<int32_t>(alpha * 255.0f)) & 0xFF; }

void BloomEffect_SetParams(const BloomStageParams& p) {
  g_bloom.enabled = p.enable != 0 ? 1 : 0;
  g_bloom.brightness = Clamp(p.brightness, 0.0f, 2.0f);
  g_bloom.power = Clamp(p.power, 0.1f, 5.0f);
  g_bloom.biasR = Clamp(p.biasR, 0.0f, 5.0f);
  g_bloom.biasG = Clamp(p.biasG, 0.0f, 5.0f);
  g_bloom.biasB = Clamp(p.biasB, 0.0f, 5.0f);
  g_bloom.blurRadius = Clamp(p.blurRadius, 0.0f, 10.0f);
  g_bloom.compositeAlpha = Clamp(p.compositeAlpha, 0.0f, 1.0f);
  BloomEffect_Create(p.textureSide);
}

void BloomEffect_Create(int32_t side) {
  // Frees the former texture and list first, so calling this again does not leak them. A side
  // outside 1..4096 then leaves both null, and ApplyBloomEffect does nothing.
  BloomEffect_Release();
  g_bloom.side = side;
  if (side <= 0 || side > 4096) return;
  g_bloom.texture = gfx::CreateRenderTargetTexture(static_cast<uint32_t>(side), static_cast<uint32_t>(side), 21);
  if (g_bloom.texture != nullptr) {
    gfx::CDxTargetArray saved;
    gfx::GetRenderTargets(1, &saved, false);
    gfx::SetRenderTargetTexture(g_bloom.texture);
    gfx::ClearTarget(1, 0xFF000000u);
    gfx::SetRenderTargets(&saved, false);
    saved.ReleaseAll();
  }
  g_list = new gfx::CDrawList();
  gfx::CDrawList::Create(g_list, 10, 64);
}

void BloomEffect_Release() {
  if (g_bloom.texture != nullptr) gfx::DeleteDxTexture(g_bloom.texture);
  g_bloom.texture = nullptr;
  if (g_list != nullptr) {
    gfx::CDrawList::Reset(g_list);
    gfx::CDrawList::Release(g_list);
    delete g_list;
    g_list = nullptr;
  }
}

void ApplyBloomEffect(gfx::CDxTex** source) {
  if (!g_bloom.enabled || g_bloom.texture == nullptr || source == nullptr || g_list == nullptr) return;
  gfx::CDrawList::Reset(g_list);
  const float one_texel = 1.0f / static_cast<float>(gfx::GetDxTexWidth(g_bloom.texture));
  gfx::CDxEffTag* tag = gfx::CDxEffTag::CreateByName(BloomTechniqueName(g_bloom.blurRadius).c_str());
  // Nothing has been bound yet, so this exit has no render targets to restore.
  if (tag == nullptr) return;
  gfx::CDxTargetArray saved;
  gfx::GetRenderTargets(3, &saved, false);
  const std::pair<const char*, float> params[] = {
      {"g_Blightness", g_bloom.brightness}, {"g_Power", g_bloom.power},           {"g_BiassR", g_bloom.biasR},
      {"g_BiassG", g_bloom.biasG},          {"g_BiassB", g_bloom.biasB},          {"g_BlurRadius", g_bloom.blurRadius},
      {"g_OnePixelUV", one_texel}};
  for (const auto& [name, v] : params) tag->SetFloatArray(name, &v, 1);
  // Pass 1: the source through the technique into the bloom texture (made
  // by name, the tag is the frame's already and the draw index names it:
  // pushed once more, the frame's end would free it twice).
  gfx::SetRenderTargetTexture(g_bloom.texture);
  const int32_t side = g_bloom.side;
  gfx::DrawTexQuad(g_list, source, 0, 0, side, side, 0, 0, gfx::GetDxTexWidth(source), gfx::GetDxTexHeight(source),
                   0xFFFFFFFFu, 0, 0, 1);
  gfx::CDrawList::Render(g_list);
  gfx::PushDxEffTag(nullptr);
  // Pass 2: the bloom texture added back over the source.
  gfx::CDrawList::Reset(g_list);
  gfx::SetRenderTargetTexture(source);
  const uint8_t old_blend = gfx::SetDrawBlendMode(2);
  const uint8_t old_filter = gfx::SetDrawFilter(2);
  // White at the composite alpha: 0.5 gives 0x7FFFFFFF. The blend and filter modes must be set
  // before this quad is queued, as they are put back ahead of Render.
  gfx::DrawTexQuad(g_list, g_bloom.texture, 0, 0, gfx::GetDxTexWidth(source), gfx::GetDxTexHeight(source), 0, 0, side,
                   side, BloomCompositeAlphaByte(g_bloom.compositeAlpha) << 24 | 0xFFFFFFu, 0, 0, 1);
  gfx::SetDrawBlendMode(old_blend);
  gfx::SetDrawFilter(old_filter);
  gfx::CDrawList::Render(g_list);
  gfx::SetRenderTargets(&saved, false);
  saved.ReleaseAll();
}

}  // namespace gfx
