// The cut-in blackout: process timing, dominance, fade slots and its block
// of the battle state image.
#include "battle/cutin_blackout.h"
#include "battle/battle_state.h"

#include <gtest/gtest.h>

#include <vector>

using namespace battle;

namespace {

class CutInBlackOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BtlState().BtlCutIn = CBtlCutInBlackOut{};
    BtlCutIn_Setup();
    BtlBlackOut_Reset();
  }
  void TearDown() override { BtlState().BtlCutIn = CBtlCutInBlackOut{}; }
  static BtlCutInRequest Request(std::vector<int32_t> times, int32_t kind = 0, int32_t side = 0) {
    BtlCutInRequest r;
    r.times = std::move(times);
    r.kind = kind;
    r.side = side;
    r.move.clear();  // no fighter to make the graphics for
    return r;
  }
};

TEST_F(CutInBlackOutTest, TimelineSixSixtySix) {
  BtlCutIn_Set(Request({6, 60, 6}));
  std::vector<float> level, hold;
  std::vector<int32_t> dim, hold_count;
  for (int i = 0; i < 80; ++i) {
    BtlCutIn_Update();
    level.push_back(BtlBlackOut_GetLevel());
    hold.push_back(BtlState().BtlCutIn.current >= 0 ? BtlState().BtlCutIn.processes[0].hold_level : -1.0f);
    dim.push_back(BtlState().BtlCutIn.dim_alpha);
    hold_count.push_back(BtlState().BtlCutIn.hold_count);
  }
  // Rises over six frames.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(level[i], (i + 1) / 6.0f, 1e-6f) << i;
  // Holds at 1.0 for 60 frames, the hold level falling over the last 30.
  // (the fade-out's first frame is still whole).
  for (int i = 5; i < 66; ++i) EXPECT_FLOAT_EQ(level[i], 1.0f) << i;
  EXPECT_FLOAT_EQ(hold[5], 1.0f);
  EXPECT_FLOAT_EQ(hold[35], 1.0f);
  EXPECT_LT(hold[40], 1.0f);
  EXPECT_FLOAT_EQ(hold[64], 1.0f / 30.0f);
  EXPECT_FLOAT_EQ(hold[65], 0.0f);
  EXPECT_EQ(dim[5], 0);      // the background shows at full opacity from the hold's start
  EXPECT_EQ(dim[64], 247);
  EXPECT_EQ(dim[65], 255);   // and the black layer is whole when the hold level reaches 0
  EXPECT_GT(hold_count[64], 0);
  // Falls over six frames, then the process is gone.
  for (int i = 66; i < 71; ++i) EXPECT_NEAR(level[i], (71 - i) / 6.0f, 1e-6f) << i;
  EXPECT_FLOAT_EQ(level[71], 0.0f);
  EXPECT_TRUE(BtlState().BtlCutIn.processes.empty());
  EXPECT_EQ(BtlState().BtlCutIn.current, -1);
  EXPECT_EQ(BtlState().BtlCutIn.hold_count, 0);
}

TEST_F(CutInBlackOutTest, OneTimeValueIsAHoldOnly) {
  BtlCutIn_Set(Request({10}));
  BtlCutIn_Update();
  EXPECT_EQ(BtlState().BtlCutIn.processes[0].state, BtlCutInProc::kHold);
  EXPECT_FLOAT_EQ(BtlBlackOut_GetLevel(), 1.0f);
  for (int i = 0; i < 10; ++i) BtlCutIn_Update();
  EXPECT_TRUE(BtlState().BtlCutIn.processes.empty());
}

TEST_F(CutInBlackOutTest, HalfStrengthAndDominance) {
  struct Case {
    const char* what;
    std::vector<int32_t> kinds;
    int32_t dominant;
    float max_level;
    bool holds;
  };
  const Case cases[] = {
      {"a half-strength process stays at 0.5 and adds no hold", {1}, 0, 0.5f, false},
      {"the later of two equal cut-ins", {0, 0}, 1, 1.0f, true},
      {"the lower kind wins", {1, 0}, 1, 1.0f, true},
      {"kind 255 wins whatever its level", {0, 255, 0}, 1, 1.0f, true},
  };
  for (const Case& c : cases) {
    SetUp();
    for (int32_t k : c.kinds) BtlCutIn_Set(Request({6, 60, 6}, k));
    float top = 0.0f;
    int32_t holds = 0;
    for (int i = 0; i < 30; ++i) {
      BtlCutIn_Update();
      top = std::max(top, BtlBlackOut_GetLevel());
      holds = std::max(holds, BtlState().BtlCutIn.hold_count);
      EXPECT_EQ(BtlState().BtlCutIn.current, c.dominant) << c.what << " frame " << i;
    }
    EXPECT_FLOAT_EQ(top, c.max_level) << c.what;
    EXPECT_EQ(holds > 0, c.holds) << c.what;
  }
}

TEST_F(CutInBlackOutTest, EraseSkipsOrShortensTheHold) {
  BtlCutIn_Set(Request({6, 60, 6}, 0, 0));
  BtlCutIn_Set(Request({6, 60, 6}, 1, 1));
  BtlCutIn_Update();
  BtlCutIn_EraseSide(0);  // still fading in: straight to the fade-out
  for (int i = 0; i < 6; ++i) BtlCutIn_Update();
  EXPECT_EQ(BtlState().BtlCutIn.processes[0].state, BtlCutInProc::kFadeOut);
  BtlCutIn_EraseSide(1);  // in the hold: at most 30 more frames
  EXPECT_EQ(BtlState().BtlCutIn.processes[1].state, BtlCutInProc::kHold);
  EXPECT_LE(BtlState().BtlCutIn.processes[1].counter, 30);
  for (int i = 0; i < 40; ++i) BtlCutIn_Update();
  EXPECT_TRUE(BtlState().BtlCutIn.processes.empty());
}

TEST_F(CutInBlackOutTest, FadeSlots) {
  BtlCutInRequest r = Request({2, 10, 2});
  r.colour = 0xFF102030u;
  BtlCutIn_SetFade(3, r);  // no such slot
  BtlCutIn_SetFade(-1, r);
  BtlCutIn_Update();
  EXPECT_FLOAT_EQ(BtlBlackOut_GetLevel(), 0.0f);
  BtlCutIn_SetFade(0, r);
  for (int i = 0; i < 3; ++i) BtlCutIn_Update();
  EXPECT_FLOAT_EQ(BtlBlackOut_GetLevel(), 1.0f);
  EXPECT_FLOAT_EQ(BtlBlackOut_GetStageLevel(), 0.0f);  // only slot 2 darkens the stage
  BtlCutIn_SetFade(2, r);
  for (int i = 0; i < 3; ++i) BtlCutIn_Update();
  EXPECT_FLOAT_EQ(BtlBlackOut_GetStageLevel(), 1.0f);
  EXPECT_EQ(BtlState().BtlCutIn.fades[2].colour, 0xFF102030u);
  EXPECT_EQ(BtlState().BtlCutIn.current, -1);  // fades are no dominant process
}

TEST_F(CutInBlackOutTest, StateBlockRoundTrips) {
  BtlCutInRequest r = Request({6, 60, 6});
  r.move = "Mv_Named";
  BtlCutIn_Set(r);
  BtlCutIn_SetFade(1, Request({4}));
  BtlCutIn_SetStagePriorityWord(2, 5);
  for (int i = 0; i < 8; ++i) BtlCutIn_Update();
  std::vector<uint8_t> image(BtlCutIn_Size());
  const int32_t n = BtlCutIn_Save(image.data());
  ASSERT_EQ(static_cast<size_t>(n), image.size());
  EXPECT_EQ(BtlCutIn_Check(image.data(), image.size()), n);
  EXPECT_EQ(BtlCutIn_Check(image.data(), image.size() - 1), 0);
  std::vector<float> levels;
  for (int i = 0; i < 70; ++i) {
    BtlCutIn_Update();
    levels.push_back(BtlBlackOut_GetLevel());
  }
  BtlState().BtlCutIn = CBtlCutInBlackOut{};
  ASSERT_EQ(BtlCutIn_Load(image.data()), n);
  std::vector<uint8_t> again(BtlCutIn_Size());
  ASSERT_EQ(BtlCutIn_Save(again.data()), n);
  EXPECT_EQ(image, again);
  EXPECT_TRUE(BtlCutIn_HasStagePriority());
  EXPECT_EQ(BtlState().BtlCutIn.processes[0].move, "Mv_Named");
  for (int i = 0; i < 70; ++i) {
    BtlCutIn_Update();
    EXPECT_FLOAT_EQ(BtlBlackOut_GetLevel(), levels[static_cast<size_t>(i)]) << i;
  }
}

// The background plays on every frame a process rules, whether it shows or
// not, and stands still while none does or before the set-up.
TEST_F(CutInBlackOutTest, BackgroundPlaysWhileAProcessRulesShownOrNot) {
  struct Case {
    const char* what;
    bool set_up;
    bool process;
    int32_t frames;
    int32_t bg_frame;
  };
  const Case cases[] = {
      {"a half-strength process, background hidden", true, true, 10, 10},
      {"no process", true, false, 10, 0},
      {"before the set-up", false, true, 10, 0},
  };
  for (const Case& c : cases) {
    BtlState().BtlCutIn = CBtlCutInBlackOut{};
    if (c.set_up) BtlCutIn_Setup();
    BtlBlackOut_Reset();
    if (c.process) BtlCutIn_Set(Request({0, 20, 0}, 1));
    for (int32_t i = 0; i < c.frames; ++i) BtlCutIn_Update();
    EXPECT_EQ(BtlState().BtlCutIn.bg_visible, 0) << c.what;
    EXPECT_EQ(BtlState().BtlCutIn.bg_frame, c.bg_frame) << c.what;
  }
  // Shown mid-way, it goes on from there.
  BtlCutIn_Setup();
  BtlBlackOut_Reset();
  BtlCutIn_Set(Request({0, 20, 0}, 1));
  for (int32_t i = 0; i < 4; ++i) BtlCutIn_Update();
  BtlCutIn_SetBackgroundVisible(1);
  BtlCutIn_Update();
  EXPECT_EQ(BtlState().BtlCutIn.bg_frame, 5);
}

// The cut-in background and the special finish: shown, hidden and started
// again from their first picture; before the set-up nothing changes.
TEST_F(CutInBlackOutTest, BackgroundAndSpecialFinishShowAndHide) {
  BtlCutIn_SetBackgroundVisible(5);
  EXPECT_EQ(BtlState().BtlCutIn.bg_visible, 1);
  BtlCutIn_StartSpecialFinish();
  for (int i = 0; i < 12; ++i) BtlCutIn_Update();
  EXPECT_EQ(BtlState().BtlCutIn.finish_frame, 12);
  BtlCutIn_StartSpecialFinish();
  EXPECT_EQ(BtlState().BtlCutIn.finish_frame, 0) << "a new finish starts from its first picture";
  EXPECT_EQ(BtlState().BtlCutIn.finish_visible, 1);
  BtlCutIn_SetBackgroundVisible(0);
  EXPECT_EQ(BtlState().BtlCutIn.bg_visible, 0);
  BtlCutIn_SetBackgroundVisible(1);
  BtlCutIn_Update();
  BtlCutIn_HideAll();
  EXPECT_EQ(BtlState().BtlCutIn.bg_visible, 0);
  EXPECT_EQ(BtlState().BtlCutIn.finish_visible, 0);
  EXPECT_EQ(BtlState().BtlCutIn.bg_frame, 0);
  EXPECT_EQ(BtlState().BtlCutIn.finish_frame, 0);
  BtlCutIn_ReleaseResources();
  BtlCutIn_SetBackgroundVisible(1);
  BtlCutIn_StartSpecialFinish();
  EXPECT_EQ(BtlState().BtlCutIn.bg_visible, 0);
  EXPECT_EQ(BtlState().BtlCutIn.finish_visible, 0);
}

}  // namespace
