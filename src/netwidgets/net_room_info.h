// What a room's information window lists (namespace netwidgets): the
// room's settings that differ from their defaults, six a page, after them
// a summary line (drawn only when some setting is at its default), and
// the texts of each setting's value from the room-list setting table
// (cell 0 a setting's name, the following cells its choices).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "netwidgets/net_csv.h"

namespace netwidgets {

inline constexpr int32_t kRoomSettingWords = 14;
inline constexpr int32_t kRoomInfoItems = 14;
inline constexpr int32_t kRoomInfoSummaryItem = 13;
inline constexpr int32_t kRoomInfoPerPage = 6;

// The room's setting words in the order the room detail record holds them.
struct NetRoomSettings {
  std::array<int32_t, kRoomSettingWords> words{0, 0, 0, 9, 0, 0, 0, 4, 0, 2, 2, 0, 1, 2};
};

// The word item 0..12 shows and its default.
int32_t RoomInfoItemWord(int32_t item);
int32_t RoomInfoItemDefault(int32_t item);
// Items 0..13 that are listed (changed settings, then the summary line).
std::vector<int32_t> RoomInfoListedItems(const NetRoomSettings& settings);
// Whether the summary line draws: some item 0..12 at its default.
bool RoomInfoSummaryShown(const NetRoomSettings& settings);
// Pages of six listed items, rounded up (1 at least).
int32_t RoomSettingPageCount(const NetRoomSettings& settings);
// The listed items of page p (0-based).
std::vector<int32_t> RoomInfoPageItems(const NetRoomSettings& settings, int32_t page);

// The cell of a value for fields 1..10 of the room information (field 1's
// list is row 0 of the room-list settings; see RoomInfoFieldRow), the
// on/off rows and the room setting label; out of range: the getters' rule.
int32_t RoomInfoCell_Field(int32_t field, int32_t value);
int32_t RoomInfoCell_OnOff(int32_t value);
int32_t RoomInfoCell_Label(int32_t kind);
// The texts ("" when missing).
const char* RoomInfoText_Field(const NetworkCsvTables& tables, int32_t field, int32_t value);
const char* RoomInfoText_OnOff(const NetworkCsvTables& tables, int32_t row, int32_t value);
const char* RoomInfoText_Label(const NetworkCsvTables& tables, int32_t kind);
inline const char* RoomInfoText_Field10(const NetworkCsvTables& tables, int32_t value) {
  return RoomInfoText_Field(tables, 10, value);
}
// "page p of n" from three text pieces around the numbers.
std::string RoomInfoPageText(const char* before, int32_t page, const char* middle, int32_t pages, const char* after);

}  // namespace netwidgets
