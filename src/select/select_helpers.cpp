/*
 * Looks characters up in the battle character table and works out a slot's fade and colour values.
 * The name and pair lookups pass through one entry check, so an index outside the table or an
 * invalid entry reads as no character. A colour row is tried as a plain colour first and goes to
 * the custom colour table only when that fails.
 */
#include "select/select_helpers.h"

#include <algorithm>

using namespace battle;

namespace selection {

using namespace chardata;

const CBtlCharaTable::Entry* BtlCharaTbl_GetEntry(const CBtlCharaTable* table, int32_t i) {
  if (table == nullptr || i < 0 || static_cast<size_t>(i) >= table->entries.size()) return nullptr;
  const CBtlCharaTable::Entry& entry = table->entries[static_cast<size_t>(i)];
  return entry.valid != 0 ? &entry : nullptr;
}

int32_t BtlCharaTbl_GetGridCharaAt(const CBtlCharaTable* table, int32_t column, int32_t row) {
  if (table == nullptr || column < 0 || row < 0 || column >= table->select_columns || row >= table->select_rows) return -1;
  const auto r = static_cast<size_t>(row);
  const auto c = static_cast<size_t>(column);
  // The vectors are measured again, so a row shorter than select_columns gives -1 instead of a
  // read past its end.
  return r < table->select_grid.size() && c < table->select_grid[r].size() ? table->select_grid[r][c] : -1;
}

int32_t BtlCharaTbl_GetGridChara(const CBtlCharaTable* table, int32_t cell) {
  if (table == nullptr || table->select_columns <= 0 || cell < 0) return -1;
  // With 12 columns, cell 30 is column 6 of row 2.
  return BtlCharaTbl_GetGridCharaAt(table, cell % table->select_columns, cell / table->select_columns);
}

bool BtlCharaTbl_GetPairBodies(int32_t chara, int32_t out[2]) {
  const CBtlCharaTable::Entry* entry = BtlCharaTbl_GetEntry(&BtlCharaTable(), chara);
  if (entry == nullptr || entry->pair_flag == 0 || entry->pair_kind != 1) {
    // out[1] is left as it was, so a caller may read it only after true.
    out[0] = chara;
    return false;
  }
  out[0] = entry->pair_bodies[0];
  out[1] = entry->pair_bodies[1];
  return true;
}

const char* CharaTable_GetName(int32_t chara) {
  const CBtlCharaTable::Entry* entry = BtlCharaTbl_GetEntry(&BtlCharaTable(), chara);
  return entry != nullptr ? entry->name_short.c_str() : nullptr;
}

const char* CharaTable_GetShownName(int32_t chara) {
  const CBtlCharaTable::Entry* entry = BtlCharaTbl_GetEntry(&BtlCharaTable(), chara);
  if (entry == nullptr) return nullptr;
  return (entry->name_display.empty() ? entry->name_short : entry->name_display).c_str();
}

int32_t SelectFade(int32_t step, int32_t length, int32_t max) {
  const int32_t m = std::min(max, 255);
  if (step < 0 || step >= length) return 255;
  // Widened to 64 bits so the product cannot overflow. Step 8 of 16 with m = 255 gives 127. A
  // length of 0 has already returned 255, so the division never meets it.
  const int64_t v = static_cast<int64_t>(m) * step / length;
  return static_cast<int32_t>(std::min<int64_t>(v, m));
}

bool FillPaletteRowIndex(int32_t chara, int32_t color, int32_t out[8]) {
  const bool plain = chara < kCustomColorCharas && color < kFirstCustomColor;
  std::fill(out, out + 8, plain ? color : 0);
  return plain;
}

void BuildCustomColorRow(int32_t chara, int32_t color, const uint8_t* table, int32_t out[8]) {
  if (FillPaletteRowIndex(chara, color, out)) return;
  GetCustomColorEntry(table, chara, color - kFirstCustomColor, out);
}

}  // namespace selection
