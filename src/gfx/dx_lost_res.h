// Lost-device registry: every creator of a resource that does not survive a
// device reset (render-target textures, render-target and depth surfaces,
// model shader effects) registers a small element that drops the resource
// when the device is lost and rebuilds it afterwards. `ResetD3DDevice` runs
// all elements, in registration order, around the reset.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace gfx {

struct CDxTex;
struct DxSurfaceRecord;
using DxTexHandle = CDxTex**;

class DxLostRes_Element {
 public:
  DxLostRes_Element() = default;
  explicit DxLostRes_Element(void* target) : target_(target) {}
  virtual ~DxLostRes_Element() = default;
  void SetTarget(void* target) { target_ = target; }
  void* GetTarget() const { return target_; }
  virtual bool NeedsRestore() const { return false; }
  virtual int32_t GetKind() const { return 0; }
  virtual DxLostRes_Element* Clone() const { return nullptr; }
  virtual void OnLost() {}
  virtual void OnReset() {}
  virtual bool IsSame(const DxLostRes_Element& other) const {
    return GetKind() != 0 && GetKind() == other.GetKind() && target_ == other.target_;
  }

 protected:
  void* target_ = nullptr;
};

// Kind 1: a render-target texture behind a texture handle.
// The texture's pixels are kept from OnLost to OnReset, so a display change
// gives render targets (the stored screen copy among them) back with their
// contents.
class DxLostResEle_D3DTEX_ST : public DxLostRes_Element {
 public:
  explicit DxLostResEle_D3DTEX_ST(DxTexHandle handle) : DxLostRes_Element(handle) {}
  bool NeedsRestore() const override;
  int32_t GetKind() const override { return 1; }
  DxLostRes_Element* Clone() const override { return new DxLostResEle_D3DTEX_ST(static_cast<DxTexHandle>(target_)); }
  void OnLost() override;
  void OnReset() override;

 private:
  std::vector<uint32_t> saved_;
};

// Kind 2: a depth-stencil or render-target surface record.
class DxLostResEle_d3dSurface : public DxLostRes_Element {
 public:
  explicit DxLostResEle_d3dSurface(DxSurfaceRecord* record) : DxLostRes_Element(record) {}
  bool NeedsRestore() const override;
  int32_t GetKind() const override { return 2; }
  DxLostRes_Element* Clone() const override { return new DxLostResEle_d3dSurface(*this); }
  void OnLost() override;
  void OnReset() override;
};

// Kind 3: the holder of the model shader effect (a `vrk::GpuEffect*` cell).
class DxLostResEle_CFbxExpShaderEffect : public DxLostRes_Element {
 public:
  explicit DxLostResEle_CFbxExpShaderEffect(void* holder) : DxLostRes_Element(holder) {}
  bool NeedsRestore() const override { return true; }
  int32_t GetKind() const override { return 3; }
  DxLostRes_Element* Clone() const override { return new DxLostResEle_CFbxExpShaderEffect(*this); }
  void OnLost() override;
  void OnReset() override;
};

// The registry owns clones of what was added. Loader threads register
// textures while the game thread may walk the list, so it takes a lock
// (recursive: an element's OnReset may register nothing, but creation paths
// called from it must not deadlock).
class CDxLostResManager {
 public:
  void Add(const DxLostRes_Element& element);
  void Remove(const DxLostRes_Element& element);
  void OnLostAll();
  void OnResetAll();
  void Clear();
  size_t Count() const;
  ~CDxLostResManager() { Clear(); }

 private:
  mutable std::recursive_mutex mutex_;
  std::vector<DxLostRes_Element*> elements_;
};

CDxLostResManager& GetDxLostResManager();

}  // namespace gfx
