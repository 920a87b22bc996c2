/*
 * Holds both sides' battle blocks and copies them to and from an image: the two battle times
 * first, then the guard records at bytes 8 and 28, offsets that Save and Load must share.
 */
#include "battle/side_block.h"

#include "core/byte_order.h"

BtlSideBlock g_BtlSideBlock[2];

int32_t BtlSideBlock_Save(uint8_t* block) {
  PutBe32(block, g_BtlSideBlock[0].battle_time);
  PutBe32(block + 4, g_BtlSideBlock[1].battle_time);
  GuardRec_Save(&g_BtlSideBlock[0].guard, block + 8);
  GuardRec_Save(&g_BtlSideBlock[1].guard, block + 28);
  return kBtlSideBlockBytes;
}

int32_t BtlSideBlock_Load(const uint8_t* block) {
  g_BtlSideBlock[0].battle_time = GetBe32(block);
  g_BtlSideBlock[1].battle_time = GetBe32(block + 4);
  GuardRec_Load(&g_BtlSideBlock[0].guard, block + 8);
  GuardRec_Load(&g_BtlSideBlock[1].guard, block + 28);
  return kBtlSideBlockBytes;
}

// Resets the guard records only; battle_time keeps its count.
void BtlSideBlock_InitRound() {
  for (BtlSideBlock& side : g_BtlSideBlock) GuardRec_Init(&side.guard);
}
