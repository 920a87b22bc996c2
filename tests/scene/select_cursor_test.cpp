// The selection cursor over cut data built in memory, the scroll bar's knob
// and quads, and the key-guide line's fitting and scrolling.
#include "scene/select_cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "gfx/bmfont.h"
#include "guide_font_fixture.h"
#include "gfx/draw_list.h"
#include "gfx/pat_file.h"
#include "scene/sys_window.h"
#include "guide_sheet.h"
#include "support/pani_recorder.h"

using namespace gfx;
using namespace scene;

namespace {

// Cut data whose patterns carry the given names, each placing one small part.
CPaniData* MakeCursorData(const std::vector<std::string>& names) {
  auto* data = new CPaniData();
  data->Adopt(pani_test::MakeCells(names));
  return data;
}

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = MakeCursorData({"cursor384_ac_100", "cursor384_ac_101", "cursor384_ac_102", "cursor384_ac_103",
                            "shiori_ac_100"});
    SetCursorCutData(data_);
  }
  void TearDown() override {
    SetCursorCutData(nullptr);
    delete data_;
  }
  CPaniData* data_ = nullptr;
};

TEST_F(CursorTest, KindsBuildTheirLoopingFrameSets) {
  struct Case {
    int32_t kind;
    size_t frames;
    float seconds;
    int32_t width;
  };
  const Case cases[] = {{0, 4, 0.33333334f, 384}, {10, 1, 8.333334f, 100}, {12, 4, 0.33333334f, 848}};
  for (const Case& c : cases) {
    CSelectCursor cursor;
    cursor.visible = 1;
    cursor.SetKind(c.kind);
    EXPECT_EQ(cursor.kind, c.kind);
    EXPECT_EQ(cursor.visible, 0);  // hidden until the owner shows it
    EXPECT_EQ(cursor.cursor_width, c.width);
    ASSERT_EQ(cursor.manager.Count(), 1u);
    EXPECT_EQ(cursor.manager.NameAt(0), "0");
    const CPaniData_Anime* a = cursor.manager.At(0);
    ASSERT_EQ(a->items.size(), c.frames + 1);
    for (size_t i = 0; i < c.frames; ++i) {
      EXPECT_EQ(a->items[i]->Kind(), kPaniItemFrame);
      EXPECT_FLOAT_EQ(a->items[i]->GetLength(), c.seconds);
    }
    EXPECT_EQ(a->items[c.frames]->Kind(), kPaniItemJump);
    EXPECT_EQ(a->items[c.frames]->GetJumpTarget(), 0);
    EXPECT_EQ(a->items[c.frames]->GetJumpFlag(), 0);
  }
}

TEST_F(CursorTest, UnknownKindOrMissingDataLeaveAnEmptyCursor) {
  CSelectCursor cursor;
  cursor.SetKind(0);
  cursor.SetKind(5);  // no such kind: nothing to draw
  EXPECT_EQ(cursor.manager.Count(), 0u);
  EXPECT_EQ(cursor.kind, 5);
  SetCursorCutData(nullptr);
  cursor.SetKind(2);
  EXPECT_EQ(cursor.manager.Count(), 0u);
  EXPECT_EQ(cursor.cursor_width, 768);  // the width is known all the same
  cursor.Update();
  cursor.Render();
}

TEST_F(CursorTest, UpdateHandsOverFieldsAndLoops) {
  CSelectCursor cursor;
  cursor.SetKind(0);
  cursor.visible = 1;
  cursor.priority = 42;
  cursor.alpha = 0x80;
  cursor.x = 640;
  cursor.y = 367;
  cursor.x_scale = 1500;
  std::set<int32_t> seen;
  for (int i = 0; i < 90; ++i) {
    cursor.Update();
    seen.insert(cursor.manager.At(0)->item_index);
  }
  EXPECT_EQ(seen, std::set<int32_t>({0, 1, 2, 3}));  // the jump takes it back to the first frame
  const CPaniData_Anime* a = cursor.manager.At(0);
  EXPECT_EQ(a->visible, 1);
  EXPECT_EQ(a->priority, 42);
  EXPECT_EQ(a->colour >> 24, 0x80u);
  EXPECT_EQ(a->position_x, 640);
  EXPECT_EQ(a->position_y, 367);
  EXPECT_EQ(a->x_scale, 1500);
  EXPECT_EQ(cursor.manager.frame_counter, 90);
  pani_test::Recorder rec;
  cursor.Render();
  const std::vector<pani_test::PartDraw> draws = rec.Draws();
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws[0].priority, 42);
  EXPECT_EQ(draws[0].colour >> 24, 0x80u);
}

// ---- Scroll bar ----

struct Rect {
  int32_t x, y, w, h;
  uint32_t colour;
  bool operator==(const Rect& o) const {
    return std::tie(x, y, w, h, colour) == std::tie(o.x, o.y, o.w, o.h, o.colour);
  }
};

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override { gfx::CDrawList::Create(gfx::GetDefaultDrawList(), 64, 256); }
  void TearDown() override { gfx::CDrawList::Reset(gfx::GetDefaultDrawList()); }
  static std::vector<Rect> Quads() {
    std::vector<Rect> out;
    gfx::GetDefaultDrawList()->ForEachCommand([&](gfx::CDrawCmd* c) {
      if (c->kind != gfx::kCmdQuad2D) return;
      const auto& v = c->quad2d.v;
      out.push_back({static_cast<int32_t>(v[0].x), static_cast<int32_t>(v[0].y),
                     static_cast<int32_t>(v[3].x - v[0].x), static_cast<int32_t>(v[3].y - v[0].y), v[0].diffuse});
    });
    return out;
  }
};

TEST(ScrollBar, KnobLengthAndOffset) {
  struct Case {
    int32_t first, visible, total, length, offset, knob;
  };
  const Case cases[] = {
      {0, 5, 5, 100, 0, 100},    // every row fits: a full-length knob
      {0, 8, 5, 100, 0, 100},
      {0, 5, 20, 100, 0, 25},
      {10, 5, 20, 100, 50, 25},
      {15, 5, 20, 100, 75, 25},  // the last page sits at the end
      {16, 5, 20, 100, 75, 25},
      {1, 3, 7, 50, 7, 21},
  };
  for (const Case& c : cases) {
    int32_t offset = -1, knob = -1;
    ScrollBarKnob(c.first, c.visible, c.total, c.length, &offset, &knob);
    EXPECT_EQ(offset, c.offset) << c.first << "/" << c.total;
    EXPECT_EQ(knob, c.knob) << c.first << "/" << c.total;
  }
}

TEST(ScrollBar, KnobPulsesBetween128And255Over120Frames) {
  EXPECT_EQ(ScrollBarKnobBrightness(0), 255);
  EXPECT_EQ(ScrollBarKnobBrightness(60), 128);
  EXPECT_EQ(ScrollBarKnobBrightness(120), 255);
  for (int f = 0; f < 120; ++f) {
    EXPECT_GE(ScrollBarKnobBrightness(f), 128);
    EXPECT_LE(ScrollBarKnobBrightness(f), 255);
  }
  EXPECT_EQ(CosPulse(255, 128, 120, 0), 128);
  EXPECT_EQ(CosPulse(255, 128, 120, 60), 255);
  EXPECT_EQ(CosPulse(10, 0, 0, 5), 0);  // no period: the low value
}

TEST_F(DrawTest, ScrollBarQueuesKnobTrackAndOutline) {
  DrawScrollBar(100, 200, 10, 5, 20, 100, 0x80, 0, 7);
  // A bucket draws its latest command first, so the knob queued first ends
  // on top of the track and the outline.
  const std::vector<Rect> expected = {
      {100, 198, 4, 104, 0x80E6E6E6u},
      {100, 199, 4, 102, 0x80000000u},
      {100, 250, 4, 25, 0x80FFFFFFu},  // knob, full brightness on frame 0
  };
  EXPECT_EQ(Quads(), expected);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  DrawScrollBar(100, 200, 0, 5, 20, -1, 255, 0, 7);
  EXPECT_TRUE(Quads().empty());
}

// ---- Key-guide line ----

constexpr int32_t kGuideSlot = 3;
constexpr int32_t kCharWidth = 11;  // advance 10 and the font's spacing of 1

class GuideTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    gfx::CBMFont* font = MakeGuideFont('A');
    ASSERT_NE(font, nullptr);
    gfx::BMFontTable(kGuideSlot) = font;
  }
  void TearDown() override {
    gfx::UnloadBMFont(kGuideSlot);
    DrawTest::TearDown();
  }
  static std::string Text(int n) { return std::string(static_cast<size_t>(n), 'A'); }
};

TEST_F(GuideTest, FitLineByAlignment) {
  struct Case {
    int32_t x, alignment, chars, frame;
    bool moved;
    int32_t fitted_x;
  };
  const Case cases[] = {
      {100, 0, 10, 0, false, 132},
      {1280, 1, 10, 0, false, 1106},
      {640, 2, 10, 0, false, 585},
      {60, 2, 10, 0, true, 40},      // would start at 5: moved to 40, no scroll
      {0, 0, 130, 0, true, 40},      // 1430 wide: waits 120 frames ...
      {0, 0, 130, 60, true, 40},
      {0, 0, 130, 119, true, 40},
      {0, 0, 130, 120, true, 40},
      {0, 0, 130, 121, true, 39},    // ... scrolls a pixel a frame ...
      {0, 0, 130, 374, true, -214},  // ... by |1176 - 1430| ...
      {0, 0, 130, 493, true, -214},  // ... holds for the rest of the cycle ...
      {0, 0, 130, 494, true, 40},    // ... and starts again
      {0, 0, 114, 200, true, -40},   // 1254 wide: 78 + 40 to scroll, cycle 358
      {0, 0, 114, 238, true, -78},
  };
  for (const Case& c : cases) {
    int32_t x = c.x, y = 0;
    uint32_t width = 0;
    const std::string text = Text(c.chars);
    EXPECT_EQ(GuideText_FitLine(&x, &y, c.alignment, text.c_str(), c.frame, &width, 100, 100, kGuideSlot), c.moved)
        << c.chars << "@" << c.frame;
    EXPECT_EQ(x, c.fitted_x) << c.chars << "@" << c.frame;
    EXPECT_EQ(width, static_cast<uint32_t>(kCharWidth * c.chars));
  }
}

TEST_F(GuideTest, GuideTextWithNegativePriorityOnlyMeasures) {
  EXPECT_EQ(DrawGuideText(0, 0, "AAAA", 0xFFFFFFFFu, -1), 44);
  EXPECT_TRUE(Quads().empty());
  EXPECT_EQ(DrawGuideText(0, 0, "AAAA", 0xFFFFFFFFu, 5), 44);
  EXPECT_EQ(Quads().size(), 4u);
  EXPECT_EQ(GuideRightX("AAAA"), 1140);
  EXPECT_EQ(WindowLeftX(640, 400), 360);
  EXPECT_EQ(HalfPlus344(100), 394);
}

TEST_F(GuideTest, GuideLineBarFramesTheTextOrSpansTheScreen) {
  // The bar pieces are only queued; a handle to no texture stands in for the sheet.
  static gfx::CDxTex* no_texture = nullptr;
  scene_test::PutGuideSheet(&no_texture);
  DrawGuideLine(1280, 688, 1, "AAAA", 0xFFFFFFFFu, 10, 0);
  std::vector<Rect> q = Quads();
  ASSERT_EQ(q.size(), 7u);  // three bar pieces and four characters
  // The framed bar around the text at 1280 - 44 - 64 = 1172.
  EXPECT_TRUE(std::find(q.begin(), q.end(), Rect{1140, 688, 32, 32, 0xFFFFFFFFu}) != q.end());
  EXPECT_TRUE(std::find(q.begin(), q.end(), Rect{1172, 688, 44, 32, 0xFFFFFFFFu}) != q.end());
  EXPECT_TRUE(std::find(q.begin(), q.end(), Rect{1216, 688, 64, 32, 0xFFFFFFFFu}) != q.end());
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  const std::string wide = Text(130);
  DrawGuideLine(1280, 688, 1, wide.c_str(), 0xFFFFFFFFu, 10, 0);
  q = Quads();
  EXPECT_TRUE(std::find(q.begin(), q.end(), Rect{0, 688, 1216, 32, 0xFFFFFFFFu}) != q.end());
  EXPECT_TRUE(std::find(q.begin(), q.end(), Rect{1216, 688, 64, 32, 0xFFFFFFFFu}) != q.end());
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  DrawGuideLine(1280, 688, 1, "", 0xFFFFFFFFu, 10, 0);
  EXPECT_TRUE(Quads().empty());
  // Without the sheet the text is still drawn but no white bar is.
  scene_test::PutGuideSheet(nullptr);
  DrawGuideLine(1280, 688, 1, "AAAA", 0xFFFFFFFFu, 10, 0);
  EXPECT_EQ(Quads().size(), 4u);
}

TEST_F(GuideTest, ShoulderGlyphsAreCentredInTheirCellUnderTheGlyphOverride) {
  static gfx::CDxTex* no_texture = nullptr;
  scene_test::PutGuideSheet(&no_texture);
  auto draw = [](bool r1) {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    if (r1) DrawGlyphR1(100, 200, 0x80808080u, 5);
    else DrawGlyphL1(100, 200, 0x80808080u, 5);
    return Quads();
  };
  // Both pictures are 44 x 32: a 32 x 44 cell puts them 6 left and 6 down.
  struct Case {
    bool r1;
    int32_t override_word, dx, dy;
  };
  const Case cases[] = {{true, 0, 0, 0}, {false, 0, 0, 0}, {true, 1, -6, 6}, {false, 1, -6, 6}};
  SetGlyphOverride(0);
  const std::vector<Rect> plain = draw(true);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].x, 100);
  EXPECT_EQ(plain[0].w, 44);
  EXPECT_EQ(plain[0].colour, 0xFFFFFFFFu);  // always white
  for (const Case& c : cases) {
    SetGlyphOverride(c.override_word);
    const std::vector<Rect> q = draw(c.r1);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0], (Rect{100 + c.dx, plain[0].y + c.dy, 44, 32, 0xFFFFFFFFu})) << c.r1 << "/" << c.override_word;
  }
  SetGlyphOverride(0);
  scene_test::PutGuideSheet(nullptr);
}

}  // namespace
