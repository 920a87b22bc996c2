// Public header of src/replay (namespace replay): the keeping of a finished
// match the shell's own run holds (the --battle run) in the replay store,
// and the side profiles a playback borrowed given back. A match the menus
// start is kept from the replay-save menu after it. Game thread only.
#pragma once

#include <string>

#include "save/replay_store.h"

namespace replay {

// What keeping the recorded match did: kept in the replay store, written
// as a file, and the line that says each (or why not).
struct KeptMatch {
  bool stored = false;
  bool filed = false;
  std::string store_line;
  std::string file_line;
};

// The match the battle recorded last kept in the replay store and written
// as a replay file in ./Replay, as a finished match is (nothing stored is
// written over when the store cannot be read whole). A battle that was not
// recorded keeps nothing. `origin`: the online match it was (kept by its
// battle from the hand-over, so that a keep after the battle's online words
// are gone still names it); offline for the shell's own run.
KeptMatch KeepRecordedMatch(const save::RepDataMatchOrigin& origin);

class FinishedMatchKeeper {
 public:
  // Once per frame after the scenes: the recorded match that has just ended
  // is kept in the replay store and written as a replay file in ./Replay
  // without questions, when `run_owns_battle` (the battle is the shell's
  // run's, not one the menus started). Refusals are told on stderr; the
  // store is never written over when it cannot be read whole.
  void Step(bool run_owns_battle);

 private:
  // Set once the match over now was kept (or was not to be), until the
  // next match.
  bool kept_ = false;
};

// Once per frame: side profiles that held a playback's players go back to
// the players at the pads once no replay plays back.
void ReturnReplayPlayers();

}  // namespace replay
