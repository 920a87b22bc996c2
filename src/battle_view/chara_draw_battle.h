// Battle objects drawn in the battle: each fighter's and effect object's
// current frame, through the character sprite drawer, in the view of the
// battle camera's shown element.
//
// Until the stage's own matrices land the view is a flat one: at zoom 1 the
// screen shows 1280 x 720 pixels of the battle, centred on the camera's x,
// with its bottom 80 pixels below the camera's y (the camera's view
// rectangle, battle_camera.h). Drawing reads the battle; it never changes it.
#pragma once

#include <cstdint>

#include "battle/objects/battle_camera.h"
#include "battle/objects/chara_data.h"
#include "battle/data/stage_list.h"
#include "battle/view.h"
#include "gfx/chara_sprite.h"

namespace gfx {
struct StageLightSet;
struct TalkControllerWords;
}  // namespace gfx

namespace battle_view {

struct BattleViewMatrices {
  gfx::Mrv6Matrix view;
  gfx::Mrv6Matrix proj;
};

// The view and projection of the camera's shown element.
BattleViewMatrices MakeBattleViewMatrices(const battle::CBtlCamera& camera);
// The camera the battle is drawn through: the battle's own, moved by the
// running talk's screen quake (none without a talk). Drawing only: the
// battle's record keeps its camera.
battle::CBtlCamera TalkShakenCamera(const battle::CBtlCamera& camera, const gfx::TalkControllerWords* talk);

// The palette pictures the data sets drew their colours with (each set has
// its own, its data may be shared): released with the battle's resources.
void Chara_ReleaseDataSetPalettes();
// A data set drawn outside the battle (the select's fighters): its sheet's
// pages made on the first call, then the palette picture it draws its
// colours with. Null when its sheet cannot be drawn. Game thread.
gfx::CDxTex** Chara_DataSetDrawPalette(const battle::CCharaDataSet& set);

// A battle object draws at its layer value (`draw_prio`): the sprite
// request lands its main plane in bucket layer value + 256, over the
// stage's (250) and below the screen flash (1024).
inline constexpr int32_t kSpritePlaneOffset = 256;

// The sideways shake of a shaking object, pixels: an odd shake byte moves
// it by the byte clamped to 4..20, forwards for facing 1 and backwards
// otherwise; an even byte does not move it.
int32_t Chara_ShakeOffset(uint8_t shake, uint8_t facing);

// A fighter's after-images land in bucket 349, behind a body of the usual
// layer value (100: bucket 356).
inline constexpr int32_t kAfterImageBucket = 349;

// The alpha an after-image entry is drawn with (0: not drawn), `age` places
// behind the newest (0 the newest itself). A trail of type 0 draws up to
// its range behind the newest, every delay-th entry, fading with age; other
// types fade each entry over its own life. *stop is set at the first entry
// past a type-0 trail's range (or with no delay): the older ones are not
// drawn either.
int32_t AfterImage_EntryAlpha(const battle::PcAfterImage& trail, const battle::PcAfterImage::Entry& entry, int32_t age, bool* stop);

// Stage-light shadows and the floor reflection. An object casts them by its
// shadow kind: 1 a fighter, 2 an effect object with flag 0x10000, else 0
// (none). They go into the offscreen draw layer, which the stage draw lays
// over the stage at the stage's shadow alpha.
inline constexpr uint32_t kObjFlagStageShadow = 0x10000u;
int32_t Chara_ShadowKind(const battle::CHARA_DATA& object);

// What one object's shadow passes are: none unless the stage shows, its
// shadow light type is 0 or more, the talk scene's character-shadow mode
// (-1 without a talk scene) is not 0 and the object casts a shadow. One
// black pass when the stage has no shadow lights or the mode is 1 or 2,
// else one pass per light; then the reflection when the stage's reflection
// colour has an alpha (the mode 1 or 2 draws none).
struct StageShadowPlan {
  bool shadows = false;
  bool one_black_pass = false;
  bool reflection = false;
};
StageShadowPlan Chara_PlanStageShadows(bool stage_shows, const battle::BTLBG_DATA& stage, int32_t talk_shadow_mode,
                                       int32_t kind);
// The reflection's colour: the object's colour scaled by the stage's
// reflection colour, with alpha trunc(its alpha x 256) clamped to 255.
uint32_t Chara_ReflectionColour(uint32_t multiply, const float reflex_colour[4]);
// The stage's shadow lights as the light pass reads them.
gfx::StageLightSet Chara_StageShadowLights(const battle::BTLBG_DATA& stage);
// Shadow passes land in these buckets of the offscreen layer's list: the
// shadows in its last, the reflection one below (a sprite's main plane is
// its priority + 256).
inline constexpr int32_t kShadowPriority = -253;
inline constexpr int32_t kReflectionPriority = -254;

// Queues the object's current frame into the default draw list (a fighter's
// after-images behind it, its shadows and reflection into the offscreen
// layer) and its line trail; nothing at all for an object that does not show
// or has no frame, only the trail without a loaded character data set. A
// running talk's words (null: none) choose its light and its shadows.
void Chara_DrawBattleObject(const battle::BattleView& view, const battle::CHARA_DATA* object,
                            const BattleViewMatrices& matrices, const gfx::TalkControllerWords* talk);

}  // namespace battle_view
