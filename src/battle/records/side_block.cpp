/*
 * Copies both sides' records to and from fixed big-endian blocks and resets them. Each save and
 * its load walk the same layout and return its constant size, so the caller must supply the whole
 * 48 or 2184 bytes. The guard records and the script variables have separate resets.
 */
#include "battle/records/side_block.h"

#include "core/byte_order.h"
#include "battle/records/records_state.h"

namespace battle {

using namespace core;

int32_t BtlSideBlock_Save(BtlRecordsState& records, uint8_t* block) {
  PutBe32(block, records.BtlSideBlock[0].battle_time);
  PutBe32(block + 4, records.BtlSideBlock[1].battle_time);
  // The two counters fill bytes 0 to 7; each guard record has 20 bytes, 8 to 27 and 28 to 47.
  GuardRec_Save(&records.BtlSideBlock[0].guard, block + 8);
  GuardRec_Save(&records.BtlSideBlock[1].guard, block + 28);
  return kBtlSideBlockBytes;
}

int32_t BtlSideBlock_Load(BtlRecordsState& records, const uint8_t* block) {
  records.BtlSideBlock[0].battle_time = GetBe32(block);
  records.BtlSideBlock[1].battle_time = GetBe32(block + 4);
  GuardRec_Load(&records.BtlSideBlock[0].guard, block + 8);
  GuardRec_Load(&records.BtlSideBlock[1].guard, block + 28);
  return kBtlSideBlockBytes;
}

void BtlSideBlock_InitRound(BtlRecordsState& records) {
  // battle_time is left alone, so a new round does not restart it.
  for (BtlSideBlock& side : records.BtlSideBlock) GuardRec_Init(&side.guard);
}

namespace {

// The words of a side's variables in image order: the values, then the
// skill counters.
template <class Side, class Fn>
void ForEachVarWord(Side& side, Fn fn) {
  // Side is const for a save and mutable for a load, so one walk fixes the order for both.
  for (auto& v : side.values) fn(v);
  for (auto& v : side.skill_counts) fn(v);
}

}  // namespace

int32_t BtlSideVars_Save(BtlRecordsState& records, uint8_t* block) {
  uint8_t* at = block;
  for (const BtlSideVars& side : records.BtlSideVars) {
    // The cursor is captured by reference so that it runs on between sides: 273 words put side 1
    // at byte 1092.
    ForEachVarWord(side, [&at](const int32_t& v) {
      PutBe32(at, static_cast<uint32_t>(v));
      at += 4;
    });
  }
  return kBtlSideVarsBytes;
}

int32_t BtlSideVars_Load(BtlRecordsState& records, const uint8_t* block) {
  const uint8_t* at = block;
  for (BtlSideVars& side : records.BtlSideVars) {
    ForEachVarWord(side, [&at](int32_t& v) {
      v = static_cast<int32_t>(GetBe32(at));
      at += 4;
    });
  }
  return kBtlSideVarsBytes;
}

void BtlSideVars_Reset(BtlRecordsState& records) {
  for (BtlSideVars& side : records.BtlSideVars) side = BtlSideVars{};
}

}  // namespace battle
