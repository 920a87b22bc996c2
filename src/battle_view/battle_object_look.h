// How a battle object looks this frame, worked out before it is drawn:
// whether it shows, its alpha, position and shake, and its two colours (one
// its sprite is multiplied by, one added to it) from its flash and tint,
// its fighter's aura, its bound effect and the stage's character tint.
// Reads the battle; changes nothing.
#pragma once

#include <cstdint>

#include "battle/view.h"

namespace battle { struct CHARA_DATA; }

namespace battle_view {

struct BattleObjectLook {
  bool shown = false;
  uint8_t alpha = 255;
  int32_t x = 0, y = 0;    // 1/128 pixel, with the position offsets
  int32_t shake_x = 0;     // pixels
  uint32_t multiply = 0xFFFFFFFFu;  // ARGB; its alpha is the sprite's
  uint32_t add = 0;                 // 0x00RRGGBB
};

// Whether the object shows: not while its move has ended with a new one
// pending, nor with the no-render flag; an effect marked for it hides under
// a full cut-in blackout, and in focus mode shows only on the focused side;
// a fighter's objects hide while the fighter's hide flag is set.
bool Chara_IsShown(const battle::BattleView& view, const battle::CHARA_DATA& object);

// The look of the object. bound_colour false leaves the bound effect's
// colour out (the refresh draw of a frame whose bound colour is not shown).
BattleObjectLook Chara_GetLook(const battle::BattleView& view, const battle::CHARA_DATA& object, bool bound_colour);

// ARGB colour whose red, green and blue are each multiplied by the tint's
// (tint -1: unchanged).
uint32_t ColorRGB_Modulate(uint32_t colour, int32_t tint);

}  // namespace battle_view
