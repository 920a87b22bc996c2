/*
 * Queues draw commands into numbered buckets and plays them back in bucket order. A list owns an
 * array of bucket nodes and a pool of reusable commands; Insert links a command behind its
 * bucket's node, so Render can walk one chain from bucket 0 up. Calls go Create, queueing, Render,
 * Reset: Render drops the texture references and marks the list released, and Reset restores the
 * bare chain and rewinds the pool. The blend, filter and effect in force at queueing time are
 * copied into primitives, and the queue functions that take a list read null as the default one.
 */
#include "gfx/draw_list.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "gfx/dx_device.h"
#include "gfx/pass_probe.h"
#include "gfx/prim_list.h"

namespace gfx {

namespace {

uint8_t g_blend = 1;
uint8_t g_filter = 1;
uint16_t g_effect = 0;
uint16_t g_state_word = 0;

CDrawList g_default_list, g_notice_list, g_overlay_list, g_frame_list;
std::atomic<bool> g_lists_off{false};

CDrawList* Or(CDrawList* list) { return list ? list : &g_default_list; }

// Fits just the kinds for which Prim() returns a state; for others the writes below would go
// through null. Pool blocks come back with old contents, so the links and texture are cleared
// here: Insert refuses a command whose next is set. The vertices are left for the caller to fill.
CDrawCmd* AllocPrim(CDrawList* list, uint8_t kind) {
  CDrawCmd* c = CDrawList::AllocBlock(list);
  if (!c) return nullptr;
  c->kind = kind;
  c->next = nullptr;
  c->back = nullptr;
  DrawPrimState* s = c->Prim();
  s->blend = g_blend;
  s->filter = g_filter;
  s->effect = g_effect;
  s->state = g_state_word;
  s->texture = nullptr;
  return c;
}

void Fill2D(DrawVertex2D* v, float x, float y, uint32_t diffuse, uint32_t specular, float u, float tv) {
  *v = {x, y, 0.0f, 1.0f, diffuse, specular, u, tv};
}

}  // namespace

DrawPrimState* CDrawCmd::Prim() {
  switch (kind) {
    case kCmdQuad2D: return &quad2d.s;
    case kCmdQuad3D: return &quad3d.s;
    case kCmdTriangle2D: return &tri2d.s;
    case kCmdLine2D: return &line2d.s;
    case kCmdLine3D: return &line3d.s;
    default: return nullptr;
  }
}

// Recursive, because Reset and Render hold it while callbacks run, and a callback may take it
// again on the same thread. AllocBlock and Insert do not lock it themselves.
std::recursive_mutex& GetDrawLock() {
  static std::recursive_mutex lock;
  return lock;
}

void SetDrawListsOff(bool off) { g_lists_off = off; }
bool DrawListsOff() { return g_lists_off.load(std::memory_order_relaxed); }

CDrawList* GetDefaultDrawList() { return &g_default_list; }
CDrawList* GetNoticeDrawList() { return &g_notice_list; }
CDrawList* GetOverlayDrawList() { return &g_overlay_list; }
CDrawList* GetFrameDrawList() { return &g_frame_list; }

// The default list gets no buckets here. Until Create has been called for it, Insert drops what is
// queued there.
void CreateProcessDrawLists() {
  CDrawList::Create(&g_notice_list, 4, 200);
  CDrawList::Create(&g_overlay_list, 2, 10);
  CDrawList::Create(&g_frame_list, 10, 1024);
}

void ReleaseProcessDrawLists() {
  CDrawList::Release(&g_default_list);
  CDrawList::Release(&g_notice_list);
  CDrawList::Release(&g_overlay_list);
  CDrawList::Release(&g_frame_list);
}

// ---- list management ----

CDrawList::~CDrawList() {
  Release(this);
  pool_.shrink_to_fit();
}

void CDrawList::Create(CDrawList* list, int32_t n, int32_t m) {
  list = Or(list);
  // A list that has buckets keeps its size; to change it, call Release first.
  if (list->buckets_ || n <= 0) return;
  list->buckets_ = new CDrawCmd[static_cast<size_t>(n)];
  // Zeroed nodes let the Reset below walk them before they are linked: released is 0, a null next
  // ends the walk at the first node, and a null texture or callback is passed over.
  std::memset(static_cast<void*>(list->buckets_), 0, sizeof(CDrawCmd) * static_cast<size_t>(n));
  list->bucket_count_ = n;
  // AllocBlock also serves a list without buckets, so blocks may be here already.
  FreeBlocks(list);
  while (list->pool_.size() < static_cast<size_t>(m > 0 ? m : 0)) list->pool_.push_back(new CDrawCmd);
  // Without this, Reset would take its short path and the chain would end at bucket 0.
  list->inserted_ = true;  // new nodes are not linked yet
  Reset(list);
}

void CDrawList::ReleaseCommands() {
  // The mark on node 0 makes the release happen once per filling: Render sets it after releasing,
  // and Reset then finds nothing to do. Without it a texture would be released twice for one
  // AddRef.
  if (!buckets_ || buckets_[0].released) return;
  for (CDrawCmd* c = buckets_; c; c = c->next) {
    if ((c->kind == kCmdQuad2D || c->kind == kCmdQuad3D) && c->Prim()->texture) {
      c->Prim()->texture->Release();
      c->Prim()->texture = nullptr;
    } else if (c->kind == kCmdCallback && c->callback.fn) {
      // The call with 0 tells the callback that its command is finished with, whether or not the
      // list was drawn.
      c->callback.fn(0, c->callback.user);
    }
  }
}

void CDrawList::Reset(CDrawList* list) {
  list = Or(list);
  std::lock_guard<std::recursive_mutex> lock(GetDrawLock());
  // Nothing queued since the last reset: the chain is the bare bucket
  // nodes already, and a relink of 1,600 of them would change nothing.
  if (list->buckets_ && !list->inserted_) {
    // Render marks an empty list too. If the mark stayed, the next Render would draw nothing and
    // the commands queued meanwhile would keep their texture references.
    list->buckets_[0].released = 0;
    list->cursor_ = 0;
    return;
  }
  if (list->buckets_) {
    // Must come before the relinking, which overwrites the chain that leads to the queued
    // commands. The blocks stay in the pool and are handed out again from cursor 0.
    list->ReleaseCommands();
    for (int32_t i = 0; i < list->bucket_count_; ++i) {
      CDrawCmd& node = list->buckets_[i];
      node.kind = kCmdNode;
      node.next = i + 1 < list->bucket_count_ ? &list->buckets_[i + 1] : nullptr;
      node.back = i > 0 ? &list->buckets_[i - 1] : nullptr;
    }
    list->buckets_[0].released = 0;
  }
  list->inserted_ = false;
  list->cursor_ = 0;
}

void CDrawList::FreeBlocks(CDrawList* list) {
  list = Or(list);
  for (auto* b : list->pool_) delete b;
  list->pool_.clear();
  list->cursor_ = 0;
}

void CDrawList::Release(CDrawList* list) {
  list = Or(list);
  if (list->buckets_) {
    // Runs while buckets and blocks are both alive, since it follows the chain into the blocks to
    // release textures and notify callbacks.
    if (!list->pool_.empty()) Reset(list);
    delete[] list->buckets_;
  }
  FreeBlocks(list);
  list->buckets_ = nullptr;
  list->bucket_count_ = 0;
}

CDrawCmd* CDrawList::AllocBlock(CDrawList* list) {
  list = Or(list);
  if (list->cursor_ >= list->pool_.size()) {
    // A full pool grows by half and then by one: 200 blocks become 301, and an empty pool gets its
    // first. The vector holds pointers, so commands already handed out do not move.
    size_t grow = list->pool_.size() / 2;
    for (size_t i = 0; i < grow; ++i) {
      auto* b = new (std::nothrow) CDrawCmd;
      if (!b) break;
      list->pool_.push_back(b);
    }
    auto* b = new (std::nothrow) CDrawCmd;
    if (!b) return nullptr;
    list->pool_.push_back(b);
  }
  return list->pool_[list->cursor_++];
}

void CDrawList::Insert(CDrawList* list, int32_t bucket, CDrawCmd* c) {
  list = Or(list);
  // A set next means the command is already linked. Refusals here are silent, and the queue
  // functions still return 1.
  if (!list->buckets_ || !c || c->next) return;
  // Out-of-range priorities are dropped rather than written past the
  // bucket array.
  if (bucket < 0 || bucket >= list->bucket_count_) return;
  // A run that draws nothing keeps nothing to draw. A callback still goes
  // in, to be told of its discard at the reset as ever: some run a scene's
  // own steps there (a pause menu's opening counts its frames that way), so
  // when they run is part of the game.
  if (g_lists_off.load(std::memory_order_relaxed) && c->kind != kCmdCallback) return;
  // The reference is taken after the checks above, so a dropped command holds none.
  // ReleaseCommands gives it back for the same two kinds, and the two tests must stay alike.
  if ((c->kind == kCmdQuad2D || c->kind == kCmdQuad3D) && c->Prim()->texture) c->Prim()->texture->AddRef();
  list->inserted_ = true;
  CDrawCmd& node = list->buckets_[bucket];
  // New commands go directly behind the node, so a bucket plays back in reverse: queue A then B
  // into bucket 5, and the chain reads node 5, B, A, with A drawn last.
  c->next = node.next;
  c->back = &node;
  if (node.next) node.next->back = c;
  node.next = c;
}

bool CDrawList::Render(CDrawList* list) {
  list = Or(list);
  std::lock_guard<std::recursive_mutex> lock(GetDrawLock());
  if (!list->buckets_) {
    list->cursor_ = 0;
    return false;
  }
  vrk::Device* d = GetD3DDevice();
  if (!d || IsDisplayResetRequested()) {
    // Nothing can be drawn, but the textures are released and the callbacks told, so the queued
    // commands do not hold textures through a display reset.
    list->ReleaseCommands();
    list->buckets_[0].released = 1;
    list->cursor_ = 0;
    return false;
  }
  SetDeviceBlendMode(1);
  SetDeviceLinearFilter();
  UnbindDeviceShaders();
  bool began = d->BeginScene() == vrk::kGpuOk;
  if (began) {
    CPrimList* prim = GetPrimList();
    // A released list has given up its texture references, so it is not drawn again before Reset
    // clears the mark.
    if (!list->buckets_[0].released && prim) {
      prim->BeginBatches();
      if (PassProbe* probe = GetPassProbe()) {
        // Each bucket's drawing handed over before the probe hears of the
        // next: a batch running across buckets would be timed in the later.
        for (CDrawCmd* c = list->buckets_; c; c = c->next) {
          if (c->kind == kCmdNode && c >= list->buckets_ && c < list->buckets_ + list->bucket_count_) {
            prim->FlushBatch();
            probe->Bucket(list, static_cast<int32_t>(c - list->buckets_));
          }
          prim->ExecuteCommand(c);
        }
      } else {
        for (CDrawCmd* c = list->buckets_; c; c = c->next) prim->ExecuteCommand(c);
      }
      // Hands over the last batch while the scene is open and before ReleaseCommands drops the
      // textures it may use.
      prim->FlushBatch();
    }
    d->EndScene();
  }
  SetDeviceBlendMode(1);
  SetDeviceLinearFilter();
  UnbindDeviceShaders();
  // If the scene did not begin, the commands keep their references, and a later Render or Reset
  // releases them.
  if (began) {
    list->ReleaseCommands();
    list->buckets_[0].released = 1;
  }
  return true;
}

// ---- draw state ----

uint8_t SetDrawBlendMode(uint8_t mode) {
  // AllocPrim copies the value into new commands, so a change affects what is queued afterwards.
  // The old value is returned for the caller to put back.
  uint8_t old = g_blend;
  g_blend = mode;
  return old;
}
uint8_t SetDrawFilter(uint8_t filter) {
  uint8_t old = g_filter;
  g_filter = filter;
  return old;
}
uint8_t GetDrawBlendMode() { return g_blend; }
uint8_t GetDrawFilter() { return g_filter; }
void SetDrawEffectIndex(uint16_t index) { g_effect = index; }
uint16_t GetDrawEffectIndex() { return g_effect; }

// ---- queueing ----

static void TexCoords(DxTexHandle texture, int32_t sx, int32_t sy, int32_t sw, int32_t sh, float* u0, float* v0, float* u1,
                      float* v1) {
  CDxTex* t = texture ? *texture : nullptr;
  if (!t || !t->desc.width || !t->desc.height) {
    *u0 = 0;
    *v0 = 0;
    *u1 = 1;
    *v1 = 1;
    return;
  }
  // The start edge is moved half a texel inwards and the end edge is not: sx 0 and sw 64 on a
  // texture 128 wide give u from 0.0039 to 0.5.
  float W = static_cast<float>(t->desc.width), H = static_cast<float>(t->desc.height);
  *u0 = (static_cast<float>(sx) + 0.5f) / W;
  *v0 = (static_cast<float>(sy) + 0.5f) / H;
  *u1 = static_cast<float>(sx + sw) / W;
  *v1 = static_cast<float>(sy + sh) / H;
}

int32_t DrawTexQuad(CDrawList* list, DxTexHandle texture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                    int32_t sy, int32_t sw, int32_t sh, uint32_t colour, uint32_t specular, int32_t bucket, int32_t) {
  PreparedQuad q{};
  q.texture = texture;
  float fx = static_cast<float>(x), fy = static_cast<float>(y), fw = static_cast<float>(w), fh = static_cast<float>(h);
  // Corners run top left, top right, bottom left, bottom right, matching the texture coordinates
  // in QueuePreparedQuad. With x 10, y 20, w 100 and h 50, xs is 10, 110, 10, 110 and ys is 20,
  // 20, 70, 70.
  const float xs[4] = {fx, fx + fw, fx, fx + fw}, ys[4] = {fy, fy, fy + fh, fy + fh};
  std::memcpy(q.x, xs, sizeof xs);
  std::memcpy(q.y, ys, sizeof ys);
  q.sx = sx;
  q.sy = sy;
  q.sw = sw;
  q.sh = sh;
  for (auto& c : q.colour) c = colour;
  q.specular = specular;
  q.bucket = bucket;
  QueuePreparedQuad(list, q);
  return 1;
}

int32_t QueuePreparedQuad(CDrawList* list, const PreparedQuad& q) {
  list = Or(list);
  CDrawCmd* c = AllocPrim(list, kCmdQuad2D);
  if (!c) return 0;
  float u0, v0, u1, v1;
  vrk::GpuTexture* tex = q.texture && *q.texture ? (*q.texture)->texture : nullptr;
  TexCoords(q.texture, q.sx, q.sy, q.sw, q.sh, &u0, &v0, &u1, &v1);
  // A handle can have a size in its description and still no GPU texture, so the coordinates are
  // set back to the full range here.
  if (!tex) {
    u0 = v0 = 0;
    u1 = v1 = 1;
  }
  const float us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) Fill2D(&c->quad2d.v[i], q.x[i], q.y[i], q.colour[i], q.specular, us[i], vs[i]);
  c->quad2d.s.texture = tex;
  CDrawList::Insert(list, q.bucket, c);
  return 1;
}

int32_t DrawColorQuad(CDrawList* list, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c0, uint32_t c1, uint32_t c2,
                      uint32_t c3, int32_t bucket, int32_t) {
  // The texture stays null from the zeroed struct, which makes this a plain quad. The colours
  // follow the corner order of DrawTexQuad.
  PreparedQuad q{};
  float fx = static_cast<float>(x), fy = static_cast<float>(y), fw = static_cast<float>(w), fh = static_cast<float>(h);
  const float xs[4] = {fx, fx + fw, fx, fx + fw}, ys[4] = {fy, fy, fy + fh, fy + fh};
  std::memcpy(q.x, xs, sizeof xs);
  std::memcpy(q.y, ys, sizeof ys);
  q.colour[0] = c0;
  q.colour[1] = c1;
  q.colour[2] = c2;
  q.colour[3] = c3;
  q.bucket = bucket;
  return QueuePreparedQuad(list, q);
}

int32_t DrawTexQuadClipped(DxTexHandle texture, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy,
                           int32_t sw, int32_t sh, uint32_t colour, int32_t bucket, const int32_t clip[4]) {
  int32_t l = x, t = y, r = x + w, b = y + h;
  // The clip is left, top, right, bottom. The source shrinks by as many texels as the target loses
  // pixels, so the picture must be drawn at one texel per pixel. With x 10, w and sw 100, sx 0 and
  // a clip from 30 to 90, sx becomes 20 and both widths 60.
  if (clip) {
    if (l < clip[0]) {
      sx += clip[0] - l;
      sw -= clip[0] - l;
      l = clip[0];
    }
    if (t < clip[1]) {
      sy += clip[1] - t;
      sh -= clip[1] - t;
      t = clip[1];
    }
    if (r > clip[2]) {
      sw -= r - clip[2];
      r = clip[2];
    }
    if (b > clip[3]) {
      sh -= b - clip[3];
      b = clip[3];
    }
  }
  // A quad wholly beyond the clip ends with a negative extent and is not queued, which still
  // counts as success.
  if (r - l < 0 || b - t < 0) return 1;
  DrawTexQuad(nullptr, texture, l, t, r - l, b - t, sx, sy, sw, sh, colour, 0, bucket, 1);
  return 1;
}

int32_t QueueLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t bucket, int32_t) {
  CDrawCmd* c = AllocPrim(&g_default_list, kCmdLine2D);
  if (!c) return 0;
  Fill2D(&c->line2d.v[0], static_cast<float>(x1), static_cast<float>(y1), colour, 0, 0, 0);
  Fill2D(&c->line2d.v[1], static_cast<float>(x2), static_cast<float>(y2), colour, 0, 0, 0);
  CDrawList::Insert(&g_default_list, bucket, c);
  return 1;
}

// Four lines outline a bar 7 pixels high. The default list needs at least 1026 buckets, or Insert
// drops them all.
void DrawProgressBarFrame(int32_t right, uint32_t colour) {
  QueueLine(139, 549, right, 549, colour, 1025, 0);
  QueueLine(right, 549, right, 556, colour, 1025, 0);
  QueueLine(right, 556, 139, 556, colour, 1025, 0);
  QueueLine(139, 556, 139, 549, colour, 1025, 0);
}

int32_t QueueAlphaTestState(CDrawList* list, int32_t enable, int32_t bucket) {
  list = Or(list);
  CDrawCmd* c = CDrawList::AllocBlock(list);
  if (!c) return 0;
  // AllocPrim cannot serve this kind, which has no primitive state. Because a bucket plays in
  // reverse, a state queued after a quad in the same bucket is reached before it.
  c->kind = kCmdRenderState;
  c->next = nullptr;
  c->state = {0, vrk::kRsAlphaTestEnable, static_cast<uint32_t>(enable)};
  CDrawList::Insert(list, bucket, c);
  return 1;
}

// The user pointer must stay valid until the callback has had its call with 0. If Insert drops the
// command, as for a bucket out of range, the callback is not called at all, though 1 is returned.
int32_t PrimList_AddCallback(DrawCallback fn, void* user, int32_t bucket) {
  CDrawCmd* c = CDrawList::AllocBlock(&g_default_list);
  if (!c) return 0;
  c->kind = kCmdCallback;
  c->next = nullptr;
  c->callback = {fn, user};
  CDrawList::Insert(&g_default_list, bucket, c);
  return 1;
}

int32_t QueueQuadCopy(CDrawList* list, const CDrawCmd* prepared, int32_t bucket) {
  list = Or(list);
  if (!prepared) return 0;
  CDrawCmd* c = AllocPrim(list, kCmdQuad2D);
  if (!c) return 0;
  // Just the vertices and the texture are copied; blend, filter and effect are the current ones.
  // The source must be a 2D quad, which is not checked.
  std::memcpy(c->quad2d.v, prepared->quad2d.v, sizeof c->quad2d.v);
  c->quad2d.s.texture = prepared->quad2d.s.texture;
  CDrawList::Insert(list, bucket, c);
  return 1;
}

int32_t QueueTransformedTexQuad(DxTexHandle texture, const float m[16], float w, float h, float px, float py,
                                const int32_t src[4], uint32_t colour, int32_t bucket) {
  PreparedQuad q{};
  q.texture = texture;
  // Corners are taken relative to the pivot px, py and then transformed as row vectors with z 0.
  // For a 100 by 100 quad with pivot 50, 50, a matrix scaling by 2 and moving by 320, 240 puts the
  // first corner at 220, 140 and the last at 420, 340.
  const float cx[4] = {-px, w - px, -px, w - px}, cy[4] = {-py, -py, h - py, h - py};
  for (int i = 0; i < 4; ++i) {
    float X = cx[i] * m[0] + cy[i] * m[4] + m[12];
    float Y = cx[i] * m[1] + cy[i] * m[5] + m[13];
    float W = cx[i] * m[3] + cy[i] * m[7] + m[15];
    // Keeps the division below defined for a corner whose W is exactly zero.
    if (W == 0.0f) W = 1.0f;
    q.x[i] = X / W;
    q.y[i] = Y / W;
  }
  if (src) {
    q.sx = src[0];
    q.sy = src[1];
    q.sw = src[2];
    q.sh = src[3];
  }
  for (auto& c : q.colour) c = colour;
  q.bucket = bucket;
  return QueuePreparedQuad(nullptr, q);
}

int32_t QueueScaledScreenQuad(DxTexHandle texture, int32_t x, uint32_t colour, int32_t bucket) {
  CDrawCmd* c = AllocPrim(&g_default_list, kCmdQuad2D);
  if (!c) return 0;
  // The quad takes the texture's real size, with its top edge at 0. Coordinates from 0 to 1 cover
  // the whole texture, without the half-texel shift of TexCoords.
  float w = static_cast<float>(GetDxTexRealWidth(texture)), h = static_cast<float>(GetDxTexRealHeight(texture));
  float fx = static_cast<float>(x);
  Fill2D(&c->quad2d.v[0], fx, 0, colour, 0, 0, 0);
  Fill2D(&c->quad2d.v[1], fx + w, 0, colour, 0, 1, 0);
  Fill2D(&c->quad2d.v[2], fx, h, colour, 0, 0, 1);
  Fill2D(&c->quad2d.v[3], fx + w, h, colour, 0, 1, 1);
  c->quad2d.s.texture = GetDxTexTexture(texture);
  CDrawList::Insert(&g_default_list, bucket, c);
  return 1;
}

// The command comes back unlinked: the caller fills in the vertices and calls Insert. It must not
// be kept past Reset, which lets the block be handed out again.
CDrawCmd* Alloc3DQuadBlock(CDrawList* list) { return AllocPrim(Or(list), kCmdQuad3D); }

int32_t Queue3DQuad(CDrawList* list, const DrawVertex3D v[4], vrk::GpuTexture* texture, int32_t bucket) {
  list = Or(list);
  CDrawCmd* c = AllocPrim(list, kCmdQuad3D);
  if (!c) return 0;
  std::memcpy(c->quad3d.v, v, sizeof c->quad3d.v);
  c->quad3d.s.texture = texture;
  CDrawList::Insert(list, bucket, c);
  return 1;
}

int32_t QueueProjectedQuad(CDrawList* list, const DrawVertex2D v[4], DxTexHandle texture, int32_t bucket) {
  list = Or(list);
  CDrawCmd* c = AllocPrim(list, kCmdQuad2D);
  if (!c) return 0;
  // The vertices are taken as they stand, colours and texture coordinates included.
  std::memcpy(c->quad2d.v, v, sizeof c->quad2d.v);
  c->quad2d.s.texture = texture && *texture ? (*texture)->texture : nullptr;
  CDrawList::Insert(list, bucket, c);
  return 1;
}

void ScaleListPositions(CDrawList* list, float sx, float sy) {
  // Null does not mean the default list here. Positions are changed in place, so a second call
  // before Reset scales them again; 3D commands keep theirs.
  if (list == nullptr) return;
  auto scale = [sx, sy](DrawVertex2D* v, int n) {
    for (int i = 0; i < n; ++i) {
      v[i].x *= sx;
      v[i].y *= sy;
    }
  };
  list->ForEachCommand([&](CDrawCmd* c) {
    switch (c->kind) {
      case kCmdQuad2D: scale(c->quad2d.v, 4); break;
      case kCmdTriangle2D: scale(c->tri2d.v, 3); break;
      case kCmdLine2D: scale(c->line2d.v, 2); break;
      default: break;
    }
  });
}

bool ListBounds2D(const CDrawList* list, float box[4]) {
  if (list == nullptr) return false;
  bool any = false, known = true;
  float b[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  auto take = [&](const DrawVertex2D* v, int n) {
    for (int i = 0; i < n; ++i) {
      // The first vertex seeds the box. Starting from the zeros instead would stretch it to the
      // origin, giving a quad from x 100 to 200 a left edge of 0.
      if (!any) {
        b[0] = b[2] = v[i].x;
        b[1] = b[3] = v[i].y;
        any = true;
      }
      b[0] = std::min(b[0], v[i].x);
      b[1] = std::min(b[1], v[i].y);
      b[2] = std::max(b[2], v[i].x);
      b[3] = std::max(b[3], v[i].y);
    }
  };
  list->ForEachCommand([&](const CDrawCmd* c) {
    switch (c->kind) {
      case kCmdQuad2D: take(c->quad2d.v, 4); break;
      case kCmdTriangle2D: take(c->tri2d.v, 3); break;
      case kCmdLine2D: take(c->line2d.v, 2); break;
      case kCmdQuad3D:
      case kCmdLine3D:
      // The screen extent of these kinds cannot be read from 2D vertices, so one of them makes the
      // whole answer false and leaves box untouched.
      case kCmdCallback: known = false; break;
      default: break;
    }
  });
  if (!any || !known) return false;
  std::copy(b, b + 4, box);
  return true;
}

uint32_t ScaleColorRgb(uint32_t colour, float factor) {
  if (factor == 1.0f) return colour;
  uint32_t out = colour & 0xFF000000u;
  for (int s = 0; s < 24; s += 8) {
    float v = static_cast<float>((colour >> s) & 255) * factor;
    // Clamped, then cut to a whole number: with factor 1.5 a channel of 128 becomes 192, and 200
    // would be 300 and stops at 255. Alpha was copied unchanged above.
    uint32_t b = v <= 0 ? 0u : v >= 255 ? 255u : static_cast<uint32_t>(v);
    out |= b << s;
  }
  return out;
}

uint32_t ModulateColor(uint32_t a, uint32_t b) {
  if (b == 0xFFFFFFFFu) return a;
  uint32_t out = 0;
  for (int s = 0; s < 32; s += 8) {
    // Alpha is multiplied as well, unlike in ScaleColorRgb. 128 by 128 gives 64.25, which is cut
    // to 64.
    float v = static_cast<float>((b >> s) & 255) / 255.0f * static_cast<float>((a >> s) & 255);
    uint32_t c = v <= 0 ? 0u : v >= 255 ? 255u : static_cast<uint32_t>(v);
    out |= c << s;
  }
  return out;
}

}  // namespace gfx
