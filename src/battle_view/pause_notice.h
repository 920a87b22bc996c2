// What the battle's mode flow shows over the battle: the hold-to-pause
// notice ("PLAYER n PAUSE" over a bar that fills while the pause button is
// held) and the black screen of the leave fade.
#pragma once

#include <cstdint>

namespace battle_view {

// The notice's alpha at `count` of `total` frames held: -1 while nothing is
// drawn (total below 4, count 3 or less or above total), else rising from
// the fourth frame to 255 at total.
int32_t PauseNoticeAlpha(int32_t count, int32_t total);
// Queues the notice: the text (when player >= 0) centred at (640, 130), the
// bar at (590, 158) and its two frames, all at priority 752.
void DrawPlayerPauseNotice(int32_t player, int32_t count, int32_t total);
// One frame of the leave fade: an opaque black 1280 x 720 quad, priority 0.
void DrawLeaveFadeQuad();

}  // namespace battle_view
