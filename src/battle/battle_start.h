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

#include "core/battle_setting.h"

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
BtlStartParam StartParam_Make(const StartParamContext& context);

// The battle's start parameters.
BtlStartParam& StartParam_Get();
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
