// Public header of src/replay (namespace replay): the replay player's
// controls that the pause menu's decisions reach while a recorded battle
// plays back: back to the start of the playback, another round. The
// playing round again is the recorder's (battle/replay_recorder.h,
// ReplayRec_ResetRoundState).
//
// A round played back starts from the state the battle kept on its first
// frame (battle/replay_seek.h), so going to another round asks the battle
// to set itself up again for it. The playback keys, its menu and the
// replay take-over's countdown join these with the replay player. Game
// thread only.
#pragma once

#include <cstdint>

namespace replay {

// The player's positions back to the replay's start (the battle's own
// rewind, battle/replay_recorder.h), the seek bar of `hud` hidden.
class ReplayHud;
void ReplayPlayer_Reset(ReplayHud& hud);
// During playback: moves to the round `n` rounds away when the replay has
// it (its read positions from its start, the battle set up again for it);
// nothing otherwise. Returns the replay's round count.
int32_t Replay_StepRound(int32_t n);

}  // namespace replay
