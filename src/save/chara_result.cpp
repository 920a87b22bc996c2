/*
 * Keeps a square chart in which entry b of row a and entry a of row b describe the same pair from
 * its two sides. AddMatchup and CountUse work only on rows in use, so the rows have to be marked
 * first. FromImage replaces those marks along with everything else and checks no value, so marks
 * set before a load are lost. NormalizeShares then mends pairs whose shares do not add up.
 */
#include "save/chara_result.h"

#include <algorithm>

#include "battle/data/chara_table.h"
#include "core/byte_order.h"

namespace save {

void CSaveData_CharaResult::Reset() {
  // The in-use marks go back to 0 too, so AddMatchup refuses every pair until rows are marked
  // again.
  for (Row& row : rows_) row = Row{};
}

bool CSaveData_CharaResult::SetRowInUse(int32_t a, bool in_use) {
  if (a < 0 || a >= kRows) return false;
  rows_[a].in_use = in_use ? 1 : 0;
  return true;
}

bool CSaveData_CharaResult::AddMatchup(int32_t a, int32_t b, int32_t weight) {
  if (!Usable(a) || !Usable(b)) return false;
  if (a == b) {
    // A character against itself has no share to move: the pair's one
    // entry would take the winner's share and then the rest of 100.
    ++rows_[a].entries[a].matches;
    return true;
  }
  Entry& ab = rows_[a].entries[b];
  Entry& ba = rows_[b].entries[a];
  // A pair's first matches move its shares the most.
  if (ab.matches < 16) weight *= (16 - ab.matches) / 2 + 1;
  ++ab.matches;
  if (weight != 0) {
    const int32_t d = ba.share - ab.share;
    // Shares of 30 against 70 differ by 40 and add 40 / 16 = 2, so a weight of 4 moves them to 36
    // and 64. A gap below 16 adds nothing.
    if (d > 0) weight += d / 16;
    ++ab.rated_first;
    ab.share = std::clamp(ab.share + weight, 0, 100);
  }
  ++ba.matches;
  if (weight != 0) {
    ++ba.rated_second;
    // Derived from the clamped share, so the pair adds up to 100 again whatever stood here before.
    ba.share = 100 - ab.share;
  }
  return true;
}

bool CSaveData_CharaResult::CountUse(int32_t a) {
  if (!Usable(a)) return false;
  ++rows_[a].use_count;
  return true;
}

void CSaveData_CharaResult::ToImage(uint8_t* out) const {
  for (int32_t a = 0; a < kRows; ++a) {
    // A row is two 4-byte words and 64 entries of 16 bytes, so out needs room for 64 * 1,032 =
    // 66,048 bytes.
    uint8_t* row = out + static_cast<size_t>(a) * kRowBytes;
    core::PutLe32(row, static_cast<uint32_t>(rows_[a].in_use));
    core::PutLe32(row + 4, static_cast<uint32_t>(rows_[a].use_count));
    for (int32_t b = 0; b < kRows; ++b) {
      uint8_t* e = row + 8 + static_cast<size_t>(b) * 16;
      const Entry& entry = rows_[a].entries[b];
      core::PutLe32(e, static_cast<uint32_t>(entry.matches));
      core::PutLe32(e + 4, static_cast<uint32_t>(entry.rated_first));
      core::PutLe32(e + 8, static_cast<uint32_t>(entry.rated_second));
      core::PutLe32(e + 12, static_cast<uint32_t>(entry.share));
    }
  }
}

void CSaveData_CharaResult::FromImage(const uint8_t* in) {
  for (int32_t a = 0; a < kRows; ++a) {
    const uint8_t* row = in + static_cast<size_t>(a) * kRowBytes;
    rows_[a].in_use = static_cast<int32_t>(core::GetLe32(row));
    rows_[a].use_count = static_cast<int32_t>(core::GetLe32(row + 4));
    for (int32_t b = 0; b < kRows; ++b) {
      const uint8_t* e = row + 8 + static_cast<size_t>(b) * 16;
      Entry& entry = rows_[a].entries[b];
      entry.matches = static_cast<int32_t>(core::GetLe32(e));
      entry.rated_first = static_cast<int32_t>(core::GetLe32(e + 4));
      entry.rated_second = static_cast<int32_t>(core::GetLe32(e + 8));
      entry.share = static_cast<int32_t>(core::GetLe32(e + 12));
    }
  }
}

bool CSaveData_CharaResult::NormalizeShares() {
  bool unchanged = true;
  for (int32_t x = 0; x < kRows; ++x) {
    if (rows_[x].in_use == 0) continue;
    // Starting at x visits each pair once and includes the diagonal, where sx and sy are the same
    // variable and any value but 50 is set to 50.
    for (int32_t y = x; y < kRows; ++y) {
      if (rows_[y].in_use == 0) continue;
      int32_t& sx = rows_[x].entries[y].share;
      int32_t& sy = rows_[y].entries[x].share;
      // Shares loaded by FromImage can be any 32-bit value, so the sum is taken in 64 bits to
      // avoid overflow.
      if (static_cast<int64_t>(sx) + sy == 100) continue;
      unchanged = false;
      if (sx == sy) {
        sx = sy = 50;
      } else if (sx > sy) {
        // Shares of 130 and 20 become 100 and 0; 60 and 50 become 60 and 40.
        sx = std::clamp(sx, 0, 100);
        sy = 100 - sx;
      } else {
        sy = std::clamp(sy, 0, 100);
        sx = 100 - sy;
      }
    }
  }
  return unchanged;
}

CSaveData_CharaResult& GetCharaResult() {
  static CSaveData_CharaResult record;
  return record;
}

void CharaResult_MarkRowsFromCharaTable() {
  CSaveData_CharaResult& record = GetCharaResult();
  for (int32_t a = 0; a < CSaveData_CharaResult::kRows; ++a) record.SetRowInUse(a, battle::BtlCharaTbl_Exists(a));
}

}  // namespace save
