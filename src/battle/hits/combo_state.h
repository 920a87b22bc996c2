// Public header of src/battle/hits (namespace battle).
// Combo proration on each side's combo record. The record is the one the
// side's combo display keeps (combo_disp.h): hit resolution counts hits and
// damage into it and prorates through it, the damage calculation, the gauge
// gains and the GRV gauge read it, and the combo display ends the combo once
// its victim is free. The record travels in the battle state image with its
// display (block 13).
//
// The proration words are the record's own fields:
//   running            the combo runs
//   hits               hit count
//   combo_point        proration percent (1..100; 0 or below counts as 100)
//   last_combo_point   the last proration factor
//   point_started      the first-hit proration has been taken
//   first_value        the factor shown for the last hit
//   combo_rate         second proration (at least 1)
//   rate_factor        its last factor
//   rate_started       the second proration's start value has been taken
//   rate_steps         the combo-rate count the gauge gains read
//   combo_rate_value   the combo value of the status tables and gains
//   damage[2]          damage total
//   combo_frames       combo time
//   recent_counter     combo move count
#pragma once

#include <cstdint>

#include "battle/hits/combo_disp.h"

namespace battle {

struct BtlHitsState;

struct CHARA_DATA;

}  // namespace battle

namespace chardata { struct Mrv6AttackBlock; }

namespace battle {

// The combo record of side 0 or 1 (any other side reads side 1's).
ComboRecord& Btl_GetComboRecord(BtlHitsState& hits, int32_t side);
const ComboRecord& Btl_GetComboRecord(const BtlHitsState& hits, int32_t side);

// 1 while the side's combo runs.
int32_t Btl_IsComboDisplayActive(const BtlHitsState& hits, int32_t side);
// Counts a hit (or, with count 0, an empty hit) on the side's combo; a
// combo that was not running starts fresh.
void Combo_AddHit(BtlHitsState& hits, int32_t side, int32_t count, int32_t damage);
// A landed hit's damage, into the combo's damage sums.
void Combo_AddDamage(BtlHitsState& hits, int32_t side, int32_t damage);
// The proration update of one landed hit (target, attacker, attack data).
void Combo_ApplyProration(BtlHitsState& hits, CHARA_DATA* target, CHARA_DATA* attacker, const chardata::Mrv6AttackBlock& attack);
// True when the object's current move is among its fighter's recent
// skills (a move used again within the combo).
bool Chara_MoveIsRecentSkill(const CHARA_DATA* object);

// The kinds of an object's pending proration (`pending_proration[1]`).
inline constexpr int16_t kProrationAtNextMove = -3;  // becomes kProrationNow at the next change
inline constexpr int16_t kProrationNow = -2;         // settles at the next change
// At a move change (and when an effect object ends): a pending proration
// of kind kProrationNow lowers the side's combo proration to its percent
// (never raising it, at least 1) and becomes the last factor; kind
// kProrationAtNextMove waits one change more; anything else is dropped.
void Chara_SettleProration(BtlHitsState& hits, CHARA_DATA* object);

}  // namespace battle
