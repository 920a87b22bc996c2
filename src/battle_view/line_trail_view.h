// A battle object's line trail drawn as a ribbon: one quad per measured
// segment of a pixel or more, from the newest point back, its ends pushed
// out across the segment by the trail's half width, in the trail's colour
// and blend kind, into the default draw list at the trail's own priority.
// Drawing reads the trail; the character draw sets that priority first.
#pragma once

#include <cstdint>

#include "battle/line_prim.h"
#include "battle_view/chara_draw_battle.h"

namespace battle_view {

// A trail lies this many buckets over its object's layer value: in the
// layer of the object's main sprite plane, over its after-images.
inline constexpr int32_t kLineTrailOverLayer = 256;

// The trail's ribbon in the battle's space, at the trail's `priority`.
// Nothing unless the trail is active (it has its ring of points) and has a
// segment of a pixel or more. Returns the quads queued.
int32_t CBtlLinePrim_Draw3D(const battle::CBtlLinePrim& trail, const BattleViewMatrices& matrices);

}  // namespace battle_view
