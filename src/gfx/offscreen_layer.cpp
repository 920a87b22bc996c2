#include "gfx/offscreen_layer.h"

#include <algorithm>
#include <cmath>

#include "gfx/dx_device.h"
#include "gfx/dx_texture.h"
#include "gfx/gfx_frame.h"
#include "gfx/pass_probe.h"

namespace gfx {

namespace {
constexpr int32_t kLayerSide = 1024;
// Bilinear filtering reads a texel beyond what was drawn.
constexpr float kLayerRectMargin = 2.0f;
// Texels around the laid-over part that bilinear filtering may read.
constexpr int32_t kLayerReadMargin = 2;

int32_t Gcd(int32_t a, int32_t b) { return b == 0 ? a : Gcd(b, a % b); }

}  // namespace

LayerRect CoveredRect(const CDrawList* list, int32_t screen_w, int32_t screen_h) {
  LayerRect whole{0, 0, screen_w, screen_h, 0, 0, kLayerSide, kLayerSide};
  float box[4];
  if (screen_w <= 0 || screen_h <= 0 || !ListBounds2D(list, box)) return whole;
  // Steps of the screen that map onto whole texels, so that the part maps
  // exactly as the whole screen would.
  const int32_t gx = Gcd(screen_w, kLayerSide), gy = Gcd(screen_h, kLayerSide);
  const int32_t step_x = screen_w / gx, step_y = screen_h / gy;
  const auto down = [](float v, int32_t step, int32_t limit) {
    const int32_t i = static_cast<int32_t>(std::floor(v / static_cast<float>(step))) * step;
    return std::clamp(i, 0, limit);
  };
  const auto up = [](float v, int32_t step, int32_t limit) {
    const int32_t i = static_cast<int32_t>(std::ceil(v / static_cast<float>(step))) * step;
    return std::clamp(i, 0, limit);
  };
  const int32_t x0 = down(box[0] - kLayerRectMargin, step_x, screen_w);
  const int32_t y0 = down(box[1] - kLayerRectMargin, step_y, screen_h);
  const int32_t x1 = up(box[2] + kLayerRectMargin, step_x, screen_w);
  const int32_t y1 = up(box[3] + kLayerRectMargin, step_y, screen_h);
  if (x1 <= x0 || y1 <= y0) return whole;
  return LayerRect{x0, y0, x1 - x0, y1 - y0, x0 / step_x * (kLayerSide / gx), y0 / step_y * (kLayerSide / gy),
                   (x1 - x0) / step_x * (kLayerSide / gx), (y1 - y0) / step_y * (kLayerSide / gy)};
}

COffscreenDrawLayer& GetOffscreenDrawLayer() {
  static COffscreenDrawLayer layer;
  return layer;
}

int32_t COffscreenDrawLayer::Create() {
  if (created) return 1;
  texture = CreateRenderTargetTexture(kLayerSide, kLayerSide, vrk::kFmtA8R8G8B8);
  depth = DxSurfaceRecord{};
  depth.width = kLayerSide;
  depth.height = kLayerSide;
  depth.format = vrk::kFmtD16;
  CreateDxDepthSurface(&depth, false);
  CDrawList::Create(&list_, 4, 750);
  enabled = 1;
  created = true;
  return 1;
}

int32_t COffscreenDrawLayer::CreateWithScreenSize() {
  screen_width = 1280;
  screen_height = 720;
  return Create();
}

void COffscreenDrawLayer::Release() {
  if (!created) return;
  DeleteDxTexture(texture);
  texture = nullptr;
  ReleaseDxSurfaceAndUnregister(&depth);
  CDrawList::Reset(&list_);
  CDrawList::FreeBlocks(&list_);
  created = false;
}

uint8_t COffscreenDrawLayer::ShadowAlphaByte(float a) {
  if (std::isnan(a)) return 180;
  float v = a * 255.0f;
  if (v <= 0) return 0;
  if (v >= 255) return 255;
  return static_cast<uint8_t>(v);
}

bool COffscreenDrawLayer::HasCommands() const {
  bool any = false;
  list_.ForEachCommand([&any](const CDrawCmd* c) { any = any || c->kind != kCmdNode; });
  return any;
}

void COffscreenDrawLayer::Render(float shadow_alpha) {
  if (!created) return;
  if (!enabled || FrameRenderingOff() || !HasCommands()) {
    CDrawList::Reset(&list_);
    return;
  }
  const ScopedPass pass("shadows");
  vrk::Device* d = GetD3DDevice();
  // Only the part of the screen the layer's objects cover is laid over
  // (the rest of the layer is clear, and laying it on changes nothing): a
  // whole-screen pass for two shadows cost more than the rest of the frame.
  const LayerRect rect = CoveredRect(&list_, screen_width, screen_height);
  CDxTargetArray saved;
  GetRenderTargets(3, &saved, true);
  SetRenderTargetTexture(texture);
  BindSurfaceRecordAsDepth(&depth);
  if (d) {
    // Only the texels the lay-over reads are cleared (the filter reaches a
    // texel beyond its part): what the objects leave outside them is never
    // shown, and clearing the whole square cost as much again as drawing
    // the shadows.
    const int32_t x0 = std::max(rect.u - kLayerReadMargin, 0), y0 = std::max(rect.v - kLayerReadMargin, 0);
    const int32_t x1 = std::min(rect.u + rect.uw + kLayerReadMargin, kLayerSide);
    const int32_t y1 = std::min(rect.v + rect.vh + kLayerReadMargin, kLayerSide);
    d->ClearRect(x0, y0, x1 - x0, y1 - y0, vrk::kClearTarget | vrk::kClearZBuffer, 0, 1.0f, 0);
    d->SetRenderState(vrk::kRsZEnable, 1);
    d->SetRenderState(vrk::kRsZWriteEnable, 0);
    d->SetRenderState(vrk::kRsZFunc, vrk::kCmpLessEqual);
    d->SetRenderState(vrk::kRsAlphaTestEnable, 1);
  }
  ScaleListPositions(&list_, static_cast<float>(kLayerSide) / static_cast<float>(screen_width),
                     static_cast<float>(kLayerSide) / static_cast<float>(screen_height));
  CDrawList::Render(&list_);
  SetRenderTargets(&saved, true);
  saved.ReleaseAll();
  CDrawList::Reset(&list_);
  // The depth test and the alpha test were the layer's own: the scene's
  // lists draw without them (the stage's picture has no alpha to test).
  if (d) {
    d->SetRenderState(vrk::kRsZEnable, 0);
    d->SetRenderState(vrk::kRsAlphaTestEnable, 0);
  }
  // The layer's colour already carries its alpha (its objects were drawn
  // into it with kBlendIntoLayer): laid on premultiplied, colour and alpha
  // both scaled by the shadow alpha.
  const uint32_t a = ShadowAlphaByte(shadow_alpha);
  const uint8_t old_blend = SetDrawBlendMode(kBlendLayerOver);
  const uint8_t old_filter = SetDrawFilter(2);
  DrawTexQuad(nullptr, texture, rect.x, rect.y, rect.w, rect.h, rect.u, rect.v, rect.uw, rect.vh,
              a << 24 | a << 16 | a << 8 | a, 0, 300, 0);
  SetDrawFilter(old_filter);
  SetDrawBlendMode(old_blend);
}

}  // namespace gfx
