#include "scene/pani_drawer.h"

#include "gfx/part_layers.h"
#include "gfx/pat_file.h"

namespace {

const PatPattern* PatternAt(const CPatData* data, int32_t cell) {
  if (data == nullptr || cell < 0 || static_cast<size_t>(cell) >= data->patterns.size()) return nullptr;
  return data->patterns[static_cast<size_t>(cell)];
}

void DrawHook(const PaniDrawRequest& request, void*) { PaniPart_DrawPattern(request); }

}  // namespace

void PaniPart_DrawPattern(const PaniDrawRequest& r) {
  const CPatData* data = r.data;
  PatPattern* pat = const_cast<PatPattern*>(PatternAt(data, r.cell));
  if (pat == nullptr) return;
  // The partner only exists when its pattern does; a missing one draws the
  // cell alone rather than blending toward nothing.
  const PatPattern* next = r.next_cell >= 0 ? PatternAt(data, r.next_cell) : nullptr;
  const float t = next != nullptr ? r.blend : 1.0f;

  Mrv6Matrix layer;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) layer.m[i][j] = r.matrix.m[i * 4 + j];
  CharaDrawParam param;
  InitCharaDrawParam(&param);
  param.list = r.list;
  param.partFlags = static_cast<uint32_t>(r.flags);

  const int32_t n = Mrv6Parts_GetOrder(data, pat);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t slot = pat->order[k];
    const PatPlacement* a = pat->placements[slot];
    const PatPlacement* b = next != nullptr ? next->placements[slot] : nullptr;
    if (a == nullptr) continue;
    const PatPart* part = data->PartAtSlot(a->part_slot);
    const PatRectSet* rs = data->RectSetAtSlot(a->part_slot);
    const PatPage* page = part != nullptr ? data->PageAt(part->page) : nullptr;
    if (part == nullptr || page == nullptr) continue;
    if (rs != nullptr && rs->values[0] != 1) continue;  // only image parts are pictures
    const float zx = b != nullptr ? a->scale_x + (b->scale_x - a->scale_x) * (1.0f - t) : a->scale_x;
    const float zy = b != nullptr ? a->scale_y + (b->scale_y - a->scale_y) * (1.0f - t) : a->scale_y;
    if (zx == 0.0f || zy == 0.0f) continue;
    const uint32_t colour = Mrv6Part_LerpColour(*a, b, t, r.colour, (param.partFlags & 2) != 0, part->palette);
    if ((colour >> 24) == 0 && (param.partFlags & 1) == 0) continue;
    const Mrv6Matrix m = Mrv6_Multiply(Mrv6_Multiply(Mrv6Part_Matrix(*a, b, t), Mrv6_PartPerspective()), layer);
    Mrv6QuadOut q;
    q.texture = page->texture;
    q.colour = colour;
    q.addColour = Mrv6Part_AddColour(*a, b, t, r.colour2);
    q.blendMode = a->blend == 1 ? 2 : a->blend == 2 ? 3 : 1;
    q.bucket = r.priority;
    q.cell = -1;
    const float cx = static_cast<float>(part->centre_x), cy = static_cast<float>(part->centre_y);
    const float dw = static_cast<float>(part->draw_w != 0 ? part->draw_w : part->w);
    const float dh = static_cast<float>(part->draw_h != 0 ? part->draw_h : part->h);
    const float xs[4] = {-cx, dw - cx, -cx, dw - cx}, ys[4] = {-cy, -cy, dh - cy, dh - cy};
    for (int c = 0; c < 4; ++c) {
      const float x = xs[c] * m.m[0][0] + ys[c] * m.m[1][0] + m.m[3][0];
      const float y = xs[c] * m.m[0][1] + ys[c] * m.m[1][1] + m.m[3][1];
      float w = xs[c] * m.m[0][3] + ys[c] * m.m[1][3] + m.m[3][3];
      if (w == 0.0f) w = 1.0f;
      q.x[c] = x / w;
      q.y[c] = y / w;
    }
    Mrv6Part_SetSourceRect(*part, *a, q);
    const bool hooked = a->blend == 3;
    if (hooked) Mrv6_CallDrawHook(0, r.priority);
    Mrv6_EmitQuad(param, q);
    if (hooked) Mrv6_CallDrawHook(1, 0);
  }
}

void InstallPartAnimeDrawer() { PaniPart_SetDrawHook(DrawHook, nullptr); }
