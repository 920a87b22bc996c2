#include "battle_view/line_trail_view.h"

#include <cmath>

#include "gfx/cell_texture_cache.h"
#include "gfx/chara_sprite.h"
#include "gfx/draw_list.h"
#include "gfx/prim_list.h"

using namespace battle;

namespace battle_view {

namespace {

constexpr float kTrailUnits = 128.0f;  // battle units per pixel
constexpr float kTrailHalfW = 640.0f, kTrailHalfH = 360.0f;

struct TrailPixel {
  float x, y;
};

// A battle point (pixels, battle y down) to screen pixels through the view:
// world y grows upwards, as for the sprites.
TrailPixel ToScreen(const BattleViewMatrices& m, float px, float py) {
  const float vx = px + m.view.m[3][0];
  const float vy = -py + m.view.m[3][1];
  const float cx = vx * m.proj.m[0][0];
  const float cy = vy * m.proj.m[1][1];
  return {(cx + 1.0f) * kTrailHalfW, (1.0f - cy) * kTrailHalfH};
}

}  // namespace

int32_t CBtlLinePrim_Draw3D(const CBtlLinePrim& trail, const BattleViewMatrices& m, const LineTrailCells* cells) {
  if (!trail.IsActive() || trail.segments < 1) return 0;
  const int32_t points = trail.PointCount();
  gfx::Mrv6CellTexture cell;
  if (cells != nullptr && trail.textured != 0 && trail.draw_cell >= 0) {
    gfx::Mrv6_ResolveCellTexture(cells->sheet, trail.draw_cell, cells->cache_key | static_cast<uint32_t>(trail.draw_cell),
                                 &cell);
  }
  // The trail's rectangle is in fractions of its cell: into the texture.
  float rect[4] = {trail.rect[0], trail.rect[1], trail.rect[2], trail.rect[3]};
  if (cell.texture != nullptr) {
    const float cw = cell.u1 - cell.u0, ch = cell.v1 - cell.v0;
    rect[0] = cell.u0 + rect[0] * cw;
    rect[1] = cell.v0 + rect[1] * ch;
    rect[2] *= cw;
    rect[3] *= ch;
  }
  // The texture coordinate along the ribbon, by the trail's texture mode:
  // 0 an equal share per point, 1 by length, 2 a share per point counted
  // before the length test.
  const int32_t along = trail.uv == 1 ? 1 : 0;
  float t = rect[along];
  const float size = rect[along + 2];
  const float across0 = rect[1 - along], across1 = rect[1 - along] + rect[3 - along];
  const uint8_t old_blend = gfx::SetDrawBlendMode(static_cast<uint8_t>(trail.draw_mode));
  // An 8-bit cell is coloured through the owner's palette, as its sprite is.
  gfx::CDxEffTag* tag = cell.indexed ? gfx::Mrv6_BeginPaletteDraw(cell.texture, cells->palette, cells->palette_row,
                                                                  cells->mirrored)
                                     : nullptr;
  float prev_nx = 0.0f, prev_ny = 0.0f;
  bool first = true;
  int32_t queued = 0;
  for (int32_t k = 0; k + 1 < points; ++k) {
    const LinePrimPoint* p = trail.PointBack(k);
    const LinePrimPoint* q = trail.PointBack(k + 1);
    if (p == nullptr || q == nullptr) break;
    const float px = static_cast<float>(p->x) / kTrailUnits, py = static_cast<float>(p->y) / kTrailUnits;
    const float qx = static_cast<float>(q->x) / kTrailUnits, qy = static_cast<float>(q->y) / kTrailUnits;
    const float dx = qx - px, dy = qy - py;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (trail.wrap == 2) t += size / static_cast<float>(points);
    if (d < 1.0f) continue;
    const float next_t = trail.wrap == 1 ? t + d * size / static_cast<float>(trail.segments)
                         : trail.wrap == 0 ? t + size / static_cast<float>(points)
                                           : t;
    // The ribbon's half width across the segment; a later segment starts
    // with the previous one's so the ribbon has no gaps at its bends.
    const float nx = -dy / d * trail.width, ny = dx / d * trail.width;
    const float sx = first ? nx : prev_nx, sy = first ? ny : prev_ny;
    const TrailPixel c[4] = {ToScreen(m, px + sx, py + sy), ToScreen(m, qx + nx, qy + ny),
                             ToScreen(m, px - sx, py - sy), ToScreen(m, qx - nx, qy - ny)};
    const float tu[4] = {t, next_t, t, next_t};
    const float tv[4] = {across0, across0, across1, across1};
    gfx::DrawVertex2D v[4];
    for (int i = 0; i < 4; ++i) {
      v[i] = gfx::DrawVertex2D{c[i].x, c[i].y, 0.5f, 1.0f, trail.colour, 0, along == 0 ? tu[i] : tv[i],
                               along == 0 ? tv[i] : tu[i]};
    }
    queued += gfx::QueueProjectedQuad(nullptr, v, cell.texture, trail.priority);
    prev_nx = nx;
    prev_ny = ny;
    first = false;
    t = next_t;
  }
  if (tag != nullptr) gfx::PushDxEffTag(nullptr);
  gfx::SetDrawBlendMode(old_blend);
  return queued;
}

}  // namespace battle_view
