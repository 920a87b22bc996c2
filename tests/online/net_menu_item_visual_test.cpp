// The look of the network menu's full-width setting menus: its states, its
// dim mode, the colours it gives rows and values, where a row's pieces go
// and which arrows are lit, and the cursor pairs it makes from the window
// parts (none for the start row among the row cursors).
#include <gtest/gtest.h>

#include "gfx/bmfont.h"
#include "netmenu/net_menu_item_visual.h"
#include "netwidgets/net_notice_bar.h"
#include "netwidgets/net_widget_set.h"
#include "support/gfx_fixture.h"
#include "net_menu_picture_kit.h"

namespace netmenu {
namespace {

TEST(MenuItemVisual, OpensInOneFrameClosesInOneAndIsDimUntilMadeBright) {
  CMenuItemVisual visual(MenuPanelLook{});
  EXPECT_EQ(visual.state(), CMenuItemVisual::kIdle);
  EXPECT_TRUE(visual.dim()) << "dim after a reset";
  visual.Setup(0, 2, 100, 0.5f, 9, true);
  EXPECT_EQ(visual.state(), CMenuItemVisual::kOpening);
  EXPECT_EQ(visual.x(), 440);
  EXPECT_EQ(visual.y(), 90);
  EXPECT_EQ(visual.cursor_layer(), 102);
  EXPECT_EQ(visual.user_value(), 2);
  EXPECT_EQ(visual.notice_kind(), 9);
  EXPECT_TRUE(visual.wide());
  EXPECT_TRUE(visual.dim()) << "Setup leaves it dim";
  visual.Update();
  EXPECT_EQ(visual.state(), CMenuItemVisual::kShown);
  visual.Update();
  EXPECT_EQ(visual.state(), CMenuItemVisual::kShown);
  visual.SetBright(true);
  EXPECT_FALSE(visual.dim());
  visual.Close();
  EXPECT_EQ(visual.state(), CMenuItemVisual::kClosing);
  visual.Update();
  EXPECT_EQ(visual.state(), CMenuItemVisual::kClosed);
  visual.Reset();
  EXPECT_TRUE(visual.dim());
  EXPECT_EQ(visual.state(), CMenuItemVisual::kIdle);
}

// The value colours by colour kind, white on the selected row for the
// kinds that change, the alpha halved (x 127 / 255) while dim.
TEST(MenuItemVisual, ValueColoursByKindSelectionAndDim) {
  CMenuItemVisual visual(MenuPanelLook{});
  visual.SetBright(true);
  struct Case {
    int32_t kind;
    bool selected;
    uint32_t colour;
  };
  const Case cases[] = {
      {0, false, 0xFFFFFFFFu}, {1, false, 0xFFFFE800u}, {1, true, 0xFFFFE800u}, {2, false, 0xFF64FFFFu},
      {2, true, 0xFFFFFFFFu},  {3, false, 0xFFFFE800u}, {3, true, 0xFFFFFFFFu}, {4, false, 0xFF606060u},
      {4, true, 0xFFFFFFFFu},  {5, false, 0xFF64FFFFu}, {5, true, 0xFFFFFFFFu}, {6, false, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) EXPECT_EQ(visual.ValueColour(255, c.kind, c.selected), c.colour) << c.kind;
  EXPECT_EQ(visual.ValueColour(100, 2, false), 0x6464FFFFu);
  visual.SetBright(false);
  EXPECT_EQ(visual.ValueColour(255, 2, false), 0x7F64FFFFu);
  EXPECT_EQ(visual.ValueColour(100, 0, false), 0x31FFFFFFu);
  EXPECT_EQ(visual.RowAlpha(255), 127);
  EXPECT_EQ(MenuItemTextColour(1), kMenuItemYellow);
  EXPECT_EQ(MenuItemTextColour(3), kMenuItemYellow);
  EXPECT_EQ(MenuItemTextColour(2), kMenuItemCyan);
  EXPECT_EQ(MenuItemTextColour(5), kMenuItemCyan);
  EXPECT_EQ(MenuItemTextColour(4), kMenuItemGrey);
  EXPECT_EQ(MenuItemTextColour(0), 0xFFFFFFFFu);
}

// A row with a value: the label at x 410 (the start row's higher), the
// arrows either side of the value at 870 and 1110 moved by the row's
// entrance; a row without one: the centred arrows at 435 and 675. Arrow
// state 1 greys both, 2 lights the right, 3 both, 4 the left.
TEST(MenuItemVisual, PlacesRowPiecesAndLightsArrowsByState) {
  CMenuItemVisual visual(MenuPanelLook{});
  visual.SetBright(true);
  MenuPanelRow row;
  row.row = 3;
  row.label = "Rounds";
  row.value = "2";
  row.x_offset = -12;
  struct Arrows {
    int32_t state;
    bool left_lit, right_lit;
  };
  for (const Arrows& a : {Arrows{1, false, false}, Arrows{2, false, true}, Arrows{3, true, true},
                          Arrows{4, true, false}}) {
    row.arrow_state = a.state;
    const MenuPanelRowLayout out = visual.DrawRow(row);
    EXPECT_TRUE(out.value_layout);
    EXPECT_TRUE(out.arrows);
    EXPECT_EQ(out.left_arrow_colour, a.left_lit ? 0xFFFFFFFFu : kMenuItemGreyArrow) << a.state;
    EXPECT_EQ(out.right_arrow_colour, a.right_lit ? 0xFFFFFFFFu : kMenuItemGreyArrow) << a.state;
  }
  MenuPanelRowLayout out = visual.DrawRow(row);
  EXPECT_EQ(out.label_x, 410);
  EXPECT_EQ(out.text_y, 3 * 40 + 135);
  EXPECT_EQ(out.left_arrow_x, 870 - 12);
  EXPECT_EQ(out.right_arrow_x, 1110 - 12);
  EXPECT_EQ(out.arrow_y, 3 * 40 + 148);
  row.arrow_state = 0;
  EXPECT_FALSE(visual.DrawRow(row).arrows);
  row.row = 0;
  out = visual.DrawRow(row);
  EXPECT_EQ(out.text_y, 115) << "the start row's label stands higher";
  row.row = 2;
  row.value = "";
  row.arrow_state = 3;
  out = visual.DrawRow(row);
  EXPECT_FALSE(out.value_layout);
  EXPECT_EQ(out.left_arrow_x, 435 - 12);
  EXPECT_EQ(out.right_arrow_x, 675 - 12);
  EXPECT_EQ(out.label_x, 510) << "a caption between arrows is centred";
  // Dim rows draw their arrows at half alpha.
  visual.SetBright(false);
  out = visual.DrawRow(row);
  EXPECT_EQ(out.left_arrow_colour, 0x7FFFFFFFu);
}

class MenuItemVisualParts : public gfx::GfxDeviceTest {};

// The cursor pairs come from the window parts and go with them.
TEST_F(MenuItemVisualParts, MakesItsCursorsFromTheWindowPartsAndLetsThemGoWithThem) {
  picture_kit::NetMenuPictureKit kit;
  CMenuItemVisual visual(MenuPanelLook{&kit.set.text, &kit.set.sheets, &kit.set.textCells, nullptr,
                                       &kit.set.resources});
  EXPECT_FALSE(visual.HasCursors());
  ASSERT_TRUE(kit.Load({18, 20}));
  EXPECT_TRUE(visual.HasCursors());
  kit.set.resources.ResetAll();
  EXPECT_FALSE(visual.HasCursors());
  gfx::UnloadAllBMFonts();
}

}  // namespace
}  // namespace netmenu
