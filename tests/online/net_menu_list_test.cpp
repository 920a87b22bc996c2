// The network menus' paged setting list and the panel it is drawn in: page
// turning by the tab row and the shoulder buttons (wrapping both ways),
// value stepping with its hold rule, decide on a disabled row, cancel, the
// automatic decide, and the panel's placement, fade and row drawing gate.
#include <gtest/gtest.h>

#include <vector>

#include "netmenu/net_menu_list.h"
#include "netmenu/net_menu_panel.h"

namespace netmenu {
namespace {

struct ListHeardSounds final : netwidgets::MenuSounds {
  void PlayNormal(int32_t element) override { heard.push_back(element); }
  std::vector<int32_t> heard;
};

MenuListInput Dir(uint8_t d) {
  MenuListInput in;
  in.direction = d;
  return in;
}

constexpr const char* kValues[3] = {"one", "two", "three"};

// Two pages: page 0 three rows (the middle one disabled), page 1 one row.
void TwoPages(CMenuList* list) {
  list->ClearRows();
  list->AddRow("first", kValues, nullptr, 3, 0, 0, true);
  list->AddRow("off", nullptr, nullptr, 0, 0, 0, false);
  list->AddRow("third", kValues, nullptr, 3, 2, 0, true);
  list->AddPage();
  list->AddRow("alone", kValues, nullptr, 3, 1, 0, true);
}

// Opens on page 0 with the cursor on its first row.
void OpenAt(CMenuList* list, CMenuCursorPanel* panel) {
  list->cursor().SetRow(0);
  list->Open(CMenuList::kLayoutTop, panel, 3, "Title", 100);
}

TEST(NetMenuList, TheShoulderButtonsTurnPagesBothWaysWithWrap) {
  ListHeardSounds sounds;
  CMenuCursorPanel panel(MenuPanelLook{});
  CMenuList list(sounds);
  TwoPages(&list);
  list.AddPage();
  list.AddRow("page three", nullptr, nullptr, 0, 0, 0, true);
  OpenAt(&list, &panel);
  struct Step {
    bool back;
    int32_t page;
  };
  // Back from the first goes to the last; forward from the last to the first.
  for (const Step& s : {Step{true, 2}, Step{true, 1}, Step{false, 2}, Step{false, 0}, Step{false, 1}}) {
    MenuListInput in;
    (s.back ? in.page_back : in.page_forward) = true;
    list.Update(in);
    EXPECT_EQ(list.page(), s.page) << (s.back ? "back" : "forward");
    list.Update(MenuListInput{});
  }
  EXPECT_EQ(list.state(), CMenuList::kTakingInput);
}

TEST(NetMenuList, LeftAndRightOnTheTabRowTurnOnePagePerPress) {
  ListHeardSounds sounds;
  CMenuCursorPanel panel(MenuPanelLook{});
  CMenuList list(sounds);
  TwoPages(&list);
  OpenAt(&list, &panel);
  // Up from the first row wraps onto the tab row (the last item).
  list.Update(Dir(8));
  list.Update(Dir(0));
  ASSERT_TRUE(list.OnTabRow());
  ASSERT_EQ(list.Selected(), 3);
  // Held right turns once and keeps the cursor on the new page's tab row.
  for (int i = 0; i < 40; ++i) list.Update(Dir(6));
  EXPECT_EQ(list.page(), 1);
  EXPECT_TRUE(list.OnTabRow());
  EXPECT_EQ(list.Selected(), 1);
  list.Update(Dir(0));
  list.Update(Dir(6));
  EXPECT_EQ(list.page(), 0) << "a fresh press turns again, wrapping";
  EXPECT_TRUE(list.OnTabRow());
}

TEST(NetMenuList, ASinglePageHasNoTabRowAndLeftRightStepValues) {
  ListHeardSounds sounds;
  CMenuCursorPanel panel(MenuPanelLook{});
  CMenuList list(sounds);
  list.ClearRows();
  list.AddRow("first", kValues, nullptr, 3, 0, 0, true);
  OpenAt(&list, &panel);
  list.Update(Dir(6));
  EXPECT_EQ(list.page(), 0);
  EXPECT_FALSE(list.OnTabRow());
  EXPECT_EQ(list.Row(0, 0)->value, 1);
  list.Update(Dir(8));
  EXPECT_EQ(list.Selected(), 0) << "one item: the cursor stays";
}

// Holding right on the last value stays there; a fresh press wraps to the
// first. The hold moves on frames 1, 24, 28, ...
TEST(NetMenuList, HoldingRightStopsAtTheLastValueAFreshPressWraps) {
  ListHeardSounds sounds;
  CMenuCursorPanel panel(MenuPanelLook{});
  CMenuList list(sounds);
  list.ClearRows();
  constexpr const char* kFive[5] = {"a", "b", "c", "d", "e"};
  list.AddRow("row", kFive, nullptr, 5, 0, 0, true);
  OpenAt(&list, &panel);
  std::vector<int32_t> moved_on;
  int32_t last = 0;
  for (int frame = 1; frame <= 60; ++frame) {
    list.Update(Dir(6));
    if (list.Row(0, 0)->value != last) moved_on.push_back(frame);
    last = list.Row(0, 0)->value;
  }
  EXPECT_EQ(moved_on, (std::vector<int32_t>{1, 24, 28, 32})) << "then held on the last";
  EXPECT_EQ(list.Row(0, 0)->value, 4);
  list.Update(Dir(5));
  list.Update(Dir(6));
  EXPECT_EQ(list.Row(0, 0)->value, 0);
  // Left at the first value wraps to the last on a fresh press as well.
  list.Update(Dir(0));
  list.Update(Dir(4));
  EXPECT_EQ(list.Row(0, 0)->value, 4);
}

TEST(NetMenuList, RowsThatIgnoreLeftAndRight) {
  struct Case {
    const char* name;
    int32_t count;
    bool locked;
    bool overridden;
  };
  for (const Case& c : {Case{"one value", 1, false, false}, Case{"locked", 3, true, false},
                        Case{"overridden", 3, false, true}}) {
    ListHeardSounds sounds;
    CMenuCursorPanel panel(MenuPanelLook{});
    CMenuList list(sounds);
    list.ClearRows();
    list.AddRow("row", kValues, nullptr, c.count, 0, 0, true);
    list.Row(0, 0)->locked = c.locked;
    list.Row(0, 0)->use_override = c.overridden;
    list.Row(0, 0)->override_text = "fixed";
    OpenAt(&list, &panel);
    list.Update(Dir(6));
    list.Update(Dir(0));
    list.Update(Dir(4));
    EXPECT_EQ(list.Row(0, 0)->value, 0) << c.name;
  }
}

TEST(NetMenuList, DecideOnADisabledRowIsIgnoredCancelPostsTwo) {
  ListHeardSounds sounds;
  CMenuCursorPanel panel(MenuPanelLook{});
  CMenuList list(sounds);
  TwoPages(&list);
  OpenAt(&list, &panel);
  list.Update(Dir(2));
  list.Update(Dir(0));
  ASSERT_EQ(list.Selected(), 1);
  sounds.heard.clear();
  MenuListInput decide;
  decide.decide = true;
  list.Update(decide);
  EXPECT_EQ(list.state(), CMenuList::kTakingInput);
  EXPECT_TRUE(sounds.heard.empty());
  MenuListInput cancel;
  cancel.cancel = true;
  list.Update(cancel);
  EXPECT_EQ(list.state(), CMenuList::kPosted);
  EXPECT_EQ(list.result(), CMenuList::kCancelled);
  EXPECT_EQ(sounds.heard, (std::vector<int32_t>{143}));
  EXPECT_EQ(list.Update(decide), 1) << "a posted list takes no input";
  list.Resume();
  list.Update(Dir(2));
  list.Update(decide);
  EXPECT_EQ(list.result(), CMenuList::kDecided);
  EXPECT_EQ(sounds.heard.back(), 156);
}

TEST(NetMenuList, AutoDecidePostsOnTheFirstFrameWithoutASound) {
  ListHeardSounds sounds;
  CMenuCursorPanel panel(MenuPanelLook{});
  CMenuList list(sounds);
  TwoPages(&list);
  OpenAt(&list, &panel);
  list.SetAutoDecide(true);
  sounds.heard.clear();
  MenuListInput cancel;
  cancel.cancel = true;
  list.Update(cancel);
  EXPECT_EQ(list.result(), CMenuList::kDecided);
  EXPECT_TRUE(sounds.heard.empty());
}

TEST(NetMenuList, ValueColoursAndArrows) {
  CMenuListRow row;
  row.values = {"a", "b", "c"};
  row.max_value = 2;
  row.value = row.initial_value = 0;
  EXPECT_EQ(row.ColourKind(), 0);
  EXPECT_EQ(row.ArrowState(), 2) << "at the first value only the right arrow is lit";
  row.value = 1;
  EXPECT_EQ(row.ColourKind(), 1) << "a changed value";
  EXPECT_EQ(row.ArrowState(), 3);
  row.value = 2;
  EXPECT_EQ(row.ArrowState(), 4);
  row.locked = true;
  EXPECT_EQ(row.ColourKind(), 3);
  EXPECT_EQ(row.ArrowState(), 1);
  row.highlight = 1;
  EXPECT_EQ(row.ColourKind(), 4);
  CMenuListRow plain;
  EXPECT_EQ(plain.ArrowState(), 0) << "no value text, no icon";
}

TEST(NetMenuList, TheLayoutPlacesThePanel) {
  ListHeardSounds sounds;
  CMenuCursorPanel panel(MenuPanelLook{});
  CMenuList list(sounds);
  TwoPages(&list);
  list.Open(CMenuList::kLayoutSide, &panel, 3, nullptr, 100);
  // Side window: x 818 moved 28 right, y from the shown rows (3 + tab row).
  EXPECT_EQ(panel.x(), 818 + 28);
  EXPECT_EQ(panel.y(), 424 - (4 * 40 + 156) / 2);
  EXPECT_EQ(panel.user_value(), 2);
  EXPECT_FLOAT_EQ(panel.scale(), 0.5f);
  list.ClearRows();
  list.AddRow("no values", nullptr, nullptr, 0, 0, 0, true);
  list.Open(CMenuList::kLayoutTall, &panel, 3, nullptr, 100);
  EXPECT_EQ(panel.x(), 640);
  EXPECT_EQ(panel.y(), 4);
  EXPECT_FLOAT_EQ(panel.scale(), 0.65f);
  EXPECT_EQ(list.VisibleRows(), 15);
}

// The row list's eleven slots: pinned rows first, the rest scrolled under
// them; the bar only past eleven rows, a pinned row's 44 pixels shorter.
TEST(NetMenuList, TheRowListKeepsItsPinnedRowsInPlaceWhileTheRestScroll) {
  struct Case {
    const char* what;
    int32_t rows, pinned, scroll;
    std::vector<int32_t> slots;
    std::vector<int32_t> top_rows;
    int32_t bar_length;  // 0: no bar
    int32_t bar_visible, bar_total;
  };
  const std::vector<int32_t> first_eleven = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, -1, -1, -1, -1};
  const Case cases[] = {
      {"the create menu opened", 16, 1, 0, first_eleven, {0}, 420, 10, 15},
      {"scrolled to its last row", 16, 1, 5, {0, -1, -1, -1, -1, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0}, 420, 10, 15},
      {"scrolled by one", 16, 1, 1, {0, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, -1, -1, -1}, {0}, 420, 10, 15},
      {"nothing pinned", 16, 0, 0, first_eleven, {0}, 464, 11, 16},
      {"nothing pinned, scrolled", 16, 0, 3, {-1, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, -1}, {}, 464, 11, 16},
      {"two pinned", 14, 2, 3, {0, 1, -1, -1, -1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1}, 376, 9, 12},
      {"a short page", 5, 1, 0, {0, 1, 2, 3, 4}, {0}, 0, 0, 0},
      {"eleven rows fill the slots", 11, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0}, 0, 0, 0},
      {"no rows", 0, 1, 0, {}, {}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const RowListLayout layout = LayOutRowList(c.rows, c.pinned, c.scroll);
    EXPECT_EQ(layout.slot, c.slots) << c.what;
    std::vector<int32_t> top;
    for (size_t k = 0; k < layout.top.size(); ++k)
      if (layout.top[k]) top.push_back(static_cast<int32_t>(k));
    EXPECT_EQ(top, c.top_rows) << c.what;
    EXPECT_EQ(layout.bar, c.bar_length != 0) << c.what;
    if (c.bar_length == 0) continue;
    EXPECT_EQ(layout.bar_length, c.bar_length) << c.what;
    EXPECT_EQ(layout.bar_first, c.scroll) << c.what;
    EXPECT_EQ(layout.bar_visible, c.bar_visible) << c.what;
    EXPECT_EQ(layout.bar_total, c.bar_total) << c.what;
  }
}

// Walked down to the end, wrapped and walked back up, the cursor always
// stands in the slot of the row it selects, and the pinned row never moves.
TEST(NetMenuList, TheRowListsCursorNeverStandsOnARowThePinnedOneCovers) {
  ListHeardSounds sounds;
  CMenuCursorPanel panel(MenuPanelLook{});
  CMenuList list(sounds);
  list.ClearRows();
  for (int32_t i = 0; i < 16; ++i) list.AddRow("row", kValues, nullptr, 3, 0, 0, true);
  list.SetRowListCursor(0, 1);
  list.Open(CMenuList::kLayoutTop, &panel, 3, "Title", 100);
  EXPECT_EQ(list.VisibleRows(), 11);
  std::vector<int32_t> selected;
  const auto press = [&](uint8_t d) {
    list.Update(Dir(d));
    list.Update(Dir(0));
    const RowListLayout layout = LayOutRowList(16, 1, list.cursor().scroll);
    EXPECT_EQ(layout.slot[static_cast<size_t>(list.Selected())], list.cursor().row) << "row " << list.Selected();
    EXPECT_EQ(layout.slot[0], 0);
    selected.push_back(list.Selected());
  };
  for (int32_t i = 0; i < 16; ++i) press(2);
  for (int32_t i = 0; i < 17; ++i) press(8);
  std::vector<int32_t> expected;
  for (int32_t k = 1; k < 16; ++k) expected.push_back(k);
  expected.push_back(0);  // down from the last row wraps to the first
  for (int32_t k = 15; k >= 0; --k) expected.push_back(k);  // up from the first to the last, then back up
  expected.push_back(15);
  EXPECT_EQ(selected, expected);
}

// A kind 1 panel without the narrow flag sits 28 pixels right of the x it
// is given and its cursor 34 pixels left of that; with the flag 16.
TEST(NetMenuPanel, ASideColumnPanelShiftsItselfAndItsCursor) {
  struct Case {
    int32_t kind;
    bool narrow;
    int32_t x;
    int32_t cursor_x;
    bool wide;
    int32_t extra;
  };
  for (const Case& c : {Case{1, false, 528, 494, true, -58}, Case{1, true, 516, 482, true, -40},
                        Case{0, false, 500, 498, false, 0}, Case{2, true, 500, 498, true, 0}}) {
    CMenuCursorPanel panel(MenuPanelLook{});
    panel.Setup(c.kind, 500, 100, 0, 50, 1.0f, 1, c.narrow);
    panel.SetCursorRow(2);
    panel.UpdateCursor();
    EXPECT_EQ(panel.x(), c.x) << c.kind << c.narrow;
    EXPECT_EQ(panel.cursor().x, c.cursor_x) << c.kind << c.narrow;
    EXPECT_EQ(panel.cursor().y, 100 + 2 * 40 + 73);
    EXPECT_EQ(panel.cursor().priority, 52);
    EXPECT_EQ(panel.wide(), c.wide);
    EXPECT_EQ(panel.window_extra_width(), c.extra);
    EXPECT_EQ(panel.Width(), c.wide ? 880 : 840);
  }
  EXPECT_EQ(MenuPanelWidth(false, 9), 432);
  EXPECT_EQ(MenuPanelWidth(true, 9), 472);
}

// Rows wait for the fade: during the fade in nothing of a row is drawn;
// once settled the value layout places label, arrows and value.
TEST(NetMenuPanel, RowsAreDrawnOnlyOnceTheFadeHasSettled) {
  CMenuCursorPanel panel(MenuPanelLook{});
  panel.Setup(0, 640, 76, 0, 50, 1.0f, 1, false);
  MenuPanelRow row;
  row.row = 1;
  row.label = "Rule";
  row.value = "On";
  row.arrow_state = 2;
  int frames = 0;
  while (panel.state() == CMenuCursorPanel::kOpening && frames < 100) {
    EXPECT_FALSE(panel.DrawRow(row).drawn) << frames;
    panel.Update();
    ++frames;
  }
  EXPECT_EQ(panel.state(), CMenuCursorPanel::kShown);
  // Ten steps of 0.1 (the float sum reaches 1 on the tenth or eleventh).
  EXPECT_GE(frames, 10);
  EXPECT_LE(frames, 11);
  const MenuPanelRowLayout at = panel.DrawRow(row);
  ASSERT_TRUE(at.drawn);
  EXPECT_TRUE(at.value_layout);
  const int32_t left = 640 - 840 / 2;
  EXPECT_EQ(at.label_x, left + 55);
  EXPECT_EQ(at.left_arrow_x, left + 475);
  EXPECT_EQ(at.right_arrow_x, left + 715);
  EXPECT_EQ(at.text_y, 76 + 40 + 62);
  EXPECT_EQ(at.left_arrow_colour, kMenuPanelGreyArrow);
  EXPECT_EQ(at.right_arrow_colour, 0xFFFFFFFFu);
  // State 1: both arrows grey; state 0: none.
  row.arrow_state = 1;
  EXPECT_EQ(panel.DrawRow(row).right_arrow_colour, kMenuPanelGreyArrow);
  row.arrow_state = 0;
  EXPECT_FALSE(panel.DrawRow(row).arrows);
  // Closing fades out; the rows wait again.
  panel.Close();
  panel.Update();
  EXPECT_FALSE(panel.DrawRow(row).drawn);
  for (int i = 0; i < 20; ++i) panel.Update();
  EXPECT_EQ(panel.state(), CMenuCursorPanel::kClosed);
}

}  // namespace
}  // namespace netmenu
