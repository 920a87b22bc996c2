// Public header of src/gfx (namespace gfx).
// Battle sprite draw requests: the battle fills a `CharaSpriteRequest` for
// each fighter, effect object, shadow and reflection, and
// `CharaSprite_BuildDrawMatrices` turns it into a complete `CharaDrawParam`
// (world matrix in the battle camera's space, view and projection, plane
// priorities, colours, technique and palette) and draws the object's frame.
//
// What the routine reads from the battle object, the camera and the
// settings comes in `CharaSpriteContext`, filled by the battle; this keeps
// the graphics layer free of the battle's records. The running talk's words
// come in it too (stage_sprite.h), the character quality from the
// settings.
#pragma once

#include <cstdint>

#include "gfx/chara_sprite.h"

namespace gfx {

struct TalkControllerWords;  // stage_sprite.h

struct CharaShadowParam {
  int32_t kind = 0;  // technique = kind + 100
  float heightFactor = 1.0f;
  float alphaFactor = 1.0f;
  int32_t lightColour[3] = {255, 255, 255};
  uint8_t reflection = 0;
};

struct CharaSpriteRequest {
  int32_t x = 0, y = 0;           // 1/128 pixel, y upwards
  int32_t xOffset = 0;
  uint8_t blend = 0;
  uint32_t colour = 0xFFFFFFFFu;
  uint32_t addColour = 0;
  gfx::CDrawList* list = nullptr;
  int32_t priority = 0;
  CharaShadowParam* shadow = nullptr;
  uint32_t layerMask = 0;
  int32_t paletteIndex = -1;
  const void* paletteSource = nullptr;
  uint8_t lightFlag = 0;
};

// The battle's side of a request, filled per call.
struct CharaSpriteContext {
  // The object.
  const chardata::CMrv6AnimState* anim = nullptr;
  Mrv6Matrix drawTransform;  // ApplyDrawTransform applied to identity
  uint8_t facing = 0;
  uint8_t techniqueA = 0, techniqueB = 0;
  int32_t stepCount = 0;
  uint32_t flags = 0;  // 0x800000: the alternative view
  bool hasOwner = false;
  uint8_t ownerSlot = 0, ownerPaletteKind = 0;
  uint8_t selector = 0;
  // What Chara_FillDrawInfo sets: data set, sheet, parts, cache key.
  const chardata::Mrv6DataList* patterns = nullptr;
  const CBmpCutSheet* sheet = nullptr;
  const CPatData* parts = nullptr;
  uint32_t cacheKey = 0;
  // The palette source's palette texture and live palette, and the second
  // of the three words that lead its `CCharaPalette`, which every draw
  // through the source clears (null: the source keeps no such word).
  gfx::CDxTex** paletteTexture = nullptr;
  const uint8_t* livePalette = nullptr;
  int32_t* paletteWord = nullptr;
  // The camera.
  float zoomX = 1.0f, zoomY = 1.0f, zoomValue = 1.0f;
  Mrv6Matrix view, altView, proj;
  // The application branch flag (the online services' branch record).
  int32_t appBranch = 0;
  // The running talk's words (null: no talk runs).
  const TalkControllerWords* talk = nullptr;
};

enum class CharaSpriteDispatch { kDrawFrame, kDrawSprite };
struct CharaSpriteBuild {
  CharaDrawParam param;
  Mrv6FrameDrawInfo frameInfo;
  Mrv6Matrix world;
  CharaSpriteDispatch dispatch = CharaSpriteDispatch::kDrawFrame;
  int32_t screenX = 0;  // X passed on to the background-colour drawing
  bool filterFlag = false;
};

// Builds the draw of one request without drawing (the frame info and the
// matrices live in the result, which the param points into).
void CharaSprite_Build(CharaSpriteRequest* request, const CharaSpriteContext& ctx, CharaSpriteBuild* out);
// Builds the draw of one request and its quads (appended to out) without
// queueing them: the background-colour path is `Chara_BuildSprite`
// (stage_sprite.h) with the context's drawTransform as the object's.
void CharaSprite_BuildQuads(CharaSpriteRequest* request, const CharaSpriteContext& ctx, CharaSpriteBuild* build,
                            Mrv6QuadBuffer* out);
// Builds and draws; returns 1.
int32_t CharaSprite_BuildDrawMatrices(CharaSpriteRequest* request, const CharaSpriteContext& ctx);

}  // namespace gfx
