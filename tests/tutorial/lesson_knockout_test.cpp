// A lesson of knock-outs fought to its knock-out: the opponent's life runs
// out under the player's punches, the last punch knocks it down, the round
// finishes with the player's side the winner and the lesson is cleared by
// that win. Before the battle heard which lessons allow knock-outs, the
// opponent stood on at no life and the lesson ran out its clock.
#include <gtest/gtest.h>

#include <string>

#include "battle/battle_proc.h"
#include "battle/battle_result.h"
#include "battle/battle_state.h"
#include "battle/records/frame_input.h"
#include "battle/base/runner_input.h"
#include "battle_view/battle_pads.h"
#include "core/battle_setting.h"
#include "input/pad_input.h"
#include "tutorial/lesson_set.h"
#include "tutorial/tutorial_manager.h"
#include "demo_lesson_world.h"

using namespace core;
using namespace battle;
using namespace tutorial;

namespace {

// The demo set's knock-out mission: both fighters at a third of their life.
constexpr int32_t kKoMission = 4;

class LessonKnockOutTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(LoadDemoLessonWorld(set_)); }
  void TearDown() override { ReleaseDemoLessonWorld(); }
  static void KoStep(const char* text) {
    FrameInput in;
    std::string reason;
    EXPECT_TRUE(ParsePlayerInput(text, &in.players[0], &reason)) << reason;
    battle_view::FeedFrameInput(in);
    input::UpdatePadInputsStep(1);
    BattleScene_Update(battle_view::ReadBattlePads());
  }
  // The lesson's battle in game mode 4, its start talk read page by page.
  void StartKoMission() {
    g_BtlSetting.game_mode = 4;
    TutorialManager().Reset(&set_, kLessonKindTutorial);
    TutorialManager().BindProgressBlock(-1);
    TutorialManager().SelectLessonTalk(0, kKoMission);
    SceneEntryCode = 1;
    KoStep("5");
    ASSERT_EQ(SceneEntryCode, 0);
    for (int32_t i = 0; i < 600 && TutorialManager().Round().header_shown == 0; ++i) KoStep(i % 10 == 0 ? "5D" : "5");
    ASSERT_NE(TutorialManager().Round().header_shown, 0) << "the start talk was read";
  }
  CTutorialChara set_;
};

TEST_F(LessonKnockOutTest, PunchesKnockTheOpponentOutAndTheWinClearsTheLesson) {
  // Its one step is taken by the win alone, so the punches must knock out:
  // a landed punch does not clear it first.
  CTutorialInfo_Item& mission = set_.Info().lessons[kKoMission];
  ASSERT_EQ(mission.ko, 1);
  mission.skill.resize(1);
  mission.skill[0].mvname = {"Mv_Win"};
  ASSERT_NO_FATAL_FAILURE(StartKoMission());
  const PLAYER_DATA& opponent = BtlState().PlayerData[1];
  const int32_t start_life = opponent.hp;
  ASSERT_GT(start_life, 0);
  int32_t punches = 0;
  for (; punches < 12 && opponent.ko_state[0] == 0; ++punches) {
    KoStep("5A");
    for (int32_t i = 0; i < 49; ++i) KoStep("5");
  }
  EXPECT_NE(opponent.ko_state[0], 0) << "down after " << punches << " punches; life " << opponent.hp;
  EXPECT_EQ(opponent.hp, 0);
  EXPECT_GT(punches, 1) << "the lesson's life took more than one punch";
  const TutorialRoundState& r = TutorialManager().Round();
  for (int32_t i = 0; i < 600 && r.lesson_result == 0; ++i) KoStep("5");
  EXPECT_NE(BtlResult_Get().finish_state, 0) << "the knock-out finished the round";
  EXPECT_EQ(BtlResult_Get().winner, 0);
  EXPECT_EQ(r.lesson_result, 1) << "cleared by the win, not failed by the clock";
}

}  // namespace
