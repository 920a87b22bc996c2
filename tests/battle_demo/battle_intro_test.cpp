// The first round's entrances and a player's skip of them, on the demo
// fighters: black in 20 frames, the rest of the entrances run within one
// frame under it, the picture back in 10; later rounds cannot be skipped;
// the intro's words ride in the state image.
#include <gtest/gtest.h>

#include <vector>

#include "battle/battle_intro.h"
#include "battle/chara_calls.h"
#include "battle/chara_data.h"
#include "battle/move_phase.h"
#include "battle/battle_proc.h"
#include "battle/records/frame_input.h"
#include "battle/base/runner_input.h"
#include "battle_view/battle_pads.h"
#include "demo_battle.h"
#include "input/pad_input.h"
#include "battle/battle_state.h"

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

}  // namespace
