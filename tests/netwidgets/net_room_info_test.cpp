/*
 * Checks how a room's settings become the lines, pages and cell texts of its information window,
 * without fonts or a graphics device. The first test builds settings that differ from their
 * defaults and follows them through listing, paging and the page caption. The second maps raw
 * setting values to table columns, then reads texts through those columns from a small in-memory
 * table.
 */
#include "netwidgets/net_room_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace netwidgets {
namespace {

NetRoomSettings Changed(std::vector<int32_t> items) {
  NetRoomSettings s;
  // One above its default makes a setting count as changed, whatever that default is.
  for (int32_t item : items) s.words[static_cast<size_t>(RoomInfoItemWord(item))] = RoomInfoItemDefault(item) + 1;
  return s;
}

TEST(RoomInfo, PagesOfSixChangedSettings) {
  struct Case {
    std::vector<int32_t> changed;
    int32_t pages;
    std::vector<std::vector<int32_t>> pageItems;
    // False only in the case where items 0 to 12 are all changed; entry 13 is listed even then, so
    // 14 entries fill pages of 6, 6 and 2.
    bool summary;
  } cases[] = {
      {{}, 1, {{13}}, true},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 3, {{0, 1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11}, {12, 13}}, false},
      {{0, 1, 2, 3, 4, 5}, 2, {{0, 1, 2, 3, 4, 5}, {13}}, true},
      {{3, 11, 12}, 1, {{3, 11, 12, 13}}, true},
  };
  for (const Case& c : cases) {
    const NetRoomSettings s = Changed(c.changed);
    EXPECT_EQ(RoomSettingPageCount(s), c.pages) << c.changed.size();
    EXPECT_EQ(RoomInfoSummaryShown(s), c.summary) << c.changed.size();
    for (size_t p = 0; p < c.pageItems.size(); ++p)
      EXPECT_EQ(RoomInfoPageItems(s, static_cast<int32_t>(p)), c.pageItems[p]) << c.changed.size() << " page " << p;
  }
  // The 12th word is not a setting the window shows.
  NetRoomSettings s;
  s.words[11] = 5;
  EXPECT_EQ(RoomInfoListedItems(s), std::vector<int32_t>{13});
  EXPECT_EQ(RoomInfoPageText("Page ", 1, " of ", 3, ""), "Page 1 of 3");
}

TEST(RoomInfo, SettingValuesFindTheirCells) {
  struct Case {
    // Field 10 runs backwards: values 1 and 4 give cells 5 and 2, while 0 gives 1 and the
    // out-of-range 5 gives 0.
    int32_t field, value, cell;
  } cases[] = {
      {10, 1, 5}, {10, 4, 2}, {10, 0, 1}, {10, 5, 0}, {3, 0, 0}, {3, 2, 2}, {2, 0, 1}, {2, 4, 0},
      {1, 1, 2},  {1, 7, 1},  {5, 8, 9},  {9, 9, 10}, {6, 11, 0}, {0, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RoomInfoCell_Field(c.field, c.value), c.cell) << c.field << "," << c.value;
  EXPECT_EQ(RoomInfoCell_OnOff(1), 2);
  EXPECT_EQ(RoomInfoCell_OnOff(2), 0);
  EXPECT_EQ(RoomInfoCell_Label(3), 3);
  EXPECT_EQ(RoomInfoCell_Label(4), 0);
  NetworkCsvTables tables;
  // Column 0 holds the row's label, so cell 5 of the last row is c5.
  const std::string a =
      "Mode,Any,Ranked\r\nOn off,Off,On\r\nTen,c1,c2,c3,c4,c5\r\n";
  tables.roomListSetting.LoadFromImage(a.data(), a.size());
  EXPECT_STREQ(RoomInfoText_Field10(tables, 1), "c5");
  EXPECT_STREQ(RoomInfoText_Field10(tables, 4), "c2");
  EXPECT_STREQ(RoomInfoText_OnOff(tables, 1, 1), "On");
  EXPECT_STREQ(RoomInfoText_Field(tables, 1, 2), "") << "a missing cell is empty, never null";
}

}  // namespace
}  // namespace netwidgets
