// The network menus' character files over the game's own character table:
// the demo set's two fighters in their display order, found by their
// short names, with their palettes; a number the table does not hold has
// no name and loads nothing.
#include "cards/net_chara_files_game.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/data/chara_table.h"
#include "core/game_file.h"

namespace {

TEST(GameNetCharaFiles, TheDemoTablesFightersInDisplayOrderWithTheirPalettes) {
  core::SetDataRoot(GAME_DATA_ROOT);
  ASSERT_TRUE(battle::BtlCharaTbl_Init());
  chardata::ColorEditPartLists parts;
  cards::GameNetCharaFiles files(&parts);
  EXPECT_EQ(files.DisplayOrder(), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(files.ShortName(0), "demo_a");
  EXPECT_EQ(files.ShortName(1), "demo_b");
  EXPECT_EQ(files.ShortName(2), "");
  EXPECT_EQ(files.ShortName(-1), "");
  EXPECT_EQ(files.PartLists(), &parts);
  chardata::CCharaPalette palette;
  EXPECT_TRUE(files.LoadPalette(1, &palette));
  EXPECT_GT(palette.count, 0);
  EXPECT_FALSE(files.LoadPalette(2, &palette));
  EXPECT_EQ(palette.count, 0) << "released when nothing loads";
}

}  // namespace
