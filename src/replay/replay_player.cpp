#include "replay/replay_player.h"

#include "battle/battle_proc.h"
#include "battle/battle_words.h"
#include "battle/input/chara_input.h"
#include "battle/replay_seek.h"
#include "core/mode_words.h"
#include "replay/replay_hud.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace replay {

namespace {

bool PlayerPlaysBack() { return BtlState().BtlSessionWords.replay_mode == kReplayModePlayback; }

void RewindRound(ReplayRound& round) {
  round.frame_counter = 0;
  for (ReplayInputStream& s : round.streams) s.read_index = s.run_counter = s.played_frames = 0;
}

}  // namespace

void ReplayPlayer_Reset(ReplayHud& hud) {
  ReplayInputData& r = BtlState().ReplayInput;
  r.current_round = 0;
  for (ReplayRound& round : r.rounds) RewindRound(round);
  BtlState().BtlReplaySeek = BtlReplaySeekWords{};
  ReplaySeek_ClearSnapshot();
  hud.HideTimer();
}

int32_t Replay_StepRound(int32_t n) {
  ReplayInputData& r = BtlState().ReplayInput;
  const int32_t count = static_cast<int32_t>(r.rounds.size());
  const int32_t target = r.current_round + n;
  if (!PlayerPlaysBack() || n == 0 || target < 0 || target >= count) return count;
  r.current_round = target;
  RewindRound(r.rounds[static_cast<size_t>(target)]);
  // The round's start is kept on its first stepped frame: the battle sets
  // itself up again and keeps it afresh.
  ReplaySeek_ClearSnapshot();
  SceneEntryCode = 1;
  return count;
}

}  // namespace replay
