#include "battle_view/line_trail_view.h"

#include <cmath>

#include "gfx/draw_list.h"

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

int32_t CBtlLinePrim_Draw3D(const CBtlLinePrim& trail, const BattleViewMatrices& m) {
  if (!trail.IsActive() || trail.segments < 1) return 0;
  const int32_t points = trail.PointCount();
  // The texture coordinate along the ribbon, by the trail's texture mode:
  // 0 an equal share per point, 1 by length, 2 a share per point counted
  // before the length test.
  const int32_t along = trail.uv == 1 ? 1 : 0;
  float t = trail.rect[along];
  const float size = trail.rect[along + 2];
  const float across0 = trail.rect[1 - along], across1 = trail.rect[1 - along] + trail.rect[3 - along];
  const uint8_t old_blend = gfx::SetDrawBlendMode(static_cast<uint8_t>(trail.draw_mode));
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
    queued += gfx::QueueProjectedQuad(nullptr, v, nullptr, trail.priority);
    prev_nx = nx;
    prev_ny = ny;
    first = false;
    t = next_t;
  }
  gfx::SetDrawBlendMode(old_blend);
  return queued;
}

}  // namespace battle_view
