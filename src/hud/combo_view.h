// Public header of src/hud (namespace battle).
// The combo counter of each side as the player sees it: the hit count in
// large digits with its label, the combo's damage with its base and bonus
// parts, drawn from the combo sheet ("grpdat/System/sys_combo00"). It reads
// the battle's combo display records (battle/hits/combo_disp.h) and never changes
// them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/dx_texture.h"

namespace battle { class CBtlComboDisp; }
namespace battle { struct BtlObjectsState; }
namespace battle { class CBtlHitDisp; }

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
inline constexpr int32_t kComboSheetHeight = 512;

// The combo gauge: nine cells for each of the ten mark kinds (the victim's
// wall count, plain or red), of which a level 0 to 5 shows the first six.
// The cell name of a kind's step; empty outside 0..9 and 0..8.
std::string ComboGaugeCell(int32_t kind, int32_t step);
inline constexpr int32_t kComboGaugeKinds = 10;
inline constexpr int32_t kComboGaugeSteps = 9;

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
std::vector<ComboQuad> ComboDisp_Layout(const battle::CBtlComboDisp& disp);
// One flat-coloured bar of the counter's timer bar.
struct ComboBar {
  int32_t x, y, w, h;
  uint32_t colour;
};
// The timer bar under a side's counter (CBtlComboDisp::ComputeTimer): the
// part left over the part in all, coloured by the bar's style and the
// victim's proration, over a black strip; empty when nothing is measured.
// In queueing order (the first lands on top).
// The victim is the other side's active fighter in `objects`, the battle's
// objects the display belongs to.
std::vector<ComboBar> ComboDisp_TimerBar(const battle::BtlObjectsState& objects, const battle::CBtlComboDisp& disp);
// Queues the counter's cells with the sheet at the priority, and the timer
// bar one above it.
void ComboDisp_Draw(const battle::BtlObjectsState& objects, const battle::CBtlComboDisp& disp, gfx::DxTexHandle sheet,
                    int32_t priority);

// A side's announcement and hit indicator (battle/hits/hit_indicator.h) as
// drawn: while the announcement's pictures run, its banner slides in at the
// side's edge, holds and fades; after it, the indicator's small label of
// the same kind stays above the side's combo counter at the indicator's
// alpha. In drawing order; empty when neither shows.
std::vector<ComboQuad> HitIndicators_Layout(const battle::CBtlHitDisp& disp);
void HitIndicators_Draw(const battle::CBtlHitDisp& disp, gfx::DxTexHandle sheet, int32_t priority);

}  // namespace hud
