#include "battle/hit_disp_state.h"

#include "battle/battle_state_image.h"
#include "battle/battle_state_stream.h"
#include "battle/combo_disp.h"

namespace battle {

namespace {

CBtlStateBufferPair g_hit_disp_buffers;
// The displays as the last drawing left them, and as the drawing before.
CBtlStateBuffer& current_image = g_hit_disp_buffers.buffers[0];
CBtlStateBuffer& previous_image = g_hit_disp_buffers.buffers[1];

bool LoadFrom(const CBtlStateBuffer& buffer) {
  if (!buffer.IsValid()) return false;
  BtlStateReader r(buffer.Data(), CBtlStateBuffer::kDataSize);
  return HitDisp_LoadAll(r, true);
}

}  // namespace

void BtlHitDisp_InitSlots() {
  HitDisp_ResetAll();
  g_hit_disp_buffers.ClearBoth();
}

void HitDisp_TakeSnapshot() {
  uint8_t image[CBtlStateBuffer::kDataSize] = {};
  BtlStateWriter w(image, sizeof image);
  HitDisp_SaveAll(w);
  previous_image.CopyFrom(current_image);
  if (w.ok()) {
    current_image.Store(image, sizeof image);
  } else {
    current_image.Clear();
  }
}

bool HitDisp_RestoreCurrent() { return LoadFrom(current_image); }

bool HitDisp_RestorePrevious() { return LoadFrom(previous_image); }

void HitDisp_DrawDelayed(void (*draw)()) {
  HitDisp_TakeSnapshot();
  HitDisp_RestorePrevious();
  if (draw != nullptr) draw();
  HitDisp_RestoreCurrent();
}

}  // namespace battle
