#include "battle/replay_seek.h"

#include <cstdio>

#include "battle/battle_proc.h"
#include "battle/battle_state_image.h"
#include "battle/battle_words.h"
#include "battle/chara_input.h"
#include "core/mode_words.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

bool ReplayPlaysBack() { return BtlState().BtlSessionWords.replay_mode == kReplayModePlayback; }

// The replay has the round it plays.
bool ReplayRoundExists() {
  const ReplayInputData& r = BtlState().ReplayInput;
  return r.current_round >= 0 && r.current_round < static_cast<int32_t>(r.rounds.size());
}

}  // namespace

bool ReplaySeek_FastOrSeeking() {
  const BtlReplaySeekWords& seek = BtlState().BtlReplaySeek;
  return ReplayPlaysBack() && (seek.seek_fast != 0 || seek.pending_seeks > 0);
}

void ReplaySeek_SaveSnapshot() {
  if (SceneEntryCode != 0 || !ReplayPlaysBack()) return;
  BtlReplayRestartPoint& point = BtlState().BtlReplayRestartPoint;
  // A round's start passed through as a seek holds one pass while its point
  // is kept, and the battle moves on with the next pass; the scene's pass
  // loop repeats while the hold stands, so every way out of here ends it.
  uint8_t& hold = BtlState().BtlHoldWords.replay_seek;
  if (!ReplayRoundExists() || point.round == BtlState().ReplayInput.current_round) {
    hold = 0;
    return;
  }
  // The image carries the input streams' read positions with the battle, so
  // putting it back rewinds both together.
  point.image.resize(kBtlStateBufferSize);
  const size_t size = BtlState_Save(false, point.image.data(), point.image.size());
  if (size == 0) {
    std::fprintf(stderr, "replay: the round's restart point could not be kept\n");
    point.image.clear();
    point.round = -1;
    hold = 0;
    return;
  }
  point.image.resize(size);
  point.round = BtlState().ReplayInput.current_round;
}

void ReplaySeek_RequestRoundRestart() { BtlState().BtlReplaySeek.restart_pending = 1; }

bool ReplaySeek_ApplyPendingRestart() {
  BtlReplaySeekWords& seek = BtlState().BtlReplaySeek;
  if (SceneEntryCode != 0 || !ReplayPlaysBack() || BtlState().ReplayInput.rounds.empty() || !ReplayRoundExists() ||
      seek.restart_pending == 0) {
    return false;
  }
  seek.restart_pending = 0;
  seek.pending_seeks = 0;
  BtlReplayRestartPoint& point = BtlState().BtlReplayRestartPoint;
  // Only the playing round's own start can be gone back to.
  if (point.image.empty() || point.round != BtlState().ReplayInput.current_round) return false;
  if (BtlPresenter* view = BtlProc_GetPresenter()) view->StopSoundEffects();
  if (!BtlState_Load(false, point.image.data(), point.image.size())) {
    std::fprintf(stderr, "replay: the round's restart point did not load; the replay plays on\n");
    return false;
  }
  return true;
}

void ReplaySeek_ClearSnapshot() { BtlState().BtlReplayRestartPoint = BtlReplayRestartPoint{}; }

void ReplaySeek_Reset() {
  BtlReplaySeekWords& seek = BtlState().BtlReplaySeek;
  seek.seek_fast = seek.seek_pause = 0;
  seek.pending_seeks = 0;
  seek.frame = 0;
  seek.restart_pending = 0;
  ReplaySeek_ClearSnapshot();
}

}  // namespace battle
