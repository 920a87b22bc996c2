#include "save/chara_result.h"

#include <algorithm>

#include "battle/chara_table.h"

namespace save {

void CSaveData_CharaResult::Reset() {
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
    if (d > 0) weight += d / 16;
    ++ab.rated_first;
    ab.share = std::clamp(ab.share + weight, 0, 100);
  }
  ++ba.matches;
  if (weight != 0) {
    ++ba.rated_second;
    ba.share = 100 - ab.share;
  }
  return true;
}

bool CSaveData_CharaResult::CountUse(int32_t a) {
  if (!Usable(a)) return false;
  ++rows_[a].use_count;
  return true;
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
