// The black between two rounds: the finish sequence's fade (to black before
// the next round, to white into an arcade event) and the new round's fade in
// from black. Both are read from the battle's own records (the round result's
// fade and the round call's frame count), so a reloaded state or a replay
// shows the same cover on the same frame, and a paused battle holds it.
//
// Game thread only.
#pragma once

#include <cstdint>

namespace battle {
class BattleView;
struct BtlResultRecord;
struct CBtlAnnounce_Round;
}  // namespace battle

namespace battle_view {

// Frames a round's fade in from black takes: 333 of 10000 a frame.
inline constexpr int32_t kRoundFadeInStep = 333;

// The finish fade's colour with its alpha (alpha << 24 | colour's low 24
// bits), 0 while no fade runs.
uint32_t FinishFadeColour(const battle::BtlResultRecord& r);
// The new round's black cover: 255 - fade x 255 / 10000 with the fade at
// 333 x the round call's frames (up to 10000), 0 once it is done. The
// training's rounds (no round call) and the lessons (no call built) start
// uncovered.
int32_t RoundStartFadeAlpha(const battle::CBtlAnnounce_Round& round);
// Queues both covers, and the intro's cover of a skipped entrance
// (battle/battle_intro.h), over the battle (draw priority 1024): those of
// the battle drawn.
void DrawRoundFades(const battle::BattleView& view);

}  // namespace battle_view
