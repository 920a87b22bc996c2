#include "battle/hits/combo_state.h"
#include "battle/hits/hits_state.h"

#include <algorithm>

#include "battle/base/attack_data.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"

namespace battle {

using namespace chardata;

namespace {

int32_t CmbPct(int32_t v) { return v <= 0 ? 100 : v; }

// The status's proration table at a combo value: the first pair but the
// last whose key is at least the value, else the last pair; negative reads
// as 0, and so does an empty table.
int32_t ProrationTableAt(const CHARA_STATUS& s, int32_t value) {
  return StatusTable_Lookup(s.tables[CHARA_STATUS::kCpTimeVal], value, 0);
}

}  // namespace

bool Chara_MoveIsRecentSkill(const CHARA_DATA* object) {
  if (object == nullptr || !object->move.HasName()) return false;
  const PLAYER_DATA* fighter =
      object->player != nullptr ? object->player : (object->owner != nullptr ? object->owner->player : nullptr);
  return fighter != nullptr && fighter->skill_str.Contains(object->move.name);
}

int32_t Btl_IsComboDisplayActive(const BtlHitsState& hits, int32_t side) {
  return side >= 0 && side < 2 && Btl_GetComboRecord(hits, side).running != 0 ? 1 : 0;
}

void Combo_AddHit(BtlHitsState& hits, int32_t side, int32_t count, int32_t damage) {
  if (side < 0 || side >= 2) return;
  const int32_t record[10] = {damage, 0, damage, 0, 0, 0, 0, 0, 0, 0};
  Btl_GetComboRecord(hits, side).AddHit(hits, count, record, count != 0);
}

void Combo_AddDamage(BtlHitsState& hits, int32_t side, int32_t damage) {
  if (side < 0 || side >= 2) return;
  ComboRecord& c = Btl_GetComboRecord(hits, side);
  c.damage[0] += damage;
  c.damage[2] += damage;
}

void Combo_ApplyProration(BtlHitsState& hits, CHARA_DATA* target, CHARA_DATA* attacker, const Mrv6AttackBlock& attack) {
  const int32_t side = attacker->side < 2 ? attacker->side : 0;
  ComboRecord& c = Btl_GetComboRecord(hits, side);
  // A running no-correction override lets the hit that latches it be
  // prorated and leaves the following hits alone.
  bool e = true;
  if (attacker->no_hosei_flag.IsActive() && attacker->no_hosei_flag.value != 0) {
    const bool running = attacker->no_hosei_hit_flag.IsActive();
    const uint8_t mode = static_cast<uint8_t>(attacker->no_hosei_flag.mode | 0x40);
    if (running && (attacker->no_hosei_hit_flag.value & 0x80) != 0) {
      e = false;
    } else if (!(running && (mode & 0x80) != 0)) {
      // A running hit record is left alone when the override's mode asks
      // for it (its top bit).
      attacker->no_hosei_hit_flag.value = 0x80;
      attacker->no_hosei_hit_flag.mode = mode;
      attacker->no_hosei_hit_flag.time = 1000000;
    }
  }
  if (!e) return;
  const uint32_t flags = attack::Flags(attack);
  const int32_t h = attack::FirstProration(attack);
  const int32_t p = CmbPct(attack::Proration(attack));
  const int32_t step = attack::BoundCorrectStep(attack) != 0 ? attack::BoundCorrectStep(attack) : 10;
  if ((flags & _AtkFlag_NoHitPlus) == 0 && !Chara_IsSuperArmor(target) && (flags & _AtkFlag_NoBoundCorrectPlus) == 0)
    target->start_correct[2] = static_cast<int16_t>(std::clamp<int32_t>(target->start_correct[2] + step, 1, 32000));
  const bool first = c.point_started == 0 && c.hits <= 1 && h != 0;
  c.first_value = first ? h : p;
  // A move the attacker used again lately prorates harder, by the attack's
  // repeat scale (50 when it gives none).
  int32_t repeated = p;
  if (Chara_MoveIsRecentSkill(attacker)) {
    const int32_t s = attack::RepeatScale(attack) != 0 ? attack::RepeatScale(attack) : 50;
    repeated = p * (100 - (100 - p) * s / 100) / 100;
    if (repeated < 0) repeated = 1;
  }
  if (first) {
    c.last_combo_point = h;
    c.point_started = 1;
    c.combo_point = std::clamp(h, 1, 100);
  } else if (repeated != 0) {
    c.last_combo_point = repeated;
    c.combo_point = std::clamp(CmbPct(c.combo_point) * repeated / 100, 1, 100);
  }
  // The target's shown proration, scaled by the attacker's status table at
  // the combo value.
  int32_t shown = c.running != 0 ? c.combo_point : 100;
  if (const CHARA_STATUS* status = attacker->GetStatus()) {
    const int32_t t = ProrationTableAt(*status, c.running != 0 ? c.combo_rate_value : 0);
    shown = shown * t / 100;
    if (shown <= 0) shown = 1;
    int32_t first_factor = h;
    if (first_factor != 0) first_factor = std::max(first_factor * t / 100, 1);
    c.last_combo_point = first ? first_factor : shown;
  }
  target->start_correct[3] = static_cast<int16_t>(shown);
  // The second proration. An attacker waiting for it (start_correct[1] -1)
  // takes the combo's first start value itself, and the combo starts
  // without it.
  int32_t r = attack::SecondStart(attack);
  if (r != 0 && c.hits <= 1 && attacker->start_correct[1] == -1) {
    attacker->start_correct[0] = static_cast<int16_t>(r);
    attacker->start_correct[1] = -2;
    r = 0;
  }
  int32_t u = attack::SecondFactor(attack);
  if (u == 0) {
    const CHARA_STATUS* s = attacker->GetStatus();
    u = s != nullptr && s->words[CHARA_STATUS::kComboRate] > 0 ? s->words[CHARA_STATUS::kComboRate] : 100;
  }
  int32_t w = CmbPct(c.combo_rate);
  if (c.rate_started == 0 && c.hits <= 1 && r != 0) {
    w = r;
    c.rate_factor = r;
    c.rate_started = 1;
  } else if (u != 0) {
    c.rate_factor = u;
    w = w * u / 100;
  }
  c.combo_rate = std::max(w, 1);
}

void Chara_SettleProration(BtlHitsState& hits, CHARA_DATA* object) {
  if (object == nullptr) return;
  int16_t& v = object->pending_proration[0];
  int16_t& k = object->pending_proration[1];
  if (k == kProrationAtNextMove) {
    if (v > 0) k = kProrationNow;
    return;
  }
  if (k == kProrationNow && v > 0) {
    ComboRecord& c = Btl_GetComboRecord(hits, object->side < 2 ? object->side : 0);
    c.combo_point = std::max(std::min(CmbPct(c.combo_point), static_cast<int32_t>(v)), 1);
    c.last_combo_point = v;
  }
  v = 0;
  k = 0;
}

ComboRecord& Btl_GetComboRecord(BtlHitsState& hits, int32_t side) { return hits.BtlComboDisp[side & 1].record; }
const ComboRecord& Btl_GetComboRecord(const BtlHitsState& hits, int32_t side) {
  return hits.BtlComboDisp[side & 1].record;
}

}  // namespace battle
