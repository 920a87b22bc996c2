// Public header of src/netmenu (namespace netmenu): the sorted row lists of
// the profile, player information and room member screens (one row per
// character, at most 39), and the player pair the matching screen shows.
//
// Rows are added in order and then sorted in place, descending by the
// list's key; rows with equal keys keep the lower index first, so the
// order is total. A 40th row is refused. Rates are computed in 64 bits:
// a count times 10,000 overflows 32 bits long before a player notices.
// Plain values; game thread only.
#pragma once

#include <cstdint>

#include "online/net_select_entry.h"

namespace netmenu {

inline constexpr int32_t kCharaRows = 39;

struct RowBase {
  uint8_t valid = 0;
  int32_t id = -1;
  int32_t index = -1;
};

// Sorted by value, descending.
struct PlayerInfoRow : RowBase {
  uint32_t value = 0;
  online::CNetMemberId member_id;
};
// Sorted by the sort mode: 1 count2, 2 the rate count2 x 10,000 / count1,
// else count1.
struct PlayerInfoRowB : RowBase {
  uint32_t count1 = 0;
  uint32_t count2 = 0;
};
// Sorted by index.
struct PlayerInfoRowC : RowBase {
  online::CNetMemberId member_id;
};

// The member key record: 13 bytes and two counts.
struct MemberKey {
  uint8_t bytes[13] = {};
  uint32_t key_a = 0;
  uint32_t key_b = 0;
};
// Sorted by the sort mode: 1 value3, 2 the rate key_b x 10,000 / key_a,
// 3 value5, else value1 (signed).
struct RoomMemberRow : RowBase {
  int32_t value1 = 0;
  int32_t value2 = -1;
  uint8_t flag_a = 0;
  uint8_t flag_b = 0;
  uint32_t value3 = 0;
  int32_t value4 = 0;
  uint32_t value5 = 0;
  online::CNetMemberId member_id;
  MemberKey key;
};

// count2 x 10,000 / count1 in 64 bits, 0 when count1 is 0.
int64_t RowRate(uint32_t count1, uint32_t count2);

template <class Row>
class RowList {
 public:
  RowList() { Reset(); }
  void Reset() {
    for (Row& r : rows_) r = Row();
    count_ = 0;
    sorted_ = 0;
  }
  // False (nothing kept) once 39 rows are held.
  bool Add(const Row& row) {
    if (count_ < 0 || count_ >= kCharaRows) return false;
    rows_[count_] = row;
    rows_[count_].valid = 1;
    ++count_;
    return true;
  }
  int32_t count() const { return count_; }
  bool sorted() const { return sorted_ != 0; }
  const Row& row(int32_t i) const { return rows_[i >= 0 && i < kCharaRows ? i : 0]; }

 protected:
  Row rows_[kCharaRows];
  int32_t count_ = 0;
  uint8_t sorted_ = 0;
};

class PlayerInfoRows : public RowList<PlayerInfoRow> {
 public:
  void ResetWithKind(int32_t kind) {
    Reset();
    kind_ = kind;
  }
  bool Add(int32_t id, int32_t index, uint32_t value, const online::CNetMemberId& member);
  void Sort();
  int32_t kind() const { return kind_; }

 private:
  int32_t kind_ = 0;
};

class PlayerInfoRowsB : public RowList<PlayerInfoRowB> {
 public:
  bool Add(int32_t id, int32_t index, uint32_t count1, uint32_t count2);
  void Sort(int32_t mode);
  int32_t sort_mode() const { return mode_; }

 private:
  int32_t mode_ = 0;
};

class PlayerInfoRowsC : public RowList<PlayerInfoRowC> {
 public:
  bool Add(int32_t id, int32_t index, const online::CNetMemberId& member);
  void Sort();
};

class RoomMemberInfoTable : public RowList<RoomMemberRow> {
 public:
  // Reset, then the three values.
  void ResetWith(int32_t a, int32_t b, int32_t c);
  bool Add(const RoomMemberRow& row) { return RowList<RoomMemberRow>::Add(row); }
  void Sort(int32_t mode);
  // The totals row: id and index 39, not sorted.
  void SetTotals(const RoomMemberRow& row);
  const RoomMemberRow& totals() const { return totals_; }
  int32_t sort_mode() const { return mode_; }
  // The rate the sort mode 2 uses.
  static int64_t Rate(const RoomMemberRow& row) { return RowRate(row.key.key_a, row.key.key_b); }

 private:
  int32_t mode_ = 0;
  RoomMemberRow totals_;
  int32_t extra_[3] = {};
};

// Two players and the eight values of the matching screen.
struct MatchPairPlayer {
  int32_t a = 0;
  int32_t b = 0;
  online::CNetMemberId member_id;
};
struct MatchPairRecord {
  MatchPairPlayer player1;
  MatchPairPlayer player2;
  int32_t values[8] = {-1, 0, -1, -1, -1, 0, 0, 0};

  // Value six is left as it was.
  void Reset();
  // The values land in fields 1..8 as the first, second, third, fifth,
  // sixth, seventh, fourth and eighth given.
  void Set(const MatchPairPlayer& p1, const MatchPairPlayer& p2, const int32_t v[8]);
};

}  // namespace netmenu
