#include "battle/base/rand_state.h"

namespace battle {

using namespace core;

namespace {

// Slightly below 1 / 2147483647, so the largest raw value stays below 1.
constexpr double kRawToUnit = 4.656612875028957e-10;

}  // namespace

int32_t SaveRandState(const RandGenState* gen, uint8_t* buffer, size_t capacity) {
  if (buffer == nullptr || capacity < static_cast<size_t>(kRandStateImageSize)) return 0;
  return RandGen_SaveState(gen, buffer);
}

int32_t LoadRandState(RandGenState* gen, const uint8_t* buffer, size_t size) {
  if (buffer == nullptr || size < static_cast<size_t>(kRandStateImageSize)) return 0;
  RandGenState loaded;
  RandGen_LoadState(&loaded, buffer);
  // A word outside 0 .. 0x7FFFFFFE can never come from a step; with one the
  // draws could reach n itself, so such an image is refused.
  for (int i = 1; i <= 55; ++i) {
    if (loaded.table[i] < 0 || loaded.table[i] >= kRandMBig) return 0;
  }
  *gen = loaded;
  return kRandStateImageSize;
}

int32_t SaveMasterRandState(uint8_t* buffer, size_t capacity) {
  return SaveRandState(GetMasterRandGen(), buffer, capacity);
}

int32_t LoadMasterRandState(const uint8_t* buffer, size_t size) {
  return LoadRandState(GetMasterRandGen(), buffer, size);
}

int32_t MasterRandStep() { return RandGen_Step(GetMasterRandGen()); }

double MasterRandFloat() { return static_cast<double>(RandGen_Step(GetMasterRandGen())) * kRawToUnit; }

int32_t MasterRandDraw(int32_t n) { return RandGen_Draw(GetMasterRandGen(), n); }

void MasterRandSeed(int32_t seed) { RandGen_Seed(GetMasterRandGen(), seed); }

// The indexed generators go through the locked calls: the window's message
// loop steps one of them while the game thread may draw.
int32_t RandStep(int32_t k) { return GetRandGen(k) != nullptr ? SharedRandGen_Step(k) : 0; }

int32_t RandDraw(int32_t k, int32_t n) { return GetRandGen(k) != nullptr ? SharedRandGen_Draw(k, n) : 0; }

void RandSeed(int32_t k, int32_t seed) {
  if (RandGenState* gen = GetRandGen(k)) RandGen_Seed(gen, seed);
}

}  // namespace battle
