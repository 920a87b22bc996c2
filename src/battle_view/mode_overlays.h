// Public header of src/battle_view (namespace battle_view).
// What the battle's mode flow shows over a battle: the demonstration logo
// over an attract demo, the training displays' guide line (the notice that
// asks for a button on a second pad), and the pause menu's window. They
// only read the modes' state. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/dx_texture.h"

namespace battle {
class BattleView;
class CBtlInputDisp;
}
namespace tutorial {
class MessageTextOps;
}

namespace battle_view {

// The logo sheet's quad: source (0, 0, 512, 256) at (384, 180), priority
// 1014, drawn with blend mode 2; nothing without a loaded logo.
void DrawDemoLogo();
// The training displays unless hidden; while the dummy-pad notice is up,
// system text 53 at y 600 (x 32 with the player on side 1, else right-
// aligned to 1248) over a dark box 8 pixels wider and 32 high: the side is
// the player's of the battle drawn.
void Training_DrawDisplays(const battle::BattleView& view);
// A progress bar under the recorder panel: a white frame, a black inside
// and a white fill `done` of `total` wide (drawn when 0 < done <= total).
// 0 when total is 0 or less, else 1.
int32_t Training_DrawProgressBar(int32_t total, int32_t done, int32_t priority);
// The input display's place for a side: x (10 on the left; on the right
// 1130 with four-digit counts, 1158 with two) and its digit count.
struct InputDisplayLayout {
  int32_t x = 0;
  int32_t digits = 0;
};
InputDisplayLayout InputDisplay_Layout(int32_t right_side, int32_t wide_count);
// The count a row shows ("9999" at most with four digits, "99" with two).
std::string InputDisplay_FrameText(int32_t frames, int32_t wide_count);
// Each listing side's rows (newest at the top) from the sheet: nothing
// without the sheet (the training's hidden displays are not asked to draw).
void InputDisplay_Draw(const battle::CBtlInputDisp& disp, gfx::DxTexHandle sheet);
// Where the guide line goes for a text of `width` pixels: its x.
int32_t TrainingGuideTextX(int32_t player_side, int32_t width);
// The open pause menu over the battle: its sub-screens, the item window
// (labels, list values with their arrows, the cursor, the frame, a scroll
// bar past 17 items, the title) opening with the menu's window alpha, the
// guide line, the selected item's help and the dimming behind it.
// The lessons' list and hint a pause menu opens draw their texts through
// `lesson_text`.
void BtlResult_DrawChoiceWindow(tutorial::MessageTextOps& lesson_text);

// The item window's layout for a count of items at a window alpha: rows
// shown, full height, centre line, top and the height shown while it opens.
struct PauseMenuLayout {
  int32_t rows = 0;
  int32_t height = 0;
  int32_t centre = 0;
  int32_t top = 0;
  int32_t shown_height = 0;
};
PauseMenuLayout PauseMenu_Layout(int32_t item_count, int32_t dim_alpha);
// The y of shown row `row`.
int32_t PauseMenu_RowY(const PauseMenuLayout& layout, int32_t row);
// The help line's horizontal scale (per cent) for a text of that width: a
// text wider than 1,100 pixels is squeezed to fit.
int32_t PauseMenu_HelpScale(int32_t width);
// The guide line: select and accept, and the way back to the battle in a
// pause menu.
std::string PauseMenu_GuideText(bool is_pause);

}  // namespace battle_view
