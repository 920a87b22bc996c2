// Seeking in a played-back replay: every way the player moves about in it
// (pause, a jump back, a frame step, a skip forward, resuming) shows the
// battle exactly as the straight playback showed it at that frame, so the
// state image's checksum after each seek is the straight playback's.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle_proc.h"
#include "battle/battle_state_image.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/records/input_log.h"
#include "battle/replay_recorder.h"
#include "battle/replay_seek.h"
#include "battle/base/runner_input.h"
#include "support/demo_battle.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

// Past the second kept frame (600), so that a jump back has two to go to.
constexpr int32_t kPlayedFrames = 660;

struct SeekRecorderReset {
  SeekRecorderReset() { CReplayRecorder::Reset(); }
  ~SeekRecorderReset() {
    CReplayRecorder::Reset();
    ReplaySeek_ResetControl();
  }
};

// One shown frame as the battle scene runs it: the seek control before the
// step, then the steps a skip forward adds.
void ShowFrame(DemoBattle& b) {
  ReplaySeek_BeginFrame();
  b.Step(FrameInput{});
  while (ReplaySeek_EndStep()) {
    ReplaySeek_BeginFrame();
    b.Step(FrameInput{});
  }
}

class ReplaySeekTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      CReplayRecorder::StartRecording();
      DemoBattle rec;
      ASSERT_TRUE(rec.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
      BattleInputs inputs = BattleInputs::FromSeed(977);
      for (int64_t f = 0; f < kPlayedFrames + 320; ++f) rec.Step(inputs.At(f));
      replay_ = BtlState().ReplayInput;
    }
    ASSERT_TRUE(CReplayRecorder::StartPlayback(replay_));
    ASSERT_TRUE(b_.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
    // straight_[n]: the checksum after the playback's n-th frame.
    straight_.push_back(0);
    for (int32_t f = 0; f < kPlayedFrames; ++f) {
      ShowFrame(b_);
      ASSERT_EQ(ReplaySeek_ShownFrame(), f + 1);
      straight_.push_back(b_.Checksum());
    }
  }
  // Shows a frame and checks it is the straight playback's frame `frame`.
  void ExpectShown(int32_t frame, const char* what) {
    ShowFrame(b_);
    ASSERT_EQ(ReplaySeek_ShownFrame(), frame) << what;
    ASSERT_LT(static_cast<size_t>(frame), straight_.size()) << what;
    EXPECT_EQ(b_.Checksum(), straight_[static_cast<size_t>(frame)]) << what << ", frame " << frame;
  }

  SeekRecorderReset guard_;
  ReplayInputData replay_;
  DemoBattle b_;
  std::vector<uint64_t> straight_;
};

TEST_F(ReplaySeekTest, JumpsBackStepAndResumeShowTheStraightPlaybacksFrames) {
  // Paused on frame 660: its step runs again every shown frame, and the
  // picture stands.
  ReplaySeek_RequestPause();
  ShowFrame(b_);
  EXPECT_EQ(ReplaySeek_ShownFrame(), kPlayedFrames + 1);
  const uint64_t paused = b_.Checksum();
  ShowFrame(b_);
  EXPECT_EQ(ReplaySeek_ShownFrame(), kPlayedFrames + 1);
  EXPECT_EQ(b_.Checksum(), paused);
  // From inside a 300-frame stretch, back goes to its start; from its
  // start, to the one before; at 0 it stays.
  const int32_t jumps[] = {600, 300, 0, 0};
  for (int32_t to : jumps) {
    ReplaySeek_RequestJump(-1);
    ExpectShown(to + 1, "a jump back");
    ExpectShown(to + 1, "paused there");
  }
  // A frame step plays one frame and pauses on the next.
  ReplaySeek_RequestFrameStep();
  ExpectShown(1, "the step's frame");
  ExpectShown(2, "paused after the step");
  ExpectShown(2, "still paused");
  ASSERT_TRUE(ReplaySeek_Resume());
  for (int32_t f = 2; f <= 20; ++f) ExpectShown(f, "resumed");
  EXPECT_FALSE(ReplaySeek_IsPaused());
}

TEST_F(ReplaySeekTest, ASkipForwardRunsThreeHundredFramesInOneShownFrameAndPauses) {
  ReplaySeek_RequestPause();
  ShowFrame(b_);
  // Back to 300, then a skip: 300 frames in one shown frame, paused after.
  ReplaySeek_RequestJump(-1);
  ExpectShown(601, "back to 600");
  ReplaySeek_RequestJump(-1);
  ExpectShown(301, "back to 300");
  ReplaySeek_RequestSkipForward();
  ExpectShown(600, "the skip's last step");
  EXPECT_FALSE(ReplaySeek_IsSkipping());
  ExpectShown(601, "paused where the skip ended");
  EXPECT_TRUE(ReplaySeek_IsPaused());
  // While running, the skip key only pauses.
  ASSERT_TRUE(ReplaySeek_Resume());
  ExpectShown(601, "resumed");
  ReplaySeek_RequestSkipForward();
  EXPECT_FALSE(ReplaySeek_IsSkipping());
  ExpectShown(602, "paused instead");
  EXPECT_TRUE(ReplaySeek_IsPaused());
}

TEST_F(ReplaySeekTest, FastShowsEveryFourthFrameAndSlowShowsEachFrameTwice) {
  ReplaySeek_RequestPause();
  ShowFrame(b_);
  ReplaySeek_RequestJump(-1);
  ExpectShown(601, "back to 600");
  ReplaySeek_RequestJump(-1);
  ExpectShown(301, "back to 300");
  ASSERT_TRUE(ReplaySeek_Resume());
  ReplaySeek_ToggleFast();
  for (int32_t f = 304; f <= 340; f += 4) ExpectShown(f, "fast");
  ReplaySeek_ToggleSlow();
  EXPECT_FALSE(ReplaySeek_IsFast()) << "slow switches fast off";
  for (int32_t f = 341; f <= 360; ++f) {
    ExpectShown(f, "slow");
    ExpectShown(f, "slow, the frame held");
  }
  ReplaySeek_ToggleSlow();
  for (int32_t f = 361; f <= 370; ++f) ExpectShown(f, "normal speed again");
  // A pause from slow playback holds the frame shown, and resumes on.
  ReplaySeek_ToggleSlow();
  ExpectShown(371, "slow");
  ReplaySeek_RequestPause();
  ExpectShown(372, "paused on the next");
  ExpectShown(372, "still paused");
  ASSERT_TRUE(ReplaySeek_Resume());
  ExpectShown(372, "resumed");
  ExpectShown(373, "slow on");
  ExpectShown(373, "held");
  ExpectShown(374, "and on");
}

// Taking a side over: the picture stands at the frame it was taken on for
// the countdown, then that side follows the pad (and is recorded) while
// the other follows the replay; the end plays the replay on from the frame
// taken, exactly as it was recorded.
TEST_F(ReplaySeekTest, ATakenOverSideFollowsThePadAfterTheCountdownAndTheEndPlaysTheReplayOn) {
  ReplaySeek_RequestPause();
  ShowFrame(b_);
  ReplaySeek_RequestJump(-1);
  ExpectShown(601, "back to 600");
  ASSERT_TRUE(ReplaySeek_Resume());
  for (int32_t f = 601; f <= 610; ++f) ExpectShown(f, "playing");
  const uint8_t cpu_before = Btl_GetActiveFighter(1)->control_kind;
  ReplayAssist_Start(1);
  ASSERT_TRUE(ReplayAssist_IsActive());
  EXPECT_EQ(ReplayAssist_CountdownLeft(), kReplayAssistCountdown);
  FrameInput pad;
  pad.players[1] = PlayerInput{4, kRunnerButtonB};
  // The keys a player holds during the count move nothing.
  for (int32_t i = 1; i < kReplayAssistCountdown; ++i) {
    ReplaySeek_BeginFrame();
    b_.Step(pad);
    ASSERT_FALSE(ReplaySeek_EndStep());
    ASSERT_EQ(ReplaySeek_ShownFrame(), 611) << "the picture stands, count " << i;
    ASSERT_EQ(b_.Checksum(), straight_[611]) << "count " << i;
  }
  // The count is over: side 2 is the pad's and is recorded.
  bool apart = false;
  for (int32_t f = 611; f <= 640; ++f) {
    ReplaySeek_BeginFrame();
    b_.Step(pad);
    ReplaySeek_EndStep();
    apart = apart || b_.Checksum() != straight_[static_cast<size_t>(f)];
  }
  EXPECT_EQ(ReplayAssist_CountdownLeft(), 0);
  EXPECT_TRUE(apart) << "the taken side never left the replay";
  EXPECT_EQ(Btl_GetActiveFighter(1)->control_kind, 0);
  EXPECT_GT(InputLog_Get(kInputLogAssist).count, 20);
  // The pad's held direction is recorded (as the fighter faced it).
  const int32_t recorded = InputLog_RecordedInput(kInputLogAssist, 0, 10, 0) >> 8;
  EXPECT_TRUE(recorded == 4 || recorded == 6) << recorded;
  // A retry stands at the same frame again and records afresh.
  ReplayAssist_Retry();
  for (int32_t i = 1; i < kReplayAssistCountdown; ++i) {
    ReplaySeek_BeginFrame();
    b_.Step(pad);
    ReplaySeek_EndStep();
  }
  EXPECT_EQ(ReplaySeek_ShownFrame(), 611);
  EXPECT_EQ(b_.Checksum(), straight_[611]);
  ReplaySeek_BeginFrame();
  b_.Step(pad);
  ReplaySeek_EndStep();
  EXPECT_LE(InputLog_Get(kInputLogAssist).count, 2) << "recording from its first frame again";
  // The end: the replay plays on from the frame taken, as recorded.
  ReplayAssist_End();
  EXPECT_FALSE(ReplayAssist_IsActive());
  for (int32_t f = 611; f <= 630; ++f) ExpectShown(f, "the replay again after the take-over");
  EXPECT_EQ(Btl_GetActiveFighter(1)->control_kind, cpu_before);
  EXPECT_EQ(BtlState().TrainingRec.second_buffer_active, 0);
}

TEST_F(ReplaySeekTest, ThePlusModePlaysTheRecordingOnItsSideAndGivesThePlayerTheOther) {
  ReplayAssist_Start(0);
  FrameInput pad;
  pad.players[0] = PlayerInput{6, 0};
  for (int32_t i = 0; i < kReplayAssistCountdown + 40; ++i) {
    ReplaySeek_BeginFrame();
    b_.Step(pad);
    ReplaySeek_EndStep();
  }
  ASSERT_GT(InputLog_SlotFrames(kInputLogAssist, 0), 30);
  ReplayAssist_StartPlus();
  FrameInput other;
  other.players[1] = PlayerInput{2, 0};
  for (int32_t i = 0; i < kReplayAssistCountdown + 10; ++i) {
    ReplaySeek_BeginFrame();
    b_.Step(other);
    ReplaySeek_EndStep();
  }
  const TrainingRecorder& r = BtlState().TrainingRec;
  EXPECT_EQ(r.slot_state[0], kInputLogPlaying);
  EXPECT_EQ(r.side, 1) << "the player has the other side";
  // Side 1 plays what was recorded: the held direction.
  int32_t dir = 0, buttons = 0;
  Input_GetSideInput(BtlState(), 0, &dir, &buttons);
  EXPECT_TRUE(dir == 4 || dir == 6) << dir;
  Input_GetSideInput(BtlState(), 1, &dir, &buttons);
  EXPECT_EQ(dir, 2) << "the player's pad";
  ReplayAssist_EndPlus();
  EXPECT_FALSE(ReplayAssist_IsPlus());
  ReplayAssist_End();
  ShowFrame(b_);
  EXPECT_EQ(BtlState().TrainingRec.second_buffer_active, 0);
}

TEST_F(ReplaySeekTest, TheViewersKeysDoNotReachThePlayedBattle) {
  // The keys a viewer holds while watching (left, the attack buttons) are
  // none of the recorded players': frames shown with them down sum as the
  // straight playback's.
  ReplaySeek_RequestPause();
  ShowFrame(b_);
  ReplaySeek_RequestJump(-1);
  ExpectShown(601, "back to 600");
  ASSERT_TRUE(ReplaySeek_Resume());
  FrameInput held;
  held.players[0] = PlayerInput{4, kRunnerButtonA | kRunnerButtonC};
  held.players[1] = PlayerInput{2, kRunnerButtonB};
  for (int32_t f = 601; f <= 640; ++f) {
    ReplaySeek_BeginFrame();
    b_.Step(held);
    ASSERT_FALSE(ReplaySeek_EndStep());
    ASSERT_EQ(ReplaySeek_ShownFrame(), f);
    EXPECT_EQ(b_.Checksum(), straight_[static_cast<size_t>(f)]) << "frame " << f << " with keys down";
  }
}

}  // namespace

namespace {

// A whole two-round match recorded from the battle tests' input file, then
// played back straight into round 2, paused there and taken back over the
// round's end: from the frame kept before the knock-out's hand-over, the
// playback runs into round 2 again exactly as it did.
TEST(ReplaySeekRounds, GoingBackOverARoundsEndPlaysTheNextRoundAgainAlike) {
  SeekRecorderReset guard;
  ReplayInputData replay;
  {
    CReplayRecorder::StartRecording();
    DemoBattle rec;
    ASSERT_TRUE(rec.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Load(std::string(GAME_SOURCE_DIR) + "/tests/battle/data/match_inputs.txt", &error)) << error;
    BattleInputs inputs = BattleInputs::FromScript(std::move(script));
    for (int64_t f = 0; f < inputs.ScriptLength() && BtlState().ReplayInput.rounds.size() < 2; ++f) rec.Step(inputs.At(f));
    // Some of round 2.
    for (int32_t f = 0; f < 40; ++f) rec.Step(FrameInput{});
    replay = BtlState().ReplayInput;
  }
  ASSERT_EQ(replay.rounds.size(), 2u);
  ASSERT_TRUE(CReplayRecorder::StartPlayback(replay));
  DemoBattle b;
  ASSERT_TRUE(b.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
  std::vector<std::vector<uint8_t>> straight(1);
  int32_t round2 = -1;
  while (round2 < 0 || ReplaySeek_ShownFrame() < round2 + 30) {
    ShowFrame(b);
    if (round2 < 0 && BtlState().ReplayInput.current_round == 1) round2 = ReplaySeek_ShownFrame();
    straight.resize(static_cast<size_t>(ReplaySeek_ShownFrame()) + 1);
    straight.back() = b.Save();
    ASSERT_LT(straight.size(), 4000u);
  }
  const int32_t paused_at = ReplaySeek_ShownFrame();
  auto expect_straight = [&](const char* what) {
    const int32_t shown = ReplaySeek_ShownFrame();
    ASSERT_LT(static_cast<size_t>(shown), straight.size()) << what;
    ASSERT_FALSE(straight[static_cast<size_t>(shown)].empty()) << what << ": frame " << shown << " was not shown";
    EXPECT_EQ(FirstDifferingBlock(straight[static_cast<size_t>(shown)], b.Save()), "none")
        << what << ": frame " << shown << ", paused in round 2 at " << paused_at;
  };
  ReplaySeek_RequestPause();
  ShowFrame(b);
  // Back: the frame kept last in round 1, whose step hands over to round
  // 2. The pause holds on from round 2's first frame...
  ReplaySeek_RequestJump(-1);
  for (int32_t f = 0; f < 4; ++f) ShowFrame(b);
  EXPECT_TRUE(ReplaySeek_IsPaused());
  EXPECT_GE(ReplaySeek_ShownFrame(), round2);
  EXPECT_LT(ReplaySeek_ShownFrame(), round2 + 4);
  expect_straight("paused on round 2's first frame");
  // ...and back from there goes past the round's end.
  ReplaySeek_RequestJump(-1);
  ShowFrame(b);
  EXPECT_LT(ReplaySeek_ShownFrame(), round2 - 200);
  expect_straight("back in round 1");
  // Forward over the round's end by a skip, then on.
  ReplaySeek_RequestSkipForward();
  ShowFrame(b);
  expect_straight("the skip's end");
  for (int32_t f = 0; f < 4 && !ReplaySeek_IsPaused(); ++f) ShowFrame(b);
  expect_straight("paused after the skip");
  ASSERT_TRUE(ReplaySeek_Resume());
  for (int32_t f = 0; f < 40; ++f) {
    ShowFrame(b);
    if (static_cast<size_t>(ReplaySeek_ShownFrame()) < straight.size() &&
        !straight[static_cast<size_t>(ReplaySeek_ShownFrame())].empty()) {
      expect_straight("on into round 2");
    }
  }
  EXPECT_GT(ReplaySeek_ShownFrame(), round2);
}

}  // namespace

// The pause menu's replay controls are the battle's own: a round is stepped
// to only while a replay plays back and only when the replay has it (its
// read positions from its start, the battle set up again for it), and the
// rewind takes the playback back to its first round with no seek running.
TEST(ReplayPlaybackControls, RoundsAreSteppedDuringPlaybackOnlyAndTheRewindGoesBackToTheStart) {
  BattleState& s = BtlState();
  const ReplayInputData kept_input = s.ReplayInput;
  const BtlSessionWords kept_words = s.BtlSessionWords;
  const int32_t kept_entry = BtlEntryCode();
  s.ReplayInput = ReplayInputData{};
  s.ReplayInput.rounds.resize(3);
  for (ReplayRound& round : s.ReplayInput.rounds) {
    round.frame_counter = 9;
    round.streams[1].read_index = 4;
  }
  BtlEntryCode() = 0;
  s.BtlSessionWords.replay_mode = 0;
  EXPECT_EQ(ReplayRec_StepRound(1), 3);
  EXPECT_EQ(s.ReplayInput.current_round, 0) << "no playback runs";
  s.BtlSessionWords.replay_mode = kReplayModePlayback;
  EXPECT_EQ(ReplayRec_StepRound(1), 3);
  EXPECT_EQ(s.ReplayInput.current_round, 1);
  EXPECT_EQ(s.ReplayInput.rounds[1].frame_counter, 0);
  EXPECT_EQ(s.ReplayInput.rounds[1].streams[1].read_index, 0);
  EXPECT_EQ(s.ReplayInput.rounds[2].streams[1].read_index, 4) << "only the round stepped to starts again";
  EXPECT_EQ(BtlEntryCode(), 1) << "the battle sets itself up again for it";
  BtlEntryCode() = 0;
  EXPECT_EQ(ReplayRec_StepRound(2), 3);
  EXPECT_EQ(s.ReplayInput.current_round, 1) << "the replay has no fourth round";
  EXPECT_EQ(ReplayRec_StepRound(-2), 3);
  EXPECT_EQ(s.ReplayInput.current_round, 1);
  EXPECT_EQ(BtlEntryCode(), 0);
  s.BtlReplaySeek.seek_pause = 1;
  ReplayRec_RewindPlayback();
  EXPECT_EQ(s.ReplayInput.current_round, 0);
  for (const ReplayRound& round : s.ReplayInput.rounds) {
    EXPECT_EQ(round.frame_counter, 0);
    EXPECT_EQ(round.streams[1].read_index, 0);
  }
  EXPECT_EQ(s.BtlReplaySeek.seek_pause, 0);
  s.ReplayInput = kept_input;
  s.BtlSessionWords = kept_words;
  BtlEntryCode() = kept_entry;
}
