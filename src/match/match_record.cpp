#include "match/match_record.h"

#include <algorithm>

#include "battle/battle_round.h"
#include "battle/battle_setup.h"
#include "battle/battle_start.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "core/perf_timer.h"
#include "online/net_result.h"
#include "online/online_state.h"
#include "save/chara_result.h"
#include "save/play_points.h"
#include "save/play_records.h"
#include "save/player_result.h"
#include "save/save_data_files.h"
#include "save/sysdata_save_request.h"
#include "scene/credit_service.h"
#include "battle/view.h"

using namespace battle;

namespace match {

namespace {

// The play bonus of a won versus match.
constexpr int32_t kGradeVersusWin = 1;
constexpr int32_t kKindScore = 0;
constexpr int32_t kKindTime = 1;
constexpr int32_t kKindSurvival = 2;

bool ValidChara(int32_t c) { return c >= 0 && c < CPlayerResult::kCharas; }

// Step 3 of a versus match's recording: every versus match counts in both
// profiles; a ranked one against the other's character, any other against
// the all-matches column.
void CountVersusMatch(const BattleView& battle, const BtlMatchHandOver& m) {
  for (int32_t side = 0; side < 2; ++side) {
    CPlayerResult& p = save::GetProfileSlot(side).profile;
    const int32_t opponent = m.ranked != 0 ? m.chara[1 - side] : CPlayerResult::kTotalRow;
    p.AddCharaCount(m.chara[side], opponent, m.winner == side ? 1 : 0);
    if (m.ranked != 0 && m.winner >= 0) p.SetCharaValueAndTotal(m.chara[side], battle.RatingPoints(side));
  }
}

// Step 4: a challenger's versus session counts the match against each
// other's characters, the session counters and the moved ratings; the
// loser's profile leaves the session and the winner's is saved.
void CountSessionMatch(const BattleView& battle, const BtlMatchHandOver& m) {
  scene::CAppCredit& credit = scene::GetAppCredit();
  if (m.winner < 0) {
    // A draw counts the pair without moving its shares.
    save::GetCharaResult().AddMatchup(m.chara[0], m.chara[1], 0);
    for (int32_t side = 0; side < 2; ++side)
      save::GetProfileSlot(side).profile.AddCharaCount(m.chara[side], m.chara[1 - side], 0);
    credit.SetStartBlock(1);
    return;
  }
  const int32_t w = m.winner;
  save::GetCharaResult().AddMatchup(m.chara[w], m.chara[1 - w],
                                    BtlRound_MatchupWeight(m.round_wins[w], m.round_wins[1 - w]));
  CPlayerResult& won = save::GetProfileSlot(w).profile;
  CPlayerResult& lost = save::GetProfileSlot(1 - w).profile;
  won.AddGradePoints(kGradeVersusWin);
  for (int32_t side = 0; side < 2; ++side)
    save::GetProfileSlot(side).profile.AddCharaCount(m.chara[side], m.chara[1 - side], side == w ? 1 : 0);
  won.SetCharaCounter(m.chara[w], battle.Carried().BtlPcInfo[w].best_counter);
  lost.SetCharaCounter(m.chara[1 - w], 0);
  won.SetCharaValueAndTotal(m.chara[w], battle.RatingPoints(w));
  lost.SetCharaValueAndTotal(m.chara[1 - w], battle.RatingPoints(1 - w));
  lost.in_use = 0;
  if (won.guest == 0) save::SavePlayerResult(w);
  // The loser leaves the session; the winner's side may start at once.
  credit.players[1 - w].Reset();
  credit.SetStartBlock(0);
}

// The credit service after a decided match: a match that ended without a
// decision keeps idle players from starting; any other end (a versus
// session over, the main side beaten, a route or run complete) also lets go
// the side that is not the main side when it is playing or counting down.
// In the arcade-style training only a time-up ends the run.
void HandBackCredit(const BtlMatchHandOver& m) {
  constexpr int32_t kFinishTimeUp = 2;
  if (m.game_mode == 0 && m.single_play_kind == core::kSinglePlayTrainingAC && m.finish_kind != kFinishTimeUp) return;
  if (m.result_code == 0) return;
  scene::CAppCredit& credit = scene::GetAppCredit();
  if (m.result_code != 1) credit.EndOtherSide(m.main_side);
  credit.SetStartBlock(1);
}

// The play points of a decided versus match, for the local player,
// awarded here, where the match's end is recorded (online matches do not
// pass the win demo), and told by the main menu's point-gain notice. Nothing for a replay played back, a spectator or the
// computer against the computer.
void AwardVersusPlayPoints(BtlCarriedRecords& carried, const BtlMatchHandOver& m) {
  if (m.winner < 0 || Replay_IsPlayingBack() || Net_IsSpectatorView()) return;
  if (m.single_play_kind == core::kSinglePlayCpuBattle) return;
  // A room's watcher plays neither side: its machine earns nothing.
  if (m.online != 0 && online::NetLocalSide < 0) return;
  constexpr int32_t kOffline = 500;
  constexpr int32_t kRanked = 1000;
  // The points go to this machine's player: online its side, offline the
  // active side, whose game total keeps what each grant paid.
  const int32_t side = m.online != 0 ? (online::NetLocalSide == 1 ? 1 : 0)
                                     : (core::g_BtlSceneWords.active_player != 0 ? 1 : 0);
  battle::CBtlPcInfo& info = carried.BtlPcInfo[side];
  if (m.online == 0) {
    info.AddGamePoints(PlayPoints_Add(kOffline));
    return;
  }
  // Online the local side's match earns more for what it did: 100 each for
  // a perfect win and a win on time (or in a double knock-out), 50 each for
  // a special and an EX special finish.
  const int32_t bonus = (info.perfect_wins != 0 ? 100 : 0) + (info.timeup_wins != 0 ? 100 : 0) +
                        (info.special_finishes != 0 ? 50 : 0) + (info.ex_special_finishes != 0 ? 50 : 0);
  info.AddGamePoints(PlayPoints_Add((m.ranked != 0 ? kRanked : kOffline) + bonus));
}

}  // namespace

void FollowVersusPlayTime(const BattleView& battle, bool battle_on_screen) {
  const int32_t mode = core::g_BtlSetting.GetGameMode();
  const bool versus = mode == 1 || mode == 2;
  core::FollowVersusPlayTime(battle_on_screen && versus && !battle.Online() && !battle.VersusChallenge() &&
                             !Replay_IsPlayingBack());
}

bool AcResult_ComputeRecord(const BtlCarriedRecords& carried, int32_t side, int32_t kind) {
  if (side < 0 || side > 1 || kind < kKindScore || kind > kKindSurvival) return false;
  save::ProfileSlot& slot = save::GetProfileSlot(side);
  if (slot.holds_profile == 0) return false;
  const CBtlPcInfo& info = carried.BtlPcInfo[side];
  const int32_t c = info.chara_no;
  if (!ValidChara(c)) return false;
  // The run's best goes to the side's profile slot, which the result scene
  // reads, and to the player's own profile, which the system data keeps
  // and the single-play menu shows: the slot is only this game's copy of it
  // (single play is offline, its side the local player's).
  const auto keep = [&](CPlayerResult& p) {
    switch (kind) {
      case kKindScore:
        p.SetCharaByte(kKindScore, c, 1);
        return p.UpdateBestScore(c, static_cast<uint64_t>(info.GetScoreSortKey()));
      case kKindTime: {
        const int32_t t = info.ClearTime();
        p.SetCharaByte(kKindTime, c, 1);
        // A time of 0 would clear the kept best: it is no time at all.
        return t > 0 && p.UpdateBestTime(c, static_cast<uint32_t>(t));
      }
      default:
        p.SetCharaByte(kKindSurvival, c, 1);
        return p.UpdateBestCount(c, static_cast<uint32_t>(std::max(info.survival_wins, 0)));
    }
  };
  // An uncleared time-attack run has no time to keep.
  if (kind == kKindTime && info.time_attack_cleared == 0) return false;
  const bool replaced = keep(slot.profile);
  CPlayerResult& own = PlayerResult_GetLocal();
  if (&own != &slot.profile && side == core::g_BtlSetting.GetMainSide()) keep(own);
  return replaced;
}

int32_t RecordBattleResults(const BattleView& battle, BtlCarriedRecords& carried) {
  // Each round's end: the save data's wins, beaten characters and the
  // winner's best arcade progress.
  for (int32_t n = BtlRound_TakeRoundEnds(); n > 0; --n) save::RecordArcadeWin(battle);
  BtlMatchHandOver m;
  if (!BtlMatch_TakeHandOver(&m)) return 0;
  if (m.game_mode == 1 || m.game_mode == 2) {
    if (m.online != 0) online::UpdateNetBattleSync(m.winner, m.chara[0], m.chara[1], m.first_finish);
    if (m.online != 0 && m.player_match != 0) online::NetRoomResult_Record(m.chara, m.colour, m.stage, m.music);
    CountVersusMatch(battle, m);
    if (m.versus_challenge != 0) CountSessionMatch(battle, m);
    AwardVersusPlayPoints(carried, m);
    // A card user's record goes to the card's files after every match, so
    // closing the game later loses nothing.
    if (m.online == 0 && m.versus_challenge == 0 && !Replay_IsPlayingBack()) {
      for (int32_t side = 0; side < 2; ++side) save::SavePlayerResult(side);
    }
    // A versus match played here counts in the play record (the system
    // information's versus count), as a challenger's match does; a replay
    // watched is no match played.
    if (m.online == 0 && !Replay_IsPlayingBack()) core::FinishSecondPlayTime();
  }
  if (m.mode_record_kind >= 0 && AcResult_ComputeRecord(carried, m.mode_record_side, m.mode_record_kind)) {
    carried.BtlPcInfo[m.mode_record_side].run_new_record = 1;
  }
  HandBackCredit(m);
  // The match is kept: the rankings and the chart at once, the system data
  // at the next menu when autosave is on.
  save::GetSaveDataFiles().SaveMatchFiles();
  save::MarkSysDataSavePending();
  return 1;
}

}  // namespace match
