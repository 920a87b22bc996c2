// The round flow: the finish sequence's decisions on the demo fighters (a
// knock-out that must hold six steps, double knock-outs, time-ups, win
// marks, the waits for the fighters, the fade, result motions, a reload in
// the middle of the finish), the round-result block, and a whole best-of-3
// match played from an input file to its result, twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle.h"
#include "battle/headless_hosts.h"
#include "battle/announcers.h"
#include "battle/battle_exit.h"
#include "battle/battle_finish.h"
#include "battle/battle_proc.h"
#include "battle/battle_result.h"
#include "battle/battle_round.h"
#include "battle/battle_start_setup.h"
#include "battle/battle_setup.h"
#include "battle/battle_start.h"
#include "battle/hits/chara_calls.h"
#include "battle/objects/chara_data.h"
#include "battle/cutin_blackout.h"
#include "battle/replay_recorder.h"
#include "battle/round_outcome.h"
#include "battle/presentation_queries.h"
#include "battle/records/round_timer.h"
#include "battle/score_bonus_list.h"
#include "battle/score_calc.h"
#include "battle/battle_words.h"
#include "battle/base/runner_input.h"
#include "battle/records/win_mark.h"
#include "core/mode_words.h"
#include "core/settings.h"
#include "support/demo_battle.h"
#include "battle/battle_state.h"
#include "support/use_host.h"

using namespace core;
using namespace battle;

namespace {

// Keeps the "normal_se" calls the finish makes.
class SoundLog : public HeadlessPresenter {
 public:
  void PlayNormalSe(int32_t number, int32_t first_param) override { calls.push_back({number, first_param}); }
  std::vector<std::pair<int32_t, int32_t>> calls;
};

// A score-attack run whose player is on `player_side`, with a versus
// challenger in: the words a challenger's hand-over reads.
void StartScoreAttackChallenge(int32_t player_side) {
  g_BtlSetting.SetMode(1, kSinglePlayScoreAttack);
  g_BtlSetting.SetMainSide(player_side);
  g_BtlSetting.remember_flag = 1;
  g_BtlSetting.remembered_kind = -1;
  BtlState().BtlMatchWords.versus_challenge = 1;
  BtlMatch_ClearHandOver();
}

// No challenge any more: side 0 main, nothing remembered, no hand-over.
void EndScoreAttackChallenge() {
  BtlState().BtlMatchWords.versus_challenge = 0;
  g_BtlSetting.SetMainSide(0);
  g_BtlSetting.remember_flag = 0;
  g_BtlSetting.remembered_kind = -1;
  BtlMatch_ClearHandOver();
}

class RoundFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_BtlSetting.SetMode(0, 0);
    ASSERT_TRUE(battle_.Start());
    test_support::UseHost(&battle::BtlHosts::presenter, &sounds_);
  }
  void TearDown() override {
    test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
    g_BtlSetting.SetMode(0, 0);
  }
  static void KnockOut(int32_t side, int32_t type = 1) { BtlState().PlayerData[side].ko_state[kKoStateType] = type; }
  // Ends the round for player 1: knocked out with this grade, or with grade
  // 0 the timer runs out with player 1 behind.
  static void EndRoundAgainstPlayerTwo(int32_t grade) {
    if (grade == 0) {
      BtlState().PlayerData[0].hp = 9000;
      BtlState().PlayerData[1].hp = 4000;
      RoundTimer_Get().expired = 1;
    } else {
      KnockOut(1, grade);
    }
  }
  // Finish steps until the state changes or `limit` steps ran; the steps.
  static int32_t StepsUntilStateLeaves(int32_t state, int32_t limit) {
    int32_t n = 0;
    while (BtlResult_Get().finish_state == state && n < limit) {
      BtlFinish_Update();
      ++n;
    }
    return n;
  }
  // Side 1 knocked out with its result move done: the finish runs through
  // the KO confirmation and the waits to the winner's state (201).
  static void KnockOutToWinnerState() {
    KnockOut(1);
    BtlState().PlayerData[1].round_move_flags |= kRoundMoveResultDone;
    for (int32_t i = 0; i < 6; ++i) BtlFinish_Update();
    StepsUntilStateLeaves(199, 2000);
    StepsUntilStateLeaves(2, 2000);
  }
  DemoBattle battle_;
  SoundLog sounds_;
};

TEST_F(RoundFlowTest, AKnockOutUndoneWithinFiveStepsNeverEndsTheRound) {
  KnockOut(1);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(BtlFinish_Update(), 0) << i;
  EXPECT_EQ(BtlResult_Get().confirm_counter, 5);
  BtlState().PlayerData[1].ko_state[kKoStateType] = 0;
  EXPECT_EQ(BtlFinish_Update(), 0);
  EXPECT_EQ(BtlResult_Get().confirm_counter, 0);
  EXPECT_EQ(BtlResult_Get().finish_state, 0);
  // Held for six steps, it ends the round on the sixth.
  KnockOut(1);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(BtlFinish_Update(), 0) << i;
  EXPECT_EQ(BtlFinish_Update(), 1);
  const BtlResultRecord& r = BtlResult_Get();
  EXPECT_EQ(r.finish_kind, kFinishKo);
  EXPECT_EQ(r.winner, 0);
  EXPECT_EQ(r.ko_grade, 1);
  EXPECT_EQ(r.perfect, 1);  // player 1 took no damage
  EXPECT_EQ(r.finish_state, 199);
  EXPECT_EQ(r.confirm_counter, 6);
  EXPECT_EQ(r.gauge_freeze, 255);
  EXPECT_EQ(Btl_GetWinMark().slots[0].wins, 1);
  EXPECT_EQ(Btl_GetWinMark().slots[0].kinds[0], 3);  // a perfect
  ASSERT_EQ(sounds_.calls.size(), 1u);
  EXPECT_EQ(sounds_.calls[0], std::make_pair(90, 1));
}

TEST_F(RoundFlowTest, DoubleKnockOutIsADrawWithMarkSixForBoth) {
  KnockOut(0);
  KnockOut(1);
  int32_t ended = 0;
  for (int32_t i = 0; i < 6; ++i) ended += BtlFinish_Update();
  EXPECT_EQ(ended, 1);
  const BtlResultRecord& r = BtlResult_Get();
  EXPECT_EQ(r.finish_kind, kFinishDoubleKo);
  EXPECT_EQ(r.winner, -1);
  EXPECT_EQ(r.perfect, 0);
  EXPECT_EQ(r.winner_chara, -1);
  EXPECT_EQ(Btl_GetAnnouncers().ko.variant, 2);
  for (int32_t side = 0; side < 2; ++side) {
    EXPECT_EQ(Btl_GetWinMark().slots[side].wins, 1) << side;
    EXPECT_EQ(Btl_GetWinMark().slots[side].kinds[0], 6) << side;
  }
  ASSERT_EQ(sounds_.calls.size(), 1u);
  EXPECT_EQ(sounds_.calls[0], std::make_pair(91, 2));
  // Both one win short, a double KO decides the match as a draw: variant 3,
  // no mark for either side, the match ends without a winner.
  BtlResult_Reset();
  EXPECT_TRUE(BtlRound_DrawEndsMatch());
  for (int32_t i = 0; i < 6; ++i) BtlFinish_Update();
  EXPECT_EQ(Btl_GetAnnouncers().ko.variant, 3);
  EXPECT_EQ(Btl_GetWinMark().slots[0].wins, 1);
  EXPECT_EQ(BtlResult_Get().result_flag, 1);
  EXPECT_EQ(BtlResult_Get().result_code, kResultNoDecision);
  EXPECT_EQ(BtlRound_GetNextAction(), kNextMatchOver);
  g_BtlSetting.game_mode = 1;
  EXPECT_EQ(BtlRound_GetNextAction(), kNextMatchOverNoWinner);
  // A player who took over a side of the replay plays the round again: the
  // match is not over. Only watched, the replay ends as the match did.
  BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
  BtlState().TrainingRec.second_buffer_active = 1;
  EXPECT_EQ(BtlRound_GetNextAction(), kNextRound);
  BtlState().TrainingRec.second_buffer_active = 0;
  EXPECT_EQ(BtlRound_GetNextAction(), kNextMatchOverNoWinner);
  BtlState().BtlSessionWords.replay_mode = 0;
}

// The winners' result motions wait for every winner to be free to move. A
// team side's fighters are held to that as well, once all of them are on
// the ground: one still in its hit reaction keeps the motions back.
TEST_F(RoundFlowTest, ATeamWinnerInItsHitReactionHoldsTheResultMotionsBack) {
  KnockOut(1);
  BtlResult_Get().winner = 0;
  BtlState().BtlPcInfo[0].tag = 1;
  PLAYER_DATA& winner = BtlState().PlayerData[0];
  winner.hit_stop = 5;
  EXPECT_EQ(BtlRound_StartResultMotions(), 0);
  winner.hit_stop = 0;
  EXPECT_GT(BtlRound_StartResultMotions(), 0);
  BtlState().BtlPcInfo[0].tag = 0;
}

TEST_F(RoundFlowTest, TimeUpGoesToTheBetterLifeAndATieToNobody) {
  struct Case {
    const char* name;
    int32_t hp0, hp1, winner, perfect;
  } cases[] = {
      {"equal life: nobody, never perfect", 10000, 10000, -1, 0},
      {"player 2 ahead", 4000, 9000, 1, 0},
      {"player 1 ahead", 9000, 4000, 0, 0},
  };
  for (const Case& c : cases) {
    BtlResult_Reset();
    Btl_GetWinMark().Reset(BtlState());
    BtlState().PlayerData[0].hp = c.hp0;
    BtlState().PlayerData[1].hp = c.hp1;
    RoundTimer_Get().expired = 1;
    for (int32_t i = 0; i < 6; ++i) BtlFinish_Update();
    const BtlResultRecord& r = BtlResult_Get();
    EXPECT_EQ(r.finish_kind, kFinishTimeUp) << c.name;
    EXPECT_EQ(r.winner, c.winner) << c.name;
    EXPECT_EQ(r.perfect, c.perfect) << c.name;
    if (c.winner >= 0) {
      EXPECT_EQ(Btl_GetWinMark().slots[c.winner].kinds[0], 4) << c.name;
      EXPECT_EQ(r.winner_life_percent, (c.winner == 0 ? c.hp0 : c.hp1) / 100) << c.name;
    }
  }
  EXPECT_EQ(sounds_.calls.back(), std::make_pair(95, 3));
  // Training plays on: the clock starts over and nothing ends.
  BtlResult_Reset();
  g_BtlSetting.game_mode = 3;
  RoundTimer_SetSetting(1);
  RoundTimer_Get().expired = 1;
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(BtlFinish_Update(), 0);
  EXPECT_FALSE(RoundTimer_IsExpired());
  EXPECT_EQ(RoundTimer_Get().framesLeft, 4799);
  EXPECT_EQ(BtlResult_Get().finish_state, 0);
}

// A time-attack run is timed by the frames its rounds run freely; the
// stage's end moves that time into the side's stage times and total, which
// the result screen and the play points read as the run's clear time.
TEST_F(RoundFlowTest, ATimeAttackRoundCountsItsStageTimeWhileItRunsFreely) {
  struct Case {
    const char* name;
    int32_t kind;
    uint8_t hold;
    int32_t counted;
  } cases[] = {
      {"time attack", kSinglePlayTimeAttack, 0, 10},
      {"time attack with the clock held", kSinglePlayTimeAttack, 1, 0},
      {"score attack", kSinglePlayScoreAttack, 0, 0},
  };
  BtlState().BtlStateWords.round_call_state = 0;
  ASSERT_EQ(Btl_IsRunningFree(), 1);
  for (const Case& c : cases) {
    g_BtlSetting.SetMode(0, c.kind);
    for (CBtlPcInfo& info : BtlState().BtlPcInfo) info.stage_time = StageValues{};
    RoundTimer_Get().timerHold = c.hold;
    for (int32_t i = 0; i < 10; ++i) BtlRound_Update(1);
    EXPECT_EQ(BtlState().BtlPcInfo[0].stage_time.current, c.counted) << c.name;
    EXPECT_EQ(BtlState().BtlPcInfo[1].stage_time.current, c.counted) << c.name;
  }
  RoundTimer_Get().timerHold = 0;
  g_BtlSetting.SetMode(0, kSinglePlayTimeAttack);
  CBtlPcInfo& info = BtlState().BtlPcInfo[0];
  info.stage_time = StageValues{};
  for (int32_t i = 0; i < 25; ++i) BtlRound_Update(1);
  info.AddRoundTime(0);
  EXPECT_EQ(info.stage_time.total, 25);
  EXPECT_EQ(info.stage_time.current, 0);
  EXPECT_EQ(info.ClearTime(), 25);
}

TEST_F(RoundFlowTest, WinMarksByHowTheRoundWasWon) {
  struct Case {
    const char* name;
    int32_t finish_kind, perfect, loser_ko_type, mark;
  } cases[] = {
      {"knock-out", kFinishKo, 0, 1, 1},
      {"perfect knock-out", kFinishKo, 1, 1, 3},
      {"special knock-out of the loser", kFinishKo, 0, 2, 2},
      {"time up", kFinishTimeUp, 0, 0, 4},
      {"flagged end", kFinishFlagged, 0, 0, 1},
  };
  for (const Case& c : cases) {
    Btl_GetWinMark().Reset(BtlState());
    BtlResult_Reset();
    BtlResultRecord& r = BtlResult_Get();
    r.finish_kind = c.finish_kind;
    r.winner = 0;
    r.perfect = c.perfect;
    BtlState().PlayerData[1].ko_state[kKoStateType] = c.loser_ko_type;
    EXPECT_EQ(BtlRound_RecordWinMarks(), 1);
    EXPECT_EQ(Btl_GetWinMark().slots[0].kinds[0], c.mark) << c.name;
    EXPECT_EQ(r.side_wins[0], 1) << c.name;
    EXPECT_EQ(r.side_wins[1], 0) << c.name;
  }
  // At most ten marks: an eleventh win leaves the count at ten.
  Btl_SetRoundsToWin(99);
  Btl_GetWinMark().Reset(BtlState());
  BtlResultRecord& r = BtlResult_Get();
  r.finish_kind = kFinishKo;
  r.winner = 0;
  for (int32_t i = 0; i < 11; ++i) BtlRound_RecordWinMarks();
  EXPECT_EQ(Btl_GetWinMark().slots[0].wins, 10);
  EXPECT_EQ(r.side_wins[0], 10);
  Btl_SetRoundsToWin(2);
  // Training's rounds leave no mark.
  g_BtlSetting.game_mode = 3;
  Btl_GetWinMark().Reset(BtlState());
  BtlRound_RecordWinMarks();
  EXPECT_EQ(Btl_GetWinMark().slots[0].wins, 0);
}

// A knock-out of grade 2 (a special finish) shows the special-finish overlay
// until its last picture; an ordinary knock-out does not.
TEST_F(RoundFlowTest, ASpecialFinishShowsItsOverlayOnce) {
  const std::vector<uint8_t> start = battle_.Save();
  for (const int32_t ko_type : {1, 2}) {
    ASSERT_TRUE(battle_.Load(start));
    KnockOut(1, ko_type);
    for (int32_t i = 0; i < 6; ++i) BtlFinish_Update();
    ASSERT_EQ(BtlResult_Get().finish_state, 199) << ko_type;
    EXPECT_EQ(BtlResult_Get().ko_grade, ko_type);
    EXPECT_EQ(BtlState().BtlCutIn.finish_visible, ko_type == 2 ? 1 : 0) << ko_type;
  }
  int32_t shown = 0;
  while (BtlState().BtlCutIn.finish_visible != 0 && shown < 1000) {
    BtlCutIn_Update();
    ++shown;
  }
  EXPECT_EQ(shown, kSpecialFinishFrames);
}

TEST_F(RoundFlowTest, SettleAndResultMotionWaitsGiveUp) {
  // Player 2 is knocked out without its script ever ending its round: the
  // settle state waits out its 10 frames, then gives up 960 frames later.
  KnockOut(1);
  for (int32_t i = 0; i < 6; ++i) BtlFinish_Update();
  ASSERT_EQ(BtlResult_Get().finish_state, 199);
  EXPECT_EQ(StepsUntilStateLeaves(199, 5000), 10 + 960);
  EXPECT_EQ(BtlResult_Get().finish_state, 2);
  // The winner's result pose is a move of its own ("Mv_Win"), which these
  // finish steps alone never play out: state 2 gives up 480 frames past its
  // wait.
  EXPECT_EQ(StepsUntilStateLeaves(2, 5000), 481);
  EXPECT_FALSE(BtlRound_ResultPoseDone(&BtlState().PlayerData[0]));
  EXPECT_EQ(BtlResult_Get().finish_state, 201);
}

TEST_F(RoundFlowTest, FadeOfLengthZeroCoversAtOnce) {
  BtlFade_Start(0, 0xFF000000u);
  EXPECT_FALSE(BtlFade_IsDone());
  BtlFade_Step();
  EXPECT_EQ(BtlResult_Get().fade_alpha, 255);
  EXPECT_TRUE(BtlFade_IsDone());
  BtlFade_Start(30, 0xFF000000u);
  for (int32_t i = 0; i < 15; ++i) BtlFade_Step();
  EXPECT_EQ(BtlResult_Get().fade_alpha, 127);
  for (int32_t i = 0; i < 15; ++i) BtlFade_Step();
  EXPECT_EQ(BtlResult_Get().fade_alpha, 255);
  // The banner's scale and value end at exactly 1.0 and 1000.
  BtlBanner_Start();
  int32_t steps = 0;
  while (BtlBanner_Step() != 0 && steps < 1000) ++steps;
  EXPECT_EQ(BtlResult_Get().banner_scale, 1.0f);
  EXPECT_EQ(BtlResult_Get().banner_value, 1000);
}

TEST_F(RoundFlowTest, BlockIs176BytesWithTheBannerScaleLittleEndian) {
  BtlResultRecord& r = BtlResult_Get();
  r.finish_state = 201;
  r.winner = 1;
  r.fade_colour = 0xFF000000u;
  r.side_wins[1] = 2;
  r.banner_scale = 1.0f;
  r.banner_value = 1000;
  std::vector<uint8_t> block(kBtlResultImageSize);
  ASSERT_EQ(BtlResult_SaveState(block.data()), 176);
  EXPECT_EQ(block[43], 201);  // finish state at 40
  EXPECT_EQ(block[96], 0xFF);  // fade colour at 96
  EXPECT_EQ(block[143], 2);   // side 1's round wins at 140
  EXPECT_EQ(block[171], 0x3F);  // 1.0f = 0000803F as it lies in memory
  EXPECT_EQ(block[170], 0x80);
  const BtlResultRecord saved = r;
  BtlResult_Reset();
  ASSERT_EQ(BtlResult_LoadState(block.data()), 176);
  EXPECT_EQ(r.finish_state, 201);
  EXPECT_EQ(r.winner, 1);
  EXPECT_EQ(r.fade_colour, saved.fade_colour);
  EXPECT_EQ(r.banner_scale, 1.0f);
  EXPECT_EQ(r.banner_value, 1000);
  // A damaged winner word is nobody.
  block[11] = 7;
  BtlResult_LoadState(block.data());
  EXPECT_EQ(r.winner, -1);
  std::vector<uint8_t> announcers(kBtlAnnouncersImageSize);
  EXPECT_EQ(BtlAnnounce_SaveState(announcers.data()), 140);
}

// Saved in state 201 after its one-time work and loaded later, the round
// adds its score bonuses once.
TEST_F(RoundFlowTest, ReloadAfterTheWinnerStateAddsTheBonusesOnce) {
  KnockOutToWinnerState();
  ASSERT_EQ(BtlResult_Get().finish_state, 201);
  BtlFinish_Update();
  ASSERT_EQ(BtlResult_Get().once_flag, 0);
  const std::vector<uint8_t> image = battle_.Save();
  const int32_t life_bonus = BtlState().BtlPcInfo[0].round_bonus[0];
  EXPECT_EQ(life_bonus, 20000);
  for (int32_t i = 0; i < 5; ++i) BtlFinish_Update();
  ASSERT_TRUE(battle_.Load(image));
  for (int32_t i = 0; i < 5; ++i) BtlFinish_Update();
  EXPECT_EQ(BtlState().BtlPcInfo[0].round_bonus[0], life_bonus);
  EXPECT_EQ(BtlState().BtlPcInfo[0].round_bonus[4], 100000);  // the perfect, once
}

// A survival win carries the winner's life (with the round's bonuses) and
// its gauge into the main side's information; another mode carries nothing.
TEST_F(RoundFlowTest, SurvivalWinCarriesLifeAndGauge) {
  const std::vector<uint8_t> start = battle_.Save();
  for (const int32_t kind : {kSinglePlayNormal, kSinglePlaySurvival}) {
    ASSERT_TRUE(battle_.Load(start));
    g_BtlSetting.SetMode(0, kind);
    BtlState().BtlPcInfo[0].carried_life = BtlState().BtlPcInfo[0].carried_sp = -7;
    BtlState().PlayerData[0].hp = 1000;
    BtlState().PlayerData[0].sp_gauge.value = 4321;
    KnockOutToWinnerState();
    ASSERT_EQ(BtlResult_Get().finish_state, 201);
    BtlFinish_Update();
    const int32_t life_max = Chara_GetLifeMax(&BtlState().PlayerData[0]);
    if (kind == kSinglePlayNormal) {
      EXPECT_EQ(BtlState().BtlPcInfo[0].carried_life, -7);
      EXPECT_EQ(BtlState().BtlPcInfo[0].carried_sp, -7);
      continue;
    }
    // The seconds left add up to a fifth of the life.
    EXPECT_GT(BtlState().BtlPcInfo[0].carried_life, 1000);
    EXPECT_LE(BtlState().BtlPcInfo[0].carried_life, 1000 + life_max / 5);
    EXPECT_EQ(BtlState().BtlPcInfo[0].carried_sp, BtlState().PlayerData[0].sp_gauge.value);
  }
}

// A survival battle starts the main side's fighter from what it carried out
// of the last one, once; other modes leave the fighter as set up.
TEST_F(RoundFlowTest, SurvivalCarryOverStartsTheNextBattleOnce) {
  const std::vector<uint8_t> start = battle_.Save();
  for (const int32_t kind : {kSinglePlayNormal, kSinglePlaySurvival}) {
    ASSERT_TRUE(battle_.Load(start));
    g_BtlSetting.SetMode(0, kind);
    const int32_t full = BtlState().PlayerData[0].hp;
    BtlState().BtlPcInfo[0].carried_life = 1234;
    BtlState().BtlPcInfo[0].carried_sp = 500;
    BtlStart_Setup(false);
    if (kind == kSinglePlayNormal) {
      EXPECT_EQ(BtlState().PlayerData[0].hp, full);
      EXPECT_EQ(BtlState().BtlPcInfo[0].carried_life, 1234);
      continue;
    }
    EXPECT_EQ(BtlState().PlayerData[0].hp, 1234);
    EXPECT_EQ(BtlState().PlayerData[0].sp_gauge.value, 500);
    EXPECT_EQ(BtlState().BtlPcInfo[0].carried_life, 0);
    EXPECT_EQ(BtlState().BtlPcInfo[0].carried_sp, 0);
    // Used up: a second round of the same battle starts at full life.
    BtlState().PlayerData[0].hp = full;
    BtlStart_Setup(false);
    EXPECT_EQ(BtlState().PlayerData[0].hp, full);
  }
  // More life than the fighter can hold is cut to its maximum.
  ASSERT_TRUE(battle_.Load(start));
  g_BtlSetting.SetMode(0, kSinglePlaySurvival);
  BtlState().BtlPcInfo[0].carried_life = 99999999;
  BtlStart_Setup(false);
  EXPECT_EQ(BtlState().PlayerData[0].hp, Chara_GetLifeMax(&BtlState().PlayerData[0]));
}

// A won score-attack round that does not end the match lists its bonuses in
// the stage-result state, adds their total to the winner's score once, and
// moves on once the list is done; a skip hides the list and goes on at once.
TEST_F(RoundFlowTest, ScoreAttackRoundListsItsBonusesAndAddsTheirTotalOnce) {
  const std::vector<uint8_t> start = battle_.Save();
  for (const bool skip : {false, true}) {
    ASSERT_TRUE(battle_.Load(start));
    g_BtlSetting.SetMode(0, kSinglePlayScoreAttack);
    Btl_SetRoundsToWin(2);
    KnockOutToWinnerState();
    StepsUntilStateLeaves(201, 2000);
    ASSERT_EQ(BtlResult_Get().finish_state, 203);
    ASSERT_EQ(BtlResult_Get().result_flag, 0);
    EXPECT_TRUE(ScoreBonus_Applies());
    const int64_t total = ScoreBonus_Total(BtlState().BtlPcInfo[0].round_bonus);
    ASSERT_GT(total, 0);
    const int64_t before = BtlState().BtlPcInfo[0].bonus_score;
    if (skip) BtlResult_Get().skip_flag = 1;
    BtlFinish_Update();
    EXPECT_EQ(BtlState().BtlPcInfo[0].bonus_score, before + total) << skip;
    if (skip) {
      EXPECT_EQ(ScoreBonus_Get().rowsActive, 0);
      EXPECT_EQ(BtlResult_Get().finish_state, 208);
      EXPECT_EQ(BtlResult_Get().wait, 0);
      continue;
    }
    EXPECT_EQ(ScoreBonus_Get().rowsActive, 1);
    EXPECT_EQ(ScoreBonus_Get().rows[0].kind, 1);
    const int32_t steps = StepsUntilStateLeaves(203, 1000);
    EXPECT_EQ(steps, 300);
    EXPECT_EQ(BtlResult_Get().finish_state, 208);
    EXPECT_EQ(BtlResult_Get().wait, 120);
    EXPECT_EQ(BtlState().BtlPcInfo[0].bonus_score, before + total) << "added once";
    // A row's sound each time a bonus or the total shows.
    EXPECT_GE(std::count(sounds_.calls.begin(), sounds_.calls.end(), std::make_pair(152, 0)), 5);
  }
}

// The stage-result state waits on the bonus rows, so an image taken half-way
// through the list resumes it where it was; a damaged row count is refused.
TEST_F(RoundFlowTest, AReloadHalfWayThroughTheBonusRowsResumesThem) {
  g_BtlSetting.SetMode(0, kSinglePlayScoreAttack);
  Btl_SetRoundsToWin(2);
  KnockOutToWinnerState();
  StepsUntilStateLeaves(201, 2000);
  ASSERT_EQ(BtlResult_Get().finish_state, 203);
  for (int32_t i = 0; i < 100; ++i) BtlFinish_Update();
  const std::vector<uint8_t> image = battle_.Save();
  const int32_t bonus_frames = ScoreBonus_Get().rowFrames;
  const int32_t straight = StepsUntilStateLeaves(203, 1000);
  ASSERT_TRUE(battle_.Load(image));
  EXPECT_EQ(ScoreBonus_Get().rowFrames, bonus_frames);
  EXPECT_EQ(ScoreBonus_Get().rowsActive, 1);
  EXPECT_EQ(StepsUntilStateLeaves(203, 1000), straight);

  std::vector<uint8_t> block(kScoreBonusImageSize);
  ASSERT_EQ(ScoreBonus_SaveState(block.data()), kScoreBonusImageSize);
  block[15] = 11;  // an eleventh row
  EXPECT_EQ(ScoreBonus_CheckState(block.data(), block.size()), 0);
  EXPECT_EQ(ScoreBonus_LoadState(block.data()), 0);
  EXPECT_EQ(ScoreBonus_CheckState(block.data(), 175), 0);
}

TEST_F(RoundFlowTest, ScoreBonusRowsApplyOnlyToAnUndecidedScoreAttackWin) {
  struct Case {
    const char* name;
    int32_t kind, winner, result_flag;
    bool applies;
  } cases[] = {
      {"score attack win", kSinglePlayScoreAttack, 0, 0, true},
      {"side 1 wins", kSinglePlayScoreAttack, 1, 0, true},
      {"no winner", kSinglePlayScoreAttack, -1, 0, false},
      {"the match is decided", kSinglePlayScoreAttack, 0, 1, false},
      {"arcade", kSinglePlayNormal, 0, 0, false},
  };
  for (const Case& c : cases) {
    g_BtlSetting.SetMode(0, c.kind);
    BtlResultRecord& r = BtlResult_Get();
    r.winner = c.winner;
    r.result_flag = c.result_flag;
    EXPECT_EQ(ScoreBonus_Applies(), c.applies) << c.name;
    EXPECT_EQ(BuildStageResultList(), c.applies ? 1 : 0) << c.name;
    EXPECT_EQ(ScoreBonus_Get().rowsDone, c.applies ? 0 : 1) << c.name;
  }
  BtlResult_Reset();
}

// The match's four result counters: a round's winner counts a win on time
// in its own counter, a special finish (grade 2) and an EX special finish
// (grade 3) each in theirs; the loser counts nothing, and a new match
// starts them from nothing.
TEST_F(RoundFlowTest, TheRoundEndCountsTheMatchsFourResultCounters) {
  g_BtlSetting.demo_battle = 0;
  struct Case {
    const char* name;
    int32_t grade;  // 0: the timer runs out with player 1 ahead
    int32_t perfect, timeup, special, ex;
  } cases[] = {
      {"knock-out", 1, 1, 0, 0, 0},
      {"special finish", 2, 1, 0, 1, 0},
      {"EX special finish", 3, 1, 0, 0, 1},
      {"time up", 0, 0, 1, 0, 0},  // last: it leaves the winner short of full life
  };
  for (const Case& c : cases) {
    BtlResult_Reset();
    for (CBtlPcInfo& info : BtlState().BtlPcInfo) info.ClearMatchCounters();
    EndRoundAgainstPlayerTwo(c.grade);
    for (int32_t i = 0; i < 6; ++i) BtlRound_Update(1);
    RoundTimer_Get().expired = 0;
    BtlState().PlayerData[1].ko_state[kKoStateType] = 0;
    const CBtlPcInfo& winner = BtlState().BtlPcInfo[0];
    ASSERT_EQ(BtlResult_Get().winner, 0) << c.name;
    EXPECT_EQ(winner.perfect_wins, c.perfect) << c.name;
    EXPECT_EQ(winner.timeup_wins, c.timeup) << c.name;
    EXPECT_EQ(winner.special_finishes, c.special) << c.name;
    EXPECT_EQ(winner.ex_special_finishes, c.ex) << c.name;
    const CBtlPcInfo& loser = BtlState().BtlPcInfo[1];
    EXPECT_EQ(loser.perfect_wins + loser.timeup_wins + loser.special_finishes + loser.ex_special_finishes, 0) << c.name;
    // The counters go into the side's block of the state image.
    std::vector<uint8_t> image(CBtlPcInfo::kImageSize);
    winner.SaveState(image.data());
    CBtlPcInfo back;
    back.LoadState(image.data());
    EXPECT_EQ(back.timeup_wins, c.timeup) << c.name;
    EXPECT_EQ(back.ex_special_finishes, c.ex) << c.name;
  }
  BtlStart_Setup(false);
  EXPECT_EQ(BtlState().BtlPcInfo[0].ex_special_finishes, 0) << "a new match counts from nothing";
  BtlResult_Reset();
}

// The round bonus's finish entry goes by the knock-out's grade: 20,000 for
// a special finish (grade 2), 50,000 for an EX special finish (grade 3), and
// nothing for a plain knock-out or a round won on time, whose finish kind
// (2) reads like a grade but is none.
TEST_F(RoundFlowTest, OnlyASpecialKnockOutEarnsTheFinishBonus) {
  const std::vector<uint8_t> start = battle_.Save();
  struct Case {
    const char* name;
    int32_t grade;  // 0: the timer runs out with player 1 ahead
    int32_t finish_bonus;
  } cases[] = {
      {"knock-out", 1, 0},
      {"special finish", 2, 20000},
      {"EX special finish", 3, 50000},
      {"time up", 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(battle_.Load(start));
    g_BtlSetting.SetMode(0, kSinglePlayScoreAttack);
    Btl_SetRoundsToWin(2);
    EndRoundAgainstPlayerTwo(c.grade);
    for (PLAYER_DATA& f : BtlState().PlayerData) f.round_move_flags |= kRoundMoveResultDone;
    const int32_t* bonus = BtlState().BtlPcInfo[0].round_bonus;
    for (int32_t i = 0; i < 3000 && bonus[kRoundBonusLife] == 0; ++i) BtlFinish_Update();
    RoundTimer_Get().expired = 0;
    ASSERT_EQ(BtlResult_Get().winner, 0) << c.name;
    ASSERT_NE(bonus[kRoundBonusLife], 0) << c.name << ": the bonuses were never added";
    EXPECT_EQ(BtlResult_Get().finish_kind, c.grade == 0 ? kFinishTimeUp : kFinishKo) << c.name;
    EXPECT_EQ(bonus[kRoundBonusFinish], c.finish_bonus) << c.name;
  }
  ASSERT_TRUE(battle_.Load(start));
  BtlResult_Reset();
}

// The round's end counts a perfect and a special finish into the winner's
// record, outside a demo.
TEST_F(RoundFlowTest, RoundEndCountsPerfectsAndSpecialFinishes) {
  g_BtlSetting.demo_battle = 0;
  const int32_t perfects = BtlState().BtlPcInfo[0].perfect_wins, specials = BtlState().BtlPcInfo[0].special_finishes;
  BtlRound_TakeRoundEnds();
  KnockOut(1, 2);
  for (int32_t i = 0; i < 6; ++i) BtlRound_Update(1);
  ASSERT_EQ(BtlResult_Get().ko_grade, 2);
  EXPECT_EQ(BtlState().BtlPcInfo[0].perfect_wins, perfects + 1);
  EXPECT_EQ(BtlState().BtlPcInfo[0].special_finishes, specials + 1);
  EXPECT_EQ(BtlState().BtlPcInfo[1].perfect_wins, 0);
  for (int32_t i = 0; i < 20; ++i) BtlRound_Update(1);
  EXPECT_EQ(BtlState().BtlPcInfo[0].special_finishes, specials + 1) << "once per round";
  // The round's end waits once for the save data's bookkeeping above the
  // battle, with what it reads: both sides a human's, their route stage.
  EXPECT_EQ(BtlRound_TakeRoundEnds(), 1);
  EXPECT_EQ(BtlRound_TakeRoundEnds(), 0);
  EXPECT_EQ(BtlResult_Get().in_use[0], 1);
  EXPECT_EQ(BtlResult_Get().in_use[1], 1);
}

// A versus session's decided match: the last-match records, the winner's
// run of wins and the rating shown counting up once the match is recorded.
TEST_F(RoundFlowTest, AVersusSessionMatchWritesTheLastMatchAndCountsTheRating) {
  const std::vector<uint8_t> start = battle_.Save();
  // The offline versus records are not in the image; they are put back.
  struct Versus {
    int32_t played, won, drawn, streak, best;
  } kept[2];
  for (int32_t side = 0; side < 2; ++side) {
    const CBtlPcInfo& info = BtlState().BtlPcInfo[side];
    kept[side] = {info.vs_played, info.vs_won, info.vs_drawn, info.vs_streak, info.vs_best_streak};
  }
  const int32_t clock[6] = {2026, 3, 4, 5, 6, 7};
  BtlRound_SetLastMatchClock(clock);
  BtlState().BtlMatchWords.versus_challenge = 1;
  g_BtlSetting.demo_battle = 0;
  for (const bool draw : {false, true}) {
    ASSERT_TRUE(battle_.Load(start));
    // Each pass is a battle of its own: the records take its match afresh.
    BtlMatch_ClearHandOver();
    g_BtlSetting.game_mode = 1;
    Btl_SetRoundsToWin(1);
    Btl_GetWinMark().Reset(BtlState());
    Btl_GetWinMark().Update(BtlState());
    BtlRound_SetDisplayPhase(0);
    BtlState().BtlPcInfo[0].best_counter = 0;
    BtlState().BtlPcInfo[0].best_count = 0;
    BtlState().BtlPcInfo[1].best_counter = 3;
    BtlState().BtlSideRating[0].points = 1500;
    BtlState().BtlSideRating[1].points = 1200;
    BtlState().BtlLastMatch[1].opponent_word = -1;
    KnockOut(1);
    if (draw) KnockOut(0);
    bool counting = false;
    for (int32_t i = 0; i < 300; ++i) {
      BtlRound_Update(1);
      // The records take the decided match after the step, as the frame
      // does: the match end's records outside the state image are the take's.
      BtlMatch_TakeHandOver(nullptr);
      if (BtlResult_Get().frames_in_finish == 200) counting = BtlState().BtlSideRating[0].shown_points > 0;
    }
    EXPECT_EQ(BtlRound_GetDisplayPhase(), 2) << draw;
    EXPECT_STREQ(BtlState().BtlLastMatch[0].date, "20260304050607");
    EXPECT_EQ(BtlState().BtlLastMatch[0].result, draw ? 2 : 0);
    EXPECT_EQ(BtlState().BtlLastMatch[1].result, draw ? 2 : 1);
    // A won match moves the rank points first (both below grade 6: the
    // winner gains 12,000, the loser a fifth of it); a draw moves nothing.
    EXPECT_EQ(BtlState().BtlLastMatch[0].own_points, draw ? 1500 : 13500);
    EXPECT_EQ(BtlState().BtlLastMatch[0].opponent_points, draw ? 1200 : 3600);
    EXPECT_EQ(BtlState().BtlLastMatch[1].opponent_points, -1);
    if (draw) continue;
    EXPECT_EQ(BtlState().BtlPcInfo[0].best_counter, 1);
    EXPECT_EQ(BtlState().BtlPcInfo[0].best_count, 1);
    EXPECT_EQ(BtlState().BtlPcInfo[1].best_counter, 0);
    EXPECT_TRUE(counting);
    EXPECT_EQ(BtlState().BtlSideRating[0].delta, 12000);
    EXPECT_EQ(BtlState().BtlSideRating[1].delta, 2400);
    EXPECT_EQ(BtlState().BtlSideRating[0].shown_points, 13500);
    EXPECT_EQ(BtlState().BtlSideRating[1].shown_points, 3600);
  }
  BtlState().BtlMatchWords.versus_challenge = 0;
  for (int32_t side = 0; side < 2; ++side) {
    CBtlPcInfo& info = BtlState().BtlPcInfo[side];
    info.vs_played = kept[side].played;
    info.vs_won = kept[side].won;
    info.vs_drawn = kept[side].drawn;
    info.vs_streak = kept[side].streak;
    info.vs_best_streak = kept[side].best;
  }
  BtlRound_SetLastMatchClock(nullptr);
  Btl_SetRoundsToWin(2);
  for (BtlSideRating& rating : BtlState().BtlSideRating) rating = BtlSideRating{};
  for (BtlLastMatch& m : BtlState().BtlLastMatch) m = BtlLastMatch{};
}

TEST(RoundFlowRules, ModeRecordByTheSinglePlayKind) {
  g_BtlSetting.SetMainSide(1);
  const struct {
    int32_t kind, record;
  } cases[] = {{kSinglePlayScoreAttack, 0}, {kSinglePlayTimeAttack, 1}, {kSinglePlaySurvival, 2},
               {kSinglePlayNormal, -1}, {kSinglePlayNone, -1}};
  for (const auto& c : cases) {
    g_BtlSetting.SetMode(1, c.kind);
    EXPECT_EQ(BtlRound_ComputeModeRecord(), c.record) << c.kind;
  }
  g_BtlSetting.SetMainSide(0);
  g_BtlSetting.SetMode(0, 0);
}

TEST(RoundFlowRules, MatchupWeightIsTheRoundDifferenceWithinOneToTen) {
  EXPECT_EQ(BtlRound_MatchupWeight(2, 1), 1);
  EXPECT_EQ(BtlRound_MatchupWeight(2, 0), 2);
  EXPECT_EQ(BtlRound_MatchupWeight(1, 1), 1);
  EXPECT_EQ(BtlRound_MatchupWeight(15, 0), 10);
}

// The arcade-style training's round hand-over restarts the marks and sets
// the main side's clock to the round timer's seconds less one.
TEST_F(RoundFlowTest, TrainingAcHandOverRestartsMarksAndTheSideTimer) {
  g_BtlSetting.SetMode(0, kSinglePlayTrainingAC);
  BtlState().BtlPcInfo[0].timer.totalFrames = 100000;
  BtlState().BtlPcInfo[0].timer.framesLeft = 7;
  KnockOut(1);
  BtlState().PlayerData[1].round_move_flags |= kRoundMoveResultDone;
  for (int32_t i = 0; i < 6; ++i) BtlFinish_Update();
  for (int32_t n = 0; n < 4000 && BtlResult_Get().finish_state != 200; ++n) BtlFinish_Update();
  ASSERT_EQ(BtlResult_Get().finish_state, 200);
  EXPECT_EQ(Btl_GetWinMark().slots[0].wins, 0);
  EXPECT_EQ(BtlState().BtlPcInfo[0].timer.framesLeft, (RoundTimer_GetSeconds(false) - 1) * 60);
}

// A versus session ends (result code 2) when the winner's run of match wins
// reaches the settings' win limit.
TEST_F(RoundFlowTest, AVersusSessionEndsAtTheWinLimit) {
  const BattleSettings kept = GetSystemSettings().Battle;
  struct Case {
    int32_t setting, run, code;
  } cases[] = {
      // Setting 1 is the one-match session: every decided match ends it.
      {0, 50, kResultGoesOn}, {1, 0, kResultSessionEnd}, {2, 1, kResultGoesOn},
      {2, 2, kResultSessionEnd}, {3, 4, kResultSessionEnd}, {4, 6, kResultGoesOn},
      {5, 9, kResultSessionEnd},
  };
  g_BtlSetting.game_mode = 1;
  Btl_SetRoundsToWin(1);
  for (const Case& c : cases) {
    GetSystemSettings().Battle.VsWinLimit = c.setting;
    Btl_GetWinMark().Reset(BtlState());
    Btl_GetWinMark().Update(BtlState());
    BtlState().BtlPcInfo[0].best_counter = c.run;
    BtlResultRecord& r = BtlResult_Get();
    r.finish_kind = kFinishKo;
    r.winner = 0;
    BtlRound_DecideMatchResult();
    EXPECT_EQ(r.result_flag, 1) << c.setting;
    EXPECT_EQ(r.result_code, c.code) << c.setting << " " << c.run;
  }
  EXPECT_EQ(GetVsWinLimit(), 10);
  EXPECT_FALSE(IsGameSettingFlagSet());
  GetSystemSettings().Battle.VsWinLimit = 1;
  EXPECT_TRUE(IsGameSettingFlagSet());
  GetSystemSettings().Battle = kept;
  BtlState().BtlPcInfo[0].best_counter = 0;
  Btl_SetRoundsToWin(2);
}

// An arcade route's event stage: a round that decides the match ends into
// a white fade with no KO call and no skip, straight to the settle state;
// any missing condition keeps the usual finish.
TEST_F(RoundFlowTest, AnArcadeEventStageEndsInAWhiteFade) {
  const std::vector<uint8_t> start = battle_.Save();
  struct Case {
    const char* name;
    int32_t arcade_flag, entry_type, route_index, rounds_to_win, setup_kind, loser;
    bool event;
  } cases[] = {
      {"event stage", 1, kRouteEntryEvent, 0, 1, -1, 1, true},
      {"an ordinary stage", 1, 0, 0, 1, -1, 1, false},
      {"no arcade flag", 0, kRouteEntryEvent, 0, 1, -1, 1, false},
      {"the match goes on", 1, kRouteEntryEvent, 0, 2, -1, 1, false},
      {"past the route", 1, kRouteEntryEvent, 2, 1, -1, 1, false},
      {"side 1 wins under a set-up kind", 1, kRouteEntryEvent, 0, 1, 3, 0, false},
      {"side 1 wins without one", 1, kRouteEntryEvent, 0, 1, 0, 0, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(battle_.Load(start));
    g_BtlSetting.SetMode(0, kSinglePlayNormal);
    g_BtlSetting.arcade_variant[0] = c.arcade_flag;
    g_BtlSetting.setup_kind = c.setup_kind;
    CBtlPcInfo& info = BtlState().BtlPcInfo[0];
    info.stage_route.SetSingleDefault();
    info.stage_route.count = 2;
    info.stage_route.entries[0].enemy_type = c.entry_type;
    info.route_index = c.route_index;
    Btl_SetRoundsToWin(c.rounds_to_win);
    Btl_GetWinMark().Reset(BtlState());
    Btl_GetWinMark().Update(BtlState());
    KnockOut(c.loser);
    for (int32_t i = 0; i < 6; ++i) BtlFinish_Update();
    const BtlResultRecord& r = BtlResult_Get();
    EXPECT_EQ(r.finish_state, 199) << c.name;
    EXPECT_EQ(r.arcade_event, c.event ? 1 : 0) << c.name;
    EXPECT_EQ(r.no_skip, c.event ? 1 : 0) << c.name;
    if (c.event) {
      EXPECT_EQ(r.fade_active, 0) << c.name;
      EXPECT_EQ(r.fade_length, 120) << c.name;
      EXPECT_EQ(r.fade_colour & 0xFFFFFFu, 0xFFFFFFu) << c.name;
      EXPECT_EQ(Btl_GetAnnouncers().ko.done, 1) << c.name;
    }
  }
  g_BtlSetting.arcade_variant[0] = 0;
  g_BtlSetting.setup_kind = -1;
  BtlState().BtlPcInfo[0].stage_route.loaded = BtlState().BtlPcInfo[0].stage_route.count = 0;
  BtlState().BtlPcInfo[0].route_index = 0;
  Btl_SetRoundsToWin(2);
}

// A versus match that ends drawn leaves the win demo without a winner; a
// drawn round that decides nothing leaves the byte alone.
TEST_F(RoundFlowTest, ADrawnVersusMatchLeavesTheWinDemoNoWinner) {
  const std::vector<uint8_t> start = battle_.Save();
  for (const int32_t rounds_to_win : {1, 2}) {
    ASSERT_TRUE(battle_.Load(start));
    g_BtlSetting.game_mode = 1;
    Btl_SetRoundsToWin(rounds_to_win);
    Btl_GetWinMark().Reset(BtlState());
    Btl_GetWinMark().Update(BtlState());
    WinDemoWinner = 0;
    KnockOut(0);
    KnockOut(1);
    for (int32_t n = 0; n < 4000 && BtlResult_Get().finish_state != 200; ++n) BtlFinish_Update();
    ASSERT_EQ(BtlResult_Get().finish_state, 200) << rounds_to_win;
    EXPECT_EQ(WinDemoWinner, rounds_to_win == 1 ? kWinDemoNoWinner : 0) << rounds_to_win;
  }
  WinDemoWinner = 0;
  Btl_SetRoundsToWin(2);
}

// The finish sequence hands a decided versus match over through the
// battle's exit word: the scene flow's battle asks for the win demo there;
// a battle whose host keeps its finished matches asks nothing.
TEST_F(RoundFlowTest, TheHandOverOfADecidedMatchAsksForTheWinDemo) {
  class LeavingHost : public HeadlessSceneHost {
   public:
    bool LeavesFinishedMatch() override { return true; }
  } leaving;
  const std::vector<uint8_t> start = battle_.Save();
  for (const bool leaves : {true, false}) {
    ASSERT_TRUE(battle_.Load(start));
    test_support::UseHost(&battle::BtlHosts::scene, leaves ? &leaving : nullptr);
    g_BtlSetting.game_mode = 1;
    Btl_SetRoundsToWin(1);
    Btl_GetWinMark().Reset(BtlState());
    Btl_GetWinMark().Update(BtlState());
    BtlExitRequest_Clear();
    KnockOut(1);
    BtlState().PlayerData[1].round_move_flags |= kRoundMoveResultDone;
    for (int32_t n = 0; n < 4000 && !BtlRound_IsMatchOver(); ++n) {
      BtlFinish_Update();
      if (!BtlRound_IsMatchOver()) {
        ASSERT_EQ(BtlState().BtlExitRequest, kBtlExitNone) << "step " << n;
      }
    }
    ASSERT_TRUE(BtlRound_IsMatchOver());
    EXPECT_EQ(BtlState().BtlExitRequest, leaves ? kBtlExitWinDemo : kBtlExitNone) << leaves;
  }
  BtlExitRequest_Clear();
  test_support::UseHost(&battle::BtlHosts::scene, nullptr);
  Btl_SetRoundsToWin(2);
}

TEST_F(RoundFlowTest, ClosingStatesAndSkipBlocks) {
  for (int32_t state : {200, 209, 253, 254, 255}) EXPECT_TRUE(BtlFinish_IsClosingState(state - 200)) << state;
  for (int32_t state : {201, 203, 208, 210, 252}) EXPECT_FALSE(BtlFinish_IsClosingState(state - 200)) << state;
  BtlResultRecord& r = BtlResult_Get();
  r.no_skip = 1;
  EXPECT_TRUE(BtlResult_IsSkipBlocked());
  r.no_skip = 0;
  g_BtlSetting.game_mode = 2;
  r.result_flag = 1;
  r.result_code = kResultSessionEnd;
  EXPECT_TRUE(BtlResult_IsSkipBlocked());
  r.result_code = kResultGoesOn;
  EXPECT_FALSE(BtlResult_IsSkipBlocked());
  EXPECT_EQ(BtlFinish_SurvivalLife(5000, 10000, 30, 1), 5600);
  EXPECT_EQ(BtlFinish_SurvivalLife(5000, 10000, 30, 3), 7600);
  EXPECT_EQ(BtlFinish_SurvivalLife(9900, 10000, 100, 2), 10000);
}

// A decided match is recorded once: the display phase is not part of the
// image, so a reload from before the recording does not record it again.
// A ranked online match moves both sides' rank points once, when the match
// is recorded; a casual one moves none. A guest is rated as 0.
TEST_F(RoundFlowTest, ARankedMatchMovesTheRankPointsOnce) {
  const std::vector<uint8_t> start = battle_.Save();
  const BtlSessionWords session = BtlState().BtlSessionWords;
  for (const int32_t sub_kind : {kNetMatchRanked, kNetMatchCasual}) {
    ASSERT_TRUE(battle_.Load(start));
    BtlMatch_ClearHandOver();
    BtlState().BtlSessionWords.online = 1;
    BtlState().BtlSessionWords.network_kind = 1;
    BtlState().BtlMatchWords.network_sub_kind = sub_kind;
    g_BtlSetting.game_mode = 1;
    Btl_SetRoundsToWin(1);
    Btl_GetWinMark().Reset(BtlState());
    Btl_GetWinMark().Update(BtlState());
    BtlRound_SetDisplayPhase(0);
    BtlState().BtlSideRating[0] = BtlSideRating{};
    BtlState().BtlSideRating[1] = BtlSideRating{};
    BtlState().BtlSideRating[0].points = 360000;  // grade 6 each
    BtlState().BtlSideRating[1].points = 360000;
    KnockOut(1);
    for (int32_t i = 0; i < 100; ++i) {
      BtlRound_Update(1);
      BtlMatch_TakeHandOver(nullptr);
    }
    EXPECT_EQ(BtlRound_GetDisplayPhase(), 2);
    EXPECT_FALSE(BtlMatch_TakeHandOver(nullptr)) << "taken once";
    const bool ranked = sub_kind == kNetMatchRanked;
    EXPECT_EQ(BtlState().BtlSideRating[0].points, ranked ? 370000 : 360000) << sub_kind;
    EXPECT_EQ(BtlState().BtlSideRating[1].points, ranked ? 358572 : 360000) << sub_kind;
    EXPECT_EQ(BtlState().BtlSideRating[1].delta, ranked ? -1428 : 0) << sub_kind;
  }
  // A guest loser counts from 0 and gains a fifth of the low grades' base.
  BtlState().BtlSideRating[0].points = 0;
  BtlState().BtlSideRating[1].points = 500000;
  BtlState().BtlSideRating[1].guest = 1;
  BtlRound_ComputeRankPoints(0);
  EXPECT_EQ(BtlState().BtlSideRating[1].points, 2400);
  EXPECT_EQ(BtlState().BtlSideRating[1].delta, 2400);
  BtlState().BtlSessionWords = session;
  BtlState().BtlMatchWords = BtlMatchWords{};
  for (BtlSideRating& rating : BtlState().BtlSideRating) rating = BtlSideRating{};
  Btl_SetRoundsToWin(2);
}

// The end of a ranked match shows how the rank points moved (the banner
// state) before the battle closes; a casual match, a room's battle and an
// offline one close at once. The kind is the battle's set-up's, as the
// running game hands it over.
TEST_F(RoundFlowTest, ARankedMatchOfTheSetUpEndsThroughTheRankPointsBanner) {
  const std::vector<uint8_t> start = battle_.Save();
  const struct {
    const char* name;
    int32_t network_kind, sub_kind;
    bool banner;
  } cases[] = {
      {"ranked", 1, kNetMatchRanked, true},
      {"casual", 1, kNetMatchCasual, false},
      {"room", 2, 0, false},
      {"offline", 0, 0, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(battle_.Load(start));
    g_BtlSetting.game_mode = 1;
    BattleSetup setup;
    setup.mode = BattleSetup_CurrentMode();
    setup.rules = BtlSetting().start_param;
    setup.music = BattleBgmNumber_Get();
    setup.match.network_kind = c.network_kind;
    setup.match.sub_kind = c.sub_kind;
    const Battle made(setup, Battle::ProcessRecord{});
    BtlState().BtlSessionWords.online = c.network_kind != 0 ? 1 : 0;
    Btl_SetRoundsToWin(1);
    Btl_GetWinMark().Reset(BtlState());
    Btl_GetWinMark().Update(BtlState());
    KnockOut(1);
    BtlState().PlayerData[1].round_move_flags |= kRoundMoveResultDone;
    bool banner = false;
    for (int32_t n = 0; n < 4000 && BtlResult_Get().finish_state != 200; ++n) {
      BtlFinish_Update();
      banner = banner || BtlResult_Get().finish_state == 210;
    }
    EXPECT_EQ(BtlResult_Get().finish_state, 200) << c.name;
    EXPECT_EQ(banner, c.banner) << c.name;
  }
  BtlState().BtlSessionWords.online = 0;
  BtlState().BtlSessionWords.network_kind = 0;
  BtlState().BtlMatchWords = BtlMatchWords{};
  g_BtlSetting.SetMode(0, 0);
  Btl_SetRoundsToWin(2);
}

TEST_F(RoundFlowTest, ADecidedMatchIsRecordedOnce) {
  g_BtlSetting.game_mode = 1;
  Btl_SetRoundsToWin(1);
  Btl_GetWinMark().Reset(BtlState());
  Btl_GetWinMark().Update(BtlState());
  KnockOut(1);
  std::vector<uint8_t> before;
  int32_t recorded = 0;
  for (int32_t i = 0; i < 40; ++i) {
    if (i == 8) before = battle_.Save();
    BtlRound_Update(1);
    if (BtlRound_GetDisplayPhase() == 2 && recorded == 0) recorded = i;
  }
  EXPECT_GE(recorded, 17);
  const int32_t won = BtlState().BtlPcInfo[0].vs_won;
  EXPECT_TRUE(BtlMatch_TakeHandOver(nullptr));
  EXPECT_EQ(BtlState().BtlPcInfo[0].vs_won, won + 1);
  // Stepped again from a state before the record (the display phase is in
  // the image, so the steps record it again): the records take it no more.
  ASSERT_TRUE(battle_.Load(before));
  for (int32_t i = 0; i < 40; ++i) BtlRound_Update(1);
  EXPECT_EQ(BtlRound_GetDisplayPhase(), 2);
  EXPECT_EQ(BtlMatch_UpdateFinish(0), 0);
  EXPECT_FALSE(BtlMatch_TakeHandOver(nullptr));
  EXPECT_EQ(BtlState().BtlPcInfo[0].vs_won, won + 1);
  Btl_SetRoundsToWin(2);
}

// A challenger beats the score-attack player on side 0: the frame that
// decides the match gives the challenger the main side and ends the run.
// Stepped again from a state saved before that frame, the battle starts
// from the side and the kind as they were and steps to the same bytes.
TEST_F(RoundFlowTest, AChallengersHandOverSteppedAgainGivesTheSameBytes) {
  StartScoreAttackChallenge(0);
  Btl_SetRoundsToWin(1);
  Btl_GetWinMark().Reset(BtlState());
  Btl_GetWinMark().Update(BtlState());
  BtlMatch_ClearHandOver();
  KnockOut(0);
  std::vector<uint8_t> before;
  std::vector<uint64_t> sums;
  int32_t decided = -1;
  for (int32_t i = 0; i < 40; ++i) {
    if (i == 8) before = battle_.Save();
    BtlRound_Update(1);
    if (i >= 8) sums.push_back(battle_.Checksum());
    if (decided < 0 && g_BtlSetting.GetMainSide() == 1) decided = i;
  }
  ASSERT_GT(decided, 8) << "the match was decided before the save";
  EXPECT_EQ(g_BtlSetting.GetSinglePlayKind(), kSinglePlayNone);
  EXPECT_EQ(g_BtlSetting.remembered_kind, kSinglePlayScoreAttack);
  const std::vector<uint8_t> after = battle_.Save();
  ASSERT_TRUE(battle_.Load(before));
  EXPECT_EQ(g_BtlSetting.GetMainSide(), 0);
  EXPECT_EQ(g_BtlSetting.GetSinglePlayKind(), kSinglePlayScoreAttack);
  EXPECT_EQ(g_BtlSetting.remembered_kind, -1);
  std::vector<uint64_t> again;
  for (int32_t i = 8; i < 40; ++i) {
    BtlRound_Update(1);
    again.push_back(battle_.Checksum());
  }
  EXPECT_EQ(again, sums);
  EXPECT_EQ(FirstDifferingBlock(battle_.Save(), after), "none");
  EXPECT_EQ(g_BtlSetting.GetMainSide(), 1);
  EndScoreAttackChallenge();
  Btl_SetRoundsToWin(2);
}

// A drawn offline versus match counts as a draw for both sides, not as a
// win or a loss.
TEST_F(RoundFlowTest, ADrawnVersusMatchCountsForBothSides) {
  g_BtlSetting.game_mode = 1;
  BtlResultRecord& r = BtlResult_Get();
  r.finish_state = 1;
  r.result_flag = 1;
  r.winner = -1;
  BtlRound_SetDisplayPhase(1);
  const int32_t played = BtlState().BtlPcInfo[0].vs_played, drawn = BtlState().BtlPcInfo[1].vs_drawn;
  EXPECT_EQ(BtlMatch_UpdateFinish(0), 1);
  EXPECT_TRUE(BtlMatch_TakeHandOver(nullptr));
  EXPECT_EQ(BtlState().BtlPcInfo[0].vs_drawn, drawn + 1);
  EXPECT_EQ(BtlState().BtlPcInfo[1].vs_drawn, drawn + 1);
  EXPECT_EQ(BtlState().BtlPcInfo[0].vs_played, played);
  EXPECT_EQ(BtlMatch_UpdateFinish(0), 0) << "recorded once";
  BtlRound_SetDisplayPhase(0);
  r = BtlResultRecord{};
}

struct MatchRun {
  int64_t frames = 0;
  int32_t winner = -2;
  int32_t wins[2] = {0, 0};
  int32_t rounds = 0;
  uint64_t checksum = 0;
  int32_t end_action = -1;
  std::vector<std::string> states;  // frame:state at each change of finish state
  // Life of each side when each round's finish was triggered, and the lowest
  // life seen while that round's finish ran (the winner keeps punching).
  std::vector<std::pair<int32_t, int32_t>> loser_life_at_finish;
  int32_t unlocked_finish_frames = 0;  // finish frames with a main fighter's input still read
  // Both fighters' moves when each round's winner state began (after the
  // result motions).
  std::vector<std::string> moves_at_winner_state;
  // The battle's music as the presentation was asked for it: the number,
  // and the kind of the round call it came with.
  std::vector<std::pair<int32_t, int32_t>> music;
};

// Keeps the battle's music requests.
class MusicRequests : public HeadlessPresenter {
 public:
  void StartBattleMusic(int32_t number) override { asked.push_back({number, Btl_GetAnnouncers().round.kind}); }
  std::vector<std::pair<int32_t, int32_t>> asked;
};

// The match's music is music 1 (a fighter's theme, say).
constexpr int32_t kMatchMusic = 1;

MatchRun PlayMatch(const std::string& path) {
  MatchRun run;
  MusicRequests music;
  test_support::UseHost(&battle::BtlHosts::presenter, &music);
  const int32_t old_music = BattleBgmNumber_Get();
  BattleBgmNumber_Set(kMatchMusic);
  DemoBattle battle;
  EXPECT_TRUE(battle.Start());
  battle::InputScript script;
  std::string error;
  EXPECT_TRUE(script.Load(path, &error)) << error;
  battle::BattleInputs inputs = battle::BattleInputs::FromScript(std::move(script));
  int32_t state = 0;
  for (int64_t f = 0; f < inputs.ScriptLength() && !BtlRound_IsMatchOver(); ++f) {
    battle.Step(inputs.At(f));
    ++run.frames;
    if (state == 0 && BtlResult_Get().finish_state != 0) {
      run.loser_life_at_finish.push_back({BtlState().PlayerData[1].hp, BtlState().PlayerData[1].hp});
    } else if (state != 0 && BtlResult_Get().finish_state != 0 && !run.loser_life_at_finish.empty()) {
      auto& life = run.loser_life_at_finish.back();
      life.second = std::min(life.second, BtlState().PlayerData[1].hp);
    }
    if (BtlResult_Get().finish_state != 0 && (BtlState().PlayerData[0].work_byte_9 == 0 || BtlState().PlayerData[1].work_byte_9 == 0)) {
      ++run.unlocked_finish_frames;
    }
    if (BtlResult_Get().finish_state != state) {
      state = BtlResult_Get().finish_state;
      if (state == 201) run.moves_at_winner_state.push_back(BtlState().PlayerData[0].move.name + "/" + BtlState().PlayerData[1].move.name);
      run.states.push_back(std::to_string(f) + ":" + std::to_string(state));
    }
  }
  run.winner = BtlRound_IsMatchOver() ? BtlResult_Get().winner : -2;
  run.end_action = BtlRound_GetRoundEndAction();
  run.wins[0] = Btl_GetWinMark().slots[0].wins;
  run.wins[1] = Btl_GetWinMark().slots[1].wins;
  run.rounds = Btl_GetWinMark().rounds_played;
  run.checksum = battle.Checksum();
  run.music = music.asked;
  test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
  BattleBgmNumber_Set(old_music);
  return run;
}

TEST(RoundFlowMatch, BestOfThreeFromAnInputFileEndsWithItsWinnerEveryTime) {
  const std::string path = std::string(GAME_SOURCE_DIR) + "/tests/battle/data/match_inputs.txt";
  const MatchRun first = PlayMatch(path);
  std::string trail;
  for (const std::string& s : first.states) trail += s + " ";
  EXPECT_EQ(first.winner, 0) << trail;
  EXPECT_EQ(first.wins[0], 2) << trail;
  EXPECT_EQ(first.wins[1], 0) << trail;
  EXPECT_EQ(first.rounds, 2) << trail;
  EXPECT_EQ(first.end_action, kNextMatchOver);
  // Once a finish is triggered the finish owns the fighters: player 1 goes on
  // pressing punch, but no main fighter's input is read and the knocked-out
  // fighter's life stays where the knock-out left it.
  EXPECT_EQ(first.unlocked_finish_frames, 0);
  // Each round ends with the winner's pose played out and the loser down.
  EXPECT_EQ(first.moves_at_winner_state, (std::vector<std::string>{"Mv_Win/Mv_Ko", "Mv_Win/Mv_Ko"})) << trail;
  // The match's music is asked for as each round is called (the first
  // round's call, after the entrances, starts it; the second finds it
  // playing), and never otherwise.
  EXPECT_EQ(first.music, (std::vector<std::pair<int32_t, int32_t>>{{kMatchMusic, 0}, {kMatchMusic, 1}})) << trail;
  ASSERT_EQ(first.loser_life_at_finish.size(), 2u);
  for (const auto& [at_finish, lowest] : first.loser_life_at_finish) {
    EXPECT_LE(at_finish, 0);
    EXPECT_EQ(lowest, at_finish);
  }
  const MatchRun second = PlayMatch(path);
  EXPECT_EQ(second.winner, first.winner);
  EXPECT_EQ(second.frames, first.frames);
  EXPECT_EQ(second.checksum, first.checksum);
  EXPECT_EQ(second.states, first.states);
}

// A whole best-of-3 versus match from the input file, with the player of a
// score-attack run on side 1 and a challenger on side 0 who wins it. The
// state saved a few frames before the deciding frame, loaded after the
// match and stepped again with the same inputs, gives the same checksums
// frame for frame and hands the main side over again.
TEST(RoundFlowMatch, AChallengerWinLoadedFromBeforeItsFrameStepsAlike) {
  StartScoreAttackChallenge(1);
  DemoBattle battle;
  ASSERT_TRUE(battle.Start());
  battle::InputScript script;
  std::string error;
  ASSERT_TRUE(script.Load(std::string(GAME_SOURCE_DIR) + "/tests/battle/data/match_inputs.txt", &error)) << error;
  battle::BattleInputs inputs = battle::BattleInputs::FromScript(std::move(script));
  // The last few images before each frame, to find the one before the
  // deciding frame once it is known.
  constexpr int64_t kBack = 4;
  std::vector<std::vector<uint8_t>> recent;
  std::vector<uint64_t> sums;
  int64_t f = 0;
  for (; f < inputs.ScriptLength() && g_BtlSetting.GetMainSide() == 1; ++f) {
    recent.push_back(battle.Save());
    if (recent.size() > kBack) recent.erase(recent.begin());
    battle.Step(inputs.At(f));
    sums.push_back(battle.Checksum());
  }
  ASSERT_EQ(g_BtlSetting.GetMainSide(), 0) << "the challenger never took the main side in " << f << " frames";
  ASSERT_EQ(recent.size(), static_cast<size_t>(kBack));
  const int64_t from = f - kBack;
  const int64_t to = std::min<int64_t>(f + 30, inputs.ScriptLength());
  const std::vector<uint64_t> first = battle.Run(&inputs, f, to);
  EXPECT_EQ(g_BtlSetting.GetSinglePlayKind(), kSinglePlayNone);
  EXPECT_EQ(g_BtlSetting.remembered_kind, kSinglePlayScoreAttack);
  ASSERT_TRUE(battle.Load(recent.front()));
  EXPECT_EQ(g_BtlSetting.GetMainSide(), 1);
  EXPECT_EQ(g_BtlSetting.GetSinglePlayKind(), kSinglePlayScoreAttack);
  EXPECT_EQ(g_BtlSetting.remembered_kind, -1);
  EXPECT_EQ(battle.Run(&inputs, from, f), std::vector<uint64_t>(sums.end() - kBack, sums.end()));
  EXPECT_EQ(g_BtlSetting.GetMainSide(), 0);
  EXPECT_EQ(battle.Run(&inputs, f, to), first);
  EndScoreAttackChallenge();
  g_BtlSetting.SetMode(0, kSinglePlayNormal);
  // The match is over: the tests after this one start from no finish.
  BtlResult_Reset();
  BtlRound_SetRoundEndAction(-1);
  SceneEntryCode = 0;
}

// The last-match record's date: the local time as fourteen digits; a clock
// that does not fit them (a five-digit year) leaves the text empty rather
// than cut, and a text too short for the date stays empty.
TEST(LastMatchDate, TheDateIsFourteenDigitsOrNothing) {
  struct Case {
    int32_t clock[6];
    const char* date;
  } cases[] = {{{2026, 12, 15, 20, 40, 5}, "20261215204005"},
               {{999, 1, 2, 3, 4, 5}, "09990102030405"},
               {{12026, 12, 15, 20, 40, 5}, ""},
               {{2026, 123, 15, 20, 40, 5}, ""}};
  for (const Case& c : cases) {
    BtlRound_SetLastMatchClock(c.clock);
    char date[16] = "x";
    StampLocalDateTime(date, sizeof date);
    EXPECT_STREQ(date, c.date) << c.clock[0] << "/" << c.clock[1];
  }
  BtlRound_SetLastMatchClock(cases[0].clock);
  char small[14] = "x";
  StampLocalDateTime(small, sizeof small);
  EXPECT_STREQ(small, "");
  BtlRound_SetLastMatchClock(nullptr);
  char now[16] = {};
  StampLocalDateTime(now, sizeof now);
  EXPECT_EQ(std::string(now).size(), 14u) << "the wall clock";
}

}  // namespace
