// Public header of src/battle_view (namespace battle_view).
// The stage as the battle shows it: the current stage's 3D model rendered
// with the battle camera's matrices behind the fighters, tinted by the
// scripts' background colours, with its glow added.
//
// Mostly the model draws straight onto the screen with the tint and the
// glow in its shader, the glow worked out beforehand from the model drawn
// small: on a software rasteriser a full-screen pass that lays a copy on
// costs as much as the model itself. Edges are not softened then. Where
// the stage must blend with what is behind it (a translucent background
// colour, a blend other than the normal one) or the screen is not the
// stage's size, the model renders into the stage target, which one
// 1280 x 720 pass lays on the screen, softening its edges and adding its
// glow on the way.
//
// The model renders while the draw lists render (a list callback queued just
// below the stage quad), so it runs where the device is current and sees the
// camera of the frame that queued it. Drawing only reads the battle.
#pragma once

#include <cstdint>

#include "battle/objects/battle_camera.h"
#include "battle/data/stage_list.h"
#include "battle/view.h"
#include "gfx/bloom.h"
#include "gfx/fbx_render.h"

namespace battle_view {

// Loads stage `index`'s model ("bg/<DataFile>/bg.fbx.bin") and makes it the
// current stage: 1 when the entry names a data file (loaded or not), 0 when
// it names none (it still becomes current), 0 and no change for an index
// outside 0..99 or an empty slot.
int32_t BtlBg_LoadFbx(int32_t index);
// The whole stage: model, targets, the current stage.
void BtlBg_Unload();
// The stage targets for the current stage (the scene, its anti-aliased
// copy, a depth surface and the glow's), with the stage's glow and
// anti-aliasing settings: false without a current stage. BtlBg_ApplyOnce
// makes them once per battle; nothing without a current stage.
bool BtlBg_CreateRenderTargets();
// Samples per pixel of the stage's model pass: the stage's `MSAA` setting
// lowered to what the graphics device gives; 1 without multisampling.
uint32_t BtlBg_GetSamples();
// The samples the stage's targets ask for: the stage's own `MSAA` when it
// names one, else the player's antialias option as the display was made
// with (its present parameters' sample count: 0, 2 or 4).
int32_t BtlBg_SamplesAsked(int32_t stage_msaa, uint32_t display_samples);
void BtlBg_ApplyOnce();
void BtlBg_Release();

// The stage's glow settings as the bloom pass takes them.
gfx::BloomStageParams BtlBg_BloomParams(const battle::BTLBG_DATA& stage);

// The edge-softening pass over the stage scene: on, its threshold and its
// blend (each kept within 0 to 1).
struct StageAntiAlias {
  bool enabled = false;
  float threshold = 0.2f;
  float lerp = 0.5f;
};
void BtlBg_SetAntiAlias(bool on);
void BtlBg_SetAntiAliasThreshold(float threshold);
void BtlBg_SetAntiAliasLerp(float lerp);
const StageAntiAlias& BtlBg_GetAntiAlias();
// What the screen pass does besides laying the scene on: edge softening
// (on flag, threshold, blend, one texel across) and the glow added at
// `bloom_alpha` (0: none).
struct StageFinish {
  float fxaa_on = 0.0f;
  float threshold = 0.0f;
  float lerp = 0.0f;
  float one_pixel_u = 0.0f;
  float bloom_alpha = 0.0f;
};
StageFinish BtlBg_StageFinish(const StageAntiAlias& aa, const gfx::BloomState& bloom, int32_t target_width);
// A stage is current, its model loaded and its targets made.
bool BtlBg_IsDrawable();
// A stage is current with its model loaded, and no cut-in blacks the
// screen out entirely (the blackout's level is below 1.0).
bool BtlBg_IsVisible();

// The stage quad's colour for a background colour word: its red, green and
// blue scaled by 0.6708 with its alpha; no colour (-1) gives opaque 171 grey.
uint32_t BtlBg_CompositeColour(int32_t bg_colour);
// The screen pass's technique for a specular colour word (0 = none).
const char* BtlBg_CompositeTechnique(int32_t specular);
// How a frame's stage reaches the screen: drawn straight onto it, or
// through the stage target and the screen pass.
enum class StageLayout : uint8_t { kStraightOntoScreen, kThroughStageTarget };
// Straight onto the screen when that gives the same picture: an opaque
// composite colour under the normal blend (1), the model's effect loaded
// (its shader carries the tint) and a screen of the stage target's size.
StageLayout BtlBg_ChooseLayout(uint32_t composite_colour, uint8_t blend_mode, bool model_effect,
                               int32_t screen_width, int32_t screen_height);
// The tint the screen pass gives the scene, for the model's shader: times
// the composite colour, plus the specular colour word's red, green and blue
// when there is one.
gfx::FbxTint BtlBg_ScreenTint(uint32_t composite_colour, int32_t specular);
// The frame's stage draw at `priority` of the default list, seen from
// `camera`, for `battle`: its halt holds the model's animation, its cut-in
// blackout darkens the stage's objects.
void BtlBg_DrawComposite(int32_t priority, const battle::CBtlCamera& camera, const battle::BattleView& battle);

// The priority the battle draws its stage at: behind the fighters.
inline constexpr int32_t kStagePriority = 250;

}  // namespace battle_view
