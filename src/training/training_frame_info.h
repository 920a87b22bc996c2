// Public header of src/training (namespace training): the training's two
// read-outs over the battle. The frame-data panels, one a side, measure
// the side's last action: the frames to its first active attack frame
// (start-up), how long it lasted (total), the frames the side recovered
// before the opponent once they met (advantage, "+3F" when the attacker is
// free three frames first) and how the attack must be guarded. The damage
// panel shows the damage of the latest hit, of the running combo and of
// the best combo of the player's side.
//
// The battle keeps both and measures every stepped frame (never while it
// is paused or held), and its state image carries them with the
// training's other words (battle/training_words.h): the training shows
// them. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "battle/training_words.h"

namespace gfx {
class CBMFont;
}

namespace training {

// The panels are the battle's (battle/training_words.h): it keeps and
// steps them, and the draw here shows them.
using battle::CBtlTmDamageInfo;
using battle::TmFramePanel;

// The rows a panel shows: four texts and whether each is grey.
struct FramePanelRows {
  std::string text[4];
  bool grey[4] = {false, false, false, false};
};
FramePanelRows FramePanel_Rows(const TmFramePanel& panel);

// Drawing with the battle's panel font, right-aligned at x 433 and 979.
void TrainingFrameInfo_DrawBoth(gfx::CBMFont* font);
void TrainingDamageInfo_Draw(gfx::CBMFont* font);

}  // namespace training
