// Public header of src/gfx (namespace gfx).
// Character sprite drawing: one frame of a character-data set turned into
// draw commands. The caller fills a `CharaDrawParam` (list, plane
// priorities, per-layer colours, matrices, data set, palette and effect
// choices) and calls `CMrv6LayerDrawer::DrawFrame`; each of the frame's
// five layers gets its matrix and colour (interpolated towards the next
// frame when the frame asks for it) and one quad of its cell's texture.
// Layer 4 is queued first, so layer 0 ends up on top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/bmp_cut_sheet.h"
#include "chardata/mrv6_file.h"
#include "chardata/mrv6_playback.h"
#include "gfx/pat_file.h"

namespace gfx {
class CDrawList;
class CDxEffTag;
}

namespace gfx {

// Row-vector 4x4 matrix (Direct3D convention), m[row][column].
struct Mrv6Matrix {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};
Mrv6Matrix Mrv6_Multiply(const Mrv6Matrix& a, const Mrv6Matrix& b);

struct Mrv6FrameDrawInfo {
  int32_t pattern = 0;
  int32_t frame = 0;
  int32_t zero0 = 0, zero1 = 0;
  float t = 0.0f;  // 1 - blend factor
  int32_t loopsLeft = 0;
  int32_t zero2 = 0;
  int32_t easingKind = 0;  // 0 = no interpolation
  int32_t interpFlags = 0;  // 1, or 3 when part images move too
  int32_t blendPattern = 0;
  int32_t nextFrame = 0;
};
// The draw info of a play state (the battle's MakeFrameDrawInfo).
Mrv6FrameDrawInfo MakeFrameDrawInfo(const chardata::CMrv6AnimState& state);

struct Mrv6BgEffect {
  int32_t passKind = 0;  // 0 colour, 1 specular, 2 blur
  uint8_t filterFlag = 0;
  float specularBase[4] = {};
  float specularHeight[4] = {};
  float blurAlpha = 0.0f;
  float standardPixelHeight = 400.0f;
  Mrv6Matrix local;
};

struct CharaDrawLayerParam {
  uint8_t blendOverride = 0;
  uint32_t colour = 0xFFFFFFFFu;
  uint32_t addColour = 0;
};

struct CharaDrawParam {
  gfx::CDrawList* list = nullptr;
  int32_t priorities[5] = {};
  CharaDrawLayerParam layers[5];
  uint32_t partFlags = 0;
  uint32_t cacheKey = 0;
  int32_t technique = 0;
  float palettePhase = 0.0f;
  int32_t facing = 0;
  uint32_t layerMask = 0;
  const Mrv6FrameDrawInfo* frameInfo = nullptr;
  const Mrv6Matrix* matrix2D = nullptr;
  const Mrv6Matrix* world = nullptr;
  const Mrv6Matrix* view = nullptr;
  const Mrv6Matrix* proj = nullptr;
  const chardata::Mrv6DataList* patterns = nullptr;
  const CBmpCutSheet* sheet = nullptr;
  const CPatData* parts = nullptr;
  int32_t partKeepDepth = 0;
  gfx::CDxTex** paletteTexture = nullptr;
  const uint8_t* paletteData = nullptr;
  int32_t paletteIndex = -1;
  Mrv6BgEffect* bgEffect = nullptr;
  uint8_t greyScale = 0;
};
// Zeroes the record; the palette override becomes -1.
void InitCharaDrawParam(CharaDrawParam* param);

// Easing of the interpolation value: 1 linear, 2 out, 3 in, 4 in-out,
// 5 out-in; 0 or any other kind gives 1 (no interpolation).
float Mrv6_Ease(int32_t kind, float t);
// Shortest-way angle interpolation in turns (s = 1 - t is the fraction
// towards b).
float Mrv6_LerpTurn(float a, float b, float t);
void Mrv6_RotateX(Mrv6Matrix* m, float turns);
void Mrv6_RotateY(Mrv6Matrix* m, float turns);
void Mrv6_RotateZ(Mrv6Matrix* m, float turns);
// Multiplies layer i's transform (offset, rotations by order, zoom, flat
// z) of the frame named by info into m.
void Mrv6_LayerMatrix(Mrv6Matrix* m, const chardata::Mrv6DataList* patterns, const Mrv6FrameDrawInfo& info, int32_t i);

// What one layer draws with: resolved blend mode and the ARGB colour after
// the layer's alpha, the object alpha, interpolation and the per-layer
// modulator.
struct Mrv6LayerLook {
  int32_t blendMode = 1;
  uint32_t colour = 0;
};
Mrv6LayerLook Mrv6_LayerLook(const CharaDrawParam& param, int32_t layerIndex, int32_t mode, float t);
// a x b / 255 per channel, truncated.
uint32_t Mrv6_ColourProduct(uint32_t a, uint32_t b);

// One layer quad as the drawer builds it for the draw list: the cell
// texture, the four corners after the matrix (2D path: screen pixels), the
// texture size in texels, colours, the bucket, and the technique and
// background-colour record it is drawn with.
struct Mrv6QuadOut {
  gfx::CDxTex** texture = nullptr;
  bool threeD = false;
  // 3D path: the corners stay in the cell's own pixel space and this is
  // the layer matrix times the world; view and projection come from param.
  Mrv6Matrix world;
  // The layer matrix alone and the cell's rectangle in its own pixel space
  // (left - 128, top - 224, width, height): the background-colour passes
  // place the sprite on the stage with them.
  Mrv6Matrix layerMatrix;
  float cellX = 0, cellY = 0, cellW = 0, cellH = 0;
  float x[4] = {}, y[4] = {}, z[4] = {};
  float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
  uint32_t colour = 0, addColour = 0;
  int32_t blendMode = 1;
  int32_t bucket = 0;
  int32_t layer = 0;
  int32_t cell = 0;
  int32_t paletteRow = 0;
  bool indexed = false;
  // Texture coordinates with fractions of a texel (generated part
  // primitives); otherwise whole texels.
  bool exactUv = false;
  // A part layer's quad: the palette byte of the placement's part (-1 for
  // an image-cut cell).
  int32_t partPalette = -1;
  // The draw's technique for this quad: the background-colour passes draw
  // their blur and specular quads with technique 0.
  int32_t technique = 0;
  // The background-colour record as it stood for this quad (its pass
  // kind says which pass), when the draw has one.
  bool hasEffect = false;
  Mrv6BgEffect effect;
};

// A part placement's draw state around its quads: the filter, and the
// part-blur draw hooks for a hooked placement (2D path).
struct Mrv6PlacementSpan {
  size_t begin = 0, end = 0;  // its quads, [begin, end) of the buffer
  uint8_t filter = 1;
  bool hooked = false;
  int32_t priority = 0;
};

// The quads of a draw in queue order. Drawers build into one and queue
// it; the buffer keeps its room between draws.
struct Mrv6QuadBuffer {
  std::vector<Mrv6QuadOut> quads;
  std::vector<Mrv6PlacementSpan> placements;
  void Clear() {
    quads.clear();
    placements.clear();
  }
};
// Stamps the draw's technique and background-colour record on a quad.
// Whether the stage gives the sprite any specular light at all (a base or
// a height term): without it the specular pass would add nothing.
bool Mrv6_SpecularAddsLight(const Mrv6BgEffect& fx);
void Mrv6_StampDraw(const CharaDrawParam& param, Mrv6QuadOut* quad);
// Queues built quads into param's list (the default list when null), with
// the sheet's or param's palette; placements set their filter and call
// their hooks around their quads.
void Mrv6_SubmitQuads(const CharaDrawParam& param, const Mrv6QuadBuffer& quads);

// Makes the palette technique current for quads of an 8-bit cell texture:
// each index looks up palette picture row `row` (its mirrored half when
// `mirrored`). Null, with nothing made current, for a texture without
// indices or no palette; otherwise the caller ends it with
// PushDxEffTag(nullptr) once its quads are queued.
gfx::CDxEffTag* Mrv6_BeginPaletteDraw(gfx::CDxTex** texture, gfx::CDxTex** palette, int32_t row, bool mirrored);

class CMrv6LayerDrawer {
 public:
  // With param.bgEffect set, every image layer on the shader path (world
  // set) is drawn three times: the blur pass and the specular pass (both
  // additive, technique 0), then the colour pass with the layer's own blend
  // and param's technique. The record's pass kind is left at 0. The screen
  // path ignores the record.
  static void DrawFrame(const CharaDrawParam& param);
  // The quads DrawFrame queues, appended to out (textures fetched; nothing
  // queued).
  static void BuildFrame(const CharaDrawParam& param, Mrv6QuadBuffer* out);
};

// The 3D technique of an 8-bit cell: by param.technique, and with a
// background-colour record by its pass kind (and filter flag); null for a
// pass kind outside 0-2.
const char* Mrv6_ThreeDTechnique(int32_t technique, const Mrv6BgEffect* effect);
// The 3D technique of a part layer's quads by param.technique.
const char* Mrv6_PartThreeDTechnique(int32_t technique);

// The monochrome display mode (0 or 1) that the battle's stage sprite
// drawing (Chara_DrawSprite) sets on every call.
extern int32_t g_Mrv6MonochromeMode;

}  // namespace gfx
