// A lesson's steps judged against the player's fighter, frame by frame and
// hit by hit: the step kinds' tests, counting and advancing, the wind-back
// on a dropped combo, the knock-out lesson, the failure checks and the time
// limit, and what a cleared lesson leaves in the save data.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle_result.h"
#include "battle/battle_state.h"
#include "battle/objects/chara_data.h"
#include "battle/grv_gauge.h"
#include "battle/view.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "save/achievement_queue.h"
#include "save/play_points.h"
#include "save/sys_save_data.h"
#include "save/save_buffer.h"
#include "tutorial/lesson_results.h"
#include "tutorial/lesson_set.h"
#include "tutorial/lesson_steps.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_menu.h"

using namespace battle;
using namespace tutorial;
using core::g_BtlSetting;

namespace {

CTutorialInfo_SkillItem Move(const char* name, int32_t reset = 2, int32_t time = 0, const char* text = "step") {
  CTutorialInfo_SkillItem s;
  s.exists = true;
  s.kind = kStepMove;
  s.text = text;
  s.mvname = {name};
  s.reset = reset;
  s.time = time;
  return s;
}

CTutorialInfo_SkillItem Space() {
  CTutorialInfo_SkillItem s;
  s.exists = true;
  s.kind = kStepSpace;
  return s;
}

class LessonStepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_BtlSetting.game_mode = 4;
    g_BtlSetting.main_side = 0;
    for (int32_t side = 0; side < 2; ++side) {
      PLAYER_DATA& p = BtlState().PlayerData[side];
      p.exist = 1;
      p.side = static_cast<uint8_t>(side);
      p.move.name = "Mv_Neutral";
    }
    BtlResult_Get() = BtlResultRecord{};
  }
  void TearDown() override {
    TutorialManager().Reset();
    for (PLAYER_DATA& p : BtlState().PlayerData) {
      p.exist = 0;
      p.move.name.clear();
      p.tuto_mv_flag = 0;
      for (int32_t i = 0; i < 8; ++i) p.move.SetMoveCode(i, 0);
    }
    BtlState().BtlComboDisp[0].record = ComboRecord{};
    BtlResult_Get() = BtlResultRecord{};
    std::fill(TutorialManager().ProgressBlock(), TutorialManager().ProgressBlock() + kProgressBlockBytes, 0);
    g_BtlSetting.game_mode = 0;
  }
  // Binds one lesson made of `steps`.
  CTutorialManager& Bind(std::vector<CTutorialInfo_SkillItem> steps, int32_t skilltype = 0) {
    set_.Info().lessons.clear();
    CTutorialInfo_Item lesson;
    lesson.skill = std::move(steps);
    lesson.skilltype = skilltype;
    set_.Info().lessons.push_back(lesson);
    CTutorialManager& m = TutorialManager();
    m.Reset(&set_, kLessonKindTutorial);
    m.SelectLessonTalk(0, 0);
    return m;
  }
  CTutorialInfo_Item& Lesson() { return set_.Info().lessons[0]; }
  static PLAYER_DATA& Player() { return BtlState().PlayerData[0]; }
  // One frame of the lesson's passes with the player in `move`.
  static void Frame(CTutorialManager& m, const char* move) {
    Player().move.name = move;
    m.CheckStepWindBack(battle::BattleView(BtlState()));
    m.UpdateSteps();
    m.UpdateShownStep();
  }
  CTutorialChara set_;
};

TEST_F(LessonStepsTest, EachStepKindTestsTheFighter) {
  PLAYER_DATA& p = Player();
  p.move.name = "Mv_5A";
  CTutorialInfo_SkillItem move = Move("Mv_5A");
  move.mvcode_kind[2] = 1;
  move.mvcode_value[2] = 0x4;
  move.ng_kind[3] = 1;
  move.ng_value[3] = 0x10;
  EXPECT_FALSE(LessonStep_Check(BtlState(), move, p)) << "the required code bit is missing";
  p.move.SetMoveCode(2, 0x6);
  EXPECT_TRUE(LessonStep_Check(BtlState(), move, p));
  p.move.SetMoveCode(3, 0x30);
  EXPECT_FALSE(LessonStep_Check(BtlState(), move, p)) << "a forbidden code bit is set";
  p.move.SetMoveCode(3, 0);
  move.mvcode_kind[2] = 2;
  EXPECT_FALSE(LessonStep_Check(BtlState(), move, p)) << "an exact code must equal the word";

  CTutorialInfo_SkillItem pat;
  pat.exists = true;
  pat.kind = kStepMove;
  pat.pat = {12};
  p.anim.pattern = 12;
  EXPECT_TRUE(LessonStep_Check(BtlState(), pat, p));
  p.anim.pattern = 11;
  EXPECT_FALSE(LessonStep_Check(BtlState(), pat, p));
  pat.pat.clear();
  EXPECT_FALSE(LessonStep_Check(BtlState(), pat, p)) << "neither names nor patterns: never";

  CTutorialInfo_SkillItem flag;
  flag.exists = true;
  flag.kind = kStepMoveFlag;
  flag.mvflag = {5};
  p.tuto_mv_flag = 5;
  EXPECT_TRUE(LessonStep_Check(BtlState(), flag, p));
  p.tuto_mv_flag = 0;
  EXPECT_FALSE(LessonStep_Check(BtlState(), flag, p));

  CTutorialInfo_SkillItem gauge;
  gauge.exists = true;
  gauge.kind = kStepGauge;
  gauge.gaugetype = 1;
  gauge.checktype = 1;
  p.sp_gauge.value = 0;
  EXPECT_TRUE(LessonStep_Check(BtlState(), gauge, p)) << "an empty SP gauge is at most 0";
  p.sp_gauge.value = 10;
  EXPECT_FALSE(LessonStep_Check(BtlState(), gauge, p));
  gauge.gaugetype = 20;
  // The battles of the tests before may have left a combo running.
  ComboRecord& combo = BtlState().BtlComboDisp[0].record;
  combo = ComboRecord{};
  EXPECT_TRUE(LessonStep_Check(BtlState(), gauge, p)) << "no combo runs: 0 hits";
  gauge.checktype = 0;
  gauge.checkvalue = 2;
  combo.running = 1;
  combo.hits = 2;
  EXPECT_TRUE(LessonStep_Check(BtlState(), gauge, p));
  combo.running = 0;
  EXPECT_FALSE(LessonStep_Check(BtlState(), gauge, p)) << "an ended combo counts nothing";
  gauge.gaugetype = 0;
  EXPECT_FALSE(LessonStep_Check(BtlState(), gauge, p));

  CTutorialInfo_SkillItem space = Space();
  EXPECT_FALSE(LessonStep_Check(BtlState(), space, p));
}

TEST_F(LessonStepsTest, AStepHoldsItsTimeInARow) {
  CTutorialManager& m = Bind({Move("Mv_WalkFront", 2, 30), Move("Mv_Jump")});
  for (int32_t i = 0; i < 20; ++i) Frame(m, "Mv_WalkFront");
  Frame(m, "Mv_Neutral");
  EXPECT_EQ(m.Round().progress[0].count, 0) << "one failing frame starts the count again";
  for (int32_t i = 0; i < 29; ++i) Frame(m, "Mv_WalkFront");
  EXPECT_EQ(m.GetSkillPos(), 0u);
  Frame(m, "Mv_WalkFront");
  EXPECT_EQ(m.GetSkillPos(), 1u) << "done on the 30th frame in a row";
  EXPECT_EQ(m.Round().progress[0].status, kStepDone);
  EXPECT_EQ(m.IsLessonComplete(), 0);
  Frame(m, "Mv_Jump");
  EXPECT_EQ(m.IsLessonComplete(), 1);
}

TEST_F(LessonStepsTest, AStanceStepNeedsTheConditionToDropFirst) {
  CTutorialManager& m = Bind({Move("Mv_Crouch", 2), Move("Mv_Crouch", 0)});
  Frame(m, "Mv_Crouch");
  ASSERT_EQ(m.GetSkillPos(), 1u);
  for (int32_t i = 0; i < 5; ++i) Frame(m, "Mv_Crouch");
  EXPECT_EQ(m.GetSkillPos(), 1u) << "the crouch held over from the step before does not count";
  Frame(m, "Mv_Neutral");
  Frame(m, "Mv_Crouch");
  EXPECT_EQ(m.GetSkillPos(), 2u);
}

// Move A, a space, then moves B and C on hits that must stay one combo: a
// dropped combo during C goes back to B, never behind the space.
TEST_F(LessonStepsTest, ADroppedComboWindsBackToTheStepAfterTheSpace) {
  CTutorialManager& m = Bind({Move("Mv_A", 2), Space(), Move("Mv_B", 1), Move("Mv_C", 1)});
  Frame(m, "Mv_A");
  ASSERT_EQ(m.GetSkillPos(), 2u) << "the space is passed at once";
  ComboRecord& combo = BtlState().BtlComboDisp[0].record;
  PLAYER_DATA& opponent = BtlState().PlayerData[1];
  Player().move.name = "Mv_B";
  combo.running = 1;
  combo.hits = 1;
  m.CheckStepHit(&Player(), &opponent, 0);
  ASSERT_EQ(m.GetSkillPos(), 3u);
  EXPECT_EQ(m.Round().step_flag_b, 1) << "advanced onto a real step by a hit";
  m.Round().side_not_free[1] = 1;  // the opponent reels
  Frame(m, "Mv_Neutral");
  EXPECT_EQ(m.GetSkillPos(), 3u) << "the combo still runs";
  combo.running = 0;
  m.Round().side_not_free[1] = 0;
  Frame(m, "Mv_Neutral");
  EXPECT_EQ(m.GetSkillPos(), 2u) << "back to B";
  EXPECT_EQ(m.Round().progress[0].status, kStepDone) << "A stays done behind the space";
  EXPECT_EQ(m.Round().progress[3].status, kStepWindBackMark);
  // A guarded hit does not count for a step that wants it to hit.
  Player().move.name = "Mv_B";
  m.CheckStepHit(&Player(), &opponent, 1);
  EXPECT_EQ(m.GetSkillPos(), 2u);
}

TEST_F(LessonStepsTest, AKnockOutLessonIsWonByTheRound) {
  CTutorialManager& m = Bind({Move("Mv_Never", 2)});
  Lesson().ko = 1;
  Frame(m, "Mv_Neutral");
  EXPECT_EQ(m.IsLessonComplete(), 0);
  BtlResult_Get().finish_state = 199;
  BtlResult_Get().winner = 1;
  Frame(m, "Mv_Neutral");
  EXPECT_EQ(m.IsLessonComplete(), 0) << "the opponent won";
  BtlResult_Get().winner = 0;
  Frame(m, "Mv_Neutral");
  EXPECT_EQ(m.IsLessonComplete(), 1);
}

TEST_F(LessonStepsTest, FailureListsAndTheTimeLimit) {
  CTutorialManager& m = Bind({Move("Mv_Never", 2)});
  Lesson().failed_exceptmv = {"Mv_Neutral"};
  Frame(m, "Mv_Neutral");
  EXPECT_EQ(m.Round().failed, 0);
  Frame(m, "Mv_WalkFront");
  EXPECT_EQ(m.Round().failed, 1) << "a move outside the allowed list";

  m.ResetProgress(1, 1);
  Lesson().failed_exceptmv.clear();
  Lesson().failed_damage = {"@"};
  m.CheckStepHit(&BtlState().PlayerData[1], &Player(), 1);
  EXPECT_EQ(m.Round().failed, 0) << "a guarded hit is no damage";
  m.CheckStepHit(&BtlState().PlayerData[1], &Player(), 0);
  EXPECT_EQ(m.Round().failed, 1) << "any hit on the player fails";

  m.Round().time_limit = 600;
  for (auto [elapsed, seconds] : {std::pair{1, 10}, {599, 1}, {600, 0}}) {
    m.Round().elapsed_frames = elapsed;
    EXPECT_EQ(m.GetRemainingSeconds(), seconds) << elapsed;
  }
  m.Round().time_limit = 0;
  EXPECT_EQ(m.GetRemainingSeconds(), -1);
  EXPECT_EQ(CTutorialManager::SpeedText(7), "SPEED:25%");
  EXPECT_EQ(CTutorialManager::SpeedText(2), "SPEED:80%");
}

// The tutorial's accounting over a set of twelve lessons of filter 1.
TEST_F(LessonStepsTest, ClearsPayPointsAndKeepTheirMarks) {
  CTutorialManager& m = Bind({Move("Mv_Never", 2)});
  for (int32_t i = 1; i < 12; ++i) set_.Info().lessons.push_back(Lesson());
  for (CTutorialInfo_Item& l : set_.Info().lessons) l.filter = 1;
  for (int32_t i = 0; i < 12; ++i) set_.Info().lessons[static_cast<size_t>(i)].saveslot = i;
  m.BindProgressBlock(-1);
  PlayPoints_Set(0);
  auto clear = [&](int32_t index, int32_t speed) {
    m.SelectLessonTalk(0, index);
    m.Round().speed_level = speed;
    m.Round().end_handled = 0;
    const uint32_t before = PlayPoints_Get();
    m.EndLesson(1, 0);
    return PlayPoints_Get() - before;
  };
  EXPECT_EQ(clear(0, 0), 50u) << "the filter's first clear";
  for (int32_t i = 1; i < 9; ++i) EXPECT_EQ(clear(i, 0), 0u) << i;
  EXPECT_EQ(clear(9, 0), 20u) << "the tenth clear: twice ten";
  EXPECT_EQ(clear(10, 0), 0u);
  EXPECT_EQ(m.ProgressBlock()[3071], 11);
  EXPECT_EQ(clear(11, 2), 10000u) << "the set complete";
  EXPECT_EQ(m.GetLessonStatus(11), kLessonStatusSlow) << "cleared below full speed";
  EXPECT_EQ(m.ProgressBlock()[3070], 1);
  EXPECT_EQ(clear(11, 2), 0u) << "a clear again pays nothing";
  EXPECT_EQ(clear(11, 0), 0u);
  EXPECT_EQ(m.GetLessonStatus(11), kLessonStatusCleared) << "cleared again at full speed";
  EXPECT_EQ(m.ProgressBlock()[3070], 0);
  EXPECT_EQ(m.Round().cleared_count, 14);

  // The cap holds whatever is paid.
  PlayPoints_Set(kPlayPointsMax - 5);
  for (int32_t i = 0; i < 12; ++i) m.SetLessonStatus(i, 0);
  clear(0, 0);
  EXPECT_EQ(PlayPoints_Get(), kPlayPointsMax);

  // The marks ride in the save data: a restart reads them back.
  LessonProgressSaveHost host(m);
  const save::SaveBlockHosts hosts{nullptr, &host};
  std::vector<uint8_t> buffer(save::save_buffer::kBytes);
  ASSERT_TRUE(save::CSaveDataBuffer::Serialize(buffer.data(), nullptr, hosts));
  std::fill(m.ProgressBlock(), m.ProgressBlock() + kProgressBlockBytes, 0);
  save::CSaveDataBuffer::Deserialize(buffer.data(), buffer.size(), hosts);
  EXPECT_EQ(m.GetLessonStatus(0), kLessonStatusCleared);
  EXPECT_EQ(m.ProgressBlock()[3071], 1);
  PlayPoints_Set(0);
}

TEST_F(LessonStepsTest, ASetWithALessonOutsideTheFiltersPaysNothing) {
  CTutorialManager& m = Bind({Move("Mv_Never", 2)});
  set_.Info().lessons.push_back(Lesson());
  set_.Info().lessons[0].filter = 1;
  set_.Info().lessons[1].saveslot = 1;
  set_.Info().lessons[0].saveslot = 0;
  m.BindProgressBlock(-1);
  PlayPoints_Set(0);
  m.EndLesson(1, 0);
  EXPECT_EQ(PlayPoints_Get(), 0u);
  EXPECT_EQ(m.GetLessonStatus(0), kLessonStatusCleared) << "the lesson's own mark is kept";
  EXPECT_EQ(m.ProgressBlock()[3071], 0) << "no summary";
}

// A slot that would reach the summaries, or a character past the block's,
// keeps no mark and writes nothing.
TEST_F(LessonStepsTest, StatusBytesStayInsideTheirArea) {
  CTutorialManager& m = Bind({Move("Mv_Never", 2)});
  for (auto [set, slot, kept] : {std::tuple{-1, 1021, true}, {-1, 1022, false}, {3, 1006, true}, {3, 1007, false},
                                 {60, 0, false}}) {
    Lesson().saveslot = slot;
    m.BindProgressBlock(set);
    m.SetLessonStatus(0, 1);
    EXPECT_EQ(m.GetLessonStatus(0), kept ? 1 : 0) << set << " " << slot;
  }
  EXPECT_EQ(m.ProgressBlock()[3070], 0);
  EXPECT_EQ(m.ProgressBlock()[4096 + 3 * 1024 + 1007], 0);
}

// A character's challenges: the cleared counts by category, the set's
// completion and the last character lesson of all.
TEST_F(LessonStepsTest, ACharactersLastChallengesPayTheSetAndTheWholeBonus) {
  CTutorialManager& m = Bind({Move("Mv_Never", 2)});
  set_.Info().lessons.push_back(Lesson());
  set_.Info().lessons[0].category = 4;
  set_.Info().lessons[1].category = 5;
  set_.Info().lessons[0].saveslot = 0;
  set_.Info().lessons[1].saveslot = 1;
  m.Reset(&set_, kLessonKindChallenge);
  m.BindProgressBlock(2);
  // Another character's block already holds 7 cleared lessons.
  m.ProgressBlock()[4096 + 1024 * 5 + 1023] = 7;
  m.characterLessonTotal = 9;
  PlayPoints_Set(0);
  m.SelectLessonTalk(0, 0);
  m.EndLesson(1, 0);
  EXPECT_EQ(PlayPoints_Get(), 150u) << "the category's first clear (index 0)";
  EXPECT_EQ(TutorialProgress_GetSummary(m, 2, 0), 1);
  m.SelectLessonTalk(0, 1);
  m.Round().end_handled = 0;
  m.EndLesson(1, 0);
  // Category index 1's first clear 200, the sum 9 is no multiple of ten, the
  // set complete 10,000, the sum reached the total 50,000.
  EXPECT_EQ(PlayPoints_Get(), 150u + 200u + 10000u + 50000u);
  EXPECT_EQ(m.ProgressBlock()[4096 + 1024 * 2 + 1023], 2);
  EXPECT_EQ(TutorialProgress_GetSummary(m, 2, 1), 1);
  EXPECT_EQ(TutorialProgress_GetSummary(m, 39, 0), 0) << "past the counted characters";
  PlayPoints_Set(0);
}

// The tutorial's achievements: each of filters 1 to 3 has its own (14, 15,
// 16), gained once every lesson of that filter is cleared.
TEST_F(LessonStepsTest, EachTutorialFilterClearedGainsItsAchievement) {
  CTutorialManager& m = Bind({Move("Mv_Never", 2)});
  for (int32_t i = 1; i < 4; ++i) set_.Info().lessons.push_back(Lesson());
  const int32_t filters[4] = {1, 1, 2, 3};
  for (int32_t i = 0; i < 4; ++i) {
    set_.Info().lessons[static_cast<size_t>(i)].filter = filters[i];
    set_.Info().lessons[static_cast<size_t>(i)].saveslot = i;
  }
  m.BindProgressBlock(-1);
  save::ClearGainedAchievements();
  struct Case {
    int32_t lesson;
    bool gained[3];  // 14, 15, 16 after it
  };
  const Case cases[] = {{0, {false, false, false}},
                        {1, {true, false, false}},
                        {2, {true, true, false}},
                        {3, {true, true, true}}};
  for (const Case& c : cases) {
    m.SelectLessonTalk(0, c.lesson);
    m.Round().end_handled = 0;
    m.EndLesson(1, 0);
    for (int32_t a = 0; a < 3; ++a) EXPECT_EQ(save::IsAchievementGained(14 + a), c.gained[a]) << c.lesson << " " << a;
    EXPECT_FALSE(save::IsAchievementGained(13)) << c.lesson;
  }
  // Held back by the save data, a clear again gains nothing.
  save::ClearGainedAchievements();
  save::sysdata::Get().achievement_suppressed = 1;
  m.SelectLessonTalk(0, 0);
  m.Round().end_handled = 0;
  m.EndLesson(1, 0);
  EXPECT_FALSE(save::IsAchievementGained(14));
  save::sysdata::Get().achievement_suppressed = 0;
  save::ClearGainedAchievements();
  PlayPoints_Set(0);
}

// A character's challenges: the cleared counts of categories 4, 5 and 6 over
// every character's block gain 11 past 9, 12 past 7 and 13 past 5 (none
// while the save data holds achievements back); a set whose highest
// category is 4 writes no count of category 5 or above.
TEST_F(LessonStepsTest, ChallengeCountsOverAllCharactersGainTheirAchievements) {
  struct Case {
    int32_t others[3];  // cleared counts of category indexes 0..2 in another block
    bool gained[3];     // 11, 12, 13
    bool held_back = false;
  };
  const Case cases[] = {{{8, 7, 5}, {false, false, false}},
                        {{9, 7, 5}, {true, false, false}},
                        {{8, 8, 5}, {false, true, false}},
                        {{8, 7, 6}, {false, false, true}},
                        {{9, 8, 6}, {false, false, false}, true}};
  for (const Case& c : cases) {
    save::sysdata::Get().achievement_suppressed = c.held_back ? 1 : 0;
    CTutorialManager& m = Bind({Move("Mv_Never", 2)});
    Lesson().category = 4;
    Lesson().saveslot = 0;
    m.Reset(&set_, kLessonKindChallenge);
    m.BindProgressBlock(2);
    std::fill(m.ProgressBlock(), m.ProgressBlock() + kProgressBlockBytes, 0);
    for (int32_t k = 0; k < 3; ++k) m.ProgressBlock()[4096 + 1024 * 5 + 1022 - k] = static_cast<uint8_t>(c.others[k]);
    // A set without category 5 leaves its bytes (here its slow mark) alone.
    m.ProgressBlock()[4096 + 1024 * 2 + 1011] = 77;
    save::ClearGainedAchievements();
    m.SelectLessonTalk(0, 0);
    m.EndLesson(1, 0);
    for (int32_t a = 0; a < 3; ++a)
      EXPECT_EQ(save::IsAchievementGained(11 + a), c.gained[a]) << c.others[0] << c.others[1] << c.others[2] << " " << a;
    EXPECT_EQ(TutorialProgress_GetSummary(m, 2, 0), 1);
    EXPECT_EQ(m.ProgressBlock()[4096 + 1024 * 2 + 1011], 77);
  }
  save::sysdata::Get().achievement_suppressed = 0;
  save::ClearGainedAchievements();
  PlayPoints_Set(0);
}

// The lesson's gauge rules, once a frame: the player's GRV gauge held at
// the lesson's blocks and the opponent's empty; the cycle placed by the
// round's start.
TEST_F(LessonStepsTest, TheGaugeRulesHoldTheGrvGauges) {
  CTutorialManager& m = Bind({Move("Mv_Never", 2)});
  Lesson().grvtype = 103;
  Lesson().hptype = 2;
  GrvGaugeState& grv = BtlState().GrvGaugeState;
  grv.gauge[0].Reset();
  grv.gauge[1].Reset();
  grv.gauge[1].AddValue(50000, false);
  for (int32_t frame = 0; frame < 3; ++frame) {
    grv.gauge[0].AddValue(20000, false);
    EXPECT_EQ(m.KeepLessonRules(), 1);
    EXPECT_EQ(grv.gauge[0].cells, 3) << frame;
    EXPECT_EQ(grv.gauge[1].cells, 0) << frame;
  }
  Lesson().grvtype = 0;
  Lesson().tsvalue = 50;
  grv.judge_period = 600;
  grv.judge_timer = 17;
  m.Round().round_started = 1;
  m.KeepLessonRules();
  EXPECT_EQ(grv.judge_timer, 300) << "half the cycle at the round's start";
  EXPECT_EQ(m.Round().round_started, 0);
  grv.judge_timer = 17;
  m.KeepLessonRules();
  EXPECT_EQ(grv.judge_timer, 17) << "only once";
  // Breaking the opponent's gauge (grvtype 3) lets the cycle end early
  // once neither side can win it.
  Lesson().grvtype = 3;
  grv.gauge[0].judge_result = 1;
  grv.gauge[1].judge_result = 3;
  m.KeepLessonRules();
  EXPECT_EQ(grv.judge_timer, 17);
  grv.gauge[0].judge_result = 2;
  grv.gauge[1].judge_result = 2;
  m.KeepLessonRules();
  EXPECT_EQ(grv.judge_timer, 599) << "the cycle ends on the next frame";
  EXPECT_EQ(grv.gauge[1].lock, 1) << "the broken gauge is held";
  // The player's gauge in its converted state (10) gets no blocks: it is
  // emptied, the cycle goes back to its start and does not end early.
  Lesson().grvtype = 103;
  grv.gauge[0].Reset();
  grv.gauge[0].AddValue(20000, false);
  grv.gauge[0].break_state = 10;
  grv.judge_timer = 17;
  m.KeepLessonRules();
  EXPECT_EQ(grv.gauge[0].cells, 0) << "converted: emptied";
  EXPECT_EQ(grv.judge_timer, 0) << "converted: the cycle at its start";
  grv.gauge[0].Reset();
  grv.gauge[1].Reset();
}

// The authoring choices restart the lesson with a copy of the lesson's list
// whose current set is emptied for the new frames.
TEST_F(LessonStepsTest, AnAuthoringChoiceCopiesTheLessonsListToFillAgain) {
  CTutorialManager& m = Bind({Move("Mv_Never", 2)});
  set_.ResizeLessonLists();
  set_.exampleLists[0].sets[0].Put(0, 0x0600);
  set_.exampleLists[0].sets[2].Put(0, 0x0500);
  m.Reset(&set_, kLessonKindTutorial);
  m.LoadAuthoringList(1);
  EXPECT_EQ(AuthoringList().sets[0].length, 0) << "the current set, ready for new frames";
  EXPECT_EQ(AuthoringList().sets[2].length, 1);
  EXPECT_EQ(m.Round().lesson_begun, 1);
  m.LoadAuthoringList(0);
  EXPECT_EQ(AuthoringList().sets[2].length, 0) << "the lesson has no opponent list";
  core::SceneEntryCode = 0;
}

}  // namespace
