// The ranked search's condition menu as a player sees it, from the demo
// data set's font, window pieces, cursor cells and
// rank_match_setting_menu.csv: the start row and the seven setting rows
// with their choices as full-width rows in their window, the cursor lit
// on the highest grade (its arrows lit by where its choice stands), the grade range open both ways (no limit) around
// the player's own grade 4, and the match kind on its second
// option. It must match its reference
// picture beside this test (quarter size). After a meant change, rewrite
// it and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='MatchConditionMenuPicture*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "netmenu/net_match_condition_menu.h"
#include "save/save_data_network.h"
#include "scene/sys_window.h"
#include "support/gfx_fixture.h"
#include "net_menu_picture_kit.h"
#include "support/reference_image.h"

namespace netmenu {
namespace {

class MatchConditionMenuPicture : public gfx::GfxDeviceTest {};

TEST_F(MatchConditionMenuPicture, RowsChoicesAndTheCursor) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.Load({1, 6, 18, 20}));
  ASSERT_EQ(scene::SysWindowTextures_Load(), 1);
  save::CSaveDataNetwork saved;
  MatchConditionMenu menu(ConditionMenuLook{&kit.set.text, &kit.set.textCells, &kit.set.sheets, &kit.set.resources},
                          saved, kit.sounds);
  menu.Open(0, 4);
  for (int i = 0; i < 5; ++i) menu.Step(ConditionMenuInput{});
  menu.Activate();
  menu.Step(ConditionMenuInput{});
  ASSERT_EQ(menu.state(), MatchConditionMenu::kActive);
  ConditionMenuInput down;
  down.direction = 2;
  ConditionMenuInput right;
  right.direction = 6;
  const ConditionMenuInput none;
  menu.Step(down);
  menu.Step(none);
  menu.Step(right);
  menu.Step(none);
  for (int i = 0; i < 3; ++i) {
    menu.Step(down);
    menu.Step(none);
  }
  ASSERT_EQ(menu.row(), 4);
  ASSERT_EQ(menu.choice(3), 0);
  ASSERT_EQ(menu.choice(4), 9);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  menu.Draw();

  const std::vector<uint32_t> shot = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot),
                                      std::string(GAME_SOURCE_DIR) + "/tests/online/data/net_match_condition_menu.png"),
            0);
  kit.set.resources.ResetAll();
  scene::SysWindowTextures_Release();
  gfx::UnloadAllBMFonts();
}

}  // namespace
}  // namespace netmenu
