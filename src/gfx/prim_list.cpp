/*
 * Gathers 2D and 3D primitives in one vertex and one index buffer and draws runs of equal state
 * with one call. ExecuteCommand passes drawing commands to Append, which compares their state with
 * the open batch, has FlushBatch draw it when they differ, and then copies the new vertices in.
 * Effect tags are recorded beforehand into frame buffers they share, and FlushBatch sends their
 * values to the effect. BeginBatches comes before the first command; a last FlushBatch is needed
 * for the final batch, and must precede ReleaseFrameDxEffTags, because batches know their tag only
 * by index.
 */
#include "gfx/prim_list.h"

#include <cstring>
#include <memory>

#include "core/game_file.h"
#include "gfx/dx_device.h"

namespace gfx {

namespace {

std::unique_ptr<CPrimList> g_prim;

struct BlendRow {
  uint32_t op, src, dest, src_alpha, dest_alpha;
};
// The row number is the blend mode, so the order is fixed. Row 1 mixes by source alpha: at 0.25 it
// takes a quarter of the source and three quarters of what is there. Row 2 keeps the destination
// whole and adds to it.
const BlendRow kBlendTable[kBlendModeCount] = {
    {vrk::kBlendOpAdd, vrk::kBlendOne, vrk::kBlendZero, vrk::kBlendOne, vrk::kBlendZero},
    {vrk::kBlendOpAdd, vrk::kBlendSrcAlpha, vrk::kBlendInvSrcAlpha, vrk::kBlendSrcAlpha, vrk::kBlendOne},
    {vrk::kBlendOpAdd, vrk::kBlendSrcAlpha, vrk::kBlendOne, vrk::kBlendSrcAlpha, vrk::kBlendOne},
    {vrk::kBlendOpRevSubtract, vrk::kBlendSrcAlpha, vrk::kBlendOne, vrk::kBlendSrcAlpha, vrk::kBlendOne},
    {vrk::kBlendOpAdd, vrk::kBlendInvDestColor, vrk::kBlendZero, vrk::kBlendSrcAlpha, vrk::kBlendOne},
    {vrk::kBlendOpAdd, vrk::kBlendOne, vrk::kBlendZero, vrk::kBlendOne, vrk::kBlendZero},
    {vrk::kBlendOpAdd, vrk::kBlendZero, vrk::kBlendOne, vrk::kBlendZero, vrk::kBlendInvSrcAlpha},
    {vrk::kBlendOpAdd, vrk::kBlendZero, vrk::kBlendOne, vrk::kBlendOne, vrk::kBlendZero},
    {vrk::kBlendOpAdd, vrk::kBlendZero, vrk::kBlendZero, vrk::kBlendZero, vrk::kBlendZero},
    // Into a layer: the colour by alpha, and the layer's own alpha gathers
    // what covers it ("over"), so the layer can be laid on later as it is.
    {vrk::kBlendOpAdd, vrk::kBlendSrcAlpha, vrk::kBlendInvSrcAlpha, vrk::kBlendOne, vrk::kBlendInvSrcAlpha},
    // A layer laid on: its colour already carries its alpha.
    {vrk::kBlendOpAdd, vrk::kBlendOne, vrk::kBlendInvSrcAlpha, vrk::kBlendSrcAlpha, vrk::kBlendOne},
};

void ApplyBlendRow(vrk::Device* d, const BlendRow& r) {
  d->SetRenderState(vrk::kRsBlendOp, r.op);
  d->SetRenderState(vrk::kRsSrcBlend, r.src);
  d->SetRenderState(vrk::kRsDestBlend, r.dest);
  d->SetRenderState(vrk::kRsSrcBlendAlpha, r.src_alpha);
  d->SetRenderState(vrk::kRsDestBlendAlpha, r.dest_alpha);
  // Without this switch the separate alpha factors set above would not count. The alpha operation
  // stays an addition even for the row that subtracts colour.
  d->SetRenderState(vrk::kRsSeparateAlphaBlendEnable, 1);
  d->SetRenderState(vrk::kRsAlphaBlendEnable, 1);
  d->SetRenderState(vrk::kRsBlendOpAlpha, vrk::kBlendOpAdd);
}

uint32_t FilterValue(int32_t filter) {
  switch (filter) {
    case 2: return vrk::kFilterLinear;
    case 3: return vrk::kFilterAnisotropic;
    case 4: return vrk::kFilterPyramidalQuad;
    case 5: return vrk::kFilterGaussianQuad;
    // Unlisted numbers mean point filtering. The value 15, which leaves the filter alone, is
    // caught by the callers first.
    default: return vrk::kFilterPoint;
  }
}

// ---- frame parameter buffers ----

struct ParamEntry {
  uint32_t kind;  // 0 value, 1 texture
  uint32_t element;
  uint32_t count;
  uint32_t bytes;
  // 0 when no parameter was looked up; FlushBatch passes over such entries.
  uint32_t handle;
  // Where the value starts in g_data. An offset rather than a pointer, like the tags' own
  // references to entries.
  uint32_t data_offset;
  // Holds a reference, given back by the tag's destructor.
  vrk::GpuTexture* texture;
};
constexpr uint32_t kEntryBufferBytes = 131072;
// The unit of the offsets that tags store, not the size of ParamEntry: entry 2 is stored as 48 and
// found again by dividing by 24. The entry buffer's limit thus comes to 5461 entries.
constexpr uint32_t kEntryBytes = 24;
constexpr uint32_t kDataBufferBytes = 200000;
// Lower than the buffer size, so a tag created just under the limit still has about 20,000 bytes
// for its values.
constexpr uint32_t kTagDataLimit = 180000;

std::vector<ParamEntry> g_entries;
std::vector<uint8_t> g_data(kDataBufferBytes);
uint32_t g_data_write = 0;
// Tag index 0 is a null entry and means drawing without an effect.
std::vector<CDxEffTag*> g_tags;
std::vector<DxEffectEntry*> g_effects;

// Gives back this slot's reference only; an effect shared with other slots lives until the last of
// them is deleted.
void DeleteEntry(DxEffectEntry* e) {
  if (!e) return;
  if (e->holder) {
    if (e->holder->effect) e->holder->effect->Release();
    delete e->holder;
  }
  delete e;
}

// Two tags that would set the same technique to the same values draw alike,
// so their quads can share one draw: every palette sprite makes a tag of
// its own, and a pool of sparks from one sheet would otherwise cost a draw
// each. Only the values the technique's programs read count: a sprite's
// tag records its world matrix, which the colour pass of a sprite already
// projected on the processor never reads. A tag's parameters are all
// recorded before the frame's commands run.
bool SameEffect(uint16_t a, uint16_t b) {
  if (a == b) return true;
  if (a == 0 || b == 0 || a >= g_tags.size() || b >= g_tags.size()) return false;
  const CDxEffTag* x = g_tags[a];
  const CDxEffTag* y = g_tags[b];
  // Holders belong to single slots, so tags from two slots do not match even when both slots share
  // one effect file.
  if (!x || !y || x->holder != y->holder || x->technique != y->technique || x->entries.size() != y->entries.size())
    return false;
  // Entries are compared in recording order: the same parameters set in another order count as
  // different.
  for (size_t i = 0; i < x->entries.size(); ++i) {
    const ParamEntry& p = g_entries[x->entries[i] / kEntryBytes];
    const ParamEntry& q = g_entries[y->entries[i] / kEntryBytes];
    if (p.kind != q.kind || p.handle != q.handle || p.bytes != q.bytes || p.count != q.count) return false;
    // A parameter the technique does not read may differ in value; its kind, handle and size have
    // already been found equal.
    if (x->holder != nullptr && x->holder->effect != nullptr && !x->holder->effect->TechniqueReads(x->technique, p.handle)) continue;
    if (p.kind == 0 ? std::memcmp(&g_data[p.data_offset], &g_data[q.data_offset], p.bytes) != 0 : p.texture != q.texture)
      return false;
  }
  return true;
}

}  // namespace

CPrimList* GetPrimList() { return g_prim.get(); }

bool CreatePrimList() {
  if (g_prim) return true;
  g_prim = std::make_unique<CPrimList>();
  // Slot 0 is filled with an entry that has no effect, so that number can stand for none. The
  // table outlives the list, hence the test for an earlier fill.
  if (g_effects.empty()) {
    g_effects.reserve(32);
    auto* none = new DxEffectEntry;
    none->holder = new DxEffectHolder;
    g_effects.push_back(none);
  }
  return g_prim->CreateBuffers();
}

void DeletePrimList() { g_prim.reset(); }

CPrimList::~CPrimList() { ReleaseBuffers(); }

bool CPrimList::CreateBuffers() {
  vrk::Device* d = GetD3DDevice();
  if (!d) return false;
  // Lets the function be called again on a list that already has buffers, without leaking them.
  ReleaseBuffers();
  if (d->CreateVertexBuffer(kVertexBufferBytes, &vb_) != vrk::kGpuOk) return false;
  if (d->CreateIndexBuffer(kIndexBufferBytes, &ib_) != vrk::kGpuOk) {
    // Gives up the vertex buffer too, so the list has either both buffers or neither.
    vb_->Release();
    vb_ = nullptr;
    return false;
  }
  vb_start_ = vb_write_ = ib_start_ = ib_write_ = 0;
  batch_prims_ = batch_indices_ = batch_vertices_ = 0;
  return true;
}

void CPrimList::ReleaseBuffers() {
  vrk::Device* d = GetD3DDevice();
  if (d) {
    // Unbinds the buffers first, so the device is not left pointing at released ones.
    d->SetStreamSource(nullptr, 0, 0);
    d->SetIndices(nullptr);
  }
  if (vb_) vb_->Release();
  if (ib_) ib_->Release();
  vb_ = ib_ = nullptr;
}

void CPrimList::BeginBatches() {
  // A batch still open at this point is dropped, not drawn; call FlushBatch first to keep it.
  batch_prims_ = batch_indices_ = batch_vertices_ = 0;
  vb_start_ = vb_write_;
  ib_start_ = ib_write_;
  pending_ = PrimBatchState{};
  // Values no drawing command uses, so the first Append finds a difference and the first batch
  // sends its blend and filter.
  pending_.primitive = 0x7fffffff;
  pending_.blend = 0xFF;
  pending_.filter = 0xFF;
  vrk::Device* d = GetD3DDevice();
  vrk::GpuSurface* rt = nullptr;
  if (d && d->GetRenderTarget(0, &rt) == vrk::kGpuOk) {
    pending_.target_found = rt;
    // The pointer serves for comparison only and must not be dereferenced later.
    rt->Release();  // kept without a reference
  }
  cache_ = pending_;
  candidate_ = pending_;
  if (d) d->SetTexture(0, nullptr);
}

// Sends only the fields that differ from cache_, the state last handed to the device, unless force
// is set.
void CPrimList::ApplyState(const PrimBatchState& s, bool force) {
  vrk::Device* d = GetD3DDevice();
  bool applied = false;
  if (force || s.fvf != cache_.fvf) {
    d->SetFvf(s.fvf);
    applied = true;
  }
  if (force || s.blend != cache_.blend) {
    // Mode 0 and modes outside the table leave the device's blending as it was.
    if (s.blend >= 1 && s.blend < kBlendModeCount) ApplyBlendRow(d, kBlendTable[s.blend]);
    applied = true;
  }
  if (force || s.filter != cache_.filter) {
    if (s.filter != 15) {
      d->SetSamplerState(0, vrk::kSampMinFilter, FilterValue(s.filter));
      d->SetSamplerState(0, vrk::kSampMagFilter, FilterValue(s.filter));
    }
    applied = true;
  }
  if (force || s.texture != cache_.texture) {
    d->SetTexture(0, s.texture);
    applied = true;
  }
  if (applied) {
    // Any change closes and reopens the scene, so this must run between BeginScene and EndScene.
    d->EndScene();
    d->BeginScene();
  }
}

// Draws the open batch with pending_ and then makes candidate_ the new pending state, so the
// caller has to fill candidate_ first.
void CPrimList::FlushBatch() {
  vrk::Device* d = GetD3DDevice();
  if (!d || !vb_ || !ib_) return;
  // A stride of 0 means that no batch has been opened, so there is no state or stream to set.
  if (batch_stride_ != 0) {
    ApplyState(pending_, false);
    d->SetStreamSource(vb_, vb_start_, batch_stride_);
    d->SetIndices(ib_);
  }
  CDxEffTag* tag = GetFrameDxEffTag(pending_.effect);
  if (pending_.effect != 0 && tag) {
    vrk::GpuEffect* fx = tag->holder ? tag->holder->effect : nullptr;
    for (uint32_t off : tag->entries) {
      const ParamEntry& e = g_entries[off / kEntryBytes];
      // Values are set once per batch, from the tag that opened it; SameEffect has made sure that
      // later tags would give the technique the same ones.
      if (!fx || e.handle == 0) continue;
      if (e.kind == 0) fx->SetValue(e.handle, &g_data[e.data_offset], e.bytes);
      else fx->SetTexture(e.handle, e.texture);
    }
    if (batch_prims_ && fx) {
      fx->SetTechnique(tag->technique);
      uint32_t passes = 0;
      if (fx->Begin(&passes) != vrk::kGpuOk) passes = 0;
      tag->holder->passes = passes;
      fx->CommitChanges();
      for (uint32_t i = 0; i < passes; ++i) {
        if (fx->BeginPass(i) != vrk::kGpuOk) continue;
        // ib_start_ counts bytes and the call wants 16-bit indices: byte 120 is index 60. The
        // vertex offset already sits in SetStreamSource, which is why the base vertex is 0.
        d->DrawIndexedPrimitive(pending_.primitive, 0, 0, batch_vertices_, ib_start_ / 2, batch_prims_);
        fx->EndPass();
      }
      fx->End();
    } else if (!batch_prims_) {
      pending_.effect = 0;
    }
  } else if (batch_prims_) {
    d->DrawIndexedPrimitive(pending_.primitive, 0, 0, batch_vertices_, ib_start_ / 2, batch_prims_);
  }
  // cache_ must take the state just drawn before pending_ is overwritten, or the next comparison
  // would find no change.
  cache_ = pending_;
  vb_start_ = vb_write_;
  ib_start_ = ib_write_;
  batch_prims_ = batch_indices_ = batch_vertices_ = 0;
  pending_ = candidate_;
  batch_stride_ = pending_.stride;
}

void CPrimList::Append(const void* vertices, uint32_t count, uint32_t fvf, uint32_t primitive, uint32_t stride,
                       const DrawPrimState& s, uint32_t prims, bool quad) {
  candidate_ = PrimBatchState{};
  candidate_.primitive = primitive;
  candidate_.fvf = fvf;
  candidate_.stride = stride;
  candidate_.texture = s.texture;
  candidate_.blend = s.blend;
  candidate_.filter = s.filter;
  candidate_.effect = s.effect;
  candidate_.state = s.state;
  candidate_.target_found = pending_.target_found;
  uint32_t index_count = quad ? 6 : (primitive == vrk::kPrimLineList ? 2 : 3);
  bool flush = false;
  // Keeps room for ten vertices where a call adds four at most. Going back to 0 forces a flush,
  // since a batch has to lie in one unbroken stretch; vb_start_ still points at the old stretch
  // while it is drawn.
  if (vb_write_ + 10 * stride >= CPrimList::kVertexBufferBytes) {
    vb_write_ = 0;
    flush = true;
  }
  // 12 bytes are the six 16-bit indices of a quad, the largest case.
  if (ib_write_ + 12 >= CPrimList::kIndexBufferBytes) {
    ib_write_ = 0;
    flush = true;
  }
  if (!flush)
    flush = batch_stride_ != stride || pending_.texture != s.texture || pending_.blend != s.blend ||
            pending_.filter != s.filter || !SameEffect(pending_.effect, s.effect) || pending_.state != s.state ||
            pending_.fvf != fvf || pending_.primitive != primitive;
  // Has to come before the locks: a discard at offset 0 gives up the old contents, so the waiting
  // batch must be drawn by then.
  if (flush) FlushBatch();
  void* p = nullptr;
  uint32_t bytes = stride * count;
  // No-overwrite promises that data already handed to a draw stays untouched, which holds because
  // writing only moves forward; at offset 0, discard asks for fresh storage. When the lock fails
  // the primitive is left out and the counts stay as they were.
  if (vb_->Lock(vb_write_, bytes, &p, vb_write_ == 0 ? vrk::kLockDiscard : vrk::kLockNoOverwrite) != vrk::kGpuOk) return;
  std::memcpy(p, vertices, bytes);
  vb_->Unlock();
  uint16_t idx[6];
  // Indices count from the start of the batch and have 16 bits, so one batch can address 65,536
  // vertices.
  uint16_t a = static_cast<uint16_t>(batch_vertices_);
  if (quad) {
    // With a = 4 this gives 4 5 6 and 7 6 5: two triangles with the same winding that share the
    // edge 5-6, for corners stored row by row.
    const uint16_t q[6] = {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 2), static_cast<uint16_t>(a + 3),
                           static_cast<uint16_t>(a + 2), static_cast<uint16_t>(a + 1)};
    std::memcpy(idx, q, sizeof q);
  } else {
    for (uint32_t i = 0; i < index_count; ++i) idx[i] = static_cast<uint16_t>(a + i);
  }
  if (ib_->Lock(ib_write_, index_count * 2, &p, ib_write_ == 0 ? vrk::kLockDiscard : vrk::kLockNoOverwrite) ==
      vrk::kGpuOk) {
    std::memcpy(p, idx, index_count * 2);
    ib_->Unlock();
  }
  batch_vertices_ += count;
  batch_indices_ += index_count;
  batch_prims_ += prims;
  vb_write_ += bytes;
  ib_write_ += index_count * 2;
}

void CPrimList::ExecuteCommand(CDrawCmd* c) {
  vrk::Device* d = GetD3DDevice();
  if (!c || !d || !vb_ || !ib_) return;
  // The strides passed below follow from these formats: 16 + 4 + 4 + 8 = 32 bytes in 2D and 12 + 4
  // + 4 + 8 = 28 in 3D. They have to change together.
  constexpr uint32_t kFvf2D = vrk::kFvfXyzRhw | vrk::kFvfDiffuse | vrk::kFvfSpecular | vrk::kFvfTex1;
  constexpr uint32_t kFvf3D = vrk::kFvfXyz | vrk::kFvfDiffuse | vrk::kFvfSpecular | vrk::kFvfTex1;
  switch (c->kind) {
    case kCmdQuad2D:
      Append(c->quad2d.v, 4, kFvf2D, vrk::kPrimTriangleList, 32, c->quad2d.s, 2, true);
      return;
    case kCmdQuad3D:
      Append(c->quad3d.v, 4, kFvf3D, vrk::kPrimTriangleList, 28, c->quad3d.s, 2, true);
      return;
    case kCmdTriangle2D:
      Append(c->tri2d.v, 3, kFvf2D, vrk::kPrimTriangleList, 32, c->tri2d.s, 1, false);
      return;
    case kCmdLine2D:
      Append(c->line2d.v, 2, kFvf2D, vrk::kPrimLineList, 32, c->line2d.s, 1, false);
      return;
    case kCmdLine3D:
      Append(c->line3d.v, 2, kFvf3D, vrk::kPrimLineList, 28, c->line3d.s, 1, false);
      return;
    case kCmdStageState:
    case kCmdSamplerState:
    case kCmdRenderState:
    case kCmdTransform:
    case kCmdCallback:
      break;
    default:
      return;
  }
  // State changes and callbacks end the batch; the next drawing command
  // applies all its states again.
  candidate_ = PrimBatchState{};
  // Must precede the change below, or primitives already gathered would be drawn with the new
  // setting.
  FlushBatch();
  switch (c->kind) {
    case kCmdStageState: d->SetTextureStageState(c->state.index, c->state.type, c->state.value); break;
    case kCmdSamplerState: d->SetSamplerState(c->state.index, c->state.type, c->state.value); break;
    case kCmdRenderState: d->SetRenderState(c->state.type, c->state.value); break;
    case kCmdTransform: d->SetTransform(c->transform.type, c->transform.m); break;
    case kCmdCallback:
      // An odd result asks for vertex format, filter and texture to be put back to a base state,
      // as the next batch sends only what differs from a blank one. After an even result the
      // device stays as the callback left it.
      if (c->callback.fn && (c->callback.fn(1, c->callback.user) & 1)) {
        d->SetFvf(0);
        d->SetSamplerState(0, vrk::kSampMinFilter, vrk::kFilterPoint);
        d->SetSamplerState(0, vrk::kSampMagFilter, vrk::kFilterPoint);
        d->SetTexture(0, nullptr);
        cache_ = pending_;
      }
      break;
    default: break;
  }
}

// ---- device-level helpers ----

void SetDeviceBlendMode(int32_t mode) {
  vrk::Device* d = GetD3DDevice();
  if (!d) return;
  // Modes outside the table use row 0, unlike in ApplyState, where they change nothing. The device
  // is set directly and the list's cache_ is not told.
  ApplyBlendRow(d, kBlendTable[(mode >= 1 && mode < kBlendModeCount) ? mode : 0]);
}

void SetDeviceFilter(int32_t filter) {
  vrk::Device* d = GetD3DDevice();
  if (!d || filter == 15) return;
  d->SetSamplerState(0, vrk::kSampMinFilter, FilterValue(filter));
  d->SetSamplerState(0, vrk::kSampMagFilter, FilterValue(filter));
}

void SetDeviceLinearFilter() { SetDeviceFilter(2); }

void UnbindDeviceShaders() {
  vrk::Device* d = GetD3DDevice();
  if (d) d->UnbindShaders();
}

void DrawLine3DNow(const DrawVertex3D line[2], uint8_t blend) {
  vrk::Device* d = GetD3DDevice();
  if (!d) return;
  // Draws at once, past the batches: primitives still waiting in the list appear after this line.
  d->SetTexture(0, nullptr);
  SetDeviceBlendMode(blend);
  d->SetFvf(vrk::kFvfXyz | vrk::kFvfDiffuse | vrk::kFvfSpecular | vrk::kFvfTex1);
  d->DrawPrimitiveUp(vrk::kPrimLineList, 1, line, sizeof(DrawVertex3D));
}

// ---- effects ----

int32_t LoadDxEffect(const char* file, int32_t slot, const char* technique) {
  // Only a bad slot gives -1. When the file cannot be read or compiled, the slot number still
  // comes back and the entry simply has no effect.
  if (slot < 0 || slot > 4096) return -1;
  auto* e = new DxEffectEntry;
  e->slot = slot;
  e->holder = new DxEffectHolder;
  if (technique) {
    std::string name = file ? file : "";
    DxEffectEntry* shared = nullptr;
    // A file already loaded in another slot is not compiled again; the slots share the effect and
    // differ in holder and technique.
    for (auto* other : g_effects)
      if (other && other->holder && other->holder->effect && other->file_name == name) {
        shared = other;
        break;
      }
    if (shared) {
      e->holder->effect = shared->holder->effect;
      e->holder->effect->AddRef();
    } else if (vrk::Device* d = GetD3DDevice()) {
      std::vector<uint8_t> bytes;
      std::string errors;
      // Effect files come through the game-file layer like every other read.
      if (core::ReadGameFileWhole(file, &bytes)) {
        vrk::GpuEffect* fx = nullptr;
        if (d->CreateEffect(reinterpret_cast<const char*>(bytes.data()), bytes.size(), &fx, &errors) == vrk::kGpuOk)
          e->holder->effect = fx;
        else
          std::fprintf(stderr, "effect %s: %s\n", name.c_str(), errors.c_str());
      }
    }
    if (e->holder->effect) {
      e->technique = e->holder->effect->GetTechniqueByName(technique);
      e->technique_name = technique;
      e->file_name = name;
    }
  }
  if (g_effects.size() < static_cast<size_t>(slot) + 1) g_effects.resize(static_cast<size_t>(slot) + 1, nullptr);
  // The old entry goes only after the new one is complete: reloading a slot from the same file
  // shares the old entry's effect, and the added reference keeps it alive through this delete.
  DeleteEntry(g_effects[static_cast<size_t>(slot)]);
  g_effects[static_cast<size_t>(slot)] = e;
  return slot;
}

const DxEffectEntry* GetDxEffectEntry(int32_t slot) {
  return (slot >= 0 && static_cast<size_t>(slot) < g_effects.size()) ? g_effects[static_cast<size_t>(slot)] : nullptr;
}
size_t GetDxEffectSlotCount() { return g_effects.size(); }
size_t CountLoadedDxEffectFiles() {
  // Counts distinct effects, so slots that share a file add one between them.
  std::vector<vrk::GpuEffect*> seen;
  for (auto* e : g_effects)
    if (e && e->holder && e->holder->effect) {
      bool found = false;
      for (auto* s : seen) found = found || s == e->holder->effect;
      if (!found) seen.push_back(e->holder->effect);
    }
  return seen.size();
}

CDxEffTag::~CDxEffTag() {
  // Reads g_entries, so tags have to be destroyed before that list is cleared.
  for (uint32_t off : entries) {
    ParamEntry& e = g_entries[off / kEntryBytes];
    if (e.kind == 1 && e.texture) e.texture->Release();
    e.texture = nullptr;
  }
  entries.clear();
}

CDxEffTag* CDxEffTag::Create(int32_t slot) {
  const DxEffectEntry* e = GetDxEffectEntry(slot);
  if (slot == 0 || !e || !e->technique || !e->holder) return nullptr;
  auto* tag = new CDxEffTag;
  // Borrowed from the slot, not owned: the slot's entry must outlive the tag.
  tag->holder = e->holder;
  tag->technique = e->technique;
  tag->entries.reserve(4);
  return tag;
}

CDxEffTag* CDxEffTag::CreateByName(const char* technique) {
  if (g_data_write > kTagDataLimit || !technique) {
    // Pushing null sets the draw effect back to none, so later primitives do not go on using the
    // previous tag. The same happens below when no slot has the technique.
    PushDxEffTag(nullptr);
    return nullptr;
  }
  CDxEffTag* tag = nullptr;
  for (size_t i = 1; i < g_effects.size(); ++i)
    if (g_effects[i] && g_effects[i]->technique_name == technique) {
      tag = Create(static_cast<int32_t>(i));
      break;
    }
  PushDxEffTag(tag);
  return tag;
}

bool CDxEffTag::Record(uint32_t kind, uint32_t element, uint32_t count, uint32_t bytes, const char* name, const void* data,
                       vrk::GpuTexture* texture) {
  // Both frame buffers are bounded: a full buffer records nothing more.
  if ((g_entries.size() + 1) * kEntryBytes > kEntryBufferBytes) return false;
  // Written as a subtraction because g_data_write never exceeds the buffer size, while adding a
  // huge byte count could wrap.
  if (bytes > kDataBufferBytes - g_data_write) return false;
  ParamEntry e{kind, element, count, bytes, 0, g_data_write, nullptr};
  if (holder && holder->effect && name) e.handle = holder->effect->GetParameterByName(name);
  // The value is copied now, so the caller may change or free its own array before the batch is
  // drawn.
  if (kind == 0 && data) std::memcpy(&g_data[g_data_write], data, bytes);
  // Texture entries also use up their 4 bytes, although nothing is written there.
  g_data_write += bytes;
  if (kind == 1 && texture) {
    // Keeps the texture alive until the tag is destroyed, even if its owner lets go of it earlier
    // in the frame.
    texture->AddRef();
    e.texture = texture;
  }
  entries.push_back(static_cast<uint32_t>(g_entries.size() * kEntryBytes));
  g_entries.push_back(e);
  return true;
}

void CDxEffTag::SetFloatArray(const char* name, const float* values, uint32_t n) {
  // Limits n to 50,000 before 4 * n is formed, so the byte count cannot wrap.
  if (!values || n > kDataBufferBytes / 4) return;
  Record(0, 4, n, 4 * n, name, values, nullptr);
}

void CDxEffTag::SetMatrix(const char* name, const float m[16]) {
  if (m) Record(0, 64, 1, 64, name, m, nullptr);
}

void CDxEffTag::SetTexture(const char* name, CDxTex* texture) {
  if (!texture) return;
  Record(1, 4, 1, 4, name, nullptr, texture->texture);
}

void PushDxEffTag(CDxEffTag* tag) {
  if (!tag) {
    SetDrawEffectIndex(0);
    return;
  }
  // The null at index 0 makes the first real tag number 1. The new index becomes the current draw
  // effect for what is drawn next.
  if (g_tags.empty()) g_tags.push_back(nullptr);
  if (g_tags.size() >= 0xFFFF) {
    delete tag;
    SetDrawEffectIndex(0);
    return;
  }
  g_tags.push_back(tag);
  SetDrawEffectIndex(static_cast<uint16_t>(g_tags.size() - 1));
}

CDxEffTag* GetFrameDxEffTag(uint16_t index) { return index < g_tags.size() ? g_tags[index] : nullptr; }

void ReleaseFrameDxEffTags() {
  // The order matters: tag destructors still look into g_entries to release their textures.
  // Resetting the draw index afterwards keeps new primitives from naming a tag that is gone.
  for (auto* t : g_tags) delete t;
  g_tags.clear();
  g_entries.clear();
  SetDrawEffectIndex(0);
  g_data_write = 0;
}

void ReleaseAllDxEffects() {
  // Tags first, because they point at holders that DeleteEntry frees.
  ReleaseFrameDxEffTags();
  for (auto* e : g_effects) DeleteEntry(e);
  g_effects.clear();
}

void DxEffects_OnLostDevice() {
  // Goes by slot, so an effect shared by three slots is told three times.
  for (auto* e : g_effects)
    if (e && e->holder && e->holder->effect) e->holder->effect->OnLostDevice();
}

void DxEffects_OnResetDevice() {
  for (auto* e : g_effects)
    if (e && e->holder && e->holder->effect) e->holder->effect->OnResetDevice();
}

void DxEffTags_OnResetDevice() {
  for (auto* t : g_tags)
    if (t && t->holder && t->holder->effect) t->holder->effect->OnResetDevice();
}

uint32_t GetFrameDxEffDataBytes() { return g_data_write; }

}  // namespace gfx
