// The fighter the character select shows for each side: a full-size
// animated sprite from the character's own select data set
// ("./data/_csel/csel_<name>.txt" and its palettes), drawn with a camera of
// its own so the screen's parts and the sprite never share a transform.
//
// A slot holds one body, or two side by side for a two-body character. The
// slot notes what changed (colour, character, character from none) and the
// select's status step takes those flags to decide whether the loader must
// bring in new data or only new palettes (select_resources.h). While the
// loader works on a slot its state is not "ready": it neither animates nor
// draws nor hands out flags, so the game thread never reads half-loaded
// data.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/pixel_sprite_camera.h"
#include "battle/objects/chara_neighbours.h"
#include "chardata/mrv6_playback.h"

namespace selection {

// One drawn body.
struct CharaSelSprite {
  int32_t slotValue = 0;
  int32_t drawArg = -1;
  battle::CCharaDataSet data;
  chardata::CMrv6AnimState anim;
  int32_t spare = 0;
  // The data cache identity that keeps `data.set` loaded (-1 none).
  int32_t cacheUser = -1;
  // The character `data` holds (-1 none).
  int32_t chara = -1;
};

// Pending-change bits of a slot.
inline constexpr int32_t kSelSlotColorChanged = 0x1;
inline constexpr int32_t kSelSlotCharaChanged = 0x2;
inline constexpr int32_t kSelSlotCharaFromNone = 0x10000;
// The slot's state word when it may be drawn and animated.
inline constexpr int32_t kSelSlotReady = 255;
// Motion steps.
inline constexpr int32_t kSelMotionNone = 0;
inline constexpr int32_t kSelMotionDecide = 1;
inline constexpr int32_t kSelMotionStart = 10;

struct CharaSelSlot {
  int32_t activeFrames = 0;
  int32_t flags = 0;
  int32_t color = -1;
  int32_t chara = -1;
  bool twoBody = false;
  int32_t state = kSelSlotReady;
  int32_t framesSinceChange = 0;
  int32_t totalFrames = 0;
  int32_t flash = 0;
  int32_t flashLength = 0;
  int32_t motionWait = 0;
  int32_t motionStep = kSelMotionNone;
  CharaSelSprite sprite[2];
  int32_t animFrames = 0;
  int32_t flaggedFrames = 0;
};

// Drops the shown character and colour (their flags taken at once on a
// ready slot), makes the slot ready and gives both bodies `value`.
// `ownerHeader` (three words, may be null) is cleared.
void CharaSelSlot_Reset(CharaSelSlot* slot, int32_t value, int32_t ownerHeader[3] = nullptr);
// Notes a new character and colour; returns the pending flags.
int32_t CharaSelSlot_SetChara(CharaSelSlot* slot, int32_t chara, int32_t color);
// The pending flags, cleared with the frame counters; 0 while not ready.
int32_t CharaSelSlot_TakeFlags(CharaSelSlot* slot);
// One frame; 1 when the slot is ready and running (its bodies advanced).
int32_t CharaSelSlot_Animate(CharaSelSlot* slot, bool flag);
// Starts `pattern` on a body from its first frame (kept when it already
// plays it from its first step and `force` is 0). 1 when it plays.
int32_t CharaSelSlot_StartPattern(CharaSelSlot* slot, int32_t body, int32_t pattern, bool force);
void CharaSelSlot_SetSpacing(int32_t spacing);
int32_t CharaSelSlot_GetSpacing();

// What the slot draws with on this frame: the colour and alpha of the fade
// or flash, the bodies' screen x. Kept apart from the drawing so the rules
// are checked without a device.
struct CharaSelSlotLook {
  bool silhouette = false;
  uint32_t rgb = 0;  // 0xRRGGBB
  int32_t alpha = 0;
  int32_t x[2] = {0, 0};
  int32_t bodies = 1;
};
CharaSelSlotLook CharaSelSlot_Look(const CharaSelSlot& slot, bool facing, int32_t x);

// The parameters one body is drawn with.
struct CharaSelDrawParams {
  int32_t x = 0;
  int32_t y = 690;
  int32_t size = 200;
  int32_t frames = 0;
  bool facing = false;
  bool silhouette = false;
  uint32_t rgb = 0;
  int32_t alpha = 255;
  int32_t depth = 0;
};
// Draws the slot at x (feet at y 690); 0 when null, not ready or not running.
int32_t CharaSelSlot_Draw(const CharaSelSlot* slot, bool facing, int32_t x);
// Draws one body with the select's own camera. Mode 0 is the battle's
// shader path (with the quality setting on), 1 the plain layer path.
void CharaSel_DrawCharaSprite(const CharaSelSprite& sprite, const CharaSelDrawParams& params, int32_t pattern,
                              uint32_t key, int32_t depthMode, int32_t drawMode);
void CharaSel_DrawCharaSpriteDefault(const CharaSelSprite& sprite, const CharaSelDrawParams& params, int32_t pattern,
                                     uint32_t key);

// The select camera: projection, view and the world of a body at (x, y),
// row-vector matrices, the sprite's pixels 1:1 on the screen.
using CharaSelCamera = gfx::PixelSpriteCamera;
CharaSelCamera CharaSel_MakeCamera(int32_t x, int32_t y, bool facing);
// Where a point of the sprite's own pixel space lands on the 1280 x 720
// screen through that camera.
void CharaSel_ProjectPoint(const CharaSelCamera& camera, float px, float py, float pz, float* sx, float* sy);

// Select data kinds: the select's own file, the colour edit's, the fighter's.
inline constexpr int32_t kSelDataSelect = 0;
inline constexpr int32_t kSelDataColorEdit = 1;
inline constexpr int32_t kSelDataFighter = 2;
std::string CharaSelect_DataPath(const std::string& name, int32_t kind);
std::string CharaSelect_PaletteBase(const std::string& name, int32_t kind);
// Loads a body's data set from the character-data project of `kind`
// (folder name `name`); false, the body empty, when it does not load (*why
// says so). Thread-safe for different bodies.
bool CharaSelect_LoadCharaData(CharaSelSprite* sprite, int32_t chara, const std::string& name, int32_t kind,
                               std::string* why);
// The body's palettes; false when none loads.
bool CharaSelect_LoadCharaPalette(CharaSelSprite* sprite, const std::string& name, int32_t kind, std::string* why);
// Frees the body's data set and starts its animation afresh.
void CharaSelSprite_Release(CharaSelSprite* sprite);
bool CharaSelSprite_HasData(const CharaSelSprite& sprite);

}  // namespace selection
