/*
 * Drives the battle's mode flow (pausing, hold-to-pause, training speeds, fast-forward and the
 * leave fade) one simulated frame at a time, with no script or fighter involved. Frame feeds
 * made-up start-button states into the pad input, updates the logical pads and then runs the
 * flow's two steps, so a test reads as a sequence of button states followed by checks on the hold,
 * skip and request getters. The words under test are global, so Clean runs before and after each
 * test. Tests about drawing register a recorder as the presenter and inspect what the flow asked
 * it to draw.
 */
#include "battle/battle_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/battle_flags.h"
#include "battle/battle_proc.h"
#include "battle/battle_round.h"
#include "battle/battle_words.h"
#include "core/mode_words.h"
#include "input/pad_input.h"

namespace {

// Records what the mode flow asks the presentation to draw.
class NoticeRecorder : public BtlPresenter {
 public:
  void DrawPauseNotice(int32_t player, int32_t count, int32_t total) override {
    notices.push_back({player, count, total});
  }
  void DrawLeaveFade() override { ++fades; }
  std::vector<BtlPauseNotice> notices;
  int32_t fades = 0;
};

class BattleModeTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override {
    Clean();
    // The recorders are locals of the test bodies, so the registered pointer must not be left for
    // the next test.
    BtlProc_SetPresenter(nullptr);
  }
  static void Clean() {
    ResetPadInputState();
    SetPlayerPad(0, 0);
    SetPlayerPad(1, 1);
    SetSecondKeyboardPad(1);  // the second pad answers without a device
    g_BtlSetting.SetMode(0, 0);
    g_BtlHoldWords = BtlHoldWords{};
    g_BtlSessionWords = BtlSessionWords{};
    Btl_SetHoldToPauseOption(0);
    Btl_SetTrainingSpeed(0);
    BtlMode_ResetAll();
    g_BtlRoundFlow = BtlRoundFlow{};
  }
  // One frame: the pads of both players (start held or not), then the mode
  // flow's two steps.
  static void Frame(bool start0, bool start1 = false) {
    // Each record starts blank, so a button not set here counts as released. Both raw records must
    // be in place before UpdateLogicalStates, and the mode flow reads the result.
    for (int32_t pad = 0; pad < 2; ++pad) {
      PadRecord raw;
      raw.raw_dir = MakeDirWord(5, 0, 0);
      if (pad == 0 ? start0 : start1) raw.raw_buttons[kPadStart] = 1;
      MainPadInput().SetRawRecord(pad, raw);
    }
    MainPadInput().UpdateLogicalStates();
    BtlMode_Step();
    BtlMode_PostStep();
  }
  static bool Held() { return Btl_GetHoldKind() != 0; }
};

TEST_F(BattleModeTest, APushPausesAndTheNextPushResumesWithEveryWordAtRest) {
  std::vector<uint8_t> rest(kPauseStateImageSize), after(kPauseStateImageSize);
  PauseState_SaveState(rest.data());
  Frame(false);
  Frame(true);
  EXPECT_EQ(Btl_GetHoldKind(), 100);
  EXPECT_EQ(Btl_GetPausingPlayer(), 0);
  // Frames 0 to 2 keep the button down and frames 3 and 4 release it, which makes the next press a
  // new push.
  for (int i = 0; i < 5; ++i) Frame(i < 3);  // still held down, then let go
  EXPECT_TRUE(Held()) << "holding the button down does not resume";
  Frame(true);
  EXPECT_TRUE(Held()) << "the resuming press is the last paused frame";
  Frame(false);
  EXPECT_FALSE(Held());
  PauseState_SaveState(after.data());
  EXPECT_EQ(after, rest);
}

TEST_F(BattleModeTest, OnlyTheLocalPlayerPausesSinglePlay) {
  Frame(false, true);
  EXPECT_FALSE(Held());
  g_BtlSetting.game_mode = 1;
  // Player 1 must let go first: the button was down in the frame before, and only a new push
  // pauses.
  Frame(false, false);
  Frame(false, true);
  EXPECT_TRUE(Held());
  EXPECT_EQ(Btl_GetPausingPlayer(), 1);
}

TEST_F(BattleModeTest, NoPauseOnline) {
  g_BtlSetting.game_mode = 1;
  g_BtlSessionWords.online = 1;
  Frame(true);
  EXPECT_FALSE(Held());
}

TEST_F(BattleModeTest, HoldToPauseTakesTwentyFramesAndFadesItsNoticeIn) {
  NoticeRecorder rec;
  BtlProc_SetPresenter(&rec);
  g_BtlSetting.game_mode = 2;
  Btl_SetHoldToPauseOption(1);
  Frame(true);  // the push: player 0 starts holding
  // The push itself counts 0, so with a limit of 20 the pause comes on the 21st frame held, and
  // the notices run from 0 to 20.
  for (int i = 1; i < kHoldToPauseFrames; ++i) {
    Frame(true);
    ASSERT_FALSE(Held()) << "after " << i << " frames held";
  }
  Frame(true);
  EXPECT_TRUE(Held());
  EXPECT_EQ(Btl_GetPausingPlayer(), 0);
  ASSERT_FALSE(rec.notices.empty());
  EXPECT_EQ(rec.notices.front().count, 0);
  EXPECT_EQ(rec.notices.back().count, kHoldToPauseFrames);
  EXPECT_EQ(rec.notices.back().total, kHoldToPauseFrames);
}

TEST_F(BattleModeTest, ATapOrAShortHoldDoesNotPause) {
  g_BtlSetting.game_mode = 1;
  Btl_SetHoldToPauseOption(1);
  Frame(false, true);
  Frame(false, false);
  EXPECT_FALSE(Held()) << "a tap";
  for (int i = 0; i < 15; ++i) Frame(false, true);
  Frame(false, false);
  EXPECT_EQ(Btl_GetPauseNotice().player, -1);
  for (int i = 0; i < 15; ++i) Frame(false, true);
  EXPECT_FALSE(Held()) << "the count began again after the release";
  // The second hold reached count 14 after its 15 frames; six more bring it to 20. Had the first
  // hold been carried over, the pause would have come earlier.
  for (int i = 0; i < 6; ++i) Frame(false, true);
  EXPECT_TRUE(Held());
  EXPECT_EQ(Btl_GetPausingPlayer(), 1);
}

TEST_F(BattleModeTest, SpeedKindsSkipTheirShareOfFrames) {
  g_BtlSetting.game_mode = 3;
  g_BtlRoundFlow.round_state = 1;  // the speed control runs while a round does
  struct Case {
    int32_t kind;
    const char* pattern;  // from the first frame: . simulated, x skipped
  };
  // Kind 5 skips one frame in two and kind 2 one in five, at indices that are multiples of that
  // interval; index 0 is still simulated. The pattern's length also sets how many frames run.
  for (const Case& c : {Case{5, "..x.x.x.x.x."}, Case{2, ".....x....x....x"}, Case{0, "........"}}) {
    BtlMode_ResetAll();
    Btl_SetTrainingSpeed(c.kind);
    std::string seen;
    for (size_t i = 0; c.pattern[i] != '\0'; ++i) {
      Frame(false);
      seen += BtlMode_IsFrameSkipped() != 0 ? 'x' : '.';
    }
    EXPECT_EQ(seen, c.pattern) << "kind " << c.kind;
  }
}

TEST_F(BattleModeTest, FastKindsAskForTheirFactors) {
  // Indexed by kind - 6; the last step jumps from 4 to 9.
  const int32_t factors[4] = {2, 3, 4, 9};
  for (int32_t kind : {6, 7, 8, 9}) {
    Btl_StepBattleSpeed(kind);
    EXPECT_EQ(BtlMode_GetFastForwardFactor(), factors[kind - 6]);
  }
  Btl_StepBattleSpeed(0);
  EXPECT_EQ(BtlMode_GetFastForwardFactor(), 0);
  Btl_StepBattleSpeed(-1);
  EXPECT_EQ(BtlMode_GetSecondSpeedRequest(), 2);
}

TEST_F(BattleModeTest, LeaveFadeEndsTheBattleAfter150Frames) {
  NoticeRecorder rec;
  BtlProc_SetPresenter(&rec);
  Btl_SetReplayFlagWord(-2);
  Btl_SetPauseRequest(1);
  // Frames 1 to 149 must raise no end request; the 150th does, and it still draws its fade, hence
  // 150 draws.
  for (int i = 1; i < kLeaveFadeFrames; ++i) {
    Frame(false);
    ASSERT_EQ(Btl_GetEndRequest(), 0) << "frame " << i;
  }
  Frame(false);
  EXPECT_EQ(Btl_GetEndRequest(), 254);
  EXPECT_EQ(rec.fades, kLeaveFadeFrames);
}

TEST_F(BattleModeTest, PauseWordsImageIsSixWords) {
  Btl_RequestPause(1);
  Btl_SetTutorialHold(1);
  // The four spare bytes hold a marker, so a save that ran past its 24 bytes would overwrite
  // a[24].
  std::vector<uint8_t> a(kPauseStateImageSize + 4, 0xEE), b(kPauseStateImageSize);
  ASSERT_EQ(PauseState_SaveState(a.data()), 24);
  EXPECT_EQ(a[24], 0xEE);
  // Six 32-bit words, high byte first: 1, 1, 0, 1, 1, 1.
  const std::vector<uint8_t> want = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.begin() + 24), want);
  // Resetting in between means the saved words can only come back through the load.
  Btl_ResetPauseState();
  ASSERT_EQ(PauseState_LoadState(a.data()), 24);
  PauseState_SaveState(b.data());
  EXPECT_TRUE(std::equal(b.begin(), b.end(), a.begin()));
  EXPECT_EQ(Btl_GetHoldKind(), 100);
}

TEST_F(BattleModeTest, TutorialModesRunTheirFlowBeforeTheStateSlots) {
  g_BtlSetting.game_mode = 4;
  Frame(true);
  EXPECT_FALSE(Held()) << "the frame's mode step leaves the tutorial modes alone";
  // A release and a fresh push, so that BtlMode_PreStep finds a new press to act on.
  Frame(false);
  Frame(true);
  BtlMode_PreStep();
  EXPECT_TRUE(Held());
}

TEST_F(BattleModeTest, FastForwardShowsOneFrameInFactor) {
  g_BtlSetting.game_mode = 3;
  g_BtlRoundFlow.round_state = 1;
  Btl_SetTrainingSpeed(7);  // three times as fast
  std::string shown;
  for (int i = 0; i < 9; ++i) {
    // Cleared before each frame so that a value left by the previous one is not read as this
    // frame's. At factor 3, frames 1 and 2 of each group are hidden and the third is shown.
    battle::SetFrameFastForward(0);
    Frame(false);
    shown += battle::FrameFastForward() != 0 ? '-' : 'o';
    EXPECT_EQ(BtlMode_IsFrameSkipped(), 0) << "no simulation frame is skipped";
  }
  EXPECT_EQ(shown, "--o--o--o");
  battle::SetFrameFastForward(0);
}

}  // namespace
