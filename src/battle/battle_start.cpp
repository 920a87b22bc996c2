/*
 * Works out the rules a battle starts with and answers the round flow's questions about the kind
 * of match. BtlSetup_MakeStartParam gathers settings, mode and session words into a context,
 * StartParam_Make turns that into the start parameters, and the replay pair then either overwrites
 * them from a recording or copies them into one. StartParam_CpuLevel later derives the level
 * actually played from the stored parameter, so the parameters must be filled before
 * BtlSetting_GetCpuLevel is asked. The remaining functions read the session and match words or
 * look up the active user in a table, and change nothing.
 */
#include "battle/battle_start.h"

#include <algorithm>

#include "battle/battle_setup.h"
#include "battle/battle_words.h"
#include "battle/game_mode_query.h"
#include "battle/base/replay_file.h"
#include "battle/replay_recorder.h"
#include "core/byte_order.h"
#include "core/mode_words.h"
#include "core/settings.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

// Sets four of the words only; the fifth keeps the default that BtlStartParam gives it.
BtlStartParam Fixed(int32_t cpu, int32_t damage, int32_t rounds, int32_t time) {
  BtlStartParam p;
  p.cpu_level = cpu;
  p.damage_level = damage;
  p.rounds_to_win = rounds;
  p.round_time = time;
  return p;
}

// Survival: the level rises with the wins; past the last step the start
// parameter's level again.
int32_t SurvivalLevel(int32_t wins, int32_t course, int32_t start_level) {
  // Each row holds the win counts at which a course moves up a level. With 12 wins, course 0 gives
  // level 1 (12 is below 20), while course 1 gives level 2 (its first limit above 12 is also 20,
  // but one place later).
  static constexpr int32_t kSteps[3][4] = {{10, 20, 30, 40}, {5, 10, 20, 30}, {3, 6, 10, 20}};
  // A course other than 0 or 1 uses the last row, so the index stays inside the table.
  const int32_t* steps = kSteps[course == 0 ? 0 : course == 1 ? 1 : 2];
  for (int32_t i = 0; i < 4; ++i) {
    if (wins < steps[i]) return i;
  }
  return start_level;
}

}  // namespace

// Starts from the battle settings and lets the mode replace some or all of the words. It depends
// on the context alone, and a mode without a case keeps the settings as they are.
BtlStartParam StartParam_Make(const StartParamContext& c) {
  BtlStartParam p = Fixed(c.cpu_level, c.damage_level, c.rounds, c.round_time);
  switch (c.game_mode) {
    case 0:
      // Only the CPU level changes here; damage, rounds and time still come from the settings. The
      // other single-play kinds below replace all four words.
      if (c.arcade_flags && c.single_play_kind == kSinglePlayNormal) {
        p.cpu_level = c.stored_cpu_level;
      } else if (c.single_play_kind == kSinglePlayTrainingAC) {
        p = Fixed(2, 2, 0, 2);
      } else if (c.single_play_kind == kSinglePlayScoreAttack || c.single_play_kind == kSinglePlayTimeAttack) {
        p = Fixed(2, 2, 2, 2);
      } else if (c.single_play_kind == kSinglePlaySurvival) {
        p = Fixed(2, 2, 1, 2);
      }
      break;
    case 1:
    case 2:
      p.rounds_to_win = c.vs_rounds;
      p.round_time = c.vs_round_time;
      // Online play discards the versus settings just assigned, so both machines' local options
      // have no say in these four words.
      if (c.online && c.online_kind == 2) {
        // Room rounds other than 1 or 3 become 2, so a value of 5 gives two rounds to win.
        p = Fixed(2, 2, c.room_rounds == 1 ? 1 : c.room_rounds == 3 ? 3 : 2, c.room_time);
      } else if (c.online) {
        p = Fixed(2, 2, 2, 2);
      }
      break;
    case 3:
      p.rounds_to_win = c.vs_rounds;
      p.round_time = 1;
      break;
    case 4:
    case 5:
      p = Fixed(2, 2, 1, 2);
      break;
    default:
      break;
  }
  // Comes after the switch because a demo overrides whatever the mode chose.
  if (c.demo) p = Fixed(4, 2, 2, 2);
  return p;
}

BtlStartParam& StartParam_Get() { return BtlSetting().start_param; }

void StartParam_Reset() { BtlSetting().start_param = BtlStartParam{}; }

void BtlSetup_MakeStartParam() {
  const BattleSettings& s = GetSystemSettings().Battle;
  StartParamContext c;
  c.game_mode = BtlSetting().GetGameMode();
  c.single_play_kind = BtlSetting().GetSinglePlayKind();
  c.demo = BtlSetting().IsDemo();
  c.arcade_flags = CheckBattleSetupFlags(BtlSetting()) != 0;
  c.stored_cpu_level = BtlSetting().stored_cpu_level;
  c.online = BtlState().BtlSessionWords.online != 0;
  c.online_kind = BtlState().BtlSessionWords.network_kind;
  c.cpu_level = s.CpuLevel;
  c.damage_level = s.DamageLevel;
  c.rounds = s.Rounds;
  c.round_time = s.RoundTime;
  c.vs_rounds = s.VsRounds;
  c.vs_round_time = s.VsRoundTime;
  // StartParam_Make returns a fresh record, so the fifth word is kept aside and put back;
  // otherwise each new battle would reset it to its default.
  const int32_t fifth = BtlSetting().start_param.fifth;
  BtlSetting().start_param = StartParam_Make(c);
  BtlSetting().start_param.fifth = fifth;
  // A replay starts with the values of the match it recorded.
  StartParam_TakeFromReplay();
  // Acts only while recording and the take above only during playback, so at most one of them
  // copies. It has to follow the assignment, or the recording would hold the previous battle's
  // values.
  StartParam_StoreForReplay();
}

namespace {

// Fixes the word order that storing and taking share, so a change here alters what existing
// recordings mean. The index must be 0 to 3; the fifth word is not part of a replay.
int32_t* StartParamWords(BtlStartParam& p, int32_t i) {
  int32_t* const words[4] = {&p.cpu_level, &p.damage_level, &p.rounds_to_win, &p.round_time};
  return words[i];
}

}  // namespace

int32_t StartParam_StoreForReplay() {
  if (BtlState().BtlSessionWords.replay_mode != kReplayModeRecord) return 0;
  BtlStartParam& p = BtlSetting().start_param;
  for (int32_t i = 0; i < 4; ++i) {
    BtlState().BtlSessionWords.replay_start_param[i] = *StartParamWords(p, i);
    // The same words also go into the replay header, while playback reads only the session copy.
    Replay_GetHeader().rules[i] = static_cast<uint32_t>(*StartParamWords(p, i));
  }
  return 1;
}

int32_t StartParam_TakeFromReplay() {
  if (BtlState().BtlSessionWords.replay_mode != kReplayModePlayback) return 0;
  BtlStartParam& p = BtlSetting().start_param;
  for (int32_t i = 0; i < 4; ++i) *StartParamWords(p, i) = BtlState().BtlSessionWords.replay_start_param[i];
  return 1;
}

// Writes five big-endian words, the fifth included, so the buffer needs 20 bytes.
// StartParam_LoadState must read them in the same order.
int32_t StartParam_SaveState(uint8_t* out) {
  const BtlStartParam& p = BtlSetting().start_param;
  const int32_t words[5] = {p.cpu_level, p.damage_level, p.rounds_to_win, p.round_time, p.fifth};
  for (int32_t i = 0; i < 5; ++i) PutBe32(out + 4 * i, static_cast<uint32_t>(words[i]));
  return kStartParamImageSize;
}

int32_t StartParam_LoadState(const uint8_t* in) {
  BtlStartParam& p = BtlSetting().start_param;
  int32_t* words[5] = {&p.cpu_level, &p.damage_level, &p.rounds_to_win, &p.round_time, &p.fifth};
  for (int32_t i = 0; i < 5; ++i) *words[i] = static_cast<int32_t>(GetBe32(in + 4 * i));
  return kStartParamImageSize;
}

// Training takes its own level first. Normal play with arcade flags, score attack, time attack and
// modes other than 0 keep the start level.
int32_t StartParam_CpuLevel(const CpuLevelContext& c) {
  int32_t level = c.start_cpu_level;
  const bool training = (c.game_mode == 0 && c.single_play_kind == kSinglePlayTrainingAC) || c.game_mode == 3;
  if (training) {
    level = c.training_cpu_level;
  } else if (c.game_mode == 0 && !(c.single_play_kind == kSinglePlayNormal && c.arcade_flags) &&
             c.single_play_kind != kSinglePlayScoreAttack && c.single_play_kind != kSinglePlayTimeAttack) {
    if (c.single_play_kind == kSinglePlaySurvival) {
      level = SurvivalLevel(c.survival_wins, c.survival_course, c.start_cpu_level);
    } else if (c.route_position == 0 || c.route_position == 1) {
      // This can reach -1 when the start level is 0; the clamp at the end brings it back to 0.
      level = c.start_cpu_level - 1;
    }
  }
  return std::clamp(level, 0, 4);
}

int32_t BtlSetting_GetCpuLevel() {
  CpuLevelContext c;
  c.game_mode = BtlSetting().GetGameMode();
  c.single_play_kind = BtlSetting().GetSinglePlayKind();
  c.arcade_flags = CheckBattleSetupFlags(BtlSetting()) != 0;
  // The training menu's level is the player's choice for this battle; the
  // system settings' level is only where the menu starts from.
  const int32_t chosen = BtlState().BtlTrainingSettings.cpu_level;
  // A negative menu level means nothing has been chosen yet; 0 is a real choice.
  c.training_cpu_level = chosen >= 0 ? chosen : GetSystemSettings().Battle.TrainingCpuLevel;
  const CBtlPcInfo& main_side = BtlState().BtlPcInfo[BtlSetting().GetMainSide()];
  c.survival_wins = main_side.survival_wins;
  // One survival course until the survival modes choose among theirs.
  c.survival_course = 0;
  c.route_position = main_side.route_index;
  c.start_cpu_level = BtlSetting().start_param.cpu_level;
  return StartParam_CpuLevel(c);
}

bool Btl_IsPracticeMode() {
  return BtlSetting().IsTraining() || BtlSetting().IsTutorial();
}

bool Net_IsOnline() { return BtlState().BtlSessionWords.online != 0; }

bool Net_IsSpectatorView() { return Net_IsOnline() && BtlState().BtlMatchWords.spectator != 0; }

bool Net_ShowsSide(int32_t side) {
  return Net_IsOnline() && (BtlState().BtlMatchWords.spectator != 0 || side == BtlSetting().GetMainSide());
}

bool Net_IsQuickMatch() { return Net_IsOnline() && BtlState().BtlSessionWords.network_kind == 1; }

bool Net_IsPlayerMatch() { return Net_IsOnline() && BtlState().BtlSessionWords.network_kind == 2; }

// Leaves out the online check, so it can be true offline; Net_IsRankMatch adds it.
bool Net_IsRankMatchKind() {
  return BtlState().BtlSessionWords.network_kind == 1 && BtlState().BtlMatchWords.network_sub_kind == kNetMatchRanked;
}

bool Net_IsRankMatch() { return Net_IsOnline() && Net_IsRankMatchKind(); }

bool Net_IsCasualMatch() {
  return Net_IsOnline() && BtlState().BtlSessionWords.network_kind == 1 && BtlState().BtlMatchWords.network_sub_kind == kNetMatchCasual;
}

bool Net_IsVersusWaitReady() {
  const BtlSessionWords& s = BtlState().BtlSessionWords;
  const BtlMatchWords& m = BtlState().BtlMatchWords;
  // Online, the local versus flag is never consulted.
  if (s.online != 0) return s.network_kind == 2 && m.versus_wait != 0;
  return m.local_versus != 0 && m.versus_wait != 0;
}

bool Replay_IsRecording() { return BtlState().BtlSessionWords.replay_mode == kReplayModeRecord; }

bool Replay_IsPlayingBack() { return BtlState().BtlSessionWords.replay_mode == kReplayModePlayback; }

bool Replay_HasBothNames() {
  return Replay_IsPlayingBack() && !BtlState().BtlSideNames.name[0].empty() && !BtlState().BtlSideNames.name[1].empty();
}

namespace {

// Gives null for a slot past the end, which the callers turn into -1 or an empty name.
const BtlPlayerEntry* Entry(const BtlPlayerTable& table, size_t slot) {
  return slot < table.entries.size() ? &table.entries[slot] : nullptr;
}

}  // namespace

int32_t BtlInfo_GetActiveUserId(const BtlPlayerTable& table) {
  // A user-slot byte that names no entry follows the current user rather
  // than reading past the table.
  const BtlPlayerEntry* e = table.slot[0] == 1 ? nullptr : Entry(table, table.slot[0]);
  if (e == nullptr) e = Entry(table, table.slot[1]);
  return e != nullptr ? e->id : -1;
}

std::string BtlInfo_CopyUserName(const BtlPlayerTable& table) {
  const BtlPlayerEntry* e = Entry(table, table.slot[1]);
  return e != nullptr ? e->name : std::string();
}

// With no usable entry the id is -1, so a stored -1 counts as unchanged.
bool BattleInfo_UserChanged(const BtlPlayerTable& table, int32_t stored_id) {
  return BtlInfo_GetActiveUserId(table) != stored_id;
}

}  // namespace battle
