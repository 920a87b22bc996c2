// Public header of src/training (namespace training): the dummy recorder's
// panel over a training battle. It tells the player what the recorder does:
// which slot records or plays. Its frame counts and the "player controls
// the dummy" line join it with the recorder's slot buffer.
#pragma once

#include <string>

namespace gfx {
class CBMFont;
}

namespace training {

// The panel's left and right texts; both empty when nothing is shown.
struct RecorderPanelText {
  std::string left;
  std::string right;
};
// From the battle's recorder (recording shows unless the time display
// setting is 3; playing unless it is 0 or 3, and with setting 2 only when
// fewer than two slots are enabled). The slot's label is system text 98
// (recording) or 100 (playing) with the slot number.
RecorderPanelText Training_RecorderPanel();
// Draws the panel with `font` (left text from (485, 240), right text
// ending at 805), white at priority 287; nothing without a font.
void Training_DrawRecorderInfo(gfx::CBMFont* font);

}  // namespace training
