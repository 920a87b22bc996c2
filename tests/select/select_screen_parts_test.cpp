// The select's time digits, colour-step arrows and screen parts.
#include <gtest/gtest.h>

#include "select/select_screen_parts.h"

#include <cstdio>
#include <string>

#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"

using namespace selection;

namespace {

struct TimeCase {
  float t;
  bool shown, infinity;
  int32_t tens, ones;
  uint32_t rgb;
};

TEST(CSelTimeDigitsTest, ShowTheNextWholeSecondAndBlinkRedOverTheLastEight) {
  const TimeCase cases[] = {
      {1000.0f, false, false, 0, 0, 0xFFFFFFu},  // before the time is to show
      {99.0f, false, false, 0, 0, 0xFFFFFFu},    {98.5f, true, false, 9, 9, 0xFFFFFFu},
      {-100.0f, true, true, 0, 0, 0xFFFFFFu},    // no limit
      {7.3f, true, false, 0, 8, 0xFFFFFFu},      // 7.3 x 15 = 109: the white half
      {7.25f, true, false, 0, 8, 0xFF8080u},     // 108.75: the red half
      {8.2f, true, false, 0, 9, 0xFFFFFFu},      // nine: no blink
      {0.0f, true, false, 0, 0, 0xFFFFFFu},      // time up: "00" in white
      {0.01f, true, false, 0, 1, 0xFF8080u},
  };
  for (const TimeCase& c : cases) {
    const CSelTimeDigits d = CSel_TimeDigits(c.t);
    EXPECT_EQ(d.shown, c.shown) << c.t;
    EXPECT_EQ(d.infinity, c.infinity) << c.t;
    if (!c.shown || c.infinity) continue;
    EXPECT_EQ(d.tens * 10 + d.ones, c.tens * 10 + c.ones) << c.t;
    EXPECT_EQ(d.rgb, c.rgb) << c.t;
  }
}

TEST(CSelTimeDigitsTest, TheBlinkChangesEveryFourFrames) {
  // Counting down from 6 seconds a frame at a time (the times taken half
  // way through each frame, clear of the edges): runs of 4 frames.
  uint32_t last = CSel_TimeDigits(6.0f).rgb;
  int32_t run = 0, runs = 0;
  for (int32_t frame = 0; frame < 120; ++frame) {
    const float t = (359.5f - static_cast<float>(frame)) / 60.0f;
    const uint32_t rgb = CSel_TimeDigits(t).rgb;
    ++run;
    if (rgb != last) {
      if (runs > 0) {
        EXPECT_EQ(run, 4) << "frame " << frame;
      }
      ++runs;
      run = 0;
      last = rgb;
    }
  }
  EXPECT_GT(runs, 20);
}

TEST(CSelArrowFlashTest, ARiseFlashesRightAFallLeftAndAWrapTheOtherWay) {
  EXPECT_EQ(CSel_ArrowFlash(0, 1), 1);
  EXPECT_EQ(CSel_ArrowFlash(3, 2), -1);
  EXPECT_EQ(CSel_ArrowFlash(0, 14), -1) << "left from the first colour to the last";
  EXPECT_EQ(CSel_ArrowFlash(14, 0), 1) << "right from the last to the first";
  EXPECT_EQ(CSel_ArrowFlash(1, 0), -1);
  EXPECT_EQ(CSel_ArrowFlash(4, 4), 0);
  EXPECT_EQ(CSel_ArrowFlash(-1, 4), 0) << "the window's first colour";
}

// An icon list of sections 000-011 and 099, each icon 100 pixels right of
// the last.
std::string TwelveAndRandom() {
  std::string text;
  for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 99}) {
    char section[160];
    std::snprintf(section, sizeof section,
                  "[%03d]\r\nicon=ic%d\r\nhiddun_icon=hid%d\r\nposition_x=%d\r\nposition_y=-100\r\ndelay=%d\r\n"
                  "on_1p=c1_\r\non_2p=c2_\r\non_1p_2p=c3_\r\n",
                  n, n, n, 100 * n, n % 3);
    text += section;
  }
  return text;
}

TEST(CSelIconEntriesTest, NumbersReadUpwardAndTheRandomSectionEndsTheList) {
  const std::vector<CSelIconEntry> icons = CSel_ReadIconEntries(TwelveAndRandom().c_str());
  ASSERT_EQ(icons.size(), 13u);
  EXPECT_EQ(icons[11].number, 11);
  EXPECT_TRUE(icons.back().random);
  EXPECT_EQ(icons.back().number, 99);
  EXPECT_EQ(icons[3].x, 300);
  EXPECT_EQ(icons[3].y, -100);
  EXPECT_EQ(icons[3].patterns, 5) << "the default frame count";
  EXPECT_EQ(icons[3].cursor[2], "c3_");

  // A gap reads the random cell there and ends the list; without a random
  // section a gap is passed over; never more than 39 icons.
  EXPECT_EQ(CSel_ReadIconEntries("[000]\r\n[002]\r\n[099]\r\n").size(), 2u);
  EXPECT_EQ(CSel_ReadIconEntries("[000]\r\n[002]\r\n").size(), 2u);
  std::string many;
  for (int n = 0; n < 60; ++n) many += "[" + std::string(n < 10 ? "00" : "0") + std::to_string(n) + "]\r\n";
  EXPECT_EQ(CSel_ReadIconEntries(many.c_str()).size(), 39u);
  EXPECT_TRUE(CSel_ReadIconEntries(nullptr).empty());
}

// Parts built without pictures: their play and visibility are what the
// screen draws by.
struct ScreenParts {
  CSel_PAni parts{nullptr, {}, nullptr, TwelveAndRandom().c_str()};
  // Cursor parts share their name over the icons: found by position.
  scene::CPaniData_Anime* FindCursor(int list, int icon) {
    const std::string name = "cursor_0_" + std::to_string(list) + "p_c" + std::to_string(list) + "_";
    scene::CPaniData_AnimeManager& m = parts.Parts();
    int seen = 0;
    for (size_t i = 0; i < m.Count(); ++i)
      if (m.NameAt(i) == name && seen++ == icon) return m.At(i);
    return nullptr;
  }
  bool Visible(const char* name) {
    scene::CPaniData_Anime* a = parts.Part(name);
    return a != nullptr && a->GetView() != 0;
  }
};

TEST(CSelPartsTest, IconsOfUnreleasedCharactersShowTheirHiddenFrames) {
  ScreenParts p;
  // No character is released without a table; the random cell always is.
  scene::CPaniData_Anime* locked = p.parts.Part("faceThumb003");
  scene::CPaniData_Anime* random = p.parts.Part("faceThumb099");
  ASSERT_NE(locked, nullptr);
  ASSERT_NE(random, nullptr);
  EXPECT_STREQ(locked->items[0]->GetCellName(), "hid3_000h");
  EXPECT_STREQ(random->items[4]->GetCellName(), "ic99_004");
  EXPECT_EQ(locked->position_x, 300);
  EXPECT_EQ(locked->position_y, 260);
  // Icons come in by their delay, the earliest drawn over the later.
  EXPECT_FLOAT_EQ(p.parts.Part("faceThumb002")->start_wait, 2.0f / 60.0f);
  EXPECT_EQ(p.parts.Part("faceThumb000")->priority, 521);
  EXPECT_EQ(p.parts.Part("faceThumb002")->priority, 521 + 9);
}

TEST(CSelPartsTest, EachSidesCursorFollowsItsCellAndFlashesOnTheDecision) {
  ScreenParts p;
  CSelSideView& one = p.parts.side[0];
  one.shown = true;
  one.chara = 4;
  p.parts.Update();
  scene::CPaniData_Anime* on4 = p.FindCursor(1, 4);
  ASSERT_NE(on4, nullptr);
  EXPECT_EQ(on4->GetView(), 1);
  EXPECT_EQ(on4->position_x, 400);
  EXPECT_EQ(on4->position_y, 260);
  EXPECT_EQ(p.FindCursor(2, 4)->GetView(), 0) << "side 2 takes no part";
  EXPECT_EQ(p.FindCursor(3, 4)->GetView(), 0);

  one.chara = 5;
  p.parts.Update();
  EXPECT_EQ(on4->GetView(), 0) << "the cursor left the icon";
  EXPECT_EQ(p.FindCursor(1, 5)->GetView(), 1);

  // The decision's frame plays the flash; the random cell's cursor is the
  // last icon's.
  one.status = 1;
  p.parts.Update();
  scene::CPaniData_Anime* on5 = p.FindCursor(1, 5);
  EXPECT_EQ(on5->item_index, on5->FindTag("flash") + 1);
  one.status = 0;
  one.onRandom = true;
  p.parts.Update();
  EXPECT_EQ(p.FindCursor(1, 12)->GetView(), 1);
  EXPECT_EQ(on5->GetView(), 0);

  // Both sides on one icon: the third cursor marks it.
  CSelSideView& two = p.parts.side[1];
  one.onRandom = false;
  two.shown = true;
  two.chara = 5;
  p.parts.Update();
  EXPECT_EQ(p.FindCursor(3, 5)->GetView(), 1);
  two.chara = 6;
  p.parts.Update();
  EXPECT_EQ(p.FindCursor(3, 5)->GetView(), 0);
}

TEST(CSelPartsTest, TheTimeShowsItsTwoDigitsOrTheInfinityMark) {
  ScreenParts p;
  p.parts.time = 7.3f;
  p.parts.Update();
  EXPECT_TRUE(p.Visible("TM_10_0"));
  EXPECT_TRUE(p.Visible("TM_01_8"));
  int shown = 0;
  for (const char* stem : {"TM_01_", "TM_10_"})
    for (int n = 0; n < 10; ++n) shown += p.Visible((stem + std::to_string(n)).c_str()) ? 1 : 0;
  EXPECT_EQ(shown, 2);
  EXPECT_FALSE(p.Visible("TimeNum_Infinity"));
  p.parts.time = -1.0f;
  p.parts.Update();
  EXPECT_TRUE(p.Visible("TimeNum_Infinity"));
  EXPECT_FALSE(p.Visible("TM_01_8"));
  p.parts.time = 1000.0f;
  p.parts.Update();
  EXPECT_FALSE(p.Visible("TimeNum_Infinity"));
}

TEST(CSelPartsTest, TheColourWindowOpensInNineUpdatesAndAStepBackFromTheFirstFlashesLeft) {
  ScreenParts p;
  CSelSideView& two = p.parts.side[1];
  two.color = 0;
  two.windowTarget = 1;
  p.parts.Update();
  EXPECT_TRUE(p.Visible("2p_color_win_open"));
  int updates = 1;
  while (two.windowCurrent != 3 && updates < 30) {
    p.parts.Update();
    ++updates;
  }
  EXPECT_EQ(updates, 11) << "the first update starts it, nine play it, the next shows the open window";
  EXPECT_TRUE(p.Visible("2p_color_win_loop"));
  EXPECT_FALSE(p.Visible("2p_color_win_open"));

  two.color = 46;  // from the first colour round to the last
  p.parts.Update();
  EXPECT_TRUE(p.Visible("2p_arrow_flash_l"));
  EXPECT_FALSE(p.Visible("2p_arrow_flash_r"));
  EXPECT_EQ(p.parts.Part("2p_arrow_flash_l")->position_x, 314);
  EXPECT_EQ(p.parts.Part("2p_arrow_flash_l")->position_y, 178);

  two.windowTarget = 0;
  p.parts.Update();
  EXPECT_TRUE(p.Visible("2p_color_win_close"));
  EXPECT_FALSE(p.Visible("2p_color_win_loop"));
}

}  // namespace
