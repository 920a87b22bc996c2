// Public header of src/hud (namespace battle).
// The characters' special gauges as the player sees them: under the side's
// life gauge, a row of pips cut from the side's portrait picture and a thin
// bar with its scale, markers and event flashes (battle/pc_gauge.h keeps
// the numbers). Drawn after the GRV gauge; never changes the battle.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/view.h"
#include "gfx/dx_texture.h"

namespace battle { class CBtlPCGauge_Marvek; }

namespace hud {

// One piece: a 6 x 16 pip of the portrait picture (textured) or a flat
// quad of the bar.
struct PcGaugeQuad {
  bool textured;
  int32_t x, y, w, h;
  int32_t sx, sy;
  uint32_t colour;
  uint32_t add;
  int32_t priority;
};
// The pieces in drawing order (the first drawn on top). `slide` is the
// cockpit's slide offset.
std::vector<PcGaugeQuad> PcGauge_Layout(const battle::CBtlPCGauge_Marvek& g, int32_t slide);
// Every existing fighter's gauge that has an owner.
void PcGauges_DrawForBattle(const battle::BattleView& view);

}  // namespace hud
