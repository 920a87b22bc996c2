#include "battle/replay_seek.h"

#include <algorithm>
#include <cstdio>

#include "battle/battle_finish.h"
#include "battle/battle_proc.h"
#include "battle/battle_state_image.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/records/input_log.h"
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

BtlReplaySeekControl& Control() { return BtlState().BtlReplaySeekControl; }

// The state before this frame's step, as a kept frame of the playback.
bool Capture(int32_t frame, ReplaySnapshot* out) {
  std::vector<uint8_t>& scratch = BtlState().BtlReplaySeekScratch;
  scratch.resize(kBtlStateBufferSize);
  const size_t size = BtlState_Save(false, scratch.data(), scratch.size());
  if (size == 0) {
    std::fprintf(stderr, "replay: frame %d of the playback could not be kept\n", static_cast<int>(frame));
    return false;
  }
  out->frame = frame;
  out->image.assign(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(size));
  return true;
}

bool Restore(const ReplaySnapshot& snapshot) {
  if (snapshot.image.empty()) return false;
  if (!BtlState_Load(false, snapshot.image.data(), snapshot.image.size())) {
    std::fprintf(stderr, "replay: frame %d of the playback did not load; the playback stays where it is\n",
                 static_cast<int>(snapshot.frame));
    return false;
  }
  Control().position = snapshot.frame;
  return true;
}

// The latest kept frame at or before `frame` (the list is in frame order).
const ReplaySnapshot* SnapshotAtOrBefore(int32_t frame) {
  const std::vector<ReplaySnapshot>& list = Control().snapshots;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->frame <= frame) return &*it;
  }
  return nullptr;
}

// The first frame of each 300 that the battle steps from a state of its
// own is kept: normally the 300th itself, the one after when the battle
// set itself up on that frame (a round's start keeps nothing).
void KeepBoundary(int32_t frame) {
  std::vector<ReplaySnapshot>& list = Control().snapshots;
  const int32_t period = frame / kReplaySnapshotEvery * kReplaySnapshotEvery;
  const ReplaySnapshot* last = SnapshotAtOrBefore(frame);
  if ((last != nullptr && last->frame >= period) || Control().snapshot_bytes >= kReplaySnapshotBytesLimit) return;
  // Frames come back after a jump: each is kept once, in frame order.
  auto at = list.begin();
  while (at != list.end() && at->frame < frame) ++at;
  ReplaySnapshot snapshot;
  if (!Capture(frame, &snapshot)) return;
  Control().snapshot_bytes += snapshot.image.size();
  list.insert(at, std::move(snapshot));
}

void StopEffects() {
  if (BtlSounds* view = BtlProc_GetSounds()) view->StopSoundEffects();
}

bool PlaybackRuns() { return ReplayPlaysBack() && !BtlState().ReplayInput.rounds.empty(); }

// Half speed: the frames the battle steps are kept, and every second shown
// frame runs the one before again from its state, as a pause does.
void HalfSpeed(BtlReplaySeekControl& c) {
  c.slow_gauge += 5;
  if (c.slow_gauge > 9) {
    c.slow_gauge -= 10;
    if (!c.slow_prev.image.empty() && Restore(c.slow_prev)) {
      c.rerun = 1;
      c.slow_held = 1;
      return;
    }
  }
  Capture(c.position, &c.slow_prev);
}

// The taken-over sides on top of the restart point's state: the player's
// side on the pad (recorded from the log's first frame), or in the plus
// mode the recording on its side and the player on the other.
void ApplyAssistSides(const BtlReplayAssist& a) {
  TrainingRecorder& r = BtlState().TrainingRec;
  InputLog& log = InputLog_Get(kInputLogAssist);
  r.second_buffer_active = 1;
  r.slot_state[0] = a.plus != 0 ? kInputLogPlaying : kInputLogRecording;
  r.side = a.plus != 0 ? 1 - a.side : a.side;
  r.side_flag = a.plus != 0 ? 1 : 0;
  log.state = r.slot_state[0];
  InputLog_BeginSegment(kInputLogAssist, 0);
  log.counting = 1;
  for (int32_t side = 0; side < 2; ++side) {
    if (side != a.side && a.plus == 0) continue;
    if (PLAYER_DATA* fighter = Btl_GetActiveFighter(side)) fighter->control_kind = 0;
  }
}

// The sides back to the replay's: the take-over's recorder words are not
// part of every state image, so a restored frame does not clear them.
void ClearAssistSides() {
  TrainingRecorder& r = BtlState().TrainingRec;
  r.second_buffer_active = 0;
  r.slot_state[0] = kInputLogOff;
  r.side_flag = 0;
  InputLog_Get(kInputLogAssist).state = kInputLogOff;
}

// A take-over's frame: false when it is none of the assist's business.
bool AssistFrame(BtlReplaySeekControl& c) {
  BtlReplayAssist& a = c.assist;
  if (a.end_due != 0) {
    // The restart point holds the sides as the replay had them.
    ReplaySnapshot restart = std::move(a.restart);
    a = BtlReplayAssist{};
    c.state = 0;
    c.pause_request = c.resume_request = c.step_request = c.pending_copy = 0;
    c.seek_steps = 0;
    StopEffects();
    Restore(restart);
    ClearAssistSides();
    return true;
  }
  if (a.active == 0) return false;
  if (a.countdown > 0) {
    const bool restored = Restore(a.restart);
    ClearAssistSides();
    if (!restored) {
      a = BtlReplayAssist{};
      return true;
    }
    if (--a.countdown > 0) {
      // The picture stands at the restart point while the count runs.
      c.rerun = 1;
      return true;
    }
    ApplyAssistSides(a);
    return true;
  }
  // The take-over records no further than its slot holds.
  TrainingRecorder& r = BtlState().TrainingRec;
  if (r.slot_state[0] == kInputLogRecording && InputLog_IsRecordFull(kInputLogAssist)) {
    r.slot_state[0] = kInputLogOff;
    InputLog_Get(kInputLogAssist).state = kInputLogOff;
    InputLog_Rewind(kInputLogAssist);
    InputLog_Get(kInputLogAssist).counting = 1;
  }
  return true;
}

// The countdown again from the restart point (a retry, the plus mode's
// start and end).
void AssistCountdown() {
  BtlReplayAssist& a = Control().assist;
  a.countdown = kReplayAssistCountdown;
  InputLog_Get(kInputLogAssist).counting = 0;
}

}  // namespace

void ReplayAssist_Start(int32_t side) {
  BtlReplaySeekControl& c = Control();
  if (!PlaybackRuns() || c.assist.active != 0 || (side != 0 && side != 1)) return;
  BtlReplayAssist a;
  // The frame the battle stands on now: before the next step.
  if (!Capture(c.position, &a.restart)) return;
  a.active = 1;
  a.side = side;
  c.assist = std::move(a);
  c.state = 0;
  c.slow = c.fast = 0;
  c.skip_forward = 0;
  c.pause_request = c.resume_request = c.step_request = c.pending_copy = 0;
  InputLog_Clear(kInputLogAssist);
  InputLog_ClearSlot(kInputLogAssist, 0);
  AssistCountdown();
}

void ReplayAssist_Retry() {
  if (Control().assist.active == 0) return;
  AssistCountdown();
}

void ReplayAssist_StartPlus() {
  BtlReplayAssist& a = Control().assist;
  if (a.active == 0 || a.plus != 0) return;
  a.plus = 1;
  AssistCountdown();
}

void ReplayAssist_EndPlus() {
  BtlReplayAssist& a = Control().assist;
  if (a.active == 0 || a.plus == 0) return;
  a.plus = 0;
  InputLog_ClearSlot(kInputLogAssist, 0);
  AssistCountdown();
}

void ReplayAssist_End() {
  BtlReplayAssist& a = Control().assist;
  if (a.active == 0) return;
  a.active = 0;
  a.end_due = 1;
  InputLog_Clear(kInputLogAssist);
}

bool ReplayAssist_IsActive() { return Control().assist.active != 0; }
bool ReplayAssist_IsPlus() { return Control().assist.plus != 0; }
int32_t ReplayAssist_CountdownLeft() { return Control().assist.active != 0 ? Control().assist.countdown : 0; }

void ReplaySeek_ResetControl() { BtlState().BtlReplaySeekControl = BtlReplaySeekControl{}; }

void ReplaySeek_RequestPause() {
  if (Control().state != 0) return;
  Control().pause_request = 1;
  Control().bounced_from = -1;
}

bool ReplaySeek_Resume() {
  if (Control().state == 0) return false;
  Control().resume_request = 1;
  Control().step_request = 0;
  Control().bounced_from = -1;
  return true;
}

void ReplaySeek_RequestFrameStep() {
  if (Control().state == 0) return;
  Control().step_request = 1;
  Control().bounced_from = -1;
}

void ReplaySeek_RequestJump(int32_t steps) {
  if (Control().state != 0) Control().seek_steps = steps;
}

void ReplaySeek_RequestSkipForward() {
  BtlReplaySeekControl& c = Control();
  if (c.skip_forward != 0) return;
  if (c.state == 0) {
    c.pause_request = 1;
    return;
  }
  c.skip_forward = 1;
  c.skip_count = 0;
  c.resume_request = 1;
}

void ReplaySeek_ToggleSlow() {
  BtlReplaySeekControl& c = Control();
  c.slow = c.slow != 0 ? 0 : 1;
  c.fast = 0;
  c.slow_gauge = 0;
  c.slow_prev = ReplaySnapshot{};
  c.fast_steps = 0;
}

void ReplaySeek_ToggleFast() {
  BtlReplaySeekControl& c = Control();
  c.fast = c.fast != 0 ? 0 : 1;
  c.slow = 0;
  c.slow_gauge = 0;
  c.slow_prev = ReplaySnapshot{};
  c.fast_steps = 0;
}

bool ReplaySeek_IsSlow() { return Control().slow != 0; }
bool ReplaySeek_IsFast() { return Control().fast != 0; }

bool ReplaySeek_IsPaused() { return Control().state != 0; }
bool ReplaySeek_IsSkipping() { return Control().skip_forward != 0; }

int32_t ReplaySeek_ShownFrame() { return Control().position + (Control().rerun != 0 ? 1 : 0); }

void ReplaySeek_BeginFrame() {
  BtlReplaySeekControl& c = Control();
  const bool was_rerun = c.rerun != 0;
  c.rerun = 0;
  if (!PlaybackRuns()) return;
  if (c.slow_held != 0) {
    c.slow_held = 0;
    if (was_rerun && BtlEntryCode() == 0) ++c.position;
  }
  if (BtlEntryCode() != 0 || Btl_GetHoldKind() != 0) {
    // The battle sets itself up (a next round) or is held (its pause
    // menu): no state here to keep or hold. A paused frame whose step asked
    // for the next round has played: the playback goes on from it, and
    // what was asked for it is dropped.
    if (BtlEntryCode() != 0) {
      // A held slow frame never reaches back over a round's start.
      c.slow_prev = ReplaySnapshot{};
      if (was_rerun) ++c.position;
      // A pause holds on from the round's first frame; going back from
      // there starts before the frame it bounced off.
      if (c.state != 0) {
        c.pause_request = 1;
        c.bounced_from = c.current.frame;
      }
      c.state = 0;
      c.resume_request = c.step_request = c.pending_copy = 0;
      c.seek_steps = 0;
    }
    return;
  }
  if (AssistFrame(c)) return;
  // A frame step has run: the frame it reached is the paused frame now.
  if (c.pending_copy != 0) {
    c.pending_copy = 0;
    Capture(c.position, &c.current);
  }
  if (c.state == 0) KeepBoundary(c.position);
  if (c.pause_request != 0) {
    c.pause_request = 0;
    if (c.state == 0) {
      const ReplaySnapshot* kept = SnapshotAtOrBefore(c.position);
      if (kept != nullptr && kept->frame == c.position) {
        c.current = *kept;
      } else if (!Capture(c.position, &c.current)) {
        return;
      }
      c.state = 100;
      c.skip_forward = 0;
    }
  }
  if (c.state == 0) {
    if (c.slow != 0 && c.skip_forward == 0) HalfSpeed(c);
    return;
  }
  // Half speed starts afresh from wherever the pause or seek leaves it.
  c.slow_gauge = 0;
  if (!c.slow_prev.image.empty()) c.slow_prev = ReplaySnapshot{};
  if (c.seek_steps != 0) {
    // Each step back is the latest kept frame before the one paused on:
    // from inside a 300-frame stretch its start, from its start the start
    // of the one before. The playback has no frame before its first.
    const int32_t from = c.current.frame;
    int32_t before = c.bounced_from >= 0 ? std::min(c.bounced_from, from) : from;
    for (int32_t step = c.seek_steps; step < 0; ++step) {
      const ReplaySnapshot* kept = SnapshotAtOrBefore(before - 1);
      if (kept == nullptr) break;
      c.current = *kept;
      before = kept->frame;
    }
    c.seek_steps = 0;
    c.bounced_from = -1;
    if (c.current.frame != from) StopEffects();
  }
  if (!Restore(c.current)) {
    c.state = 0;
    c.resume_request = c.step_request = 0;
    c.skip_forward = 0;
    return;
  }
  if (c.resume_request != 0) {
    // The paused frame plays on as it did the first time.
    c.resume_request = c.step_request = 0;
    c.state = 0;
    return;
  }
  if (c.step_request != 0) {
    c.step_request = 0;
    c.pending_copy = 1;
    return;
  }
  c.rerun = 1;
}

bool ReplaySeek_EndStep() {
  BtlReplaySeekControl& c = Control();
  if (!PlaybackRuns()) return false;
  if (c.rerun != 0) {
    // The paused frame's sounds were heard when it first played.
    StopEffects();
    return false;
  }
  if (Btl_GetHoldKind() == 0) ++c.position;
  if (c.fast != 0 && c.skip_forward == 0 && c.state == 0 && c.pause_request == 0) {
    // The frames between shown ones step within this one, up to a round's
    // end or the match's.
    if (BtlEntryCode() != 0 || BtlRound_IsMatchOver() || Btl_GetHoldKind() != 0 || ++c.fast_steps >= kReplayFastSteps) {
      c.fast_steps = 0;
      return false;
    }
    return true;
  }
  if (c.skip_forward == 0) return false;
  ++c.skip_count;
  if (c.skip_count >= kReplaySkipFrames || BtlEntryCode() != 0 || BtlRound_IsMatchOver()) {
    c.skip_forward = 0;
    c.pause_request = 1;
    return false;
  }
  return true;
}

bool ReplaySeek_FastOrSeeking() {
  const BtlReplaySeekWords& seek = BtlState().BtlReplaySeek;
  return ReplayPlaysBack() && (seek.seek_fast != 0 || seek.pending_seeks > 0);
}

void ReplaySeek_SaveSnapshot() {
  if (BtlEntryCode() != 0 || !ReplayPlaysBack()) return;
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
  if (BtlEntryCode() != 0 || !ReplayPlaysBack() || BtlState().ReplayInput.rounds.empty() || !ReplayRoundExists() ||
      seek.restart_pending == 0) {
    return false;
  }
  seek.restart_pending = 0;
  seek.pending_seeks = 0;
  // A round that ends while a side is taken over, or the take-over's
  // retry: the countdown again from where the side was taken.
  if (Control().assist.active != 0) {
    AssistCountdown();
    return false;
  }
  BtlReplayRestartPoint& point = BtlState().BtlReplayRestartPoint;
  // Only the playing round's own start can be gone back to.
  if (point.image.empty() || point.round != BtlState().ReplayInput.current_round) return false;
  if (BtlSounds* view = BtlProc_GetSounds()) view->StopSoundEffects();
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
