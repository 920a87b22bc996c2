/*
 * Builds a room backdrop from fixed-position quads, with the variant choosing the sheet for the
 * tiles and panel. Ten 128-pixel tiles span 1280 pixels, and the bands join without gaps from y
 * -32 to 480, taking source rows 0, 64 and 128. Tiles, panel and overlay go to layers 20, 21 and
 * 51. Nothing is kept between calls.
 */
#include "netwidgets/net_menu_background.h"

namespace netwidgets {

namespace {

constexpr uint32_t kBgWhite = 0xFFFFFFFFu;
constexpr int32_t kBgTileW = 128, kBgTileH = 64;
constexpr int32_t kBgTilesAcross = 10;
constexpr int32_t kBgLayer = 20;
constexpr int32_t kBgPanelLayer = 21;
constexpr int32_t kBgOverlayLayer = 51;

}  // namespace

gfx::DxTexHandle TiledMenuBackground::TileSheet(const MenuBgVariant& v) const {
  // An unexpected variant such as 0 or 9 falls back to chip 0, so the index stays within 0 to 2.
  const int32_t chip = v.variant == 2 ? 1 : v.variant == 3 ? 2 : 0;
  return slots_.roomChips[static_cast<size_t>(chip)];
}

void TiledMenuBackground::TileRow(gfx::DxTexHandle tile, int32_t y, int32_t source_y) const {
  if (tile == nullptr) return;
  for (int32_t i = 0; i < kBgTilesAcross; ++i)
    sink_.Quad(nullptr, tile, kBgTileW * i, y, kBgTileW, kBgTileH, 0, source_y, kBgTileW, kBgTileH, kBgWhite,
               kBgLayer);
}

void TiledMenuBackground::DrawTopBand(const MenuBgVariant& v) const {
  for (int32_t y : {-32, 32}) TileRow(TileSheet(v), y, 0);
}

void TiledMenuBackground::DrawMiddleStrip(const MenuBgVariant& v) const { TileRow(TileSheet(v), 96, 64); }

void TiledMenuBackground::DrawLowerBand(const MenuBgVariant& v) const {
  for (int32_t y : {160, 224, 288, 352, 416}) TileRow(TileSheet(v), y, 128);
}

void TiledMenuBackground::DrawPanel(const MenuBgVariant& v) const {
  const gfx::DxTexHandle tile = TileSheet(v);
  if (tile == nullptr) return;
  // Each piece in two quads: the upper 128 rows, and 112 rows from row 16
  // below them, so the panel is 216 high with its top edge kept.
  auto piece = [&](int32_t x, int32_t w, int32_t sx) {
    sink_.Quad(nullptr, tile, x, 224, w, 128, sx, 0, w, 128, kBgWhite, kBgPanelLayer);
    // This quad starts 24 rows above the end of the upper one (224 + 128 = 352) and covers that
    // overlap.
    sink_.Quad(nullptr, tile, x, 328, w, 112, sx, 16, w, 112, kBgWhite, kBgPanelLayer);
  };
  // The side pieces and six middle pieces meet edge to edge: 32 + 6 * 64 + 32 = 448 pixels, from x
  // 224 to 672.
  piece(224, 32, 128);
  for (int32_t x = 256; x <= 576; x += 64) piece(x, 64, 160);
  piece(640, 32, 224);
}

void TiledMenuBackground::DrawOverlay() const {
  const gfx::DxTexHandle sheet = slots_.tableSheet;
  if (sheet == nullptr) return;
  // The overlay is drawn at the texture's own size, so a different sheet size changes the area it
  // covers.
  const int32_t w = gfx::GetDxTexWidth(sheet), h = gfx::GetDxTexHeight(sheet);
  sink_.Quad(nullptr, sheet, 320, 64, w, h, 0, 0, w, h, kBgWhite, kBgOverlayLayer);
}

void TiledMenuBackground::Draw(const MenuBgVariant& v) const {
  DrawTopBand(v);
  DrawMiddleStrip(v);
  DrawLowerBand(v);
  DrawPanel(v);
  DrawOverlay();
}

}  // namespace netwidgets
