// What a battle's decided match writes above the battle: the arcade result
// records of the single-play modes and the sides' profile slots, taken once
// from the battle's hand-over.
#include "match/match_record.h"

#include "match/match.h"
#include "online/online_state.h"

#include <gtest/gtest.h>

#include "battle/battle.h"
#include "battle/battle_result.h"
#include "battle/battle_round.h"
#include "battle/battle_setup.h"
#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "core/perf_timer.h"
#include "online/net_result.h"
#include "save/chara_result.h"
#include "save/play_points.h"
#include "save/player_result.h"
#include "save/sys_save_data.h"
#include "save/sysdata_save_flow.h"
#include "scene/credit_service.h"
#include "battle/battle_state.h"
#include "battle/view.h"

using namespace core;
using namespace battle;

namespace {

class MatchRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    save::ResetProfileSlots();
    BtlMatch_ClearHandOver();
    for (CBtlPcInfo& info : BtlState().BtlPcInfo) {
      info.total_score = info.bonus_score = 0;
      info.time_attack_cleared = 0;
      info.stage_time.Clear();
      info.survival_wins = 0;
      info.best_counter = 0;
    }
    BtlState().BtlPcInfo[0].chara_no = 3;
    BtlState().BtlPcInfo[1].chara_no = 5;
  }
  void TearDown() override {
    save::ResetProfileSlots();
    BtlMatch_ClearHandOver();
    BtlRound_SetDisplayPhase(0);
    BtlResult_Get() = BtlResultRecord{};
    g_BtlSetting.SetMode(0, kSinglePlayNormal);
    g_BtlSetting.SetMainSide(0);
    g_BtlSetting.remember_flag = 0;
    g_BtlSetting.remembered_kind = -1;
    BtlState().BtlMatchWords.versus_challenge = 0;
  }

  // A decided match of `winner` as the round update leaves it, recorded.
  static void DecideMatch(int32_t winner) {
    BtlResultRecord& r = BtlResult_Get();
    r.finish_state = 201;
    r.result_flag = 1;
    r.winner = winner;
    r.finish_count = 1;
    BtlRound_SetDisplayPhase(1);
    ASSERT_EQ(BtlMatch_UpdateFinish(0), 1);
  }
};

// Each kind keeps its best per character and the overall best over the
// characters; a worse run replaces nothing but still marks the mode played.
TEST_F(MatchRecordTest, ArcadeResultRecordsKeepTheBestOfEachKind) {
  const CPlayerResult& p = save::GetProfileSlot(0).profile;
  const struct {
    int32_t kind;
    int64_t score;
    int32_t cleared, time0, time1, wins;
    bool replaced;
  } runs[] = {
      {0, 5000, 0, 0, 0, 0, true},   // a first score
      {0, 4000, 0, 0, 0, 0, false},  // lower: kept
      {0, 7000, 0, 0, 0, 0, true},
      {1, 0, 0, 3000, 2000, 0, false},  // not cleared: no time at all
      {1, 0, 1, 3000, 2000, 0, true},   // the first cleared run
      {1, 0, 1, 4000, 2000, 0, false},  // slower: kept
      {1, 0, 1, 1000, 2000, 0, true},
      {2, 0, 0, 0, 0, 12, true},
      {2, 0, 0, 0, 0, 12, false},  // equal: kept
  };
  for (const auto& run : runs) {
    CBtlPcInfo& info = BtlState().BtlPcInfo[0];
    // The key is the score times 100.
    info.total_score = run.score / 100;
    info.time_attack_cleared = static_cast<uint8_t>(run.cleared);
    info.stage_time.total = run.time0;
    info.stage_time.current = run.time1;
    info.survival_wins = run.wins;
    EXPECT_EQ(match::AcResult_ComputeRecord(battle::BtlState(), 0, run.kind), run.replaced) << run.kind << " " << run.score << " "
                                                                        << run.time0 << " " << run.wins;
  }
  EXPECT_EQ(p.BestScore(3), 7000u);
  EXPECT_EQ(p.BestScore(CPlayerResult::kTotalRow), 7000u);
  EXPECT_EQ(p.BestTime(3), 3000);
  EXPECT_EQ(p.BestTime(CPlayerResult::kTotalRow), 3000);
  EXPECT_EQ(p.BestCount(3), 12);
  EXPECT_EQ(p.BestCount(CPlayerResult::kTotalRow), 12);
  for (int32_t kind = 0; kind < 3; ++kind) EXPECT_EQ(p.CharaByte(kind, 3), 1) << kind;
  EXPECT_EQ(save::GetProfileSlot(1).profile.BestScore(5), 0u) << "the other side's slot is untouched";
  // The overall time is the shortest of any character's.
  BtlState().BtlPcInfo[0].chara_no = 4;
  BtlState().BtlPcInfo[0].time_attack_cleared = 1;
  BtlState().BtlPcInfo[0].stage_time.total = 2500;
  BtlState().BtlPcInfo[0].stage_time.current = 0;
  EXPECT_TRUE(match::AcResult_ComputeRecord(battle::BtlState(), 0, 1));
  EXPECT_EQ(p.BestTime(CPlayerResult::kTotalRow), 2500);
  // A slot without a profile keeps nothing; a kind or side outside the
  // records asks nothing.
  save::GetProfileSlot(0).holds_profile = 0;
  BtlState().BtlPcInfo[0].total_score = 999;
  EXPECT_FALSE(match::AcResult_ComputeRecord(battle::BtlState(), 0, 0));
  EXPECT_EQ(p.BestScore(4), 0u);
  EXPECT_FALSE(match::AcResult_ComputeRecord(battle::BtlState(), 1, 3));
  EXPECT_FALSE(match::AcResult_ComputeRecord(battle::BtlState(), 2, 0));
}

// The player's own profile, which the single-play menu shows and the
// system data keeps, gets the run's best as the side's slot does; the
// other side's run leaves it alone.
TEST_F(MatchRecordTest, TheRunsBestReachesThePlayersOwnProfile) {
  CPlayerResult& own = PlayerResult_GetLocal();
  const CPlayerResult kept = own;
  // A fresh save's player.
  save::SysData_InitNew(save::sysdata::Get(), 0);  // the record the match records write
  core::g_BtlSetting.SetMainSide(0);
  CBtlPcInfo& info = BtlState().BtlPcInfo[0];
  info.total_score = 50;
  EXPECT_TRUE(match::AcResult_ComputeRecord(battle::BtlState(), 0, 0));
  EXPECT_EQ(own.BestScore(info.chara_no), 5000u);
  EXPECT_EQ(own.CharaByte(0, info.chara_no), 1);
  info.survival_wins = 4;
  EXPECT_TRUE(match::AcResult_ComputeRecord(battle::BtlState(), 0, 2));
  EXPECT_EQ(own.BestCount(info.chara_no), 4);
  BtlState().BtlPcInfo[1] = info;
  BtlState().BtlPcInfo[1].total_score = 90;
  match::AcResult_ComputeRecord(battle::BtlState(), 1, 0);
  EXPECT_EQ(own.BestScore(info.chara_no), 5000u);
  own = kept;
  save::sysdata::Reset();
}

// A challenger beats the score-attack player: the run's record is the
// interrupted player's, computed once, and the challenger takes the main
// side with the run's kind remembered.
TEST_F(MatchRecordTest, AChallengerWinRecordsTheInterruptedRunOnce) {
  g_BtlSetting.SetMode(1, kSinglePlayScoreAttack);
  g_BtlSetting.SetMainSide(0);
  g_BtlSetting.remember_flag = 1;
  BtlState().BtlMatchWords.versus_challenge = 1;
  BtlState().BtlPcInfo[0].total_score = 1234;
  DecideMatch(1);
  EXPECT_EQ(g_BtlSetting.GetMainSide(), 1);
  EXPECT_EQ(g_BtlSetting.GetSinglePlayKind(), kSinglePlayNone);
  EXPECT_EQ(g_BtlSetting.remembered_kind, kSinglePlayScoreAttack);
  EXPECT_EQ(match::RecordBattleResults(battle::BattleView(battle::BtlState()), battle::BtlState()), 1);
  EXPECT_EQ(save::GetProfileSlot(0).profile.BestScore(3), 123400u);
  EXPECT_EQ(save::GetProfileSlot(1).profile.BestScore(5), 0u);
  // Both profiles counted the match against the all-matches column and
  // against each other's character; the winner's session counter runs.
  const CPlayerResult& won = save::GetProfileSlot(1).profile;
  const CPlayerResult& lost = save::GetProfileSlot(0).profile;
  EXPECT_EQ(won.Battles(5, 3), 1);
  EXPECT_EQ(won.Wins(5, 3), 1);
  EXPECT_EQ(won.Battles(5, CPlayerResult::kTotalRow), 2);
  EXPECT_EQ(won.Wins(5, CPlayerResult::kTotalRow), 2);
  EXPECT_EQ(lost.Battles(3, 5), 1);
  EXPECT_EQ(lost.Wins(3, CPlayerResult::kTotalRow), 0);
  EXPECT_EQ(won.Battles(CPlayerResult::kTotalRow, 3), 1);
  EXPECT_EQ(won.SessionCurrent(5), 1);
  EXPECT_EQ(won.SessionBest(5), 1);
  EXPECT_EQ(won.SessionBest(CPlayerResult::kTotalRow), 1);
  EXPECT_EQ(lost.in_use, 0);
  // Taken once: a second frame records nothing more.
  EXPECT_EQ(match::RecordBattleResults(battle::BattleView(battle::BtlState()), battle::BtlState()), 0);
  EXPECT_EQ(won.Battles(5, 3), 1);
  EXPECT_EQ(BtlMatch_UpdateFinish(0), 0);
  EXPECT_EQ(match::RecordBattleResults(battle::BattleView(battle::BtlState()), battle::BtlState()), 0);
}

// A survival run's loss records its wins; a match that asks no record
// (a versus match outside a run) leaves the single-play bests alone.
TEST_F(MatchRecordTest, OnlyTheRunningSinglePlayKindAsksForItsRecord) {
  g_BtlSetting.SetMode(0, kSinglePlaySurvival);
  BtlState().BtlMatchWords.versus_challenge = 1;
  g_BtlSetting.game_mode = 1;
  BtlState().BtlPcInfo[0].survival_wins = 17;
  DecideMatch(1);
  EXPECT_EQ(match::RecordBattleResults(battle::BattleView(battle::BtlState()), battle::BtlState()), 1);
  EXPECT_EQ(save::GetProfileSlot(0).profile.BestCount(3), 17);
  TearDown();
  SetUp();
  g_BtlSetting.SetMode(1, kSinglePlayNone);
  BtlState().BtlPcInfo[0].survival_wins = 30;
  DecideMatch(0);
  EXPECT_EQ(match::RecordBattleResults(battle::BattleView(battle::BtlState()), battle::BtlState()), 1);
  EXPECT_EQ(save::GetProfileSlot(0).profile.BestCount(3), 0);
  // An offline versus match outside a session counts in the all-matches
  // column alone.
  EXPECT_EQ(save::GetProfileSlot(0).profile.Battles(3, CPlayerResult::kTotalRow), 1);
  EXPECT_EQ(save::GetProfileSlot(0).profile.Wins(3, CPlayerResult::kTotalRow), 1);
  EXPECT_EQ(save::GetProfileSlot(0).profile.Battles(3, 5), 0);
}

// An online versus match tells the network exchange its outcome once, with
// whether it came in the battle's first finish.
TEST_F(MatchRecordTest, AnOnlineMatchTellsTheExchangeItsOutcomeOnce) {
  g_BtlSetting.SetMode(2, kSinglePlayNone);
  BtlState().BtlSessionWords.online = 1;
  const int32_t reports = online::GetNetBattleSync().reports;
  DecideMatch(1);
  BtlState().BtlSessionWords.online = 0;
  EXPECT_EQ(match::RecordBattleResults(battle::BattleView(battle::BtlState()), battle::BtlState()), 1);
  EXPECT_EQ(match::RecordBattleResults(battle::BattleView(battle::BtlState()), battle::BtlState()), 0);
  const online::NetBattleSyncRecord& sync = online::GetNetBattleSync();
  EXPECT_EQ(sync.reports, reports + 1);
  EXPECT_EQ(sync.winner, 1);
  EXPECT_EQ(sync.chara[0], 3);
  EXPECT_EQ(sync.chara[1], 5);
  EXPECT_EQ(sync.first_finish, 1);
}

// A decided versus match earns the local player its play points once, and
// the point-gain notice's total with them; a drawn one and a single-play
// match earn none here.
TEST_F(MatchRecordTest, ADecidedVersusMatchEarnsPlayPoints) {
  PlayerResult_GetLocal().Reset(0, 1);
  PlayPoints_ClearBonusTotal();
  save::sysdata::ClearSavePending();
  const struct {
    const char* name;
    int32_t game_mode, single_kind, winner;
    uint32_t points;
  } cases[] = {
      {"versus, won", 1, kSinglePlayNone, 1, 500},
      {"versus, drawn", 1, kSinglePlayNone, -1, 0},
      {"arcade", 0, kSinglePlayNormal, 0, 0},
  };
  for (const auto& c : cases) {
    PlayPoints_Set(100);
    PlayPoints_ClearBonusTotal();
    BtlState().BtlPcInfo[0].game_points = 0;
    g_BtlSetting.SetMode(c.game_mode, c.single_kind);
    DecideMatch(c.winner);
    EXPECT_EQ(match::RecordBattleResults(battle::BattleView(battle::BtlState()), battle::BtlState()), 1) << c.name;
    EXPECT_EQ(match::RecordBattleResults(battle::BattleView(battle::BtlState()), battle::BtlState()), 0) << c.name;
    EXPECT_EQ(PlayPoints_Get(), 100 + c.points) << c.name;
    EXPECT_EQ(PlayPoints_GetBonusTotal(), c.points) << c.name;
    EXPECT_EQ(BtlState().BtlPcInfo[0].game_points, c.points) << c.name << ": the active side's game total";
    TearDown();
    SetUp();
  }
  EXPECT_EQ(save::sysdata::SavePending(), 1) << "the match asks for a save";
  PlayerResult_GetLocal().Reset(0, 1);
  PlayPoints_ClearBonusTotal();
}

// Online the points go to this machine's own side, whichever side it
// plays (a ranked match pays 1000), and a room's watcher, who plays
// neither, earns none; the winner does not matter.
TEST_F(MatchRecordTest, AnOnlineMatchPaysThisMachinesSide) {
  const struct {
    const char* name;
    int32_t mode, sub_mode, local_side, winner;
    uint32_t points[2];
  } cases[] = {
      {"ranked, player 1 lost", 1, kNetMatchRanked, 0, 1, {1000, 0}},
      {"ranked, player 2 won", 1, kNetMatchRanked, 1, 1, {0, 1000}},
      {"casual, player 2 lost", 1, kNetMatchCasual, 1, 0, {0, 500}},
      {"room, player 2", 2, 0, 1, 0, {0, 500}},
      {"room, watching", 2, 0, -1, 0, {0, 0}},
  };
  PlayerResult_GetLocal().Reset(0, 1);
  for (const auto& c : cases) {
    PlayPoints_Set(100);
    PlayPoints_ClearBonusTotal();
    BtlState().BtlPcInfo[0].game_points = BtlState().BtlPcInfo[1].game_points = 0;
    g_BtlSetting.SetMode(1, kSinglePlayNone);
    online::NetOnline_BeginBattle(c.mode, c.sub_mode, c.local_side);
    BtlState().BtlSessionWords.online = 1;
    BtlState().BtlSessionWords.network_kind = c.mode;
    BtlState().BtlMatchWords.network_sub_kind = c.sub_mode;
    DecideMatch(c.winner);
    BtlState().BtlSessionWords.online = 0;
    BtlState().BtlSessionWords.network_kind = 0;
    BtlState().BtlMatchWords.network_sub_kind = 0;
    EXPECT_EQ(match::RecordBattleResults(battle::BattleView(battle::BtlState()), battle::BtlState()), 1) << c.name;
    EXPECT_EQ(BtlState().BtlPcInfo[0].game_points, c.points[0]) << c.name;
    EXPECT_EQ(BtlState().BtlPcInfo[1].game_points, c.points[1]) << c.name;
    EXPECT_EQ(PlayPoints_Get(), 100 + c.points[0] + c.points[1]) << c.name;
    online::NetOnline_EndBattle();
    TearDown();
    SetUp();
  }
  BtlState().BtlPcInfo[0].game_points = BtlState().BtlPcInfo[1].game_points = 0;
  PlayerResult_GetLocal().Reset(0, 1);
  PlayPoints_ClearBonusTotal();
}

// The match's kind reaches the records from the battle's set-up, as the
// running game builds its battle: a ranked match pays 1000 points, a
// casual one 500, and a room's battle keeps the room's result record.
TEST_F(MatchRecordTest, TheMatchKindOfTheSetUpDecidesWhatTheMatchPaysAndKeeps) {
  const struct {
    const char* name;
    int32_t network_kind, sub_kind, side;
    uint32_t points;
    bool room_record;
  } cases[] = {
      {"ranked", 1, kNetMatchRanked, 0, 1000, false},
      {"casual", 1, kNetMatchCasual, 1, 500, false},
      {"room, player 1", 2, 0, 0, 500, true},
  };
  PlayerResult_GetLocal().Reset(0, 1);
  for (const auto& c : cases) {
    online::NetRoomResult_Clear();
    online::g_NetRoom.member_count = 2;
    online::g_NetRoom.member_ids[0] = 7;
    online::g_NetRoom.member_ids[1] = 8;
    online::g_NetRoom.local_member_id = 7;
    PlayPoints_Set(0);
    PlayPoints_ClearBonusTotal();
    BtlState().BtlPcInfo[0].game_points = BtlState().BtlPcInfo[1].game_points = 0;
    online::NetOnline_BeginBattle(c.network_kind, c.sub_kind, c.side);
    BattleSetup setup;
    setup.mode.game_mode = 1;
    setup.mode.single_play_kind = kSinglePlayNone;
    setup.rules = g_BtlSetting.start_param;
    setup.match.network_kind = c.network_kind;
    setup.match.sub_kind = c.sub_kind;
    setup.match.room_seat = c.network_kind == 2 ? c.side : 0;
    const Battle made(setup, Battle::ProcessRecord{});
    // The rollback session marks the battle online once it runs.
    BtlState().BtlSessionWords.online = 1;
    DecideMatch(0);
    BtlState().BtlSessionWords.online = 0;
    EXPECT_EQ(match::RecordBattleResults(battle::BattleView(battle::BtlState()), battle::BtlState()), 1) << c.name;
    EXPECT_EQ(BtlState().BtlPcInfo[c.side].game_points, c.points) << c.name;
    EXPECT_EQ(online::GetNetRoomResult().written, c.room_record ? 1 : 0) << c.name;
    online::ResetNetOnlineState();
    TearDown();
    SetUp();
  }
  const Battle offline(BattleSetup{}, Battle::ProcessRecord{});
  EXPECT_EQ(BtlState().BtlSessionWords.network_kind, 0) << "the next battle's set-up clears the kind";
  EXPECT_EQ(BtlState().BtlMatchWords.network_sub_kind, 0);
  online::NetRoomResult_Clear();
  BtlState().BtlPcInfo[0].game_points = BtlState().BtlPcInfo[1].game_points = 0;
  PlayerResult_GetLocal().Reset(0, 1);
  PlayPoints_ClearBonusTotal();
  g_BtlSetting.SetMode(0, 0);
}

// Every versus match played here, won or drawn, counts once in the play
// record's versus count; single play counts none there.
TEST_F(MatchRecordTest, AVersusMatchCountsInThePlayRecord) {
  const struct {
    int32_t game_mode, single_kind, winner, counted;
  } cases[] = {{1, kSinglePlayNone, 0, 1}, {2, kSinglePlayNone, -1, 1}, {0, kSinglePlayNormal, 0, 0}};
  for (const auto& c : cases) {
    const int32_t before = core::PlayTimeRecord().second_count;
    g_BtlSetting.SetMode(c.game_mode, c.single_kind);
    DecideMatch(c.winner);
    EXPECT_EQ(match::RecordBattleResults(battle::BattleView(battle::BtlState()), battle::BtlState()), 1) << c.game_mode;
    EXPECT_EQ(match::RecordBattleResults(battle::BattleView(battle::BtlState()), battle::BtlState()), 0) << c.game_mode;
    EXPECT_EQ(core::PlayTimeRecord().second_count, before + c.counted) << c.game_mode;
    TearDown();
    SetUp();
  }
}

// The versus stopwatch runs while an offline versus match is on screen; a
// single-play battle, an online match and a challenger's match leave it.
TEST_F(MatchRecordTest, TheVersusStopwatchRunsOnlyInAnOfflineVersusMatch) {
  const struct {
    const char* name;
    int32_t game_mode, single_kind, online, challenge, replay;
    bool on_screen, runs;
  } cases[] = {
      {"player against player", 1, kSinglePlayNone, 0, 0, 0, true, true},
      {"against the computer", 2, kSinglePlayNone, 0, 0, 0, true, true},
      {"a versus select, no battle yet", 1, kSinglePlayNone, 0, 0, 0, false, false},
      {"arcade", 0, kSinglePlayNormal, 0, 0, 0, true, false},
      {"online", 1, kSinglePlayNone, 1, 0, 0, true, false},
      {"a challenger's match", 1, kSinglePlayNone, 0, 1, 0, true, false},
      {"a replay watched", 1, kSinglePlayNone, 0, 0, 1, true, false},
  };
  for (const auto& c : cases) {
    core::ResetPlayTimeTimers();
    g_BtlSetting.SetMode(c.game_mode, c.single_kind);
    BtlState().BtlSessionWords.online = c.online;
    BtlState().BtlMatchWords.versus_challenge = c.challenge;
    BtlState().BtlSessionWords.replay_mode = c.replay != 0 ? kReplayModePlayback : 0;
    match::FollowVersusPlayTime(battle::BattleView(battle::BtlState()), c.on_screen);
    EXPECT_EQ(core::PlayTimeStopwatchRunning(2), c.runs) << c.name;
    match::FollowVersusPlayTime(battle::BattleView(battle::BtlState()), false);
    EXPECT_FALSE(core::PlayTimeStopwatchRunning(2)) << c.name;
  }
  BtlState().BtlSessionWords.online = 0;
  BtlState().BtlSessionWords.replay_mode = 0;
  core::ResetPlayTimeTimers();
}

// A versus session's won match moves the pair's shares by the round
// difference, gives the winner its grade points, sends the loser away and
// lets idle players start again; a drawn one counts the pair without a
// share and keeps idle players out.
TEST_F(MatchRecordTest, AVersusSessionMatchCountsTheMatchupGradeAndCredit) {
  save::CSaveData_CharaResult& chart = save::GetCharaResult();
  chart.Reset();
  chart.SetRowInUse(3, true);
  chart.SetRowInUse(5, true);
  scene::CAppCredit& credit = scene::GetAppCredit();
  credit.Reset();
  credit.SetStartBlock(1);
  credit.players[0].state = 1;
  g_BtlSetting.SetMode(1, kSinglePlayNone);
  BtlState().BtlMatchWords.versus_challenge = 1;
  BtlResult_Get().side_wins[1] = 2;
  DecideMatch(1);
  EXPECT_EQ(match::RecordBattleResults(battle::BattleView(battle::BtlState()), battle::BtlState()), 1);
  // Weight 2 (two rounds to none) on a fresh pair: 2 x 9.
  EXPECT_EQ(chart.At(5, 3).share, 68);
  EXPECT_EQ(chart.At(3, 5).share, 32);
  EXPECT_EQ(PlayerRecord_GetCounter(save::GetProfileSlot(1).profile, kCounterGradePoints), 12);
  EXPECT_EQ(PlayerRecord_GetCounter(save::GetProfileSlot(0).profile, kCounterGradePoints), 0);
  EXPECT_EQ(credit.players[0].state, 5) << "the loser's status line leaves";
  EXPECT_EQ(credit.GetStartBlock(), 0);
  TearDown();
  SetUp();
  g_BtlSetting.SetMode(1, kSinglePlayNone);
  BtlState().BtlMatchWords.versus_challenge = 1;
  DecideMatch(-1);
  EXPECT_EQ(match::RecordBattleResults(battle::BattleView(battle::BtlState()), battle::BtlState()), 1);
  EXPECT_EQ(chart.At(3, 5).matches, 2);
  EXPECT_EQ(chart.At(3, 5).share, 32);
  EXPECT_EQ(chart.At(3, 5).rated_first, 0);
  EXPECT_EQ(credit.GetStartBlock(), 1);
  EXPECT_EQ(PlayerRecord_GetCounter(save::GetProfileSlot(1).profile, kCounterGradePoints), 0);
  credit.Reset();
  chart.Reset();
}

// After any decided match the credit service hands back by the result
// code: none for a match that goes on, the start block for one ended
// without a decision, and for any other end also the other side's
// status line (while it plays or counts down). The arcade-style training
// ends its run only on a time-up.
TEST_F(MatchRecordTest, TheCreditHandBackFollowsTheResultCode) {
  struct Case {
    const char* name;
    int32_t kind, finish_kind, result_code;
    int32_t block, other_state;
  };
  const Case cases[] = {
      {"goes on", kSinglePlayNormal, 1, 0, 0, 1},
      {"no decision", kSinglePlayNormal, 2, 1, 1, 1},
      {"main side lost", kSinglePlayNormal, 1, 3, 1, 5},
      {"route complete", kSinglePlayNormal, 1, 100, 1, 5},
      {"training knock-out", kSinglePlayTrainingAC, 1, 1, 0, 1},
      {"training time-up", kSinglePlayTrainingAC, 2, 1, 1, 1},
  };
  scene::CAppCredit& credit = scene::GetAppCredit();
  for (const Case& c : cases) {
    SetUp();
    credit.Reset();
    credit.players[1].state = 1;
    g_BtlSetting.SetMode(0, c.kind);
    BtlResultRecord& r = BtlResult_Get();
    r.finish_kind = c.finish_kind;
    r.result_code = c.result_code;
    DecideMatch(0);
    EXPECT_EQ(match::RecordBattleResults(battle::BattleView(battle::BtlState()), battle::BtlState()), 1) << c.name;
    EXPECT_EQ(credit.GetStartBlock(), c.block) << c.name;
    EXPECT_EQ(credit.players[1].state, c.other_state) << c.name;
    TearDown();
  }
  credit.Reset();
}

// A room's player match is kept in the room's result record by the member
// who heads the room's member list, and only by it.
TEST_F(MatchRecordTest, TheRoomsFirstMemberKeepsItsResultRecord) {
  online::NetRoomResult_Clear();
  online::g_NetRoom.member_count = 2;
  online::g_NetRoom.member_ids[0] = 7;
  online::g_NetRoom.member_ids[1] = 8;
  BtlState().BtlPcInfo[0].colour = 4;
  BtlState().BtlPcInfo[1].colour = 9;
  for (const uint16_t local : {uint16_t{8}, uint16_t{7}}) {
    online::g_NetRoom.local_member_id = local;
    g_BtlSetting.SetMode(2, kSinglePlayNone);
    BtlState().BtlSessionWords.online = 1;
    BtlState().BtlSessionWords.network_kind = 2;
    DecideMatch(0);
    BtlState().BtlSessionWords.online = 0;
    BtlState().BtlSessionWords.network_kind = 0;
    EXPECT_EQ(match::RecordBattleResults(battle::BattleView(battle::BtlState()), battle::BtlState()), 1);
    TearDown();
    SetUp();
  }
  const online::NetRoomResult& room = online::GetNetRoomResult();
  EXPECT_EQ(room.written, 1);
  EXPECT_EQ(room.chara[0], 3);
  EXPECT_EQ(room.chara[1], 5);
  EXPECT_EQ(room.colour[0], 4);
  EXPECT_EQ(room.colour[1], 9);
  online::ResetNetOnlineState();
  online::NetRoomResult_Clear();
  BtlState().BtlPcInfo[0].colour = BtlState().BtlPcInfo[1].colour = 0;
}

// Holding a button for 45 frames hides the delay notice once and tells the
// peer once; with both delays below 2 frames the count is left alone.
TEST(DelayNoticeHide, FortyFiveHeldFramesHideTheNoticeAndTellThePeerOnce) {
  online::ResetDelayNoticeHide();
  while (online::NetPacketQueue_TakeSend(nullptr)) {
  }
  for (int32_t i = 0; i < 10; ++i) EXPECT_FALSE(online::UpdateDelayNoticeHide(3, 0, true));
  EXPECT_EQ(online::GetDelayNoticeHide().held_frames, 10);
  EXPECT_FALSE(online::UpdateDelayNoticeHide(1, -4, true));
  EXPECT_EQ(online::GetDelayNoticeHide().held_frames, 10) << "below 2 frames: untouched";
  EXPECT_FALSE(online::UpdateDelayNoticeHide(0, 2, false));
  EXPECT_EQ(online::GetDelayNoticeHide().held_frames, 0) << "a release starts over";
  int32_t hid_at = -1;
  for (int32_t i = 1; i <= 60; ++i) {
    if (online::UpdateDelayNoticeHide(2, 2, true)) {
      EXPECT_EQ(hid_at, -1);
      hid_at = i;
    }
  }
  EXPECT_EQ(hid_at, 45);
  EXPECT_EQ(online::GetDelayNoticeHide().hidden, 1);
  online::PeerMessage m;
  ASSERT_TRUE(online::NetPacketQueue_TakeSend(&m));
  EXPECT_EQ(m.number, 163);
  EXPECT_FALSE(online::NetPacketQueue_TakeSend(&m)) << "sent once";
  // Once no network battle runs, the next one shows the notice again.
  ASSERT_EQ(online::NetOnlineFlag, 0);
  match::UpdateNetworkSession(battle::BattleView(battle::BtlState()));
  EXPECT_EQ(online::GetDelayNoticeHide().hidden, 0);
  EXPECT_EQ(online::GetDelayNoticeHide().held_frames, 0);
}

// The rating of each character: the profile's best-rated character follows
// it, and counts stop at 65535.
TEST(PlayerResultRows, RatingsNameTheBestCharacterAndCountsStop) {
  CPlayerResult p;
  p.SetCharaValueAndTotal(7, 1200);
  p.SetCharaValueAndTotal(2, 1500);
  p.SetCharaValueAndTotal(9, 1500);
  EXPECT_EQ(PlayerRecord_GetCounter(p, 4), 2) << "the first of the highest";
  p.SetCharaValueAndTotal(2, 0);
  EXPECT_EQ(PlayerRecord_GetCounter(p, 4), 9);
  p.SetBattles(1, 2, 65535);
  p.AddCharaCount(1, 2, 1);
  EXPECT_EQ(p.Battles(1, 2), 65535);
  EXPECT_EQ(p.Wins(1, 2), 1);
  p.active = 0;
  p.AddCharaCount(1, 2, 1);
  EXPECT_EQ(p.Wins(1, 2), 1) << "an inactive profile counts nothing";
  p.AddCharaCount(40, 2, 1);
  p.AddCharaCount(-1, 2, 1);
}

}  // namespace
