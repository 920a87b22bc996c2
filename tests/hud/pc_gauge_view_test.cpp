// The special gauge's pieces: pips by kind, the bar's markers and its red
// blink.
#include "hud/pc_gauge_view.h"

#include <gtest/gtest.h>

#include "battle/pc_gauge.h"

using namespace battle;

namespace {

// Builds special gauges by hand and checks the quads PcGauge_Layout returns for them: thirteen
// pips come first, then any marker, then the bar with its frame edges last. The tests find pieces
// by index, so they depend on that order. The priority 321 set here should come back on each pip.
CBtlPCGauge_Marvek MakePcGauge(int32_t side) {
  CBtlPCGauge_Marvek g;
  g.SetSide(side);
  g.SetPriority(321);
  return g;
}

TEST(PcGaugeView, PipsByKindAndTheirBlink) {
  CBtlPCGauge_Marvek g = MakePcGauge(0);
  g.empty_pips = 3;
  g.highlighted_pips = 2;
  g.blink_counter = 0;
  std::vector<hud::PcGaugeQuad> q = hud::PcGauge_Layout(g, 0);
  ASSERT_GE(q.size(), 13u);
  for (int i = 0; i < 13; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(q[i].textured);
    EXPECT_EQ(q[i].x, 430 + 10 * i);
    EXPECT_EQ(q[i].y, 96);
    EXPECT_EQ(q[i].sy, 240);
    // With 3 empty and 2 highlighted, pips 0 to 7 are plain, 8 and 9 highlighted, and 10 to 12
    // empty.
    EXPECT_EQ(q[i].sx, i < 8 ? 8 : i < 10 ? 16 : 0);
    EXPECT_EQ(q[i].add, i == 8 || i == 9 ? 0x787878u : 0u);
    EXPECT_EQ(q[i].priority, 321);
  }
  g.blink_counter = 2;  // the odd half: no highlight
  q = hud::PcGauge_Layout(g, 0);
  EXPECT_EQ(q[8].add, 0u);
  // Side 1 stands at 720; the cockpit's slide lifts it.
  q = hud::PcGauge_Layout(MakePcGauge(1), 30);
  EXPECT_EQ(q[0].x, 720);
  EXPECT_EQ(q[0].y, 66);
}

TEST(PcGaugeView, BarMarkersAndTheRedBlink) {
  CBtlPCGauge_Marvek g = MakePcGauge(0);
  g.value = 30;
  g.marker_shown = 1;
  std::vector<hud::PcGaugeQuad> q = hud::PcGauge_Layout(g, 0);
  // The live marker, the 18..24 segment, the black bar and the four frame
  // edges.
  ASSERT_EQ(q.size(), 13u + 7u);
  // Value 30 lands 30 * 128 / 59 = 65 pixels in, less 2.
  EXPECT_EQ(q[13].x, 430 + 30 * 128 / 59 - 2);
  EXPECT_EQ(q[13].y, 96 + 19);
  EXPECT_EQ(q[13].colour, 0xFFE1E100u);
  // 2304 is 18 * 128 and 3072 is 24 * 128, so the segment runs from pixel 39 to 52.
  EXPECT_EQ(q[14].x, 430 + 2304 / 59);
  EXPECT_EQ(q[14].w, 3072 / 59 - 2304 / 59);
  EXPECT_EQ(q[14].colour, 0xFF787878u);
  EXPECT_EQ(q[15].colour, 0xFF000000u);
  EXPECT_EQ(q[16].colour, 0xFFE1E1E1u);

  // With the live marker off, index 13 holds the event's marker while it lasts.
  g.marker_shown = 0;
  g.event = kPcGaugeEventRed;
  g.event_value = 59;
  struct Case {
    int32_t frames;
    bool red;
    uint32_t marker_alpha;  // 0: no event marker
  };
  // Frame 30 would be red if the six-frame blink still ran. The marker's alpha falls by 17 a frame
  // from 45: at 51 it is 255 * 9 / 15 = 153.
  for (const Case& c : {Case{0, true, 255}, Case{3, false, 255}, Case{6, true, 255}, Case{30, false, 255},
                        Case{45, false, 255}, Case{51, false, 153}, Case{59, false, 17}, Case{60, false, 0}}) {
    SCOPED_TRACE(c.frames);
    g.event_frames = c.frames;
    q = hud::PcGauge_Layout(g, 0);
    const hud::PcGaugeQuad& frame_edge = q.back();
    EXPECT_EQ(frame_edge.colour, c.red ? 0xE1E10000u : 0xFFE1E1E1u);
    if (c.marker_alpha != 0) {
      EXPECT_EQ(q[13].x, 430 + 128 - 2);
      EXPECT_EQ(q[13].colour >> 24, c.marker_alpha);
    } else {
      EXPECT_EQ(q.size(), 13u + 6u);
    }
  }
}

}  // namespace
