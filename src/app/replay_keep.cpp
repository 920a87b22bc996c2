/*
 * Runs two checks meant for every frame. One saves a finished, recorded match once, first into the
 * replay store and then as a file of its own; the other gives the side profiles back after a
 * playback. Results go to stderr only.
 */
#include "app/replay_keep.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/battle_runner.h"
#include "battle/battle_finish.h"
#include "battle/base/replay_file.h"
#include "battle/replay_recorder.h"
#include "replay/replay_file_save.h"
#include "battle/battle_state.h"
#include "battle/battle_words.h"
#include "save/replay_players.h"
#include "save/replay_store.h"

namespace app {

void KeepFinishedReplay() {
  static bool kept = false;
  if (!battle::BtlRound_IsMatchOver()) {
    kept = false;
    return;
  }
  if (kept || !battle::ReplayRec_IsRecording() || !BattleRunOwnsBattle()) return;
  // Set before saving, so a refused save is told once and not tried again each frame. It is
  // cleared when a frame finds the match no longer over.
  kept = true;
  std::string message;
  int32_t slot = -1;
  if (save::RepData_SaveReplay(battle::Replay_GetHeader(), battle::ReplayRec_GetReplay(),
                               battle::ReplayRec_StoppedForLength(), save::RepData_Now(), &message, &slot)) {
    std::fprintf(stderr, "replay: the match is kept in slot %d of %s\n", static_cast<int>(slot),
                 save::RepData_FileName().c_str());
  } else {
    std::fprintf(stderr, "replay: the match is not kept: %s\n", message.c_str());
  }
  std::string path;
  // Tried whether or not the store took the match, since the two results are independent.
  if (replay::ReplayFile_SaveMatch(battle::Replay_GetHeader(), battle::ReplayRec_GetReplay(),
                                   battle::ReplayRec_StoppedForLength(), replay::ReplayName_Now(), &path, &message)) {
    std::fprintf(stderr, "replay: the match is written as %s\n", path.c_str());
  } else {
    std::fprintf(stderr, "replay: the match's file is not written: %s\n", message.c_str());
  }
}

void ReturnReplayPlayers() {
  if (save::ReplayPlayers_Held() && battle::BtlState().BtlSessionWords.replay_mode != battle::kReplayModePlayback)
    save::ReplayPlayers_Restore();
}

}  // namespace app
