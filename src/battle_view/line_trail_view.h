// A battle object's line trail drawn as a ribbon: one quad per measured
// segment of a pixel or more, from the newest point back, its ends pushed
// out across the segment by the trail's half width, in the trail's colour
// and blend kind, into the default draw list at the object's priority.
// Drawing reads the trail; it never changes it.
#pragma once

#include <cstdint>

#include "battle/line_prim.h"
#include "battle_view/chara_draw_battle.h"

namespace battle_view {

// The trail's ribbon in the battle's space. Nothing unless the trail is
// active (it has its ring of points) and has a segment of a pixel or more.
// Returns the quads queued.
int32_t CBtlLinePrim_Draw3D(const battle::CBtlLinePrim& trail, const BattleViewMatrices& matrices, int32_t priority);

}  // namespace battle_view
