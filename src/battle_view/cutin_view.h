// The cut-in blackout's drawing: the dominant process's full-screen colour
// overlay at its level, the last other-kind process under a cut-in, the
// black dimming layer at the end of a cut-in's hold, and the unfinished fade
// slots. Reads g_BtlCutIn; never changes it.
#pragma once

#include <cstdint>

namespace battle_view {

// The overlay colour of a process level: alpha trunc(level x 255), the RGB
// of its colour.
uint32_t CutInOverlayColour(float level, uint32_t colour);
void BtlCutIn_Draw();

}  // namespace battle_view
