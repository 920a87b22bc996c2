#include "battle_view/chara_draw_battle.h"

#include <algorithm>

#include "battle/chara_neighbours.h"
#include "battle/effect_object.h"
#include "battle_view/battle_object_look.h"
#include "battle_view/chara_draw_sprite.h"
#include "gfx/bmp_cut_sheet.h"
#include "gfx/draw_list.h"
#include "gfx/sprite_request.h"

namespace battle_view {

namespace {

constexpr float kScreenW = 1280.0f, kScreenH = 720.0f;
// Battle positions are in 1/128 pixel.
constexpr float kUnitsPerPixel = 128.0f;
// The view's bottom lies 80 pixels below the camera's y: its centre 280
// pixels above it.
constexpr float kCentreAboveCamera = 280.0f;
// Depth of a layer's z (pixels) in the 0..1 range of the draw lists.
constexpr float kDepthScale = 1.0f / 8192.0f;

// The light path's drawer: the battle object behind the opaque pointer the
// sprite request carries.
void DrawObjectThroughStage(CharaDrawParam* param, const void* object, const Mrv6Matrix&, int32_t x,
                            uint8_t selector, bool filterFlag) {
  Chara_DrawSprite(param, static_cast<const CHARA_DATA*>(object), x, selector, filterFlag);
}

// A sheet's pages are built on its first draw, from the data set's colour
// in use: its part-0 first-half and second-half palettes (the mirrored
// sprite reads the second). A data set without that colour draws with the
// sheet's own palette in both.
bool SheetReadyToDraw(CBmpCutSheet* sheet, const CCharaPalette& palette) {
  if (sheet == nullptr || !sheet->loaded) return false;
  if (!sheet->pages.empty() && sheet->palette_texture != nullptr) return true;
  const int32_t colour = palette.current_colour;
  if (palette.HasColour(colour)) {
    const uint8_t* a = palette.Palette(colour, 0);
    const uint8_t* b = palette.Palette(colour, CCharaPalette::kParts);
    std::copy(a, a + sheet->palette_a.size(), sheet->palette_a.begin());
    std::copy(b, b + sheet->palette_b.size(), sheet->palette_b.begin());
  } else {
    sheet->palette_b = sheet->palette_a;
  }
  uint8_t* palettes[2] = {sheet->palette_a.data(), sheet->palette_b.data()};
  return CBmpCutSheet::CreatePages(sheet, palettes, 2);
}

}  // namespace

BattleViewMatrices MakeBattleViewMatrices(const CBtlCamera& camera) {
  BattleViewMatrices m;
  const CBtlCamera_Element& shown = camera.display;
  const float zoom = shown.zoom > 0.0f ? shown.zoom : 1.0f;
  // World y grows upwards (the sprite request negates the battle's y): the
  // view's centre lies at world y -(camera y) + 280, and moves to 0.
  m.view.m[3][0] = -static_cast<float>(shown.x) / kUnitsPerPixel;
  m.view.m[3][1] = static_cast<float>(shown.y) / kUnitsPerPixel - kCentreAboveCamera;
  m.proj.m[0][0] = 2.0f * zoom / kScreenW;
  m.proj.m[1][1] = 2.0f * zoom / kScreenH;
  m.proj.m[2][2] = kDepthScale;
  m.proj.m[3][2] = 0.5f;
  return m;
}

int32_t Chara_ShakeOffset(uint8_t shake, uint8_t facing) {
  if ((shake & 1) == 0) return 0;
  const int32_t px = std::clamp<int32_t>(shake, 4, 20);
  return facing == 1 ? px : -px;
}

void Chara_DrawInBattle(const CHARA_DATA* object, const BattleViewMatrices& matrices) {
  if (object == nullptr || object->CurrentFrame() == nullptr) return;
  const BattleObjectLook look = Chara_GetLook(*object, true);
  if (!look.shown) return;
  // An effect object draws from its owning fighter's data set, one of the
  // common effects from the common effect data.
  const CCharaDataSet* data_set = nullptr;
  if (object->object_no == kObjectKindSharedData) {
    data_set = PlEffect_GetSharedEffectData();
  } else {
    const PLAYER_DATA* player = object->player;
    if (player == nullptr && object->owner != nullptr) player = object->owner->player;
    if (player != nullptr) data_set = player->chara_data_set;
  }
  if (data_set == nullptr) return;
  const Mrv6Set& set = data_set->set;
  if (set.list == nullptr || !SheetReadyToDraw(set.sheet, data_set->palette)) return;
  SetCharaStageSpriteDrawer(DrawObjectThroughStage);

  CharaSpriteContext ctx;
  ctx.anim = &object->anim;
  object->ApplyDrawTransform(ctx.drawTransform.m);
  ctx.facing = object->muki != 0 ? 1 : 0;
  ctx.patterns = set.list;
  ctx.sheet = set.sheet;
  ctx.parts = set.parts;
  // The common effects have cells of their own: a key no fighter uses.
  const uint32_t owner_key = object->object_no == kObjectKindSharedData ? kObjectKindSharedData : object->player_no;
  ctx.cacheKey = owner_key << 16;
  ctx.view = matrices.view;
  ctx.altView = matrices.view;
  ctx.proj = matrices.proj;
  ctx.paletteTexture = set.sheet->palette_texture;

  CharaSpriteRequest request;
  request.object = object;
  request.x = look.x;
  request.y = look.y;
  request.xOffset = look.shake_x;
  request.colour = look.multiply;
  request.addColour = look.add;
  request.blend = 1;
  request.list = gfx::GetDefaultDrawList();
  request.priority = kBattleObjectPriority;
  request.lightFlag = 1;
  CharaSprite_BuildDrawMatrices(&request, ctx);
}

}  // namespace battle_view
