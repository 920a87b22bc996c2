// The first round's entrances and a player's skip of them, on the demo
// fighters: black in 20 frames, the rest of the entrances run within one
// frame under it, the picture back in 10; later rounds cannot be skipped;
// the intro's words ride in the state image.
#include <gtest/gtest.h>

#include <vector>

#include "battle/battle_hosts.h"
#include "battle/battle_intro.h"
#include "battle/battle_start_setup.h"
#include "battle/records/win_mark.h"
#include "battle/hits/chara_calls.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/move_phase.h"
#include "battle/battle_proc.h"
#include "battle/battle_words.h"
#include "battle/records/frame_input.h"
#include "battle/base/runner_input.h"
#include "battle_view/battle_pads.h"
#include "support/demo_battle.h"
#include "input/pad_input.h"
#include "battle/battle_state.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "support/use_host.h"

using namespace battle;

namespace {

// One game frame as the scene runs it: the battle repeats its step within
// the frame while the skipped entrances run under the black.
void RunFrame(const FrameInput& input) {
  battle_view::FeedFrameInput(input);
  input::UpdatePadInputsStep(1);
  Btl_SetFrameInput(battle_view::ReadBattlePads());
  BtlProc_Run(1, 0, 0);
}

FrameInput Press(uint8_t buttons) {
  FrameInput in;
  in.players[0].buttons = buttons;
  return in;
}

// demo_b's entrance is turned into one that never ends (its neutral stand,
// which never says it is done), so the skip's black has entrances to run.
TEST(BattleIntro, ASkipGoesBlackIn20FramesRunsTheEntrancesUnseenAndComesBackIn10) {
  DemoBattle battle;
  ASSERT_TRUE(battle.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
  PLAYER_DATA* slow = Btl_GetActiveFighter(1);
  ASSERT_NE(slow, nullptr);
  Chara_ReserveMove(slow, "Mv_Neutral", 100);
  slow->round_move_flags = static_cast<uint8_t>(slow->round_move_flags & ~kRoundMoveEntranceDone);
  ASSERT_EQ(BtlIntro_Get().state, kIntroEntrance);
  RunFrame(Press(0));
  EXPECT_EQ(BtlIntro_Get().state, kIntroEntrance) << "no press, no skip";
  RunFrame(Press(kRunnerButtonA));
  ASSERT_EQ(BtlIntro_Get().state, kIntroSkipFade);
  EXPECT_EQ(BtlIntro_CoverAlpha(), 0);
  // The fade starts on the frame after the press and rises for 20 frames.
  std::vector<int32_t> covers;
  std::vector<uint8_t> mid_fade;
  for (int frame = 1; frame <= 21; ++frame) {
    RunFrame(Press(0));
    covers.push_back(BtlIntro_CoverAlpha());
    if (frame == 11) mid_fade = battle.Save();
  }
  EXPECT_EQ(covers[0], 0);
  EXPECT_EQ(covers[1], 12);
  EXPECT_EQ(covers[10], 127);
  EXPECT_EQ(covers[19], 242);
  EXPECT_EQ(covers[20], 255) << "black 20 frames after the fade began";
  ASSERT_GT(Btl_CountEntrancesRunning(), 0);
  // Full for two frames: then the entrance runs on within one frame, up to
  // its 900 frames, and the picture starts to come back.
  RunFrame(Press(0));
  EXPECT_FALSE(BtlIntro_IsSkipFading());
  const uint32_t steps = BtlProc_UnheldSteps();
  RunFrame(Press(0));
  EXPECT_GT(BtlProc_UnheldSteps() - steps, 800u) << "the entrance ran under the black";
  EXPECT_FALSE(BtlIntro_IsSkipFading());
  ASSERT_EQ(BtlIntro_Get().state, kIntroRoundStart);
  EXPECT_EQ(BtlIntro_CoverAlpha(), 255);
  int frames_back = 0;
  for (; frames_back < 30 && BtlIntro_Get().state != kIntroRunning; ++frames_back) RunFrame(Press(0));
  EXPECT_EQ(frames_back, 10);
  EXPECT_EQ(BtlIntro_CoverAlpha(), 0);

  // A state taken in the middle of the fade brings the same cover back.
  ASSERT_TRUE(battle.Load(mid_fade));
  EXPECT_EQ(BtlIntro_Get().state, kIntroSkipFade);
  EXPECT_EQ(BtlIntro_CoverAlpha(), 127);
}

// The demo fighters' own entrances end while the screen goes black: the
// picture comes back and the round call lets the fighters go. A round after
// the first ignores the buttons.
TEST(BattleIntro, AnEntranceEndingInTheFadeStillComesBackAndOnlyTheFirstRoundSkips) {
  DemoBattle battle;
  ASSERT_TRUE(battle.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
  RunFrame(Press(kRunnerButtonC));
  ASSERT_EQ(BtlIntro_Get().state, kIntroSkipFade);
  int frames = 0;
  for (; frames < 60 && BtlIntro_Get().state != kIntroRunning; ++frames) RunFrame(Press(0));
  EXPECT_LT(frames, 60);
  EXPECT_EQ(Btl_CountEntrancesRunning(), 0);
  EXPECT_EQ(BtlIntro_CoverAlpha(), 0);
  EXPECT_GT(battle.WaitForFight(), 0);

  BtlIntro_Reset(1);
  RunFrame(Press(kRunnerButtonA));
  RunFrame(Press(kRunnerButtonB));
  EXPECT_EQ(BtlIntro_Get().state, kIntroRunning);
  EXPECT_EQ(BtlIntro_CoverAlpha(), 0);
}

// The battle back at its round's start: the fighters at their standard
// places facing each other, at rest; the round number the reset ran under
// (round 1 after a talk) is put back; the same state reset twice gives the
// same battle.
TEST(BattleIntro, AResetToTheRoundStartPutsTheFightersBackAtRest) {
  DemoBattle battle;
  ASSERT_TRUE(battle.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
  PLAYER_DATA* a = Btl_GetActiveFighter(0);
  PLAYER_DATA* b = Btl_GetActiveFighter(1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const int32_t start_a = a->pos_x;
  const int32_t start_b = b->pos_x;
  ASSERT_LT(start_a, start_b);
  ASSERT_GT(battle.WaitForFight(), 0);
  FrameInput walk;
  walk.players[0].direction = 6;
  walk.players[1].direction = 4;
  for (int frame = 0; frame < 40; ++frame) battle.Step(walk);
  // The players let go of their pads (the start frames read what they
  // hold); the two stand crossed over, the entrances long over.
  battle.Step(FrameInput{});
  a->pos_x = start_b + 4000;
  b->pos_x = start_a - 4000;
  ASSERT_EQ(Btl_CountEntrancesRunning(), 0);
  const std::vector<uint8_t> before = battle.Save();

  Btl_ResetToRoundStart(-1);
  EXPECT_EQ(a->pos_x, start_a);
  EXPECT_EQ(b->pos_x, start_b);
  EXPECT_EQ(a->pos_y, 0);
  EXPECT_EQ(a->muki, 0) << "side 0 faces right";
  EXPECT_EQ(b->muki, 1) << "side 1 faces left";
  EXPECT_EQ(a->move.name, "Mv_Neutral") << "the walk stopped";
  const uint64_t once = battle.Checksum();

  ASSERT_TRUE(battle.Load(before));
  Btl_ResetToRoundStart(-1);
  EXPECT_EQ(battle.Checksum(), once) << FirstDifferingBlock(before, battle.Save());

  ASSERT_TRUE(battle.Load(before));
  Btl_ResetToRoundStart(1);
  EXPECT_EQ(Btl_GetWinMark().rounds_played, 0) << "the round number is the battle's again";
  EXPECT_EQ(a->pos_x, start_a);
  EXPECT_EQ(b->pos_x, start_b);
  EXPECT_EQ(b->move.name, "Mv_Neutral");
}

// ---- the talk before the round ----

// A talk the test plays: how the battle's host answers, and what the
// battle asked of it.
class ScriptedTalk : public BtlTalkHost {
 public:
  int32_t TalkPassKind() override { return pass_kind; }
  bool StageTalkExists() override { return stage_talk; }
  bool StartStageTalk() override {
    ++starts;
    return stage_talk_starts;
  }
  int32_t StepTalk() override { return ++steps >= talk_frames ? talk_result : 0; }
  void DrawTalk(bool cover) override { covered = cover; }
  int32_t RequestedStage() override { return -1; }
  int32_t TalkCharasOnly() override { return charas_only; }
  bool FinishTalk() override {
    ++finished;
    pass_kind = 0;
    return false;
  }

  int32_t pass_kind = 0;
  bool stage_talk = false;
  bool stage_talk_starts = true;
  int32_t talk_frames = 5;
  int32_t talk_result = 1;
  int32_t charas_only = 0;
  int32_t starts = 0, steps = 0, finished = 0;
  bool covered = false;
};

// The battle in the arcade's normal play, with the scripted talk as its
// host; both are put back afterwards.
class IntroTalk : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_mode_ = core::g_BtlSetting.GetGameMode();
    saved_kind_ = core::g_BtlSetting.GetSinglePlayKind();
    core::g_BtlSetting.SetGameMode(0);
    core::g_BtlSetting.SetSinglePlayKind(core::kSinglePlayNormal);
    test_support::UseHost(&battle::BtlHosts::talk, &talk_);
  }
  void TearDown() override {
    test_support::UseHost(&battle::BtlHosts::talk, nullptr);
    core::g_BtlSetting.SetGameMode(saved_mode_);
    core::g_BtlSetting.SetSinglePlayKind(saved_kind_);
    BtlState().BtlPcInfo[0].opening_talk_done = 0;
  }
  // One game frame as the battle scene runs it.
  static void SceneFrame() {
    battle_view::FeedFrameInput(FrameInput{});
    input::UpdatePadInputsStep(1);
    BattleScene_Update(battle_view::ReadBattlePads());
  }

  ScriptedTalk talk_;
  DemoBattle battle_;

 private:
  int32_t saved_mode_ = 0;
  int32_t saved_kind_ = 0;
};

// The mode's talk pass: the battle holds (not one step) while the talk
// plays over black, the opening is marked told, and the battle then starts
// its round again, back from black in 30 frames to the entrances.
TEST_F(IntroTalk, ATalkPassHoldsTheBattleThenTheRoundComesInFromBlack) {
  talk_.pass_kind = kIntroTalkKindMode;
  ASSERT_TRUE(battle_.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
  ASSERT_EQ(BtlIntro_Get().state, kIntroTalkSelect);
  const uint32_t steps = BtlProc_UnheldSteps();
  const int32_t start_x = Btl_GetActiveFighter(0)->pos_x;
  int frames = 0;
  for (; frames < 20 && BtlIntro_IsTalking(); ++frames) SceneFrame();
  EXPECT_EQ(talk_.steps, 5);
  EXPECT_EQ(talk_.finished, 1);
  EXPECT_TRUE(talk_.covered) << "a talk pass is told over black";
  EXPECT_EQ(frames, 7) << "its choice, its first frame, five of the talk";
  EXPECT_EQ(BtlProc_UnheldSteps(), steps) << "nothing of the battle stepped under the talk";
  EXPECT_EQ(Btl_GetActiveFighter(0)->pos_x, start_x);
  EXPECT_EQ(BtlState().BtlPcInfo[0].opening_talk_done, 1);
  ASSERT_EQ(BtlIntro_Get().state, kIntroStageChange);

  SceneFrame();
  EXPECT_EQ(BtlProc_UnheldSteps(), steps + 1);
  EXPECT_EQ(BtlIntro_CoverAlpha(), 255) << "the round starts again under black";
  const std::vector<uint8_t> mid = battle_.Save();
  int back = 1;
  for (; back < 60 && BtlIntro_Get().state == kIntroStageChange; ++back) SceneFrame();
  EXPECT_EQ(back, 32) << "its first frame and 31 steps of 333";
  EXPECT_EQ(BtlIntro_Get().state, kIntroEntrance);
  EXPECT_EQ(BtlIntro_CoverAlpha(), 0);
  // The talk was the intro: the fighters stand at their places, no
  // entrance after it.
  EXPECT_EQ(Btl_CountEntrancesRunning(), 0);
  EXPECT_EQ(Btl_GetActiveFighter(0)->pos_x, start_x);
  // A state taken under the fade brings the same intro back.
  ASSERT_TRUE(battle_.Load(mid));
  EXPECT_EQ(BtlIntro_Get().state, kIntroStageChange);
  EXPECT_EQ(BtlIntro_CoverAlpha(), 255);
}

// While the talk holds only its own characters running, the battle's
// switch says so; the round after it runs them all again.
TEST_F(IntroTalk, TheTalksSwitchOverWhichCharactersRunIsTheBattlesWhileItLasts) {
  talk_.stage_talk = true;
  talk_.charas_only = 1;
  talk_.talk_frames = 4;
  ASSERT_TRUE(battle_.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
  ASSERT_EQ(BtlIntro_Get().state, kIntroTalkSelect);
  EXPECT_EQ(Btl_IsCharaViewOn(), 1);
  for (int frame = 0; frame < 4; ++frame) SceneFrame();
  ASSERT_TRUE(BtlIntro_IsTalking());
  EXPECT_EQ(Btl_IsCharaViewOn(), 0);
  talk_.charas_only = 0;
  SceneFrame();
  EXPECT_EQ(Btl_IsCharaViewOn(), 1) << "the talk's own switch back";
  talk_.charas_only = 1;
  for (int frame = 0; frame < 10 && BtlIntro_IsTalking(); ++frame) SceneFrame();
  EXPECT_EQ(talk_.finished, 1);
  EXPECT_EQ(Btl_IsCharaViewOn(), 1) << "a talk that ends holding its own characters leaves the fighters running";
}

// What starts a battle's round without a talk, or ends its talk early: a
// stage talk whose script is gone by the time the round asks (no script,
// the round starts rather than asking for ever), a talk whose file does
// not load, a battle outside the arcade, a round after the first.
TEST_F(IntroTalk, WithoutAScriptOrOutsideTheArcadesFirstRoundTheRoundStarts) {
  talk_.stage_talk = true;
  talk_.stage_talk_starts = false;
  ASSERT_TRUE(battle_.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
  ASSERT_EQ(BtlIntro_Get().state, kIntroTalkSelect);
  SceneFrame();
  EXPECT_EQ(talk_.starts, 1);
  EXPECT_EQ(BtlIntro_Get().state, kIntroEntrance);
  EXPECT_EQ(talk_.finished, 0);
  EXPECT_EQ(BtlState().BtlPcInfo[0].opening_talk_done, 0);

  // A stage talk that starts and then does not load: on as after its end,
  // drawn over the battle.
  talk_.stage_talk_starts = true;
  talk_.talk_frames = 2;
  talk_.talk_result = -1;
  BtlIntro_Reset(0);
  for (int frame = 0; frame < 10 && BtlIntro_IsTalking(); ++frame) SceneFrame();
  EXPECT_EQ(talk_.finished, 1);
  EXPECT_FALSE(talk_.covered);
  EXPECT_EQ(BtlIntro_Get().state, kIntroStageChange);

  BtlIntro_Reset(1);
  EXPECT_EQ(BtlIntro_Get().state, kIntroRunning) << "only the first round has a talk";
  core::g_BtlSetting.SetGameMode(1);
  BtlIntro_Reset(0);
  EXPECT_EQ(BtlIntro_Get().state, kIntroEntrance) << "versus has no talk";
}

}  // namespace
