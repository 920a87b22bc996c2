/*
 * Works out the SP gauge and life changes that go with attacks. HitParam_GainGauges takes a damage
 * base and the attacker's action percentages and credits both sides of a contact, while
 * Chara_AddSwingGauge pays for an attack that is merely out. Both go through
 * Chara_AddSpGaugeScaled, which applies the gauge limits and credits the side's active fighter
 * rather than the object that earned the gain. The StdCall_ functions change gauges without that
 * scaling. Percentages are applied one at a time, each with its own truncation, so changing their
 * order can change the result.
 */
#include "battle/hits/hit_gauge.h"

#include <algorithm>
#include <cstdint>

#include "battle/base/attack_data.h"
#include "battle/records/battle_info.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "battle/hits/combo_state.h"
#include "battle/hits/damage_calc.h"
#include "battle/hits/hit_resolve.h"
#include "battle/objects/pair_switch.h"
#include "battle/hits/training_counters.h"
#include "battle/hits/hits_state.h"

namespace battle {

namespace {

constexpr int32_t kGaugeActions = 32;

CHARA_DATA* GaugeOwnerOrSelf(CHARA_DATA* c) { return c->owner != nullptr ? c->owner : c; }

// The liberate state is Liberate running on the object's SP gauge. Nothing
// in the battle names a liberate lock yet, so no fighter is ever in it.
bool GaugeIsLiberate(const CHARA_DATA* c) { return c->sp_gauge.LiberateRunning(); }
bool GaugeIsLiberateLocked(const CHARA_DATA*) { return false; }

// A percent of a value in 64 bits, clamped back to 32.
int32_t GaugePercent(int64_t value, int64_t percent) {
  // The product is formed in 64 bits, so it cannot overflow before the division. The division
  // truncates toward zero: 50 percent of 55 is 27, and of -55 is -27.
  return static_cast<int32_t>(std::clamp<int64_t>(value * percent / 100, INT32_MIN, INT32_MAX));
}

// The "MvActionParam" entry of the attacker's current action: entry 0 when
// no move is named or its action lies outside the table.
const int32_t* GaugeActionEntry(const CHARA_STATUS& s, const CHARA_DATA* a) {
  int32_t action = 0;
  if (a->move.HasName() && a->move.action >= 0 && a->move.action < kGaugeActions) action = a->move.action;
  return s.mv_action_param[action];
}

// The damage a gain is figured from: on a hit with "GaugePlus_DamageMinVal"
// w, a weighting of the attack's damage and the dealt damage (the dealt
// damage undone by the combo's rate once the combo counts).
int32_t GaugeBase(const BtlHitsState& hits, const CHARA_STATUS* s, const CHARA_DATA* a, bool hit, int32_t b, int32_t attack_damage) {
  // Guarded contacts and a zero weight use the base unchanged.
  if (!hit || s == nullptr || s->gauge_plus_damage_min == 0) return b;
  const int32_t w = s->gauge_plus_damage_min;
  int32_t c = 0;
  if (a->side < 2) {
    // The combo-rate count against the fighter's threshold, then the
    // combo's rate value.
    const ComboRecord& combo = Btl_GetComboRecord(hits, a->side);
    if (combo.rate_steps >= s->words[CHARA_STATUS::kComboRateHitCount])
      c = GaugePercent(combo.combo_rate_value, s->words[CHARA_STATUS::kComboRateCorrect]);
  }
  // A rate below 1 leaves the dealt damage as it is, which also avoids dividing by zero. With
  // attack damage 800, dealt damage 300, rate 50 and w 25, the undone damage is 600 and the result
  // (800 * 25 + 75 * 600) / 100 = 650.
  const int64_t undone = c >= 1 ? int64_t{b} * 100 / c : b;
  return static_cast<int32_t>(
      std::clamp<int64_t>((int64_t{attack_damage} * w + (100 - int64_t{w}) * undone) / 100, INT32_MIN, INT32_MAX));
}

}  // namespace

// An object with no player of its own is judged by its owner's, so what a standby fighter has
// spawned counts as standby too.
bool Chara_IsStandbyPartner(const CHARA_DATA* object) {
  const PLAYER_DATA* p = object->player;
  if (p == nullptr && object->owner != nullptr) p = object->owner->player;
  return p != nullptr && (p->player_flags & kPairStandbyBit) != 0;
}

int32_t Chara_GetGaugeModeRate(const CHARA_DATA* object) {
  // The GRV judge of the head-up display decides the rate; while no judge
  // is in effect every side gains at 100 %.
  (void)object;
  return 100;
}

int32_t Chara_ScaleByStatusRate(const CHARA_DATA* object, int32_t value) {
  const CHARA_STATUS* s = object->GetStatus();
  return s != nullptr ? GaugePercent(value, s->words[CHARA_STATUS::kSwingExmPlus]) : value;
}

// Only positive amounts are scaled; a loss passes through whole. The limits come from the object's
// owner, even when the gauge credited is the active fighter's.
int32_t Chara_AddSpGaugeScaled(const BtlObjectsState& objects, CHARA_DATA* object, int32_t amount, bool scaled) {
  CHARA_DATA* owner = GaugeOwnerOrSelf(object);
  if (scaled && amount > 0) {
    const CBtlSpGauge& g = owner->sp_gauge;
    // A limit of 0 means no limit, not 0 percent. A gain of 200 under limits of 50 and 80 becomes
    // 100, then 80.
    if (g.combo_limit != 0) amount = GaugePercent(amount, g.combo_limit);
    if (g.bound_limit != 0) amount = GaugePercent(amount, g.bound_limit);
    amount = GaugePercent(amount, Chara_GetGaugeModeRate(object));
  }
  // The gauge belongs to the side's active fighter.
  CHARA_DATA* holder = owner;
  if (object->side < 2) {
    if (PLAYER_DATA* active = Btl_GetActiveFighter(objects, object->side)) holder = active;
  }
  // Tested after the scaling, because a small gain can truncate to nothing: 1 at 50 percent is 0.
  if (amount == 0) return 0;
  return holder->sp_gauge.AddValue(amount < 0 ? -amount : amount, amount < 0 ? 1 : 0, true);
}

int32_t BattleInfo_PlusCorrectPercent(const BtlHitsState& hits, int32_t combo_value) {
  const BattleInfoTable& t = hits.BattleInfo.plus_correct;
  if (t.count <= 0 || combo_value >= 1000) return 100;
  // Thresholds are compared with a tenth of the combo value, and the first larger one supplies the
  // percentage. With thresholds 30, 60 and 100, a value of 450 gives 45 and selects the second
  // entry.
  for (int32_t i = 0; i + 1 < t.count; ++i)
    if (t.entries[i].words[0] > combo_value / 10) return t.entries[i].words[1];
  return 100;
}

int32_t BattleInfo_ComboTimePercent(const BtlHitsState& hits, int32_t combo_time) {
  const BattleInfoTable& t = hits.BattleInfo.plus_correct_combo_time;
  return t.entries[BattleInfo_GetComboTimePos(hits, combo_time)].words[1];
}

int32_t BattleInfo_ScaleAttackerGain(const BtlHitsState& hits, const CHARA_DATA* a, int32_t gain, bool hit) {
  const bool liberate = GaugeIsLiberate(a->owner != nullptr ? a->owner : a);
  if (!hit && gain == 0) return 0;
  // Both reductions can apply to a guarded attack: 200 at a Liberate rate of 50 and a guard rate
  // of 50 becomes 100, then 50. A hit keeps the 100.
  if (liberate) gain = GaugePercent(gain, hits.BattleInfo.exm_limit_val_attack);
  return hit ? gain : GaugePercent(gain, hits.BattleInfo.exm_guard_plus_val_attack);
}

// attack_active3 is the number of payments left. It drops on every call that gets past the first
// test, even when the amount comes out as 0, so an attack without gain still uses them up.
int32_t Chara_AddSwingGauge(BtlHitsState& hits, CHARA_DATA* a, int32_t amount) {
  if (a == nullptr || a->attack_active3 <= 0) return 0;
  int32_t v = Chara_ScaleByStatusRate(a, amount);
  if (v != 0 && GaugeIsLiberate(GaugeOwnerOrSelf(a))) v = GaugePercent(v, hits.BattleInfo.exm_limit_val_attack);
  const int32_t applied = v != 0 ? Chara_AddSpGaugeScaled(hits, a, v, true) : 0;
  Training_LogValue(hits, BtlTrainingEvent::kGauge, applied);
  --a->attack_active3;
  return applied;
}

void HitParam_GainGauges(BtlHitsState& hits, CBtlHitParam* rec, CHARA_DATA* t, CHARA_DATA* a) {
  // A standby target ends the whole exchange, so the attacker gains nothing either.
  if (rec->attack == nullptr || Chara_IsStandbyPartner(t)) return;
  const BattleInfo& rules = hits.BattleInfo;
  const bool hit = rec->outcome == 0;
  const int32_t attack_damage = attack::Damage(*rec->attack);
  // A guarded attack counts with its full attack damage, not with the damage that got through.
  const int32_t b = hit ? rec->final_damage : attack_damage;
  const CHARA_STATUS* s = a->GetStatus();
  // Without a status record every action entry holds its defaults.
  static constexpr int32_t kDefaultEntry[5] = {100, 100, 100, 100, 0};
  const int32_t* entry = s != nullptr ? GaugeActionEntry(*s, a) : kDefaultEntry;
  const int32_t g = GaugeBase(hits, s, a, hit, b, attack_damage);
  const bool combo_running = a->side < 2 && Btl_GetComboRecord(hits, a->side).running != 0;
  const ComboRecord* combo = a->side < 2 ? &Btl_GetComboRecord(hits, a->side) : nullptr;

  // Entries 0 and 1 are the attacker's percentages on hit and on guard, and 2 and 3 the
  // defender's. At 0 or less the attacker's gain is left untouched.
  const int32_t f = hit ? entry[0] : entry[1];
  if (f > 0) {
    int32_t gain = BattleInfo_ScaleAttackerGain(hits, a, GaugePercent(g, f), hit);
    if (s != nullptr) {
      const int32_t time = combo_running ? combo->combo_frames : 0;
      gain = GaugePercent(gain, StatusTable_Lookup(s->tables[CHARA_STATUS::kSpGaugePlusTimeVal], time, 100));
    }
    if (gain != 0) rec->attacker_gain = Chara_AddSpGaugeScaled(hits, a, gain, true);
  }

  if (GaugeIsLiberateLocked(GaugeOwnerOrSelf(t))) return;
  const int32_t base = hit ? entry[2] : entry[3];
  // The percentage stands in the value's place, which gives the same product: 80 and a base of 500
  // make 400. A negative percentage counts as 0.
  const int32_t h = GaugePercent(std::max(base, 0), g);
  int32_t m = 0;
  // Without damage there is nothing to take a percentage of, so a fixed amount from the rules is
  // used instead.
  if (hit) {
    m = b > 0 ? GaugePercent(h, rules.exm_damage_plus_val) : rules.exm_damage_plus_zero;
  } else {
    m = b > 0 ? GaugePercent(h, rules.exm_guard_plus_val) : rules.exm_guard_plus_zero;
  }
  if (GaugeIsLiberate(GaugeOwnerOrSelf(t))) m = GaugePercent(m, rules.exm_limit_val_defence);
  if (b > 0) {
    // The combo percentage starts with the second hit of a running combo, while the time
    // percentage below applies from the first.
    if (combo_running && combo->hits > 1) m = GaugePercent(m, BattleInfo_PlusCorrectPercent(hits, combo->combo_rate_value));
    m = GaugePercent(m, BattleInfo_ComboTimePercent(hits, combo != nullptr ? combo->combo_frames : 0));
  }
  if (m != 0) rec->defender_gain = Chara_AddSpGaugeScaled(hits, t, m, true);
}

void StdCall_DamageTarget(BtlHitsState& hits, CHARA_DATA* c, CHARA_DATA* target, const int32_t* p, bool no_damage) {
  int32_t damage = p[0];
  if (p[4] != 0) {
    // The hit is entered before the damage is computed, so the calculation runs with this hit
    // already in the combo.
    Combo_AddHit(hits, c->side, 0, 0);
    DamageCalcParam dc;
    dc.defender = target;
    dc.attacker = c;
    dc.base_damage = p[0];
    damage = ComboManage_ComputeDamage(hits, &dc);
  }
  // no_damage spares only the life; the combo total and both hit stops are still applied.
  if (!no_damage) target->hp -= damage;
  if (c->side < 2) Combo_AddDamage(hits, c->side, damage);
  Chara_SetHitStop(c, p[2], false);
  Chara_SetHitStop(target, p[2], false);
}

void StdCall_ChangeTargetGauge(CHARA_DATA* target, int32_t amount) {
  CHARA_DATA* root = target->GetRoot();
  // INT32_MIN is turned away because its negation does not fit in 32 bits.
  if (amount == 0 || amount == INT32_MIN) return;
  root->sp_gauge.AddValue(amount < 0 ? -amount : amount, amount < 0 ? 1 : 0, false);
}

void StdCall_HealOwner(CHARA_DATA* k, int32_t heal, int32_t gauge) {
  if (heal != 0) {
    const CHARA_STATUS* s = k->GetStatus();
    const int32_t total = s != nullptr ? std::max(CharaStatus_GetLifeTotal(s), 0) : INT32_MAX;
    if (k->hp < k->hp_source) {
      // Healing stops at the lower of hp_source and the life total, and a negative heal stops at
      // 0. With hp 300, hp_source 450, a total of 1000 and a heal of 200, the result is 450, not
      // 500.
      const int64_t healed = std::clamp<int64_t>(int64_t{k->hp} + heal, 0, std::min(k->hp_source, total));
      k->hp = static_cast<int32_t>(healed);
    }
    // Runs even when hp was already at hp_source or above, so any nonzero heal also brings life
    // down to the total.
    k->hp = std::min(k->hp, total);
  }
  if (gauge != 0 && gauge != INT32_MIN) k->sp_gauge.AddValue(gauge < 0 ? -gauge : gauge, gauge < 0 ? 1 : 0, false);
}

}  // namespace battle
