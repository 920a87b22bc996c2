// The network menu's root menu as a player sees it, from the demo data set's
// own list sheet, tables and font: the eight rows slid in with the cursor
// on Player Match and its sub-list open, the help line and the notice bar;
// and, while the network cannot be used, the three online rows grey with
// the cursor below them. Each must match its reference picture beside this
// test (quarter size). After a meant change, rewrite them and look at them
// before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='NetRootMenuPicture*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netmenu/net_root_menu.h"
#include "support/gfx_fixture.h"
#include "net_menu_picture_kit.h"

namespace netmenu {
namespace {

class NetRootMenuPicture : public gfx::GfxDeviceTest {};

TEST_F(NetRootMenuPicture, RowsSubListHelpAndNotice) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.LoadListSheet());
  NetSubMenuScreen screen(kit.Look(&kit.bar), kit.sounds);
  screen.Open();
  scene::MenuInput none;
  scene::MenuInput down;
  down.all.direction = 2;
  scene::MenuInput decide;
  decide.all.decide = true;
  for (int i = 0; i < 2; ++i) screen.Update(none);
  for (int i = 0; i < kRootSubRow; ++i) {
    screen.Update(down);
    screen.Update(none);
  }
  screen.Update(decide);
  screen.Update(none);
  screen.Update(down);
  for (int i = 0; i < 40; ++i) screen.Update(none);
  ASSERT_EQ(screen.state(), NetSubMenuScreen::kSubList);
  ASSERT_EQ(screen.sub_row(), 1);
  kit.ExpectPicture([&] { screen.Draw(); }, [&] { return RenderScreen(); }, "net_root_menu.png");
}

TEST_F(NetRootMenuPicture, OnlineRowsGreyWhileTheNetworkIsOff) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.LoadListSheet());
  SubMenuRequests requests;
  requests.online_availability = -1;
  NetRootMenuLook look = kit.Look(&kit.bar);
  look.requests = &requests;
  NetSubMenuScreen screen(look, kit.sounds);
  screen.Open();
  scene::MenuInput none;
  scene::MenuInput down;
  down.all.direction = 2;
  for (int i = 0; i < 2; ++i) screen.Update(none);
  for (int i = 0; i < 3; ++i) {
    screen.Update(down);
    screen.Update(none);
  }
  for (int i = 0; i < 40; ++i) screen.Update(none);
  ASSERT_EQ(screen.row(), 3);
  ASSERT_TRUE(screen.OnlineRowsUnavailable());
  kit.ExpectPicture([&] { screen.Draw(); }, [&] { return RenderScreen(); }, "net_root_menu_offline.png");
}

}  // namespace
}  // namespace netmenu
