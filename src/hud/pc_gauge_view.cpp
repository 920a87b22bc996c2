/*
 * Turns each fighter's Marvek gauge into textured and flat quads and queues them for drawing.
 * PcGauges_DrawForBattle walks the player records, picks the gauges that qualify and hands each to
 * PcGauge_Layout, which only reads the gauge and returns a list. The order of that list matters:
 * its pieces share the gauge's priority and earlier ones cover later ones, so the markers and
 * segment are pushed before the black backing they sit on.
 */
#include "hud/pc_gauge_view.h"

#include <algorithm>

#include "battle/objects/chara_data.h"
#include "battle/pc_gauge.h"
#include "gfx/draw_list.h"
#include "hud/battle_cockpit.h"
#include "battle/battle_state.h"

using namespace battle;

namespace hud {

namespace {

constexpr uint32_t kFrameColour = 0xFFE1E1E1u;
constexpr uint32_t kSegmentColour = 0xFF787878u;
constexpr uint32_t kRedColour = 0xE1E10000u;
constexpr int32_t kPipSourceY = 240;
constexpr int32_t kBarLength = 128;

// Where a value stands on the bar; the scripts may set any word, so the
// product is taken wide and the place kept near the bar.
int32_t BarPlace(int32_t value, int32_t limit) {
  // The limit must not be zero, which callers ensure through their scaled check. With limit 36,
  // value 18 lands at 18 * 128 / 36 = 64, the middle of the bar.
  const int64_t at = static_cast<int64_t>(value) * kBarLength / limit;
  return static_cast<int32_t>(std::clamp<int64_t>(at, -kBarLength, 2 * kBarLength));
}

}  // namespace

std::vector<PcGaugeQuad> PcGauge_Layout(const CBtlPCGauge_Marvek& g, int32_t slide) {
  std::vector<PcGaugeQuad> out;
  const int32_t x = (g.side == 0 ? 430 : 720) + g.offset_x;
  const int32_t y = 96 - slide + g.offset_y;
  const int32_t p = g.priority;
  // The pips: the last ones empty, the filled ones before them highlighted
  // (blinking every other frame pair), the rest plain.
  const int64_t empty_from = static_cast<int64_t>(g.pip_count) - g.empty_pips;
  // With 5 pips, 2 empty and 1 highlighted, empty_from is 3 and high_from is 2: pips 0 and 1 are
  // plain, 2 is highlighted, 3 and 4 are empty.
  const int64_t high_from = empty_from - g.highlighted_pips;
  for (int32_t i = 0; i < g.pip_count; ++i) {
    int32_t sx = 8;
    uint32_t add = 0;
    if (i >= empty_from) {
      sx = 0;
    } else if (i >= high_from) {
      sx = 16;
      if (g.blink_counter / 2 % 2 == 0) add = 0x787878u;
    }
    out.push_back({true, x + 10 * i, y, 6, 16, sx, kPipSourceY, kFrameColour, add, p});
  }
  const int32_t by = y + 19;
  uint32_t frame = kFrameColour, segment = kSegmentColour;
  // A zero scale shows the bar without its markers and segment.
  const bool scaled = g.limit > 0;
  if (g.marker_shown != 0 && scaled)
    out.push_back({false, x + BarPlace(g.value, g.limit) - 2, by, 5, 5, 0, 0, 0xFFE1E100u, 0, p});
  if (g.event == kPcGaugeEventFlash && g.event_frames < 20) {
    // Fades from 255 at frame 0 through 127 at frame 10 to 12 at frame 19.
    const auto alpha = static_cast<uint32_t>((1.0f - static_cast<float>(g.event_frames) / 20.0f) * 255.0f);
    out.push_back({false, x - 1, by, 130, 5, 0, 0, alpha << 24 | 0xE1E1E1u, 0, p});
  }
  // Red shows for three frames, then the normal colours for three, until frame 30. It has to be
  // chosen before the segment and border below use these colours.
  if (g.event == kPcGaugeEventRed && g.event_frames < 30 && g.event_frames / 3 % 2 == 0) frame = segment = kRedColour;
  if ((g.event == kPcGaugeEventFlash || g.event == kPcGaugeEventRed) && g.event_frames < 60 && scaled) {
    // Opaque up to frame 45, then 17 less each frame: 170 at frame 50, 17 at frame 59.
    const int32_t alpha = g.event_frames < 45 ? 255 : 255 * (60 - g.event_frames) / 15;
    out.push_back({false, x + BarPlace(g.event_value, g.limit) - 2, by, 5, 5, 0, 0,
                   static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu, 0, p});
  }
  if (scaled) {
    // The scale's 18 to 24 stretch.
    const int32_t from = 2304 / g.limit, to = 3072 / g.limit;
    // The ends are 18 * 128 and 24 * 128 over the limit: a limit of 36 gives 64 to 85, a segment
    // 21 pixels wide.
    out.push_back({false, x + from, by, to - from, 5, 0, 0, segment, 0, p});
  }
  out.push_back({false, x - 1, by, 130, 5, 0, 0, 0xFF000000u, 0, p});
  out.push_back({false, x - 2, by - 1, 132, 1, 0, 0, frame, 0, p});
  out.push_back({false, x - 2, by - 1, 1, 7, 0, 0, frame, 0, p});
  out.push_back({false, x + 129, by - 1, 1, 7, 0, 0, frame, 0, p});
  out.push_back({false, x - 2, by + 5, 132, 1, 0, 0, frame, 0, p});
  return out;
}

void PcGauges_DrawForBattle(const battle::BattleView& view) {
  const CBattleCockpit* cockpit = Cockpit_Get();
  const int32_t slide = cockpit != nullptr ? cockpit->GetSlideOffset() : 0;
  for (const PLAYER_DATA& p : view.Record().PlayerData) {
    if (p.exist == 0 || p.pc_gauge == nullptr || p.pc_gauge->GetKind() != kPcGaugeTypeMarvek) continue;
    // The kind check above is what makes this downcast valid.
    const auto& g = static_cast<const CBtlPCGauge_Marvek&>(*p.pc_gauge);
    if (g.owner == nullptr) continue;
    const gfx::DxTexHandle pips = cockpit != nullptr ? cockpit->PortraitTexture(g.side) : nullptr;
    for (const PcGaugeQuad& q : PcGauge_Layout(g, slide)) {
      if (q.textured) {
        gfx::DrawTexQuad(nullptr, pips, q.x, q.y, q.w, q.h, q.sx, q.sy, q.w, q.h, q.colour, q.add, q.priority, 0);
      } else {
        gfx::DrawColorQuad(nullptr, q.x, q.y, q.w, q.h, q.colour, q.colour, q.colour, q.colour, q.priority, 0);
      }
    }
  }
}

}  // namespace hud
