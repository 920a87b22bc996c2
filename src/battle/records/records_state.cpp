#include "battle/records/records_state.h"

#include "battle/records/battle_random.h"

namespace battle {

using namespace core;

// ---- the battle's draws (battle_random.h), on the record they draw from ----

namespace {

// Slightly below 1 / 2147483647, so the largest raw value stays below 1.
constexpr double kRawToUnit = 4.656612875028957e-10;

// A record of its own keeps its numbered generators; the process's battle
// shares core's, which the window's message loop steps too.
RandGenState* OwnGen(BtlRecordsState& r, int32_t k) {
  if (r.process_words || k < 0 || k >= kRandGenCount) return nullptr;
  return &r.own_words.indexed[k];
}

}  // namespace

int32_t SaveMasterRandState(BtlRecordsState& records, uint8_t* buffer, size_t capacity) {
  return SaveRandState(BtlMasterGen(records), buffer, capacity);
}

int32_t LoadMasterRandState(BtlRecordsState& records, const uint8_t* buffer, size_t size) {
  return LoadRandState(BtlMasterGen(records), buffer, size);
}

int32_t MasterRandStep(BtlRecordsState& records) { return RandGen_Step(BtlMasterGen(records)); }

double MasterRandFloat(BtlRecordsState& records) { return static_cast<double>(RandGen_Step(BtlMasterGen(records))) * kRawToUnit; }

int32_t MasterRandDraw(BtlRecordsState& records, int32_t n) { return RandGen_Draw(BtlMasterGen(records), n); }

void MasterRandSeed(BtlRecordsState& records, int32_t seed) { RandGen_Seed(BtlMasterGen(records), seed); }

// The process's numbered generators go through the locked calls: the
// window's message loop steps one of them while the game thread may draw.
int32_t RandStep(BtlRecordsState& records, int32_t k) {
  if (RandGenState* own = OwnGen(records, k)) return RandGen_Step(own);
  return GetRandGen(k) != nullptr ? SharedRandGen_Step(k) : 0;
}

int32_t RandDraw(BtlRecordsState& records, int32_t k, int32_t n) {
  if (RandGenState* own = OwnGen(records, k)) return RandGen_Draw(own, n);
  return GetRandGen(k) != nullptr ? SharedRandGen_Draw(k, n) : 0;
}

void RandSeed(BtlRecordsState& records, int32_t k, int32_t seed) {
  if (RandGenState* own = OwnGen(records, k)) {
    RandGen_Seed(own, seed);
  } else if (GetRandGen(k) != nullptr) {
    SharedRandGen_Seed(k, seed);
  }
}

}  // namespace battle
