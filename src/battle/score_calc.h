// Public header of src/battle (namespace battle).
// The score of the single-play modes: each damaging hit earns points on a
// fixed damage curve, each won round adds six round-end bonuses, and every
// frame the sides' best combo is remembered (one of the bonuses reads it).
// The numbers live in the sides' battle information (`CBtlPcInfo`): the
// bonus score, the round bonus record and the best combo values. Hit
// resolution adds the damage score, the round flow the round bonuses, the
// battle step's combo bookkeeping runs Btl_UpdateComboState.
//
// In the versus modes (1 and 2) and in training (game mode 0, sub-mode 1)
// nobody earns anything, and neither does a computer-controlled attacker.
#pragma once

#include <cstdint>

namespace battle {

struct CHARA_DATA;
struct CBtlPcInfo;

// The scorer itself keeps nothing: every number is in the battle information.
class CScoreCalc {
 public:
  virtual ~CScoreCalc() = default;
};

// The round-end bonuses, in the record's order.
enum RoundBonusKind : int32_t {
  kRoundBonusLife = 0,
  kRoundBonusTime = 1,
  kRoundBonusCombo = 2,
  kRoundBonusStraight = 3,
  kRoundBonusPerfect = 4,
  kRoundBonusFinish = 5,
  kRoundBonusCount = 6,
};

inline constexpr int64_t kScoreMax = 999999999;
// Damage above this earns what it earns (the curve's last segment).
inline constexpr int32_t kScoreDamageCap = 30000;

// Whether hits and rounds earn points now: neither versus mode, not the
// training sub-mode, no deciding draw (win_mark.h) and no finish sequence
// under way (Btl_CheckModeFlags).
bool ScoreCalc_IsEnabled();
// The points one hit of `damage` is worth on the curve (at least 1), the
// mode rules aside.
int32_t ScoreCalc_PointsForDamage(int32_t damage);
// Adds the points of one hit to the attacker's side and returns them; 0 when
// scoring is off or the attacker is computer-controlled.
int32_t ScoreCalc_AddDamageScore(const CHARA_DATA* attacker, int32_t damage);
// CBtlPcInfo::AddScore of side 0 or 1; any other side adds nothing.
void ScoreCalc_AddScore(int32_t side, int32_t points);
// Adds a signed amount to the bonus score, kept within 0..kScoreMax.
void PcInfo_AddScore(CBtlPcInfo* info, int32_t points);

// What the round flow knows about the round just decided.
struct RoundBonusInput {
  int32_t winner = -1;          // negative: a draw, no bonus
  int32_t no_bonus = 0;         // the round result's no-bonus flag
  int32_t life_per_mille = 0;   // the winner's remaining life, 0..1000
  int32_t perfect = 0;          // the winner ended the round at full life
  int32_t best_combo_hits = 0;  // the winner's
  int32_t timer_kind = 0;       // 4: no time limit
  int32_t frames_left = 0;
  int32_t match_end = 0;        // the round ended the match
  int32_t loser_wins = 0;       // the losing side's round wins
  int32_t winner_wins = 0;
  // The knock-out grade (2 a special finish, 3 an EX special finish), not
  // the round result's finish kind, whose time-up (2) would read as one.
  int32_t ko_grade = 1;
};
// Adds the round's bonuses to `bonus` (six words); nothing in training, for
// a round without bonus or without winner.
void ScoreCalc_AddRoundBonus(int32_t bonus[kRoundBonusCount], const RoundBonusInput& round);
void RoundBonus_Clear(int32_t bonus[kRoundBonusCount]);

// The round timer's whole seconds as shown and counted for the time bonus:
// 0 when no frames are left, else frames / 60 + 1, at most 999.
int32_t RoundTimer_ShownSeconds(int32_t frames_left);

// Not computer-controlled.
bool Chara_IsNotCpu(const CHARA_DATA* object);
// The battle step's combo bookkeeping: each side's best combo hits and
// damage, and every fighter's gauge combo latch set while its side's combo
// shows hits and cleared otherwise.
void Btl_UpdateComboState();
void Chara_SetInComboFlag(CHARA_DATA* object);
void Chara_ClearInComboFlag(CHARA_DATA* object);

// A new battle: both sides' bonus score, round bonuses and best combo back
// to 0 (the stage's score has been moved to the side's totals before).
void BtlScore_ResetBattle();

// Both sides' score fields (bonus score, round bonus record, best combo),
// big-endian, for the battle state image.
inline constexpr int32_t kBtlScoreImageSize = 2 * (8 + 4 * kRoundBonusCount + 8);
int32_t BtlScore_Save(uint8_t* block);
int32_t BtlScore_Load(const uint8_t* block);

}  // namespace battle
