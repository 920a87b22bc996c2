#include "battle/records/records_state.h"

#include <cstdio>
#include <cstdlib>

#include "battle/records/battle_random.h"

namespace battle::detail {

BtlRecordsState* g_current_records = nullptr;
void (*g_make_process_record_current)() = nullptr;

BtlRecordsState& ProcessRecords() {
  if (g_make_process_record_current == nullptr) {
    // A program of the battle's parts alone has no whole record to make: its
    // code runs in a record of its own (a BtlRecordsScope).
    std::fprintf(stderr, "battle: no battle record is current and none can be made here\n");
    std::abort();
  }
  g_make_process_record_current();
  return *g_current_records;
}

}  // namespace battle::detail

namespace battle {

using namespace core;

// ---- the battle's draws (battle_random.h), on the record they draw from ----

namespace {

// Slightly below 1 / 2147483647, so the largest raw value stays below 1.
constexpr double kRawToUnit = 4.656612875028957e-10;

// A record of its own keeps its numbered generators; the process's battle
// shares core's, which the window's message loop steps too.
RandGenState* OwnGen(int32_t k) {
  BtlRecordsState& r = BtlRecords();
  if (r.process_words || k < 0 || k >= kRandGenCount) return nullptr;
  return &r.own_words.indexed[k];
}

}  // namespace

int32_t SaveMasterRandState(uint8_t* buffer, size_t capacity) {
  return SaveRandState(BtlMasterGen(), buffer, capacity);
}

int32_t LoadMasterRandState(const uint8_t* buffer, size_t size) {
  return LoadRandState(BtlMasterGen(), buffer, size);
}

int32_t MasterRandStep() { return RandGen_Step(BtlMasterGen()); }

double MasterRandFloat() { return static_cast<double>(RandGen_Step(BtlMasterGen())) * kRawToUnit; }

int32_t MasterRandDraw(int32_t n) { return RandGen_Draw(BtlMasterGen(), n); }

void MasterRandSeed(int32_t seed) { RandGen_Seed(BtlMasterGen(), seed); }

// The process's numbered generators go through the locked calls: the
// window's message loop steps one of them while the game thread may draw.
int32_t RandStep(int32_t k) {
  if (RandGenState* own = OwnGen(k)) return RandGen_Step(own);
  return GetRandGen(k) != nullptr ? SharedRandGen_Step(k) : 0;
}

int32_t RandDraw(int32_t k, int32_t n) {
  if (RandGenState* own = OwnGen(k)) return RandGen_Draw(own, n);
  return GetRandGen(k) != nullptr ? SharedRandGen_Draw(k, n) : 0;
}

void RandSeed(int32_t k, int32_t seed) {
  if (RandGenState* own = OwnGen(k)) {
    RandGen_Seed(own, seed);
  } else if (GetRandGen(k) != nullptr) {
    SharedRandGen_Seed(k, seed);
  }
}

}  // namespace battle
