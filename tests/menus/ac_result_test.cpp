// The time-attack, score-attack and survival result: the grade table and
// the grades, the numbers as the screen writes them, what the result tells
// the result script (grade, new record) and how the wait ends.
#include "menus/ac_result_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "audio/sound_call_log.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/view.h"
#include "core/mode_words.h"
#include "input/pad_input.h"
#include "menus/arcade.h"
#include "menus/framework_scenes.h"
#include "menus/win_demo.h"
#include "save/player_result.h"
#include "scene/credit_service.h"
#include "scene/scene_control.h"
#include "support/scene_context_fixture.h"

using namespace menus;

namespace {

constexpr const char* kDemoGrades =
    "S,100000000\r\nA,50000000\r\nB,20000000\r\nC,5000000\r\nD,0\r\n"
    "S,18000\r\nA,27000\r\nB,36000\r\nC,54000\r\nD,0\r\n"
    "S,30\r\nA,20\r\nB,10\r\nC,5\r\nD,0\r\n";

TEST(AcResultGrade, EachKindReadsItsOwnRowsOfTheTable) {
  AcGradeTable table;
  AcResult_ParseGradeTable(kDemoGrades, &table);
  struct Case {
    int32_t kind;
    int64_t value;
    int32_t grade;
  };
  const Case cases[] = {
      // Score counts up: at least the step's value.
      {kAcResultScore, 100000000, 0}, {kAcResultScore, 99999999, 1}, {kAcResultScore, 20000000, 2},
      {kAcResultScore, 5000000, 3},   {kAcResultScore, 4999999, 4},  {kAcResultScore, -1, 4},
      // Time counts down: at most the step's frames.
      {kAcResultTime, 18000, 0}, {kAcResultTime, 18001, 1}, {kAcResultTime, 36000, 2},
      {kAcResultTime, 54000, 3}, {kAcResultTime, 54001, 4},
      // Survival counts wins.
      {kAcResultSurvival, 30, 0}, {kAcResultSurvival, 29, 1}, {kAcResultSurvival, 10, 2},
      {kAcResultSurvival, 5, 3},  {kAcResultSurvival, 4, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(AcResult_Grade(c.kind, c.value, table), c.grade) << c.kind << " " << c.value;
}

TEST(AcResultGrade, WithoutATableScoreAndSurvivalGetTheBestGradeAndTimeTheLast) {
  AcGradeTable table;
  EXPECT_FALSE(AcResult_ReadGradeTable(&table, "System/str_jp/NoSuchRankText.csv"));
  for (int32_t v : table.values) EXPECT_EQ(v, 0);
  EXPECT_EQ(AcResult_Grade(kAcResultScore, 0, table), 0);
  EXPECT_EQ(AcResult_Grade(kAcResultSurvival, 0, table), 0);
  EXPECT_EQ(AcResult_Grade(kAcResultTime, 3600, table), 4);
  EXPECT_EQ(AcResult_Grade(kAcResultTime, 0, table), 0);
  // A short table: the rows it lacks read 0.
  AcResult_ParseGradeTable("S,7\r\nA\r\n", &table);
  EXPECT_EQ(table.values[0], 7);
  EXPECT_EQ(table.values[1], 0);
  EXPECT_EQ(table.values[14], 0);
}

TEST(AcResultText, NumbersGroupByThreeAndTimesSplitIntoHundredths) {
  const std::pair<uint64_t, const char*> numbers[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {100000, "100,000"}, {123456789, "123,456,789"},
      {99999999900ull, "99,999,999,900"},
  };
  for (const auto& [n, text] : numbers) EXPECT_EQ(FormatCommaNumber(n), text);
  EXPECT_EQ(CountDecimalDigits(0), 1);
  EXPECT_EQ(CountDecimalDigits(9), 1);
  EXPECT_EQ(CountDecimalDigits(10), 2);
  EXPECT_EQ(CountDecimalDigits(123456789), 9);
  EXPECT_EQ(FormatResultTime(3723), "01'02\"05");
  EXPECT_EQ(FormatResultTime(0), "00'00\"00");
  EXPECT_EQ(FormatResultTime(60 * 60 * 150), "99'00\"00");  // minutes stop at 99
}

class AcResultScene : public ::testing::Test {
 protected:
  void SetUp() override {
    scene::ResetSceneGlobals();
    ResetFrameworkSceneState();
    scene::ResetAppCreditState();
    save::ResetProfileSlots();
    input::ResetPadInputState();
    AcResultScene_Delete();
    core::g_BtlSceneWords = core::BtlSceneWords{};
    core::g_BtlSceneWords.active_player = 0;
    info().Reset(1);
    info().chara_no = 3;
    WinDemoStatus() = CSceneWinDemo_St{};
  }
  void TearDown() override {
    AcResultScene_Delete();
    ResetFrameworkSceneState();
    save::ResetProfileSlots();
    input::ClearScriptedPads();
    input::ResetPadInputState();
    info().Reset(1);
    scene::ResetSceneGlobals();
  }
  static battle::CBtlPcInfo& info() { return battle::BtlState().BtlPcInfo[0]; }
  static CPlayerResult& profile() { return save::GetProfileSlot(0).profile; }
  // One frame of the result scene with pad 0's buttons freshly pushed.
  static void Frame(int32_t scene, int32_t kind, uint32_t buttons = 0) {
    input::SetScriptedPad(0, 5, 0);
    input::UpdatePadInputsStep(1);
    if (buttons != 0) {
      input::SetScriptedPad(0, 5, buttons);
      input::UpdatePadInputsStep(1);
    }
    (void)scene;
    scene::ApplySceneChange(SceneProc_ArcadeResult(test_support::UnbrokenSession(), battle::BattleView(battle::BtlState()), kind));
  }
};

TEST_F(AcResultScene, TheNewRecordMarkFollowsTheKeptBestAndTheRunsOwnMark) {
  struct Case {
    int64_t score;        // the run's score: its key is 100 times it
    uint64_t kept_best;   // the character's best before the result
    uint8_t run_mark;     // a match end of the run beat the best
    bool new_record;
  };
  const Case cases[] = {
      {1000, 99999, 0, true},    // beaten here
      {1000, 100000, 0, false},  // an equal best stays and is no record
      {1000, 100000, 1, true},   // the match end kept it already
      {1000, 200000, 0, false},
  };
  for (const Case& c : cases) {
    SetUp();
    info().total_score = c.score;
    info().run_new_record = c.run_mark;
    profile().UpdateBestScore(3, c.kept_best);
    scene::g_SceneControl.ChangeTo(8);
    SceneProc_ArcadeResult(test_support::UnbrokenSession(), battle::BattleView(battle::BtlState()), kAcResultScore);
    ASSERT_NE(AcResultScene_Get(), nullptr);
    EXPECT_EQ(AcResultScene_Get()->value, c.score * 100);
    EXPECT_EQ(WinDemoStatus().NewRecord, c.new_record) << c.kept_best << " " << int{c.run_mark};
    EXPECT_EQ(WinDemoStatus().ResultType, kAcResultScore);
    EXPECT_EQ(profile().BestScore(3), std::max<uint64_t>(c.kept_best, 100000));
  }
}

TEST_F(AcResultScene, AnUnclearedTimeAttackKeepsNoTimeAndHasNoGrade) {
  info().stage_time.total = 3000;
  info().stage_time.current = 600;
  info().time_attack_cleared = 0;
  scene::g_SceneControl.ChangeTo(7);
  SceneProc_ArcadeResult(test_support::UnbrokenSession(), battle::BattleView(battle::BtlState()), kAcResultTime);
  EXPECT_EQ(WinDemoStatus().Rank, -1);
  EXPECT_FALSE(WinDemoStatus().NewRecord);
  EXPECT_FALSE(WinDemoStatus().Clear);
  EXPECT_EQ(profile().BestTime(3), 0u);
  // Cleared, the same run is a 3,600-frame best.
  SetUp();
  info().stage_time.total = 3000;
  info().stage_time.current = 600;
  info().time_attack_cleared = 1;
  scene::g_SceneControl.ChangeTo(7);
  SceneProc_ArcadeResult(test_support::UnbrokenSession(), battle::BattleView(battle::BtlState()), kAcResultTime);
  EXPECT_GE(WinDemoStatus().Rank, 0);
  EXPECT_TRUE(WinDemoStatus().NewRecord);
  EXPECT_EQ(profile().BestTime(3), 3600u);
}

TEST_F(AcResultScene, SurvivalWinsAreCappedAt999) {
  info().survival_wins = 5000;
  scene::g_SceneControl.ChangeTo(9);
  SceneProc_ArcadeResult(test_support::UnbrokenSession(), battle::BattleView(battle::BtlState()), kAcResultSurvival);
  EXPECT_EQ(WinDemoStatus().TotalWins, 999);
}

// The status record starts afresh for the result: what the last win demo
// wrote into it (its winner side, stage, streak) is gone.
TEST_F(AcResultScene, TheStatusRecordHoldsThisRunAlone) {
  WinDemoStatus().Player = 1;
  WinDemoStatus().Stage = 4;
  WinDemoStatus().WinStreak = 3;
  WinDemoStatus().Level = 2;
  scene::g_SceneControl.ChangeTo(8);
  SceneProc_ArcadeResult(test_support::UnbrokenSession(), battle::BattleView(battle::BtlState()), kAcResultScore);
  const CSceneWinDemo_St fresh;
  EXPECT_EQ(WinDemoStatus().Player, fresh.Player);
  EXPECT_EQ(WinDemoStatus().Stage, fresh.Stage);
  EXPECT_EQ(WinDemoStatus().WinStreak, fresh.WinStreak);
  EXPECT_EQ(WinDemoStatus().Level, fresh.Level);
  EXPECT_EQ(WinDemoStatus().ResultType, kAcResultScore);
}

TEST_F(AcResultScene, AButtonEndsTheWaitOnlyAfterTheReveal) {
  scene::g_SceneControl.ChangeTo(8);
  Frame(8, kAcResultScore);
  // A button during the reveal does nothing.
  for (int i = 0; i < 100; ++i) Frame(8, kAcResultScore, 1u);
  EXPECT_EQ(AcResultScene_State(), 1);
  int frames = 101;
  while (AcResultScene_State() == 1 && frames < 400) {
    Frame(8, kAcResultScore);
    ++frames;
  }
  ASSERT_EQ(AcResultScene_State(), 4);
  EXPECT_EQ(frames, 334);
  // In the wait: one push, then the 30-frame fade.
  Frame(8, kAcResultScore, 1u);
  EXPECT_EQ(AcResultScene_State(), 2);
  int fade = 0;
  while (scene::g_SceneControl.scene_no == 8 && fade < 100) {
    Frame(8, kAcResultScore);
    ++fade;
  }
  EXPECT_EQ(fade, 31);
  EXPECT_EQ(scene::g_SceneControl.scene_no, 18);  // a score run not cleared
}

// What the result sounds like, frame by frame: its music opened on entry,
// each stage line's count as it comes in (a stage that scored nothing has
// no line), the survival wins counted one every fifth frame, and the
// total's sound (an uncleared time has no grade and no total sound).
TEST_F(AcResultScene, TheLinesTheWinsAndTheTotalSoundAsTheyComeIn) {
  struct Case {
    int32_t scene, kind;
    bool cleared;
    std::vector<std::pair<int32_t, int32_t>> want;  // (draw frame, "normal_se" element)
  };
  const Case cases[] = {
      {8, kAcResultScore, true, {{170, 150}, {180, 150}, {270, 157}}},
      {7, kAcResultTime, true, {{170, 150}, {175, 150}, {180, 150}, {270, 157}}},
      {7, kAcResultTime, false, {{170, 150}}},  // only the stage reached shows
      {9, kAcResultSurvival, true, {{174, 150}, {179, 150}, {184, 150}, {235, 157}}},
  };
  for (const Case& c : cases) {
    SetUp();
    info().stage_route.loaded = 1;
    info().stage_route.count = 3;
    info().route_index = 1;
    info().time_attack_cleared = c.cleared ? 1 : 0;
    info().stage_scores[0] = 10;
    info().stage_scores[2] = 20;
    for (int32_t i = 0; i < 3; ++i) info().stage_time.entries[i] = 600 * (i + 1);
    info().stage_time.total = 3600;
    info().survival_wins = 3;
    audio::SoundCallLog log;
    scene::g_SceneControl.ChangeTo(c.scene);
    std::vector<std::pair<int32_t, int32_t>> heard;
    for (int32_t frame = 1; frame <= 300; ++frame) {
      SceneProc_ArcadeResult(test_support::UnbrokenSession(), battle::BattleView(battle::BtlState()), c.kind);
      if (frame == 1) {
        EXPECT_EQ(log.Elements(audio::SoundCall::kOpenMusic, ""), std::vector<int32_t>{98}) << c.kind;
        EXPECT_EQ(scene::GetAppCredit().GetStartBlock(), 1) << "no player starts over the result";
      }
      for (int32_t se : log.Elements(audio::SoundCall::kStartAtOnce)) heard.emplace_back(frame, se);
      log.Clear();
    }
    EXPECT_EQ(heard, c.want) << c.kind << " " << c.cleared;
  }
}

}  // namespace
