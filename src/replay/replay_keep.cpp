/*
 * Keeps a finished recorded match once, in the replay store and as its own file, and gives back
 * side profiles that a playback held. Step watches the match-over state frame by frame and calls
 * KeepRecordedMatch, which takes the recorder's data as it stands at the call and returns its
 * outcome as text for Step to print.
 */
#include "replay/replay_keep.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "battle/base/replay_file.h"
#include "battle/battle_finish.h"
#include "battle/battle_start.h"
#include "battle/replay_recorder.h"
#include "replay/replay_file_save.h"
#include "save/replay_players.h"
#include "save/replay_store.h"

namespace replay {

void FinishedMatchKeeper::Step(bool run_owns_battle) {
  if (!battle::BtlRound_IsMatchOver()) {
    kept_ = false;
    return;
  }
  if (kept_ || !battle::ReplayRec_IsRecording() || !run_owns_battle) return;
  // Set before the attempt, so a refused save is reported once and not tried again on each frame
  // the match stays over.
  kept_ = true;
  const KeptMatch kept = KeepRecordedMatch(save::RepDataMatchOrigin{});
  std::fprintf(stderr, "replay: %s\n", kept.store_line.c_str());
  std::fprintf(stderr, "replay: %s\n", kept.file_line.c_str());
}

KeptMatch KeepRecordedMatch(const save::RepDataMatchOrigin& origin) {
  KeptMatch kept;
  if (!battle::ReplayRec_IsRecording()) {
    kept.store_line = "the match is not kept: no battle was recorded";
    kept.file_line = "the match's file is not written: no battle was recorded";
    return kept;
  }
  std::string message;
  int32_t slot = -1;
  kept.stored = save::RepData_SaveReplay(battle::Replay_GetHeader(), battle::ReplayRec_GetReplay(),
                                         battle::ReplayRec_StoppedForLength(), save::RepData_Now(), &message, &slot, origin);
  // This line is built before the file is saved, because both saves share `message`. A refusal by
  // the store does not stop the file from being written.
  kept.store_line = kept.stored ? "the match is kept in slot " + std::to_string(slot) + " of " + save::RepData_FileName()
                                : "the match is not kept: " + message;
  std::string path;
  kept.filed = ReplayFile_SaveMatch(battle::Replay_GetHeader(), battle::ReplayRec_GetReplay(),
                                    battle::ReplayRec_StoppedForLength(), ReplayName_Now(), &path, &message);
  kept.file_line = kept.filed ? "the match is written as " + path : "the match's file is not written: " + message;
  return kept;
}

void ReturnReplayPlayers() {
  if (save::ReplayPlayers_Held() && !battle::Replay_IsPlayingBack()) save::ReplayPlayers_Restore();
}

}  // namespace replay
