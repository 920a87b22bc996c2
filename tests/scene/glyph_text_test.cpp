// Glyph tags, number formatting and the key guide's alternation.
#include "scene/glyph_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace scene;

namespace {

TEST(GlyphText, TagsYieldGlyphs) {
  struct Case {
    const char* text;
    bool kind5To8;
    int32_t glyph;
    size_t length;
  };
  const Case cases[] = {
      {"%OK% to accept", false, 5, 4}, {"%CANCEL%", false, 4, 8}, {"%DPAD_V%x", false, 2, 8},
      {"%TM%", false, 19, 4},          {"%TM%", true, 20, 4},     {"%L%", false, 16, 3},
      {"%L1%", false, 8, 4},           {"%MARK_LOSE%", false, 26, 11}, {"%OK", false, -1, 0},
      {"OK%", false, -1, 0},           {"", false, -1, 0},
  };
  for (const Case& c : cases) {
    size_t n = 99;
    EXPECT_EQ(ParseGlyphTag(c.text, c.kind5To8, &n), c.glyph) << c.text;
    EXPECT_EQ(n, c.length) << c.text;
  }
  SetGlyphTagsDisabled(true);
  EXPECT_EQ(ParseGlyphTag("%OK%", false, nullptr), -1);
  SetGlyphTagsDisabled(false);
  EXPECT_EQ(ParseGlyphTag(nullptr, false, nullptr), -1);
}

TEST(GlyphText, SheetRectangles) {
  ASSERT_NE(GetGlyphRect(5), nullptr);
  EXPECT_EQ(GetGlyphRect(5)->source_x, 32);
  EXPECT_EQ(GetGlyphRect(0)->height, 46);
  EXPECT_EQ(GetGlyphRect(26)->source_y, 200);
  EXPECT_EQ(GetGlyphRect(27), nullptr);
  EXPECT_EQ(GetGlyphRect(-1), nullptr);
}

TEST(GlyphText, NumbersWithCommas) {
  struct Case {
    uint32_t value;
    const char* text;
  };
  const Case cases[] = {{0, "0"},           {999, "999"},           {1000, "1,000"},
                        {1005, "1,005"},    {999999, "999,999"},    {1234567, "1,234,567"},
                        {999999999, "999,999,999"}, {4294967295u, "4,294,967,295"}};
  for (const Case& c : cases) {
    char out[32];
    FormatNumberWithCommas(c.value, out);
    EXPECT_STREQ(out, c.text) << c.value;
  }
}

uint64_t g_now = 0;
uint64_t FakeNow() { return g_now; }
KeyGuideInputs g_in;

class KeyGuideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 1000000;
    g_in = KeyGuideInputs{};
    KeyGuide_SetClock(&FakeNow, 1000);
    KeyGuide_ResetAll();
  }
  void TearDown() override {
    KeyGuide_SetClock(nullptr, 0);
    KeyGuide_ResetAll();
  }
  // Displays after each step of ms milliseconds.
  std::vector<int32_t> Run(int32_t mode, int steps, uint64_t ms) {
    std::vector<int32_t> seen;
    for (int i = 0; i < steps; ++i) {
      g_now += ms;
      SetKeyGuideMode(mode, g_in);
      UpdateKeyGuideCycle(g_in);
      seen.push_back(GetKeyGuideDisplay());
    }
    return seen;
  }
};

TEST_F(KeyGuideTest, SwitchesOnlyAfterMoreThanFourSeconds) {
  SetKeyGuideMode(0, g_in);
  g_now += 4000;
  UpdateKeyGuideCycle(g_in);
  EXPECT_EQ(GetKeyGuideDisplay(), 0);
  g_now += 1;
  UpdateKeyGuideCycle(g_in);
  EXPECT_EQ(GetKeyGuideDisplay(), 1);
  g_now += 4000;
  UpdateKeyGuideCycle(g_in);
  EXPECT_EQ(GetKeyGuideDisplay(), 1);
  g_now += 1;
  UpdateKeyGuideCycle(g_in);
  EXPECT_EQ(GetKeyGuideDisplay(), 0);
}

TEST_F(KeyGuideTest, AlternationBySceneAndPad) {
  struct Case {
    int32_t scene, game_mode, menu_pad, side_pad, both_blocks, mode;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      {3, 0, 0, 0, 1, 0, {0, 1, 2, 0, 1}},   // title: all three in turn
      {3, 0, 0, 0, 0, 0, {0, 1, 0, 1, 0}},   // block 0 only
      {10, 0, 0, 0, 1, 0, {0, 1, 0, 1, 0}},  // pad 0 elsewhere
      {10, 0, 1, 0, 1, 0, {0, 2, 0, 2, 0}},  // menu pad 1
      {10, 1, 0, 1, 1, 0, {0, 2, 0, 2, 0}},  // versus: the pausing player's pad
      {46, 0, 1, 0, 1, 0, {0, 2, 0, 2, 0}},
      {3, 0, 0, 0, 1, 1, {0, 0, 0, 0, 0}},   // buttons only
      {3, 0, 0, 0, 1, 2, {1, 2, 1, 2, 1}},   // keys only, title
  };
  for (const Case& c : cases) {
    KeyGuide_ResetAll();
    g_in.scene = c.scene;
    g_in.game_mode = c.game_mode;
    g_in.menu_pad = c.menu_pad;
    g_in.pausing_side_pad = c.side_pad;
    g_in.both_blocks = c.both_blocks;
    // One step every 2.5 s: a switch on every second step.
    std::vector<int32_t> seen = Run(c.mode, 10, 2500);
    std::vector<int32_t> every_other;
    for (size_t i = 0; i < seen.size(); i += 2) every_other.push_back(seen[i]);
    EXPECT_EQ(every_other, c.expected) << "scene " << c.scene << " mode " << c.mode;
  }
}

TEST_F(KeyGuideTest, FrameStepFollowsTheOptionsSetting) {
  // Settings 0 alternate, 1 glyphs only, 2 keys only; a change of setting
  // takes effect on the next frame and restarts the 4 s wait.
  struct Case {
    int32_t setting;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {{0, {0, 1, 2}}, {1, {0, 0, 0}}, {2, {1, 2, 1}}};
  g_in.scene = 3;
  for (const Case& c : cases) {
    KeyGuide_ResetAll();
    EXPECT_EQ(GetKeyGuideSetting(), 0);
    SetKeyGuideSetting(c.setting);
    std::vector<int32_t> seen;
    for (int i = 0; i < 3; ++i) {
      StepKeyGuideFrame(g_in);
      seen.push_back(GetKeyGuideDisplay());
      g_now += 4001;
    }
    EXPECT_EQ(GetKeyGuideMode(), c.setting);
    EXPECT_EQ(seen, c.expected) << c.setting;
  }
  // Switching the setting mid-way resets the wait: no switch 4 s after it.
  KeyGuide_ResetAll();
  StepKeyGuideFrame(g_in);
  g_now += 3000;
  SetKeyGuideSetting(2);
  StepKeyGuideFrame(g_in);
  EXPECT_EQ(GetKeyGuideDisplay(), 1);
  g_now += 4000;
  StepKeyGuideFrame(g_in);
  EXPECT_EQ(GetKeyGuideDisplay(), 1);
  g_now += 1;
  StepKeyGuideFrame(g_in);
  EXPECT_EQ(GetKeyGuideDisplay(), 2);
}

// A player on the keyboard reads the keyboard's keys from the first frame
// it is used, whatever the turn: no pad pictures come back while no pad is
// used; a pad's button back in use shows the buttons at once and the turns
// go on. A setting of buttons only still shows buttons.
TEST_F(KeyGuideTest, TheKeyboardInUseKeepsTheGuideOnItsKeys) {
  struct Case {
    int32_t scene, menu_pad, setting;
    std::vector<int32_t> expected;  // at once, then after each of three turns
  };
  const Case cases[] = {
      {10, 0, 0, {1, 1, 1, 1}},  // a battle: player 1's keys
      {10, 1, 0, {2, 2, 2, 2}},  // the second player's menus: its block
      {3, 0, 0, {1, 2, 1, 2}},   // the title: both blocks in turn, never buttons
      {10, 0, 1, {0, 0, 0, 0}},  // buttons only, as asked
      {10, 0, 2, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    KeyGuide_ResetAll();
    SetKeyGuideSetting(c.setting);
    g_in = KeyGuideInputs{};
    g_in.scene = c.scene;
    g_in.menu_pad = c.menu_pad;
    StepKeyGuideFrame(g_in);  // the pad's first frame: the turns start
    g_now += 1000;
    g_in.keyboard_in_use = true;
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i) {
      StepKeyGuideFrame(g_in);
      seen.push_back(GetKeyGuideDisplay());
      g_now += 4001;
    }
    EXPECT_EQ(seen, c.expected) << "scene " << c.scene << " setting " << c.setting;
  }
  SetKeyGuideSetting(0);
  // Back on a pad: its buttons at once, then the turns as before.
  KeyGuide_ResetAll();
  g_in = KeyGuideInputs{};
  g_in.scene = 10;
  g_in.keyboard_in_use = true;
  StepKeyGuideFrame(g_in);
  EXPECT_EQ(GetKeyGuideDisplay(), 1);
  g_now += 2000;
  g_in.keyboard_in_use = false;
  StepKeyGuideFrame(g_in);
  EXPECT_EQ(GetKeyGuideDisplay(), 0);
  g_now += 4001;
  StepKeyGuideFrame(g_in);
  EXPECT_EQ(GetKeyGuideDisplay(), 1);
}

TEST_F(KeyGuideTest, KeysOnlyPicksTheSecondBlockForPadOneOutsideMenus) {
  g_in.scene = 10;
  g_in.menu_pad = 1;
  SetKeyGuideMode(2, g_in);
  EXPECT_EQ(GetKeyGuideDisplay(), 2);
  ResetKeyGuideDisplay();
  EXPECT_EQ(GetKeyGuideDisplay(), 0);
  EXPECT_FALSE(KeyGuide_IsRestrictedScene(45));
  EXPECT_TRUE(KeyGuide_IsRestrictedScene(1));
}

}  // namespace
