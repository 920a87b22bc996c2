// The lobby member screen as a player sees it, in the demo data set's
// font: ten members, the cursor held down to the last one (the list
// scrolled by two, the bar above it, none under the last row), one member
// who cannot be picked greyed, the ratings, the scroll bar. It must match its reference picture beside this test (quarter
// size). After a meant change, rewrite it and look at it before
// committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='NetLobbyScreenPicture*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "netmenu/net_lobby_screen.h"
#include "support/gfx_fixture.h"
#include "net_menu_picture_kit.h"
#include "support/reference_image.h"

namespace netmenu {
namespace {

class NetLobbyScreenPicture : public gfx::GfxDeviceTest {};

TEST_F(NetLobbyScreenPicture, TenMembersScrolledToTheLast) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.Load({1, 6, 20}));
  const char* const names[10] = {"Ayumi", "Kenta", "Rin",  "Sho",   "Mio",
                                 "Daiki", "Hana",  "Yuto", "Nanami", "Ren"};
  LobbyListTable table;
  table.count = 10;
  for (int32_t i = 0; i < 10; ++i) {
    table.entries[i].id = i;
    table.entries[i].SetName(names[i]);
    table.entries[i].grade = 1 + i % 9;
    table.entries[i].rating = 1500 + 37 * i;
  }
  table.entries[7].not_selectable = true;
  LobbyScreen screen(LobbyListLook{&kit.set.text}, kit.sounds);
  screen.Attach(nullptr, &table);
  for (int i = 0; i < 3; ++i) screen.Update(LobbyScreenInput{});
  screen.RequestList();
  for (int i = 0; i < 12; ++i) screen.Update(LobbyScreenInput{});
  ASSERT_EQ(screen.state(), LobbyScreen::kListActive);
  LobbyScreenInput down;
  down.direction = 2;
  for (int i = 0; i < 60; ++i) screen.Update(down);
  ASSERT_EQ(screen.cursor_row(), 9);
  ASSERT_EQ(screen.top_row(), 2);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  screen.Draw();

  const std::vector<uint32_t> shot = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot),
                                      std::string(GAME_SOURCE_DIR) + "/tests/online/data/net_lobby_members.png"),
            0);
  kit.set.resources.ResetAll();
  gfx::UnloadAllBMFonts();
}

}  // namespace
}  // namespace netmenu
