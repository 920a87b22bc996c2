// The stage's colour words: the battle state block they travel in, and the
// reset a battle starts with.
#include "battle/stage_colours.h"

#include <gtest/gtest.h>

#include "battle/cutin_blackout.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

class StageColoursTest : public ::testing::Test {
 protected:
  void SetUp() override { BtlBg_ResetColours(); }
  void TearDown() override { SetUp(); }
};

TEST_F(StageColoursTest, ColourWordsRoundTripThroughTheStateBlock) {
  BtlBg_SetCharaColor(-1);
  BtlBg_SetBgColor(0x123456);
  BtlBg_SetBgSpecular(0x00FF00);
  uint8_t block[kBtlBgStateSize];
  ASSERT_EQ(BtlBg_SaveState(block), 12);
  BtlBg_SetCharaColor(5);
  BtlBg_SetBgColor(6);
  BtlBg_SetBgSpecular(7);
  ASSERT_EQ(BtlBg_LoadState(block), 12);
  EXPECT_EQ(BtlBg_GetCharaColor(), -1);
  EXPECT_EQ(BtlBg_GetBgColor(), 0x123456);
  EXPECT_EQ(BtlBg_GetBgSpecular(), 0x00FF00);
  BtlState().BtlCutIn.render_flag = 0;  // a script hid the cut-in overlay
  BtlBg_ResetColours();
  EXPECT_EQ(BtlBg_GetBgColor(), -1);
  EXPECT_EQ(BtlBg_GetBgSpecular(), 0);
  EXPECT_EQ(BtlState().BtlCutIn.render_flag, 1);
}

}  // namespace
