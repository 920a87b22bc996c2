// The network menus' texture row (namespace netwidgets): a render-to-
// texture panel for a list too long or too costly to draw every frame. Its
// rows are queued once into the row's own draw list between BeginDraw and
// EndDraw (drawn into the texture at once, the screen's targets put back
// after) and the texture is then shown each frame through a window of it,
// 740 pixels wide, scrolled by a source offset. The texture is a lost-
// device element: after a device reset its owner draws it again. Game
// thread only.
#pragma once

#include <cstdint>

#include "gfx/draw_list.h"
#include "gfx/dx_texture.h"

namespace netwidgets {

class CTextureRow {
 public:
  static constexpr int32_t kWindowWidth = 740;
  static constexpr int32_t kListBuckets = 2, kListBlocks = 8192;

  CTextureRow() = default;
  ~CTextureRow() { Release(); }
  CTextureRow(const CTextureRow&) = delete;
  CTextureRow& operator=(const CTextureRow&) = delete;

  // The old texture freed, then a render target of that size; a failed
  // creation (no device) leaves no texture but keeps the size asked for.
  void CreateTexture(int32_t width, int32_t height);
  // The row's own list to queue rows into (texture coordinates), or null
  // when drawing has already begun.
  gfx::CDrawList* BeginDraw();
  // What was queued, into the texture; nothing unless drawing.
  void EndDraw();
  // Where the window of the texture is shown: x, y, its height, the
  // source row and height, the layer (740 wide from source x 0).
  void SetQuad(int32_t x, int32_t y, int32_t height, int32_t source_y, int32_t source_height, int32_t layer);
  void DrawQuad(gfx::CDrawList* into = nullptr) const;
  void DrawQuadAlpha(int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                     int32_t layer, int32_t alpha, gfx::CDrawList* into = nullptr) const;
  // The texture forgotten (not freed), the size and placement zeroed.
  void Clear();
  // The texture freed, then cleared.
  void Release();
  int32_t CenterY() const { return 430 - y_; }
  int32_t LocalX(int32_t x) const { return x - x_; }

  gfx::DxTexHandle texture() const { return texture_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  bool drawing() const { return drawing_; }

 private:
  gfx::DxTexHandle texture_ = nullptr;
  int32_t width_ = 0, height_ = 0;
  bool drawing_ = false;
  gfx::CDrawList list_;
  bool list_made_ = false;
  gfx::CDxTargetArray saved_;
  int32_t x_ = 0, y_ = 0, w_ = 0, h_ = 0, sx_ = 0, sy_ = 0, sw_ = 0, sh_ = 0, layer_ = 0;
};

}  // namespace netwidgets
