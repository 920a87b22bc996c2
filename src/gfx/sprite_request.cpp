/*
 * Turns one battle sprite request and its context into a full draw parameter, then into quads,
 * then into queued draws. The build step works out the world matrix, priorities, colours,
 * technique and palette, and picks one of two ways to make the quads; the later steps only follow
 * that choice. The request is also written to: its light flag may be cleared on the way, and that
 * flag feeds the final choice.
 */
#include "gfx/sprite_request.h"

#include <cmath>

#include "core/settings.h"
#include "gfx/draw_list.h"
#include "gfx/stage_sprite.h"

using namespace core;

namespace gfx {

void CharaSprite_Build(CharaSpriteRequest* r, const CharaSpriteContext& ctx, CharaSpriteBuild* out) {
  *out = CharaSpriteBuild();
  const TalkControllerWords* talk = ctx.talk;
  if (ctx.anim != nullptr) out->frameInfo = MakeFrameDrawInfo(*ctx.anim);
  // Positions are in 1/128 pixel, but xOffset is whole pixels: x = 1280 with offset 3 gives 13.
  const int32_t X = (r->x >> 7) + r->xOffset;
  const int32_t Y = r->y >> 7;
  Mrv6Matrix M = ctx.drawTransform;
  const float f = ctx.facing != 0 ? -1.0f : 1.0f;
  const float zx = ctx.zoomX, zy = ctx.zoomY;
  // Scales and mirrors the x column and flips the y column, since requests count y upwards. Row 3,
  // the translation, is done apart because facing must mirror only the object's own offset, not
  // its position X.
  for (int row = 0; row < 3; ++row) {
    M.m[row][0] = M.m[row][0] * zx * f;
    M.m[row][1] = -(M.m[row][1] * zy);
  }
  M.m[3][0] = static_cast<float>(X) * zx + M.m[3][0] * zx * f;
  M.m[3][1] = -static_cast<float>(Y) * zy - M.m[3][1] * zy;
  if (r->shadow != nullptr) {
    if (r->shadow->reflection != 0) {
      // Negating the y column again undoes the flip above, so the image hangs upside down about
      // the y = 0 line.
      for (auto& row : M.m) row[1] = -row[1];
    } else if (talk != nullptr && (talk->shadowStyle == 2 || talk->shadowStyle == 4)) {
      for (auto& row : M.m) row[1] *= 0.24f;
      // A half turn about x: the squashed y and the z column both change sign.
      const float c = std::cos(3.1415927f), s = std::sin(3.1415927f);
      for (auto& row : M.m) {
        const float y = row[1], z = row[2];
        row[1] = c * y - s * z;
        row[2] = c * z + s * y;
      }
    } else {
      for (auto& row : M.m) row[1] *= r->shadow->heightFactor;
      Mrv6_RotateX(&M, 0.75f);
    }
  }
  out->world = M;
  CharaDrawParam& p = out->param;
  InitCharaDrawParam(&p);
  p.patterns = ctx.patterns;
  p.sheet = ctx.sheet;
  p.parts = ctx.parts;
  p.cacheKey = ctx.cacheKey;
  // The parameter points into out here and at frameInfo below, so out must stay alive and in place
  // until the quads are built.
  p.world = &out->world;
  p.view = (ctx.flags & 0x800000u) ? &ctx.altView : &ctx.view;
  p.proj = &ctx.proj;
  // Priorities below -256 would give a negative bucket: clamp to bucket 0.
  const int32_t p0 = r->priority + 256;
  p.priorities[0] = p0 < 0 ? 0 : p0;
  // From p0 = 2 upwards the lowest entry, priority + 254, cannot go negative. Priority 0 gives
  // 256, 258 and 254 for entries 0, 3 and 4.
  if (r->shadow == nullptr && p0 >= 2) {
    p.priorities[1] = 403;
    p.priorities[2] = 338;
    p.priorities[3] = r->priority + 258;
    p.priorities[4] = r->priority + 254;
  }
  uint32_t colour = r->colour;
  if (r->shadow != nullptr) {
    const float a = static_cast<float>(colour >> 24) * r->shadow->alphaFactor;
    // Only alpha is scaled, rounding down: 255 at factor 0.5 becomes 127.
    colour = (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(static_cast<int32_t>(a)) & 0xFF) << 24;
  }
  for (CharaDrawLayerParam& l : p.layers) l = {r->blend, colour, r->addColour};
  p.partFlags = 0;
  if (r->shadow != nullptr) {
    p.technique = r->shadow->reflection != 0 ? 0 : r->shadow->kind + 100;
    r->lightFlag = 0;
  } else {
    if (ctx.techniqueA != 0) {
      p.technique = ctx.techniqueA;
      p.palettePhase = static_cast<float>(ctx.stepCount % 600) / 600.0f;
    }
    // techniqueB wins over techniqueA, but the phase set for A stays. The phase runs through 600
    // steps, so step 150 gives 0.25.
    if (ctx.techniqueB != 0) p.technique = ctx.techniqueB;
    if (p.technique > 1) r->lightFlag = 0;
  }
  p.facing = static_cast<int8_t>(ctx.facing);
  p.layerMask = r->layerMask;
  p.paletteIndex = r->paletteIndex;
  p.frameInfo = &out->frameInfo;
  p.list = r->list;
  if (r->paletteSource != nullptr) {
    p.paletteTexture = ctx.paletteTexture;
    p.paletteData = ctx.livePalette;
    if (ctx.paletteWord != nullptr) *ctx.paletteWord = 0;
  }
  if (ctx.hasOwner) {
    // Replaces the context's cache key: palette kind 1 with slot 5 gives 0x01050000, while a slot
    // outside 4..10 leaves only the kind.
    p.cacheKey = static_cast<uint32_t>(ctx.ownerPaletteKind) << 24;
    if (ctx.ownerSlot >= 4 && ctx.ownerSlot <= 10) p.cacheKey |= static_cast<uint32_t>(ctx.ownerSlot) << 16;
  }
  out->screenX = X;
  out->filterFlag = ctx.zoomValue > 1.0f;
  // A running talk decides alone; the light flag, branch and quality setting count only without
  // one.
  if (talk != nullptr) {
    p.greyScale = talk->greyScale == 1 ? 1 : 0;
    out->dispatch = (talk->stageLight == 1 || talk->stageLight == 2) ? CharaSpriteDispatch::kDrawSprite
                                                                      : CharaSpriteDispatch::kDrawFrame;
  } else {
    out->dispatch = (r->lightFlag == 1 && ctx.appBranch == 0 && GetSystemSettings().CharacterQualityUp != 0)
                        ? CharaSpriteDispatch::kDrawSprite
                        : CharaSpriteDispatch::kDrawFrame;
  }
}

void CharaSprite_BuildQuads(CharaSpriteRequest* r, const CharaSpriteContext& ctx, CharaSpriteBuild* build,
                            Mrv6QuadBuffer* out) {
  CharaSprite_Build(r, ctx, build);
  if (build->dispatch == CharaSpriteDispatch::kDrawSprite)
    Chara_BuildSprite(&build->param, ctx.drawTransform, build->screenX, ctx.selector, build->filterFlag, ctx.talk,
                      out);
  else
    CMrv6LayerDrawer::BuildFrame(build->param, out);
}

int32_t CharaSprite_BuildDrawMatrices(CharaSpriteRequest* r, const CharaSpriteContext& ctx) {
  // Drawing is single-threaded; the buffer keeps its room between draws.
  static Mrv6QuadBuffer buffer;
  buffer.Clear();
  CharaSpriteBuild b;
  CharaSprite_BuildQuads(r, ctx, &b, &buffer);
  Mrv6_SubmitQuads(b.param, buffer);
  // Leaves blend mode 1 and filter 1 set for whatever is drawn next.
  gfx::SetDrawBlendMode(1);
  gfx::SetDrawFilter(1);
  return 1;
}

}  // namespace gfx
