// A fighter's glow as the battle shows it: the fighter's current frame drawn
// opaque white into a 640 x 360 target through a small list of the aura's
// own, blurred along x then y by the aura's power of the frame, and laid over
// the whole screen in the aura's colour of the frame (added when its blend
// mode is 1). Each of the four aura records has its own two targets, made on
// first use and freed with the battle's resources.
//
// The target is drawn at once, while the battle queues its frame (the game
// thread holds the device then); only the finished glow goes into the
// battle's list. Drawing reads the aura record and never changes it: the
// record's target index names the target that holds the result, as after
// the two passes the result is back in the target it started from.
#pragma once

#include <cstdint>
#include <functional>

#include "battle/objects/chara_data.h"
#include "battle/objects/pc_aura_effect.h"
#include "gfx/draw_list.h"

namespace battle_view {

// The glow's bucket in the battle's list, for an owner drawn at
// `layer_value`: priority type 0 just behind the owner's body (254 + layer
// value), or 338 when a layer of the owner's frame is of kind 2; type 1
// just over it (layer value + 258); other types the record's own priority
// (349 unless set).
int32_t PcAuraEffect_DrawPriority(const battle::PcAuraEffect& aura, const battle::CHARA_DATA& owner, int32_t layer_value);

// The blur passes' "g_fPower": the power as a step in the 640 x 360 target's
// texture coordinates, and the passes' fixed least step.
void PcAuraEffect_BlurPower(float current_power, float out[4]);

// The glow's quad colour: the aura's colour of the frame.
inline uint32_t PcAuraEffect_GlowColour(const battle::PcAuraEffect& aura) { return aura.current_colour; }

// Draws the glow of aura record `index` (0 to 3) for `owner`, whose sprite
// sits at `layer_value`. `draw_sprite` queues the owner's current frame,
// opaque white, into the list it is given (bucket 0, laid out for the
// 1280 x 720 screen; the aura fits it to its target). Nothing while the aura
// is off, for another index, or without a device.
void PcAuraEffect_Draw(const battle::PcAuraEffect& aura, int32_t index, const battle::CHARA_DATA& owner, int32_t layer_value,
                       const std::function<void(gfx::CDrawList* list)>& draw_sprite);

// Aura `index`'s two targets made afresh (any it had are freed first), with
// the auras' list: false for another index, without a device or when a
// target cannot be made (then it has none). PcAuraEffect_Draw makes them
// the first time the aura glows.
bool PcAuraEffect_Init(int32_t index);
// Frees aura `index`'s targets; the list goes with the last aura's.
void PcAuraEffect_Release(int32_t index);
bool PcAuraEffect_IsReady(int32_t index);
// Frees every aura's targets and its list (the battle's resources go).
void PcAuraEffect_ReleaseAll();

}  // namespace battle_view
