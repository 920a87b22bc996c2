// The character scripts' questions about the battle: the round status in
// its modes and times, the stage's characters, the music and character
// questions of CBtlInfo, the training drill, and a frame command run from
// script through BMvIf.
#include <gtest/gtest.h>

#include <string>

#include "battle/battle_choices.h"
#include "battle/battle_setup.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/records/round_timer.h"
#include "battle/hits/training_counters.h"
#include "battle/records/win_mark.h"
#include "battle_script/battle_script.h"
#include "core/battle_setting.h"
#include "script_eval.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace {

// The smallest object a script can run as. It answers 1 to GetExist and 0 to CheckEraseByEvent, so
// the fixture can hold one by value.
struct QueryChara : CHARA_DATA {
  uint8_t GetExist() const override { return 1; }
  int32_t CheckEraseByEvent(battle::BtlObjectsState&, battle::CharaEraseEvent*) override { return 0; }
};

// These tests write battle and process-wide words in place, so the fixture notes the old values in
// SetUp and writes them back in TearDown. A test that changes a word not listed here has to
// restore it itself.
class BattleQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartBoundBattleVm();
    setting_ = g_BtlSetting;
    timer_ = RoundTimer_Get();
    for (int32_t side = 0; side < 2; ++side) chara_no_[side] = BtlState().BtlPcInfo[side].chara_no;
    bgm_ = BattleBgmNumber_Get();
  }
  void TearDown() override {
    // Entries on this stack point at objects such as chara_, which dies with the fixture, so none
    // may stay behind for the next test.
    BtlState().BtlStatusStack.Clear();
    g_BtlSetting = setting_;
    RoundTimer_Get() = timer_;
    for (int32_t side = 0; side < 2; ++side) BtlState().BtlPcInfo[side].chara_no = chara_no_[side];
    BattleBgmNumber_Set(bgm_);
    // The choices go back to their defaults, since SetUp keeps no copy of them.
    BtlState().BtlChoices = BtlChoices{};
    BattleScript_Release();
  }
  // Evaluates with chara_ as the current character. The tests call EvalBattleScript directly where
  // a question has to be asked with no current character.
  int32_t As(const std::string& expr) { return EvalBattleScriptAs(&chara_, expr); }

  QueryChara chara_;
  CBtlSetting setting_;
  RoundTimer timer_;
  int32_t chara_no_[2] = {};
  int32_t bgm_ = 0;
};

TEST_F(BattleQueryTest, RoundStatusCountsSecondsAndModes) {
  g_BtlSetting.SetMode(1, kSinglePlayNone);
  RoundTimer& t = RoundTimer_Get();
  t.setting = 2;
  const struct {
    int32_t frames, seconds;
  } times[] = {{59, 1}, {60, 2}, {1, 1}, {0, 0}, {60000, 999}};
  // Time is whole seconds plus one while frames remain: 59 / 60 + 1 = 1 and 60 / 60 + 1 = 2. Zero
  // frames give 0, and 60000 frames would give 1001 but stop at 999.
  for (const auto& c : times) {
    t.framesLeft = c.frames;
    EXPECT_EQ(As("BMvTbl.GetMvRoundStatus().Time"), c.seconds) << c.frames << " frames";
  }
  t.setting = kRoundTimerNoLimit;
  // framesLeft still holds 60000 from the last case, so the -1 comes from the setting and not from
  // the frames.
  EXPECT_EQ(As("BMvTbl.GetMvRoundStatus().Time"), -1) << "no time limit";
  EXPECT_EQ(As("BMvTbl.GetMvRoundStatus().Round"), Btl_GetWinMark().rounds_played + 1);
  const struct {
    int32_t mode, kind, round;
  } modes[] = {{3, kSinglePlayNone, -1}, {0, kSinglePlayTrainingAC, -1}, {0, kSinglePlaySurvival, -1},
               {4, kSinglePlayNone, -2}, {5, kSinglePlayNone, -2}};
  // In these modes Round is a negative marker instead of a round number: -1 for mode 3 and for the
  // training and survival kinds of mode 0, -2 for modes 4 and 5.
  for (const auto& m : modes) {
    g_BtlSetting.SetMode(m.mode, m.kind);
    EXPECT_EQ(As("BMvTbl.GetMvRoundStatus().Round"), m.round) << m.mode << "/" << m.kind;
  }
  // No current character: every member 0.
  EXPECT_EQ(EvalBattleScript("BMvTbl.GetMvRoundStatus().Round"), 0);
}

TEST_F(BattleQueryTest, StageStatusNamesTheSidesCharacters) {
  BtlState().BtlPcInfo[0].chara_no = 3;
  BtlState().BtlPcInfo[1].chara_no = 7;
  g_BtlSetting.SetMode(0, kSinglePlayNormal);
  // With side 1 as the main side, the player's character is side 1's 7 and the opponent's is side
  // 0's 3; a query that ignored the main side would swap them.
  g_BtlSetting.SetMainSide(1);
  // Needs no character.
  EXPECT_EQ(EvalBattleScript("BMvTbl.GetMvStageStatus().GetPcChara()"), 7);
  EXPECT_EQ(EvalBattleScript("BMvTbl.GetMvStageStatus().GetCpuChara()"), 3);
  EXPECT_EQ(EvalBattleScript("BMvTbl.GetMvStageStatus().IsStoryBattle()"), 1);
}

TEST_F(BattleQueryTest, BattleInfoAnswersWithoutACharacter) {
  BtlState().BtlPcInfo[0].chara_no = 2;
  BtlState().BtlPcInfo[1].chara_no = -1;  // an empty selection
  EXPECT_EQ(EvalBattleScript("BMvTbl.CBtlInfo().CheckCharaAlive(2)"), 1);
  EXPECT_EQ(EvalBattleScript("BMvTbl.CBtlInfo().CheckCharaAlive(-1)"), 0) << "an empty selection never matches";
  EXPECT_EQ(EvalBattleScript("BMvTbl.CBtlInfo().CheckCharaAlive_str(\"nobody\")"), 0);
  ASSERT_TRUE(RunBattleScript("BMvTbl.CBtlInfo().SetBattleBgm(5);"));
  // One sum checks both answers: a plain number such as 5 is neither automatic nor muted, while -2
  // below mutes.
  EXPECT_EQ(EvalBattleScript("BMvTbl.CBtlInfo().IsBgmAuto() + BMvTbl.CBtlInfo().IsBgmMute()"), 0);
  ASSERT_TRUE(RunBattleScript("BMvTbl.CBtlInfo().SetBattleBgm(-2);"));
  EXPECT_EQ(EvalBattleScript("BMvTbl.CBtlInfo().IsBgmMute()"), 1);
  BtlState().BtlChoices.select_bgm = 12;
  EXPECT_EQ(EvalBattleScript("BMvTbl.CBtlInfo().GetSelectBgm()"), 12);
  const struct {
    int32_t mode, kind;
    uint8_t entry;
    int32_t select;
  } bgm[] = {{3, kSinglePlayNone, 2, 1}, {0, kSinglePlayTrainingAC, 0, 1}, {1, kSinglePlayNone, 0, 1},
             {2, kSinglePlayNone, 2, 0}, {0, kSinglePlayNormal, 0, 0}};
  // The entry alone does not decide: mode 2 with entry 2 answers 0, while mode 1 with entry 0
  // answers 1.
  for (const auto& b : bgm) {
    g_BtlSetting.SetMode(b.mode, b.kind);
    BtlState().BtlChoices.entry = b.entry;
    EXPECT_EQ(EvalBattleScript("BMvTbl.CBtlInfo().IsSelectBgm()"), b.select) << b.mode << "/" << b.entry;
  }
}

TEST_F(BattleQueryTest, StdCallRunsOneFrameCommand) {
  chara_.hit_status = 0xFFFFFFFFu;  // any hit condition holds
  EXPECT_EQ(As("BMvIf.StdCall({ type = 0, param = [77, 0, 0, 1, 10] })"), 0);
  EXPECT_EQ(chara_.user_params[1], 0) << "type 0 runs nothing";
  // Type 38 sets user parameter P4 of the object itself to P1; twelve
  // parameters are taken as their first ten.
  EXPECT_EQ(As("BMvIf.StdCall({ type = 38, param = [77, 0, 0, 1, 10, 0, 0, 0, 0, 0, 5, 6] })"), 1);
  EXPECT_EQ(chara_.user_params[1], 77);
  // The slot still holds 77 from the call before, so reading 0 afterwards shows that the command
  // ran and wrote the replaced parameter.
  EXPECT_EQ(As("BMvIf.StdCall({ type = 38, param = [\"x\", 0, 0, 1, 10] })"), 1);
  EXPECT_EQ(chara_.user_params[1], 0) << "a parameter that is not an integer is 0";
  EXPECT_EQ(EvalBattleScript("BMvIf.StdCall({ type = 38 })"), 0) << "no current character";
}

TEST_F(BattleQueryTest, DownStatusIsTheLessonsOnly) {
  // The fixture does not cover the tutorial settings, so the test keeps its own copy and writes it
  // back at the end.
  const BtlTutorialSettings saved = BtlState().BtlTutorialSettings;
  g_BtlSetting.SetMainSide(0);
  chara_.side = 1;
  g_BtlSetting.SetMode(3, kSinglePlayNone);
  BtlState().BtlTutorialSettings.down_status = 0;
  As("BMvTbl.TM_SetDownStatus()");
  EXPECT_EQ(BtlState().BtlTutorialSettings.down_status, 0) << "training";
  // Two conditions must hold together: a lesson mode, here 4, and a character that is not on the
  // main side. Side 0 is the main side, so only the call with side 1 writes the 2.
  g_BtlSetting.SetMode(4, kSinglePlayNone);
  chara_.side = 0;
  As("BMvTbl.TM_SetDownStatus()");
  EXPECT_EQ(BtlState().BtlTutorialSettings.down_status, 0) << "the start side";
  chara_.side = 1;
  As("BMvTbl.TM_SetDownStatus()");
  EXPECT_EQ(BtlState().BtlTutorialSettings.down_status, 2);
  BtlState().BtlTutorialSettings = saved;
}

}  // namespace
