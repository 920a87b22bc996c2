#include "battle/battle_round.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/hits/attack_catch.h"
#include "battle/battle_finish.h"
#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/battle_start.h"
#include "battle/battle_stats.h"
#include "battle/battle_words.h"
#include "battle/hits/chara_calls.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/objects/chara_setup_state.h"
#include "battle/effect_step.h"
#include "battle/objects/pc_aura_effect.h"
#include "battle/presentation_queries.h"
#include "battle/round_outcome.h"
#include "battle/records/round_timer.h"
#include "battle/records/side_block.h"
#include "battle/data/stage_list.h"
#include "battle/std_call.h"
#include "battle/records/win_mark.h"
#include "core/byte_order.h"
#include "core/local_time.h"
#include "core/mode_words.h"
#include "core/rank_points.h"
#include "core/settings.h"
#include "battle/net_battle.h"
#include "rollback/wait_stats.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

// The round-end bookkeeping of the winner's record: its perfect wins, its
// wins on time or in a double knock-out, its special and EX special
// finishes.
void CountRoundEnd(const BtlResultRecord& r) {
  if (r.winner != 0 && r.winner != 1) return;
  CBtlPcInfo& info = BtlState().BtlPcInfo[r.winner];
  if (r.perfect != 0) ++info.perfect_wins;
  if (r.finish_kind == kFinishTimeUp || r.finish_kind == kFinishDoubleKo) ++info.timeup_wins;
  if (r.ko_grade == 2) ++info.special_finishes;
  if (r.ko_grade == 3) ++info.ex_special_finishes;
}

}  // namespace

void BtlRound_Update(int32_t advance) {
  // The round timer counts on advancing steps, and in the arcade-style
  // training whatever the step (its clock is the side timer's).
  const bool training_ac = BtlSetting().IsTrainingAC();
  if (advance != 0 || training_ac) {
    const bool free = Btl_IsRunningFree() != 0 && RoundTimer_Get().timerHold == 0;
    RoundTimer_Tick(free ? 1 : 0);
    // A time-attack run is timed by the frames its rounds run freely, in
    // each side's current stage time: the stage's end moves it into the
    // side's stage times and the run's total, which the result screen, the
    // kept best time and the play points read.
    if (free && advance != 0 && BtlSetting().IsTimeAttack()) {
      for (CBtlPcInfo& info : BtlState().BtlPcInfo) ++info.stage_time.current;
    }
  }
  if (advance == 0) return;
  const int32_t ended = BtlFinish_Update();
  const BtlResultRecord& r = BtlResult_Get();
  const int32_t mode = BtlSetting().GetGameMode();
  if (!BtlSetting().IsDemo() && r.result_flag != 0 && (mode == 1 || mode == 2) &&
      BtlState().BtlMatchWords.versus_challenge != 0) {
    BtlRound_AnimateRatingDisplay();
  }
  if (ended != 0 && !BtlSetting().IsDemo()) {
    ++BtlState().ledger.round_ends;
    BtlState().ledger.round_end_age = 0;
    CountRoundEnd(r);
    if (r.result_flag != 0 && BtlRound_GetDisplayPhase() == 0) BtlRound_SetDisplayPhase(1);
  }
  // The online match's activities, once its result is settled.
  if (ended != 0 && r.result_flag != 0) RecordMatchResultActivities();
  BtlMatch_UpdateFinish(1);
}

void BtlRound_ClearRatingWords() {
  for (BtlSideRating& s : BtlState().BtlSideRating) {
    s.delta = 0;
    s.word2 = 0;
    s.word3 = -1;
    s.word4 = 0;
    s.word5 = 0;
  }
}

void BtlRound_ComputeRankPoints(int32_t winner) {
  if (winner != 0 && winner != 1) return;
  NetResultRecord record;
  NetResultRecord_Clear(&record);
  record.count = BtlState().BtlSideRating[winner].best_points;
  int32_t old_points[2];
  for (int32_t i = 0; i < 2; ++i) {
    const BtlSideRating& s = BtlState().BtlSideRating[i];
    old_points[i] = s.guest != 0 ? 0 : s.points;
    record.values[i] = old_points[i];
    record.values[2 + i] = i == winner ? 1 : 0;
    record.values[4 + i] = s.guest != 0 ? 1 : 0;
  }
  NetResult_CalcRankPoints(&record);
  for (int32_t i = 0; i < 2; ++i) {
    BtlSideRating& s = BtlState().BtlSideRating[i];
    s.delta = record.values[6 + i] - old_points[i];
    s.word2 = 0;
    s.points = record.values[6 + i];
  }
}

void BtlRound_AnimateRatingDisplay() {
  const int32_t t = BtlResult_Get().frames_in_finish;
  for (BtlSideRating& s : BtlState().BtlSideRating) {
    if (t < 150) {
      s.shown_delta = 0;
      s.shown_points = 0;
    } else if (BtlRound_GetDisplayPhase() == 2) {
      const int32_t run = t - 150;
      if (run < 120) {
        s.shown_delta = static_cast<int32_t>(static_cast<double>(s.delta) * run / 120.0);
        s.shown_points = static_cast<int32_t>(static_cast<double>(s.points) * run / 120.0);
      } else {
        s.shown_delta = s.delta;
        s.shown_points = s.points;
      }
    }
  }
}

int32_t BtlRound_ComputeModeRecord() {
  // By the single-play kind alone: a challenger's versus match keeps the
  // kind of the run it interrupted.
  int32_t kind = -1;
  switch (BtlSetting().GetSinglePlayKind()) {
    case kSinglePlayScoreAttack: kind = 0; break;
    case kSinglePlayTimeAttack: kind = 1; break;
    case kSinglePlaySurvival: kind = 2; break;
    default: return -1;
  }
  BtlState().mode_record_side = BtlSetting().GetMainSide();
  BtlState().mode_record_kind = kind;
  return kind;
}

namespace {

// Battle runs not yet final on this machine: without a session none, under
// the self-test none (it checks, it never takes a frame back), online the
// runs after the last confirmed frame.
int32_t UnconfirmedRuns() {
  const int32_t confirmed = NetBattle_ConfirmedFrame();
  if (confirmed < 0) return 0;
  return std::max(0, NetBattle_BattleFrame() - confirmed);
}

// The match end's bookkeeping outside the state image, done once per
// decided match by the take.
void ApplyMatchBookkeeping(const BtlMatchHandOver& m) {
  const int32_t w = m.winner;
  const bool won = w == 0 || w == 1;
  const bool versus = m.game_mode == 1 || m.game_mode == 2;
  BtlRound_ClearRatingWords();
  // A ranked online match moves the players' rank points.
  if (versus && m.ranked != 0 && won) BtlRound_ComputeRankPoints(w);
  if (versus && m.versus_challenge != 0) {
    if (won) {
      // The session's run of wins: the winner's goes on (its best kept with
      // its character), the loser's ends.
      CBtlPcInfo& winner = BtlState().BtlPcInfo[w];
      if (++winner.best_counter > winner.best_count) {
        winner.best_count = winner.best_counter;
        winner.best_value = m.winner_chara < 0 ? winner.chara_no : m.winner_chara;
      }
      BtlState().BtlPcInfo[1 - w].best_counter = 0;
      if (m.game_mode != 1) Btl_ClearSideTexts();
      if (m.ranked == 0) BtlRound_ComputeRankPoints(w);
      BtlRound_WriteLastMatch(m.chara[0], m.chara[1], w);
      if (w == m.main_side_before && m.single_play_kind == kSinglePlayTrainingAC) SideTimer_AddWinBonus();
    } else {
      BtlRound_WriteLastMatch(m.chara[0], m.chara[1], -1);
    }
  }
  // An offline versus match counts into both sides' records.
  if (!versus || m.online != 0) return;
  if (!won) {
    for (CBtlPcInfo& info : BtlState().BtlPcInfo) ++info.vs_drawn;
    return;
  }
  CBtlPcInfo& winner = BtlState().BtlPcInfo[w];
  CBtlPcInfo& loser = BtlState().BtlPcInfo[1 - w];
  ++winner.vs_played;
  ++winner.vs_won;
  ++winner.vs_streak;
  winner.vs_best_streak = std::max(winner.vs_best_streak, winner.vs_streak);
  ++loser.vs_played;
  loser.vs_streak = 0;
  loser.vs_best_streak = std::max(loser.vs_best_streak, 0);
  if (m.versus_challenge == 0) rollback::NetWaitStats_Record(w);
}

}  // namespace

int32_t BtlRound_TakeRoundEnds() {
  if (BtlState().ledger.round_ends <= BtlState().round_ends_taken || BtlState().ledger.round_end_age < UnconfirmedRuns()) return 0;
  const int32_t n = BtlState().ledger.round_ends - BtlState().round_ends_taken;
  BtlState().round_ends_taken = BtlState().ledger.round_ends;
  return n;
}

bool BtlMatch_TakeHandOver(BtlMatchHandOver* out) {
  if (BtlState().ledger.matches <= BtlState().matches_taken || BtlState().ledger.match_age < UnconfirmedRuns()) return false;
  BtlState().matches_taken = BtlState().ledger.matches;
  ApplyMatchBookkeeping(BtlState().hand_over);
  if (out != nullptr) *out = BtlState().hand_over;
  return true;
}

void BtlMatch_ClearHandOver() {
  BtlState().ledger = RoundLedger{};
  BtlState().round_ends_taken = BtlState().matches_taken = 0;
  BtlState().mode_record_kind = -1;
}

void BtlRound_ResetLedger() {
  // Both machines of an online battle start from the same image, and the
  // takes count the new battle's ends from its first. A battle's creation is
  // never stepped again: the rollback session starts after it. A training
  // slot or a replay seek that loads a state from before a taken end leaves
  // the ledger below the takes: an end stepped again there is not taken
  // again.
  BtlState().ledger = RoundLedger{};
  BtlState().round_ends_taken = BtlState().matches_taken = 0;
}

void BtlRound_AgeLedger() {
  // Ages stop short of overflowing: past a few seconds any age is final.
  constexpr int32_t kOld = 1 << 30;
  BtlState().ledger.round_end_age = std::min(BtlState().ledger.round_end_age + 1, kOld);
  BtlState().ledger.match_age = std::min(BtlState().ledger.match_age + 1, kOld);
}

int32_t BtlRoundLedger_Save(uint8_t* block) {
  const int32_t words[6] = {BtlState().ledger.round_ends, BtlState().ledger.round_end_age, BtlState().ledger.matches,
                            BtlState().ledger.match_age,  BtlRound_GetDisplayPhase(), BtlResult_Get().finish_count};
  for (int32_t i = 0; i < 6; ++i) PutBe32(block + 4 * i, static_cast<uint32_t>(words[i]));
  return kBtlRoundLedgerImageSize;
}

int32_t BtlRoundLedger_Load(const uint8_t* block) {
  int32_t words[6];
  for (int32_t i = 0; i < 6; ++i) words[i] = static_cast<int32_t>(GetBe32(block + 4 * i));
  BtlState().ledger = RoundLedger{words[0], words[1], words[2], words[3]};
  BtlRound_SetDisplayPhase(words[4]);
  BtlResult_Get().finish_count = words[5];
  return kBtlRoundLedgerImageSize;
}

int32_t BtlRound_MatchupWeight(int32_t winner_rounds, int32_t loser_rounds) {
  return std::clamp(winner_rounds - loser_rounds, 1, 10);
}

void BtlRound_SetLastMatchClock(const int32_t* fields) {
  BtlState().clock_set = fields != nullptr;
  for (int32_t i = 0; i < 6; ++i) BtlState().clock[i] = fields != nullptr ? fields[i] : 0;
}

void StampLocalDateTime(char* date, size_t size) {
  if (date == nullptr || size == 0) return;
  int32_t now[6] = {};
  if (BtlState().clock_set) {
    std::copy(BtlState().clock, BtlState().clock + 6, now);
  } else {
    CSysTimeAccess clock;
    clock.Update();
    const int32_t fields[6] = {clock.year, clock.month, clock.day, clock.hour, clock.minute, clock.second};
    std::copy(fields, fields + 6, now);
  }
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", now[0], now[1], now[2], now[3], now[4],
                              now[5]);
  date[0] = '\0';
  if (n == 14 && size > 14) std::memcpy(date, text, 15);
}

void BtlRound_WriteLastMatch(int32_t, int32_t, int32_t winner) {
  for (int32_t i = 0; i < 2; ++i) {
    BtlLastMatch& m = BtlState().BtlLastMatch[i];
    StampLocalDateTime(m.date, sizeof(m.date));
    m.result = winner != 0 && winner != 1 ? 2 : i == winner ? 0 : 1;
    m.own_points = BtlState().BtlSideRating[i].points;
    m.opponent_points = m.opponent_word == -1 ? -1 : BtlState().BtlSideRating[1 - i].points;
  }
}

int32_t BtlMatch_UpdateFinish(int32_t from_round_update) {
  const BtlResultRecord& r = BtlResult_Get();
  if ((r.finish_state == 0 && r.confirm_counter == 0) || r.result_flag == 0 || BtlRound_GetDisplayPhase() != 1)
    return 0;
  if (from_round_update != 0 && Btl_IsRoundLive() != 0) return 0;
  const int32_t mode = BtlSetting().GetGameMode();
  const int32_t w = r.winner;
  BtlState().mode_record_kind = -1;
  BtlMatchHandOver hand_over;
  hand_over.winner = w == 0 || w == 1 ? w : -1;
  hand_over.chara[0] = BtlState().BtlPcInfo[0].chara_no;
  hand_over.chara[1] = BtlState().BtlPcInfo[1].chara_no;
  hand_over.round_wins[0] = r.side_wins[0];
  hand_over.round_wins[1] = r.side_wins[1];
  hand_over.first_finish = r.finish_count == 1 ? 1 : 0;
  hand_over.game_mode = mode;
  hand_over.versus_challenge = BtlState().BtlMatchWords.versus_challenge;
  hand_over.online = BtlState().BtlSessionWords.online;
  hand_over.ranked = Net_IsRankMatch() ? 1 : 0;
  hand_over.player_match = Net_IsPlayerMatch() ? 1 : 0;
  hand_over.colour[0] = BtlState().BtlPcInfo[0].colour;
  hand_over.colour[1] = BtlState().BtlPcInfo[1].colour;
  hand_over.stage = BtlBg_GetCurrentIndex();
  hand_over.music = BattleBgmNumber_Get();
  hand_over.finish_kind = r.finish_kind;
  hand_over.result_code = r.result_code;
  hand_over.single_play_kind = BtlSetting().GetSinglePlayKind();
  hand_over.main_side_before = BtlSetting().GetMainSide();
  hand_over.winner_chara = r.winner_chara;
  // Here only what the state image keeps: the rest of the match's end is the
  // take's (BtlMatch_TakeHandOver), done once whatever is stepped again.
  const bool versus = mode == 1 || mode == 2;
  if (versus && BtlState().BtlMatchWords.versus_challenge != 0) {
    if (w == 0 || w == 1) {
      if (w != BtlSetting().GetMainSide()) {
        BtlRound_ComputeModeRecord();
        // The challenger who won takes over the main side; the run it
        // interrupted is remembered when the settings keep it.
        BtlSetting().SetMainSide(w);
        const int32_t kind = BtlSetting().GetSinglePlayKind();
        if (BtlSetting().remember_flag != 0 && kind != kSinglePlayNone) BtlSetting().remembered_kind = kind;
        BtlSetting().SetSinglePlayKind(kSinglePlayNone);
      }
    } else {
      BtlRound_ComputeModeRecord();
    }
  }
  if (BtlState().BtlSessionWords.replay_mode == kReplayModeRecord) BtlState().BtlMatchWords.replay_winner = w == 0 || w == 1 ? w : -1;
  hand_over.main_side = BtlSetting().GetMainSide();
  hand_over.mode_record_kind = BtlState().mode_record_kind;
  hand_over.mode_record_side = BtlState().mode_record_side;
  ++BtlState().ledger.matches;
  BtlState().ledger.match_age = 0;
  // A frame stepped again after its match was taken keeps the record taken
  // (the step again finds the main side and the kind as they were before
  // the decision, the state image holds them, and decides them again).
  if (BtlState().ledger.matches > BtlState().matches_taken) BtlState().hand_over = hand_over;
  BtlRound_SetDisplayPhase(2);
  return 1;
}

void SideTimer_AddWinBonus() {
  SideTimer_AddWinBonusTo(&BtlState().BtlPcInfo[BtlSetting().GetMainSide()].timer, GetSystemSettings().Battle.SideTimer);
}

void BtlRound_SetUpNextRound() {
  // Every effect of the last round goes; the fighters are rebuilt as for a
  // battle's start: full life, their gauge carried over. Where they stand
  // is the start set-up's (BtlStart_Setup), as for every battle's start.
  PlEffect_ResetAll();
  for (int32_t side = 0; side < 2; ++side) {
    PLAYER_DATA* p = Btl_GetActiveFighter(side);
    if (p == nullptr || p->exist == 0) continue;
    const uint8_t player_no = p->player_no;
    CCharaSetupState setup;
    setup.character = p;
    setup.Capture();
    setup.side = p->side;
    setup.Apply();
    p->player_no = player_no;
    p->exist = 1;
  }
}

bool BtlRound_IsKoRegistered() { return Btl_IsKoFinishType() != 0; }

int32_t Chara_RunKoCheck(CHARA_DATA* c, int32_t queue) {
  const PLAYER_DATA* p = c->player != nullptr ? c->player : c->owner != nullptr ? c->owner->player : nullptr;
  if (p != nullptr && p->ko_state[0] != 0) return 2;
  if (c->hp >= 0) return 0;
  const int32_t answer = Chara_RunKoScript(c);
  c->next_move.Clear();
  if (queue != 0) Chara_QueueStdCall9(c);
  c->hp = 0;
  return answer == 100 ? 100 : 1;
}

void BtlRound_ApplySurvivalCarryOver() {
  if (!BtlSetting().IsSurvival()) return;
  CBtlPcInfo& info = BtlState().BtlPcInfo[BtlSetting().GetMainSide()];
  if (info.carried_life <= 0) return;
  PLAYER_DATA* p = Btl_GetActiveFighter(BtlSetting().GetMainSide());
  if (p == nullptr || p->exist == 0) return;
  // The next opponent meets the winner as the last one left it. The record
  // is used up, so a further round of the same battle starts afresh.
  p->hp = std::clamp(info.carried_life, 1, std::max(1, Chara_GetLifeMax(p)));
  CBtlSpGauge& gauge = p->sp_gauge;
  gauge.value = std::clamp(info.carried_sp, 0, std::max(gauge.maximum, 0));
  gauge.previous_value = gauge.value;
  info.carried_life = 0;
  info.carried_sp = 0;
}

void Btl_InitRound() {
  BtlSideBlock_InitRound();
  RoundTimer_Reset();
  // The round's match points: a win now wins the match for a side one win
  // short.
  Btl_GetWinMark().Update(BtlState());
  PcAuraEffect_AttachFighters(BtlState());
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist != 0 && p.object_no == 0) p.SetEntranceMove(BtlState());
  }
  BtlState().BtlRoundFlow.round_state = 1;
}

int32_t BtlRoundFlow_Save(uint8_t* block) {
  PutBe32(block, static_cast<uint32_t>(BtlState().BtlRoundFlow.round_state));
  PutBe32(block + 4, static_cast<uint32_t>(BtlState().BtlRoundFlow.flash_alpha));
  PutBe32(block + 8, BtlState().BtlRoundFlow.flash_color);
  return 12;
}

int32_t BtlRoundFlow_Load(const uint8_t* block) {
  BtlState().BtlRoundFlow.round_state = static_cast<int32_t>(GetBe32(block));
  BtlState().BtlRoundFlow.flash_alpha = static_cast<int32_t>(GetBe32(block + 4));
  BtlState().BtlRoundFlow.flash_color = GetBe32(block + 8);
  return 12;
}

}  // namespace battle
