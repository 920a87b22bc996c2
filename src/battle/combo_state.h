// Combo proration and the combo display's state as the simulation sees it.
//
// So far only what a move change asks: whether a side's combo display runs
// and settling a side's pending proration. Both are neutral until the hit
// resolution and the combo display land (no combo ever runs before then).
#pragma once

#include <cstdint>

struct CHARA_DATA;

// 1 while the side's combo display counts a combo; 0 so far.
int32_t Btl_IsComboDisplayActive(int32_t side);
// Applies the pending proration of the object's side; nothing so far.
void Chara_SettleProration(CHARA_DATA* object);
