/*
 * Keeps a wear value that guards raise, chip damage is scaled by, and Step lets fall once the hold
 * counter is out. Save and Load move the five fields in one shared word order.
 */
#include "battle/base/guard_record.h"

#include <algorithm>

#include "core/byte_order.h"

namespace battle {

using namespace core;

namespace {
constexpr int32_t kGuardRecFull = 10000;
}

void GuardRec_Init(BtlGuardRec* rec) {
  if (rec != nullptr) *rec = BtlGuardRec{};
}

void GuardRec_Clear(BtlGuardRec* rec) {
  if (rec == nullptr) return;
  rec->counter = 0;
  rec->value = 0;
}

void GuardRec_AddGuard(BtlGuardRec* rec, int32_t percent) {
  if (rec == nullptr) return;
  const int32_t cap = std::min(kGuardRecFull, kGuardRecFull - rec->limit * 100);
  // Percent is the share of the remaining guard that survives, so 90 takes value 0 to 1000, then
  // to 1900; with limit 10 the cap is 9000.
  const int32_t worn = kGuardRecFull - std::min(percent, 100) * (kGuardRecFull - rec->value) / 100;
  rec->value = std::min(cap, worn);
}

int32_t GuardRec_ScaleChip(const BtlGuardRec* rec, int32_t damage) {
  if (rec == nullptr) return damage;
  // Value 1900 turns 200 damage into 162; the product is formed in 64 bits.
  return static_cast<int32_t>(static_cast<int64_t>(damage) * (kGuardRecFull - rec->value) / kGuardRecFull);
}

void GuardRec_Step(BtlGuardRec* rec) {
  if (rec == nullptr) return;
  // The step that brings the counter from 1 to 0 already lowers the value.
  if (rec->counter > 0) --rec->counter;
  if (rec->counter == 0) rec->value = std::max(0, rec->value - rec->fall);
}

int32_t GuardRec_Save(const BtlGuardRec* rec, uint8_t* block) {
  const int32_t words[5] = {rec->hold, rec->fall, rec->limit, rec->counter, rec->value};
  for (int i = 0; i < 5; ++i) PutBe32(block + 4 * i, static_cast<uint32_t>(words[i]));
  return 20;
}

int32_t GuardRec_Load(BtlGuardRec* rec, const uint8_t* block) {
  int32_t* words[5] = {&rec->hold, &rec->fall, &rec->limit, &rec->counter, &rec->value};
  for (int i = 0; i < 5; ++i) *words[i] = static_cast<int32_t>(GetBe32(block + 4 * i));
  return 20;
}

}  // namespace battle
