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
  kept_ = true;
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
  if (ReplayFile_SaveMatch(battle::Replay_GetHeader(), battle::ReplayRec_GetReplay(),
                           battle::ReplayRec_StoppedForLength(), ReplayName_Now(), &path, &message)) {
    std::fprintf(stderr, "replay: the match is written as %s\n", path.c_str());
  } else {
    std::fprintf(stderr, "replay: the match's file is not written: %s\n", message.c_str());
  }
}

void ReturnReplayPlayers() {
  if (save::ReplayPlayers_Held() && !battle::Replay_IsPlayingBack()) save::ReplayPlayers_Restore();
}

}  // namespace replay
