// A battle object's line trail drawn as a ribbon: one quad per measured
// segment of a pixel or more, from the newest point back, its ends pushed
// out across the segment by the trail's half width, in the trail's colour
// and blend kind, into the default draw list at the trail's own priority.
// A trail with a cell is textured with that cell of the owner's sheet,
// found as the sprites find theirs. Drawing reads the trail; the character
// draw sets that priority first.
#pragma once

#include <cstdint>

#include "battle/base/line_prim.h"
#include "battle_view/chara_draw_battle.h"

namespace gfx {
class CBmpCutSheet;
struct CDxTex;
}  // namespace gfx

namespace battle_view {

// Where a trail's cell is found: the owner's sheet with its cell-cache
// prefix, and the palette picture and row an 8-bit cell is coloured with.
struct LineTrailCells {
  const gfx::CBmpCutSheet* sheet = nullptr;
  uint32_t cache_key = 0;  // owner prefix of the cell cache's keys
  gfx::CDxTex** palette = nullptr;
  int32_t palette_row = 0;
  bool mirrored = false;
};

// A trail lies this many buckets over its object's layer value: in the
// layer of the object's main sprite plane, over its after-images.
inline constexpr int32_t kLineTrailOverLayer = 256;

// The trail's ribbon in the battle's space, at the trail's `priority`.
// Nothing unless the trail is active (it has its ring of points) and has a
// segment of a pixel or more. Untextured without `cells`, or when the
// trail has no cell or the sheet not the trail's cell. Returns the quads
// queued.
int32_t CBtlLinePrim_Draw3D(const battle::CBtlLinePrim& trail, const BattleViewMatrices& matrices,
                            const LineTrailCells* cells = nullptr);

}  // namespace battle_view
