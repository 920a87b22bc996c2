// The select's fighter sprites: slot bookkeeping, the fade and flash look,
// the camera and the data loading.
#include "select/select_sprites.h"

#include <cmath>
#include <memory>

#include "battle_view/chara_draw_battle.h"
#include "chardata/mrv6_file.h"
#include "core/game_file.h"
#include "core/settings.h"
#include "gfx/chara_set.h"
#include "gfx/chara_sprite.h"
#include "gfx/draw_list.h"
#include "select/chara_data_cache.h"
#include "select/fighter_load.h"

using chardata::Mrv6Set;

namespace selection {

namespace {

// Tracks what changed in a fighter slot, turns its frame counters into a fade, flash and body
// positions, and loads and draws the bodies. Reset and SetChara record changes as flags; TakeFlags
// hands them out and zeroes activeFrames, which holds Animate and Draw back until the caller makes
// it non-zero again. Both also need the slot in its ready state. A loaded body keeps its data
// through a cache identity that the release gives back. Data must be loaded before palettes,
// because loading data first releases the body, palettes included.
int32_t g_spacing = 100;

// The silhouette's grey and its fade: 8 alpha a frame up to 120, then
// opaque from the 16th frame.
constexpr uint32_t kSilhouetteRgb = 0xC8C8C8u;
constexpr int32_t kSilhouetteFadeFrames = 16;
constexpr int32_t kSilhouetteAlphaStep = 8;
constexpr int32_t kSilhouetteAlphaCap = 120;
// A coloured body is opaque after 8 frames.
constexpr int32_t kColourFadeFrames = 8;
// Where the select's bodies stand and how big the frame is.
constexpr int32_t kSlotFeetY = 690;
constexpr int32_t kSlotSize = 200;
constexpr int32_t kSelDrawPlain = 1;
// The sprites' draw-list bucket: over the screen's backdrop, under its
// panels and texts.
constexpr int32_t kSpriteDepth = 60;
// The palette phase runs over this many animation frames.
constexpr int32_t kPalettePhaseFrames = 600;

// Zeroing activeFrames stops the slot whatever changed, but the fade restarts only for a new
// character. A colour change alone keeps framesSinceChange, so a body that was already opaque
// stays opaque.
void TakePending(CharaSelSlot* slot) {
  if ((slot->flags & kSelSlotCharaChanged) != 0) {
    slot->framesSinceChange = 0;
    slot->animFrames = 0;
    slot->flaggedFrames = 0;
  }
  slot->activeFrames = 0;
  slot->totalFrames = 0;
  slot->flags = 0;
}

// Flags are only added here, so going from 3 to 5 and back to 3 before they are taken still
// reports a change. The old value must be tested for "none" before it is overwritten.
void NoteChara(CharaSelSlot* slot, int32_t chara) {
  if (slot->chara == chara) return;
  slot->flags |= kSelSlotCharaChanged;
  if (slot->chara < 0) slot->flags |= kSelSlotCharaFromNone;
  slot->chara = chara;
  slot->motionStep = kSelMotionNone;
}

gfx::Mrv6Matrix ToMatrix(const float m[4][4]) {
  gfx::Mrv6Matrix out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.m[r][c] = m[r][c];
  return out;
}

}  // namespace

// ---- the slot ----

void CharaSelSlot_Reset(CharaSelSlot* slot, int32_t value, int32_t ownerHeader[3]) {
  if (slot->chara != -1) {
    slot->flags |= kSelSlotCharaChanged;
    if (slot->chara < 0) slot->flags |= kSelSlotCharaFromNone;
    slot->chara = -1;
    slot->motionStep = kSelMotionNone;
  }
  if (slot->color != -1) {
    slot->flags |= kSelSlotColorChanged;
    slot->color = -1;
  }
  // This has to run before the state is set to ready. A slot that was not ready keeps its flags
  // pending, and the next TakeFlags reports them; a ready slot with nothing pending keeps its
  // counters.
  if (slot->state == kSelSlotReady && slot->flags != 0) TakePending(slot);
  slot->state = kSelSlotReady;
  for (CharaSelSprite& s : slot->sprite) {
    s.slotValue = value;
    s.drawArg = -1;
  }
  if (ownerHeader != nullptr) ownerHeader[0] = ownerHeader[1] = ownerHeader[2] = 0;
}

// Flags are returned but not cleared, so calling this again with the same pair returns the same
// bits until TakeFlags takes them.
int32_t CharaSelSlot_SetChara(CharaSelSlot* slot, int32_t chara, int32_t color) {
  NoteChara(slot, chara);
  if (slot->color != color) {
    slot->flags |= kSelSlotColorChanged;
    slot->color = color;
  }
  return slot->flags;
}

int32_t CharaSelSlot_TakeFlags(CharaSelSlot* slot) {
  // Changes noted while the slot is not ready stay in flags and come out on the first call after
  // it is ready again.
  if (slot->state != kSelSlotReady) return 0;
  const int32_t flags = slot->flags;
  // The step asks every frame: only a change taken restarts the counters,
  // or the slot would never run.
  if (flags != 0) TakePending(slot);
  return flags;
}

int32_t CharaSelSlot_Animate(CharaSelSlot* slot, bool flag) {
  ++slot->totalFrames;
  // The flash and totalFrames run on even when the slot is stopped or not ready; the other
  // counters move only past the check below.
  if (slot->flash > 0) --slot->flash;
  if (slot->state != kSelSlotReady || slot->activeFrames == 0) return 0;
  ++slot->activeFrames;
  for (CharaSelSprite& s : slot->sprite) {
    if (!CharaSelSprite_HasData(s)) continue;
    chardata::Mrv6AdvanceInfo info;
    s.anim.Advance(&info);
  }
  ++slot->animFrames;
  // The voice step leaves its waiting state once flaggedFrames is above 0, so this flag decides
  // when the idle voice lines start to count.
  if (flag) ++slot->flaggedFrames;
  ++slot->framesSinceChange;
  return 1;
}

int32_t CharaSelSlot_StartPattern(CharaSelSlot* slot, int32_t body, int32_t pattern, bool force) {
  if (slot->state != kSelSlotReady || body < 0 || body > 1) return 0;
  CharaSelSprite& s = slot->sprite[body];
  if (!CharaSelSprite_HasData(s)) return 0;
  // A body still on its first step is left alone, so repeated calls do not restart it. The list is
  // compared as well, since the same pattern number in another data set is a different animation.
  if (!force && s.anim.pattern == pattern && s.anim.stepCount <= 1 && s.anim.patterns == s.data.set.list) return 1;
  // The pattern is looked up on a separate state first, so a number the data does not have returns
  // 0 and leaves the running animation untouched.
  chardata::CMrv6AnimState probe;
  probe.Init();
  probe.patterns = s.data.set.list;
  if (probe.GetFrame(pattern, 0) == nullptr) return 0;
  s.anim.Init();
  s.anim.patterns = s.data.set.list;
  s.anim.pattern = pattern;
  s.anim.frame = 0;
  // EnterFrame takes no arguments, so the list, pattern and frame must be in place before it is
  // called.
  s.anim.EnterFrame();
  chardata::Mrv6AdvanceInfo info;
  s.anim.Advance(&info);
  return 1;
}

// The spacing is one value shared by all slots; a change moves the bodies of each two-body slot at
// its next look.
void CharaSelSlot_SetSpacing(int32_t spacing) { g_spacing = spacing; }
int32_t CharaSelSlot_GetSpacing() { return g_spacing; }

CharaSelSlotLook CharaSelSlot_Look(const CharaSelSlot& slot, bool facing, int32_t x) {
  CharaSelSlotLook look;
  const int32_t f = slot.framesSinceChange;
  if (slot.color == -1) {
    look.silhouette = true;
    look.rgb = kSilhouetteRgb;
    // The alpha goes 0, 8, 16 and so on to 120 at frame 15, then jumps to 255 at frame 16.
    look.alpha = f < kSilhouetteFadeFrames ? std::min(kSilhouetteAlphaStep * f, kSilhouetteAlphaCap) : 255;
  } else {
    // Frame 0 is fully transparent and frame 4 gives 255 * 4 / 8 = 127.
    look.alpha = f < kColourFadeFrames ? 255 * f / kColourFadeFrames : 255;
    // The flash fades as its counter falls: 5 of 10 frames left gives 127, so rgb becomes
    // 0x7F7F7F. The length test prevents a division by zero, and the minimum keeps a counter above
    // the length within one byte.
    const uint32_t b = slot.flash > 0 && slot.flashLength > 0
                           ? static_cast<uint32_t>(std::min(255, slot.flash * 255 / slot.flashLength))
                           : 0u;
    look.rgb = b << 16 | b << 8 | b;
  }
  if (slot.twoBody) {
    look.bodies = 2;
    // The bodies stand on either side of x and swap with the facing. With x 400 and spacing 100,
    // body 0 is at 350 and body 1 at 450 when facing is set, and the other way round when it is
    // not.
    look.x[0] = facing ? x - g_spacing / 2 : x + g_spacing / 2;
    look.x[1] = facing ? look.x[0] + g_spacing : look.x[0] - g_spacing;
  } else {
    look.x[0] = x;
  }
  return look;
}

// The result 1 means the slot was running, not that something was drawn: a body without data or
// palette is skipped silently.
int32_t CharaSelSlot_Draw(const CharaSelSlot* slot, bool facing, int32_t x) {
  if (slot == nullptr || slot->state != kSelSlotReady || slot->activeFrames == 0) return 0;
  const CharaSelSlotLook look = CharaSelSlot_Look(*slot, facing, x);
  for (int32_t b = 0; b < look.bodies; ++b) {
    const CharaSelSprite& s = slot->sprite[b];
    CharaSelDrawParams p;
    p.x = look.x[b];
    p.y = kSlotFeetY;
    p.size = kSlotSize;
    p.frames = slot->framesSinceChange;
    p.facing = facing;
    p.silhouette = look.silhouette;
    p.rgb = look.rgb;
    p.alpha = look.alpha;
    p.depth = kSpriteDepth;
    // The cache key holds the colour's low byte on top and drawArg's low byte below it, with the
    // lower 16 bits zero. Colour 3 with drawArg 5 gives 0x03050000, and a drawArg of -1 becomes
    // 0xFF.
    const uint32_t key = static_cast<uint32_t>((slot->color << 8) | (s.drawArg & 0xFF)) << 16;
    // The plain layer path: the shader path wants the battle's lights.
    CharaSel_DrawCharaSprite(s, p, s.drawArg, key, 1, kSelDrawPlain);
  }
  return 1;
}

// ---- the camera ----

CharaSelCamera CharaSel_MakeCamera(int32_t x, int32_t y, bool facing) {
  return gfx::MakePixelSpriteCamera(x, y, facing);
}

void CharaSel_ProjectPoint(const CharaSelCamera& camera, float px, float py, float pz, float* sx, float* sy) {
  gfx::PixelSpriteProjectPoint(camera, px, py, pz, sx, sy);
}

void CharaSel_DrawCharaSprite(const CharaSelSprite& sprite, const CharaSelDrawParams& params, int32_t pattern,
                              uint32_t key, int32_t depthMode, int32_t drawMode) {
  if (!CharaSelSprite_HasData(sprite)) return;
  // With the quality setting off, the requested mode is ignored and the plain path is used. With
  // it on, a mode other than 0 or 1 draws nothing.
  const int32_t mode = core::GetSystemSettings().CharacterQualityUp != 0 ? drawMode : 1;
  if (mode != 0 && mode != 1) return;
  gfx::CDxTex** palette = battle_view::Chara_DataSetDrawPalette(sprite.data);
  if (palette == nullptr) return;
  const CharaSelCamera camera = CharaSel_MakeCamera(params.x, params.y, params.facing);
  const gfx::Mrv6Matrix world = ToMatrix(camera.world);
  const gfx::Mrv6Matrix view = ToMatrix(camera.view);
  const gfx::Mrv6Matrix proj = ToMatrix(camera.proj);
  const gfx::Mrv6Matrix screen = gfx::PixelSpriteScreenMatrix(camera);
  const gfx::Mrv6FrameDrawInfo info = gfx::MakeFrameDrawInfo(sprite.anim);
  gfx::CharaDrawParam p;
  gfx::InitCharaDrawParam(&p);
  p.list = gfx::GetDefaultDrawList();
  int32_t depth = params.depth;
  // Depth mode 0 puts the body 256 above the depth asked for, mode 1 uses that depth as it is, and
  // other values put the layers at 0.
  if (depthMode == 0) depth += 256;
  for (int32_t i = 0; i < 5; ++i) {
    p.priorities[i] = depthMode == 0 || depthMode == 1 ? depth : 0;
    // The clamp keeps the alpha within the top byte; an unclamped value would spill out of it or
    // wrap.
    const uint32_t a = static_cast<uint32_t>(std::clamp(params.alpha, 0, 255)) << 24;
    // A silhouette is the body's shape in flat grey; otherwise the flash
    // lifts the body towards white.
    p.layers[i].colour = params.silhouette ? a : a | 0xFFFFFFu;
    // For a silhouette the base colour is black, so this added grey is the whole colour. For a
    // coloured body it is the flash, and 0 adds nothing.
    p.layers[i].addColour = params.rgb;
  }
  p.cacheKey = key;
  p.facing = params.facing ? 1 : 0;
  // p stores addresses of locals here and for the matrices below, so it must not be used after
  // this function returns.
  p.frameInfo = &info;
  // The phase runs from 0 up to just below 1 and wraps: step 150 gives 0.25 and step 600 gives 0
  // again.
  p.palettePhase = static_cast<float>(sprite.anim.stepCount % kPalettePhaseFrames) / kPalettePhaseFrames;
  p.patterns = sprite.data.set.list;
  p.sheet = sprite.data.set.sheet;
  p.parts = sprite.data.set.parts;
  p.paletteTexture = palette;
  p.paletteData = sprite.data.palette.DrawPalette(0);
  // The shader path gets the three camera matrices, the plain path one combined screen matrix.
  if (mode == 0) {
    p.world = &world;
    p.view = &view;
    p.proj = &proj;
  } else {
    p.matrix2D = &screen;
  }
  gfx::CMrv6LayerDrawer::DrawFrame(p);
}

void CharaSel_DrawCharaSpriteDefault(const CharaSelSprite& sprite, const CharaSelDrawParams& params, int32_t pattern,
                                     uint32_t key) {
  // Draws 256 above the given depth and asks for the shader path, which still becomes the plain
  // one when the quality setting is off.
  CharaSel_DrawCharaSprite(sprite, params, pattern, key, 0, 0);
}

// ---- data ----

std::string CharaSelect_DataPath(const std::string& name, int32_t kind) {
  // An empty name or an unknown kind gives an empty path, which the loader reports as a missing
  // folder name.
  if (name.empty()) return {};
  switch (kind) {
    case kSelDataSelect: return "./data/_csel/csel_" + name + ".txt";
    case kSelDataColorEdit: return "./data/_coloredit/edit_" + name + ".txt";
    case kSelDataFighter: return "./data/" + name + "/" + name + "_0.txt";
    default: return {};
  }
}

std::string CharaSelect_PaletteBase(const std::string& name, int32_t kind) {
  if (name.empty()) return {};
  switch (kind) {
    case kSelDataSelect: return "./data/_csel/" + name;
    case kSelDataColorEdit: return "./data/_coloredit/" + name;
    case kSelDataFighter: return "./data/" + name + "/" + name;
    default: return {};
  }
}

// The pattern list pointer is the one test for a loaded body; the release clears it together with
// the set.
bool CharaSelSprite_HasData(const CharaSelSprite& sprite) { return sprite.data.set.list != nullptr; }

void CharaSelSprite_Release(CharaSelSprite* sprite) {
  // The body gives up its claim through the cache and then just forgets the set, since other
  // bodies may be using the same one. The identity is reset so a second release does not give it
  // back twice.
  CharaDataCache_Release(sprite->cacheUser);
  sprite->cacheUser = -1;
  sprite->data.set = Mrv6Set{};
  sprite->data.palette.Release();
  sprite->chara = -1;
  sprite->anim.Init();
}

bool CharaSelect_LoadCharaData(CharaSelSprite* sprite, int32_t chara, const std::string& name, int32_t kind,
                               std::string* why) {
  // Releasing first means every failure below leaves the body without data.
  CharaSelSprite_Release(sprite);
  const std::string path = CharaSelect_DataPath(name, kind);
  if (path.empty()) {
    *why = "character " + std::to_string(chara) + ": no folder name";
    return false;
  }
  sprite->chara = chara;
  Mrv6Set data;
  // On a cache hit the body takes the stored set and no file is read.
  const int32_t user = CharaDataCache_Acquire(path, &data);
  if (user >= 0) {
    sprite->cacheUser = user;
    sprite->data.set = data;
    return true;
  }
  // Checked apart from the parsing so the message can tell a missing file from an unreadable one.
  if (!core::FileExists(path.c_str())) {
    *why = path + ": missing";
    return false;
  }
  std::unique_ptr<chardata::Mrv6Project> project(chardata::LoadMrv6ProjectIni(path.c_str()));
  if (project == nullptr || project->data_files.empty()) {
    *why = path + ": not a character data file";
    return false;
  }
  data.list = chardata::Mrv6DataList_New();
  data.list->load_mode = chardata::kMrv6ModePooled;
  bool ok = true;
  // The files load from last to first, so three files go 2, 1, 0. The decrement inside the
  // condition keeps the unsigned index from wrapping in the body, and the first failure ends the
  // loop.
  for (size_t f = project->data_files.size(); f-- > 0 && ok;) {
    const std::string file = chardata::Mrv6_ResolvePath(project->path, project->data_files[f]);
    ok = chardata::LoadMrv6DataFile(file.c_str(), data.list, chardata::kMrv6ModePooled);
    if (!ok) *why = path + ": its pattern data " + file + " does not load";
  }
  // The pictures are loaded only after all pattern files succeeded.
  if (ok && (!gfx::Mrv6Set_Load(&data, project.get()) || data.list == nullptr)) {
    ok = false;
    *why = path + ": its sheet or part pictures do not load";
  }
  if (!ok) {
    // The table must be forgotten while the list pointer is still held, before the set is
    // released.
    if (data.list != nullptr) chardata::Mrv6_ForgetTable(data.list);
    gfx::Mrv6Set_Release(&data);
    return false;
  }
  // Only a complete set enters the cache, under the same path the lookup above uses.
  sprite->cacheUser = CharaDataCache_Add(path, &data);
  sprite->data.set = data;
  return true;
}

bool CharaSelect_LoadCharaPalette(CharaSelSprite* sprite, const std::string& name, int32_t kind, std::string* why) {
  const std::string base = CharaSelect_PaletteBase(name, kind);
  if (base.empty()) {
    *why = "no folder name";
    return false;
  }
  FighterPalette files;
  // The files are read before the old palettes go, so a failed read leaves the body's current
  // palettes in place.
  if (!LoadFighterPaletteFiles(base, &files, why)) return false;
  chardata::CCharaPalette& palette = sprite->data.palette;
  palette.Release();
  for (int32_t part = 0; part < FighterPalette::kParts; ++part) {
    const std::vector<uint8_t>& bytes = files.parts[part];
    // A part with no bytes is skipped, so a fighter need not supply each part.
    if (!bytes.empty()) palette.ParsePaletteData(bytes.data(), bytes.size(), part);
  }
  palette.SetCurrent(0, 0);
  return true;
}

}  // namespace selection
