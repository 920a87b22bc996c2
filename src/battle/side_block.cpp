#include "battle/side_block.h"

#include "battle/combo_state.h"
#include "core/byte_order.h"

BtlSideBlock g_BtlSideBlock[2];

int32_t BtlSideBlock_Save(uint8_t* block) {
  PutBe32(block, g_BtlSideBlock[0].battle_time);
  PutBe32(block + 4, g_BtlSideBlock[1].battle_time);
  return 8 + BtlCombo_Save(block + 8);
}

int32_t BtlSideBlock_Load(const uint8_t* block) {
  g_BtlSideBlock[0].battle_time = GetBe32(block);
  g_BtlSideBlock[1].battle_time = GetBe32(block + 4);
  return 8 + BtlCombo_Load(block + 8);
}

static_assert(kBtlSideBlockImageSize == 8 + kBtlComboImageSize);
