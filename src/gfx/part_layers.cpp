#include "gfx/part_layers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/chara_shaders.h"
#include "gfx/chara_sprite.h"

namespace {

uint32_t LerpChannels(uint32_t a, uint32_t b, float s, bool with_alpha) {
  uint32_t r = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    const int32_t x = static_cast<int32_t>((a >> sh) & 0xFF), y = static_cast<int32_t>((b >> sh) & 0xFF);
    const int32_t v = (sh == 24 && !with_alpha) ? 0 : x + static_cast<int32_t>(static_cast<float>(y - x) * s);
    r |= static_cast<uint32_t>(v & 0xFF) << sh;
  }
  return r;
}
}  // namespace

int32_t Mrv6Parts_GetOrder(const CPatData* parts, PatPattern* pattern) {
  if (parts == nullptr || pattern == nullptr) return 0;
  if (pattern->order_count >= 0) return pattern->order_count;
  std::vector<uint8_t> slots;
  for (int32_t s = 0; s < kPatPlacementSlots; ++s) {
    const PatPlacement* p = pattern->placements[s];
    if (p == nullptr) continue;
    const PatPart* part = parts->PartAtSlot(p->part_slot);
    if (part == nullptr || parts->PageAt(part->page) == nullptr) continue;
    slots.push_back(static_cast<uint8_t>(s));
  }
  std::stable_sort(slots.begin(), slots.end(), [pattern](uint8_t x, uint8_t y) {
    return pattern->placements[x]->priority < pattern->placements[y]->priority;
  });
  std::copy(slots.begin(), slots.end(), pattern->order);
  pattern->order_count = static_cast<int32_t>(slots.size());
  return pattern->order_count;
}

uint32_t Mrv6Part_TintColour(uint8_t c) {
  return 0xFFDC0000u | static_cast<uint32_t>(128 + (255 - c) % 128) << 8 | static_cast<uint32_t>(128 + c % 128);
}

uint32_t Mrv6Part_LerpColour(const PatPlacement& a, const PatPlacement* b, float t, uint32_t layerColour, bool tint,
                             uint8_t paletteByte) {
  uint32_t c = a.colour;
  if (b != nullptr && t != 1.0f) c = t == 0.0f ? b->colour : LerpChannels(a.colour, b->colour, 1.0f - t, true);
  uint32_t mod = layerColour;
  if (tint && paletteByte != 0) mod = Mrv6_ColourProduct(mod, Mrv6Part_TintColour(paletteByte));
  return Mrv6_ColourProduct(c, mod);
}

void Mrv6Part_SetSourceRect(const PatPart& part, const PatPlacement& placement, Mrv6QuadOut& q) {
  float u = static_cast<float>(part.u), v = static_cast<float>(part.v);
  float w = static_cast<float>(part.w), h = static_cast<float>(part.h);
  // A mirrored axis starts at the far texel and runs backwards.
  if (placement.mirror & 1) {
    u += w - 1;
    w = -w;
  }
  if (placement.mirror & 2) {
    v += h - 1;
    h = -h;
  }
  q.u1 = u;
  q.v1 = v;
  q.u2 = u + w;
  q.v2 = v + h;
}

uint32_t Mrv6Part_AddColour(const PatPlacement& a, const PatPlacement* b, float t, uint32_t layerAdd) {
  uint32_t c = a.add_colour;
  if (b != nullptr && t != 1.0f) {
    const float s = 1.0f - t;
    c = s == 1.0f ? b->add_colour : LerpChannels(a.add_colour, b->add_colour, s, false);
  }
  if (a.blend == 1 && c == 0) return 0;
  if (c == layerAdd) return c;
  uint32_t r = c & 0xFF000000u;
  for (int sh = 0; sh < 24; sh += 8)
    r |= std::min<uint32_t>(255, ((c >> sh) & 0xFF) + ((layerAdd >> sh) & 0xFF)) << sh;
  return r;
}

void Mrv6_SetDrawHook(Mrv6DrawHook function, int32_t slot) {
  if (slot >= 0 && slot < 4) gfx::g_PartEffectHooks[slot] = function;
}

int32_t Mrv6_CallDrawHook(int32_t slot, int32_t argument) {
  if (slot < 0 || slot >= 4 || gfx::g_PartEffectHooks[slot] == nullptr) return 0;
  return gfx::g_PartEffectHooks[slot](argument);
}

const Mrv6Matrix& Mrv6_PartPerspective() {
  static const Mrv6Matrix m = [] {
    const float c = 1.0f / std::tan(37.5f * 3.14159265f / 180.0f);
    const float zn = 0.01f, zf = 1000.0f;
    Mrv6Matrix scale_in, view, proj, scale_out;
    scale_in.m[0][0] = 1.0f / 640;
    scale_in.m[1][1] = 1.0f / 480;
    scale_in.m[2][2] = 1.0f / 1024;
    view.m[3][2] = c;  // eye at (0, 0, -c) looking at the origin
    proj.m[0][0] = c;
    proj.m[1][1] = c;
    proj.m[2][2] = zf / (zf - zn);
    proj.m[2][3] = 1.0f;
    proj.m[3][2] = -zn * zf / (zf - zn);
    proj.m[3][3] = 0.0f;
    scale_out.m[0][0] = 640;
    scale_out.m[1][1] = 480;
    return Mrv6_Multiply(Mrv6_Multiply(Mrv6_Multiply(scale_in, view), proj), scale_out);
  }();
  return m;
}

Mrv6Matrix Mrv6Part_Matrix(const PatPlacement& a, const PatPlacement* b, float t) {
  float zx = a.scale_x, zy = a.scale_y, rx = a.rot_x, ry = a.rot_y, rz = a.rot_z;
  float px = static_cast<float>(a.x), py = static_cast<float>(a.y);
  float ax = static_cast<float>(a.pivot_x), ay = static_cast<float>(a.pivot_y);
  const bool anchor = a.pivot_x != 0 || a.pivot_y != 0 || (b != nullptr && (b->pivot_x != 0 || b->pivot_y != 0));
  if (b != nullptr && t != 1.0f) {
    const float s = 1.0f - t;
    zx += (b->scale_x - zx) * s;
    zy += (b->scale_y - zy) * s;
    px += (static_cast<float>(b->x) - px) * s;
    py += (static_cast<float>(b->y) - py) * s;
    ax += (static_cast<float>(b->pivot_x) - ax) * s;
    ay += (static_cast<float>(b->pivot_y) - ay) * s;
    rx = Mrv6_LerpTurn(rx, b->rot_x, t);
    ry = Mrv6_LerpTurn(ry, b->rot_y, t);
    rz = Mrv6_LerpTurn(rz, b->rot_z, t);
  }
  Mrv6Matrix m;
  m.m[0][0] = zx;
  m.m[1][1] = zy;
  if (anchor) {
    m.m[3][0] += ax;
    m.m[3][1] += ay;
  }
  Mrv6_RotateZ(&m, rz);
  Mrv6_RotateX(&m, rx);
  Mrv6_RotateY(&m, ry);
  m.m[3][0] += px;
  m.m[3][1] += py;
  return m;
}

void Mrv6PartSprite_DrawBlended(const CharaDrawParam& param, const CPatData* parts, int32_t pattern_no,
                                const Mrv6Matrix& layer, uint32_t layerColour, uint32_t layerAdd, int32_t priority) {
  if (parts == nullptr || pattern_no < 0 || static_cast<size_t>(pattern_no) >= parts->patterns.size()) return;
  PatPattern* pat = parts->patterns[static_cast<size_t>(pattern_no)];
  if (pat == nullptr) return;
  const int32_t n = Mrv6Parts_GetOrder(parts, pat);
  for (int32_t k = 0; k < n; ++k) {
    const PatPlacement* a = pat->placements[pat->order[k]];
    const PatPart* part = parts->PartAtSlot(a->part_slot);
    const PatRectSet* rs = parts->RectSetAtSlot(a->part_slot);
    const PatPage* page = part != nullptr ? parts->PageAt(part->page) : nullptr;
    if (part == nullptr || rs == nullptr || page == nullptr || a->scale_x == 0 || a->scale_y == 0) continue;
    if (rs->values[0] != 1) continue;  // only image primitives on this path
    const uint32_t colour = Mrv6Part_LerpColour(*a, nullptr, 1.0f, layerColour, (param.partFlags & 2) != 0, part->palette);
    if ((colour >> 24) == 0 && (param.partFlags & 1) == 0) continue;
    Mrv6Matrix m = Mrv6Part_Matrix(*a, nullptr, 1.0f);
    if (param.partKeepDepth == 0) m = Mrv6_Multiply(m, Mrv6_PartPerspective());
    m = Mrv6_Multiply(m, layer);
    Mrv6QuadOut q;
    q.texture = page->texture;
    q.colour = colour;
    q.addColour = Mrv6Part_AddColour(*a, nullptr, 1.0f, layerAdd);
    q.blendMode = a->blend == 1 ? 2 : a->blend == 2 ? 3 : 1;
    q.bucket = priority;
    q.cell = -1;
    const float cx = static_cast<float>(part->centre_x), cy = static_cast<float>(part->centre_y);
    const float dw = static_cast<float>(part->draw_w), dh = static_cast<float>(part->draw_h);
    const float xs[4] = {-cx, dw - cx, -cx, dw - cx}, ys[4] = {-cy, -cy, dh - cy, dh - cy};
    for (int c = 0; c < 4; ++c) {
      const float x = xs[c] * m.m[0][0] + ys[c] * m.m[1][0] + m.m[3][0];
      const float y = xs[c] * m.m[0][1] + ys[c] * m.m[1][1] + m.m[3][1];
      float w = xs[c] * m.m[0][3] + ys[c] * m.m[1][3] + m.m[3][3];
      if (w == 0.0f) w = 1.0f;
      q.x[c] = x / w;
      q.y[c] = y / w;
      q.z[c] = 0.0f;
    }
    Mrv6Part_SetSourceRect(*part, *a, q);
    const bool hooked = a->blend == 3;
    if (hooked) Mrv6_CallDrawHook(0, priority);
    Mrv6_EmitQuad(param, q);
    if (hooked) Mrv6_CallDrawHook(1, 0);
  }
}

void Mrv6PartSprite_DrawBlended3D(const CharaDrawParam& param, const CPatData* parts, int32_t pattern_no,
                                  const Mrv6Matrix& layer, uint32_t layerColour, uint32_t layerAdd, int32_t priority) {
  if ((layerColour >> 24) == 0) return;
  if (parts == nullptr || pattern_no < 0 || static_cast<size_t>(pattern_no) >= parts->patterns.size()) return;
  PatPattern* pat = parts->patterns[static_cast<size_t>(pattern_no)];
  if (pat == nullptr) return;
  const int32_t n = Mrv6Parts_GetOrder(parts, pat);
  for (int32_t k = 0; k < n; ++k) {
    const PatPlacement* a = pat->placements[pat->order[k]];
    const PatPart* part = parts->PartAtSlot(a->part_slot);
    const PatRectSet* rs = parts->RectSetAtSlot(a->part_slot);
    const PatPage* page = part != nullptr ? parts->PageAt(part->page) : nullptr;
    if (part == nullptr || rs == nullptr || page == nullptr || a->scale_x == 0 || a->scale_y == 0) continue;
    if (rs->values[0] != 1) continue;  // only image primitives on this path
    const uint32_t colour = Mrv6Part_LerpColour(*a, nullptr, 1.0f, layerColour, false, part->palette);
    if ((colour >> 24) == 0 && (param.partFlags & 1) == 0) continue;
    Mrv6QuadOut q;
    q.threeD = true;
    q.world = Mrv6_Multiply(Mrv6_Multiply(Mrv6Part_Matrix(*a, nullptr, 1.0f), Mrv6_PartPerspective()), layer);
    q.texture = page->texture;
    q.colour = colour;
    q.addColour = Mrv6Part_AddColour(*a, nullptr, 1.0f, layerAdd);
    q.blendMode = a->blend == 1 ? 2 : a->blend == 2 ? 3 : 1;
    q.bucket = priority;
    q.cell = -1;
    const float cx = static_cast<float>(part->centre_x), cy = static_cast<float>(part->centre_y);
    const float dw = static_cast<float>(part->draw_w), dh = static_cast<float>(part->draw_h);
    const float xs[4] = {-cx, dw - cx, -cx, dw - cx}, ys[4] = {-cy, -cy, dh - cy, dh - cy};
    for (int c = 0; c < 4; ++c) {
      q.x[c] = xs[c];
      q.y[c] = ys[c];
      q.z[c] = 0.0f;
    }
    Mrv6Part_SetSourceRect(*part, *a, q);
    Mrv6_EmitQuad(param, q);
  }
}
