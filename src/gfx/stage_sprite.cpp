/*
 * Draws a sprite frame with a background light record made from the stage's values. The stage
 * lighting and the black-out switch are shared state that their owners set beforehand; each call
 * picks the normal or monochrome set from them, fills a record for the object's screen x, and
 * lends it to the draw parameter while the quads are built. Building also sets the global
 * monochrome mode, so even a caller that only wants quads changes it.
 */
#include "gfx/stage_sprite.h"

#include <algorithm>

namespace gfx {

namespace {
StageSpriteLighting g_lighting;
int32_t g_black_out = 0;
}  // namespace

StageSpriteLighting& GetStageSpriteLighting() { return g_lighting; }
void SetBtlBlackOutSwitch(int32_t on) { g_black_out = on; }
int32_t GetBtlBlackOutSwitch() { return g_black_out; }

Mrv6BgEffect Chara_MakeBgEffect(const Mrv6Matrix& objectTransform, int32_t x, uint8_t selector, bool filterFlag,
                                const TalkControllerWords* talk, int32_t* monochromeMode) {
  // Either source is enough for monochrome, and m then selects the colour, curve and height table
  // alike.
  const int32_t m = (g_black_out != 0 || (talk != nullptr && talk->stageLight == 2)) ? 1 : 0;
  if (monochromeMode != nullptr) *monochromeMode = m;
  Mrv6BgEffect fx;
  fx.passKind = 0;
  fx.filterFlag = filterFlag ? 1 : 0;
  if (g_lighting.chara_colour != nullptr) g_lighting.chara_colour(m, x, fx.specularBase, fx.specularHeight);
  fx.blurAlpha = 0.0f;
  const StageLightCurve* curve = g_lighting.curves[m];
  if (curve != nullptr && curve->kind == 1 && !curve->colours.empty()) {
    const int64_t length = static_cast<int64_t>(curve->colours.size());
    // The curve is centred on x = 0 and held at its ends: with 1280 entries, x = 0 reads entry 640
    // and x = -700 reads entry 0.
    const int64_t i = std::clamp<int64_t>(int64_t{x} + length / 2, 0, length - 1);
    fx.blurAlpha = static_cast<float>(curve->colours[static_cast<size_t>(i)].red) / 255.0f;
  }
  // The table has 101 entries while the selector is a byte: a selector past
  // the table takes the default height instead of reading beyond it.
  const StagePixelHeightTable& heights = g_lighting.heights[m];
  fx.standardPixelHeight =
      heights.on != 0 && selector < StagePixelHeightTable::kEntries ? heights.entries[selector] : 400.0f;
  fx.local = Mrv6_Multiply(Mrv6Matrix(), objectTransform);
  return fx;
}

void Chara_BuildSprite(CharaDrawParam* param, const Mrv6Matrix& objectTransform, int32_t x, uint8_t selector,
                       bool filterFlag, const TalkControllerWords* talk, Mrv6QuadBuffer* out) {
  if (param == nullptr) return;
  Mrv6BgEffect fx = Chara_MakeBgEffect(objectTransform, x, selector, filterFlag, talk, &g_Mrv6MonochromeMode);
  Mrv6BgEffect* caller_effect = param->bgEffect;
  param->bgEffect = &fx;
  CMrv6LayerDrawer::BuildFrame(*param, out);
  // The record is a local, so the caller's pointer must be back before returning or param would
  // point at a dead object.
  param->bgEffect = caller_effect;
}

void Chara_DrawSprite(CharaDrawParam* param, const Mrv6Matrix& objectTransform, int32_t x, uint8_t selector,
                      bool filterFlag, const TalkControllerWords* talk) {
  if (param == nullptr) return;
  // Drawing is single-threaded; the buffer keeps its room between draws.
  static Mrv6QuadBuffer buffer;
  buffer.Clear();
  Chara_BuildSprite(param, objectTransform, x, selector, filterFlag, talk, &buffer);
  Mrv6_SubmitQuads(*param, buffer);
}

}  // namespace gfx
