// Combo proration and the combo record of each side as the simulation sees
// it: whether a side's combo runs, its hit count, the proration percent
// that scales later hits' damage, and the second proration. Hit resolution
// counts hits and prorates; a move change settles a move's own pending
// proration. The records travel in the battle state image (side block).
#pragma once

#include <cstdint>

struct CHARA_DATA;
struct Mrv6AttackBlock;

// The correction block of a side's combo record.
struct BtlComboRecord {
  int32_t active = 0;
  int32_t second_start = 0;
  int32_t first_flag = 0;
  int32_t hit_count = 0;
  int32_t second_proration = 100;  // 0 or below counts as 100
  int32_t second_last = 0;
  int32_t shown_factor = 0;
  int32_t proration = 100;  // 1..100; 0 or below counts as 100
  int32_t last_proration = 0;
  int32_t combo_value = 0;
  int32_t damage_total = 0;
  int32_t combo_time = 0;
  int32_t move_count = 0;

  static constexpr int32_t kWords = 13;
  void Reset() { *this = BtlComboRecord{}; }
};
extern BtlComboRecord g_BtlCombo[2];

// 1 while the side's combo runs.
int32_t Btl_IsComboDisplayActive(int32_t side);
// Counts a hit (or, with count 0, an empty hit) on the side's combo; a
// combo that was not running starts fresh.
// The combo display's record (combo_disp.h) counts the same hit.
void Combo_AddHit(int32_t side, int32_t count, int32_t damage);
// A landed hit's damage, into the combo and its display's damage sums.
void Combo_AddDamage(int32_t side, int32_t damage);
// Ends combos whose victims can act again and counts the running combos'
// time; once per battle frame.
void Combo_EndFinished();
// The proration update of one landed hit (target, attacker, attack data).
void Combo_ApplyProration(CHARA_DATA* target, CHARA_DATA* attacker, const Mrv6AttackBlock& attack);
// Applies the pending proration of the object's side at its move change.
void Chara_SettleProration(CHARA_DATA* object);

// Both records as big-endian words (2 x kWords x 4 bytes).
inline constexpr int32_t kBtlComboImageSize = 2 * BtlComboRecord::kWords * 4;
int32_t BtlCombo_Save(uint8_t* block);
int32_t BtlCombo_Load(const uint8_t* block);
