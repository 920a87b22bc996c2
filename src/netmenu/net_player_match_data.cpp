/*
 * Fills, clears and copies the records that the player-match screens keep between them. Data goes
 * in through setters that reorder, bound or cut it, and lists come out as copies limited to the
 * rows in use. The row resets assign a fresh object and then put back the few values that must
 * outlive it, so a new field is reset with the rest unless it is saved around that assignment. The
 * room detail is gathered in parts, and each part's setter marks its own bit.
 */
#include "netmenu/net_player_match_data.h"

#include <algorithm>

namespace netmenu {

int32_t CPlayerMatchRootMenuConfig::TakePreset() {
  // Tests a, b, c, d in that order and clears just the one it answers for, so a second preset set
  // at the same time is found by the next call.
  if (preset_a != 0) {
    preset_a = 0;
    return 2;
  }
  if (preset_b != 0) {
    preset_b = 0;
    return 1;
  }
  if (preset_c != 0) {
    preset_c = 0;
    return 1;
  }
  if (preset_d != 0) {
    preset_d = 0;
    return 0;
  }
  return -1;
}

void CPlayerMatchSearchMenuResult::Close(int32_t closing_state, const int32_t rows3to9[7], int32_t row1) {
  state = closing_state;
  // Row 5 of the menu lands in condition[2], as index 0 stands for row 3.
  for (int32_t i = 0; i < 7; ++i) condition[i] = rows3to9[i];
  condition[7] = 0;
  condition[8] = 1;
  condition[9] = 0;
  condition[10] = row1;
}

void CPlayerMatchSearchMenuResult::Read(int32_t out[kValues]) const { std::copy(condition, condition + kValues, out); }

void CPlayerMatchSearchMenuResult::Write(const int32_t in[kValues]) { std::copy(in, in + kValues, condition); }

void PlayerMatchSlotRow::Reset() {
  // The assignment below overwrites the whole row, so the kept values must be read before it.
  const int32_t keep6 = value6;
  const int32_t keep7 = value7;
  *this = PlayerMatchSlotRow();
  value6 = keep6;
  value7 = keep7;
}

void PlayerMatchMemberRow::Reset() {
  const int32_t keep2 = value2;
  const int32_t keep6 = value6;
  const int32_t keep_item = item.value;
  *this = PlayerMatchMemberRow();
  value2 = keep2;
  value6 = keep6;
  item.value = keep_item;
}

void PlayerMatchRoomData::ResetRows() {
  for (PlayerMatchSlotRow& r : rows_) r.Reset();
  row_count_ = 0;
}

void PlayerMatchRoomData::Reset() {
  flags_[0] = flags_[1] = 0;
  local_.Reset();
  ResetRows();
  value0_ = 0;
  rule_valid_ = 0;
  const int32_t rules[7] = {0, -1, -1, -1, -1, 0, 0};
  std::copy(rules, rules + 7, rules_);
  value1_ = 0;
  mode_ = 2;
  status_.Clear();
}

void PlayerMatchRoomData::FullReset() {
  owner_.Clear();
  Reset();
}

void PlayerMatchRoomData::SetRules(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g) {
  // SetRules(1, 2, 3, 4, 5, 6, 7) stores 2, 3, 4, 5, 1, 6, 7; the first argument ends up at index
  // 4 of rule_values().
  const int32_t order[7] = {b, c, d, e, a, f, g};
  std::copy(order, order + 7, rules_);
  rule_valid_ = 1;
}

bool PlayerMatchRoomData::AddRow(const PlayerMatchSlotRow& row) {
  if (row_count_ < 0 || row_count_ >= kRoomMemberRows) return false;
  rows_[row_count_++] = row;
  return true;
}

int32_t PlayerMatchRoomData::CollectRoomMemberRows(PlayerMatchSlotRow out[kRoomMemberRows]) const {
  const int32_t n = std::clamp(row_count_, 0, kRoomMemberRows);
  for (int32_t i = 0; i < n; ++i) out[i] = rows_[i];
  return n;
}

void PlayerMatchRoomEntry::Reset() {
  int32_t keep[4];
  std::copy(extra, extra + 4, keep);
  *this = PlayerMatchRoomEntry();
  std::copy(keep, keep + 4, extra);
}

void PlayerMatchSearchResults::Reset() {
  for (PlayerMatchRoomEntry& e : entries_) e.Reset();
  count_ = 0;
  for (int32_t& v : values_) v = 0;
  searcher_.Clear();
}

int32_t PlayerMatchSearchResults::ApplyToRows(const PlayerMatchRoomEntry* entries, int32_t count) {
  // A null list counts as an empty one. Entries from n on keep their old content, and count_ is
  // what stops Copy from handing them out.
  const int32_t n = entries == nullptr ? 0 : std::clamp(count, 0, kSearchResultRooms);
  for (int32_t i = 0; i < n; ++i) {
    entries_[i].Reset();
    // The assignment of the whole entry would replace extra too, so this slot's own four values
    // are set aside and written back after it.
    const int32_t keep[4] = {entries_[i].extra[0], entries_[i].extra[1], entries_[i].extra[2], entries_[i].extra[3]};
    entries_[i] = entries[i];
    entries_[i].name = entries[i].name.substr(0, kMenuTextChars);
    std::copy(keep, keep + 4, entries_[i].extra);
  }
  count_ = n;
  return n;
}

int32_t PlayerMatchSearchResults::Copy(PlayerMatchRoomEntry out[kSearchResultRooms]) const {
  const int32_t n = std::clamp(count_, 0, kSearchResultRooms);
  for (int32_t i = 0; i < n; ++i) out[i] = entries_[i];
  return n;
}

void PlayerMatchRoomDetail::Reset() {
  // With no bits set, IsComplete() stays false until the value, name, owner, counts and rules
  // setters have each run; SetOwnerText sets no bit.
  parts_ = 0;
  spare_ = 0;
  value_ = 0;
  name_.clear();
  item_.Clear();
  date_.Clear();
  date_value_ = -1;
  owner_slot_ = 0;
  owner_id_.Clear();
  owner_.Clear();
  for (int32_t& c : counts_) c = 0;
  const int32_t rules[15] = {0, 0, 0, 0, 9, 0, 0, 0, 4, 0, 2, 2, 0, 1, 2};
  std::copy(rules, rules + 15, rules_);
}

void PlayerMatchRoomDetail::SetOwnerPart(int32_t owner_slot, const online::CNetMemberId& owner_id,
                                         const CMenuItem& item, const NetDateRecord& date, int32_t date_value) {
  owner_slot_ = owner_slot;
  owner_id_ = owner_id;
  item_.CopyFrom(item);
  date_.CopyFrom(date);
  date_value_ = date_value;
  parts_ |= kOwner;
}

void PlayerMatchRoomDetail::SetCounts(const int32_t counts[4]) {
  std::copy(counts, counts + 4, counts_);
  parts_ |= kCounts;
}

void PlayerMatchRoomDetail::SetRules(const int32_t rules[15]) {
  std::copy(rules, rules + 15, rules_);
  parts_ |= kRules;
}

}  // namespace netmenu
