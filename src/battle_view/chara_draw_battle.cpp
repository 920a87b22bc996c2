#include "battle_view/chara_draw_battle.h"

#include <algorithm>
#include <array>
#include <vector>

#include "battle/objects/chara_neighbours.h"
#include "battle/cutin_blackout.h"
#include "battle/objects/effect_object.h"
#include "battle/objects/pc_aura_effect.h"
#include "battle_view/aura_view.h"
#include "battle_view/battle_object_look.h"
#include "battle_view/line_trail_view.h"
#include "battle_view/stage_view.h"
#include "gfx/bmp_cut_sheet.h"
#include "gfx/battle_setup_helpers.h"
#include "gfx/draw_list.h"
#include "gfx/offscreen_layer.h"
#include "gfx/sprite_request.h"
#include "gfx/stage_sprite.h"
#include "battle/battle_state.h"

using namespace gfx;
using namespace battle;

namespace battle_view {

using namespace chardata;

}  // namespace battle_view

namespace battle_view {

namespace {

constexpr float kCanvasW = 1280.0f, kCanvasH = 720.0f;
// Battle positions are in 1/128 pixel.
constexpr float kUnitsPerPixel = 128.0f;
constexpr int32_t kUnitsPerPixelInt = 128;
// How much of a length lying on the floor towards the camera shows on the
// screen (the stage camera looks down at the floor at about 24 degrees).
constexpr float kShadowFloorSlope = 0.4f;
// The view's bottom lies 80 pixels below the camera's y: its centre 280
// pixels above it.
constexpr float kCentreAboveCamera = 280.0f;
// Depth of a layer's z (pixels) in the 0..1 range of the draw lists.
constexpr float kDepthScale = 1.0f / 8192.0f;
// A sprite's main plane lands in bucket priority + 256; from -256 down every
// plane lands in bucket 0.
constexpr int32_t kIntoFirstBucket = -256;
constexpr uint32_t kSkipPartLayers = 0x80000000u;

// A sheet's pages are built on its first draw, from the palettes the data
// set is drawn with (its built palettes, else its colour in use): the
// part-0 first-half and second-half palettes (the mirrored sprite reads the
// second). A data set without them draws with the sheet's own palette in
// both.
bool SheetReadyToDraw(CBmpCutSheet* sheet, const CCharaPalette& palette) {
  if (sheet == nullptr || !sheet->loaded) return false;
  if (!sheet->pages.empty() && sheet->palette_texture != nullptr) return true;
  const uint8_t* a = palette.DrawPalette(0);
  const uint8_t* b = palette.DrawPalette(CCharaPalette::kParts);
  if (a != nullptr && b != nullptr) {
    std::copy(a, a + sheet->palette_a.size(), sheet->palette_a.begin());
    std::copy(b, b + sheet->palette_b.size(), sheet->palette_b.begin());
  } else {
    sheet->palette_b = sheet->palette_a;
  }
  uint8_t* palettes[2] = {sheet->palette_a.data(), sheet->palette_b.data()};
  return CBmpCutSheet::CreatePages(sheet, palettes, 2);
}

// Each data set's own palette picture. Both sides picking the same fighter
// share its data (one sheet, one set of pages), not its colours: each set
// draws its indices through a picture of its own drawn palettes, made on
// its first draw and again when its colour, its palette build or its sheet
// changes. A set without them draws with the sheet's picture.
struct SetPalette {
  const CCharaDataSet* set = nullptr;
  const CBmpCutSheet* sheet = nullptr;
  int32_t colour = -1;
  uint32_t build = 0;
  gfx::CDxTex** texture = nullptr;
};
std::vector<SetPalette> g_set_palettes;

gfx::CDxTex** MakeSetPaletteTexture(const CCharaPalette& palette) {
  std::array<uint8_t, 1024> halves[2];
  const uint8_t* a = palette.DrawPalette(0);
  const uint8_t* b = palette.DrawPalette(CCharaPalette::kParts);
  std::copy(a, a + halves[0].size(), halves[0].begin());
  std::copy(b, b + halves[1].size(), halves[1].begin());
  // The colour key as the sheet's pages expect it: entry 0 clear, and no
  // other entry pure black.
  for (auto& pal : halves) {
    pal[0] = pal[1] = pal[2] = 0;
    for (size_t e = 4; e < pal.size(); e += 4) {
      if (pal[e] == 0 && pal[e + 1] == 0 && pal[e + 2] == 0) pal[e] = pal[e + 1] = pal[e + 2] = 1;
    }
  }
  uint8_t* palettes[2] = {halves[0].data(), halves[1].data()};
  const std::vector<uint32_t> image = BuildPaletteImage(palettes, 2);
  return SheetMakeTexture(kFmtA8R8G8B8, 256, 64, reinterpret_cast<const uint8_t*>(image.data()));
}

gfx::CDxTex** DataSetPaletteTexture(const CCharaDataSet& data_set) {
  const CBmpCutSheet* sheet = data_set.set.sheet;
  const CCharaPalette& palette = data_set.palette;
  const int32_t colour = palette.current_colour;
  if (palette.DrawPalette(0) == nullptr || palette.DrawPalette(CCharaPalette::kParts) == nullptr)
    return sheet->palette_texture;
  SetPalette* slot = nullptr;
  for (SetPalette& p : g_set_palettes) {
    if (p.set == &data_set) slot = &p;
  }
  if (slot == nullptr) {
    g_set_palettes.push_back(SetPalette{&data_set});
    slot = &g_set_palettes.back();
  }
  if (slot->texture == nullptr || slot->sheet != sheet || slot->colour != colour || slot->build != palette.build_serial) {
    SheetReleaseTexture(slot->texture);
    slot->texture = MakeSetPaletteTexture(palette);
    slot->sheet = sheet;
    slot->colour = colour;
    slot->build = palette.build_serial;
  }
  return slot->texture != nullptr ? slot->texture : sheet->palette_texture;
}

}  // namespace

gfx::CDxTex** Chara_DataSetDrawPalette(const CCharaDataSet& set) {
  if (!SheetReadyToDraw(set.set.sheet, set.palette)) return nullptr;
  return DataSetPaletteTexture(set);
}

void Chara_ReleaseDataSetPalettes() {
  for (SetPalette& p : g_set_palettes) SheetReleaseTexture(p.texture);
  g_set_palettes.clear();
}

BattleViewMatrices MakeBattleViewMatrices(const CBtlCamera& camera) {
  BattleViewMatrices m;
  // The shown element with the offset view on top (added; its zoom
  // multiplies), as the camera builds its own matrices.
  const CBtlCamera_Element& shown = camera.display;
  const CBtlCamera_Element& offset = camera.offset;
  const float wanted = shown.zoom * offset.zoom;
  const float zoom = wanted > 0.0f ? wanted : 1.0f;
  const auto x = static_cast<float>(static_cast<int64_t>(shown.x) + offset.x);
  const auto y = static_cast<float>(static_cast<int64_t>(shown.y) + offset.y);
  // World y grows upwards (the sprite request negates the battle's y): the
  // view's centre lies at world y -(camera y) + 280, and moves to 0.
  m.view.m[3][0] = -x / kUnitsPerPixel;
  m.view.m[3][1] = y / kUnitsPerPixel - kCentreAboveCamera;
  m.proj.m[0][0] = 2.0f * zoom / kCanvasW;
  m.proj.m[1][1] = 2.0f * zoom / kCanvasH;
  m.proj.m[2][2] = kDepthScale;
  m.proj.m[3][2] = 0.5f;
  return m;
}

CBtlCamera TalkShakenCamera(const CBtlCamera& camera, const TalkControllerWords* talk) {
  CBtlCamera shaken = camera;
  if (talk != nullptr) {
    shaken.offset.x += talk->cameraX;
    shaken.offset.y += talk->cameraY;
  }
  return shaken;
}

int32_t Chara_ShakeOffset(uint8_t shake, uint8_t facing) {
  if ((shake & 1) == 0) return 0;
  const int32_t px = std::clamp<int32_t>(shake, 4, 20);
  return facing == 1 ? px : -px;
}

namespace {

// The data set an object draws from: its owning fighter's, or for one of
// the common effects the common effect data. Null when there is none.
const CCharaDataSet* DataSetOf(const CHARA_DATA& object) {
  if (object.object_no == kObjectKindSharedData) return PlEffect_GetSharedEffectData();
  const PLAYER_DATA* player = object.player;
  if (player == nullptr && object.owner != nullptr) player = object.owner->player;
  return player != nullptr ? player->chara_data_set : nullptr;
}

// The object's prefix of the cell cache's keys. The common effects have
// cells of their own: a key no fighter uses.
uint32_t CellCacheKey(const CHARA_DATA& object) {
  const uint32_t owner_key = object.object_no == kObjectKindSharedData ? kObjectKindSharedData : object.player_no;
  return owner_key << 16;
}

// One sprite of the object: its frame as `anim` shows it, at x, y.
struct SpriteDraw {
  const CMrv6AnimState* anim = nullptr;
  int32_t x = 0, y = 0, shake_x = 0;
  uint8_t facing = 0;
  uint32_t multiply = 0xFFFFFFFFu, add = 0;
  uint8_t blend = 1;
  int32_t priority = 0;
  gfx::CDrawList* list = nullptr;  // null: the battle's list
  uint32_t layer_mask = 0;
  CharaShadowParam* shadow = nullptr;
  const TalkControllerWords* talk = nullptr;  // the running talk's, null without one
};

// `fit` may change the request before it is drawn, or refuse it (false).
template <typename Fit>
void DrawSprite(const CHARA_DATA& object, const CCharaDataSet& data_set, const SpriteDraw& d,
                const BattleViewMatrices& matrices, Fit fit) {
  const Mrv6Set& set = data_set.set;
  CharaSpriteContext ctx;
  ctx.anim = d.anim;
  object.ApplyDrawTransform(ctx.drawTransform.m);
  ctx.facing = d.facing;
  ctx.patterns = set.list;
  ctx.sheet = set.sheet;
  ctx.parts = set.parts;
  ctx.cacheKey = CellCacheKey(object);
  ctx.view = matrices.view;
  ctx.altView = matrices.view;
  ctx.proj = matrices.proj;
  // A shadow is laid on the floor (its height turned into depth); the
  // battle's sprite camera looks straight ahead, so it is shown the floor as
  // the stage camera sees it from above: depth towards the camera goes down
  // the screen.
  if (d.shadow != nullptr && d.shadow->reflection == 0) ctx.view.m[2][1] = kShadowFloorSlope;
  ctx.paletteTexture = DataSetPaletteTexture(data_set);
  ctx.talk = d.talk;

  CharaSpriteRequest request;
  request.x = d.x;
  request.y = d.y;
  request.xOffset = d.shake_x;
  request.colour = d.multiply;
  request.addColour = d.add;
  request.blend = d.blend;
  request.list = d.list != nullptr ? d.list : gfx::GetDefaultDrawList();
  request.priority = d.priority;
  request.layerMask = d.layer_mask;
  request.lightFlag = 1;
  request.shadow = d.shadow;
  if (!fit(request)) return;
  CharaSprite_BuildDrawMatrices(&request, ctx);
}

void DrawSprite(const CHARA_DATA& object, const CCharaDataSet& set, const SpriteDraw& d,
                const BattleViewMatrices& matrices) {
  DrawSprite(object, set, d, matrices, [](CharaSpriteRequest&) { return true; });
}

// The stage shows (a stage current, its model loaded and its targets made)
// and no cut-in has blacked it out.
bool StageShows() { return BtlBg_IsDrawable() && BtlBlackOut_GetLevel() < 1.0f; }

// The talk's character-shadow mode; -1 without a talk.
int32_t TalkShadowMode(const TalkControllerWords* talk) { return talk != nullptr ? talk->shadowStyle : -1; }

// The object's shadows (one black pass, or one per stage light that
// reaches it) and its reflection, into the offscreen layer.
void DrawStageShadows(const BattleView& view, const CHARA_DATA& object, const CCharaDataSet& set, const SpriteDraw& d,
                      const BattleViewMatrices& matrices) {
  const int32_t kind = Chara_ShadowKind(object);
  if (kind == 0 || !CurrentStage_HasExtraIndex()) return;
  gfx::COffscreenDrawLayer& layer = gfx::GetOffscreenDrawLayer();
  if (!layer.created) return;
  const BTLBG_DATA& stage = BtlBg_GetCurrentData();
  const int32_t mode = TalkShadowMode(d.talk);
  const StageShadowPlan plan = Chara_PlanStageShadows(StageShows(), stage, mode, kind);
  if (!plan.shadows) return;
  CharaShadowParam shadow;
  shadow.kind = stage.shadow_light_type;
  shadow.heightFactor = stage.shadow_scale;
  shadow.alphaFactor = stage.shadow_alpha;
  SpriteDraw s = d;
  s.add = 0;
  s.blend = gfx::kBlendIntoLayer;
  s.list = layer.GetDrawList();
  s.priority = kShadowPriority;
  s.shadow = &shadow;
  s.layer_mask = kind == 1 ? object.mrv6_layer_mask | kSkipPartLayers : object.mrv6_layer_mask;
  const uint32_t opaque = d.multiply | 0xFF000000u;
  if (plan.one_black_pass) {
    s.multiply = 0xFF000000u;
    DrawSprite(object, set, s, matrices);
  } else {
    const StageLightSet lights = Chara_StageShadowLights(stage);
    for (int32_t i = 0; i < lights.count; ++i) {
      s.multiply = opaque;
      // The light only fades and tints the shadow here; the shadow is not
      // thrown sideways by the light's position.
      DrawSprite(object, set, s, matrices, [&](CharaSpriteRequest& r) {
        return CharaSprite_ApplyStageLight(i, &r, d.x, d.shake_x * kUnitsPerPixelInt, view.Record().BtlCamera.display.x, lights,
                                           nullptr) > 0;
      });
    }
  }
  if (!plan.reflection) return;
  shadow.reflection = 1;
  s.priority = kReflectionPriority;
  s.multiply = Chara_ReflectionColour(d.multiply, stage.shadow_reflex_color);
  DrawSprite(object, set, s, matrices);
}

// A fighter's after-images, newest to oldest, just behind the fighter.
void PcAfterImage_Draw(const PLAYER_DATA& fighter, const CCharaDataSet& set, const BattleViewMatrices& matrices,
                       const TalkControllerWords* talk) {
  const PcAfterImage& trail = fighter.after_image;
  const int32_t n = static_cast<int32_t>(trail.entries.size());
  for (int32_t age = 0; age < n; ++age) {
    const PcAfterImage::Entry& e = trail.entries[static_cast<size_t>(n - 1 - age)];
    bool stop = false;
    const int32_t alpha = AfterImage_EntryAlpha(trail, e, age, &stop);
    if (stop) break;
    if (alpha <= 0) continue;
    CMrv6AnimState past = fighter.anim;
    past.pattern = e.anim[0];
    past.blendPattern = e.anim[1];
    past.frame = e.anim[2];
    past.nextFrame = e.anim[3];
    if (past.GetFrame(-1, -1) == nullptr) continue;
    SpriteDraw d;
    d.anim = &past;
    d.x = e.x;
    d.y = e.y;
    d.facing = e.facing != 0 ? 1 : 0;
    d.multiply = static_cast<uint32_t>(alpha) << 24 | (e.colour & 0xFFFFFFu);
    d.blend = e.blend != 0 ? 2 : 1;
    d.priority = kAfterImageBucket - kSpritePlaneOffset;
    d.layer_mask = e.layer_mask;
    d.talk = talk;
    DrawSprite(fighter, set, d, matrices);
  }
}

}  // namespace

int32_t AfterImage_EntryAlpha(const PcAfterImage& trail, const PcAfterImage::Entry& entry, int32_t age,
                              bool* stop) {
  *stop = false;
  if (entry.type < 0 || entry.life <= 0 || entry.range <= 0 || entry.range < entry.life) return 0;
  const int32_t a = static_cast<int32_t>(entry.colour >> 24);
  if (trail.type != 0) return a * entry.life / entry.range;
  // A record range of 0 or less counts as 1.
  const int32_t range = trail.range > 0 ? trail.range : 1;
  if (age > range || trail.delay <= 0) {
    *stop = true;
    return 0;
  }
  if (age == 0 || age % trail.delay != 0) return 0;
  return a - age * a / range;
}

int32_t Chara_ShadowKind(const CHARA_DATA& object) {
  if (object.GetObjectKind() == 1) return 1;
  return (object.object_flags & kObjFlagStageShadow) != 0 ? 2 : 0;
}

StageShadowPlan Chara_PlanStageShadows(bool stage_shows, const BTLBG_DATA& stage, int32_t talk_shadow_mode,
                                       int32_t kind) {
  StageShadowPlan plan;
  if (!stage_shows || stage.shadow_light_type < 0 || talk_shadow_mode == 0 || kind == 0) return plan;
  plan.shadows = true;
  const bool talk_black = talk_shadow_mode == 1 || talk_shadow_mode == 2;
  plan.one_black_pass = stage.shadow_light_count <= 0 || talk_black;
  plan.reflection = static_cast<int32_t>(stage.shadow_reflex_color[3] * 256.0f) > 0 && !talk_black;
  return plan;
}

uint32_t Chara_ReflectionColour(uint32_t multiply, const float reflex[4]) {
  // An alpha of 1.0 gives 256, one more than a colour byte holds.
  const int32_t k = std::min(static_cast<int32_t>(reflex[3] * 256.0f), 255);
  uint32_t out = static_cast<uint32_t>(std::max(k, 0)) << 24;
  for (int i = 0; i < 3; ++i) {
    const int shift = 16 - 8 * i;
    const auto c = static_cast<float>((multiply >> shift) & 0xFF);
    const int32_t v = std::clamp(static_cast<int32_t>(c * reflex[i]), 0, 255);
    out |= static_cast<uint32_t>(v) << shift;
  }
  return out;
}

StageLightSet Chara_StageShadowLights(const BTLBG_DATA& stage) {
  StageLightSet set;
  set.shadowKind = stage.shadow_light_type;
  set.count = std::clamp(stage.shadow_light_count, 0, BTLBG_DATA::kMaxShadowLights);
  for (int32_t i = 0; i < set.count; ++i) {
    const BtlBgShadowLight& from = stage.shadow_lights[i];
    StageLight& to = set.lights[i];
    to.kind = from.type;
    to.x = from.position;
    to.range = from.power;
    to.red = from.color[0];
    to.green = from.color[1];
    to.blue = from.color[2];
    to.alphaFactor = from.color[3];
  }
  return set;
}

namespace {

// The trail takes its priority from the object's layer value before each
// draw; nothing of the battle reads it. Its cell comes from the object's
// sheet when that is ready to draw (else the ribbon is untextured).
void DrawLineTrail(const CHARA_DATA& object, const BattleViewMatrices& matrices, const CCharaDataSet* set) {
  if (object.line_prim == nullptr) return;
  const CBtlLinePrim& trail = *object.line_prim;
  object.line_prim->priority = object.draw_prio + kLineTrailOverLayer;
  if (set == nullptr) {
    CBtlLinePrim_Draw3D(trail, matrices);
    return;
  }
  LineTrailCells cells;
  cells.sheet = set->set.sheet;
  cells.cache_key = CellCacheKey(object);
  cells.palette = DataSetPaletteTexture(*set);
  const Mrv6Pattern* from = PatternList_At(set->set.list, trail.draw_pattern);
  cells.palette_row = from != nullptr ? from->pups : 0;
  cells.mirrored = object.muki != 0;
  CBtlLinePrim_Draw3D(trail, matrices, &cells);
}

}  // namespace

void Chara_DrawBattleObject(const BattleView& view, const CHARA_DATA* object, const BattleViewMatrices& matrices,
                            const TalkControllerWords* talk) {
  if (object == nullptr || object->CurrentFrame() == nullptr) return;
  const BattleObjectLook look = Chara_GetLook(view, *object, true);
  // A hidden object draws nothing of its own: no sprite, shadow or trail
  // (a trail left behind a hidden sword swing still showed).
  if (!look.shown) return;
  const CCharaDataSet* data_set = DataSetOf(*object);
  const bool sheet_ready = data_set != nullptr && data_set->set.list != nullptr &&
                           SheetReadyToDraw(data_set->set.sheet, data_set->palette);
  if (!sheet_ready) {
    // The trail is drawn from its own points, not from the sheet.
    DrawLineTrail(*object, matrices, nullptr);
    return;
  }
  const CCharaDataSet& set = *data_set;

  SpriteDraw d;
  d.anim = &object->anim;
  d.x = look.x;
  d.y = look.y;
  d.shake_x = look.shake_x;
  d.facing = object->muki != 0 ? 1 : 0;
  d.multiply = look.multiply;
  d.add = look.add;
  d.priority = object->draw_prio;
  d.layer_mask = object->mrv6_layer_mask;
  d.talk = talk;
  DrawSprite(*object, set, d, matrices);
  DrawStageShadows(view, *object, set, d, matrices);
  DrawLineTrail(*object, matrices, &set);
  // A fighter's own body draws its after-images behind it, and its glow.
  if (object->GetObjectKind() == 1 && object->object_no == 0) {
    const auto& fighter = *static_cast<const PLAYER_DATA*>(object);
    PcAfterImage_Draw(fighter, set, matrices, talk);
    if (fighter.aura != nullptr) {
      int32_t index = -1;
      for (int32_t i = 0; i < kPcAuraEffectCount; ++i) {
        if (fighter.aura == PcAuraEffect_Get(i)) index = i;
      }
      PcAuraEffect_Draw(*fighter.aura, index, fighter, d.priority, [&](gfx::CDrawList* list) {
        // The frame as it stands, opaque white and untinted, every layer
        // into the list's first bucket; part layers stay out of the glow.
        SpriteDraw glow = d;
        glow.multiply = 0xFFFFFFFFu;
        glow.add = 0;
        glow.priority = kIntoFirstBucket;
        glow.list = list;
        glow.layer_mask = object->mrv6_layer_mask | kSkipPartLayers;
        DrawSprite(*object, set, glow, matrices);
      });
    }
  }
}

}  // namespace battle_view
