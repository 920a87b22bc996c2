// Public header of src/battle_view (namespace battle_view): the training
// menu over a paused training battle (its page, rows and values, the
// cursor, the key guide and info line, the dimming), the value picker it
// pops up, and the move list window both battle menus open. They only read
// the training's state. Game thread only.
#pragma once

#include <cstdint>
#include <string>

namespace training {
class CCommandView;
class CTrainingMenuCS;
}  // namespace training

namespace battle_view {

// The open training menu with what it has open over it (nothing without).
void TrainingMenu_Draw();
// The key guide line under the menu for its current row (or for the value
// picker while it is open): glyph tags as the glyph drawing reads them,
// each with the system text of what its button does.
std::string TrainingMenu_GuideText(const training::CTrainingMenuCS& menu);
// The value picker while it shows.
void ValuePicker_Draw();
// The move list window while it shows.
void CommandView_Draw(const training::CCommandView& view);
// A move-list markup text from (x, y): glyphs from the window's sheets,
// colour marks from the move lists' colour table.
void CommandText_Draw(const training::CCommandView& view, const std::string& text, int32_t x, int32_t y,
                      int32_t alpha, int32_t priority);

}  // namespace battle_view
