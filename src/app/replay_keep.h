// Public header of src/app (namespace app): the keeping of a --battle
// run's finished match in the replay store (a match the menus start is kept
// from the replay-save menu after it).
#pragma once

namespace app {

// Once per frame after the scenes: the recorded match of a --battle run
// that has just ended is kept in the replay store and written as a replay
// file in ./Replay without questions
// (refusals are told on stderr; the store is never written over when it
// cannot be read whole).
void KeepFinishedReplay();

// Once per frame: side profiles that held a playback's players go back to
// the players at the pads once no replay plays back.
void ReturnReplayPlayers();

}  // namespace app
