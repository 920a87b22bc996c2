/*
 * Records a match round by round and plays it back. One mode word decides whether the calls store,
 * restore or do nothing. Replay_BeginRound either stores a round's starting score, gauges and
 * random seeds or puts the stored ones back, so playback starts from the same values and draws the
 * same random numbers. NextRound moves the round index and comes before Replay_BeginRound(true);
 * ReplayRec_StepFrame does the work of each frame in between.
 */
#include "battle/replay_recorder.h"

#include <algorithm>

#include "battle/battle_proc.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/records/input_log.h"
#include "battle/records/battle_random.h"
#include "battle/base/replay_file.h"
#include "battle/replay_seek.h"
#include "battle/records/win_mark.h"
#include "core/random.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

// Set on every flag word TakeRoundStart writes, so a stored word is nonzero even without a match
// point. A side with both match-point flags gets 0x80000003; Replay_ApplyRoundStart tests only the
// two low bits.
constexpr uint32_t kSideFlagsWritten = 0x80000000u;
constexpr uint32_t kSideFlagMatchPoint = 1u;
constexpr uint32_t kSideFlagOpponentMatchPoint = 2u;

// A reference, so assigning to the call changes the mode. 0 means neither recording nor playing.
int32_t& RecorderMode() { return BtlState().BtlSessionWords.replay_mode; }

// Null when the index is outside the rounds, as after NextRound has passed the last one. The
// pointer goes into the vector, so it must not be kept across a clear or an added round.
ReplayRound* CurrentRound() {
  ReplayInputData& r = BtlState().ReplayInput;
  if (r.current_round < 0 || r.current_round >= static_cast<int32_t>(r.rounds.size())) return nullptr;
  return &r.rounds[static_cast<size_t>(r.current_round)];
}

// Only the play positions go back; the recorded input and its frame counts stay.
void RewindRound(ReplayRound& round) {
  round.frame_counter = 0;
  for (ReplayInputStream& s : round.streams) s.read_index = s.run_counter = s.played_frames = 0;
}

void TakeRoundStart(ReplayRoundStart& start) {
  const CBtlWinMark& marks = Btl_GetWinMark();
  start.round_flag = marks.rounds_played > 0 ? 1 : 0;
  for (int32_t side = 0; side < 2; ++side) {
    const WinMarkSlot& slot = marks.slots[side];
    ReplaySideStart& s = start.sides[side];
    // The clamp to 0..10 keeps the copy two lines down inside the slot's kinds.
    s.win_count = std::clamp(slot.wins, 0, kWinMarkSlots);
    std::fill(std::begin(s.marks), std::end(s.marks), 0);
    std::copy(slot.kinds, slot.kinds + s.win_count, s.marks);
    s.flags = kSideFlagsWritten;
    if (slot.match_point != 0) s.flags |= kSideFlagMatchPoint;
    if (slot.opponent_match_point != 0) s.flags |= kSideFlagOpponentMatchPoint;
  }
  for (int32_t k = 0; k < 4; ++k) start.sp_values[k] = BtlState().PlayerData[k].sp_gauge.value;
}

void ApplySpGauges(const ReplayRoundStart& start) {
  for (int32_t k = 0; k < 4; ++k) {
    CBtlSpGauge& gauge = BtlState().PlayerData[k].sp_gauge;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow. A
    // stored 12000 with a maximum of 10000 becomes 10000. previous_value is not touched, so a
    // changed value sends the gauge's next Tick through TickMoving.
    gauge.value = std::clamp(start.sp_values[k], 0, std::max(gauge.maximum, 0));
  }
}

// The round's eleven generators: 0 to 9, then the master the battle draws
// from. Generator 9 is shared with the window thread.
void SeedRoundGenerators(const ReplayRound& round) {
  for (int32_t k = 0; k < kRandGenCount; ++k) {
    const int32_t seed = static_cast<int32_t>(round.words[k]);
    if (k == 9) {
      SharedRandGen_Seed(k, seed);
    } else {
      RandSeed(k, seed);
    }
  }
  MasterRandSeed(static_cast<int32_t>(round.words[kRandGenCount]));
}

}  // namespace

// ---- the recorder ----------------------------------------------------------------

void CReplayRecorder::Reset() {
  StopAndResetDisplays();
  ClearRounds();
}

// The recording word is not the mode: it says the replay is still within its length limit.
// current_round 0 has no round behind it until Replay_BeginRound adds one.
void CReplayRecorder::ClearRounds() {
  ReplayInputData& r = BtlState().ReplayInput;
  r.recording = 1;
  r.rounds.clear();
  r.current_round = 0;
}

// Drops only the mode; the recorded rounds stay readable through ReplayRec_GetReplay.
void CReplayRecorder::StopAndResetDisplays() { RecorderMode() = 0; }

ReplayHeader& Replay_GetHeader() { return BtlState().replay_header; }

void CReplayRecorder::StartRecording() {
  ClearRounds();
  // The match's date, result and rules are filled in as it goes.
  ReplayHeader_ResetInfo(&Replay_GetHeader());
  RecorderMode() = kReplayModeRecord;
}

bool CReplayRecorder::StartPlayback(const ReplayHeader& header, const ReplayInputData& replay) {
  // Checked first, so a replay without rounds leaves the current header and start parameters
  // untouched.
  if (!StartPlayback(replay)) return false;
  Replay_GetHeader() = header;
  for (int32_t i = 0; i < 4; ++i) BtlState().BtlSessionWords.replay_start_param[i] = static_cast<int32_t>(header.rules[i]);
  return true;
}

void Replay_NoteMatchWinner(int32_t winner) {
  // Any other winner is stored as -1. During playback the header keeps the winner it was recorded
  // with.
  if (ReplayRec_IsRecording()) Replay_GetHeader().winner = winner == 0 || winner == 1 ? winner : -1;
}

// Plays from a copy. Each round is rewound because the replay handed in may carry positions from
// an earlier run.
bool CReplayRecorder::StartPlayback(const ReplayInputData& replay) {
  if (replay.rounds.empty()) return false;
  BtlState().ReplayInput = replay;
  BtlState().ReplayInput.current_round = 0;
  for (ReplayRound& round : BtlState().ReplayInput.rounds) RewindRound(round);
  RecorderMode() = kReplayModePlayback;
  return true;
}

// False only when playback has run out of rounds. The index has moved on even then: after the last
// of three rounds it is 3, CurrentRound is null and Replay_BeginRound does nothing.
bool CReplayRecorder::NextRound() {
  if (RecorderMode() == 0) return true;
  ReplayInputData& r = BtlState().ReplayInput;
  ++r.current_round;
  if (RecorderMode() != kReplayModePlayback) return true;
  // The next round plays from its first recorded frame on: the fighters
  // take a frame's input between this hand-over and the round's set-up,
  // and the recording kept that frame as the round's first.
  if (ReplayRound* round = CurrentRound()) {
    RewindRound(*round);
    return true;
  }
  return false;
}

const ReplayInputData& ReplayRec_GetReplay() { return BtlState().ReplayInput; }
bool ReplayRec_StoppedForLength() { return BtlState().ReplayInput.recording == 0; }

bool ReplayRec_IsRecording() { return RecorderMode() == kReplayModeRecord; }
bool ReplayRec_IsPlaying() { return RecorderMode() == kReplayModePlayback; }
bool ReplayRec_IsActive() { return RecorderMode() != 0; }

// ---- the round -------------------------------------------------------------------

void Replay_BeginRound(bool next_round) {
  ReplayInputData& r = BtlState().ReplayInput;
  if (RecorderMode() == kReplayModePlayback) {
    ReplayRound* round = CurrentRound();
    if (round == nullptr) return;
    // A next round was rewound when the match moved on to it, and has
    // played the frames since as its recording did; a battle set up afresh
    // plays its round from the start.
    if (!next_round) RewindRound(*round);
    Replay_ApplyRoundStart();
    SeedRoundGenerators(*round);
  } else if (RecorderMode() == kReplayModeRecord) {
    if (r.current_round < 0) return;
    while (static_cast<int32_t>(r.rounds.size()) <= r.current_round) r.rounds.emplace_back();
    ReplayRound& round = r.rounds[static_cast<size_t>(r.current_round)];
    TakeRoundStart(round.start);
    // The seeds come from the generator the battle has drawn from so far,
    // so that every round of a match fights differently.
    for (int32_t k = 0; k < kReplayRoundSeeds; ++k) round.words[k] = static_cast<uint32_t>(MasterRandStep());
    // The recording also runs from the stored seeds, so both runs begin with the same generator
    // states.
    SeedRoundGenerators(round);
  }
}

// Writes the slots and gauge values only; rounds_played and the round results keep what they hold.
// The match-point flags come from the stored bits and are not worked out again.
bool Replay_ApplyRoundStart() {
  const ReplayRound* round = CurrentRound();
  if (round == nullptr) return false;
  CBtlWinMark& marks = Btl_GetWinMark();
  for (int32_t side = 0; side < 2; ++side) {
    const ReplaySideStart& s = round->start.sides[side];
    WinMarkSlot& slot = marks.slots[side];
    slot.wins = slot.shown = std::clamp(s.win_count, 0, kWinMarkSlots);
    std::fill(std::begin(slot.kinds), std::end(slot.kinds), 0);
    std::copy(s.marks, s.marks + slot.wins, slot.kinds);
    slot.match_point = (s.flags & kSideFlagMatchPoint) != 0 ? 1 : 0;
    slot.opponent_match_point = (s.flags & kSideFlagOpponentMatchPoint) != 0 ? 1 : 0;
  }
  ApplySpGauges(round->start);
  return true;
}

// ---- the frame -------------------------------------------------------------------

void ReplayRec_StepFrame() {
  ReplayInputData& r = BtlState().ReplayInput;
  if (RecorderMode() == kReplayModeRecord) {
    // The flag falls once the longest stream passes the limit. The mode stays at record, and a
    // later round does not raise the flag again; ClearRounds does.
    if (r.recording != 0 && ReplayRec_GetCurrentRoundFrames() > kReplayMaxRoundFrames) r.recording = 0;
  } else if (RecorderMode() == kReplayModePlayback) {
    ReplayInput_StepPlayback(BtlState());
  }
}

// The streams may differ in length, so the longest counts: 300 and 298 frames give 300.
int32_t ReplayRec_GetCurrentRoundFrames() {
  const ReplayRound* round = CurrentRound();
  if (round == nullptr) return 0;
  int32_t frames = 0;
  for (const ReplayInputStream& s : round->streams) frames = std::max(frames, s.recorded_frames);
  return frames;
}

// ---- the replay's controls -----------------------------------------------------------

void ReplayRec_RewindPlayback() {
  ReplayInputData& r = BtlState().ReplayInput;
  r.current_round = 0;
  for (ReplayRound& round : r.rounds) RewindRound(round);
  BtlState().BtlReplaySeek = BtlReplaySeekWords{};
  ReplaySeek_ClearSnapshot();
}

int32_t ReplayRec_StepRound(int32_t n) {
  ReplayInputData& r = BtlState().ReplayInput;
  const int32_t count = static_cast<int32_t>(r.rounds.size());
  const int32_t target = r.current_round + n;
  // The round count comes back whether or not the step was made. With three rounds and the first
  // one current, n = 1 moves to round 1, while n = -1 or 3 changes nothing.
  if (BtlState().BtlSessionWords.replay_mode != kReplayModePlayback || n == 0 || target < 0 || target >= count)
    return count;
  r.current_round = target;
  RewindRound(r.rounds[static_cast<size_t>(target)]);
  // The round's start is kept on its first stepped frame: the battle sets
  // itself up again and keeps it afresh.
  ReplaySeek_ClearSnapshot();
  BtlEntryCode() = 1;
  return count;
}

int32_t ReplayRec_ResetRoundState() {
  // Read before the request, so the result tells whether a restart was already waiting.
  const int32_t was = BtlState().BtlReplaySeek.restart_pending != 0 ? 1 : 0;
  ReplaySeek_RequestRoundRestart();
  return was;
}

bool ReplayRec_TakeOverActive() { return ReplayRec_IsPlaying() && BtlState().TrainingRec.second_buffer_active != 0; }

int32_t Replay_GetCurrentSegment() {
  if (!ReplayRec_IsPlaying() || CurrentRound() == nullptr) return 0;
  // Rounds beyond the last input log slot share that slot. A result of 0 can also mean that
  // nothing is playing.
  return std::min(BtlState().ReplayInput.current_round, kInputLogSlots - 1);
}

}  // namespace battle
