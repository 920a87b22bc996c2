#include "battle_view/cutin_view.h"

#include <algorithm>

#include "battle/cutin_blackout.h"
#include "gfx/draw_list.h"

using namespace battle;

namespace battle_view {

namespace {

constexpr int32_t kOverlayW = 1280, kOverlayH = 720;
constexpr uint8_t kOverlayBlend = 1;

void FullScreen(uint32_t colour, int32_t priority) {
  const uint8_t old = gfx::SetDrawBlendMode(kOverlayBlend);
  gfx::DrawColorQuad(nullptr, 0, 0, kOverlayW, kOverlayH, colour, colour, colour, colour,
                     std::clamp(priority, 0, 1599), 0);
  gfx::SetDrawBlendMode(old);
}

void Overlay(const BtlCutInProc& p) {
  if (p.finished != 0) return;
  FullScreen(CutInOverlayColour(p.level, p.colour), p.priority);
}

}  // namespace

uint32_t CutInOverlayColour(float level, uint32_t colour) {
  const int32_t a = std::clamp(static_cast<int32_t>(level * 255.0f), 0, 255);
  return (static_cast<uint32_t>(a) << 24) | (colour & 0xFFFFFFu);
}

void BtlCutIn_Draw() {
  const CBtlCutInBlackOut& b = g_BtlCutIn;
  if (b.current >= 0 && b.current < static_cast<int32_t>(b.processes.size())) {
    const BtlCutInProc& d = b.processes[static_cast<size_t>(b.current)];
    if (b.render_flag != 0 || d.kind != kCutInKindCutIn) {
      Overlay(d);
      if (d.kind == kCutInKindCutIn) {
        for (auto it = b.processes.rbegin(); it != b.processes.rend(); ++it)
          if (it->kind != kCutInKindCutIn) {
            Overlay(*it);
            break;
          }
      }
    }
  }
  if (b.hold_count != 0 && b.render_flag != 0 && b.dim_alpha != 0)
    FullScreen(static_cast<uint32_t>(b.dim_alpha) << 24, b.base_priority + 1);
  if (b.fades_exist)
    for (const BtlCutInProc& f : b.fades) Overlay(f);
}

}  // namespace battle_view
