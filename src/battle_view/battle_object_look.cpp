/*
 * Works out how a battle object looks in the current frame: visibility, position, shake, alpha and
 * the two colours it is drawn with. Chara_GetLook gathers it all, taking visibility from
 * Chara_IsShown and applying the colour sources in a fixed order, with the background's character
 * colour last. The object and the view are only read, and the result is returned by value.
 */
#include "battle_view/battle_object_look.h"

#include <algorithm>

#include "battle/battle_words.h"
#include "battle/hits/bound_effect_table.h"
#include "battle/objects/chara_color_effect.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_neighbours.h"
#include "battle/cutin_blackout.h"
#include "battle/objects/effect_object.h"
#include "battle/data/stage_list.h"
#include "battle/stage_colours.h"
#include "battle_view/chara_draw_battle.h"
#include "battle/battle_state.h"

using namespace battle;

namespace battle_view {

namespace {

constexpr int32_t kPlayerHideFlag = 0x2;
constexpr int32_t kFocusKindOne = 1;

bool IsEffectObject(const CHARA_DATA& object) { return object.GetObjectKind() == 2; }

// Looks one parent up at most, so an object without a player of its own is hidden along with its
// parent's; null when neither has one.
const PLAYER_DATA* FighterOf(const CHARA_DATA& object) {
  if (object.player != nullptr) return object.player;
  return object.parent != nullptr ? object.parent->player : nullptr;
}

uint32_t Channel(uint32_t colour, int shift) { return (colour >> shift) & 0xFFu; }

}  // namespace

// Keeps the alpha of `colour` and ignores the tint's. Channels round down: 0x80 by 0x80 is 16384 /
// 255 = 64, or 0x40. A tint of -1 is white and changes nothing.
uint32_t ColorRGB_Modulate(uint32_t colour, int32_t tint) {
  if (tint == -1) return colour;
  const auto t = static_cast<uint32_t>(tint);
  uint32_t out = colour & 0xFF000000u;
  for (int shift : {16, 8, 0}) out |= (Channel(colour, shift) * Channel(t, shift) / 255u) << shift;
  return out;
}

bool Chara_IsShown(const BattleView& view, const CHARA_DATA& object) {
  if (!object.move.HasName() && object.next_move.HasName()) return false;
  if ((object.object_flags & _ObjFlags_NoRender) != 0) return false;
  if (IsEffectObject(object)) {
    if ((object.object_flags & _ObjFlags_NoRenderBlackOut) != 0 && BtlBlackOut_GetLevel() >= 1.0f) return false;
    const auto& focus = view.Record().BtlDrawFocus;
    if (focus.flag != 0 && (object.object_flags & _ObjFlags_NoRenderOrder) != 0) {
      // During a focus, effects with this flag show only on the focused side; side -1 hides them
      // on both.
      if (focus.side == -1 || focus.side != object.side) return false;
      if ((object.object_flags & _ObjFlags_NoRenderOrderPlus) != 0 && focus.mode == kFocusKindOne) {
        return false;
      }
    }
  } else {
    const PLAYER_DATA* fighter = FighterOf(object);
    if (fighter != nullptr && (fighter->player_flags & kPlayerHideFlag) != 0) return false;
  }
  return true;
}

BattleObjectLook Chara_GetLook(const BattleView& view, const CHARA_DATA& object, bool bound_colour) {
  BattleObjectLook look;
  look.shown = Chara_IsShown(view, object);
  // Clamped before the cast, as 300 would otherwise wrap to 44. Once the time runs out the object
  // is opaque, whatever value is left.
  look.alpha = object.draw_alpha.time > 0 ? static_cast<uint8_t>(std::clamp(object.draw_alpha.value, 0, 255)) : 255;
  look.x = object.pos_x + object.ofs_x;
  look.y = object.pos_y + object.ofs_y;
  look.shake_x = Chara_ShakeOffset(object.shake_level, object.muki);

  uint32_t add = ColorEffect_FlashColor(Chara_GetFlash(object));
  uint32_t multiply = ColorEffect_TintColor(Chara_GetTint(object));

  // A fighter's glow raises its added colour to at least the aura's
  // character colour at this frame's pulse.
  if (!IsEffectObject(object) && object.object_no == 0 && object.player != nullptr) {
    const PcAuraEffect* aura = object.player->aura;
    if (aura != nullptr && aura->type >= 0) {
      uint32_t raised = 0;
      for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i;
        // Entry 0 of the colour is not read. A colour of 0.5 at pulse 0.5 gives 127 * 0.5, cut to
        // 63: an added channel of 32 rises to 63, one of 128 stays.
        const auto glow = static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(aura->chara_colour[i + 1] * 255.0f)) * aura->pulse);
        const auto c = std::clamp<int32_t>(std::max<int32_t>(static_cast<int32_t>(Channel(add, shift)), glow), 0, 255);
        raised |= static_cast<uint32_t>(c) << shift;
      }
      add = raised;
    }
  }

  if (bound_colour && object.bound_eff_no != 0 && object.bound_eff_count != 0 &&
      object.bound_eff_no < view.Record().PcBoundEff.GetCount()) {
    // A bound colour replaces the tint rather than mixing with it; -1 or plain white leaves the
    // tint in place.
    const int32_t bound = view.Record().PcBoundEff.Colour(&object, object.work_word_6);
    if (bound != -1 && (static_cast<uint32_t>(bound) & 0xFFFFFFu) != 0xFFFFFFu) {
      multiply = static_cast<uint32_t>(bound) & 0xFFFFFFu;
    }
  }
  // Comes after the bound colour so that the background darkens either one. The top byte is
  // cleared here to make room for the alpha.
  multiply = ColorRGB_Modulate(multiply | 0xFF000000u, BtlBg_GetCharaColor()) & 0xFFFFFFu;

  look.multiply = static_cast<uint32_t>(look.alpha) << 24 | multiply;
  look.add = add;
  return look;
}

}  // namespace battle_view
