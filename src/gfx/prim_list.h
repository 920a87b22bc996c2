// Public header of src/gfx (namespace gfx).
// The batch renderer and effect tags.
//
// `CPrimList` executes a draw list's commands on the device: it copies the
// vertices of consecutive commands into one dynamic vertex buffer and one
// 16-bit index buffer and issues one indexed draw per run of commands that
// share vertex layout, primitive, texture, blend, filter and effect tag
// (or tags that record the same parameters),
// applying only the device states that changed.
//
// Effect tags run quads through a loaded technique: create a tag
// (`CDxEffTag::CreateByName`), record parameters into it, and the quads
// queued while it is current are drawn through its passes. Tags and their
// parameters live for one frame (`ReleaseFrameDxEffTags`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/draw_list.h"
#include "platform/gl_effect.h"

namespace gfx {

struct PrimBatchState {
  uint32_t primitive = 0;
  uint32_t fvf = 0;
  uint32_t stride = 0;
  vrk::GpuTexture* texture = nullptr;
  uint8_t blend = 0;
  uint8_t filter = 0;
  uint16_t effect = 0;
  uint16_t state = 0;
  vrk::GpuSurface* target_found = nullptr;
  vrk::GpuSurface* target_set = nullptr;
};

class CPrimList {
 public:
  static constexpr uint32_t kVertexBufferBytes = 704000;
  static constexpr uint32_t kIndexBufferBytes = 73726;

  virtual ~CPrimList();
  bool CreateBuffers();
  void ReleaseBuffers();
  bool HasBuffers() const { return vb_ != nullptr; }

  void BeginBatches();
  void ExecuteCommand(CDrawCmd* command);
  void FlushBatch();

  // Where the next vertices go (tests follow buffer wrapping with it).
  uint32_t VertexWriteOffset() const { return vb_write_; }
  void SetVertexWriteOffsetForTests(uint32_t offset) { vb_write_ = vb_start_ = offset; }

 private:
  void Append(const void* vertices, uint32_t count, uint32_t fvf, uint32_t primitive, uint32_t stride,
              const DrawPrimState& s, uint32_t prims, bool quad);
  void ApplyState(const PrimBatchState& s, bool force);

  vrk::GpuBuffer* vb_ = nullptr;
  vrk::GpuBuffer* ib_ = nullptr;
  uint32_t vb_start_ = 0, vb_write_ = 0, ib_start_ = 0, ib_write_ = 0;
  uint32_t batch_prims_ = 0, batch_indices_ = 0, batch_vertices_ = 0;
  uint32_t batch_stride_ = 88;
  PrimBatchState pending_, candidate_, cache_;
};

CPrimList* GetPrimList();
bool CreatePrimList();
void DeletePrimList();

// Device-level helpers used around rendering.
void SetDeviceBlendMode(int32_t mode);
void SetDeviceFilter(int32_t filter);
void SetDeviceLinearFilter();
void UnbindDeviceShaders();
void DrawLine3DNow(const DrawVertex3D line[2], uint8_t blend);

// ---- effects ----

struct DxEffectHolder {
  vrk::GpuEffect* effect = nullptr;
  uint32_t passes = 0;
  uint32_t pass = 0;
};

struct DxEffectEntry {
  int32_t slot = 0;
  DxEffectHolder* holder = nullptr;
  uint32_t technique = 0;
  std::string technique_name;
  std::string file_name;
};

int32_t LoadDxEffect(const char* file, int32_t slot, const char* technique);
inline int32_t LoadDxEffectTechnique(const char* file, int32_t slot, const char* technique) {
  return LoadDxEffect(file, slot, technique);
}
const DxEffectEntry* GetDxEffectEntry(int32_t slot);
size_t GetDxEffectSlotCount();
size_t CountLoadedDxEffectFiles();

class CDxEffTag {
 public:
  virtual ~CDxEffTag();
  static CDxEffTag* Create(int32_t slot);
  static CDxEffTag* CreateByName(const char* technique);
  void SetFloatArray(const char* name, const float* values, uint32_t n);
  void SetMatrix(const char* name, const float m[16]);
  void SetTexture(const char* name, CDxTex* texture);

  DxEffectHolder* holder = nullptr;
  uint32_t technique = 0;
  std::vector<uint32_t> entries;  // offsets into the frame's entry buffer

 private:
  bool Record(uint32_t kind, uint32_t element, uint32_t count, uint32_t bytes, const char* name, const void* data,
              vrk::GpuTexture* texture);
};

void PushDxEffTag(CDxEffTag* tag);
// The tag of a frame index, or null.
CDxEffTag* GetFrameDxEffTag(uint16_t index);
void ReleaseFrameDxEffTags();
void ReleaseAllDxEffects();
void DxEffects_OnLostDevice();
void DxEffects_OnResetDevice();
void DxEffTags_OnResetDevice();
// Bytes of parameter data recorded this frame.
uint32_t GetFrameDxEffDataBytes();

}  // namespace gfx
