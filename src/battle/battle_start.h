// Public header of src/battle (namespace battle).
// The battle start parameters and the small questions about the battle's
// mode that the round flow asks.
//
// Before every battle the start parameters are filled from the battle
// settings (core/settings.h) and the game mode: the CPU level, the damage
// level, the rounds to win and the round time setting. The battle's creation
// reads them: the win marks take the rounds to win and the round timer its
// time setting. The five words are the last but four of the battle settings
// record and go with its block of the battle state image.
//
// Also here: the CPU level a battle plays at (the arcade route's first
// stages are one level easier, survival follows the win count).
//
// Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/battle_setting.h"

namespace battle {

// The start parameters are the last words but four of the battle settings
// record (BtlStartParam, core/battle_setting.h).

// What the start parameters are made from.
struct StartParamContext {
  int32_t game_mode = 0;
  int32_t single_play_kind = 0;
  bool demo = false;
  // Game mode 0, NormalBattle with an arcade flag set: the stored CPU level.
  bool arcade_flags = false;
  int32_t stored_cpu_level = 4;
  bool online = false;
  int32_t online_kind = 0;   // 2: a player match in a room
  int32_t room_rounds = 2;   // the room's round setting (1, 3; else 2)
  int32_t room_time = 2;
  // The battle settings.
  int32_t cpu_level = 2, damage_level = 2, rounds = 2, round_time = 2;
  int32_t vs_rounds = 2, vs_round_time = 2;
};
// The four words by the mode (the fifth stays -1).
core::BtlStartParam StartParam_Make(const StartParamContext& context);

// The battle's start parameters.
core::BtlStartParam& StartParam_Get();
// 2, 2, 2, 2 and -1.
void StartParam_Reset();
// Fills the battle's start parameters from the settings and the running
// game mode (core/mode_words.h).
void BtlSetup_MakeStartParam();
// While a match is recorded (replay mode 1) the four start-parameter words
// go into the replay's start-parameter record; while a replay plays back
// (mode 2) they come from it. 1 when copied, else 0.
int32_t StartParam_StoreForReplay();
int32_t StartParam_TakeFromReplay();
int32_t StartParam_SaveState(uint8_t* out);       // 20
int32_t StartParam_LoadState(const uint8_t* in);  // 20

// What the CPU level depends on.
struct CpuLevelContext {
  int32_t game_mode = 0;
  int32_t single_play_kind = 0;
  bool arcade_flags = false;
  int32_t training_cpu_level = 2;
  int32_t survival_wins = 0;
  int32_t survival_course = 0;
  int32_t route_position = 0;
  int32_t start_cpu_level = 2;
};
// 0..4: training's own level in training; survival by its win count and
// course; the arcade route's first two stages one lower; else the start
// parameter's.
int32_t StartParam_CpuLevel(const CpuLevelContext& context);
// The same for the running battle.
int32_t BtlSetting_GetCpuLevel();

// Game mode 0 with TrainingAC, or game modes 3 to 5.
bool Btl_IsPracticeMode();

// ---- the online match kind and the replay mode ----
// Each answers from the battle's session words (battle/battle_words.h:
// online, network kind, replay mode) and the match words below, which the
// online flows and the mode flow fill before a battle starts.

struct BtlMatchWords {
  // With network kind 1: kNetMatchRanked or kNetMatchCasual
  // (battle_words.h).
  int32_t network_sub_kind = 0;
  // This machine only watches the online battle.
  uint8_t spectator = 0;
  // The local versus flag and the versus-wait flag (a challenger waits to
  // join).
  uint8_t local_versus = 0;
  uint8_t versus_wait = 0;
  // Nonzero while a versus session with a challenger runs: a decided match
  // then goes into the session's records.
  uint8_t versus_challenge = 0;
  // The winner kept with a recorded match (-1 none), written when the
  // match is decided.
  int32_t replay_winner = -1;
};

bool Net_IsOnline();
bool Net_IsSpectatorView();
// Online, and either watching or `side` is the local side.
bool Net_ShowsSide(int32_t side);
// Online match kind 1 (matchmaking) / 2 (a room's player match), online.
bool Net_IsQuickMatch();
bool Net_IsPlayerMatch();
// Matchmaking of the ranked kind (1) or the casual kind (2), online.
bool Net_IsRankMatch();
bool Net_IsCasualMatch();
// Matchmaking of the ranked kind, online or not.
bool Net_IsRankMatchKind();
// Online: a room's player match with a challenger waiting; offline: the
// local versus flag with a challenger waiting.
bool Net_IsVersusWaitReady();
// The match is recorded (replay mode 1) / a replay plays back (mode 2).
bool Replay_IsRecording();
bool Replay_IsPlayingBack();

// The two sides' player names as the battle shows them; the shell fills
// them from the players' profiles before a battle (empty: no name).
struct BtlSideNames {
  std::string name[2];
};
// While a replay plays back: both sides have a name to show.
bool Replay_HasBothNames();

// ---- the active user ----
struct BtlPlayerTable;

// The active user's id: the entry the table's user-slot byte names, or the
// current user's when that byte is 1 or names no entry; -1 when neither is
// an entry.
int32_t BtlInfo_GetActiveUserId(const BtlPlayerTable& table);
// The current user's name (the entry of the second slot byte); empty when
// there is no such entry.
std::string BtlInfo_CopyUserName(const BtlPlayerTable& table);
// The active user is not the one whose id the battle stored.
bool BattleInfo_UserChanged(const BtlPlayerTable& table, int32_t stored_id);

}  // namespace battle
