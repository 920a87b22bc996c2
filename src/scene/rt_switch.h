// Render-target switches for the character blur pass. All drawing is queued
// into draw lists, so the pass that renders into off-screen textures in the
// middle of a frame queues its target switches too: callbacks that the
// default draw list runs at their place in the pass's priority bucket.
//
// Within a bucket the draw list runs the command queued last first, so a
// pass queues back to front: BlurPass_QueueRestore first, then its drawing,
// then BlurPass_QueueCopyAndSwitch; at render time the targets are saved,
// blur texture A is bound and receives the source copy and the drawing,
// and the saved targets come back.
#pragma once

#include <cstdint>

#include "gfx/dx_texture.h"

namespace scene {

struct BlurPassTargetsRecord {
  int32_t priority = 0;                 // bucket of every callback and quad of the pass
  gfx::DxTexHandle source = nullptr;    // receives the characters
  gfx::DxTexHandle blur_a = nullptr;
  gfx::DxTexHandle blur_b = nullptr;
  gfx::DxTexHandle mask = nullptr;
  int32_t width = 1280;
  int32_t height = 720;
  float texel_scale = 1.0f;
  gfx::CDxTargetArray saved;  // the targets to bind again
};

// Filled by the blur pass each frame before it queues anything.
extern BlurPassTargetsRecord BlurPassTargets;

// Draw-list callbacks (gfx::DrawCallback): user is the record. Each returns
// 1, or 0 for a null record; nothing is done unless the list is rendering
// (flag 1). The switches do nothing without a device or without the texture.
int32_t RTSwitch_ToBlurB(int32_t flag, void* record);
int32_t RTSwitch_ToBlurA(int32_t flag, void* record);
int32_t RTSwitch_ToMask(int32_t flag, void* record);
// Captures the device's render targets 0..2 into the record.
int32_t RTSwitch_SaveTargets(int32_t flag, void* record);
// Binds the captured targets again and releases them.
int32_t RTSwitch_RestoreTargets(int32_t flag, void* record);
// Binds texture `index` of the screen target set as render target 0; the
// index travels as the callback's user value (RTSwitch_TableEntryArg).
// Returns 0 for an index outside the set.
int32_t RTSwitch_ToTableEntry(int32_t flag, void* index);
inline void* RTSwitch_TableEntryArg(int32_t index) { return reinterpret_cast<void*>(static_cast<intptr_t>(index)); }

// Queues RTSwitch_RestoreTargets at the record's priority.
void BlurPass_QueueRestore();
// Queues, at the record's priority: the source texture drawn at (0, 0) in the
// record's size (source rectangle the same, white), RTSwitch_ToBlurA and
// RTSwitch_SaveTargets, in this order (so they run save, switch, copy).
void BlurPass_QueueCopyAndSwitch();

}  // namespace scene
