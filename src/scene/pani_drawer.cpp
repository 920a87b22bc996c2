#include "scene/pani_drawer.h"

#include "gfx/part_layers.h"
#include "gfx/pat_file.h"

namespace scene {

using namespace gfx;

namespace {

const PatPattern* PatternAt(const CPatData* data, int32_t cell) {
  if (data == nullptr || cell < 0 || static_cast<size_t>(cell) >= data->patterns.size()) return nullptr;
  return data->patterns[static_cast<size_t>(cell)];
}

// The request as the part drawer's draw record and layer; false when there
// is nothing to draw.
bool PartLayerOf(const PaniDrawRequest& r, CharaDrawParam* param_out, Mrv6PartLayerCtx* ctx_out) {
  if (PatternAt(r.data, r.cell) == nullptr) return false;
  // The partner only exists when its pattern does; a missing one draws the
  // cell alone rather than blending toward nothing.
  const bool partnered = r.next_cell >= 0 && PatternAt(r.data, r.next_cell) != nullptr;

  CharaDrawParam& param = *param_out;
  InitCharaDrawParam(&param);
  param.list = r.list;
  param.partFlags = static_cast<uint32_t>(r.flags);

  Mrv6PartLayerCtx& ctx = *ctx_out;
  ctx = Mrv6PartLayerCtx();
  ctx.list = r.list;
  ctx.priority = r.priority;
  ctx.colour = r.colour;
  ctx.addColour = r.colour2;
  ctx.partFlags = static_cast<uint32_t>(r.flags);
  ctx.pattern = r.cell;
  ctx.nextPattern = partnered ? r.next_cell : -1;
  ctx.t = partnered ? r.blend : 1.0f;
  ctx.parts = r.data;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) ctx.matrix.m[i][j] = r.matrix.m[i * 4 + j];
  return true;
}

}  // namespace

void PaniPart_DrawPattern(const PaniDrawRequest& r) {
  CharaDrawParam param;
  Mrv6PartLayerCtx ctx;
  if (PartLayerOf(r, &param, &ctx)) Mrv6PartSprite_DrawBlended(param, ctx);
}

void PaniPart_BuildPattern(const PaniDrawRequest& r, Mrv6QuadBuffer* out) {
  CharaDrawParam param;
  Mrv6PartLayerCtx ctx;
  if (PartLayerOf(r, &param, &ctx)) Mrv6PartSprite_BuildBlended(param, ctx, out);
}

}  // namespace scene
