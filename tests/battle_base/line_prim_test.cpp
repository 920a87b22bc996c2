// Line trails: the ring of recorded points, the five modes and the strip
// measure.
#include "battle/base/line_prim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "chardata/mrv6_file.h"

using namespace battle;
using namespace chardata;

namespace {

CBtlLinePrim MakeTrail(int32_t mode, int32_t length) {
  CBtlLinePrim t;
  t.Init();
  t.ResetWithLength(length);
  t.mode = mode;
  t.Seed(99);
  return t;
}

void Step(CBtlLinePrim* t, int32_t x, int32_t y) {
  t->Update(x, y, 0);
  t->StepAndMeasure();
}

TEST(LinePrimTest, PlainTrailKeepsTheLastPositions) {
  CBtlLinePrim t = MakeTrail(0, 5);
  Step(&t, 0, 0);
  Step(&t, 10 * 128, 0);
  EXPECT_EQ(t.PointCount(), 2) << "before five steps only the points made count";
  EXPECT_FLOAT_EQ(t.length, 10.0f);
  EXPECT_EQ(t.segments, 1);
  for (int i = 2; i < 8; ++i) Step(&t, i * 10 * 128, 0);
  EXPECT_EQ(t.PointCount(), 5);
  EXPECT_EQ(t.PointBack(0)->x, 70 * 128);
  EXPECT_EQ(t.PointBack(4)->x, 30 * 128);
  EXPECT_EQ(t.PointBack(5), nullptr);
  EXPECT_FLOAT_EQ(t.length, 40.0f);
  EXPECT_EQ(t.segments, 4);
}

TEST(LinePrimTest, PointsWithinAPixelMeasureNoSegment) {
  CBtlLinePrim t = MakeTrail(0, 4);
  for (int i = 0; i < 6; ++i) Step(&t, 500 + i * 20, 300);  // 20 units: under a pixel
  EXPECT_EQ(t.segments, 0);
  EXPECT_LT(t.length, 1.0f);
  CBtlLinePrim same = MakeTrail(0, 3);
  for (int i = 0; i < 4; ++i) Step(&same, 640, 640);
  EXPECT_EQ(same.segments, 0);
  EXPECT_EQ(same.length, 0.0f);
}

TEST(LinePrimTest, GatherPutsHeadsOnACircleAndDrawsThemIn) {
  CBtlLinePrim t = MakeTrail(1, 8);
  t.params[0] = 100;
  t.params[1] = 4;
  for (int i = 0; i < 3; ++i) {
    t.Update(0, 0, 0);
    const double r = std::hypot(t.head.x / 128.0, t.head.y / 128.0);
    EXPECT_NEAR(r, 100.0, 1.5) << "a new head on the 100-pixel circle";
    t.StepAndMeasure();
  }
  // The newest point moved a quarter of the way in on the next step.
  const LinePrimPoint before = *t.PointBack(0);
  t.Update(0, 0, 0);
  t.StepAndMeasure();
  const LinePrimPoint& after = *t.PointBack(1);
  EXPECT_EQ(after.x, before.x - before.x / 4);
  EXPECT_EQ(after.y, before.y - before.y / 4);
}

TEST(LinePrimTest, ScatterMovesPointsOutwardsByTheirVelocity) {
  CBtlLinePrim t = MakeTrail(2, 6);
  t.params[0] = 256;  // 2 pixels a step
  // The oldest recorded point is the next to be overwritten: it stays.
  Step(&t, 0, 0);
  Step(&t, 0, 0);
  const LinePrimPoint first = *t.PointBack(0);
  EXPECT_NEAR(std::hypot(first.target_x, first.target_y), 256.0, 1.5);
  Step(&t, 0, 0);
  const LinePrimPoint& moved = *t.PointBack(1);
  EXPECT_EQ(moved.x, first.x + first.target_x);
  EXPECT_EQ(moved.y, first.y + first.target_y);
}

TEST(LinePrimTest, BoltAndBurstAreMadeOnceAndSingleSlotsAreTheSource) {
  for (int32_t mode : {3, 4}) {
    CBtlLinePrim one = MakeTrail(mode, 1);
    one.params[0] = 20;
    one.Update(1280, -640, 0);
    EXPECT_EQ(one.params[4], 1);
    ASSERT_EQ(one.PointCount(), 1);
    if (mode == 3) {
      EXPECT_EQ(one.PointBack(0)->x, 1280);
      EXPECT_EQ(one.PointBack(0)->y, -640);
    }
    CBtlLinePrim t = MakeTrail(mode, 9);
    t.params[0] = 20;
    t.params[1] = 2500;  // a quarter turn: to the right
    t.params[2] = 100;
    Step(&t, 0, 0);
    EXPECT_EQ(t.PointCount(), 9) << mode;
    EXPECT_GT(t.segments, 0) << mode;
    const LinePrimPoint shape = *t.PointBack(3);
    // Later steps only settle the points; the shape is not made again.
    Step(&t, 50000, 50000);
    EXPECT_EQ(t.PointCount(), 9);
    EXPECT_NE(t.PointBack(3)->x, 50000);
    EXPECT_LE(std::abs(t.PointBack(3)->x - shape.target_x), std::abs(shape.x - shape.target_x)) << mode;
  }
}

TEST(LinePrimTest, ResetKeepsAtLeastOneSlotAndTheSameSeedTheSameTrail) {
  CBtlLinePrim t;
  t.Init();
  t.ResetWithLength(0);
  EXPECT_EQ(t.RingLength(), 1);
  CBtlLinePrim a = MakeTrail(1, 6), b = MakeTrail(1, 6);
  a.params[0] = b.params[0] = 50;
  for (int i = 0; i < 10; ++i) {
    Step(&a, i * 300, 0);
    Step(&b, i * 300, 0);
  }
  for (int k = 0; k < a.PointCount(); ++k) EXPECT_EQ(a.PointBack(k)->x, b.PointBack(k)->x);
}

// A character's pattern table for the trail's cells: pattern 3 plays a
// two-frame streak (cell 40 added in, then cell 41 blended, looping),
// pattern 4 shows only a part picture, pattern 5 a cell on its second layer
// only, pattern 6 an unblended cell.
Mrv6DataList* TrailCells() {
  static Mrv6DataList* list = [] {
    Mrv6DataList* l = Mrv6DataList_New();
    auto add = [&](int32_t number, std::vector<std::vector<Mrv6Layer>> frames) {
      auto* pattern = new Mrv6Pattern();
      for (size_t i = 0; i < frames.size(); ++i) {
        Mrv6Frame& f = pattern->frame_store.emplace_back();
        for (size_t k = 0; k < frames[i].size(); ++k) f.image.layers[k] = frames[i][k];
        f.image.duration = 2;
        f.image.end_action = i + 1 < frames.size() ? 1 : 2;  // the last jumps back to frame 0
        pattern->frames.push_back(&f);
      }
      l->patterns[static_cast<size_t>(number)] = pattern;
    };
    auto cell = [](int16_t n, uint8_t blend, uint8_t alpha) {
      Mrv6Layer layer;
      layer.cell = n;
      layer.red = 200;
      layer.green = 100;
      layer.blue = 50;
      layer.blend = blend;
      layer.alpha = alpha;
      return layer;
    };
    Mrv6Layer part;
    part.kind = 1;
    part.cell = 2;
    add(3, {{cell(40, 2, 128)}, {cell(41, 1, 200)}});
    add(4, {{part}});
    add(5, {{cell(-1, 0, 0), cell(7, 2, 64)}});
    add(6, {{cell(12, 0, 0)}});
    return l;
  }();
  return list;
}

CBtlLinePrim SourcedTrail(int32_t explicit_cell, int32_t pattern, int32_t parts, const Mrv6DataList* set) {
  CBtlLinePrim t;
  t.Init();
  t.ResetWithLength(4);
  t.explicit_cell = explicit_cell;
  t.pattern = pattern;
  t.cell = parts;
  t.Bind(set);
  t.UpdateSource();
  return t;
}

TEST(LinePrimTest, TheDataSetGivesTheCellColourAndBlendOfThePatternsFirstCell) {
  struct Case {
    const char* what;
    int32_t explicit_cell, pattern, parts;
    int32_t steps;  // trail steps after the source was set (a frame of 2 shows for 3)
    int32_t cell;   // -1: untextured, rectangle all 0
    uint32_t colour;
    int32_t draw_mode;
    int32_t from;  // the pattern the cell came from
  };
  const Case cases[] = {
      {"playback: the streak's first frame, added", 0, 3, -1, 0, 40, 0x80C86432u, 2, 3},
      {"playback: a frame on, blended", 0, 3, -1, 3, 41, 0xC8C86432u, 1, 3},
      {"playback: round again to the first", 0, 3, -1, 6, 40, 0x80C86432u, 2, 3},
      {"playback: an unblended cell is opaque", 0, 6, -1, 0, 12, 0xFFC86432u, 1, 6},
      {"playback: the first layer with a cell", 0, 5, -1, 0, 7, 0x40C86432u, 2, 5},
      {"playback: a part picture is no cell", 0, 4, -1, 0, -1, 0xFFFFFFFFu, 1, -1},
      {"playback: a pattern the set lacks", 0, 999, -1, 0, -1, 0xFFFFFFFFu, 1, -1},
      {"playback: no pattern", 0, -1, 9, 0, -1, 0xFFFFFFFFu, 1, -1},
      {"explicit: the pattern's first frame, whatever the steps", 1, 3, 9, 3, 40, 0x80C86432u, 2, 3},
      {"explicit: no pattern, the script's cell", 1, -1, 9, 0, 9, 0xFFFFFFFFu, 1, -1},
      {"explicit: a pattern without a cell, the script's cell", 1, 4, 9, 0, 9, 0xFFFFFFFFu, 1, -1},
      {"explicit: neither", 1, -1, -1, 0, -1, 0xFFFFFFFFu, 1, -1},
  };
  for (const Case& c : cases) {
    CBtlLinePrim t = SourcedTrail(c.explicit_cell, c.pattern, c.parts, TrailCells());
    for (int32_t i = 0; i < c.steps; ++i) Step(&t, 0, 0);
    EXPECT_EQ(t.textured, c.cell >= 0 ? 1 : 0) << c.what;
    EXPECT_EQ(t.draw_cell, c.cell) << c.what;
    EXPECT_EQ(t.colour, c.colour) << c.what;
    EXPECT_EQ(t.draw_mode, c.draw_mode) << c.what;
    EXPECT_EQ(t.draw_pattern, c.from) << c.what;
    const float side = c.cell >= 0 ? 1.0f : 0.0f;
    EXPECT_EQ(t.rect[0], 0.0f) << c.what;
    EXPECT_EQ(t.rect[1], 0.0f) << c.what;
    EXPECT_EQ(t.rect[2], side) << c.what;
    EXPECT_EQ(t.rect[3], side) << c.what;
  }
}

// Without a data set nothing can be looked up: a cell keeps the texture the
// trail had, no cell clears it.
TEST(LinePrimTest, WithoutADataSetOnlyANegativeCellChangesTheTexture) {
  CBtlLinePrim t = SourcedTrail(1, -1, 9, TrailCells());
  ASSERT_EQ(t.draw_cell, 9);
  t.Bind(nullptr);
  t.cell = 11;
  t.UpdateSource();
  EXPECT_EQ(t.textured, 1);
  EXPECT_EQ(t.draw_cell, 9);
  EXPECT_EQ(t.rect[2], 1.0f);
  t.cell = -1;
  t.UpdateSource();
  EXPECT_EQ(t.textured, 0);
  EXPECT_EQ(t.draw_cell, -1);
  EXPECT_EQ(t.rect[2], 0.0f);
  // A reset forgets the data set and the playback.
  CBtlLinePrim r = SourcedTrail(0, 3, -1, TrailCells());
  r.Reset();
  EXPECT_EQ(r.data_set, nullptr);
  EXPECT_EQ(r.anim.patterns, nullptr);
  EXPECT_EQ(r.draw_cell, -1);
}

}  // namespace
