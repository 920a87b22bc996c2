// The network menus' paged setting list in its panel as a player sees it,
// from the demo data set's own font, tables and window pieces: a titled
// window of four setting rows (one value changed, one locked, one without
// values) on the first of two pages, the page-tab row under them and the
// panel's notice bar. Must match the reference picture beside this test
// (quarter size). After a meant change, rewrite it and look at it before
// committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='NetMenuListPicture*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "netmenu/net_menu_list.h"
#include "netmenu/net_menu_panel.h"
#include "netwidgets/net_notice_bar.h"
#include "netwidgets/net_widget_set.h"
#include "scene/sys_window.h"
#include "support/gfx_fixture.h"
#include "net_menu_picture_kit.h"
#include "support/reference_image.h"

namespace netmenu {
namespace {

class NetMenuListPicture : public gfx::GfxDeviceTest {};

TEST_F(NetMenuListPicture, RowsValuesTabRowAndNotice) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.Load({1, 6, 20}));
  netwidgets::NetworkWidgetSet& set = kit.set;
  ASSERT_EQ(scene::SysWindowTextures_Load(), 1);

  netwidgets::CNoticeBar& bar = kit.bar;
  CMenuCursorPanel panel(MenuPanelLook{&set.text, &set.sheets, &set.textCells, &bar});
  picture_kit::QuietSounds& sounds = kit.sounds;
  CMenuList list(sounds);
  constexpr const char* kRounds[3] = {"1", "2", "3"};
  constexpr const char* kTimes[3] = {"60", "99", "Infinite"};
  constexpr const char* kOnOff[2] = {"Off", "On"};
  list.AddRow("Rounds", kRounds, nullptr, 3, 1, 0, true);
  list.AddRow("Round time", kTimes, nullptr, 3, 1, 0, true);
  list.AddRow("Spectators", kOnOff, nullptr, 2, 1, 0, true);
  list.AddRow("Apply", nullptr, nullptr, 0, 0, 1, true);
  list.Row(0, 2)->locked = true;
  list.AddPage();
  list.AddRow("Comment", kOnOff, nullptr, 2, 0, 0, true);
  const char* page = set.textCells.TableCell(netwidgets::kPlayerMatchTable, 61);
  list.SetPageLabel(page != nullptr ? page : "");
  list.Open(CMenuList::kLayoutTop, &panel, 3, "Room settings", 300);
  MenuListInput right;
  right.direction = 6;
  list.Update(MenuListInput{});
  list.Update(right);
  for (int i = 0; i < 30; ++i) {
    list.Update(MenuListInput{});
    panel.Update();
  }
  ASSERT_EQ(panel.state(), CMenuCursorPanel::kShown);
  ASSERT_EQ(list.Row(0, 0)->value, 2);
  bar.SkipAnimation();
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  list.Refresh(0);

  const std::vector<uint32_t> shot = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot),
                                      std::string(GAME_SOURCE_DIR) + "/tests/online/data/net_menu_list.png"),
            0);
  set.resources.ResetAll();
  scene::SysWindowTextures_Release();
  gfx::UnloadAllBMFonts();
}

}  // namespace
}  // namespace netmenu
