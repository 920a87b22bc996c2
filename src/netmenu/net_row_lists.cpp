/*
 * Packs loose values into rows, hands them to the bounded base list and orders them in place
 * through one shared sort. Each list supplies just its key, and the helper settles ties the same
 * way for all of them. Rows are added first and sorted afterwards; a reset clears the sorted flag
 * again.
 */
#include "netmenu/net_row_lists.h"

#include <algorithm>

namespace netmenu {

namespace {

// Sorts rows 0..n-1 descending by key, index ascending among equals.
template <class Row, class Key>
void SortRows(Row* rows, int32_t n, Key key) {
  if (n < 2) return;
  std::sort(rows, rows + n, [&](const Row& x, const Row& y) {
    const auto kx = key(x);
    const auto ky = key(y);
    // std::sort is not stable, so the index has to settle equal keys: values 5, 9, 5 at indices 0,
    // 1, 2 come out as indices 1, 0, 2.
    if (kx != ky) return kx > ky;
    return x.index < y.index;
  });
}

}  // namespace

int64_t RowRate(uint32_t count1, uint32_t count2) {
  if (count1 == 0) return 0;
  // The division truncates: count1 3 and count2 2 give 20,000 / 3 = 6666.
  return static_cast<int64_t>(count2) * 10000 / static_cast<int64_t>(count1);
}

bool PlayerInfoRows::Add(int32_t id, int32_t index, uint32_t value, const online::CNetMemberId& member) {
  PlayerInfoRow r;
  r.id = id;
  r.index = index;
  r.value = value;
  r.member_id = member;
  return RowList<PlayerInfoRow>::Add(r);
}

void PlayerInfoRows::Sort() {
  SortRows(rows_, count_, [](const PlayerInfoRow& r) { return r.value; });
  sorted_ = 1;
}

bool PlayerInfoRowsB::Add(int32_t id, int32_t index, uint32_t count1, uint32_t count2) {
  PlayerInfoRowB r;
  r.id = id;
  r.index = index;
  r.count1 = count1;
  r.count2 = count2;
  return RowList<PlayerInfoRowB>::Add(r);
}

void PlayerInfoRowsB::Sort(int32_t mode) {
  mode_ = mode;
  SortRows(rows_, count_, [mode](const PlayerInfoRowB& r) -> int64_t {
    if (mode == 1) return r.count2;
    if (mode == 2) return RowRate(r.count1, r.count2);
    return r.count1;
  });
  sorted_ = 1;
}

bool PlayerInfoRowsC::Add(int32_t id, int32_t index, const online::CNetMemberId& member) {
  PlayerInfoRowC r;
  r.id = id;
  r.index = index;
  r.member_id = member;
  return RowList<PlayerInfoRowC>::Add(r);
}

void PlayerInfoRowsC::Sort() {
  // A constant key makes every comparison a tie, which leaves the index as the whole order.
  SortRows(rows_, count_, [](const PlayerInfoRowC&) { return 0; });
  sorted_ = 1;
}

void RoomMemberInfoTable::ResetWith(int32_t a, int32_t b, int32_t c) {
  Reset();
  mode_ = 0;
  totals_ = RoomMemberRow();
  extra_[0] = a;
  extra_[1] = b;
  extra_[2] = c;
}

void RoomMemberInfoTable::Sort(int32_t mode) {
  mode_ = mode;
  // The 64-bit return type holds signed and unsigned keys alike, so a value1 of -1 sorts below 0
  // instead of becoming a huge unsigned number.
  SortRows(rows_, count_, [mode](const RoomMemberRow& r) -> int64_t {
    switch (mode) {
      case 1: return r.value3;
      case 2: return Rate(r);
      case 3: return r.value5;
      default: return r.value1;
    }
  });
  sorted_ = 1;
}

void RoomMemberInfoTable::SetTotals(const RoomMemberRow& row) {
  totals_ = row;
  totals_.id = kCharaRows;
  totals_.index = kCharaRows;
  totals_.valid = 1;
}

void MatchPairRecord::Reset() {
  player1 = MatchPairPlayer();
  player2 = MatchPairPlayer();
  const int32_t keep = values[6];
  const int32_t start[8] = {-1, 0, -1, -1, -1, 0, keep, 0};
  std::copy(start, start + 8, values);
}

void MatchPairRecord::Set(const MatchPairPlayer& p1, const MatchPairPlayer& p2, const int32_t v[8]) {
  Reset();
  player1 = p1;
  player2 = p2;
  // Given 10, 11, 12, 13, 14, 15, 16, 17 the record holds 10, 11, 12, 14, 15, 16, 13, 17, so value
  // six, which Reset keeps, is replaced here too.
  const int32_t order[8] = {0, 1, 2, 4, 5, 6, 3, 7};
  for (int32_t i = 0; i < 8; ++i) values[i] = v[order[i]];
}

}  // namespace netmenu
