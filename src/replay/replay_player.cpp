/*
 * Passes rewinds and round steps on to the battle's recorder; no playback position is kept here.
 */
#include "replay/replay_player.h"

#include "battle/replay_recorder.h"
#include "replay/replay_hud.h"

using namespace battle;

namespace replay {

void ReplayPlayer_Reset(ReplayHud& hud) {
  ReplayRec_RewindPlayback();
  hud.HideTimer();
}

int32_t Replay_StepRound(int32_t n) { return ReplayRec_StepRound(n); }

}  // namespace replay
