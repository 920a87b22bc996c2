// The combo counter of each side as the player sees it: the hit count in
// large digits with its label, the combo's damage with its base and bonus
// parts, drawn from the combo sheet ("grpdat/System/sys_combo00"). It reads
// the battle's combo display records (battle/combo_disp.h) and never changes
// them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/dx_texture.h"

class CBtlComboDisp;

namespace hud {

// A named cell of the combo sheet.
struct ComboSheetCell {
  std::string name;
  int32_t x, y, w, h;
};
// The cell of that name; null for a name the sheet does not have.
const ComboSheetCell* ComboSheet_Find(const std::string& name);
// Every cell, for the tool that paints the sheet.
const std::vector<ComboSheetCell>& ComboSheet_Cells();
inline constexpr int32_t kComboSheetWidth = 512;
inline constexpr int32_t kComboSheetHeight = 256;

// Number styles: 0 white, 1 blue with a plus sign, 2 red, 3 the damage
// total (its red form while the counter is red).
inline constexpr int32_t kComboNumberWhite = 0;
inline constexpr int32_t kComboNumberBlue = 1;
inline constexpr int32_t kComboNumberRed = 2;
inline constexpr int32_t kComboNumberDamage = 3;

// The hit count as drawn: two places, blank-padded, at most 99.
std::string ComboHitText(int32_t hits);
// A number as drawn in a style: clamped to -99999..99999, "+" before a blue one.
std::string ComboNumberText(int32_t value, int32_t kind);

// One picture cell queued by the counter: what a test reads back.
struct ComboQuad {
  std::string cell;
  int32_t x, y;
  uint32_t colour;
};
// The quads of one side's counter, in drawing order; empty while it does
// not show (faded out, or no hit yet).
std::vector<ComboQuad> ComboDisp_Layout(const CBtlComboDisp& disp);
// Queues them with the sheet at the priority.
void ComboDisp_Draw(const CBtlComboDisp& disp, gfx::DxTexHandle sheet, int32_t priority);

}  // namespace hud
