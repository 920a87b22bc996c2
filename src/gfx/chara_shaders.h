// The shader registry: which techniques exist, the number each is
// registered under and the effect file it comes from; and the part-blur and
// part-mask sequences, small render-target sequences that the part drawers
// queue around a part while they queue their commands.
#pragma once

#include <cstdint>

#include "gfx/dx_texture.h"

namespace gfx {

struct CharaShaderEntry {
  int32_t number;
  const char* technique;
  const char* file;
};
// The 47 techniques in registration order.
const CharaShaderEntry* GetCharaShaderTable(int32_t* count);
void RegisterCharaShaders();

// The four part effects (the part drawer's slots 0 part-blur draw, 1
// part-blur begin, 2 part-mask draw, 3 part-mask begin). Each queues its
// sequence into the default list and answers 1; a begin goes into the bucket
// of the draw before it.
int32_t PartBlurDraw(int32_t bucket);
int32_t PartBlurBegin(int32_t ignored);
int32_t PartMaskDraw(int32_t bucket);
int32_t PartMaskBegin(int32_t ignored);

// Screen work targets 1..3 used by the hooks (created with the screen set).
void SetPartEffectWorkTargets(DxTexHandle t1, DxTexHandle t2, DxTexHandle t3);

}  // namespace gfx
