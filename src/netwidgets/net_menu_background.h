// A room screen's background (namespace netwidgets): bands of 128 x 64
// tiles across the whole width from one of the three room chip sheets, a
// framed panel in the middle cut from the same sheet, and the table sheet
// laid over it. A missing sheet leaves out what it would have drawn. Game
// thread only.
#pragma once

#include <cstdint>

#include "netwidgets/net_resources.h"
#include "netwidgets/net_sheets.h"

namespace netwidgets {

// Which room chip sheet the tiles come from: 2 and 3 the second and
// third, anything else (1 by default) the first.
struct MenuBgVariant {
  int32_t variant = 1;
  void Set(int32_t v) { variant = v; }
  void SetDefault() { variant = 1; }
};

class TiledMenuBackground {
 public:
  TiledMenuBackground(const NetResourceSlots& slots, NetQuadSink& sink) : slots_(slots), sink_(sink) {}

  void Draw(const MenuBgVariant& variant) const;
  // Its parts, each alone, from the tile sheet of a variant.
  void DrawTopBand(const MenuBgVariant& variant) const;
  void DrawMiddleStrip(const MenuBgVariant& variant) const;
  void DrawLowerBand(const MenuBgVariant& variant) const;
  void DrawPanel(const MenuBgVariant& variant) const;
  void DrawOverlay() const;
  gfx::DxTexHandle TileSheet(const MenuBgVariant& variant) const;

 private:
  void TileRow(gfx::DxTexHandle tile, int32_t y, int32_t source_y) const;
  const NetResourceSlots& slots_;
  NetQuadSink& sink_;
};

}  // namespace netwidgets
