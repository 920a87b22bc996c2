/*
 * Draws a list once into a render target and then shows a part of that texture as a quad.
 * BeginDraw redirects the device and hands out the row's list, the caller queues into it, and
 * EndDraw renders it and puts the saved targets back. SetQuad stores a placement for DrawQuad,
 * while DrawQuadAlpha takes its own.
 */
#include "netwidgets/net_texture_row.h"

#include <algorithm>

#include "gfx/dx_device.h"
#include "platform/gl_types.h"

namespace netwidgets {

void CTextureRow::CreateTexture(int32_t width, int32_t height) {
  Release();
  texture_ = width > 0 && height > 0 ? gfx::CreateRenderTargetTexture(static_cast<uint32_t>(width),
                                                                      static_cast<uint32_t>(height), vrk::kFmtA8R8G8B8)
                                     : nullptr;
  // The size is stored even when no texture was made, so width() and height() do not show that one
  // exists; texture() does.
  width_ = width;
  height_ = height;
}

gfx::CDrawList* CTextureRow::BeginDraw() {
  // A second call gets null rather than the list: saving the targets again would overwrite saved_
  // with the row's own target.
  if (drawing_) return nullptr;
  drawing_ = true;
  if (gfx::GetD3DDevice() != nullptr) {
    gfx::GetRenderTargets(1, &saved_, true);
    // Without a texture the rows land on the screen's own target.
    if (texture_ != nullptr) gfx::SetRenderTargetTexture(texture_);
    gfx::ClearTarget(vrk::kClearTarget, 0);
    gfx::SetDepthOff();
  }
  // The list is made even without a device, so the caller can queue its rows as usual; EndDraw
  // then drops them unrendered.
  if (!list_made_) {
    gfx::CDrawList::Create(&list_, kListBuckets, kListBlocks);
    list_made_ = true;
  }
  gfx::CDrawList::Reset(&list_);
  return &list_;
}

void CTextureRow::EndDraw() {
  if (!drawing_) return;
  if (gfx::GetD3DDevice() != nullptr) {
    // The list must be rendered while the texture is still the target; only then do the screen's
    // targets return and the references in saved_ go.
    gfx::CDrawList::Render(&list_);
    gfx::SetRenderTargets(&saved_, true);
    saved_.ReleaseAll();
  }
  // The list's storage exists only while the rows are drawn.
  gfx::CDrawList::Release(&list_);
  list_made_ = false;
  drawing_ = false;
}

void CTextureRow::SetQuad(int32_t x, int32_t y, int32_t height, int32_t source_y, int32_t source_height,
                          int32_t layer) {
  x_ = x;
  y_ = y;
  // Source and shown width are both 740, so nothing is stretched sideways; a height that differs
  // from source_height scales the rows vertically.
  w_ = kWindowWidth;
  h_ = height;
  sx_ = 0;
  sy_ = source_y;
  sw_ = kWindowWidth;
  sh_ = source_height;
  layer_ = layer;
}

void CTextureRow::DrawQuad(gfx::CDrawList* into) const {
  if (texture_ == nullptr) return;
  gfx::DrawTexQuad(into, texture_, x_, y_, w_, h_, sx_, sy_, sw_, sh_, 0xFFFFFFFFu, 0, layer_, 0);
}

void CTextureRow::DrawQuadAlpha(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw,
                                int32_t sh, int32_t layer, int32_t alpha, gfx::CDrawList* into) const {
  if (texture_ == nullptr) return;
  // Unclamped, an alpha of 300 (0x12C) would lose its top bit in the shift and come out as 0x2C
  // instead of opaque.
  const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
  gfx::DrawTexQuad(into, texture_, x, y, w, h, sx, sy, sw, sh, (a << 24) | 0xFFFFFFu, 0, layer, 0);
}

void CTextureRow::Clear() {
  texture_ = nullptr;
  width_ = height_ = 0;
  if (list_made_) {
    gfx::CDrawList::Release(&list_);
    list_made_ = false;
  }
  x_ = y_ = w_ = h_ = sx_ = sy_ = sw_ = sh_ = layer_ = 0;
}

void CTextureRow::Release() {
  // An unfinished drawing is ended first, so the texture is no longer the device's target when it
  // is deleted.
  if (drawing_) EndDraw();
  if (texture_ != nullptr) gfx::DeleteDxTexture(texture_);
  Clear();
}

}  // namespace netwidgets
