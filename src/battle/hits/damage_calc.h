// Public header of src/battle/hits (namespace battle).
// Damage: the one calculation that turns an attack's base damage into life
// lost, for hits and guards alike. It scales by the game's damage level,
// the survival win bonus, the attacker's status (attack rate, rate by combo
// time), the reverse correction, the combo proration, the defender's super
// armour and posture, the move count of the combo and, on a guard, the chip
// rules. Hit resolution fills a DamageCalcParam and calls it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace battle {

struct BtlHitsState;

struct CHARA_DATA;

// The attack asks for a time-corrected damage (carried for the record; the
// calculation's combo-time rate applies to every hit).
inline constexpr int32_t kDamageFlagTimeCorrected = 0x1;
inline constexpr int32_t kDamageFlagGuarded = 0x2;
inline constexpr int32_t kDamageFlagRecoverable = 0x4;

struct DamageCalcParam {
  CHARA_DATA* defender = nullptr;
  CHARA_DATA* attacker = nullptr;
  int32_t mode = 0;
  int32_t base_damage = 0;
  int32_t minimum_rate = 0;
  int32_t pending_proration = 0;
  int32_t pre_modifier = 0;
  int32_t result = 0;
  int32_t scaled = 0;
  int32_t bonus = 0;
  int32_t second_bonus = 0;
  int32_t applied_minimum = 0;
  int32_t minimum = 0;
  int32_t flags = 0;
};
void DamageCalcParam_Clear(DamageCalcParam* param);

int32_t Damage_LevelPercent(int32_t level);
// The survival bonus: with w wins (10 or more) at difficulty k (10, 20, 30
// for settings 0, 1 and above) d grows by (w - 9) x k x d / 1000.
int32_t Damage_SurvivalBonus(int32_t d, int32_t wins, int32_t difficulty);
// The {threshold, percent} step lookup of the attacker's rate tables.
int32_t Damage_StepLookup(const std::vector<std::pair<int32_t, int32_t>>& steps, int32_t n);

int32_t ComboManage_ComputeDamage(BtlHitsState& hits, DamageCalcParam* param);
int32_t ComboManage_MinimumDamage(const DamageCalcParam* param, int32_t d0);
int32_t ComboManage_ApplyModifiers(BtlHitsState& hits, DamageCalcParam* param, int32_t d, int32_t commit);
// What the gauges add to a hit of `d` (the result less the scaled damage):
// the attacker's Liberate rate while its Liberate runs, and the GRV
// judge's rates (against a broken gauge, for a won or even judge).
int32_t ComboManage_GaugeBonus(const BtlHitsState& hits, CHARA_DATA* a, CHARA_DATA* t, int32_t d);

}  // namespace battle
