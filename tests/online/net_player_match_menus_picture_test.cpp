// The player-match create and search menus as a player sees them, from the
// demo data set's own font, setting tables, window pieces and cursor cells:
// full-width rows (labels left, values between their arrows on the right,
// the chosen row's cursor lit, the others' dim) in the titled window: the
// create menu with the room's name and one member count lowered, then
// scrolled to its last row under its pinned first one, and the search menu
// on its grade range. Each must match its reference picture beside
// this test (quarter size). After a meant change, rewrite them and look at
// them before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='PlayerMatchMenusPicture*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "netmenu/net_player_match_menus.h"
#include "netwidgets/net_notice_bar.h"
#include "netwidgets/net_widget_set.h"
#include "save/save_data_network.h"
#include "scene/sys_window.h"
#include "support/gfx_fixture.h"
#include "net_menu_picture_kit.h"
#include "support/reference_image.h"

namespace netmenu {
namespace {

class PlayerMatchMenusPicture : public gfx::GfxDeviceTest {};

// No text is typed in these pictures.
struct NoEntry final : RoomTextEntry {
  bool Open(const std::string&, int32_t) override { return false; }
  bool Step() override { return false; }
  bool Confirmed() const override { return false; }
  std::string Text() const override { return std::string(); }
  int32_t Caret() const override { return 0; }
  void Cancel() override {}
};

scene::MenuInput Held(uint8_t direction) {
  scene::MenuInput in;
  in.all.direction = direction;
  return in;
}

template <class Menu>
void Walk(Menu& menu, int32_t row, uint8_t step) {
  for (int i = 0; i < 120 && menu.state() != Menu::kInput; ++i) menu.Update(scene::MenuInput{});
  ASSERT_EQ(menu.state(), Menu::kInput);
  for (int i = 0; i < row; ++i) {
    menu.Update(Held(2));
    menu.Update(scene::MenuInput{});
  }
  if (step != 0) {
    menu.Update(Held(step));
    menu.Update(scene::MenuInput{});
  }
  for (int i = 0; i < 30; ++i) menu.Update(scene::MenuInput{});
}

void Compare(const std::vector<uint32_t>& shot, const char* file) {
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot), std::string(GAME_SOURCE_DIR) + "/tests/online/data/" + file),
            0);
}

TEST_F(PlayerMatchMenusPicture, CreateMenu) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.Load({1, 6, 15, 18, 20}));
  ASSERT_EQ(scene::SysWindowTextures_Load(), 1);
  netwidgets::NetworkWidgetSet& set = kit.set;
  save::CSaveDataNetwork save;
  NoEntry entry;
  PlayerMatchCreateMenu menu(
      PlayerMatchMenuParts{MenuPanelLook{&set.text, &set.sheets, &set.textCells, &kit.bar, &set.resources}, nullptr, save, nullptr, entry},
      kit.sounds);
  menu.Open("Ayumi");
  Walk(menu, kCreateMembersRow, 4);
  ASSERT_EQ(menu.Value(kCreateMembersRow), 6);
  kit.bar.SkipAnimation();
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  menu.Draw();
  Compare(RenderScreen(), "net_player_match_create.png");
  // Down to the last row: the settings scroll under the first row, which
  // stays in place, and the bar is that row shorter.
  Walk(menu, kCreateRows - 1 - kCreateMembersRow, 0);
  ASSERT_EQ(menu.list().Selected(), kCreateRows - 1);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  // The screen keeps the last picture: black under the window again.
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0, 0);
  menu.Draw();
  Compare(RenderScreen(), "net_player_match_create_scrolled.png");
  set.resources.ResetAll();
  scene::SysWindowTextures_Release();
  gfx::UnloadAllBMFonts();
}

TEST_F(PlayerMatchMenusPicture, SearchMenu) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.Load({1, 6, 15, 18, 20}));
  ASSERT_EQ(scene::SysWindowTextures_Load(), 1);
  netwidgets::NetworkWidgetSet& set = kit.set;
  save::CSaveDataNetwork save;
  const std::string keyword = "evening";
  save.SetRoomText(0, 2, keyword.c_str(), keyword.size());
  NoEntry entry;
  CPlayerMatchSearchMenuResult conditions;
  PlayerMatchSearchMenu menu(
      PlayerMatchMenuParts{MenuPanelLook{&set.text, &set.sheets, &set.textCells, &kit.bar, &set.resources}, nullptr, save, nullptr, entry},
      kit.sounds, conditions);
  menu.Open();
  Walk(menu, kSearchRangeLowRow, 6);
  ASSERT_EQ(menu.Value(kSearchRangeLowRow), 1);
  kit.bar.SkipAnimation();
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  menu.Draw();
  Compare(RenderScreen(), "net_player_match_search.png");
  set.resources.ResetAll();
  scene::SysWindowTextures_Release();
  gfx::UnloadAllBMFonts();
}

}  // namespace
}  // namespace netmenu
