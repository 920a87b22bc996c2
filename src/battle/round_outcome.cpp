/*
 * Turns the fighters' KO states, their life and the round timer into the round's outcome, kept in
 * the shared result record. BtlRound_DetectFinishKind only returns the finish kind, while
 * BtlRound_DecideWinner reads it from the record, so it has to be stored in between. Deciding the
 * winner also settles the match result, which the next-action and arcade-event queries then read.
 * The match tests count the round just won as wins + 1, so they belong before
 * BtlRound_RecordWinMarks adds that win.
 */
#include "battle/round_outcome.h"

#include <algorithm>

#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "battle/hits/chara_calls.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "battle/replay_recorder.h"
#include "battle/records/round_timer.h"
#include "battle/records/win_mark.h"
#include "core/mode_words.h"
#include "core/settings.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

constexpr int32_t kFullLife = 1000;
constexpr int32_t kSurvivalWinCap = 999;

BtlResultRecord& R() { return BtlResult_Get(); }
int32_t Mode() { return BtlSetting().GetGameMode(); }
int32_t Kind() { return BtlSetting().GetSinglePlayKind(); }
bool TrainingAC() { return Mode() == 0 && Kind() == kSinglePlayTrainingAC; }
int32_t MainSide() { return BtlSetting().GetMainSide(); }

// The main fighters, in slot order: each side's active fighter.
template <class Fn>
void ForEachMainFighter(Fn fn) {
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    // The side test comes first, so Btl_GetActiveFighter is not asked about a side above 1.
    if (p.exist == 0 || p.side > 1 || Btl_GetActiveFighter(p.side) != &p) continue;
    fn(p);
  }
}

bool KnockedOut(const PLAYER_DATA& p) { return p.ko_state[kKoStateType] != 0; }

}  // namespace

bool BtlRound_ResultPoseDone(const PLAYER_DATA* fighter) {
  return fighter != nullptr && (fighter->round_move_flags & kRoundMoveResultDone) != 0;
}

void BtlRound_CollectSideResults(std::vector<BtlSideResult>* list) {
  // Four entries exist even when no fighter fills them, so BtlRound_DecideWinner can index sides 0
  // and 1 without checking the size.
  list->assign(4, BtlSideResult{});
  BtlResultRecord& r = R();
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist == 0) continue;
    const size_t side = p.side;
    if (side >= list->size()) list->resize(side + 1);
    BtlSideResult& e = (*list)[side];
    ++e.fighters;
    if (e.chara < 0 && side < 2) e.chara = BtlState().BtlPcInfo[side].chara_no;
    // An entry with a `player` pointer is judged by that fighter's KO state, so one knock-out can
    // be counted for several entries. The callers here only compare knocked_out with 0.
    const PLAYER_DATA* main = p.player != nullptr ? p.player : &p;
    if (main->ko_state[kKoStateType] != 0) ++e.knocked_out;
    if (main->ko_state[kKoStateFinish] != 0) e.finish_value = main->ko_state[kKoStateFinish];
    const CHARA_DATA* controller = p.parent != nullptr ? p.parent : &p;
    // Every side other than 0 shares slot 1, and the last entry walked decides the value.
    r.side_flag[side == 0 ? 0 : 1] = controller->control_kind == 1 ? 1 : 0;
  }
}

int32_t BtlRound_DetectFinishKind() {
  std::vector<BtlSideResult> sides;
  BtlRound_CollectSideResults(&sides);
  int32_t knocked_out_sides = 0;
  bool finish_value = false;
  for (const BtlSideResult& s : sides) {
    if (s.fighters > 0 && s.knocked_out > 0) ++knocked_out_sides;
    if (s.finish_value != 0) finish_value = true;
  }
  // The order ranks the causes: a knock-out on the frame the clock runs out is still a KO, and a
  // finish value counts only without a knock-out.
  if (knocked_out_sides == 1) return kFinishKo;
  if (knocked_out_sides > 1) return kFinishDoubleKo;
  if (finish_value) return kFinishFlagged;
  if (RoundTimer_IsExpired()) {
    if (Mode() != 3) return kFinishTimeUp;
    // Training plays on: the clock starts over.
    RoundTimer_Reset();
  }
  return kFinishNone;
}

int32_t BtlRound_PickWinnerByLife() {
  BtlResultRecord& r = R();
  int32_t best = -1;
  int32_t winner = -1;
  // Starting from -1 lets a ratio of 0 take the lead. A tie clears the winner but keeps `best`:
  // 640 against 640 gives -1, while 640 against 500 gives the first side and a life percent of 64.
  // `perfect` is set here but not cleared.
  ForEachMainFighter([&](PLAYER_DATA& p) {
    if (KnockedOut(p)) return;
    const int32_t ratio = Chara_GetLifeRatio(&p, p.hp);
    if (ratio < best) return;
    if (ratio == best) {
      winner = -1;
      return;
    }
    best = ratio;
    winner = p.side;
    if (ratio >= kFullLife) r.perfect = 1;
    r.winner_life_percent = ratio / 10;
  });
  return winner;
}

int32_t BtlRound_GetSideCharacter(int32_t side) { return side >= 0 && side <= 1 ? BtlState().BtlPcInfo[side].chara_no : -1; }

bool BtlRound_WinnerWinsMatch(int32_t side) {
  if (side < 0 || side > 1) return false;
  const WinMarkSlot& s = Btl_GetWinMark().slots[side];
  // The round being judged is not in `wins` yet: with two rounds to win and one win stored, 1 + 1
  // >= 2 takes the match. With rounds_to_win at 0 no win ends it.
  return s.rounds_to_win > 0 && s.wins + 1 >= s.rounds_to_win;
}

bool BtlRound_DrawEndsMatch() { return BtlRound_WinnerWinsMatch(0) && BtlRound_WinnerWinsMatch(1); }

int32_t BtlRound_DecideWinner() {
  BtlResultRecord& r = R();
  int32_t winner = -1;
  switch (r.finish_kind) {
    case kFinishKo: {
      std::vector<BtlSideResult> sides;
      BtlRound_CollectSideResults(&sides);
      for (size_t s = 0; s < sides.size() && s < 2; ++s) {
        if (sides[s].fighters > 0 && sides[s].knocked_out == 0) {
          winner = static_cast<int32_t>(s);
          break;
        }
      }
      // Called for its side effects, the perfect flag and the life percent. The side found above
      // stands, so the returned one is dropped.
      BtlRound_PickWinnerByLife();
      break;
    }
    case kFinishTimeUp:
      winner = TrainingAC() ? -1 : BtlRound_PickWinnerByLife();
      // BtlRound_PickWinnerByLife sets this for a fighter at full life, but a time-up does not
      // count as perfect.
      r.perfect = 0;
      break;
    case kFinishDoubleKo:
      r.perfect = 0;
      break;
    case kFinishFlagged: {
      winner = MainSide();
      // A lesson's end marks its loser: the opponent when the lesson was
      // cleared, the player's fighter when it failed.
      if (Mode() == 4 || Mode() == 5) {
        std::vector<BtlSideResult> sides;
        BtlRound_CollectSideResults(&sides);
        if (sides[MainSide()].finish_value != 0) winner = 1 - MainSide();
      }
      break;
    }
    default:
      break;
  }
  r.winner = winner;
  r.winner_chara = winner < 0 ? -1 : BtlRound_GetSideCharacter(winner);
  r.loser_chara = winner < 0 ? -1 : BtlRound_GetSideCharacter(1 - winner);
  r.chara[0] = BtlRound_GetSideCharacter(0);
  r.chara[1] = BtlRound_GetSideCharacter(1);
  // What the save data's round bookkeeping reads (save/play_records.h): a
  // side is a player's when a human plays it, and how far along its route
  // each side is.
  for (int32_t side = 0; side < 2; ++side) {
    const CBtlPcInfo& info = BtlState().BtlPcInfo[side];
    // The time-up and double-KO cases do not collect the sides again, so side_flag is then what an
    // earlier BtlRound_CollectSideResults wrote, such as the one inside BtlRound_DetectFinishKind.
    r.in_use[side] = info.is_player != 0 || r.side_flag[side] == 0 ? 1 : 0;
    r.stage_value[side] = info.route_index;
  }
  const CBtlPcInfo& main_info = BtlState().BtlPcInfo[MainSide()];
  r.stage_count = main_info.stage_route.loaded != 0 ? main_info.stage_route.count : 0;
  // A draw leaves the winner at -1, which also differs from the main side, so it sets main_lost
  // too.
  if (winner != MainSide()) r.main_lost = 1;
  BtlRound_DecideMatchResult();
  return winner;
}

void BtlRound_DecideMatchResult() {
  BtlResultRecord& r = R();
  r.result_flag = 0;
  r.result_code = kResultGoesOn;
  if (TrainingAC()) {
    // Only the clock ends this kind of training; after a knock-out the flag stays 0 and play goes
    // on.
    if (r.finish_kind == kFinishTimeUp) {
      r.result_code = kResultNoDecision;
      r.result_flag = 1;
    }
    return;
  }
  if (r.winner >= 0) {
    r.result_flag = BtlRound_WinnerWinsMatch(r.winner) ? 1 : 0;
  } else if (BtlRound_DrawEndsMatch()) {
    r.result_code = kResultNoDecision;
    r.result_flag = 1;
    return;
  }
  if (r.result_flag == 0) return;
  const CBtlPcInfo& main = BtlState().BtlPcInfo[MainSide()];
  if (Mode() == 0) {
    // The single player's game is over when the match went to the other
    // side; a lost round on the way to winning the match is not a loss.
    if (r.winner != MainSide()) {
      r.result_code = kResultMainLost;
    } else if (Kind() == kSinglePlaySurvival) {
      // survival_wins does not count this win yet: 998 stored wins make 999 and reach the cap.
      if (main.survival_wins + 1 >= kSurvivalWinCap) r.result_code = kResultRouteComplete;
    } else if (main.stage_route.loaded != 0 && main.stage_route.count > 0 &&
               main.route_index + 1 >= main.stage_route.count) {
      // route_index counts from 0, so on a route of 8 entries index 7 is the last: 7 + 1 >= 8.
      r.result_code = kResultRouteComplete;
    }
  } else if (Mode() == 1 || Mode() == 2) {
    // A versus session ends at the win limit: the winner's run of match
    // wins counts this one too. A one-match session ends at every match.
    const int32_t limit = GetVsWinLimit();
    if (limit > 0 && r.winner >= 0 && BtlState().BtlPcInfo[r.winner].best_counter + 1 >= limit) {
      r.result_code = kResultSessionEnd;
    }
    // For this setting GetVsWinLimit gives 0, so the limit test above cannot fire and this line
    // alone ends the session.
    if (IsGameSettingFlagSet()) r.result_code = kResultSessionEnd;
  }
}

bool IsGameSettingFlagSet() { return GetSystemSettings().Battle.VsWinLimit == 1; }

int32_t GetVsWinLimit() {
  switch (GetSystemSettings().Battle.VsWinLimit) {
    case 2: return 3;
    case 3: return 5;
    case 4: return 8;
    case 5: return 10;
    default: return 0;
  }
}

int32_t BtlRound_GetKoGrade() {
  int32_t grade = 1;
  ForEachMainFighter([&](PLAYER_DATA& p) {
    if (KnockedOut(p)) grade = std::max(grade, p.ko_state[kKoStateType]);
  });
  return grade;
}

int32_t BtlRound_GetFinisherValue() {
  int32_t value = 0;
  // ForEachMainFighter cannot stop early, so this flag keeps a second knocked-out fighter from
  // replacing the first one's value.
  bool found = false;
  ForEachMainFighter([&](PLAYER_DATA& p) {
    if (found || !KnockedOut(p)) return;
    found = true;
    value = p.ko_state[kKoStateFinisher];
  });
  return value;
}

// Unlike BtlRound_GetKoGrade, this looks at every existing entry and not just the active fighters,
// following the `player` link where there is one.
int32_t Btl_IsKoFinishType() {
  for (const PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist == 0) continue;
    const PLAYER_DATA* main = p.player != nullptr ? p.player : &p;
    if (main->ko_state[kKoStateType] != 0) return main->ko_state[kKoStateType];
  }
  return 0;
}

// Worked out from the win marks on each call instead of read from result_flag, so the answer can
// change once `wins` grows: with two rounds to win, 0 wins gives false and 1 gives true.
bool BtlRound_IsMatchDecided() {
  const BtlResultRecord& r = R();
  return r.winner >= 0 && (BtlRound_DrawEndsMatch() || BtlRound_WinnerWinsMatch(r.winner));
}

int32_t BtlRound_GetNextAction() {
  const BtlResultRecord& r = R();
  // The kind of session overrides the round's result, so these tests come before the winner is
  // looked at.
  if (BtlSetting().IsDemo()) return kNextMatchOver;
  if (Mode() == 3) return kNextRound;
  if (TrainingAC()) return r.finish_kind == kFinishTimeUp ? kNextMatchOver : kNextRound;
  // A player who took over a side of a replay plays the round again,
  // whatever the round decided (the hand-over rewinds it).
  if (ReplayRec_TakeOverActive()) return kNextRound;
  if (r.winner >= 0) return r.result_flag != 0 ? kNextMatchOver : kNextRound;
  if (r.result_flag != 0) return Mode() == 0 ? kNextMatchOver : kNextMatchOverNoWinner;
  return kNextRound;
}

const CBtlStageEntry* BtlRound_CurrentRouteEntry(int32_t side) {
  if (side < 0 || side > 1) return nullptr;
  const CBtlPcInfo& info = BtlState().BtlPcInfo[side];
  const int32_t i = info.route_index;
  if (info.stage_route.loaded == 0 || i < 0 || i >= info.stage_route.count || i >= kBtlStageMaxEntries) return nullptr;
  return &info.stage_route.entries[i];
}

bool BtlRound_IsArcadeEvent(int32_t kind) {
  if (!BtlSetting().IsNormalBattle() || BtlSetting().arcade_variant[0] == 0) return false;
  const CBtlStageEntry* entry = BtlRound_CurrentRouteEntry(MainSide());
  // result_flag comes from BtlRound_DecideMatchResult, so the answer is meaningful only after the
  // round has been decided.
  if (entry == nullptr || R().result_flag == 0 || entry->enemy_type != kRouteEntryEvent) return false;
  // A set-up that names its own course keeps the event from a win of side 1.
  return !(kind == 1 && BtlSetting().setup_kind != 0);
}

int32_t BtlRound_RecordWinMarks() {
  BtlResultRecord& r = R();
  CBtlWinMark& marks = Btl_GetWinMark();
  if (r.winner < 0) {
    const int32_t mark = r.finish_kind == kFinishTimeUp ? 4 : r.finish_kind == kFinishDoubleKo ? 6 : 1;
    // Taken for both sides before a mark is added. In a first-to-two match, a draw at 1 to 0 gives
    // only side 1 a mark, making 1 to 1; a draw at 1 to 1 adds none, as it already ends the match.
    const bool won[2] = {BtlRound_WinnerWinsMatch(0), BtlRound_WinnerWinsMatch(1)};
    for (int32_t side = 0; side < 2; ++side) {
      if (!won[side]) marks.AddWin(BtlState(), side, mark);
    }
  } else {
    int32_t mark = 1;
    if (r.finish_kind == kFinishKo) {
      if (r.perfect != 0) {
        mark = 3;
      } else {
        // Stays 1 when the losing side's active fighter is not itself knocked out, which gives the
        // ordinary mark.
        int32_t loser_type = 1;
        bool found = false;
        ForEachMainFighter([&](PLAYER_DATA& p) {
          if (found || p.side == r.winner || !KnockedOut(p)) return;
          found = true;
          loser_type = p.ko_state[kKoStateType];
        });
        mark = loser_type == 1 ? 1 : 2;
      }
    } else if (r.finish_kind == kFinishTimeUp) {
      mark = 4;
    }
    const bool practice = TrainingAC() || (Mode() >= 3 && Mode() <= 5);
    if (!practice) marks.AddWin(BtlState(), r.winner, mark);
  }
  marks.AddRoundResult(r.winner);
  if (Mode() == 3) marks.Reset(BtlState());
  // Copied last, so the record holds the counts after this round's marks, or after the reset in
  // mode 3.
  r.side_wins[0] = marks.slots[0].wins;
  r.side_wins[1] = marks.slots[1].wins;
  return 1;
}

int32_t Btl_SetAllKeyCheck(int32_t skip, int32_t mark) {
  ForEachMainFighter([&](PLAYER_DATA& p) {
    if (skip != 0 && KnockedOut(p)) return;
    p.work_byte_9 = skip == 0 ? 1 : 0;
    // With `skip` set, knocked-out fighters have already returned above, so `mark` has an effect
    // only when `skip` is 0.
    if (mark != 0 && KnockedOut(p)) p.round_move_flags |= kRoundMoveKoAtEnd;
  });
  return 1;
}

int32_t Btl_MarkPlayersForResult() {
  int32_t busy = 0;
  ForEachMainFighter([&](PLAYER_DATA& p) {
    // A newly marked fighter counts as busy whatever it is doing, so a caller waiting for 0 needs
    // at least one more call. In pause state 2 the byte is set too, but the fighter is judged by
    // its motion at once.
    const bool newly = p.work_byte_9 == 0 && BtlState().BtlHoldWords.pause_state != 2;
    p.work_byte_9 = 1;
    if (newly) {
      ++busy;
      return;
    }
    if (KnockedOut(p)) return;
    const bool grounded = !p.IsPosStateAir();
    if (p.move.name.empty() || (p.IsMoveAble() && grounded)) return;
    ++busy;
  });
  return busy;
}

bool BtlRound_AllKoMotionsDone() {
  bool done = true;
  ForEachMainFighter([&](PLAYER_DATA& p) {
    if (KnockedOut(p) && !BtlRound_ResultPoseDone(&p)) done = false;
  });
  return done;
}

int32_t BtlRound_CountStandingBusy() {
  int32_t n = 0;
  ForEachMainFighter([&](PLAYER_DATA& p) {
    if (!KnockedOut(p) && !BtlRound_ResultPoseDone(&p)) ++n;
  });
  return n;
}

int32_t BtlRound_StartResultMotions() {
  const BtlResultRecord& r = R();
  // Every winner must be able to take its result motion now.
  bool ready = true;
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist == 0 || p.side > 1) continue;
    const CBtlPcInfo& info = BtlState().BtlPcInfo[p.side];
    // A team side waits for every one of its fighters to be on the ground;
    // its fighters are then held to the same checks as any winner.
    if (info.tag == 1) {
      // This comes before the KO test, so even a knocked-out team fighter in the air holds the
      // start back.
      if (p.IsPosStateAir()) return 0;
    } else if (Btl_GetActiveFighter(p.side) != &p) {
      continue;
    }
    if (KnockedOut(p)) continue;
    // With a winner only that side is waited for; without one, a time-up waits for both sides and
    // other finishes for neither.
    const bool considered = r.winner >= 0 ? p.side == r.winner : r.finish_kind == kFinishTimeUp;
    if (!considered) continue;
    if (p.move.name.empty() || !p.IsMoveAble() || p.hit_stop != 0) ready = false;
  }
  if (!ready) return 0;
  int32_t handled = 0;
  // Runs only after all the checks passed, so no fighter starts ahead of the others. A standing
  // loser gets the motion too, though its readiness was not waited for. The count is also 0 when
  // no main fighter stands.
  ForEachMainFighter([&](PLAYER_DATA& p) {
    if (KnockedOut(p)) return;
    Chara_SetResultMove(&p);
    ++handled;
  });
  return handled;
}

}  // namespace battle
