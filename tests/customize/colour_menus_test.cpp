// The colour menus' rules without a window: the default colour grid's
// cursor over a display order, the picker's box view following the cursor
// with its scroll, and the default colour stored in the profile.
#include <gtest/gtest.h>

#include <vector>

#include "customize/colour_menus.h"
#include "save/player_result.h"
#include "save/sys_save_data.h"
#include "scene/box_list.h"

using namespace customize;

namespace {

// 27 characters: rows 0 and 1 full, seven cells on row 2.
std::vector<int32_t> TwentySeven() {
  std::vector<int32_t> order;
  for (int32_t i = 0; i < 27; ++i) order.push_back(i);
  return order;
}

TEST(DefaultColourGrid, TheCursorWrapsAndStepsPastCellsOutsideTheList) {
  struct Case {
    int32_t column, row, dir;
    int32_t want_column, want_row;
    const char* why;
  };
  const Case cases[] = {
      {8, 1, 2, 8, 0, "down onto cell 28, outside: row 0"},
      {0, 2, 4, 6, 2, "left wraps to column 9 and steps back to the last filled cell"},
      {8, 0, 8, 8, 1, "up wraps to row 2, empty there: the lowest filled row"},
      {6, 2, 6, 0, 2, "right past the last cell: column 0"},
      {9, 1, 6, 0, 1, "right wraps on a full row"},
      {3, 2, 2, 3, 0, "down from the last row wraps"},
  };
  const std::vector<int32_t> order = TwentySeven();
  for (const Case& c : cases) {
    int32_t column = c.column, row = c.row, chara = -1;
    EXPECT_TRUE(DefaultGrid_Move(c.dir, order, &column, &row, &chara)) << c.why;
    EXPECT_EQ(column, c.want_column) << c.why;
    EXPECT_EQ(row, c.want_row) << c.why;
    EXPECT_EQ(chara, 10 * c.want_row + c.want_column) << c.why;
  }
}

TEST(DefaultColourGrid, ACellOutsideTheColourListsOrAnEmptyListKeepsTheCursor) {
  // Character 45 has no base-colour list: its cell cannot be entered.
  const std::vector<int32_t> order = {0, 45, 2};
  int32_t column = 0, row = 0, chara = 0;
  EXPECT_FALSE(DefaultGrid_Move(6, order, &column, &row, &chara));
  EXPECT_EQ(column, 0);
  EXPECT_EQ(chara, 0);
  const std::vector<int32_t> none;
  EXPECT_FALSE(DefaultGrid_Move(2, none, &column, &row, &chara));
  EXPECT_EQ(row, 0);
}

TEST(DefaultColourPicker, TheViewScrollsTheCurrentBoxIntoItsBand) {
  std::vector<int32_t> colours;
  for (int32_t c = 0; c < kMenuColourCount; ++c) colours.push_back(c);
  scene::CBoxList boxes;
  LayOutColourBoxes(&boxes, colours);
  CCustomizeBoxView view;
  view.Bind(&boxes, BoxViewLayout{});
  view.Init();
  boxes.SetSelected(44);  // a default colour of 44
  std::vector<int32_t> shown;
  for (int32_t i = 0; i < 10; ++i) view.Step([&](int32_t value) { shown.push_back(value); });
  const scene::BoxListEntry& box = *boxes.GetEntry(44);
  EXPECT_EQ(box.x, 424);
  EXPECT_EQ(box.y, 1360);
  EXPECT_EQ(view.ScrollX(), 0);
  EXPECT_EQ(view.ScrollY(), 1104);
  EXPECT_EQ(view.ScreenX(box), 510);
  EXPECT_EQ(view.ScreenY(box), 354);
  EXPECT_EQ(shown, std::vector<int32_t>{44}) << "the preview takes the colour once";
  // A move starts a four-frame slide: input waits for its end.
  boxes.MoveSelection(scene::CBoxList::kUp);
  view.Step([&](int32_t value) { shown.push_back(value); });
  EXPECT_EQ(shown.back(), 39);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(view.Sliding()) << i;
    view.Step([](int32_t) {});
  }
  EXPECT_FALSE(view.Sliding());
  // Back to the first colour: the scroll returns to the top.
  boxes.SetSelected(0);
  for (int32_t i = 0; i < 5; ++i) view.Step([](int32_t) {});
  EXPECT_EQ(view.ScrollY(), 0);
}

TEST(DefaultColour, StoredInTheProfileAndSavedOnlyWhenItChanges) {
  namespace sd = save::sysdata;
  sd::Reset();
  CPlayerResult& p = PlayerResult_GetLocal();
  const uint8_t kept = p.CharaByte(2, 5);
  SetCharaDefaultColor(5, 0);
  sd::Flow().save_pending = 0;
  SetCharaDefaultColor(5, 0);
  EXPECT_EQ(sd::Flow().save_pending, 0) << "the colour it already had";
  SetCharaDefaultColor(5, 44);
  EXPECT_EQ(sd::Flow().save_pending, 1);
  EXPECT_EQ(CharaDefaultColor(5), 44);
  sd::Flow().save_pending = 0;
  SetCharaDefaultColor(5, 47);   // not offered
  SetCharaDefaultColor(40, 3);   // no base-colour list
  EXPECT_EQ(sd::Flow().save_pending, 0);
  EXPECT_EQ(CharaDefaultColor(5), 44);
  p.SetCharaByte(2, 5, 200);
  EXPECT_EQ(CharaDefaultColor(5), 0) << "a damaged byte reads as the first colour";
  p.SetCharaByte(2, 5, kept);
}

}  // namespace
