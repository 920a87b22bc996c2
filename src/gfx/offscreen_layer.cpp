#include "gfx/offscreen_layer.h"

#include <cmath>

#include "gfx/dx_device.h"
#include "gfx/dx_texture.h"

namespace gfx {

COffscreenDrawLayer& GetOffscreenDrawLayer() {
  static COffscreenDrawLayer layer;
  return layer;
}

int32_t COffscreenDrawLayer::Create() {
  if (created) return 1;
  texture = CreateRenderTargetTexture(1024, 1024, vrk::kFmtA8R8G8B8);
  depth = DxSurfaceRecord{};
  depth.width = 1024;
  depth.height = 1024;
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

void COffscreenDrawLayer::Render(float shadow_alpha) {
  if (!created) return;
  if (!enabled) {
    CDrawList::Reset(&list_);
    return;
  }
  vrk::Device* d = GetD3DDevice();
  CDxTargetArray saved;
  GetRenderTargets(3, &saved, true);
  SetRenderTargetTexture(texture);
  BindSurfaceRecordAsDepth(&depth);
  if (d) {
    d->Clear(vrk::kClearTarget | vrk::kClearZBuffer, 0, 1.0f, 0);
    d->SetRenderState(vrk::kRsZEnable, 1);
    d->SetRenderState(vrk::kRsZWriteEnable, 0);
    d->SetRenderState(vrk::kRsZFunc, vrk::kCmpLessEqual);
    d->SetRenderState(vrk::kRsAlphaTestEnable, 1);
  }
  CDrawList::Render(&list_);
  SetRenderTargets(&saved, true);
  saved.ReleaseAll();
  CDrawList::Reset(&list_);
  if (d) d->SetRenderState(vrk::kRsZEnable, 0);
  uint32_t alpha = ShadowAlphaByte(shadow_alpha);
  SetDrawFilter(2);
  DrawTexQuad(nullptr, texture, 0, 0, screen_width, screen_height, 0, 0, 1024, 1024, (alpha << 24) | 0xFFFFFFu, 0, 300, 0);
  SetDrawFilter(1);
  SetDrawBlendMode(1);
}

}  // namespace gfx
