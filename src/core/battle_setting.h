// Public header of src/core (namespace core).
// The battle settings record: the one global record of the current game mode
// and of what the next battle starts with. The mode set-ups of the menus
// write it, the battle and the layers under it (the pads' menu checks, the
// scene dispatcher) read it through the accessors below.
//
// It lives under everything that reads the game mode so that no lower layer
// has to name the battle. Part of it is a block of the battle state image
// (144 bytes, SaveState/LoadState). The main side, the single-play kind and
// the remembered kind stay out of that block but make a small block of
// their own (SaveModeState/LoadModeState): a challenger who wins a versus
// match takes the main side inside a battle frame, so a frame stepped again
// from before it must find the side and the kinds as they were. The mode
// set-up words are in neither: the menus write them, never a battle frame.
//
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace core {

// Single-play kinds (the single-play kind of game mode 0; -1 none).
inline constexpr int32_t kSinglePlayNone = -1;
inline constexpr int32_t kSinglePlayNormal = 0;
inline constexpr int32_t kSinglePlayTrainingAC = 1;
inline constexpr int32_t kSinglePlayScoreAttack = 2;
inline constexpr int32_t kSinglePlayTimeAttack = 3;
inline constexpr int32_t kSinglePlaySurvival = 4;
inline constexpr int32_t kSinglePlayCsStory = 5;
inline constexpr int32_t kSinglePlayCpuBattle = 8;

// What a battle starts with: the CPU level, the damage level, the rounds to
// win and the round time setting (the round timer's table: 0 45 s, 1 80 s,
// 2 99 s, 3 120 s, 4 no limit), and a fifth word.
struct BtlStartParam {
  int32_t cpu_level = 2;
  int32_t damage_level = 2;
  int32_t rounds_to_win = 2;
  int32_t round_time = 2;
  int32_t fifth = -1;
};
inline constexpr int32_t kStartParamImageSize = 20;

// Every word is signed 32-bit, in the record's order. A default-constructed
// record is all 0 but for the start parameters and the per-slot tables;
// ResetAll gives the reset values of a new run.
struct CBtlSetting {
  static constexpr int32_t kSlots = 12;
  static constexpr int32_t kImageSize = 144;

  // The set-up word and the three counters; the battle step uses the four
  // as its step counters (battle/battle_proc.h).
  int32_t lead[4] = {};
  int32_t demo_battle = 0;  // 1 while an attract-mode battle runs
  int32_t flag_word = 0;
  int32_t word6 = 0;  // cleared with the counters by ResetBattleGlobals
  int32_t table_a[kSlots] = {12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
  int32_t table_b[kSlots] = {12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
  int32_t word_after_tables = 0;
  int32_t main_side = 0;  // the local player's side, 0 or 1
  int32_t word_after_main_side = 0;
  // 0 single player; 1 and 2 versus; 3 training; 4 and 5 tutorial modes; 6.
  int32_t game_mode = 0;
  int32_t single_play_kind = kSinglePlayNormal;
  int32_t remembered_kind = -1;  // the kind to come back to
  // The two arcade flags (they make the mode kinds 6 and 7).
  int32_t arcade_variant[2] = {};
  int32_t stored_cpu_level = 4;
  int32_t setup_kind = -1;
  int32_t setup_value = -1;
  int32_t word_before_remember = 0;
  int32_t remember_flag = 0;  // 1 while the remembered kind is in use
  int32_t word_after_remember = 0;
  BtlStartParam start_param;
  // Read by the training and tutorial round set-ups and the VS screen.
  int32_t round_settings[4] = {};

  // ---- reads ----
  int32_t GetGameMode() const { return game_mode; }
  int32_t GetSinglePlayKind() const { return single_play_kind; }
  // The local player's side as 0 or 1.
  int32_t GetMainSide() const { return main_side != 0 ? 1 : 0; }
  bool IsDemo() const { return demo_battle != 0; }
  // Game mode 0 with the single-play kind NormalBattle (the arcade),
  // TrainingAC, ScoreAttack, TimeAttack or Survival.
  bool IsNormalBattle() const { return IsSinglePlay(kSinglePlayNormal); }
  bool IsTrainingAC() const { return IsSinglePlay(kSinglePlayTrainingAC); }
  bool IsScoreAttack() const { return IsSinglePlay(kSinglePlayScoreAttack); }
  bool IsTimeAttack() const { return IsSinglePlay(kSinglePlayTimeAttack); }
  bool IsSurvival() const { return IsSinglePlay(kSinglePlaySurvival); }
  bool IsSinglePlay(int32_t kind) const { return game_mode == 0 && single_play_kind == kind; }
  // The training battles: TrainingAC or game mode 3.
  bool IsTraining() const { return IsTrainingAC() || game_mode == 3; }
  // The lesson modes 4 and 5.
  bool IsTutorial() const { return game_mode == 4 || game_mode == 5; }

  // ---- writes ----
  void SetGameMode(int32_t mode) { game_mode = mode; }
  void SetSinglePlayKind(int32_t kind) { single_play_kind = kind; }
  void SetMode(int32_t mode, int32_t kind) { game_mode = mode, single_play_kind = kind; }
  // The pending kind is the remembered one: the mode set-up writes it, the
  // arcade menu makes it current, the end of a battle moves it back.
  int32_t GetPendingKind() const { return remembered_kind; }
  void SetPendingKind(int32_t kind) { remembered_kind = kind; }
  // The reset values of a new run (start parameters 2, 2, 2, 2, -1; no
  // mode kind; stored CPU level 4; both tables 12); returns the record.
  CBtlSetting& ResetAll();
  // Game mode 0 with no single-play kind, `kind` remembered (in use unless
  // -1), the arcade flags and the set-up words cleared.
  void ResetMode(int32_t kind);
  // ResetMode with NormalBattle remembered.
  void ResetModeDefault();
  // With the remember flag set, a running single-play kind becomes the
  // remembered one; the running kind becomes -1 in any case.
  void CommitRememberedKind();
  // Main side 1 when flag is nonzero, else 0; returns it.
  int32_t SetMainSide(int32_t flag);

  // The record's block of the battle state image, every word big-endian;
  // both return 144.
  int32_t SaveState(uint8_t* out) const;
  int32_t LoadState(const uint8_t* in);

  // The mode words a battle frame may change (the challenger's hand-over):
  // the main side, the single-play kind and the remembered kind, three
  // big-endian words; both return 12.
  static constexpr int32_t kModeImageSize = 12;
  int32_t SaveModeState(uint8_t* out) const;
  int32_t LoadModeState(const uint8_t* in);
  // 12 when `in` holds a mode block this record could have written (a main
  // side of 0 or 1, kinds from -1 to 8), else 0; changes nothing.
  static int32_t CheckModeState(const uint8_t* in, size_t available);
};
extern CBtlSetting g_BtlSetting;

// 1 when game mode is 0, the single-play kind is NormalBattle and an arcade
// flag is set: the battle takes the stored CPU level.
int32_t CheckBattleSetupFlags(const CBtlSetting& setting);

}  // namespace core
