#include "battle/hit_disp_state.h"

#include "battle/battle_state_image.h"
#include "battle/battle_state_stream.h"
#include "battle/combo_disp.h"

namespace {

CBtlStateBufferPair g_hit_disp_buffers;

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
  g_hit_disp_buffers.buffers[1].CopyFrom(g_hit_disp_buffers.buffers[0]);
  if (w.ok()) {
    g_hit_disp_buffers.buffers[0].Store(image, sizeof image);
  } else {
    g_hit_disp_buffers.buffers[0].Clear();
  }
}

bool HitDisp_RestoreCurrent() { return LoadFrom(g_hit_disp_buffers.buffers[0]); }

bool HitDisp_RestorePrevious() { return LoadFrom(g_hit_disp_buffers.buffers[1]); }

void HitDisp_DrawDelayed(void (*draw)()) {
  HitDisp_TakeSnapshot();
  HitDisp_RestorePrevious();
  if (draw != nullptr) draw();
  HitDisp_RestoreCurrent();
}
