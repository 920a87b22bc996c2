// What the battle tells the life gauges of the head-up display: the life
// ratio each side shows. The character update refreshes it in its end pass
// while the side's active fighter is settled (not captured, not knocked
// about), so a gauge does not jump while a combo is still running. The
// display (battle_view) reads it; it is not part of the battle state.
#pragma once

#include <cstdint>

namespace battle {

struct CHARA_DATA;

struct BtlLifeGauge {
  float ratio = 1.0f;  // 0..1
};

// No live fighter's body of the side (other than one exempt by player flag
// 0x02) is captured or in a bound that is not a guard.
int32_t Btl_IsSideSettled(int32_t side);
// The side's display ratio = the body's life ratio (per mille) / 1000; sides
// 0 and 1 only.
void Chara_UpdateLifeGaugeRatio(CHARA_DATA* body);
// The end pass's test and refresh for one body: its side's active fighter,
// in play, not out, its side settled.
void Chara_RefreshLifeGauge(CHARA_DATA* body);

}  // namespace battle
