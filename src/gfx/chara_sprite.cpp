/*
 * Turns one frame of a character's pattern data into quads and queues them, in two steps that
 * share a buffer. Building walks the layers from the highest number down to 0, works out a matrix
 * and a colour for each, and appends quads; submitting replays them in that order. A screen-path
 * image quad leaves building in pixels and already culled, while one with a world matrix keeps its
 * cell-space corners until it is queued, where view and projection are applied. Blend mode, filter
 * and the current effect tag live outside the buffer, so they are set before the quads they
 * concern and put back afterwards.
 */
#include "gfx/chara_sprite.h"

#include <cmath>
#include <cstring>

#include "gfx/cell_texture_cache.h"
#include "gfx/draw_list.h"
#include "gfx/part_layers.h"
#include "gfx/prim_list.h"

namespace gfx {

using namespace chardata;

int32_t g_Mrv6MonochromeMode = 0;

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// Holds the range check on the frame number for the lookups here; callers take null as "draw
// nothing" or "do not interpolate".
const Mrv6Frame* FrameOf(const Mrv6DataList* list, int32_t p, int32_t f) {
  const Mrv6Pattern* pat = PatternList_At(list, p);
  if (pat == nullptr || f < 0 || static_cast<size_t>(f) >= pat->frames.size()) return nullptr;
  return pat->frames[static_cast<size_t>(f)];
}

// Null also when the blend target does not exist, so a bad target falls back to the frame's own
// values. The target may lie in another pattern than the current frame.
const Mrv6Frame* NextFrameOf(const CharaDrawParam& param) {
  const Mrv6FrameDrawInfo& fi = *param.frameInfo;
  if (fi.easingKind == 0) return nullptr;
  return FrameOf(param.patterns, fi.blendPattern, fi.nextFrame);
}

// Unlisted numbers fall through to the shadow technique, so the answer is never null.
const char* PlainThreeDTechnique(int32_t technique) {
  switch (technique) {
    case 0: return "TecCharaDraw_V";
    case 1: return "TecCharaDraw_V_Grad";
    case 10: return "TecCharaDraw_FillV";
    case 101: return "TecCharaDraw_ShadowV_TEX";
    default: return "TecCharaDraw_ShadowV";
  }
}

void SetFloat(gfx::CDxEffTag* tag, const char* name, float v) { tag->SetFloatArray(name, &v, 1); }

// The parameters of the background-colour passes (the record's pass kind
// says which pass this is).
void SetBgEffectParams(gfx::CDxEffTag* tag, const Mrv6BgEffect& fx, const Mrv6QuadOut& q) {
  // One texel as a fraction of the cell, not of the texture: a cell 64 wide gives 1/64. An empty
  // cell gives 0 instead of dividing by zero.
  const float step_w = q.cellW > 0.0f ? 1.0f / q.cellW : 0.0f;
  const float step_h = q.cellH > 0.0f ? 1.0f / q.cellH : 0.0f;
  // Colour and specular passes both need the sprite's place on the stage; the blur pass takes only
  // its alpha and the texel steps below.
  if (fx.passKind == 0 || fx.passKind == 1) {
    if (fx.passKind == 1) {
      tag->SetFloatArray("g_fCharaBgSpecularBase", fx.specularBase, 4);
      tag->SetFloatArray("g_fCharaBgSpecularHeight", fx.specularHeight, 4);
    }
    SetFloat(tag, "g_fCharaBgStandardPixelHeight", fx.standardPixelHeight);
    // Row vectors apply the left matrix first: a cell point goes through the layer's transform and
    // then the record's local one.
    const Mrv6Matrix local = Mrv6_Multiply(q.layerMatrix, fx.local);
    tag->SetMatrix("g_mDrawLocal", &local.m[0][0]);
    SetFloat(tag, "g_DrawLocalX", q.cellX);
    SetFloat(tag, "g_DrawLocalY", q.cellY);
    SetFloat(tag, "g_DrawLocalW", q.cellW);
    SetFloat(tag, "g_DrawLocalH", q.cellH);
  } else if (fx.passKind == 2) {
    SetFloat(tag, "g_fCharaBgBokashiAlpha", fx.blurAlpha);
  }
  SetFloat(tag, "g_fStepTexture1DotSizeW", step_w);
  SetFloat(tag, "g_fStepTexture1DotSizeH", step_h);
}

// The game's canvas: projected corners land in its pixels.
constexpr float kCanvasW = 1280.0f, kCanvasH = 720.0f;

// 3D path: the corners go through layer x world x view x projection on the
// CPU and are queued already projected (pixel position, depth, rhw), so the
// quad needs no device transforms of its own and stays perspective-correct.
// A part layer's placement in 3D: the part technique by param.technique;
// the plain and textured-shadow ones take the part's palette colour
// (white for palette byte 0) from the draw's live palette or the sheet's.
gfx::CDxEffTag* PartTag(const CharaDrawParam& param, const Mrv6QuadOut& q) {
  const char* technique = Mrv6_PartThreeDTechnique(q.technique);
  gfx::CDxEffTag* tag = gfx::CDxEffTag::CreateByName(technique);
  if (tag == nullptr) return nullptr;
  tag->SetMatrix("g_mWorld", &q.world.m[0][0]);
  // Only these techniques are given the part colour; for the fill and plain shadow ones the
  // parameter is left unset.
  if (q.technique == 0 || q.technique == 1 || q.technique == 101) {
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The draw's own palette wins over the sheet's, so a recoloured character keeps its colours on
    // parts as well.
    const uint8_t* palette = param.paletteData;
    if (palette == nullptr && param.sheet != nullptr) palette = param.sheet->palette_a.data();
    // Entries are four bytes apart and the fourth is not read: palette byte 2 takes bytes 8 to 10,
    // each scaled from 0-255 to 0-1, and alpha stays 1.
    const int32_t c = q.partPalette & 0xFF;
    if (c != 0 && palette != nullptr)
      for (int k = 0; k < 3; ++k) colour[k] = static_cast<float>(palette[c * 4 + k]) / 255.0f;
    tag->SetFloatArray("g_fPtLastColor", colour, 4);
  }
  return tag;
}

// Projects the four corners, then picks the technique and queues the quad. It reads the technique
// and effect record from the quad and not from param, because the passes of one layer differ in
// them.
void QueueQuad3D(const CharaDrawParam& param, const Mrv6QuadOut& q) {
  Mrv6Matrix m = q.world;
  // A missing view or projection counts as identity.
  if (param.view != nullptr) m = Mrv6_Multiply(m, *param.view);
  if (param.proj != nullptr) m = Mrv6_Multiply(m, *param.proj);
  const float tw = q.texture != nullptr ? static_cast<float>(gfx::GetDxTexWidth(q.texture)) : 0.0f;
  const float th = q.texture != nullptr ? static_cast<float>(gfx::GetDxTexHeight(q.texture)) : 0.0f;
  // Corner order is top left, top right, bottom left, bottom right: bit 0 of the index means right
  // and bit 1 means bottom. The positions in x and y must follow the same order.
  const float us[4] = {q.u1, q.u2, q.u1, q.u2}, vs[4] = {q.v1, q.v1, q.v2, q.v2};
  gfx::DrawVertex2D v[4];
  for (int k = 0; k < 4; ++k) {
    const float x = q.x[k], y = q.y[k], z = q.z[k];
    const float cx = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
    const float cy = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
    const float cz = x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2];
    const float cw = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
    // A corner at or behind the eye has no place on the screen; a quad
    // crossing that plane would fold over, so it is not drawn.
    if (!(cw > 0.0f)) return;
    const float rhw = 1.0f / cw;
    // Maps -1..1 to pixels, with y turned over because screen y grows downwards. A projected point
    // (0.5, 0.5) lands at x = 1.5 * 0.5 * 1280 = 960 and y = 0.5 * 0.5 * 720 = 180.
    v[k].x = (cx * rhw + 1.0f) * 0.5f * kCanvasW;
    v[k].y = (1.0f - cy * rhw) * 0.5f * kCanvasH;
    v[k].z = cz * rhw;
    v[k].rhw = rhw;
    v[k].diffuse = q.colour;
    v[k].specular = q.addColour;
    // Without a texture size the coordinates span the full 0 to 1 by corner.
    v[k].u = tw > 0.0f ? us[k] / tw : (k & 1 ? 1.0f : 0.0f);
    v[k].v = th > 0.0f ? vs[k] / th : (k >> 1 ? 1.0f : 0.0f);
  }
  // Changed only after the corner loop, so the early return there leaves the blend mode as it was.
  const uint8_t old_blend = gfx::SetDrawBlendMode(static_cast<uint8_t>(q.blendMode));
  gfx::CDxEffTag* tag = nullptr;
  if (q.indexed && q.texture != nullptr && gfx::GetDxTexFormat(q.texture) == kFmtA8 && param.sheet != nullptr) {
    gfx::CDxTex** palette = param.paletteTexture != nullptr ? param.paletteTexture : param.sheet->palette_texture;
    // CreateByName makes the tag current; the frame owns it.
    const Mrv6BgEffect* effect = q.hasEffect ? &q.effect : nullptr;
    const char* technique = Mrv6_ThreeDTechnique(q.technique, effect);
    // With no technique the tag stays null and the quad is still queued, just without an effect of
    // its own.
    tag = technique != nullptr ? gfx::CDxEffTag::CreateByName(technique) : nullptr;
    if (tag != nullptr) {
      if (effect == nullptr && q.technique == 0) SetFloat(tag, "g_GrayScale", param.greyScale != 0 ? 1.0f : 0.0f);
      if (effect != nullptr) SetBgEffectParams(tag, *effect, q);
      if (q.technique == 0 || q.technique == 1) {
        // The palette picture is addressed as 32 rows of two halves, the lower half for a non-zero
        // facing: row 3 gives 0.09375, or 0.109375 when facing is set.
        const float row = static_cast<float>(q.paletteRow) * 0.03125f + (param.facing != 0 ? 0.015625f : 0.0f);
        tag->SetFloatArray("fPalPlusV", &row, 1);
        const float texel[2] = {tw > 0.0f ? 1.0f / tw : 0.0f, th > 0.0f ? 1.0f / th : 0.0f};
        tag->SetFloatArray("g_fTexel", texel, 2);
        if (q.technique == 1) {
          tag->SetFloatArray("g_fPalCount", &param.palettePhase, 1);
          // Where the sprite's feet are in the texture, for the gradient.
          const float y = q.cellY + q.layerMatrix.m[3][1];
          // A cell whose top sits on the origin line has no finite ratio.
          const float zero[2] = {y != 0.0f ? -1.0f / (y / th) : 0.0f, y / -1000.0f};
          // With the cell's top at y = -200 and a texture 256 high, the pair is 1.28 and 0.2.
          tag->SetFloatArray("g_fZeroPosV", zero, 2);
        }
      }
      if ((q.technique == 0 || q.technique == 1 || q.technique == 101) && palette != nullptr)
        tag->SetTexture("tex_Palette", *palette);
      tag->SetMatrix("g_mWorld", &q.world.m[0][0]);
      if (param.view != nullptr) tag->SetMatrix("g_mView", &param.view->m[0][0]);
      if (param.proj != nullptr) tag->SetMatrix("g_mProj", &param.proj->m[0][0]);
    }
  }
  // A part quad carries a palette byte of 0 or more; its part technique then replaces whatever was
  // chosen above.
  if (q.partPalette >= 0) tag = PartTag(param, q);
  gfx::QueueProjectedQuad(param.list != nullptr ? param.list : gfx::GetDefaultDrawList(), v, q.texture, q.bucket);
  // The tag was made current by its creation and has to stay so until the quad is queued. Clearing
  // it here keeps the next quad from inheriting the effect.
  if (tag != nullptr) gfx::PushDxEffTag(nullptr);
  gfx::SetDrawBlendMode(old_blend);
}

// Chooses one of three routes: 3D quads are projected first, quads with fractional texture
// coordinates go as ready-made vertices, and the rest go as a whole-texel source rectangle. On the
// screen path only the last route applies the palette technique.
void QueueQuad(const CharaDrawParam& param, const Mrv6QuadOut& q) {
  if (q.threeD) {
    QueueQuad3D(param, q);
    return;
  }
  if (q.exactUv) {
    // Fractional texel coordinates: the corners go as a projected quad with
    // its own texture coordinates.
    const float tw = q.texture != nullptr ? static_cast<float>(gfx::GetDxTexWidth(q.texture)) : 0.0f;
    const float th = q.texture != nullptr ? static_cast<float>(gfx::GetDxTexHeight(q.texture)) : 0.0f;
    const float us[4] = {q.u1, q.u2, q.u1, q.u2}, vs[4] = {q.v1, q.v1, q.v2, q.v2};
    gfx::DrawVertex2D v[4];
    for (int k = 0; k < 4; ++k) {
      // Depth 0 and rhw 1 make this a flat screen quad without perspective.
      v[k] = {q.x[k], q.y[k], 0.0f, 1.0f, q.colour, q.addColour, tw > 0.0f ? us[k] / tw : 0.0f,
              th > 0.0f ? vs[k] / th : 0.0f};
    }
    const uint8_t old_blend = gfx::SetDrawBlendMode(static_cast<uint8_t>(q.blendMode));
    gfx::QueueProjectedQuad(param.list != nullptr ? param.list : gfx::GetDefaultDrawList(), v, q.texture, q.bucket);
    gfx::SetDrawBlendMode(old_blend);
    return;
  }
  gfx::PreparedQuad pq{};
  pq.texture = q.texture;
  for (int i = 0; i < 4; ++i) {
    pq.x[i] = q.x[i];
    pq.y[i] = q.y[i];
    pq.colour[i] = q.colour;
  }
  // The source rectangle runs from the texel holding the first coordinate to
  // the last one: the quarter-texel start must not cost the cell its last
  // column and row.
  pq.sx = static_cast<int32_t>(q.u1);
  // Rounding each end separately keeps the full size: from 0.25 to 64 the start becomes 0 and the
  // length 64, where cutting the difference 63.75 would give 63.
  pq.sy = static_cast<int32_t>(q.v1);
  pq.sw = static_cast<int32_t>(std::ceil(q.u2)) - pq.sx;
  pq.sh = static_cast<int32_t>(std::ceil(q.v2)) - pq.sy;
  pq.specular = q.addColour;
  pq.bucket = q.bucket;
  const uint8_t old_blend = gfx::SetDrawBlendMode(static_cast<uint8_t>(q.blendMode));
  // An 8-bit cell holds palette indices: the palette technique looks them
  // up in the sheet's palette picture, row by the palette choice.
  gfx::CDxEffTag* tag = nullptr;
  gfx::CDxTex** palette = param.paletteTexture != nullptr ? param.paletteTexture
                          : param.sheet != nullptr             ? param.sheet->palette_texture
                                                               : nullptr;
  // This may still answer null, for instance for a texture that is not 8-bit; the quad is then
  // queued without the palette technique.
  if (q.indexed && param.sheet != nullptr) tag = Mrv6_BeginPaletteDraw(q.texture, palette, q.paletteRow, param.facing != 0);
  gfx::QueuePreparedQuad(param.list != nullptr ? param.list : gfx::GetDefaultDrawList(), pq);
  if (tag != nullptr) gfx::PushDxEffTag(nullptr);
  gfx::SetDrawBlendMode(old_blend);
}

// Appends at most one quad. A missing sheet or cell, a fully transparent colour, or a screen-path
// quad that is culled leaves the buffer untouched.
void BuildImageLayer(const CharaDrawParam& param, int32_t i, const Mrv6Layer& layer, const Mrv6LayerLook& look,
                     const Mrv6Matrix& layer_matrix, Mrv6QuadBuffer* out) {
  if (param.sheet == nullptr) return;
  const BmpCutCell* cell = param.sheet->CellAt(layer.cell);
  if (cell == nullptr || (look.colour >> 24) == 0) return;
  const Mrv6Pattern* pat = PatternList_At(param.patterns, param.frameInfo->pattern);
  Mrv6QuadOut q;
  Mrv6_StampDraw(param, &q);
  q.layer = i;
  q.cell = layer.cell;
  q.blendMode = look.blendMode;
  q.colour = look.colour;
  q.addColour = param.layers[i].addColour;
  // A plane number of 5 or more falls back to the first priority, which keeps the index inside the
  // five entries.
  q.bucket = param.priorities[layer.plane < 5 ? layer.plane : 0];
  // A palette choice of 0 or more overrides the pattern's own; -1 means no override.
  q.paletteRow = param.paletteIndex >= 0 ? param.paletteIndex : (pat != nullptr ? pat->pups : 0);
  q.indexed = cell->type() == 0;
  // Shifts the cell so that sheet position (128, 224) becomes the origin the layer turns and
  // scales about. Right and bottom are inclusive, hence one less is subtracted: left 100 and right
  // 163 give -28 to 36, a width of 64.
  const float l = static_cast<float>(cell->left() - 128), t = static_cast<float>(cell->top() - 224);
  const float r = static_cast<float>(cell->right() - 127), b = static_cast<float>(cell->bottom() - 223);
  const float w = r - l, h = b - t;
  q.u1 = 0.25f;
  q.v1 = 0.25f;
  q.u2 = w;
  q.v2 = h;
  q.layerMatrix = layer_matrix;
  q.cellX = l;
  q.cellY = t;
  q.cellW = w;
  q.cellH = h;
  const float cx[4] = {l, r, l, r}, cy[4] = {t, t, b, b};
  Mrv6Matrix m = layer_matrix;
  if (param.world != nullptr) {
    q.threeD = true;
    m = Mrv6_Multiply(layer_matrix, *param.world);
    // Corners stay in cell space here; this matrix carries them to the world, and view and
    // projection follow when the quad is queued.
    q.world = m;
    for (int k = 0; k < 4; ++k) {
      q.x[k] = cx[k];
      q.y[k] = cy[k];
      q.z[k] = 0.0f;
    }
  } else {
    if (param.matrix2D != nullptr) m = Mrv6_Multiply(m, *param.matrix2D);
    // A quad is dropped for its position only when its four corners lie beyond the same edge. One
    // reaching from x = -50 to 1300 has corners outside on both sides yet covers the screen, so it
    // is kept. For depth, a single corner below -1 is enough to drop it.
    bool all_left = true, all_up = true, all_right = true, all_down = true, behind = false;
    for (int k = 0; k < 4; ++k) {
      float x = cx[k] * m.m[0][0] + cy[k] * m.m[1][0] + m.m[3][0];
      float y = cx[k] * m.m[0][1] + cy[k] * m.m[1][1] + m.m[3][1];
      float z = cx[k] * m.m[0][2] + cy[k] * m.m[1][2] + m.m[3][2];
      float ww = cx[k] * m.m[0][3] + cy[k] * m.m[1][3] + m.m[3][3];
      // Avoids a division by zero; such a corner is used undivided.
      if (ww == 0.0f) ww = 1.0f;
      ww = 1.0f / ww;
      q.x[k] = x * ww;
      q.y[k] = y * ww;
      q.z[k] = z * ww;
      all_left = all_left && q.x[k] < 0;
      all_up = all_up && q.y[k] < 0;
      all_right = all_right && q.x[k] >= 1280;
      all_down = all_down && q.y[k] >= 720;
      behind = behind || q.z[k] < -1;
    }
    if (all_left || all_up || all_right || all_down || behind) return;
  }
  Mrv6CellTexture tex;
  // Fetched last, so a culled layer costs no texture lookup. The cell number is ORed into the key,
  // so the caller's cacheKey must leave the bits that cell numbers use clear, or two cells could
  // give the same value.
  Mrv6_ResolveCellTexture(param.sheet, layer.cell, param.cacheKey | static_cast<uint32_t>(layer.cell), &tex);
  q.texture = tex.texture;
  out->quads.push_back(q);
}

}  // namespace

gfx::CDxEffTag* Mrv6_BeginPaletteDraw(gfx::CDxTex** texture, gfx::CDxTex** palette, int32_t row, bool mirrored) {
  if (texture == nullptr || palette == nullptr || gfx::GetDxTexFormat(texture) != kFmtA8) return nullptr;
  gfx::CDxEffTag* tag = gfx::CDxEffTag::CreateByName("TecCharaDrawEx");
  if (tag == nullptr) return nullptr;
  // Must match the row formula of the 3D path, since both address the same palette picture.
  const float v = static_cast<float>(row) * 0.03125f + (mirrored ? 0.015625f : 0.0f);
  tag->SetFloatArray("fPalPlusV", &v, 1);
  // CreateByName has already made the tag current (and the frame owns it).
  tag->SetTexture("tex_Palette", *palette);
  return tag;
}

// The fourth component counts too, and the test is against exact zero, so a tiny or negative term
// still brings the specular pass in.
bool Mrv6_SpecularAddsLight(const Mrv6BgEffect& fx) {
  for (int k = 0; k < 4; ++k)
    if (fx.specularBase[k] != 0.0f || fx.specularHeight[k] != 0.0f) return true;
  return false;
}

// The record is copied by value because BuildFrame rewrites its pass kind between passes and the
// quads are queued only later; through a pointer, each of them would see the last pass.
void Mrv6_StampDraw(const CharaDrawParam& param, Mrv6QuadOut* q) {
  q->technique = param.technique;
  q->hasEffect = param.bgEffect != nullptr;
  if (q->hasEffect) q->effect = *param.bgEffect;
}

// One cursor runs through both the spans and the quads, so spans must be in ascending order and
// must not overlap. With 7 quads and one span [2, 5), quads 0-1 go out plain, 2-4 inside the
// placement and 5-6 in the final loop.
void Mrv6_SubmitQuads(const CharaDrawParam& param, const Mrv6QuadBuffer& b) {
  size_t q = 0;
  for (const Mrv6PlacementSpan& s : b.placements) {
    for (; q < s.begin; ++q) QueueQuad(param, b.quads[q]);
    gfx::SetDrawFilter(s.filter);
    // The two hook calls bracket the placement's quads: whatever they queue has to land before and
    // after those quads, so neither call can be moved.
    if (s.hooked) Mrv6_CallDrawHook(0, s.priority);
    for (; q < s.end; ++q) QueueQuad(param, b.quads[q]);
    if (s.hooked) Mrv6_CallDrawHook(1, 0);
    // Both go back to the fixed value 1 and not to what was set before, so plain quads after a
    // placement do not inherit its filter.
    gfx::SetDrawBlendMode(1);
    gfx::SetDrawFilter(1);
  }
  for (; q < b.quads.size(); ++q) QueueQuad(param, b.quads[q]);
}

// The result applies a first and then b. It is built in a separate matrix, so assigning it back to
// one of the inputs works.
Mrv6Matrix Mrv6_Multiply(const Mrv6Matrix& a, const Mrv6Matrix& b) {
  Mrv6Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

Mrv6FrameDrawInfo MakeFrameDrawInfo(const CMrv6AnimState& s) {
  Mrv6FrameDrawInfo fi;
  fi.pattern = s.pattern;
  fi.frame = s.frame;
  fi.loopsLeft = s.loopsLeft;
  const Mrv6Frame* f = s.GetFrame(-1, -1);
  // Without interpolation the easing kind stays 0, which makes the easing answer 1 and the blend
  // fraction 0.
  if (f == nullptr || f->image.interpolation == 0) return fi;
  // t is the share of the current frame: a blend factor of 0.25 gives 0.75, and with linear easing
  // the layer moves a quarter of the way to the next frame.
  fi.t = 1.0f - s.blendFactor;
  fi.easingKind = f->image.interpolation;
  fi.interpFlags = (f->image.flags_ex & 0x80) ? 3 : 1;
  fi.blendPattern = s.blendPattern;
  fi.nextFrame = s.nextFrame;
  return fi;
}

void InitCharaDrawParam(CharaDrawParam* p) {
  *p = CharaDrawParam();
  // Layer colours become 0 here, unlike the white default of the struct. The colour product then
  // has alpha 0 and image layers are skipped, so the caller must set a colour for each layer it
  // wants drawn.
  for (CharaDrawLayerParam& l : p->layers) l = CharaDrawLayerParam{0, 0, 0};
  p->paletteIndex = -1;
}

// The result is the weight of the current frame. At t = 0.25 the kinds give 0.25, 0.4375, 0.0625,
// 0.125 and 0.375; the two halves of kinds 4 and 5 meet at 0.5.
float Mrv6_Ease(int32_t kind, float t) {
  switch (kind) {
    case 1: return t;
    case 2: return 1.0f - (1.0f - t) * (1.0f - t);
    case 3: return t * t;
    case 4: {
      if (t <= 0.5f) return (2 * t) * (2 * t) / 2;
      const float u = 1.0f - 2.0f * (t - 0.5f);
      return 0.5f + (1.0f - u * u) / 2;
    }
    case 5: {
      if (t <= 0.5f) {
        const float u = 1.0f - 2.0f * t;
        return (1.0f - u * u) / 2;
      }
      const float u = 2.0f * (t - 0.5f);
      return 0.5f + u * u / 2;
    }
    default: return 1.0f;
  }
}

float Mrv6_LerpTurn(float a, float b, float t) {
  const float s = 1.0f - t;
  if (a == b || s == 0.0f) return a;
  if (s == 1.0f) return b;
  float d = b - a;
  // An exact half turn goes upwards either way: 0.5 is kept and -0.5 becomes 0.5.
  if (d > 0.5f) d -= 1.0f;
  else if (d <= -0.5f) d += 1.0f;
  float r = a + d * s;
  while (r >= 1.0f) r -= 1.0f;
  while (r <= -1.0f) r += 1.0f;
  return r;
}

namespace {
// Applies the rotation after what the matrix already holds, translation row included. A positive
// angle turns axis a towards axis b; a quarter turn carries a onto b.
void RotateRows(Mrv6Matrix* m, int a, int b, float turns) {
  const float c = std::cos(turns * kTwoPi), s = std::sin(turns * kTwoPi);
  for (auto& row : m->m) {
    const float x = row[a], y = row[b];
    row[a] = x * c - y * s;
    row[b] = x * s + y * c;
  }
}
}  // namespace

void Mrv6_RotateX(Mrv6Matrix* m, float turns) { RotateRows(m, 1, 2, turns); }
// The axes are passed as z, x to keep the cyclic order; swapping them would reverse the turn.
void Mrv6_RotateY(Mrv6Matrix* m, float turns) { RotateRows(m, 2, 0, turns); }
void Mrv6_RotateZ(Mrv6Matrix* m, float turns) { RotateRows(m, 0, 1, turns); }

// An unknown frame or a layer number out of range leaves the matrix unchanged. Only zoom and
// rotation blend; the offset and the rotation order come from the current frame.
void Mrv6_LayerMatrix(Mrv6Matrix* m, const Mrv6DataList* patterns, const Mrv6FrameDrawInfo& info, int32_t i) {
  const Mrv6Frame* f = FrameOf(patterns, info.pattern, info.frame);
  if (f == nullptr || i < 0 || i >= kMrv6Layers) return;
  const Mrv6Layer& l = f->image.layers[i];
  float zx = l.zoom_x, zy = l.zoom_y, rx = l.rot_x, ry = l.rot_y, rz = l.rot_z;
  const Mrv6Frame* next = info.easingKind != 0 ? FrameOf(patterns, info.blendPattern, info.nextFrame) : nullptr;
  if (next != nullptr) {
    const float t = Mrv6_Ease(info.easingKind, info.t), s = 1.0f - t;
    const Mrv6Layer& n = next->image.layers[i];
    zx += (n.zoom_x - zx) * s;
    zy += (n.zoom_y - zy) * s;
    rx = Mrv6_LerpTurn(rx, n.rot_x, t);
    ry = Mrv6_LerpTurn(ry, n.rot_y, t);
    rz = Mrv6_LerpTurn(rz, n.rot_z, t);
  }
  // The offset goes in before rotation and zoom, so both act on it as well: offset (10, 0) with a
  // quarter turn about z and zoom 2 ends at (0, 20).
  m->m[3][0] += static_cast<float>(l.offset_x);
  m->m[3][1] += static_cast<float>(l.offset_y);
  // An order other than 0 or 1 applies no rotation.
  if (l.rot_order == 0) {
    if (rx != 0) Mrv6_RotateX(m, rx);
    if (ry != 0) Mrv6_RotateY(m, ry);
    if (rz != 0) Mrv6_RotateZ(m, rz);
  } else if (l.rot_order == 1) {
    if (rz != 0) Mrv6_RotateZ(m, rz);
    if (rx != 0) Mrv6_RotateX(m, rx);
    if (ry != 0) Mrv6_RotateY(m, ry);
  }
  // Zoom comes after rotation and so stretches along the parent's axes. Clearing z flattens a
  // tilted layer: a turn of 60 degrees about x just halves its height, without depth.
  for (auto& row : m->m) {
    row[0] *= zx;
    row[1] *= zy;
    row[2] = 0.0f;
  }
}

// A channel of 255 leaves the other side's value as it is, and 128 with 128 gives 64. No channel
// can exceed 255, so none spills into its neighbour.
uint32_t Mrv6_ColourProduct(uint32_t a, uint32_t b) {
  uint32_t r = 0;
  for (int s = 0; s < 32; s += 8) r |= (((a >> s) & 0xFF) * ((b >> s) & 0xFF) / 255) << s;
  return r;
}

// Expects t already eased, unlike Mrv6_LayerMatrix, which eases it itself.
Mrv6LayerLook Mrv6_LayerLook(const CharaDrawParam& param, int32_t i, int32_t mode, float t) {
  Mrv6LayerLook look;
  const Mrv6Frame* f = FrameOf(param.patterns, param.frameInfo->pattern, param.frameInfo->frame);
  if (f == nullptr) return look;
  const Mrv6Layer& l = f->image.layers[i];
  int32_t m = mode;
  // A non-zero mode from the caller replaces the layer's own. Otherwise blend 2 and 3 are kept,
  // and the rest, 0 included, end as mode 1.
  if (m == 0) m = l.blend == 0 ? 0 : l.blend == 2 ? 2 : l.blend == 3 ? 3 : 1;
  look.blendMode = m == 0 ? 1 : m;
  // A layer with blend 0 ignores its stored alpha and counts as opaque; it takes no part in the
  // colour blending below either.
  int32_t alpha = l.blend == 0 ? 255 : l.alpha;
  // The object's fade is read from layer 0's colour whichever layer is being worked out.
  const uint32_t object_alpha = param.layers[0].colour >> 24;
  if (object_alpha != 255) alpha = alpha * static_cast<int32_t>(object_alpha) / 255;
  int32_t r = l.red, g = l.green, b = l.blue;
  const Mrv6Frame* next = NextFrameOf(param);
  if (next != nullptr && l.blend != 0) {
    const float s = 1.0f - t;
    const Mrv6Layer& n = next->image.layers[i];
    // The step is cut to a whole number: from 100 to 201 at half way adds 50, giving 150.
    r += static_cast<int32_t>((n.red - r) * s);
    g += static_cast<int32_t>((n.green - g) * s);
    b += static_cast<int32_t>((n.blue - b) * s);
    const int32_t na = n.blend == 0 ? 255 : n.alpha;
    alpha += static_cast<int32_t>((na - alpha) * s);
  }
  const uint32_t colour = static_cast<uint32_t>(alpha & 0xFF) << 24 | static_cast<uint32_t>(r & 0xFF) << 16 |
                          static_cast<uint32_t>(g & 0xFF) << 8 | static_cast<uint32_t>(b & 0xFF);
  look.colour = Mrv6_ColourProduct(colour, param.layers[i].colour);
  return look;
}

const char* Mrv6_PartThreeDTechnique(int32_t technique) {
  switch (technique) {
    case 0:
    case 1: return "TecCharaPtDraw_V";
    case 10: return "TecCharaPtDraw_FillV";
    case 101: return "TecCharaPtDraw_ShadowV_TEX";
    default: return "TecCharaPtDraw_ShadowV";
  }
}

const char* Mrv6_ThreeDTechnique(int32_t technique, const Mrv6BgEffect* fx) {
  if (fx == nullptr) return PlainThreeDTechnique(technique);
  if (fx->passKind < 0 || fx->passKind > 2) return nullptr;
  // Fill and shadow techniques have no background-colour variants. This test also keeps the first
  // table index within 0 and 1.
  if (technique != 0 && technique != 1) return PlainThreeDTechnique(technique);
  static const char* const kNames[2][3][2] = {
      {{"TecCharaDrawBgColor_V", "TecCharaDrawBgColorFilter_V"},
       {"TecCharaDrawBgColorSpecular_V", "TecCharaDrawBgColorSpecularFilter_V"},
       {"TecCharaDrawBgColorBokashi_V", "TecCharaDrawBgColorBokashi_V"}},
      {{"TecCharaDrawBgColor_V_Grad", "TecCharaDrawBgColorFilter_V_Grad"},
       {"TecCharaDrawBgColorSpecular_V_Grad", "TecCharaDrawBgColorSpecularFilter_V_Grad"},
       {"TecCharaDrawBgColorBokashi_V_Grad", "TecCharaDrawBgColorBokashi_V_Grad"}},
  };
  // The blur pass has the same name in both columns, so the filter flag makes no difference to it.
  return kNames[technique][fx->passKind][fx->filterFlag != 0 ? 1 : 0];
}

void CMrv6LayerDrawer::DrawFrame(const CharaDrawParam& param) {
  // Drawing is single-threaded; the buffer keeps its room from frame to
  // frame.
  static Mrv6QuadBuffer buffer;
  // Because the buffer is shared between calls, DrawFrame must not be entered again while its
  // quads are being submitted, for instance from a draw hook: the inner call would clear them.
  buffer.Clear();
  BuildFrame(param, &buffer);
  Mrv6_SubmitQuads(param, buffer);
}

void CMrv6LayerDrawer::BuildFrame(const CharaDrawParam& param_in, Mrv6QuadBuffer* out) {
  if (param_in.patterns == nullptr || param_in.frameInfo == nullptr) return;
  // The background-colour passes rewrite the technique for a while.
  CharaDrawParam param = param_in;
  const Mrv6Frame* f = FrameOf(param.patterns, param.frameInfo->pattern, param.frameInfo->frame);
  if (f == nullptr) return;
  const float t = Mrv6_Ease(param.frameInfo->easingKind, param.frameInfo->t);
  for (int32_t i = kMrv6Layers - 1; i >= 0; --i) {
    const Mrv6Layer& l = f->image.layers[i];
    // Bits 0 to 4 of the mask hide single layers, bit 30 hides image layers and bit 31 part
    // layers: 0x40000001 hides layer 0 and every image layer.
    if (l.cell < 0 || (param.layerMask >> i) & 1) continue;
    if (l.kind == 0 && (param.layerMask & 0x40000000u)) continue;
    if (l.kind == 1 && (param.layerMask & 0x80000000u)) continue;
    if (l.kind != 0 && l.kind != 1) continue;
    Mrv6Matrix m;
    Mrv6_LayerMatrix(&m, param.patterns, *param.frameInfo, i);
    const Mrv6LayerLook look = Mrv6_LayerLook(param, i, param.layers[i].blendOverride, t);
    // The background-colour passes belong to the shader path: the screen
    // path ignores the record, so its layer is drawn once (three plain
    // draws, two of them additive, would only wash the sprite out).
    if (l.kind == 0 && param.bgEffect != nullptr && param.world != nullptr) {
      // The copy of param still points at the caller's record, so the pass kinds set below are
      // written into it.
      Mrv6BgEffect& fx = *param.bgEffect;
      // Both light passes use technique 0; param_in keeps the caller's choice for the colour pass.
      param.technique = 0;
      // The blur is added at the stage's blur alpha: at 0 (a stage without
      // a blur picture, or a place on it without blur) it adds nothing, and
      // its 25 palette taps a pixel cost a software rasteriser as much as
      // the rest of the fighter.
      if (fx.blurAlpha > 0.0f) {
        fx.passKind = 2;  // blur
        // Mode 2 overrides the layer's own blend, so the blur is added to the picture.
        BuildImageLayer(param, i, l, Mrv6_LayerLook(param, i, 2, t), m, out);
      }
      // The specular pass adds the stage's light colour times its strength:
      // where the stage gives none it adds nothing, and skipping it lets the
      // colour passes of neighbouring sprites share a draw (a pool of sparks
      // otherwise alternates additive and alpha quads, a draw each).
      if (Mrv6_SpecularAddsLight(fx)) {
        fx.passKind = 1;  // specular
        BuildImageLayer(param, i, l, Mrv6_LayerLook(param, i, 2, t), m, out);
      }
      param.technique = param_in.technique;
      // Set last, so the caller's record ends at 0 whichever passes were skipped.
      fx.passKind = 0;  // colour
      BuildImageLayer(param, i, l, look, m, out);
    } else if (l.kind == 0) {
      BuildImageLayer(param, i, l, look, m, out);
    } else if (param.parts != nullptr) {
      Mrv6PartLayerCtx ctx;
      ctx.list = param.list;
      ctx.priority = param.priorities[l.plane < 5 ? l.plane : 0];
      ctx.blendMode = look.blendMode;
      ctx.colour = look.colour;
      ctx.addColour = param.layers[i].addColour;
      ctx.partFlags = param.partFlags;
      ctx.technique = param.technique;
      // For a part layer the cell field holds the number of a part pattern, not of a sheet cell.
      ctx.pattern = l.cell;
      // Placements move towards the next frame's when its layer is also a
      // part layer (and this layer blends, as its colour does).
      const Mrv6Frame* next = NextFrameOf(param);
      if (next != nullptr && l.blend != 0 && next->image.layers[i].kind == 1) ctx.nextPattern = next->image.layers[i].cell;
      ctx.paletteTexture = param.paletteTexture;
      ctx.paletteData = param.paletteData;
      ctx.view = param.view;
      ctx.proj = param.proj;
      ctx.t = t;
      ctx.interpFlags = param.frameInfo->interpFlags;
      ctx.parts = param.parts;
      ctx.sheet = param.sheet;
      ctx.keepDepth = param.partKeepDepth;
      if (param.world != nullptr) {
        ctx.matrix = Mrv6_Multiply(m, *param.world);
        Mrv6PartSprite_BuildBlended3D(param, ctx, out);
      } else {
        // Without a screen matrix the layer's matrix alone places the parts.
        ctx.matrix = param.matrix2D != nullptr ? Mrv6_Multiply(m, *param.matrix2D) : m;
        Mrv6PartSprite_BuildBlended(param, ctx, out);
      }
    }
  }
}

}  // namespace gfx
