// Public header of src/save (namespace save): play points, the currency
// that playing earns and the card customisation spends. They are counter
// word 9 of the local profile (save/player_result.h), between 0 and
// 999,999,999 after every grant. Every positive grant also counts into the
// session bonus total, which the point-gain notice shows and clears, and
// marks the system data as needing a save.
//
// Each grant returns the points it granted (before the cap: a grant that
// meets the cap still tells the player what the play earned).
#pragma once

#include <cstdint>

namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

inline constexpr uint32_t kPlayPointsMax = 999999999;

// a > 0 adds a; a < 0 subtracts (not below 0) and returns 0.
int32_t PlayPoints_Add(int32_t a);
// Stores the value as it is (the menus store a lower total to spend); a
// lower total counts the difference into the spent total (AddTotalC) of
// `sysdata`, the system data. The form without a record spends from the
// live one.
void PlayPoints_Set(save::sysdata::SysSaveData& sysdata, uint32_t value);
void PlayPoints_Set(uint32_t value);
uint32_t PlayPoints_Get();
int32_t PlayPoints_AddFlat50000();
// 5a (2a) for a >= 0; 10,000 for a negative a.
int32_t PlayPoints_AddTimes5(int32_t a);
int32_t PlayPoints_AddTimes2(int32_t a);
// Fixed bonuses by kind: A 150, 200, 300, 500, 50, 50; B 50, 100, 150,
// 200, 300; 0 for any other kind.
int32_t PlayPoints_AddBonusByKindA(int32_t kind);
int32_t PlayPoints_AddBonusByKindB(int32_t kind);
// By the clear time: below 3,000 600, below 3,600 550, to 4,199 500, to
// 4,799 450, to 5,399 400, else 350.
int32_t PlayPoints_AddForClearTime(int32_t time);
// By the score: to 25,999,999 350, then 50 more a million, 600 above
// 29,999,999.
int32_t PlayPoints_AddForScore(int32_t score);
// The result records of the calling flows (words the rule does not read
// may hold anything).
struct PlayResultRecord {
  int32_t kind = 0;
  int32_t word1 = 0;
  int32_t n = 0;
  int32_t flag[4] = {};
};
// Kind 0: 500 alone; kind 2 1,000, any other 500; +100, +100, +50, +50 by
// the flags.
int32_t PlayPoints_AddForResultA(const PlayResultRecord& r);
// n > 0: 10n + 200; +100 for each of the first two flags.
int32_t PlayPoints_AddForResultB(const PlayResultRecord& r);
int32_t PlayPoints_AddForFlags100(const PlayResultRecord& r);
int32_t PlayPoints_AddForFlags140(const PlayResultRecord& r);
// n > 0: 300; +100, +100, +50, +50 by the flags.
int32_t PlayPoints_AddForRecord(const PlayResultRecord& r);
void PlayPoints_ClearBonusTotal();
uint32_t PlayPoints_GetBonusTotal();
