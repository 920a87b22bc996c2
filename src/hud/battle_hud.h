// Public header of src/hud (namespace hud).
// What the battle view calls to draw the battle's own displays over the
// fight: both sides' combo counters and hit-display lines, and the GRV
// gauge with its judge clock. They read the battle's records; the combo
// sheet is loaded on first use and released with the battle's resources.
#pragma once

#include <cstdint>

#include "battle/view.h"

namespace hud {

// Whether the hit displays draw: a loaded cockpit that the scripts have not
// hidden (its view 1), and in training while the combo display is on.
bool HitDisplays_Shown(const battle::BattleView& view);
// The combo counters, hit-display lines, announcements and hit indicators
// of both sides (the combo counter first in each side's drawing), as they
// stood at the previous drawing (hit_disp_state.h); nothing while they are
// not shown.
void HitDisplays_DrawForBattle(const battle::BattleView& view);
// The GRV gauge and the judge clock, cut from the cockpit's gauge sheets
// (flat cells while no cockpit is loaded), moved by its slide; nothing while
// the cockpit is hidden.
void GrvGauge_DrawForBattle(const battle::BattleView& view);
// The fighters' talk balloons: each while it has time left, and while the
// cockpit is loaded and not hidden (view 1) or the balloon is always shown.
void TalkBalloons_DrawForBattle(const battle::BattleView& view);
// Frees the combo sheet.
void BattleHud_ReleaseResources();

}  // namespace hud
