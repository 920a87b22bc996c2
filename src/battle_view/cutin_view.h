// The cut-in blackout's drawing: the dominant process's full-screen colour
// overlay at its level, the last other-kind process under a cut-in, the
// black dimming layer at the end of a cut-in's hold with the cut-in
// background, the special finish, and the unfinished fade slots. Reads
// the battle's cut-in record through its view; never changes it.
#pragma once

#include <cstdint>

#include "battle/view.h"

namespace battle_view {

// The overlay colour of a process level: alpha trunc(level x 255), the RGB
// of its colour.
uint32_t CutInOverlayColour(float level, uint32_t colour);
// Whether the special finish covers the screen (no overlay, no cut-in
// background): while it shows and its item is not among its last three.
bool CutInFinishCovers(int32_t visible, int32_t item_index, int32_t item_count);
// Also plays the cut-in background ("bg00") and the special finish
// ("spfinish_00") of "./grpdat/cutinBG/cutinBG00.pat" up to the battle's
// play states, loading the pictures once the blackout is set up.
void BtlCutIn_Draw(const battle::BattleView& view);
// Frees the pictures and both animations (the stage's unload).
void BtlCutIn_ReleaseView();

}  // namespace battle_view
