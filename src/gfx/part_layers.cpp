/*
 * Turns a part pattern into quads, moving each placement towards the same slot of the next
 * pattern. BuildPlacements walks the cached order, Setup resolves a placement's data, colours and
 * matrix, and BuildPrimitive appends the quads, directly for images and through the EmitPrimQuad
 * callback for generated shapes. The 2D path transforms the corners here, while the 3D path leaves
 * them alone and stores the matrix in the quad. Spans record which quads of the shared buffer
 * belong to which placement. Throughout, t = 1 keeps the current placement's values and t = 0
 * reaches the next one's.
 */
#include "gfx/part_layers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/chara_shaders.h"
#include "gfx/chara_sprite.h"
#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "gfx/prim_render.h"

namespace gfx {

namespace {

// Moves each byte from a towards b by s. The differences are signed, so a channel can fall as well
// as rise, and the step is cut towards zero: 16 towards 33 at s = 0.5 gives 16 + 8 = 24. Without
// with_alpha the top byte comes out as 0.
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
  // A negative count marks an order not yet worked out. Once filled it is reused as it stands, so
  // a change to placements, priorities, parts or pages needs the count made negative again.
  if (pattern->order_count >= 0) return pattern->order_count;
  std::vector<uint8_t> slots;
  for (int32_t s = 0; s < kPatPlacementSlots; ++s) {
    const PatPlacement* p = pattern->placements[s];
    if (p == nullptr) continue;
    const PatPart* part = parts->PartAtSlot(p->part_slot);
    if (part == nullptr || parts->PageAt(part->page) == nullptr) continue;
    slots.push_back(static_cast<uint8_t>(s));
  }
  // The stable sort keeps placements of equal priority in slot order, so their overlap does not
  // change.
  std::stable_sort(slots.begin(), slots.end(), [pattern](uint8_t x, uint8_t y) {
    return pattern->placements[x]->priority < pattern->placements[y]->priority;
  });
  std::copy(slots.begin(), slots.end(), pattern->order);
  pattern->order_count = static_cast<int32_t>(slots.size());
  return pattern->order_count;
}

uint32_t Mrv6Part_TintColour(uint8_t c) {
  // For c = 200 the green byte is 128 + 55 = 183 and the blue byte 128 + 72 = 200, giving
  // FFDCB7C8. Both stay within 128 to 255.
  return 0xFFDC0000u | static_cast<uint32_t>(128 + (255 - c) % 128) << 8 | static_cast<uint32_t>(128 + c % 128);
}

uint32_t Mrv6Part_LerpColour(const PatPlacement& a, const PatPlacement* b, float t, uint32_t layerColour, bool tint,
                             uint8_t paletteByte) {
  uint32_t c = a.colour;
  // The ends are taken exactly, without going through the rounding of the interpolation. In
  // between, t = 0.25 moves three quarters of the way to b.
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
    // With u = 10 and w = 4 the edges become 13 and 9: the same four texels, read from right to
    // left.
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
  // A placement of blend 1 without an add colour of its own ignores the layer's.
  if (a.blend == 1 && c == 0) return 0;
  // Equal colours pass through once instead of being added together.
  if (c == layerAdd) return c;
  // The top byte stays the placement's own; the other channels add up and stop at 255, so 200 +
  // 100 gives 255 and does not spill into the next channel.
  uint32_t r = c & 0xFF000000u;
  for (int sh = 0; sh < 24; sh += 8)
    r |= std::min<uint32_t>(255, ((c >> sh) & 0xFF) + ((layerAdd >> sh) & 0xFF)) << sh;
  return r;
}

int32_t Mrv6_CallDrawHook(int32_t slot, int32_t argument) {
  switch (slot) {
    case 0: return gfx::PartBlurDraw(argument);
    case 1: return gfx::PartBlurBegin(argument);
    case 2: return gfx::PartMaskDraw(argument);
    case 3: return gfx::PartMaskBegin(argument);
    default: return 0;
  }
}

const Mrv6Matrix& Mrv6_PartPerspective() {
  static const Mrv6Matrix m = [] {
    const float c = 1.0f / std::tan(37.5f * 3.14159265f / 180.0f);
    const float zn = 0.01f, zf = 1000.0f;
    Mrv6Matrix scale_in, view, proj, scale_out;
    scale_in.m[0][0] = 1.0f / 640;
    scale_in.m[1][1] = 1.0f / 480;
    scale_in.m[2][2] = 1.0f / 1024;
    // Moving the part c away makes w equal to c at depth 0, which cancels the factor c in the
    // projection. That is why flat, unturned parts keep their size.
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
  // A pivot on either side is enough, so one that moves to or from zero is still followed on the
  // way.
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
  // Only the zoom is written here; the other entries rely on the initial values of Mrv6Matrix.
  m.m[0][0] = zx;
  m.m[1][1] = zy;
  if (anchor) {
    // The pivot is added after the zoom and before the rotations, so it is turned but not scaled.
    // The position goes in after the rotations and is neither.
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

Mrv6PartRect Mrv6Part_ImageRect(const PatPart& part, const PatPlacement& a, const PatPart* partB, int32_t interpFlags,
                                float s) {
  auto mirrored = [&a](const PatPart& p) {
    Mrv6PartRect r{p.u, p.v, p.w, p.h};
    if (a.mirror & 1) {
      r.u += r.w - 1;
      r.w = -r.w;
    }
    if (a.mirror & 2) {
      r.v += r.h - 1;
      r.h = -r.h;
    }
    return r;
  };
  Mrv6PartRect r = mirrored(part);
  if ((interpFlags & 2) != 0 && partB != nullptr) {
    const Mrv6PartRect b = mirrored(*partB);
    // Only the corner moves; width and height stay those of the current part. From u = 10 to 15 at
    // s = 0.5 the step of 2.5 is cut to 2, giving 12.
    r.u += static_cast<int32_t>(static_cast<float>(b.u - r.u) * s);
    r.v += static_cast<int32_t>(static_cast<float>(b.v - r.v) * s);
  }
  return r;
}

namespace {

// One placement while it is drawn.
struct PlacementDraw {
  const PatPlacement* a = nullptr;
  // Null when there is no next pattern or its slot is empty; the placement then stands still.
  const PatPlacement* b = nullptr;
  const PatPart* part = nullptr;
  const PatPart* partB = nullptr;
  const PatPage* page = nullptr;
  const PatRectSet* desc = nullptr;
  const PatRectSet* descB = nullptr;
  int32_t flags = 0;
  // Fraction of the way towards b, 1 - t.
  float s = 0.0f;
  Mrv6Matrix matrix;
  uint32_t colour = 0, addColour = 0;
  int32_t blendMode = 1, filter = 1;
};

// Turns page fractions into texels: 0.5 becomes 128.
constexpr float kPageSide = 256.0f;

// An index out of range, such as the -1 that stands for no next pattern, gives null.
const PatPattern* PatternOf(const CPatData* parts, int32_t n) {
  if (parts == nullptr || n < 0 || static_cast<size_t>(n) >= parts->patterns.size()) return nullptr;
  return parts->patterns[static_cast<size_t>(n)];
}

// Looks up what the placement draws with and refuses it when something needed is absent. A next
// placement must have a description too, or nothing is drawn, but its part may be null, so users
// of partB test it.
bool Bind(const Mrv6PartLayerCtx& ctx, PlacementDraw* d) {
  const CPatData* parts = ctx.parts;
  d->part = parts->PartAtSlot(d->a->part_slot);
  if (d->part == nullptr) return false;
  d->page = parts->PageAt(d->part->page);
  if (d->page == nullptr) return false;
  d->desc = parts->RectSetAtSlot(d->a->part_slot);
  if (d->desc == nullptr) return false;
  if (d->b != nullptr) {
    // An axis that is zero at only one end still passes, because the interpolated size is not zero
    // in between: from 0 to 1 at s = 0.25 it is 0.25.
    if ((d->a->scale_x == 0 && d->b->scale_x == 0) || (d->a->scale_y == 0 && d->b->scale_y == 0)) return false;
    d->descB = parts->RectSetAtSlot(d->b->part_slot);
    if (d->descB == nullptr) return false;
    d->partB = parts->PartAtSlot(d->b->part_slot);
  } else if (d->a->scale_x == 0 || d->a->scale_y == 0) {
    return false;
  }
  // Without a next placement the flags are dropped, so no later step tries to slide the picture.
  d->flags = d->b != nullptr ? ctx.interpFlags : 0;
  d->s = 1.0f - ctx.t;
  return true;
}

// Colours, blend and filter, and the matrix; false when the placement is
// not to be drawn.
bool Setup(const Mrv6PartLayerCtx& ctx, PlacementDraw* d, bool threeD) {
  if (!Bind(ctx, d)) return false;
  const bool tint = !threeD && (ctx.partFlags & 2) != 0;
  d->colour = Mrv6Part_LerpColour(*d->a, d->b, ctx.t, ctx.colour, tint, d->part->palette);
  const bool image = d->desc->values[0] == 1;
  // An invisible placement is skipped, except an image while overlay boxes are on: it goes on so
  // that its box can be shown.
  if ((d->colour >> 24) == 0 && !(image && (ctx.partFlags & 1) != 0)) return false;
  d->addColour = Mrv6Part_AddColour(*d->a, d->b, ctx.t, ctx.addColour);
  // Every other blend value, including the hooked 3, draws with mode 1.
  d->blendMode = d->a->blend == 1 ? 2 : d->a->blend == 2 ? 3 : 1;
  d->filter = d->a->filter == 1 ? 2 : 1;
  Mrv6Matrix m = Mrv6Part_Matrix(*d->a, d->b, ctx.t);
  // Only a 2D image with keepDepth goes without the perspective; generated shapes get it in either
  // path.
  if (threeD || !(image && ctx.keepDepth != 0)) m = Mrv6_Multiply(m, Mrv6_PartPerspective());
  // The layer's matrix comes last, so it acts on the part after its own placement and perspective.
  d->matrix = Mrv6_Multiply(m, ctx.matrix);
  return true;
}

// Corners in part space: 2D through the placement matrix and the
// projective divide (a w of 0 counts as 1), 3D as they are.
void PlaceCorners(const PlacementDraw& d, const PaniVec3 c[4], bool threeD, bool keepZ, Mrv6QuadOut* q) {
  const Mrv6Matrix& m = d.matrix;
  for (int k = 0; k < 4; ++k) {
    if (threeD) {
      q->x[k] = c[k].x;
      q->y[k] = c[k].y;
      q->z[k] = c[k].z;
      continue;
    }
    const float x = c[k].x * m.m[0][0] + c[k].y * m.m[1][0] + c[k].z * m.m[2][0] + m.m[3][0];
    const float y = c[k].x * m.m[0][1] + c[k].y * m.m[1][1] + c[k].z * m.m[2][1] + m.m[3][1];
    const float z = c[k].x * m.m[0][2] + c[k].y * m.m[1][2] + c[k].z * m.m[2][2] + m.m[3][2];
    float w = c[k].x * m.m[0][3] + c[k].y * m.m[1][3] + c[k].z * m.m[2][3] + m.m[3][3];
    if (w == 0.0f) w = 1.0f;
    q->x[k] = x / w;
    q->y[k] = y / w;
    // Without keepZ the quad is flattened to depth 0, though its x and y keep the perspective.
    q->z[k] = keepZ ? z / w : 0.0f;
  }
}

// Fills in what images and generated shapes share; corners and source rectangle are left to the
// caller.
Mrv6QuadOut BaseQuad(const CharaDrawParam& param, const Mrv6PartLayerCtx& ctx, const PlacementDraw& d, bool threeD) {
  Mrv6QuadOut q;
  Mrv6_StampDraw(param, &q);
  q.threeD = threeD;
  // Corners stay in part space in 3D, so the quad has to carry the matrix that places them.
  if (threeD) q.world = d.matrix;
  q.texture = d.page->texture;
  q.colour = d.colour;
  q.addColour = d.addColour;
  q.blendMode = d.blendMode;
  q.bucket = ctx.priority;
  q.cell = -1;
  q.partPalette = d.part->palette;
  return q;
}

void BuildImage(const CharaDrawParam& param, const Mrv6PartLayerCtx& ctx, const PlacementDraw& d, bool threeD,
                Mrv6QuadBuffer* out) {
  const PatPart& part = *d.part;
  const float cx = static_cast<float>(part.centre_x), cy = static_cast<float>(part.centre_y);
  const float dw = static_cast<float>(part.draw_w), dh = static_cast<float>(part.draw_h);
  // The centre lies at the origin, so zoom and turns work around it. The order is top left, top
  // right, bottom left, bottom right. With a centre of 8 and a drawn width of 32, x runs from -8
  // to 24; the drawn size is independent of the source size.
  const PaniVec3 corners[4] = {{-cx, -cy, 0}, {dw - cx, -cy, 0}, {-cx, dh - cy, 0}, {dw - cx, dh - cy, 0}};
  Mrv6QuadOut q = BaseQuad(param, ctx, d, threeD);
  PlaceCorners(d, corners, threeD, ctx.keepDepth != 0, &q);
  Mrv6Part_SetSourceRect(part, *d.a, q);
  if ((d.flags & 2) != 0 && d.partB != nullptr) {
    // The picture slides towards the next placement's, not rounded.
    Mrv6QuadOut next;
    // The next part is mirrored with the current placement's flags, so both rectangles run the
    // same way and their first edges can be compared.
    Mrv6Part_SetSourceRect(*d.partB, *d.a, next);
    const float du = (next.u1 - q.u1) * d.s, dv = (next.v1 - q.v1) * d.s;
    // Both edges shift by the same amount, which keeps the source size.
    q.u1 += du;
    q.u2 += du;
    q.v1 += dv;
    q.v2 += dv;
  }
  // The adapter's sampling offsets (in page fractions) nudge the edges off
  // the texel borders: left and top by the second and first, right and
  // bottom by the third and fourth.
  const float* off = gfx::g_PartImageUvOffsets;
  q.u1 += off[1] * kPageSide;
  q.v1 += off[0] * kPageSide;
  q.u2 += off[2] * kPageSide;
  q.v2 += off[3] * kPageSide;
  q.exactUv = true;
  out->quads.push_back(q);
  if (!threeD && (ctx.partFlags & 1) != 0) {
    // The placement's box: green, or blue where it is invisible.
    Mrv6QuadOut box = q;
    box.texture = nullptr;
    box.colour = (d.colour >> 24) == 0 ? 0x400000FFu : 0x4000FF00u;
    box.addColour = 0;
    box.blendMode = 1;
    box.exactUv = false;
    out->quads.push_back(box);
  }
}

// Carries the arguments through the callback's untyped context. It only points at the caller's
// objects, so it must not outlive the drawing call.
struct PrimSink {
  const CharaDrawParam* param;
  const Mrv6PartLayerCtx* ctx;
  const PlacementDraw* d;
  bool threeD;
  Mrv6QuadBuffer* out;
};

void EmitPrimQuad(const PaniPrimQuad& pq, void* context) {
  const PrimSink& k = *static_cast<const PrimSink*>(context);
  Mrv6QuadOut q = BaseQuad(*k.param, *k.ctx, *k.d, k.threeD);
  // Generated shapes pass false for keepZ, so in 2D they are flat even when the layer keeps depth.
  PlaceCorners(*k.d, pq.corner, k.threeD, false, &q);
  // The renderers count in page fractions; quads take page texels.
  q.u1 = pq.u * kPageSide;
  q.v1 = pq.v * kPageSide;
  q.u2 = (pq.u + pq.u_extent) * kPageSide;
  q.v2 = (pq.v + pq.v_extent) * kPageSide;
  q.exactUv = true;
  k.out->quads.push_back(q);
}

// The ring, donut, sphere and cone take their values straight from the
// descriptions.
template <class Prim>
void DrawSetUp(const Mrv6PartRect& r, const int32_t* own, const int32_t* other, float s, PrimSink* sink) {
  Prim prim;
  prim.Setup(r.u, r.v, r.w, r.h, own, other, s);
  PaniPrim_DrawSegments(&prim, EmitPrimQuad, sink);
}

void BuildPrimitive(const CharaDrawParam& param, const Mrv6PartLayerCtx& ctx, const PlacementDraw& d, bool threeD,
                    Mrv6QuadBuffer* out) {
  const int32_t type = d.desc->values[0];
  if (type == 1) {
    BuildImage(param, ctx, d, threeD, out);
    return;
  }
  // Other types add no quads.
  if (type < 2 || type > 6) return;
  const Mrv6PartRect r = Mrv6Part_ImageRect(*d.part, *d.a, d.partB, d.flags, d.s);
  // B's description counts only when it is the same primitive.
  const int32_t* own = d.desc->values;
  const int32_t* other = d.descB != nullptr && d.descB->values[0] == type ? d.descB->values : nullptr;
  PrimSink sink{&param, &ctx, &d, threeD, out};
  switch (type) {
    case 2: {
      // The filled rectangle's values 3 to 6: position x, y, width, height.
      const PaniPrimSource src{type, own[3], own[4], own[5], own[6]};
      PaniPrimSource next_src{};
      if (other != nullptr) next_src = {type, other[3], other[4], other[5], other[6]};
      CPAniPrimRender_Rect prim;
      prim.source = &src;
      prim.Update(r.u, r.v, r.w, r.h, other != nullptr ? &next_src : nullptr, d.s);
      PaniPrim_DrawSegments(&prim, EmitPrimQuad, &sink);
      break;
    }
    case 3:
      DrawSetUp<CPAniPrimRender_Ring>(r, own, other, d.s, &sink);
      break;
    case 4:
      DrawSetUp<CPAniPrimRender_Donuts>(r, own, other, d.s, &sink);
      break;
    case 5:
      DrawSetUp<CPAniPrimRender_Sphere>(r, own, other, d.s, &sink);
      break;
    case 6:
      DrawSetUp<CPAniPrimRender_Corn>(r, own, other, d.s, &sink);
      break;
    default: break;
  }
}

void BuildPlacements(const CharaDrawParam& param, const Mrv6PartLayerCtx& ctx, bool threeD, Mrv6QuadBuffer* out) {
  // Working out the draw order writes the cache inside the pattern, hence the cast.
  PatPattern* pat = const_cast<PatPattern*>(PatternOf(ctx.parts, ctx.pattern));
  if (pat == nullptr) return;
  const PatPattern* next = PatternOf(ctx.parts, ctx.nextPattern);
  const int32_t n = Mrv6Parts_GetOrder(ctx.parts, pat);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t slot = pat->order[k];
    PlacementDraw d;
    d.a = pat->placements[slot];
    // Placements are paired by slot number, not by draw order, so differing priorities in the next
    // pattern do not matter.
    d.b = next != nullptr ? next->placements[slot] : nullptr;
    if (d.a == nullptr || ctx.parts->PartAtSlot(d.a->part_slot) == nullptr) continue;
    if (!Setup(ctx, &d, threeD)) continue;
    Mrv6PlacementSpan span;
    span.filter = static_cast<uint8_t>(d.filter);
    span.hooked = !threeD && d.a->blend == 3;
    span.priority = ctx.priority;
    // Positions in the buffer stay valid while it grows, which pointers would not. The end is
    // exclusive: an image with its box may take begin 5 and end 7.
    span.begin = out->quads.size();
    BuildPrimitive(param, ctx, d, threeD, out);
    span.end = out->quads.size();
    // A span is added even when no quad was, so begin may equal end.
    out->placements.push_back(span);
  }
}

}  // namespace

void Mrv6PartSprite_BuildBlended(const CharaDrawParam& param, const Mrv6PartLayerCtx& ctx, Mrv6QuadBuffer* out) {
  BuildPlacements(param, ctx, false, out);
}

void Mrv6PartSprite_BuildBlended3D(const CharaDrawParam& param, const Mrv6PartLayerCtx& ctx, Mrv6QuadBuffer* out) {
  // A transparent layer draws nothing in 3D. The 2D form carries on, since overlay boxes are shown
  // for invisible images too.
  if ((ctx.colour >> 24) == 0) return;
  BuildPlacements(param, ctx, true, out);
}

void Mrv6PartSprite_DrawBlended(const CharaDrawParam& param, const Mrv6PartLayerCtx& ctx) {
  // Drawing is single-threaded; the buffer keeps its room between draws.
  static Mrv6QuadBuffer buffer;
  // Building appends, so quads of the previous draw must go first.
  buffer.Clear();
  Mrv6PartSprite_BuildBlended(param, ctx, &buffer);
  Mrv6_SubmitQuads(param, buffer);
}

}  // namespace gfx
