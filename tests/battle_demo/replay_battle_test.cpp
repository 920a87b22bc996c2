// The match replay recorder on whole demo battles: a battle recorded and
// played back is the same battle, frame by frame; and the recorder's own
// rules (rounds, seeds, round starts, its frame limit) on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle_proc.h"
#include "battle/battle_state_image.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/records/input_log.h"
#include "battle/records/battle_random.h"
#include "battle/replay_recorder.h"
#include "battle/base/runner_input.h"
#include "battle/records/win_mark.h"
#include "core/random.h"
#include "support/demo_battle.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

// The image's match checksum: without what a playback does not take from
// the replay (the recorder's own block: the mode word, the logs filling up
// against the logs read back; and the pads' lines, which hold what the
// pads gave, at rest during the playback).
uint64_t BattleSum(const std::vector<uint8_t>& image) { return BtlState_MatchChecksum(image.data(), image.size()); }

struct RecorderReset {
  RecorderReset() { CReplayRecorder::Reset(); }
  ~RecorderReset() {
    CReplayRecorder::Reset();
    BtlState().TrainingRec = TrainingRecorder{};
  }
};

// A recorded demo battle of random inputs, played back from the replay
// alone (both pads at rest), gives the recording's checksums on every frame
// of the fight: the seeds, the round start and the input bytes are all it
// takes.
TEST(ReplayBattle, APlayedBackBattleGivesTheRecordedChecksums) {
  RecorderReset guard;
  constexpr int64_t kFrames = 300;
  std::vector<uint64_t> recorded;
  std::vector<std::vector<uint8_t>> images;
  ReplayInputData replay;
  int32_t held = 0;
  {
    CReplayRecorder::StartRecording();
    DemoBattle b;
    ASSERT_TRUE(b.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
    held = b.WaitForFight();
    BattleInputs inputs = BattleInputs::FromSeed(4711);
    for (int64_t f = 0; f < kFrames; ++f) {
      b.Step(inputs.At(f));
      images.push_back(b.Save());
      recorded.push_back(BattleSum(images.back()));
    }
    replay = BtlState().ReplayInput;
  }
  ASSERT_EQ(replay.rounds.size(), 1u);
  const ReplayRound& round = replay.rounds[0];
  // A recorded round skips the entrances and with them the first call's
  // recording marks and intro: the fighters are held for the calls alone.
  EXPECT_LT(held, kFirstRoundCallFrames - 80);
  // Both fighters' inputs are recorded on every frame from the round's
  // set-up on, the round call's included.
  EXPECT_GE(round.streams[0].recorded_frames, held + kFrames);
  EXPECT_EQ(round.streams[0].recorded_frames, round.streams[1].recorded_frames);
  EXPECT_GT(round.streams[0].EntryCount(), 10) << "random inputs change often";
  EXPECT_EQ(round.streams[2].recorded_frames, 0) << "no third fighter";
  EXPECT_NE(round.words[0] | round.words[10], 0u) << "the round's seeds were drawn";
  EXPECT_EQ(round.words[33], 255u);

  ASSERT_TRUE(CReplayRecorder::StartPlayback(replay));
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  for (int64_t f = 0; f < kFrames; ++f) {
    b.Step(FrameInput{});
    const std::vector<uint8_t> image = b.Save();
    ASSERT_EQ(BattleSum(image), recorded[static_cast<size_t>(f)])
        << "frame " << f << ": " << FirstDifferingBlock(images[static_cast<size_t>(f)], image);
  }
  EXPECT_EQ(BtlState().ReplayInput.rounds[0].streams[0].played_frames, round.streams[0].recorded_frames);
}

// A recording's round start: the win marks and the SP gauges the round
// began with, and eleven seeds that start the round's generators.
TEST(ReplayRecorder, ARecordedRoundKeepsItsStartAndSeedsItsGenerators) {
  RecorderReset guard;
  CBtlWinMark& marks = Btl_GetWinMark();
  const CBtlWinMark kept = marks;
  const int32_t sp[2] = {BtlState().PlayerData[0].sp_gauge.value, BtlState().PlayerData[1].sp_gauge.value};
  const int32_t sp_max = BtlState().PlayerData[1].sp_gauge.maximum;
  // From clean marks: an earlier test in the process may leave a match point.
  marks = CBtlWinMark{};
  marks.slots[1].wins = 1;
  marks.slots[1].kinds[0] = 3;
  marks.slots[1].match_point = 1;
  marks.rounds_played = 1;
  BtlState().PlayerData[0].sp_gauge.value = 1234;
  BtlState().PlayerData[1].sp_gauge.maximum = 5000;
  BtlState().PlayerData[1].sp_gauge.value = 4000;
  MasterRandSeed(77);
  CReplayRecorder::StartRecording();
  Replay_BeginRound(false);
  ASSERT_EQ(BtlState().ReplayInput.rounds.size(), 1u);
  const ReplayRound recorded = BtlState().ReplayInput.rounds[0];
  EXPECT_EQ(recorded.start.round_flag, 1);
  EXPECT_EQ(recorded.start.sides[1].win_count, 1);
  EXPECT_EQ(recorded.start.sides[1].marks[0], 3);
  EXPECT_EQ(recorded.start.sides[1].flags, 0x80000001u);
  EXPECT_EQ(recorded.start.sides[0].flags, 0x80000000u);
  EXPECT_EQ(recorded.start.sp_values[0], 1234);
  const int32_t after_record = MasterRandStep();

  // Played back from another generator state and other marks, the round
  // starts where the recording's did.
  ReplayInputData replay = BtlState().ReplayInput;
  replay.rounds[0].start.sp_values[1] = 9999;  // above the gauge's maximum
  MasterRandSeed(5);
  marks.slots[1] = WinMarkSlot{};
  BtlState().PlayerData[0].sp_gauge.value = 0;
  ASSERT_TRUE(CReplayRecorder::StartPlayback(replay));
  Replay_BeginRound(false);
  EXPECT_EQ(MasterRandStep(), after_record);
  EXPECT_EQ(marks.slots[1].wins, 1);
  EXPECT_EQ(marks.slots[1].shown, 1);
  EXPECT_EQ(marks.slots[1].kinds[0], 3);
  EXPECT_EQ(marks.slots[1].match_point, 1);
  EXPECT_EQ(BtlState().PlayerData[0].sp_gauge.value, 1234);
  EXPECT_EQ(BtlState().PlayerData[1].sp_gauge.value, 5000) << "clamped to the gauge";

  marks = kept;
  BtlState().PlayerData[0].sp_gauge.value = sp[0];
  BtlState().PlayerData[1].sp_gauge.value = sp[1];
  BtlState().PlayerData[1].sp_gauge.maximum = sp_max;
}

TEST(ReplayRecorder, NextRoundMovesOnUntilAPlaybackRunsOut) {
  RecorderReset guard;
  // Off: nothing moves and the match goes on.
  EXPECT_TRUE(CReplayRecorder::NextRound());
  EXPECT_EQ(BtlState().ReplayInput.current_round, 0);
  CReplayRecorder::StartRecording();
  EXPECT_TRUE(CReplayRecorder::NextRound());
  EXPECT_TRUE(CReplayRecorder::NextRound());
  EXPECT_EQ(BtlState().ReplayInput.current_round, 2);
  ReplayInputData two;
  two.rounds.resize(2);
  two.current_round = 1;
  ASSERT_TRUE(CReplayRecorder::StartPlayback(two));
  EXPECT_EQ(BtlState().ReplayInput.current_round, 0) << "a playback starts at its first round";
  EXPECT_TRUE(CReplayRecorder::NextRound());
  EXPECT_FALSE(CReplayRecorder::NextRound()) << "no third round to play";
  EXPECT_FALSE(CReplayRecorder::StartPlayback(ReplayInputData{})) << "nothing to play";
  EXPECT_TRUE(ReplayRec_IsPlaying());
  CReplayRecorder::Reset();
  EXPECT_FALSE(ReplayRec_IsActive());
  EXPECT_TRUE(BtlState().ReplayInput.rounds.empty());
}

// Past 30 minutes in one round nothing more is recorded, for the rest of
// the match, until the rounds are cleared.
TEST(ReplayRecorder, ARoundPastItsLimitStopsTheRecording) {
  RecorderReset guard;
  CReplayRecorder::StartRecording();
  BtlState().ReplayInput.rounds.resize(1);
  BtlState().ReplayInput.rounds[0].streams[1].recorded_frames = kReplayMaxRoundFrames;
  ReplayRec_StepFrame();
  EXPECT_EQ(BtlState().ReplayInput.recording, 1);
  EXPECT_EQ(ReplayRec_GetCurrentRoundFrames(), kReplayMaxRoundFrames);
  BtlState().ReplayInput.rounds[0].streams[1].recorded_frames = kReplayMaxRoundFrames + 1;
  ReplayRec_StepFrame();
  EXPECT_EQ(BtlState().ReplayInput.recording, 0);
  CReplayRecorder::ClearRounds();
  EXPECT_EQ(BtlState().ReplayInput.recording, 1);
  EXPECT_EQ(ReplayRec_GetCurrentRoundFrames(), 0) << "no round";
}

TEST(ReplayRecorder, TheTakeOverRecordsIntoThePlayingRoundsSegment) {
  RecorderReset guard;
  struct Case {
    int32_t rounds, current;
    bool playback;
    int32_t segment;
  } cases[] = {{3, 1, true, 1}, {3, 1, false, 0}, {1, 4, true, 0}, {12, 11, true, kInputLogSlots - 1}};
  for (const Case& c : cases) {
    ReplayInputData replay;
    replay.rounds.resize(static_cast<size_t>(c.rounds));
    CReplayRecorder::StartPlayback(replay);
    if (!c.playback) CReplayRecorder::StopAndResetDisplays();
    BtlState().ReplayInput.current_round = c.current;
    EXPECT_EQ(Replay_GetCurrentSegment(), c.segment) << c.rounds << "/" << c.current;
  }
  // The take-over counts only while a replay plays.
  CReplayRecorder::StopAndResetDisplays();
  BtlState().TrainingRec.second_buffer_active = 1;
  EXPECT_FALSE(ReplayRec_TakeOverActive());
  ReplayInputData one;
  one.rounds.resize(1);
  CReplayRecorder::StartPlayback(one);
  EXPECT_TRUE(ReplayRec_TakeOverActive());
  // Asking for the round again twice: the second finds the first waiting.
  EXPECT_EQ(ReplayRec_ResetRoundState(), 0);
  EXPECT_EQ(ReplayRec_ResetRoundState(), 1);
  BtlState().BtlReplaySeek = BtlReplaySeekWords{};
}

}  // namespace
