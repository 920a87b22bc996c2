// The lobby's panel as a player sees it when a casual or ranked match is
// chosen, from the demo data set's own list sheet, tables and font: its
// four rows (the lobby list, a room, a direct match, back) on their plates
// with the cursor on the second, and the notice bar's header. Must match
// the reference picture beside this test (quarter size). After a meant
// change, rewrite it and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='NetLobbyPanelPicture*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netmenu/net_lobby_flow.h"
#include "support/gfx_fixture.h"
#include "net_menu_picture_kit.h"

namespace netmenu {
namespace {

class NetLobbyPanelPicture : public gfx::GfxDeviceTest {};

TEST_F(NetLobbyPanelPicture, FourRowsOnTheirPlatesWithTheCursorOnTheSecond) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.LoadListSheet());
  CLobbySelectMenu panel(kit.Look(&kit.bar), kit.sounds);
  panel.Open(0, 0);
  scene::MenuInput none;
  scene::MenuInput down;
  down.all.direction = 2;
  const LobbySelectWorld world;
  for (int i = 0; i < 2; ++i) panel.Step(none, world, nullptr);
  panel.Step(down, world, nullptr);
  for (int i = 0; i < 30; ++i) panel.Step(none, world, nullptr);
  ASSERT_EQ(panel.state(), CLobbySelectMenu::kRunning);
  kit.ExpectPicture([&] { panel.Draw(); }, [&] { return RenderScreen(); }, "net_lobby_panel.png");
}

}  // namespace
}  // namespace netmenu
