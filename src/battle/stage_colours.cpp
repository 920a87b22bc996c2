/*
 * Keeps the stage's colour words in the battle's record and copies them to and from a fixed block
 * of the state image.
 */
#include "battle/stage_colours.h"

#include "battle/battle_state.h"
#include "core/byte_order.h"

namespace battle {

using namespace core;

void BtlBg_SetBgColor(int32_t colour) { BtlState().stage_colours.bg_color = colour; }
int32_t BtlBg_GetBgColor() { return BtlState().stage_colours.bg_color; }
void BtlBg_SetBgSpecular(int32_t colour) { BtlState().stage_colours.bg_specular = colour; }
int32_t BtlBg_GetBgSpecular() { return BtlState().stage_colours.bg_specular; }
void BtlBg_SetCharaColor(int32_t colour) { BtlState().stage_colours.chara_color = colour; }
int32_t BtlBg_GetCharaColor() { return BtlState().stage_colours.chara_color; }

void BtlBg_ResetColours() {
  BtlStageColours& s = BtlState().stage_colours;
  s.chara_color = -1;
  s.bg_color = -1;
  s.bg_specular = 0;
  // A battle starts with the cut-ins' overlay shown, whatever the last one
  // left it at.
  BtlState().BtlCutIn.render_flag = 1;
}

// The cut-ins' render flag that BtlBg_ResetColours also sets is not part of this block.
int32_t BtlBg_SaveState(uint8_t* block) {
  const BtlStageColours& s = BtlState().stage_colours;
  // Tint, background and specular go to offsets 0, 4 and 8, and BtlBg_LoadState reads the same
  // offsets, so the two must change together. A tint of -1 is stored as FF FF FF FF and cast back
  // to -1.
  PutBe32(block, static_cast<uint32_t>(s.chara_color));
  PutBe32(block + 4, static_cast<uint32_t>(s.bg_color));
  PutBe32(block + 8, static_cast<uint32_t>(s.bg_specular));
  return kBtlBgStateSize;
}

int32_t BtlBg_LoadState(const uint8_t* block) {
  BtlStageColours& s = BtlState().stage_colours;
  s.chara_color = static_cast<int32_t>(GetBe32(block));
  s.bg_color = static_cast<int32_t>(GetBe32(block + 4));
  s.bg_specular = static_cast<int32_t>(GetBe32(block + 8));
  return kBtlBgStateSize;
}

}  // namespace battle
