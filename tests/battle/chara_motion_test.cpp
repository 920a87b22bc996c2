// Motion steps, landing, the fighters' spread and the screen clamp.
#include <gtest/gtest.h>

#include "battle/objects/battle_camera.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_motion.h"
#include "battle/objects/update_list.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

class CharaMotionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (PLAYER_DATA& p : BtlState().PlayerData) p.Reset(0);
    UpdateList_Clear();
    BtlState().BtlCamera = CBtlCamera{};
    a_ = &BtlState().PlayerData[0];
    b_ = &BtlState().PlayerData[1];
    a_->exist = b_->exist = 1;
  }
  void TearDown() override {
    for (PLAYER_DATA& p : BtlState().PlayerData) p.Reset(0);
    a_->exist = b_->exist = 0;
    UpdateList_Clear();
  }
  PLAYER_DATA* a_ = nullptr;
  PLAYER_DATA* b_ = nullptr;
};

TEST_F(CharaMotionTest, FallingObjectLandsWithTheXMadeBeforeTheGround) {
  a_->pos_y = -100;
  a_->vec.words[2] = 300;  // y speed
  a_->vec.words[0] = 90;   // x speed
  Chara_ApplyMotion(a_);
  EXPECT_EQ(a_->pos_x, 30);
  EXPECT_EQ(a_->pos_y, 0);
  EXPECT_EQ(a_->work_word_2, 0);
  EXPECT_EQ(a_->work_word_3, 0);
  EXPECT_TRUE(Chara_Landed(a_));
  EXPECT_EQ(a_->work_byte_18, 1);
}

TEST_F(CharaMotionTest, JumpRisesSlowsFallsAndLands) {
  // A jump: up at 8 pixels a frame, gravity of half a pixel a frame.
  a_->vec.words[2] = -8 * 128;
  a_->vec.words[3] = 64;
  a_->vec.words[0] = 3 * 128;
  int32_t highest = 0;
  int32_t frames = 0;
  for (; frames < 100 && !Chara_Landed(a_); ++frames) {
    Chara_ApplyMotion(a_);
    Chara_ApplyMovement(a_, 0);
    highest = std::min(highest, a_->pos_y);
  }
  EXPECT_LT(frames, 100);
  EXPECT_EQ(a_->pos_y, 0);
  EXPECT_LT(highest, -60 * 128);
  EXPECT_GT(a_->pos_x, 3 * 128 * 25);
  // Nothing is left pending after the movement.
  EXPECT_EQ(a_->work_word_3, 0);
}

TEST_F(CharaMotionTest, SpeedLimitOfOneStopsInsteadOfReversing) {
  a_->vec.words[0] = 256;
  a_->vec.words[1] = -100;
  a_->vector_max_x = 1;
  for (int i = 0; i < 8; ++i) Chara_ApplyMotion(a_);
  EXPECT_EQ(a_->vec.words[0], 0);
  // A plain limit holds an accelerating walk at its speed.
  a_->vec.words[0] = 0;
  a_->vec.words[1] = 50;
  a_->vector_max_x = 120;
  Chara_ApplyMotion(a_);
  EXPECT_EQ(a_->vec.words[0], 50);
  for (int i = 0; i < 8; ++i) Chara_ApplyMotion(a_);
  EXPECT_EQ(a_->vec.words[0], 120);
  // Facing left the limit is negative: a speed below it slowing down (a
  // positive acceleration) is left alone.
  a_->muki = 1;
  a_->vector_max_x = -120;
  a_->vec.words[0] = -300;
  a_->vec.words[1] = 10;
  Chara_ApplyMotion(a_);
  EXPECT_EQ(a_->vec.words[0], -290);
}

TEST_F(CharaMotionTest, FadingSpeedStepsToZeroAndClears) {
  a_->vec_c.words[0] = 100;
  a_->vec_c.words[1] = -30;
  const int32_t expected[] = {70, 40, 10, 0, 0};
  for (int32_t v : expected) {
    Chara_ApplyMotion(a_);
    EXPECT_EQ(a_->vec_c.words[0], v);
  }
  EXPECT_EQ(a_->vec_c.words[1], 0);
}

TEST_F(CharaMotionTest, FightersStayWithinTheirSpread) {
  UpdateList_AddChara(a_, false);
  UpdateList_AddChara(b_, false);
  b_->pos_x = 0;
  a_->pos_x = -1499 * 128;
  a_->work_word_2 = -128;
  // Mode 1 applies the movement without the screen clamp.
  Chara_ApplyMovement(a_, 1);
  EXPECT_EQ(a_->pos_x, -kFighterSpreadLimit);
  EXPECT_EQ(b_->pos_x, 0);
}

TEST_F(CharaMotionTest, ScreenClampKeepsAFighterInView) {
  BtlState().BtlCamera.stage_width = 2560;
  a_->pos_x = -700 * 128;  // beyond the left edge of a view centred on 0
  Chara_ClampToScreen(a_, 0);
  EXPECT_EQ(a_->pos_x, -89600);
  a_->pos_x = 2000 * 128;
  Chara_ClampToScreen(a_, 1);
  EXPECT_EQ(a_->pos_x, 89600);
  EXPECT_EQ(a_->work_word_2, 2000 * 128 - 89600);
}

TEST_F(CharaMotionTest, ClearTriVectorClearsOnlyTheAxisAsked) {
  a_->vec.words[0] = 5;
  a_->vec.words[1] = 6;
  a_->vec.words[2] = 7;
  a_->vector_max_x = 9;
  Chara_ClearTriVector(a_, true, false);
  EXPECT_EQ(a_->vec.words[0], 0);
  EXPECT_EQ(a_->vec.words[1], 0);
  EXPECT_EQ(a_->vector_max_x, 0);
  EXPECT_EQ(a_->vec.words[2], 7);
}

}  // namespace
