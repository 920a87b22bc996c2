// Public header of src/training (namespace training): the dummy recorder's
// panel over a training battle. It tells the player what the recorder does:
// which slot records or plays, and how far (the frames of its input log,
// battle/input_log.h). The "player controls the dummy" line and the hold
// bar join it with the dummy's controls.
#pragma once

#include <string>

#include "battle/view.h"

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
// fewer than two slots are enabled). The slot's label is the system text
// DUMMY_REC (recording), DUMMY_PLAY (playing) or DUMMY_WAIT (waiting for
// what starts the playback) with the slot number; the right text the
// frames recorded ("%d"), or the frame played of the frames recorded
// ("%4d/%4d", "----/----" past them). While the player drives the dummy
// the left text is DUMMY_CONTROL.
RecorderPanelText Training_RecorderPanel(const battle::BattleView& view);
// The bar under the panel while the player drives the dummy and holds FN1
// towards a recording: frames held of the 30 it takes (total 0: no bar).
struct RecorderHoldBar {
  int32_t total = 0;
  int32_t done = 0;
};
RecorderHoldBar Training_RecorderHoldBar(const battle::BattleView& view);

// Draws the panel with `font` (left text from (485, 240), right text
// ending at 805), white at priority 287; nothing without a font.
void Training_DrawRecorderInfo(const battle::BattleView& view, gfx::CBMFont* font);

}  // namespace training
