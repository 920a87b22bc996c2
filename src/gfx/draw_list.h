// Public header of src/gfx (namespace gfx).
// Draw lists: nothing in the game draws directly. During a frame's update
// drawers queue small fixed-size commands (quads, lines, a render state, a
// callback) into a list at a priority bucket; the frame renders the lists
// through the batch renderer, buckets in ascending order, and within a
// bucket the command queued last first (so a command queued earlier lands
// on top). Every queued command captures the process-wide draw state: blend
// mode, filter and effect tag.
//
// Blend modes: 1 alpha, 2 additive, 3 subtractive, 4 invert, 5 copy,
// 6 erase alpha, 7 alpha only, 8 clear; and two for offscreen layers:
// 9 into a layer (alpha, the layer's alpha gathering coverage) and 10 a
// layer laid on (premultiplied). Filters: 1 point, 2 linear,
// 3 anisotropic, 4 pyramidal, 5 Gaussian, 15 keep the sampler's filter.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "gfx/dx_texture.h"

namespace gfx {

inline constexpr uint8_t kBlendIntoLayer = 9;
inline constexpr uint8_t kBlendLayerOver = 10;
inline constexpr uint8_t kBlendModeCount = 11;

struct DrawVertex2D {  // 32 bytes: pixel position, rhw, colours, uv
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u, v;
};
struct DrawVertex3D {  // 28 bytes
  float x, y, z;
  uint32_t diffuse, specular;
  float u, v;
};
static_assert(sizeof(DrawVertex2D) == 32 && sizeof(DrawVertex3D) == 28, "vertex layouts");

enum DrawCmdKind : uint8_t {
  kCmdNode = 0,
  kCmdQuad2D = 1,
  kCmdQuad3D = 2,
  kCmdTriangle2D = 5,
  kCmdLine2D = 8,
  kCmdLine3D = 9,
  kCmdStageState = 11,
  kCmdSamplerState = 12,
  kCmdRenderState = 13,
  kCmdTransform = 14,
  kCmdCallback = 15,
};

// A callback command's function: flag 1 when executed, 0 when its list is
// released; an odd result makes the renderer apply its cleared state.
using DrawCallback = int32_t (*)(int32_t flag, void* user);

struct DrawPrimState {
  vrk::GpuTexture* texture;
  uint8_t blend;
  uint8_t filter;
  uint16_t effect;
  uint16_t state;
};

struct CDrawCmd {
  CDrawCmd* next;
  void* back;
  uint8_t kind;
  uint32_t released;  // bucket 0's node only: non-zero once rendered or discarded
  union {
    struct {
      DrawVertex2D v[4];
      DrawPrimState s;
    } quad2d;
    struct {
      DrawVertex3D v[4];
      DrawPrimState s;
    } quad3d;
    struct {
      DrawVertex2D v[3];
      DrawPrimState s;
    } tri2d;
    struct {
      DrawVertex2D v[2];
      DrawPrimState s;
    } line2d;
    struct {
      DrawVertex3D v[2];
      DrawPrimState s;
    } line3d;
    struct {
      uint32_t index, type, value;
    } state;  // kinds 11 and 12 (stage or sampler, type, value); 13 (type, value in index/type)
    struct {
      uint32_t type;
      float m[16];
    } transform;
    struct {
      DrawCallback fn;
      void* user;
    } callback;
  };
  // The draw state of a primitive command (kinds 1, 2, 5, 8, 9), else null.
  DrawPrimState* Prim();
};

class CDrawList {
 public:
  CDrawList() = default;
  ~CDrawList();
  CDrawList(const CDrawList&) = delete;
  CDrawList& operator=(const CDrawList&) = delete;

  static void Create(CDrawList* list, int32_t buckets, int32_t blocks);
  static void Reset(CDrawList* list);
  static bool Render(CDrawList* list);
  static void FreeBlocks(CDrawList* list);
  static void Release(CDrawList* list);
  static CDrawCmd* AllocBlock(CDrawList* list);
  static void Insert(CDrawList* list, int32_t bucket, CDrawCmd* command);

  int32_t BucketCount() const { return bucket_count_; }
  size_t PoolSize() const { return pool_.size(); }
  size_t Cursor() const { return cursor_; }
  bool HasBuckets() const { return buckets_ != nullptr; }
  // Walks the chain from bucket 0 (the renderer's order).
  template <typename F>
  void ForEachCommand(F f) const {
    for (CDrawCmd* c = buckets_; c; c = c->next) f(c);
  }

 private:
  void ReleaseCommands();
  CDrawCmd* buckets_ = nullptr;
  int32_t bucket_count_ = 0;
  std::vector<CDrawCmd*> pool_;
  size_t cursor_ = 0;
  // A command went into a bucket since the last reset: a list nothing was
  // queued in (every frame of a run that draws nothing) is reset for free.
  bool inserted_ = true;
};

// A process that never renders (a run that only simulates) queues no
// drawing: every command but a callback is dropped as it is inserted (no
// texture reference taken), and a list that got none is reset for free.
void SetDrawListsOff(bool off);
bool DrawListsOff();

// Process-wide lists.
CDrawList* GetDefaultDrawList();  // 1,600 buckets, 12,000 blocks
CDrawList* GetNoticeDrawList();   // 4, 200
CDrawList* GetOverlayDrawList();  // 2, 10
CDrawList* GetFrameDrawList();    // 10, 1,024
void CreateProcessDrawLists();    // the notice, overlay and per-frame lists
void ReleaseProcessDrawLists();
std::recursive_mutex& GetDrawLock();

// Draw state.
uint8_t SetDrawBlendMode(uint8_t mode);
uint8_t SetDrawFilter(uint8_t filter);
uint8_t GetDrawBlendMode();
uint8_t GetDrawFilter();
void SetDrawEffectIndex(uint16_t index);
uint16_t GetDrawEffectIndex();

// Queueing (list null = the default list).
int32_t DrawTexQuad(CDrawList* list, DxTexHandle texture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                    int32_t sy, int32_t sw, int32_t sh, uint32_t colour, uint32_t specular, int32_t bucket, int32_t scale);
int32_t DrawColorQuad(CDrawList* list, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c0, uint32_t c1, uint32_t c2,
                      uint32_t c3, int32_t bucket, int32_t scale);
int32_t DrawTexQuadClipped(DxTexHandle texture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                           int32_t sw, int32_t sh, uint32_t colour, int32_t bucket, const int32_t clip[4]);
int32_t QueueLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t bucket, int32_t scale);
void DrawProgressBarFrame(int32_t right, uint32_t colour);
int32_t QueueAlphaTestState(CDrawList* list, int32_t enable, int32_t bucket);
int32_t PrimList_AddCallback(DrawCallback fn, void* user, int32_t bucket);
int32_t QueueQuadCopy(CDrawList* list, const CDrawCmd* prepared, int32_t bucket);

struct PreparedQuad {
  DxTexHandle texture;
  float x[4], y[4];  // corners: top-left, top-right, bottom-left, bottom-right
  int32_t sx, sy, sw, sh;
  uint32_t colour[4];
  uint32_t specular;
  int32_t bucket;
};
int32_t QueuePreparedQuad(CDrawList* list, const PreparedQuad& q);
int32_t QueueTransformedTexQuad(DxTexHandle texture, const float matrix[16], float w, float h, float px, float py,
                                const int32_t source[4], uint32_t colour, int32_t bucket);
int32_t QueueScaledScreenQuad(DxTexHandle texture, int32_t x, uint32_t colour, int32_t bucket);
int32_t Queue3DQuad(CDrawList* list, const DrawVertex3D v[4], vrk::GpuTexture* texture, int32_t bucket);
// A quad whose corners the caller has already projected: pixel x and y,
// depth z and rhw (1 / clip w) per corner, so texturing stays
// perspective-correct.
int32_t QueueProjectedQuad(CDrawList* list, const DrawVertex2D v[4], DxTexHandle texture, int32_t bucket);
CDrawCmd* Alloc3DQuadBlock(CDrawList* list);

// Scales the pixel positions of a list's two-dimensional commands (quads,
// triangles, lines): a list queued in screen pixels rendered into a target
// of another size. Nothing for a null list.
void ScaleListPositions(CDrawList* list, float sx, float sy);
// The box (x0, y0, x1, y1) that the list's 2D quads, triangles and lines
// cover. False when it holds nothing drawn, or anything whose place is not
// known here (3D primitives, callbacks).
bool ListBounds2D(const CDrawList* list, float box[4]);

uint32_t ScaleColorRgb(uint32_t colour, float factor);
uint32_t ModulateColor(uint32_t a, uint32_t b);
inline uint32_t FloatColorToArgb(uint32_t a, uint32_t b) { return ModulateColor(a, b); }

}  // namespace gfx
