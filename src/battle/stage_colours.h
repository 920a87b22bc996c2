// Public header of src/battle (namespace battle).
// The three colour words a battle's scripts set on the stage (character
// tint, background colour and background specular colour). Unlike the stage
// list they are battle state: they live in the battle's record and travel
// in the battle state image (BtlBg_SaveState). Game thread only.
#pragma once

#include <cstdint>

namespace battle {

// The three colour words a battle's scripts set (BattleState::stage_colours).
struct BtlStageColours {
  int32_t chara_color = -1;
  int32_t bg_color = -1;
  int32_t bg_specular = 0;
};

// Colour words: -1 means none for the tint and the background colour, 0 for
// the specular colour.
void BtlBg_SetBgColor(int32_t colour);
int32_t BtlBg_GetBgColor();
void BtlBg_SetBgSpecular(int32_t colour);
int32_t BtlBg_GetBgSpecular();
void BtlBg_SetCharaColor(int32_t colour);
int32_t BtlBg_GetCharaColor();
// Tint -1, background -1, specular 0; the cut-ins' render flag back to 1.
void BtlBg_ResetColours();

// The stage colours block of the battle state image: three big-endian
// words, 12 bytes.
inline constexpr int32_t kBtlBgStateSize = 12;
int32_t BtlBg_SaveState(uint8_t* block);
int32_t BtlBg_LoadState(const uint8_t* block);

}  // namespace battle
