// Public header of src/save (namespace save): the character result record,
// the save data's matchup chart.
//
// For every pair of character rows (0 to 63) the chart counts the matches
// fought and keeps each side's share of the pair (0 to 100, the two shares
// of a pair adding up to 100): a decided versus match moves the winner's
// share up by a weight that is large while the pair has few matches and
// grows when the winner was the underdog. A row counts only while it is in
// use, which the character table marks for the characters it holds.
//
// The record is kept in memory for the life of the process; its file
// ("./winsave/_save_chararesult.dat", save/save_data_files.h) is read at
// start-up and written after a match's results and at exit.
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace save {

class CSaveData_CharaResult {
 public:
  static constexpr int32_t kRows = 64;
  struct Entry {
    int32_t matches = 0;
    int32_t rated_first = 0;   // matches rated with this row's character first
    int32_t rated_second = 0;  // ... and second
    int32_t share = 50;        // 0..100
  };
  struct Row {
    int32_t in_use = 0;
    int32_t use_count = 0;
    Entry entries[kRows];
  };

  // Every row unused with the default entries.
  void Reset();
  // Row `a` (0..63) is in use; false outside the chart.
  bool SetRowInUse(int32_t a, bool in_use);
  // One match of `a` against `b` with `weight` (0 for a match without a
  // winner): both directions count the match; a nonzero weight moves a's
  // share up (more while the pair has fewer than 16 matches, more again
  // when b's share was the higher) and b's becomes the rest of 100. False,
  // nothing counted, when either row is outside the chart or not in use.
  bool AddMatchup(int32_t a, int32_t b, int32_t weight);
  // One more use of row `a`; false outside the chart or when not in use.
  bool CountUse(int32_t a);

  // The chart as its file lays it out (64 rows of 1,032 bytes,
  // little-endian), and back.
  static constexpr size_t kRowBytes = 8 + 16 * kRows;
  static constexpr size_t kImageBytes = kRowBytes * kRows;
  void ToImage(uint8_t* out) const;
  void FromImage(const uint8_t* in);
  // Every pair of rows in use whose shares do not add up to 100: equal
  // shares both become 50, otherwise the larger is capped at 100 and the
  // other becomes the rest. True when nothing changed.
  bool NormalizeShares();

  const Row& GetRow(int32_t a) const { return rows_[a]; }
  const Entry& At(int32_t a, int32_t b) const { return rows_[a].entries[b]; }

 private:
  bool Usable(int32_t a) const { return a >= 0 && a < kRows && rows_[a].in_use != 0; }
  Row rows_[kRows];
};

CSaveData_CharaResult& GetCharaResult();
// The rows of the characters the character table holds are in use (start-up,
// after the table is read); the others are not.
void CharaResult_MarkRowsFromCharaTable();

}  // namespace save
