/*
 * Draws the displays one drawing late by passing saved images through the live battle state: each
 * snapshot moves the current buffer into the previous one, and the restores load from either.
 */
#include "battle/hit_disp_state.h"

#include "battle/battle_state_image.h"
#include "battle/records/battle_state_stream.h"
#include "battle/hits/combo_disp.h"
#include "battle/battle_state.h"
#include "battle/view.h"

namespace battle {

namespace {

// The displays as the last drawing left them, and as the drawing before.
CBtlStateBuffer& CurrentImage() { return BtlState().hit_disp_buffers.buffers[0]; }
CBtlStateBuffer& PreviousImage() { return BtlState().hit_disp_buffers.buffers[1]; }

bool LoadFrom(const CBtlStateBuffer& buffer) {
  if (!buffer.IsValid()) return false;
  BtlStateReader r(buffer.Data(), CBtlStateBuffer::kDataSize);
  return HitDisp_LoadAll(BtlState(), r, true);
}

}  // namespace

void BtlHitDisp_InitSlots() {
  HitDisp_ResetAll(BtlState());
  BtlState().hit_disp_buffers.ClearBoth();
}

void HitDisp_TakeSnapshot() {
  uint8_t image[CBtlStateBuffer::kDataSize] = {};
  BtlStateWriter w(image, sizeof image);
  HitDisp_SaveAll(BtlState(), w);
  // Must run before the store below overwrites the current buffer: at the fifth drawing this keeps
  // the fourth's image.
  PreviousImage().CopyFrom(CurrentImage());
  if (w.ok()) {
    CurrentImage().Store(image, sizeof image);
  } else {
    CurrentImage().Clear();
  }
}

bool HitDisp_RestoreCurrent() { return LoadFrom(CurrentImage()); }

bool HitDisp_RestorePrevious() { return LoadFrom(PreviousImage()); }

void HitDisp_DrawDelayed(void (*draw)(const BattleView& view)) {
  HitDisp_TakeSnapshot();
  // With no valid previous image this changes nothing, so the result needs no check and the live
  // displays are drawn.
  HitDisp_RestorePrevious();
  if (draw != nullptr) draw(BattleView(BtlState()));
  HitDisp_RestoreCurrent();
}

}  // namespace battle
