/*
 * Turns a room's setting words into a paged list of item numbers, and each value into a cell of
 * the room-list table. Listing compares words with defaults through two tables indexed by item,
 * and paging cuts that list into sixes. The text functions first map a value to a cell number,
 * then read that cell from the setting's row. No state is kept between calls.
 */
#include "netwidgets/net_room_info.h"

#include <cstdio>

namespace netwidgets {

namespace {

// Items 0..10 show words 0..10; item 11 the 14th word and item 12 the
// 13th (the 12th is not shown).
constexpr int8_t kItemWords[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 12};
// Indexed by item, not by word: entry 11 (2) is compared with word 13 and entry 12 (1) with word
// 12. A default-built NetRoomSettings matches all thirteen.
constexpr int8_t kItemDefaults[13] = {0, 0, 0, 9, 0, 0, 0, 4, 0, 2, 2, 2, 1};
constexpr int32_t kRoomListOnOffRows[2] = {1, 7};
constexpr int32_t kRoomListLabelRow = 12;

}  // namespace

int32_t RoomInfoItemWord(int32_t item) { return item >= 0 && item < 13 ? kItemWords[item] : -1; }
int32_t RoomInfoItemDefault(int32_t item) { return item >= 0 && item < 13 ? kItemDefaults[item] : 0; }

std::vector<int32_t> RoomInfoListedItems(const NetRoomSettings& s) {
  std::vector<int32_t> items;
  for (int32_t i = 0; i < 13; ++i)
    if (s.words[static_cast<size_t>(kItemWords[i])] != kItemDefaults[i]) items.push_back(i);
  // Added even when it will not be drawn, so the list holds 1 to 14 entries and is never empty.
  items.push_back(kRoomInfoSummaryItem);
  return items;
}

bool RoomInfoSummaryShown(const NetRoomSettings& s) {
  for (int32_t i = 0; i < 13; ++i)
    if (s.words[static_cast<size_t>(kItemWords[i])] == kItemDefaults[i]) return true;
  return false;
}

int32_t RoomSettingPageCount(const NetRoomSettings& s) {
  const int32_t n = static_cast<int32_t>(RoomInfoListedItems(s).size());
  // Rounds up: 6 entries give 11 / 6 = 1 page, 7 give 12 / 6 = 2, and the full 14 give 19 / 6 = 3.
  return (n + kRoomInfoPerPage - 1) / kRoomInfoPerPage;
}

std::vector<int32_t> RoomInfoPageItems(const NetRoomSettings& s, int32_t page) {
  const std::vector<int32_t> listed = RoomInfoListedItems(s);
  std::vector<int32_t> out;
  for (size_t k = 0; k < listed.size(); ++k) {
    const int32_t place = static_cast<int32_t>(k);
    // Page 1 takes places 6 to 11; a page past the end gives an empty list.
    if (place < kRoomInfoPerPage * page) continue;
    if (place > kRoomInfoPerPage * page + kRoomInfoPerPage - 1) break;
    out.push_back(listed[k]);
  }
  return out;
}

// Choices start at cell 1, so zero-based values move up by one, while field 3's values 1 to 3
// already are cell numbers. Field 1 sends unknown values to its first choice; the other fields
// send them to cell 0.
int32_t RoomInfoCell_Field(int32_t field, int32_t v) {
  switch (field) {
    case 1: return v == 1 ? 2 : v == 2 ? 3 : 1;
    case 2: return v >= 0 && v <= 3 ? v + 1 : 0;
    case 3: return v >= 1 && v <= 3 ? v : 0;
    case 4: return v >= 0 && v <= 4 ? v + 1 : 0;
    case 5: return v >= 0 && v <= 8 ? v + 1 : 0;
    case 6:
    case 7: return v >= 0 && v <= 10 ? v + 1 : 0;
    case 8:
    case 9: return v >= 0 && v <= 9 ? v + 1 : 0;
    case 10: {
      // The file lists this setting's choices in reverse.
      static constexpr int8_t kCells[5] = {1, 5, 4, 3, 2};
      return v >= 0 && v <= 4 ? kCells[v] : 0;
    }
    default: return 0;
  }
}

int32_t RoomInfoCell_OnOff(int32_t v) { return v == 0 ? 1 : v == 1 ? 2 : 0; }
int32_t RoomInfoCell_Label(int32_t kind) { return kind >= 1 && kind <= 3 ? kind : 0; }

const char* RoomInfoText_Field(const NetworkCsvTables& tables, int32_t field, int32_t value) {
  const int32_t row = NetworkCsvTables::RoomInfoFieldRow(field);
  if (row < 0) return "";
  return tables.RoomListSettingRow(row).Get(RoomInfoCell_Field(field, value));
}

const char* RoomInfoText_OnOff(const NetworkCsvTables& tables, int32_t row, int32_t value) {
  if (row != kRoomListOnOffRows[0] && row != kRoomListOnOffRows[1]) return "";
  return tables.RoomListSettingRow(row).Get(RoomInfoCell_OnOff(value));
}

const char* RoomInfoText_Label(const NetworkCsvTables& tables, int32_t kind) {
  return tables.RoomListSettingRow(kRoomListLabelRow).Get(RoomInfoCell_Label(kind));
}

std::string RoomInfoPageText(const char* before, int32_t page, const char* middle, int32_t pages, const char* after) {
  char text[256];
  // Text beyond 255 bytes is cut off. The page is printed as passed, so a zero-based index needs 1
  // added first.
  std::snprintf(text, sizeof text, "%s%d%s%d%s", before != nullptr ? before : "", static_cast<int>(page),
                middle != nullptr ? middle : "", static_cast<int>(pages), after != nullptr ? after : "");
  return text;
}

}  // namespace netwidgets
