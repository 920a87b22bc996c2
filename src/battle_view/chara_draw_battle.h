// Battle objects drawn in the battle: each fighter's and effect object's
// current frame, through the character sprite drawer, in the view of the
// battle camera's shown element.
//
// Until the stage's own matrices land the view is a flat one: at zoom 1 the
// screen shows 1280 x 720 pixels of the battle, centred on the camera's x,
// with its bottom 80 pixels below the camera's y (the camera's view
// rectangle, battle_camera.h). Drawing reads the battle; it never changes it.
#pragma once

#include <cstdint>

#include "battle/battle_camera.h"
#include "battle/chara_data.h"
#include "gfx/chara_sprite.h"

namespace battle_view {

struct BattleViewMatrices {
  Mrv6Matrix view;
  Mrv6Matrix proj;
};

// The view and projection of the camera's shown element.
BattleViewMatrices MakeBattleViewMatrices(const CBtlCamera& camera);

// Draw priority of battle objects: below the screen flash (1024), above the
// stage's background.
inline constexpr int32_t kBattleObjectPriority = 300;

// The sideways shake of a shaking object, pixels: an odd shake byte moves
// it by the byte clamped to 4..20, forwards for facing 1 and backwards
// otherwise; an even byte does not move it.
int32_t Chara_ShakeOffset(uint8_t shake, uint8_t facing);

// Queues the object's current frame into the default draw list; nothing for
// an object without a frame or a loaded character data set.
void Chara_DrawInBattle(const CHARA_DATA* object, const BattleViewMatrices& matrices);

}  // namespace battle_view
