/*
 * Keeps one record per attacking side and works out the percents that later hits are scaled by.
 * Combo_AddHit opens a record with fresh values, and Combo_ApplyProration then reads its hit count
 * and active word, so a hit has to be counted before it is prorated. Combo_EndFinished clears the
 * record once no opposing fighter is held. Save and load walk both records in one shared word
 * order.
 */
#include "battle/combo_state.h"

#include <algorithm>

#include "battle/attack_data.h"
#include "battle/chara_data.h"
#include "battle/chara_ops.h"
#include "battle/combo_disp.h"

BtlComboRecord g_BtlCombo[2];

namespace {

int32_t CmbPct(int32_t v) { return v <= 0 ? 100 : v; }

// The record's words in image order.
constexpr int32_t BtlComboRecord::*kCmbWordOrder[BtlComboRecord::kWords] = {
    &BtlComboRecord::active,           &BtlComboRecord::second_start, &BtlComboRecord::first_flag,
    &BtlComboRecord::hit_count,        &BtlComboRecord::second_proration, &BtlComboRecord::second_last,
    &BtlComboRecord::shown_factor,     &BtlComboRecord::proration,    &BtlComboRecord::last_proration,
    &BtlComboRecord::combo_value,      &BtlComboRecord::damage_total, &BtlComboRecord::combo_time,
    &BtlComboRecord::move_count};

// A combo runs while its victim is held by the hits: in hit stop, in a hit
// reaction, or unable to act.
bool CmbVictimHeld(int32_t side) {
  // The combo belongs to the attacker, so only existing fighters of the other side are looked at.
  // One held victim keeps it running.
  for (const PLAYER_DATA& p : g_PlayerData) {
    if (p.exist == 0 || p.object_no != 0 || p.side == side) continue;
    // A bound kind counts only while guard_state is 0; otherwise hit stop or IsMoveAble decides.
    const bool bound = p.guard_rec.words[CHARA_STATUS_REC::kBoundKind] != 0 && p.guard_state == 0;
    if (p.hit_stop != 0 || bound || !p.IsMoveAble()) return true;
  }
  return false;
}

}  // namespace

int32_t Btl_IsComboDisplayActive(int32_t side) {
  return side >= 0 && side < 2 && g_BtlCombo[side].active != 0 ? 1 : 0;
}

void Combo_AddHit(int32_t side, int32_t count, int32_t damage) {
  if (side < 0 || side >= 2) return;
  BtlComboRecord& c = g_BtlCombo[side];
  // An empty hit (count 0) opens a combo too. The reset puts both prorations back to 100, so a
  // proration applied before this call would be lost.
  if (c.active == 0) {
    c.Reset();
    c.active = 1;
  }
  c.hit_count += count;
  c.damage_total += damage;
  const int32_t record[10] = {damage, 0, damage, 0, 0, 0, 0, 0, 0, 0};
  g_BtlComboDisp[side].record.AddHit(count, record, count != 0);
}

void Combo_AddDamage(int32_t side, int32_t damage) {
  if (side < 0 || side >= 2) return;
  g_BtlCombo[side].damage_total += damage;
  ComboRecord& shown = g_BtlComboDisp[side].record;
  shown.damage[0] += damage;
  shown.damage[2] += damage;
}

void Combo_EndFinished() {
  for (int32_t side = 0; side < 2; ++side) {
    BtlComboRecord& c = g_BtlCombo[side];
    if (c.active == 0) continue;
    if (!CmbVictimHeld(side)) {
      c.Reset();
      continue;
    }
    ++c.combo_time;
  }
}

void Combo_ApplyProration(CHARA_DATA* target, CHARA_DATA* attacker, const Mrv6AttackBlock& attack) {
  const int32_t side = attacker->side < 2 ? attacker->side : 0;
  BtlComboRecord& c = g_BtlCombo[side];
  // A running no-correction override lets the hit that latches it be
  // prorated and leaves the following hits alone.
  bool e = true;
  if (attacker->no_hosei_flag.IsActive() && attacker->no_hosei_flag.value != 0) {
    // The first hit under the override finds no latch, sets bit 0x80 and is still prorated. The
    // next one finds the bit and changes neither percent.
    if (attacker->no_hosei_hit_flag.IsActive() && (attacker->no_hosei_hit_flag.value & 0x80) != 0) {
      e = false;
    } else {
      attacker->no_hosei_hit_flag.value = 0x80;
      attacker->no_hosei_hit_flag.mode = static_cast<uint8_t>(attacker->no_hosei_flag.mode | 0x40);
      attacker->no_hosei_hit_flag.time = 1000000;
    }
  }
  if (!e) return;
  const int32_t h = attack::FirstProration(attack);
  const int32_t p = CmbPct(attack::Proration(attack));
  const int32_t step = attack::BoundCorrectStep(attack) != 0 ? attack::BoundCorrectStep(attack) : 10;
  // An attack without a step of its own adds 10. The upper clamp keeps the sum inside int16_t.
  if (!Chara_IsSuperArmor(target))
    target->start_correct[2] = static_cast<int16_t>(std::clamp<int32_t>(target->start_correct[2] + step, 1, 32000));
  // Only a combo's opening hit may set the percent outright. If its first proration is 0, it
  // multiplies like a later hit.
  const bool first = c.first_flag == 0 && c.hit_count <= 1 && h != 0;
  c.shown_factor = first ? h : p;
  if (first) {
    c.last_proration = h;
    c.first_flag = 1;
    c.proration = std::clamp(h, 1, 100);
  } else {
    c.last_proration = p;
    // After an opening 80, a 90 gives 80 * 90 / 100 = 72 and another 90 gives 64, the fraction
    // dropped. The floor of 1 matters because a stored 0 would be read back as 100.
    c.proration = std::clamp(CmbPct(c.proration) * p / 100, 1, 100);
  }
  target->start_correct[3] = static_cast<int16_t>(c.active != 0 ? c.proration : 100);
  // The second proration.
  const int32_t r = attack::SecondStart(attack);
  int32_t u = attack::SecondFactor(attack);
  if (u == 0) {
    const CHARA_STATUS* s = attacker->GetStatus();
    u = s != nullptr && s->words[CHARA_STATUS::kComboRate] > 0 ? s->words[CHARA_STATUS::kComboRate] : 100;
  }
  int32_t w = CmbPct(c.second_proration);
  // On the opening hit a nonzero start value replaces the percent and the hit's own factor is not
  // applied on top: start 80, then factor 50, gives 80 and then 40.
  if (c.second_start == 0 && c.hit_count <= 1 && r != 0) {
    w = r;
    c.second_last = r;
    c.second_start = 1;
  } else if (u != 0) {
    c.second_last = u;
    w = w * u / 100;
  }
  c.second_proration = std::max(w, 1);
}

void Chara_SettleProration(CHARA_DATA*) {}

int32_t BtlCombo_Save(uint8_t* block) {
  int32_t n = 0;
  for (BtlComboRecord& r : g_BtlCombo) {
    // The caller's block needs 2 * 13 * 4 = 104 bytes; BtlCombo_Load has to use the same word
    // order.
    for (int32_t i = 0; i < BtlComboRecord::kWords; ++i) {
      const uint32_t v = static_cast<uint32_t>(r.*kCmbWordOrder[i]);
      block[n++] = static_cast<uint8_t>(v >> 24);
      block[n++] = static_cast<uint8_t>(v >> 16);
      block[n++] = static_cast<uint8_t>(v >> 8);
      block[n++] = static_cast<uint8_t>(v);
    }
  }
  return n;
}

int32_t BtlCombo_Load(const uint8_t* block) {
  int32_t n = 0;
  for (BtlComboRecord& r : g_BtlCombo) {
    for (int32_t i = 0; i < BtlComboRecord::kWords; ++i) {
      r.*kCmbWordOrder[i] = static_cast<int32_t>(static_cast<uint32_t>(block[n]) << 24 | static_cast<uint32_t>(block[n + 1]) << 16 |
                                  static_cast<uint32_t>(block[n + 2]) << 8 | static_cast<uint32_t>(block[n + 3]));
      n += 4;
    }
  }
  return n;
}
