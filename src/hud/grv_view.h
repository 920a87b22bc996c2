// Public header of src/hud (namespace battle).
// The GRV gauge as the player sees it, in the bottom centre of the screen:
// the 12 diamond cells of the shared row (side 0 from the left, side 1 from
// the right), the broken pieces a break leaves, the side plates and caps,
// and the judge clock. It reads the battle's GRV state
// (battle/grv_gauge.h), cuts its pieces from the cockpit's gauge sheets 0
// and 2, and never changes the battle.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/dx_texture.h"

namespace battle { struct GrvGaugeState; }
namespace scene { class CPaniData_AnimeManager; }

namespace hud {

inline constexpr int32_t kGrvOriginX = 640;
inline constexpr int32_t kGrvOriginY = 656;  // plus the cockpit's slide offset
inline constexpr int32_t kGrvCellW = 32;
inline constexpr int32_t kGrvCellH = 18;

// A grid cell's position relative to the origin: x from -124 in steps of
// 18 with 36 between cells 5 and 6; y alternating 12, 3 on the left half
// and 3, 12 on the right.
struct GrvCellPos {
  int32_t x, y;
};
GrvCellPos GrvGridCell(int32_t cell);
// The grid cell of a side's k-th cell (side 1 counts from the right).
int32_t GrvSideCell(int32_t side, int32_t k);

// One piece queued by the gauge: what a test reads back. texture is the
// sheet (0 or 2), -1 for an untextured quad; rotation in quarter turns.
struct GrvQuad {
  int32_t texture;
  int32_t x, y, w, h;
  int32_t sx, sy;
  uint32_t colour;
  uint32_t add;
  int32_t priority;
  int32_t rotation = 0;
};
// The gauge's pieces (cells, broken pieces, centre, plates, side frames)
// and the judge clock's, in drawing order.
// `slide` is the cockpit's slide offset (pixels the display stands down
// while it slides in); the drawing never writes it into the battle's state.
std::vector<GrvQuad> GrvGauge_Layout(const battle::GrvGaugeState& s, int32_t slide = 0);
std::vector<GrvQuad> GrvClock_Layout(const battle::GrvGaugeState& s, int32_t slide = 0);
// The gauge's effect pictures ("gauge_ef00") and its animation set: per
// side and cell the fill flash "fl_%d_%02d", per side and half-cell the
// shatter "break_%d_%02d", the judge announcements "win1", "win2" and
// "draw", and the fervor marks "solvp_%dp000". The cockpit's LoadResources
// and ReleaseResources run these.
void GrvGauge_LoadResources();
void GrvGauge_ReleaseResources();
scene::CPaniData_AnimeManager& GrvGauge_AnimeSet();
// Puts every animation where the battle's restart marks say it stands at
// the state's step count: one that started n steps ago has played n
// frames, one that ended or never started is hidden. The animations are the
// drawing's own; replaying, rolling back or pausing a battle shows the same
// flashes without the battle state holding any of them.
void GrvGauge_SyncAnimes(const battle::GrvGaugeState& s, int32_t slide);
// Queues both with the two sheets; without a sheet its pieces are queued as
// flat quads in the piece's colour, so the gauge still shows.
void CockpitGauges_Draw(const battle::GrvGaugeState& s, int32_t slide, gfx::DxTexHandle sheet0, gfx::DxTexHandle sheet2);

}  // namespace hud
