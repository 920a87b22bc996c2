#include "select/battle_slot_list.h"

#include "battle/battle_setup.h"

CCharaSelectSlot g_CharaSelectSlot[kSelectSlotCount];

namespace {

CCharaSelectSlot ResetSlot(int32_t slot) {
  CCharaSelectSlot s;
  s.chara = slot < 2 ? 0 : -1;
  s.team = slot % 2;
  return s;
}

}  // namespace

void CharaSelectSlot_Reset(int32_t slot) {
  if (slot < 0 || slot >= kSelectSlotCount) return;
  g_CharaSelectSlot[slot] = ResetSlot(slot);
}

const char* CharaSelectSlot_GetCharaName(int32_t slot) {
  if (slot < 0 || slot >= kSelectSlotCount) return nullptr;
  return BtlCharaTbl_GetName(g_CharaSelectSlot[slot].chara);
}

void CBattleSlotList::BuildFromSelection() {
  for (int32_t i = 0; i < kBattleSlotCount; ++i) {
    slots[i] = ResetSlot(i);
    loaded[i] = false;
  }
  count = 10;
  keepLoaded = false;
  // Two-body characters and the sides' input settings come with the select
  // screens; a side's pick is its slot.
  for (int32_t side = 0; side < 2; ++side) {
    const CCharaSelectSlot& pick = g_CharaSelectSlot[side];
    if (BtlCharaTbl_GetName(pick.chara) == nullptr) continue;
    slots[side].kind = pick.kind;
    slots[side].color = pick.color;
    slots[side].chara = pick.chara;
    slots[side].team = pick.team;
    slots[side].input = pick.input;
  }
}
