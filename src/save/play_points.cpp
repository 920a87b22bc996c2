/*
 * Turns what a play earned into points on the local profile's counter. The earning functions only
 * work out an amount and pass it to Grant, which caps the balance, adds to the bonus total in the
 * system data and marks a save pending. Setting a value or adding a negative one bypasses Grant,
 * so the bonus total does not move.
 */
#include "save/play_points.h"

#include <algorithm>

#include "save/player_result.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"

namespace {

uint32_t Points() { return static_cast<uint32_t>(PlayerRecord_GetCounter(PlayerResult_GetLocal(), kCounterPlayPoints)); }
void StorePoints(uint32_t v) {
  PlayerRecord_SetCounter(&PlayerResult_GetLocal(), kCounterPlayPoints, static_cast<int32_t>(v));
}

// A grant of g >= 0: the total capped, the bonus total counted, the save
// asked for.
int32_t Grant(int64_t g) {
  if (g <= 0) return 0;
  // The amount is held to 32 bits before the cast: 5 times 2,000,000,000 is 10,000,000,000 and
  // becomes 2,147,483,647.
  const int32_t granted = static_cast<int32_t>(std::min<int64_t>(g, INT32_MAX));
  // Summed in 64 bits, then capped: 999,999,900 plus 500 stores 999,999,999, while 500 is still
  // returned and counted as bonus.
  const uint64_t total = std::min<uint64_t>(uint64_t{Points()} + static_cast<uint64_t>(granted), kPlayPointsMax);
  StorePoints(static_cast<uint32_t>(total));
  save::sysdata::SysSaveData& d = save::sysdata::Get();
  d.play_point_bonus_total = static_cast<uint32_t>(
      std::min<uint64_t>(uint64_t{d.play_point_bonus_total} + static_cast<uint64_t>(granted), UINT32_MAX));
  save::sysdata::MarkSavePending();
  return granted;
}

int32_t Flags(const PlayResultRecord& r, int32_t a, int32_t b, int32_t c, int32_t d) {
  return (r.flag[0] != 0 ? a : 0) + (r.flag[1] != 0 ? b : 0) + (r.flag[2] != 0 ? c : 0) + (r.flag[3] != 0 ? d : 0);
}

}  // namespace

int32_t PlayPoints_Add(int32_t a) {
  if (a >= 0) return Grant(a);
  // A balance of 300 with a = -500 gives -200 and stores 0. This path does not count the loss as
  // spent; only PlayPoints_Set calls AddTotalC.
  const int64_t total = static_cast<int64_t>(Points()) + a;
  StorePoints(static_cast<uint32_t>(std::max<int64_t>(total, 0)));
  save::sysdata::MarkSavePending();
  return 0;
}

void PlayPoints_Set(save::sysdata::SysSaveData& sysdata, uint32_t value) {
  // Spending is storing a lower total: the difference counts as spent.
  const uint32_t current = Points();
  if (current > value) save::sysdata::AddTotalC(sysdata, current - value);
  StorePoints(value);
  save::sysdata::MarkSavePending();
}
void PlayPoints_Set(uint32_t value) { PlayPoints_Set(save::sysdata::Get(), value); }

uint32_t PlayPoints_Get() { return Points(); }

int32_t PlayPoints_AddFlat50000() { return Grant(50000); }
// The 64-bit factor keeps a large a from overflowing before Grant limits it.
int32_t PlayPoints_AddTimes5(int32_t a) { return Grant(a < 0 ? 10000 : int64_t{5} * a); }
int32_t PlayPoints_AddTimes2(int32_t a) { return Grant(a < 0 ? 10000 : int64_t{2} * a); }

int32_t PlayPoints_AddBonusByKindA(int32_t kind) {
  static constexpr int32_t kBonus[] = {150, 200, 300, 500, 50, 50};
  return kind >= 0 && kind < 6 ? Grant(kBonus[kind]) : 0;
}

int32_t PlayPoints_AddBonusByKindB(int32_t kind) {
  static constexpr int32_t kBonus[] = {50, 100, 150, 200, 300};
  return kind >= 0 && kind < 5 ? Grant(kBonus[kind]) : 0;
}

int32_t PlayPoints_AddForClearTime(int32_t t) {
  // Tested from the shortest time up, so the first match decides: 3,599 earns 550 and 3,600 earns
  // 500.
  const int32_t g = t < 3000 ? 600 : t < 3600 ? 550 : t <= 4199 ? 500 : t <= 4799 ? 450 : t <= 5399 ? 400 : 350;
  return Grant(g);
}

int32_t PlayPoints_AddForScore(int32_t s) {
  const int32_t g = s <= 25999999   ? 350
                    : s <= 26999999 ? 400
                    : s <= 27999999 ? 450
                    : s <= 28999999 ? 500
                    : s <= 29999999 ? 550
                                    : 600;
  return Grant(g);
}

int32_t PlayPoints_AddForResultA(const PlayResultRecord& r) {
  // Kind 0 leaves before the flags are read, so they add nothing to its 500.
  if (r.kind == 0) return Grant(500);
  return Grant((r.kind == 2 ? 1000 : 500) + Flags(r, 100, 100, 50, 50));
}

int32_t PlayPoints_AddForResultB(const PlayResultRecord& r) {
  // With n = 30 and the first flag set this is 300 + 200 + 100 = 600; with n = 0 only the flags
  // pay.
  return Grant((r.n > 0 ? int64_t{10} * r.n + 200 : 0) + Flags(r, 100, 100, 0, 0));
}

int32_t PlayPoints_AddForFlags100(const PlayResultRecord& r) { return Grant(Flags(r, 100, 100, 0, 0)); }
int32_t PlayPoints_AddForFlags140(const PlayResultRecord& r) { return Grant(Flags(r, 140, 140, 0, 0)); }

int32_t PlayPoints_AddForRecord(const PlayResultRecord& r) {
  return Grant((r.n > 0 ? 300 : 0) + Flags(r, 100, 100, 50, 50));
}

void PlayPoints_ClearBonusTotal() { save::sysdata::Get().play_point_bonus_total = 0; }
uint32_t PlayPoints_GetBonusTotal() { return save::sysdata::Get().play_point_bonus_total; }
