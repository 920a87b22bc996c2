/*
 * Damage goes through ComboManage_ComputeDamage in a fixed order: move, level and survival
 * scaling, the minimum taken from that, the attacker's rates, the modifiers, and last the gauge
 * bonus. Each step divides in integers and drops the remainder, so swapping steps changes results.
 * ComboManage_ApplyModifiers runs twice, and its first run stores the defender's armour wear and
 * the combo's proration, which the second run and later hits read.
 */
#include "battle/hits/damage_calc.h"

#include <algorithm>

#include "battle/records/battle_info.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "battle/hits/combo_state.h"
#include "battle/hits/guard_check.h"
#include "battle/hits/hits_state.h"

namespace battle {

namespace {

constexpr int32_t kDmgLevelPercent[5] = {70, 85, 100, 125, 180};

CHARA_DATA* DmgOwnerOrSelf(CHARA_DATA* c) { return c->owner != nullptr ? c->owner : c; }

PLAYER_DATA* DmgPlayerOf(CHARA_DATA* c) {
  if (c == nullptr) return nullptr;
  if (c->player != nullptr) return c->player;
  return c->owner != nullptr ? c->owner->player : nullptr;
}

const ComboRecord* DmgComboOf(const BtlHitsState& hits, const CHARA_DATA* attacker) {
  return attacker != nullptr && attacker->side < 2 ? &Btl_GetComboRecord(hits, attacker->side) : nullptr;
}

}  // namespace

void DamageCalcParam_Clear(DamageCalcParam* param) { *param = DamageCalcParam{}; }

int32_t Damage_LevelPercent(int32_t level) { return kDmgLevelPercent[std::clamp(level, 0, 4)]; }

// With d 1000, 12 wins and difficulty 0 this gives 1000 + 3 x 10 x 1000 / 1000 = 1030. The product
// is taken in 64 bits so that large damage does not overflow it.
int32_t Damage_SurvivalBonus(int32_t d, int32_t wins, int32_t difficulty) {
  if (wins < 10) return d;
  const int32_t k = difficulty == 0 ? 10 : difficulty == 1 ? 20 : 30;
  return d + static_cast<int32_t>(static_cast<int64_t>(wins - 9) * k * d / 1000);
}

// The last pair's threshold is never compared: it serves whatever no earlier pair takes. With
// {10,100}, {20,80}, {30,60}, n 15 gives 80 and n 25 already gives 60. A negative percent in an
// earlier pair hands over to the last one.
int32_t Damage_StepLookup(const std::vector<std::pair<int32_t, int32_t>>& steps, int32_t n) {
  if (steps.empty()) return 100;
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    if (steps[i].first >= n) {
      if (steps[i].second >= 0) return steps[i].second;
      break;
    }
  }
  return std::max(steps.back().second, 0);
}

// Only 80 % of the rate counts: d0 1000 at rate 50 gives 1000 x 50 x 80 / 10000 = 400. The two
// hosei words are percentages on the attacker's owner, and 0 there means not set.
int32_t ComboManage_MinimumDamage(const DamageCalcParam* param, int32_t d0) {
  int64_t r = param->minimum_rate;
  if (r <= 0) return 0;
  if (param->attacker != nullptr) {
    const CHARA_DATA* o = DmgOwnerOrSelf(param->attacker);
    if (o->hosei_base_min != 0) r = r * o->hosei_base_min / 100;
    if (o->hosei_min != 0) r = r * o->hosei_min / 100;
  }
  const int64_t m = static_cast<int64_t>(d0) * r * 80 / 10000;
  return m > 0x7FFFFFFF ? 0x7FFFFFFF : m < 0 ? 0 : static_cast<int32_t>(m);
}

// A nonzero commit stores the armour wear and the pending proration; with 0 they are only read,
// though a defender out of super armour has its wear cleared either way. A guarded hit returns
// early and touches none of this.
int32_t ComboManage_ApplyModifiers(BtlHitsState& hits, DamageCalcParam* param, int32_t d, int32_t commit) {
  CHARA_DATA* a = param->attacker;
  CHARA_DATA* t = param->defender;
  const bool both = a != nullptr && t != nullptr;
  if ((param->flags & kDamageFlagGuarded) != 0) {
    if ((param->flags & kDamageFlagRecoverable) != 0) {
      if (both) d = d * (a->hp_source_dam_mode.IsActive() ? a->hp_source_dam_mode.value : 0) / 100;
      return d;
    }
    // Chip damage: an eighth, scaled by both fighters' chip rates.
    d >>= 3;
    if (both) {
      const CHARA_STATUS* as = a->GetStatus();
      // With attacker 150 and defender 50, a hit of 800 goes 100, 150, 75.
      int32_t c = as != nullptr ? as->words[CHARA_STATUS::kScratchDamageAtk] : 100;
      if (a->chip_dam_status.IsActive()) c = c * (a->chip_dam_status.value & 0xFFFF) / 100;
      if (c != 100) d = d * c / 100;
      if (const CHARA_STATUS* ts = t->GetStatus()) d = d * ts->words[CHARA_STATUS::kScratchDamageAtk + 1] / 100;
    }
    return d;
  }
  // Hits taken in super armour wear the armour down: the first is taken
  // whole, each later one by the armour's rate (1 stands for 90 %) more.
  // The rate grows back once the hits stop (the fighter's update).
  if (PLAYER_DATA* tp = DmgPlayerOf(t)) {
    int32_t& rate = tp->pwork_4;
    if (Chara_IsSuperArmor(t)) {
      if (rate > 0) d = rate * d / 100;
      if (commit != 0) {
        int32_t g = t->super_armor.IsActive() ? t->super_armor.value : 0;
        if (g == 1) g = 90;
        // With armour value 1 the first hit stores 90, the second is taken at 90 % and stores 81,
        // the third is taken at 81 %. The floor of 1 keeps a worn rate from reaching 0, which
        // would read as no hit yet.
        rate = rate == 0 ? g : std::max(1, rate * g / 100);
        tp->pwork_5 = 0;
      }
    } else {
      rate = tp->pwork_5 = 0;
    }
  }
  // Combo proration of the attacker's side.
  if (a != nullptr && a->side < 2) {
    ComboRecord& c = Btl_GetComboRecord(hits, a->side);
    const int32_t e = param->pending_proration;
    // The pending percent goes in before the read below, so it already lowers this hit: 80 with 50
    // pending becomes 40. Outside a running combo the hit stays whole, yet the value is still
    // stored.
    if (e != 0 && commit != 0) {
      c.last_combo_point = e;
      c.combo_point = std::max(1, e * (c.combo_point <= 0 ? 100 : c.combo_point) / 100);
    }
    const int32_t pct = c.running != 0 ? (c.combo_point <= 0 ? 100 : c.combo_point) : 100;
    d = pct * d / 100;
  }
  // The defender's posture.
  if (t != nullptr) {
    int32_t rate = hits.BattleInfo.damage_val_ground;
    // Both words must be set for a downed defender, and the down rate then wins over the posture.
    const bool down = t->guard_rec.words[CHARA_STATUS_REC::kBoundKind] != 0 &&
                      t->guard_rec.words[CHARA_STATUS_REC::kBoundEnd] != 0;
    if (down) {
      rate = hits.BattleInfo.damage_val_down;
    } else {
      const int32_t p = Chara_GetPosKind(t);
      rate = p == 2 ? hits.BattleInfo.damage_val_crouch : p == 1 ? hits.BattleInfo.damage_val_air
                                                              : hits.BattleInfo.damage_val_ground;
    }
    d = d * rate / 100;
  }
  // The combo's move count.
  if (a != nullptr && a->side < 2) {
    const int32_t moves = Btl_GetComboRecord(hits, a->side).recent_counter;
    if (const CHARA_STATUS* s = a->GetStatus(); s != nullptr && moves > 0)
      d = d * Damage_StepLookup(s->tables[CHARA_STATUS::kAttackRateMoveCountVal], moves) /
          100;
  }
  return d;
}

// applied_minimum is written only when the minimum takes hold, and minimum only for unguarded
// hits, so a reused param keeps old values unless it is cleared first.
int32_t ComboManage_ComputeDamage(BtlHitsState& hits, DamageCalcParam* param) {
  const bool guarded = (param->flags & kDamageFlagGuarded) != 0;
  CHARA_DATA* a = param->attacker;
  int32_t d = param->base_damage;
  // The move's own rate (a script's SetMvDamageRateCorrect).
  if (a != nullptr && a->move.damage_rate != kDefaultDamageRateCorrect) d = d * a->move.damage_rate / 100;
  int32_t d0 = d * Damage_LevelPercent(hits.BtlDamageLevel) / 100;
  // Survival's opponents hit harder from the player's tenth win on. The
  // run has one course, of the lowest difficulty.
  if (hits.hits_host != nullptr) d0 = Damage_SurvivalBonus(d0, hits.hits_host->SurvivalWinsAgainstPlayer(a), 0);
  // Taken before the attack rate and the combo rates, so none of those lowers the floor.
  const int32_t minimum = ComboManage_MinimumDamage(param, d0);
  int32_t dd = d0;
  if (const CHARA_STATUS* s = a != nullptr ? a->GetStatus() : nullptr) {
    dd = dd * s->words[CHARA_STATUS::kAttackRate] / 100;
    if (!guarded) {
      const ComboRecord* c = DmgComboOf(hits, a);
      const int32_t n = c != nullptr && c->running != 0 ? c->combo_frames : 0;
      dd = dd * Damage_StepLookup(s->tables[CHARA_STATUS::kAttackRateTimeVal], n) / 100;
    }
  }
  if (const PLAYER_DATA* pl = DmgPlayerOf(a); pl != nullptr && pl->reverse_correct != 0 && dd != 0) {
    // 10000 gives 55 % off, so 1000 becomes 450. Small values round to 0 % here and still cost 1
    // point through the max below.
    const int32_t p = (pl->reverse_correct * 5500 / 10000) / 100;
    dd -= std::max(1, p * dd / 100);
  }
  param->pre_modifier = dd;
  int32_t e = dd;
  dd = ComboManage_ApplyModifiers(hits, param, dd, 1);
  if (!guarded) dd = std::max(dd, minimum);
  e = ComboManage_ApplyModifiers(hits, param, e, 0);
  if (!guarded) {
    param->minimum = minimum;
    if (e < minimum) {
      e = minimum;
      param->applied_minimum = minimum;
    }
  }
  // A guarded d0 of 5 shifts down to 0 and still costs 1; only a d0 of 0 costs nothing.
  dd = d0 == 0 ? 0 : std::max(dd, 1);
  e = d0 == 0 ? 0 : std::max(e, 1);
  param->scaled = dd;
  param->result = dd;
  param->bonus = param->second_bonus = 0;
  if (e <= 0 || a == nullptr) return dd;
  param->bonus = ComboManage_GaugeBonus(hits, a, param->defender, dd);
  param->result = dd + param->second_bonus + param->bonus;
  return param->result;
}

// Both parts are measured from the same d and added, not multiplied: 1000 with a Liberate rate of
// 120 and a judge rate of 110 gives 200 + 100 = 300.
int32_t ComboManage_GaugeBonus(const BtlHitsState& hits, CHARA_DATA* a, CHARA_DATA* t, int32_t d) {
  int32_t bonus = 0;
  CHARA_DATA* owner = DmgOwnerOrSelf(a);
  // Liberate: the attacker's own rate of it.
  if (owner->sp_gauge.LiberateRunning()) {
    const CHARA_STATUS* s = a->GetStatus();
    bonus += (s != nullptr ? static_cast<int32_t>(int64_t{d} * s->words[CHARA_STATUS::kLiberateAttackPlus] / 100) : d) - d;
  }
  // The GRV judge: more against a side whose gauge is broken, more for a
  // side that won (half of it for an even) the last judge.
  if (hits.hits_host == nullptr || a->side > 1) return bonus;
  int32_t rate = 100;
  if (t != nullptr && t->side < 2) {
    const BtlJudgeWords theirs = hits.hits_host->JudgeWords(t->side);
    const CHARA_STATUS* ts = t->GetStatus();
    // A record without GRV values holds 0 here: it gives no bonus rather
    // than taking the whole hit away.
    if (theirs.state != 0 && theirs.state != 10 && ts != nullptr && ts->grv.enemy_grv_break_attack_plus_val > 0)
      rate = ts->grv.enemy_grv_break_attack_plus_val;
  }
  if (const CHARA_STATUS* os = owner->GetStatus()) {
    const PLAYER_DATA* op = DmgPlayerOf(owner);
    const int32_t j = op != nullptr && op->fervor_mode > 0 ? os->grv.judge_solvane_win_attack_plus_val
                                                           : os->grv.judge_win_attack_plus_val;
    const BtlJudgeWords mine = hits.hits_host->JudgeWords(a->side);
    int32_t mode = 0;
    if (mine.state == 0) {
      mode = mine.result;
    } else if (mine.state == 10) {
      mode = mine.count > 0 ? mine.held_result : 0;
    } else {
      // Any other state of the attacker's side ends here with the Liberate part alone, dropping
      // also a rate set from the defender's state.
      return bonus;
    }
    if (mode == 1) rate += j - 100;
    // The half rounds downward for gains and losses alike: 105 adds 2, while 95 takes 3, where
    // plain integer division would take 2.
    if (mode == 3) rate += (j - 100) >= 0 ? (j - 100) / 2 : -((100 - j + 1) / 2);
  }
  bonus += (rate == 100 ? d : static_cast<int32_t>(int64_t{rate} * d / 100)) - d;
  return bonus;
}

}  // namespace battle
