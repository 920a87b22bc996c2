// Public header of src/core (namespace core).
// The rank points (online ratings) a finished ranked match moves between its
// two players. A pure rule of the players' profiles: the battle's match
// result computes it when a ranked match is decided, the online result
// screens when they show one, so it sits below both.
#pragma once

#include <cstdint>

namespace core {

// The rank point record, in and out: the reference rating (the winner's
// rating of its best character), then per side 0 and 1 the rating, the
// result (1 the winner, 0 the loser), the no-loss flag (a fresh profile's),
// and the new rating the calculation writes.
struct NetResultRecord {
  int32_t count = 0;  // the reference rating
  // side-0 rating, side-1 rating, side-0 result, side-1 result, side-0
  // no-loss flag, side-1 no-loss flag, side-0 new rating, side-1 new rating.
  int32_t values[8] = {};
};
inline constexpr int32_t kRankPointsMax = 99999999;

// The count and the eight values 0.
void NetResultRecord_Clear(NetResultRecord* record);
// A rating's grade: rating / 60,000, at most 38 (0 for a negative rating).
int32_t RankPoints_Grade(int32_t rating);
// Fills both new ratings. They stay the old ones when a result is negative,
// nobody won (the results' sum below 1) or both results are equal.
// Otherwise the winner gains by its grade and the grade gap, the loser loses
// by its own grade (a loser below grade 6 gains a little instead, and a loser
// beaten by a no-loss winner keeps its rating); each new rating is kept
// within 0 .. 99,999,999.
void NetResult_CalcRankPoints(NetResultRecord* record);

}  // namespace core
