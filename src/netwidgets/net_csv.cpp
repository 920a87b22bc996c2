/*
 * Loads small CSV files and serves their cells as text by row and index. Load or LoadFromImage
 * releases the old content, parses the new and calls Fill, which points the lists at cells held by
 * the file's table. Getters translate a menu's item number to a row and answer "" for whatever is
 * absent. Text pointers handed out are good only until that file is released or loaded again.
 */
#include "netwidgets/net_csv.h"

#include <utility>

#include "core/game_file.h"

namespace netwidgets {

const char* NetworkCsvTextList::Get(int32_t i) const {
  if (i < 0 || i >= kCsvTextSlots || !slots[static_cast<size_t>(i)]) return "";
  return slots[static_cast<size_t>(i)];
}

void LoadCsvRowCells(NetworkCsvTextList* list, const core::CCsvTable& table, uint32_t row, int32_t count) {
  // Clearing first empties the slots from count upwards, which the loop does not reach.
  list->Clear();
  if (count > kCsvTextSlots) count = kCsvTextSlots;
  // GetCell answers null for a missing or blank row and for a missing or
  // empty cell: exactly the slots that stay empty.
  for (int32_t i = 0; i < count; ++i) list->slots[static_cast<size_t>(i)] = table.GetCell(static_cast<uint32_t>(i), row);
}

void LoadCsvFirstCells(NetworkCsvTextList* list, const core::CCsvTable& table, int32_t count) {
  list->Clear();
  if (count > kCsvTextSlots) count = kCsvTextSlots;
  for (int32_t i = 0; i < count; ++i) list->slots[static_cast<size_t>(i)] = table.GetCell(0, static_cast<uint32_t>(i));
}

NetworkCsvRowFile::NetworkCsvRowFile(Layout layout) : layout_(std::move(layout)) {
  // A positive first_cells decides the form: one list in all, with row_cells ignored. Otherwise
  // there is a list per row, so list index and file row agree.
  lists_.resize(layout_.first_cells > 0 ? 1 : layout_.row_cells.size());
}

void NetworkCsvRowFile::Release() {
  // The lists are emptied before the table is released, because their slots point into its cells.
  for (NetworkCsvTextList& list : lists_) list.Clear();
  file_.table.Release();
  file_.loaded = false;
}

void NetworkCsvRowFile::Fill() {
  if (layout_.first_cells > 0) {
    LoadCsvFirstCells(&lists_[0], file_.table, layout_.first_cells);
    return;
  }
  for (size_t row = 0; row < lists_.size(); ++row) {
    // A count of 0 marks a row that is not read; its list stays empty but keeps its place, so
    // later rows keep their numbers.
    if (layout_.row_cells[row] > 0)
      LoadCsvRowCells(&lists_[row], file_.table, static_cast<uint32_t>(row), layout_.row_cells[row]);
  }
}

bool NetworkCsvRowFile::Load() {
  Release();
  std::vector<uint8_t> image;
  // The game-file layer names a file it cannot read (missing, short, not
  // text); the lists then stay empty.
  if (!core::ReadGameFileWhole(layout_.path, &image)) return false;
  LoadFromImage(reinterpret_cast<const char*>(image.data()), image.size());
  return true;
}

void NetworkCsvRowFile::LoadFromImage(const char* text, size_t size) {
  Release();
  // An image too large for the parser's 32-bit size leaves the file released and not loaded.
  if (size > UINT32_MAX) return;
  file_.table.Parse(text, static_cast<uint32_t>(size));
  file_.loaded = true;
  Fill();
}

const NetworkCsvTextList& NetworkCsvRowFile::Row(int32_t row) const {
  // The negative test comes first, as the cast would turn -1 into a huge index.
  if (row < 0 || static_cast<size_t>(row) >= lists_.size()) return empty_;
  return lists_[static_cast<size_t>(row)];
}

// Table A: 13 rows. Table B: 17 rows. Table C: rows 0..8 and 10 (row 9 is
// not read). Table D: rows 0..6 and 8 (row 7 is not read).
NetworkCsvTables::NetworkCsvTables()
    : roomListSetting({kRoomListSettingCsv, {9, 3, 6, 11, 11, 12, 12, 3, 10, 6, 4, 5, 4}, 0}),
      battle({kBattleCsv, {}, 9}),
      createMenuInfo({kCreateMenuInfoCsv, {2, 2, 2, 8, 3, 9, 6, 11, 11, 6, 12, 4, 12, 4, 5, 3, 10}, 0}),
      rootMenuInfo({kRootMenuInfoCsv, {}, 3}),
      searchMenuInfo({kSearchMenuInfoCsv, {2, 3, 2, 5, 6, 6, 11, 11, 5, 0, 5}, 0}),
      rankSearchModeInfo({kRankSearchModeInfoCsv, {}, 3}),
      rankSettingMenuInfo({kRankSettingMenuInfoCsv, {2, 4, 3, 8, 8, 6, 3, 0, 3}, 0}) {}

int32_t NetworkCsvTables::RoomInfoFieldRow(int32_t field) {
  // Indexed by field, with slot 0 unused: field 5 gives row 8 and field 6 gives row 6, stepping
  // over row 7.
  static constexpr int8_t kRows[11] = {-1, 0, 11, 10, 9, 8, 6, 5, 4, 3, 2};
  return field >= 1 && field <= 10 ? kRows[field] : -1;
}

const char* NetworkCsvTables::GetCreateMenuInfoText(int32_t kind, int32_t choice) const {
  if (kind < 0 || kind > 15) return "";
  // Kind 4 reads row 4, while kind 5 reads row 6.
  return createMenuInfo.Row(kind <= 4 ? kind : kind + 1).Get(choice);
}

const char* NetworkCsvTables::GetSearchMenuInfoText(int32_t kind, int32_t choice) const {
  if (kind < 0 || kind > 9) return "";
  return searchMenuInfo.Row(kind <= 8 ? kind : 10).Get(choice);
}

const char* NetworkCsvTables::GetRankSettingMenuInfoText(int32_t kind, int32_t choice) const {
  if (kind < 0 || kind > 7) return "";
  return rankSettingMenuInfo.Row(kind <= 6 ? kind : 8).Get(choice);
}

void NetworkCsvTables::LoadAll() {
  // The results are not looked at, so one unreadable file does not keep the others from loading.
  LoadRoomListSettingCsv();
  LoadBattleCsv();
  LoadCreateMenuInfoCsv();
  LoadRootMenuInfoCsv();
  LoadSearchMenuInfoCsv();
  LoadRankSearchModeInfoCsv();
  LoadRankSettingMenuInfoCsv();
}

void NetworkCsvTables::ReleaseAll() {
  ReleaseRoomListSettingCsv();
  ReleaseBattleCsv();
  ReleaseCreateMenuInfoCsv();
  ReleaseRootMenuInfoCsv();
  ReleaseSearchMenuInfoCsv();
  ReleaseRankSearchModeInfoCsv();
  ReleaseRankSettingMenuInfoCsv();
}

}  // namespace netwidgets
