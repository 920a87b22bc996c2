// The lobby's panel as a player sees it when a casual or ranked match is
// chosen, from the demo data set's own tables, font, window pieces and
// cursor cells: the condition menu (the start row and the seven setting
// rows, full width in their window) with the cursor lit on its "match
// with" row, turned to a room, for a player of grade 2 (the grade rows
// open around it), and the notice bar's header. Must match the reference
// picture beside this test (quarter size). After a meant change, rewrite
// it and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='NetLobbyPanelPicture*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netmenu/net_lobby_flow.h"
#include "scene/sys_window.h"
#include "support/gfx_fixture.h"
#include "net_menu_picture_kit.h"

namespace netmenu {
namespace {

class NetLobbyPanelPicture : public gfx::GfxDeviceTest {};

TEST_F(NetLobbyPanelPicture, TheConditionMenuWithTheCursorOnTheMatchKind) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.Load({1, 6, 18, 20}));
  ASSERT_EQ(scene::SysWindowTextures_Load(), 1);
  // The window parts the rows' cursors are made from.
  NetRootMenuLook look = kit.Look(&kit.bar);
  look.resources = &kit.set.resources;
  CLobbySelectMenu panel(look, kit.sounds);
  panel.Open(0, 0, 2);
  scene::MenuInput none;
  scene::MenuInput down;
  down.all.direction = 2;
  scene::MenuInput right;
  right.all.direction = 6;
  const LobbySelectWorld world;
  for (int i = 0; i < 8; ++i) panel.Step(none, world, nullptr);
  ASSERT_EQ(panel.panel().state(), MatchConditionMenu::kActive);
  panel.Step(down, world, nullptr);
  panel.Step(none, world, nullptr);
  panel.Step(right, world, nullptr);
  for (int i = 0; i < 30; ++i) panel.Step(none, world, nullptr);
  ASSERT_EQ(panel.state(), CLobbySelectMenu::kRunning);
  ASSERT_EQ(panel.panel().choice(1), kLobbyOptionRoom);
  kit.ExpectPicture([&] { panel.Draw(); }, [&] { return RenderScreen(); }, "net_lobby_panel.png");
  scene::SysWindowTextures_Release();
}

}  // namespace
}  // namespace netmenu
