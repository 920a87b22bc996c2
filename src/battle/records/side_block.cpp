#include "battle/records/side_block.h"

#include "core/byte_order.h"
#include "battle/records/records_state.h"

namespace battle {

using namespace core;

int32_t BtlSideBlock_Save(uint8_t* block) {
  PutBe32(block, BtlRecords().BtlSideBlock[0].battle_time);
  PutBe32(block + 4, BtlRecords().BtlSideBlock[1].battle_time);
  GuardRec_Save(&BtlRecords().BtlSideBlock[0].guard, block + 8);
  GuardRec_Save(&BtlRecords().BtlSideBlock[1].guard, block + 28);
  return kBtlSideBlockBytes;
}

int32_t BtlSideBlock_Load(const uint8_t* block) {
  BtlRecords().BtlSideBlock[0].battle_time = GetBe32(block);
  BtlRecords().BtlSideBlock[1].battle_time = GetBe32(block + 4);
  GuardRec_Load(&BtlRecords().BtlSideBlock[0].guard, block + 8);
  GuardRec_Load(&BtlRecords().BtlSideBlock[1].guard, block + 28);
  return kBtlSideBlockBytes;
}

void BtlSideBlock_InitRound() {
  for (BtlSideBlock& side : BtlRecords().BtlSideBlock) GuardRec_Init(&side.guard);
}

namespace {

// The words of a side's variables in image order: the values, then the
// skill counters.
template <class Side, class Fn>
void ForEachVarWord(Side& side, Fn fn) {
  for (auto& v : side.values) fn(v);
  for (auto& v : side.skill_counts) fn(v);
}

}  // namespace

int32_t BtlSideVars_Save(uint8_t* block) {
  uint8_t* at = block;
  for (const BtlSideVars& side : BtlRecords().BtlSideVars) {
    ForEachVarWord(side, [&at](const int32_t& v) {
      PutBe32(at, static_cast<uint32_t>(v));
      at += 4;
    });
  }
  return kBtlSideVarsBytes;
}

int32_t BtlSideVars_Load(const uint8_t* block) {
  const uint8_t* at = block;
  for (BtlSideVars& side : BtlRecords().BtlSideVars) {
    ForEachVarWord(side, [&at](int32_t& v) {
      v = static_cast<int32_t>(GetBe32(at));
      at += 4;
    });
  }
  return kBtlSideVarsBytes;
}

void BtlSideVars_Reset() {
  for (BtlSideVars& side : BtlRecords().BtlSideVars) side = BtlSideVars{};
}

}  // namespace battle
