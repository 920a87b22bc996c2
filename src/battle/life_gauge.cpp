/*
 * Sets the ratio a side's life gauge shows from a fighter's hp, and holds it back while that side
 * is unsettled. Chara_RefreshLifeGauge filters the body, asks Btl_IsSideSettled about the whole
 * side, and then writes through Chara_UpdateLifeGaugeRatio, which makes no such test itself. When
 * a test fails, the old ratio stays in BtlState.
 */
#include "battle/life_gauge.h"

#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "battle/objects/pair_switch.h"
#include "battle/objects/update_list.h"
#include "battle/objects/update_walk.h"
#include "battle/battle_state.h"

namespace battle {

namespace {
constexpr int32_t kGaugeSettleExempt = 0x02;
}  // namespace

int32_t Btl_IsSideSettled(int32_t side) {
  const BattleState& s = BtlState();
  const BtlUpdateList& list = s.BtlUpdateList;
  for (int32_t i = 0; i < list.count; ++i) {
    const BtlUpdateEntry& e = list.entries[i];
    // (effect objects are never fighters)
    if (EffectSlotIn(s, e.object) || !EntryIsLiveIn(s, e)) continue;
    const CHARA_DATA* o = e.object;
    if (o->object_no != 0 || o->GetObjectKind() != 1 || o->side != side) continue;
    if ((static_cast<const PLAYER_DATA*>(o)->player_flags & kGaugeSettleExempt) != 0) continue;
    if (o->obj_flag_byte != 0) return 0;
    if (o->guard_rec.words[CHARA_STATUS_REC::kBoundKind] != 0 && o->guard_state == 0) return 0;
  }
  // Also reached when the walk finds no matching fighter, so an empty list counts as settled.
  return 1;
}

void Chara_UpdateLifeGaugeRatio(CHARA_DATA* body) {
  if (body == nullptr || body->side > 1) return;
  // A life ratio of 750 is stored as 0.75.
  BtlState().BtlLifeGauge[body->side].ratio = static_cast<float>(Chara_GetLifeRatio(body, body->hp)) / 1000.0f;
}

void Chara_RefreshLifeGauge(CHARA_DATA* body) {
  if (body == nullptr || body->object_no != 0 || body->GetObjectKind() != 1 || body->side > 1) return;
  const auto* p = static_cast<const PLAYER_DATA*>(body);
  if (Btl_GetActiveFighter(body->side) != p || (p->player_flags & kPairStandbyBit) != 0) return;
  // Another live fighter of the side can hold the gauge too, even when this body is free.
  if (Chara_IsOut(body) || Btl_IsSideSettled(body->side) == 0) return;
  Chara_UpdateLifeGaugeRatio(body);
}

}  // namespace battle
