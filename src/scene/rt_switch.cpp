/*
 * Changes render targets from inside the draw list, and queues the callbacks that do it for the
 * blur pass. The queued callbacks share BlurPassTargets by address and read its textures when they
 * run, while the source quad and the priorities are taken from it when queued. The record
 * therefore has to keep its textures until the list has run.
 */
#include "scene/rt_switch.h"

#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "gfx/screen_compose.h"

namespace scene {

BlurPassTargetsRecord BlurPassTargets;

namespace {

constexpr int32_t kSavedTargetCount = 3;

// A missing texture leaves the current target: binding a null surface would
// put the rest of the pass on the back buffer.
void BindTarget0(gfx::DxTexHandle texture) {
  if (gfx::GetD3DDevice() == nullptr) return;
  vrk::GpuSurface* surface = gfx::GetDxTexSurface(texture);
  if (surface == nullptr) return;
  gfx::SetRenderTargetSurface(0, surface);
}

// The member pointer lets the three switches share one body. The result reports a usable record,
// not whether a target was bound.
int32_t SwitchTo(int32_t flag, void* record, gfx::DxTexHandle BlurPassTargetsRecord::*which) {
  auto* r = static_cast<BlurPassTargetsRecord*>(record);
  if (r == nullptr) return 0;
  if (flag == 1) BindTarget0(r->*which);
  return 1;
}

}  // namespace

int32_t RTSwitch_ToBlurB(int32_t flag, void* record) { return SwitchTo(flag, record, &BlurPassTargetsRecord::blur_b); }

int32_t RTSwitch_ToBlurA(int32_t flag, void* record) { return SwitchTo(flag, record, &BlurPassTargetsRecord::blur_a); }

int32_t RTSwitch_ToMask(int32_t flag, void* record) { return SwitchTo(flag, record, &BlurPassTargetsRecord::mask); }

int32_t RTSwitch_SaveTargets(int32_t flag, void* record) {
  auto* r = static_cast<BlurPassTargetsRecord*>(record);
  if (r == nullptr) return 0;
  if (flag == 1) {
    // A save that was never restored would otherwise leave its references
    // held and grow the set past the three targets a restore binds.
    r->saved.ReleaseAll();
    gfx::GetRenderTargets(kSavedTargetCount, &r->saved, false);
  }
  return 1;
}

int32_t RTSwitch_RestoreTargets(int32_t flag, void* record) {
  auto* r = static_cast<BlurPassTargetsRecord*>(record);
  if (r == nullptr) return 0;
  if (flag == 1) {
    // Bound before the release, since the saved set holds the references that keep these surfaces
    // for the restore.
    gfx::SetRenderTargets(&r->saved, false);
    r->saved.ReleaseAll();
  }
  return 1;
}

int32_t RTSwitch_ToTableEntry(int32_t flag, void* index) {
  const intptr_t i = reinterpret_cast<intptr_t>(index);
  const gfx::ScreenTargetSet& set = gfx::GetScreenTargetSet();
  constexpr intptr_t kCount = static_cast<intptr_t>(sizeof set.textures / sizeof set.textures[0]);
  // Checked before the flag, so a bad index returns 0 even when the list is not rendering; the
  // signed type lets a negative index be caught here.
  if (i < 0 || i >= kCount) return 0;
  if (flag == 1) BindTarget0(set.textures[i]);
  return 1;
}

void BlurPass_QueueRestore() { gfx::PrimList_AddCallback(RTSwitch_RestoreTargets, &BlurPassTargets, BlurPassTargets.priority); }

void BlurPass_QueueCopyAndSwitch() {
  const BlurPassTargetsRecord& r = BlurPassTargets;
  gfx::DrawTexQuad(nullptr, r.source, 0, 0, r.width, r.height, 0, 0, r.width, r.height, 0xFFFFFFFFu, 0, r.priority, 0);
  gfx::PrimList_AddCallback(RTSwitch_ToBlurA, &BlurPassTargets, r.priority);
  // Queued last so that it runs before the switch; after the switch it would capture blur texture
  // A as the target to restore.
  gfx::PrimList_AddCallback(RTSwitch_SaveTargets, &BlurPassTargets, r.priority);
}

}  // namespace scene
