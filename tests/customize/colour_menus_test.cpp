// The colour menus' rules without a window: the default colour grid's
// cursor over a display order, the picker's box view following the cursor
// with its scroll, and the default colour stored in the profile; the custom
// colour editor over the demo data, and the palette preview of a fighter of
// two members.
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
  const uint8_t kept = p.FavouriteColour(5);
  const uint8_t survival_kept = p.CharaByte(2, 5);
  SetCharaDefaultColor(5, 0);
  sd::ClearSavePending();
  SetCharaDefaultColor(5, 0);
  EXPECT_EQ(sd::SavePending(), 0) << "the colour it already had";
  SetCharaDefaultColor(5, 44);
  EXPECT_EQ(sd::SavePending(), 1);
  EXPECT_EQ(CharaDefaultColor(5), 44);
  sd::ClearSavePending();
  SetCharaDefaultColor(5, 47);   // not offered
  SetCharaDefaultColor(40, 3);   // no base-colour list
  EXPECT_EQ(sd::SavePending(), 0);
  EXPECT_EQ(CharaDefaultColor(5), 44);
  // A survival run marks the character played in its own byte set; the colour
  // must not follow it.
  p.SetCharaByte(2, 5, 1);
  EXPECT_EQ(CharaDefaultColor(5), 44) << "a played mark is not a colour";
  p.SetCharaByte(2, 5, survival_kept);
  p.SetFavouriteColour(5, 200);
  EXPECT_EQ(CharaDefaultColor(5), 0) << "a damaged byte reads as the first colour";
  p.SetFavouriteColour(5, kept);
}

}  // namespace

// ---- the custom colour editor, driven by pad 0 over the demo data ----

#include <chrono>
#include <memory>
#include <thread>

#include "audio/sound_call_log.h"
#include "battle/data/chara_table.h"
#include "core/game_file.h"
#include "customize/custom_colour_menu.h"
#include "customize/customize_menu.h"
#include "input/pad_input.h"
#include "save/custom_color.h"
#include "scene/color_fade.h"
#include "select/color_edit.h"
#include "support/sys_data.h"

namespace {

namespace sd = save::sysdata;

class ColourEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    core::SetDataRoot(GAME_DATA_ROOT);
    battle::BtlCharaTbl_Init();
    input::ResetPadInputState();
    sd::Reset();
    scene::ScreenFade_Stop();
    save::CustomColor_ResetAll();
    log_ = std::make_unique<audio::SoundCallLog>();
    menu_ = CreateCustomizeMenu(kMenuColorCSel, test_support::TestSysData());
    ASSERT_NE(menu_, nullptr);
    menu_->Init();
    ASSERT_TRUE(menu_->IsLoaded());
  }
  void TearDown() override {
    menu_.reset();
    input::ClearScriptedPads();
    input::ResetPadInputState();
    scene::ScreenFade_Stop();
    log_.reset();
    core::SetDataRoot(".");
  }
  // One frame as the scene runs it, with pad 0 holding dir and buttons.
  int32_t Frame(int32_t dir = 5, uint32_t buttons = 0) {
    input::SetScriptedPad(0, dir, buttons);
    input::UpdatePadInputsStep(1);
    const int32_t r = menu_->Update();
    menu_->Draw(0xFFFFFFFFu, 4);
    scene::UpdateColorFade();
    return r;
  }
  // A press and enough still frames for the cursor's slide.
  int32_t Press(int32_t dir, uint32_t buttons = 0) {
    const int32_t r = Frame(dir, buttons);
    for (int i = 0; i < 4; ++i) Frame();
    return r;
  }
  static uint32_t Button(int32_t b) { return 1u << b; }
  // Still frames until the editor shows `state`, faded in, with its preview
  // ready.
  bool SettleIn(uint32_t state) {
    for (int i = 0; i < 3000; ++i) {
      Frame();
      if (ColourEdit_View().state == state && !selection::ColorEdit().IsBusy() && !scene::IsColorFadeActive()) {
        Frame();  // the part list's first ready frame fills its swatches
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  int32_t Sounds(int32_t se) const {
    int32_t n = 0;
    for (int32_t e : log_->Elements(audio::SoundCall::kStartAtOnce)) n += e == se ? 1 : 0;
    return n;
  }

  std::unique_ptr<CCustomizeMenuBase> menu_;
  std::unique_ptr<audio::SoundCallLog> log_;
};

// Thirteen characters: a full first row and three in the second. Left and
// right move over a row's filled cells; a vertical move onto an empty cell
// takes the column's lowest filled row going up, the top one going down.
TEST(ColourEditorGrid, RowsAreAsWideAsTheirCharactersAndEmptyCellsAreSteppedPast) {
  std::vector<int32_t> order;
  for (int32_t i = 0; i < 13; ++i) order.push_back(100 + i);
  const ColourEditGrid g = ColourEditGrid_Lay(order);
  EXPECT_EQ(g.chara[2][1], 112);
  EXPECT_EQ(g.chara[3][1], -1);
  EXPECT_EQ(ColourEditGrid_RowWidth(g, 0), 10);
  EXPECT_EQ(ColourEditGrid_RowWidth(g, 1), 3);
  EXPECT_EQ(ColourEditGrid_RowWidth(g, 2), 0);
  EXPECT_EQ(ColourEditGrid_RowWidth(ColourEditGrid_Lay(std::vector<int32_t>(40, 1)), 2), 10) << "past 30 left out";
  struct Case {
    int32_t dir, column, row, settled;
  };
  const Case cases[] = {
      {8, 1, 2, 1},  // up from row 0 wraps to row 2: the column's lowest filled row
      {8, 7, 2, 0},  // a column with only its first row filled
      {2, 7, 1, 0},  // down onto an empty cell: the top
      {2, 1, 1, 1},  // a filled cell stays
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColourEditGrid_SettleRow(g, c.dir, c.column, c.row), c.settled) << c.dir << " " << c.column;
}

TEST(ColourEditorLists, AFullRowOfBaseColoursOffersFortyOne) {
  core::SetDataRoot(GAME_DATA_ROOT);
  battle::BtlCharaTbl_Init();
  const std::vector<int32_t> list = BaseColourList(0);
  ASSERT_EQ(list.size(), 41u);
  EXPECT_EQ(list.back(), 40);
  EXPECT_TRUE(BaseColourList(45).empty()) << "a number with no table entry";
  EXPECT_EQ(ColourListTop(3), 0);
  EXPECT_EQ(ColourListTop(40), 31);
  core::SetDataRoot(".");
}

TEST_F(ColourEditor, APartTakesAColourFromTheListAndLeavingKeepsTheSlotInTheProfile) {
  for (int i = 0; i < 60; ++i) Frame();  // the grid waits before it takes input
  Press(5, Button(input::kPadFaceA));
  ASSERT_TRUE(SettleIn(kEditPartList));
  ColourEditView v = ColourEdit_View();
  EXPECT_EQ(v.chara, 0);
  EXPECT_EQ(v.slot, 0);
  const int32_t* defaults = save::CustomColor_Defaults().rows[0][0];
  EXPECT_EQ(v.work[1], defaults[1]);

  // The slots wrap both ways.
  Press(5, Button(input::kPadLeftShoulder));
  EXPECT_EQ(ColourEdit_View().slot, 4);
  Press(5, Button(input::kPadRightShoulder));
  EXPECT_EQ(ColourEdit_View().slot, 0);

  // Part 1's colour list: up from the first colour wraps to the last.
  Press(2);
  Press(5, Button(input::kPadFaceA));
  EXPECT_EQ(ColourEdit_View().state, kEditColourList);
  for (int i = 0; i <= defaults[1]; ++i) Press(8);
  v = ColourEdit_View();
  EXPECT_EQ(v.work[1], 40);
  EXPECT_EQ(v.top, 31);
  // Cancel puts the part back and leaves the table alone.
  Press(5, Button(input::kPadFaceB));
  v = ColourEdit_View();
  EXPECT_EQ(v.state, kEditPartList);
  EXPECT_EQ(v.work[1], defaults[1]);
  EXPECT_EQ(save::CustomColor_Live().rows[0][0][1], defaults[1]);

  // Decide keeps the next colour in the table and asks for a save.
  Press(5, Button(input::kPadFaceA));
  Press(2);
  sd::ClearSavePending();
  Press(5, Button(input::kPadFaceA));
  EXPECT_EQ(save::CustomColor_Live().rows[0][0][1], defaults[1] + 1);
  EXPECT_EQ(sd::SavePending(), 1);

  // Every part locked: the random draw changes nothing, and still sounds.
  for (int32_t part = 0; part < kEditParts; ++part) {
    while (ColourEdit_View().part != part) Press(2);
    Press(5, Button(input::kPadFaceX));
  }
  int32_t before[8];
  std::copy(save::CustomColor_Live().rows[0][0], save::CustomColor_Live().rows[0][0] + 8, before);
  const int32_t decides = Sounds(kSeDecide);
  Press(5, Button(input::kPadFaceY));
  EXPECT_TRUE(std::equal(before, before + 8, save::CustomColor_Live().rows[0][0]));
  EXPECT_EQ(Sounds(kSeDecide), decides + 1);
  // Unlocked, part 2 takes a colour of the list at random: stored at once.
  while (ColourEdit_View().part != 2) Press(8);
  Press(5, Button(input::kPadFaceX));
  Press(5, Button(input::kPadFaceY));
  const int32_t drawn = save::CustomColor_Live().rows[0][0][2];
  EXPECT_GE(drawn, 0);
  EXPECT_LE(drawn, 40);

  // Leaving the part list packs the table into the profile: the random
  // colour too, and the save is asked for so that it is not lost.
  sd::ClearSavePending();
  Press(5, Button(input::kPadFaceB));
  int32_t stored[8];
  ASSERT_TRUE(save::CustomColor_GetEntry(PlayerResult_GetLocal().block.data() + profile_block::kColorTable, 0, 0,
                                         stored));
  EXPECT_EQ(stored[1], defaults[1] + 1);
  EXPECT_EQ(stored[2], drawn);
  EXPECT_EQ(sd::SavePending(), 1);
  ASSERT_TRUE(SettleIn(kEditGrid));
  // Cancel on the grid fades out and answers the top menu.
  Press(5, Button(input::kPadFaceB));
  int32_t answer = kMenuStay;
  for (int i = 0; i < 40 && answer == kMenuStay; ++i) answer = Frame();
  EXPECT_EQ(answer, kMenuTop);
}

}  // namespace

// ---- the palette preview of a fighter of two members ----

#include "customize/palette_preview.h"
#include "select/select_helpers.h"

namespace {

// No demo fighter fights as two, so the pair is made of the two demo
// fighters: an entry of the loaded table with the pair flag, kind 1 and the
// two fighters as its bodies.
TEST(PalettePreviewPair, BothMembersLoadEachInItsOwnCustomColour) {
  core::SetDataRoot(GAME_DATA_ROOT);
  battle::BtlCharaTbl_Init();
  save::CustomColor_ResetAll();
  battle::CBtlCharaTable& table = battle::BtlCharaTable();
  ASSERT_GE(table.entries.size(), 2u);
  battle::CBtlCharaTable::Entry pair = table.entries[0];
  pair.chara_no = static_cast<int32_t>(table.entries.size());
  pair.pair_flag = 1;
  pair.pair_kind = 1;
  pair.pair_bodies[0] = 0;
  pair.pair_bodies[1] = 1;
  table.entries.push_back(pair);
  const int32_t chara = pair.chara_no;
  int32_t members[2] = {-1, -1};
  ASSERT_TRUE(selection::BtlCharaTbl_GetPairBodies(chara, members));
  save::CustomColorTable& live = save::CustomColor_Live();
  for (int32_t p = 0; p < 8; ++p) {
    live.rows[chara][0][p] = 3;
    live.rows[chara][1][p] = p == 0 ? 5 : 7;
  }
  CPalettePreview& preview = GlobalPalettePreview();
  preview.Reset();
  preview.Load(chara);
  selection::CColorEdit& edit = selection::ColorEdit();
  for (int i = 0; i < 3000 && edit.IsBusy(); ++i) {
    preview.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(edit.IsBusy());
  EXPECT_TRUE(edit.TwoMembers());
  EXPECT_EQ(edit.Slot(0).chara, 0);
  EXPECT_EQ(edit.Slot(1).chara, 1);
  EXPECT_EQ(edit.Slot(0).set.base, 3) << "the first member wears the first custom colour";
  EXPECT_EQ(edit.Slot(1).set.base, 5) << "the second member its own";
  EXPECT_EQ(edit.Slot(1).set.parts[4], 7);
  preview.Draw();  // both members, side by side
  preview.Reset();
  EXPECT_FALSE(edit.TwoMembers());
  table.entries.pop_back();
  save::CustomColor_ResetAll();
  core::SetDataRoot(".");
}

}  // namespace
