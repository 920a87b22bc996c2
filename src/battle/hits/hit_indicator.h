// Each side's hit indicator: once a counter hit or a punish has flashed its
// announcement at the side's edge (hit_disp.h), a smaller mark of the same
// kind stays by the side's combo counter for as long as the combo that the
// hit opened runs, and fades once it has ended, so the player still sees
// what the combo began with after the flash is gone.
//
// Who announces stays where it was: the hit code starts the counter-hit
// announcement (once per combo, hit_spark.h) and the move scripts start the
// punish; the indicator only follows an announcement that has started and
// never starts one itself, so a hit is never announced twice.
//
// The indicator's words live in the side's hit display record, so they are
// in the battle state image with it; the slot only names the side and the
// display.
#pragma once

#include <cstdint>

namespace battle {

struct BtlHitsState;

class CBtlHitDisp;

// Frames the indicator takes to fade once its combo has ended.
inline constexpr int32_t kHitIndicatorFadeFrames = 16;

struct HitIndicatorSlot {
  int32_t side = 0;
  CBtlHitDisp* display = nullptr;
};

// The slot of `side` on `display` (null: a slot that evaluates nothing),
// with the display's indicator cleared: kind 0, index -1, counters 0.
void HitIndicatorSlot_Init(HitIndicatorSlot* slot, int32_t side, CBtlHitDisp* display);
// Once per battle frame that the hit displays advance, before the display's
// own update: takes over an announcement started since the last
// evaluation, keeps the indicator while the side's combo runs (at least as
// long as the announcement's pictures) and fades it after.
void HitIndicators_Evaluate(const BtlHitsState& hits, HitIndicatorSlot& slot);

}  // namespace battle
