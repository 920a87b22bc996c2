/*
 * Draws a queued list into an off-screen texture and lays that texture back as a mirror image.
 * Create comes first; until then Render leaves the list alone. Each Render empties the list, even
 * without a device, so entries do not pile up.
 */
#include "netwidgets/net_render_texture.h"

#include "gfx/dx_device.h"
#include "platform/gl_types.h"

namespace netwidgets {

void NetRenderTexture::Create() {
  if (created_) return;
  texture_ = gfx::CreateRenderTargetTexture(kWidth, kHeight, vrk::kFmtA8R8G8B8);
  gfx::CDrawList::Create(&list_, kListBuckets, kListBlocks);
  created_ = true;
}

void NetRenderTexture::Render() {
  if (!created_) return;
  if (gfx::GetD3DDevice() != nullptr) {
    gfx::CDxTargetArray saved;
    gfx::GetRenderTargets(1, &saved, true);
    // No texture: the screen's own target, as the rest of the frame.
    if (texture_ != nullptr) gfx::SetRenderTargetTexture(texture_);
    gfx::ClearTarget(vrk::kClearTarget, 0);
    gfx::SetDepthOff();
    gfx::CDrawList::Render(&list_);
    gfx::SetRenderTargets(&saved, true);
    saved.ReleaseAll();
  }
  gfx::CDrawList::Reset(&list_);
}

void NetRenderTexture::Release() {
  if (!created_) return;
  if (texture_ != nullptr) gfx::DeleteDxTexture(texture_);
  texture_ = nullptr;
  gfx::CDrawList::Release(&list_);
  created_ = false;
}

void NetRenderTexture::DrawTranslucent(gfx::CDrawList* into) const {
  if (texture_ == nullptr) return;
  const int32_t w = gfx::GetDxTexWidth(texture_), h = gfx::GetDxTexHeight(texture_);
  // Source row v lands at floor * 3 / 2 - v / 2, so the floor row maps onto itself: with floor
  // 600, row 0 lands at 900 and row 600 at 600.
  gfx::DrawTexQuad(into, texture_, 0, floor_ + floor_ / 2, w, -(h / 2), 0, 0, w, h, kMirrorColour, 0, kMirrorLayer, 0);
}

}  // namespace netwidgets
