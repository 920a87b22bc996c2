// Public header of src/platform (namespace vrk).
// Effects: named techniques of one or more passes, each pass a GLSL program
// with a block of render states, and named parameters that callers set by
// handle before drawing.
//
// Effect files are text, read and written here:
//
//   vrkfx 1
//   param float4 fBlurTexel            (types: float float2 float3 float4 float4x4 texture;
//   param float4 vColours 8             an optional element count makes an array)
//   sampler tex_Base 2 3               (texture parameter, filter, address mode)
//   code common                        (GLSL until "endcode"; "common" goes before every pixel program)
//   ...
//   endcode
//   code ps_plain
//   vec4 PixelMain() { return vrk_Stage0(); }
//   endcode
//   technique TecPlain
//   pass ps=ps_plain [vs=vs_name]
//   state 27 1                         (render state number and value, set when the pass begins)
//
// Lines are separated by LF or CR LF; "#" starts a comment line outside code.
// A pixel program defines `vec4 PixelMain()`; a vertex program defines
// `vec4 VertexMain()` returning the clip position (vrk_TransformPosition()
// gives the built-in one; vrk_ClipFromGame() turns a clip position made with
// the game's row-vector matrices into GL's). Parameters become uniforms of
// the same name. Pixel programs read the vertex colours v_diffuse and
// v_specular, the coordinates v_uv, stage 0's texture vrk_tex0 and
// vrk_Stage0() (texture x diffuse + specular).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gl_device.h"

namespace vrk {

struct EffectParamSource {
  std::string type;
  std::string name;
  uint32_t count = 0;  // 0: not an array
};
struct EffectSamplerSource {
  std::string texture;
  uint32_t filter = kFilterLinear;
  uint32_t address = kAddressClamp;
};
struct EffectCodeSource {
  std::string name;
  std::string text;
};
struct EffectPassSource {
  std::string vertex;  // empty: the built-in vertex program
  std::string pixel;
  std::vector<std::pair<uint32_t, uint32_t>> states;
};
struct EffectTechniqueSource {
  std::string name;
  std::vector<EffectPassSource> passes;
};
struct EffectSource {
  std::vector<EffectParamSource> params;
  std::vector<EffectSamplerSource> samplers;
  std::vector<EffectCodeSource> code;
  std::vector<EffectTechniqueSource> techniques;
};

// Parses an effect file image; false with a message naming the line.
bool ParseEffectSource(const char* text, size_t size, EffectSource* out, std::string* error);
// The file image of a source (ParseEffectSource reads it back unchanged).
std::string WriteEffectSource(const EffectSource& source);
bool operator==(const EffectSource& a, const EffectSource& b);

struct GlProgram;

class GpuEffect final : public GpuObject {
 public:
  // Handles are 1-based; 0 means "not found".
  uint32_t GetParameterByName(const char* name) const;
  uint32_t GetTechniqueByName(const char* name) const;
  uint32_t TechniqueCount() const { return static_cast<uint32_t>(techniques_.size()); }
  GpuResult SetTechnique(uint32_t technique);
  // Whether some pass of the technique reads the parameter (both handles
  // 1-based). Values of a parameter no pass reads cannot change a picture:
  // draws that differ only there may be drawn as one. A drawless effect has
  // no programs and reads nothing.
  bool TechniqueReads(uint32_t technique, uint32_t param) const;
  // Raw bytes of a value parameter (at most its size is taken).
  GpuResult SetValue(uint32_t param, const void* data, uint32_t bytes);
  GpuResult SetTexture(uint32_t param, GpuTexture* texture);
  // Pass count of the current technique.
  GpuResult Begin(uint32_t* passes);
  GpuResult BeginPass(uint32_t pass);
  GpuResult CommitChanges();
  GpuResult EndPass();
  GpuResult End();
  // GL programs survive display changes; kept for the callers' protocol.
  void OnLostDevice() {}
  void OnResetDevice() {}

  // Called by the device before each draw of a pass.
  void ApplyToProgram(Device* device, const GlProgram* program);

 private:
  friend class Device;
  explicit GpuEffect(Device* device) : device_(device) {}
  ~GpuEffect() override;

  struct Param {
    std::string name;
    uint32_t type = 0;  // 1 float .. 4 float4, 16 float4x4, 100 texture
    uint32_t count = 1;
    std::vector<float> values;
    GpuTexture* texture = nullptr;
    uint32_t filter = kFilterLinear, address = kAddressClamp;
  };
  struct Pass {
    GlProgram* program = nullptr;
    std::vector<std::pair<uint32_t, uint32_t>> states;
    std::vector<int32_t> locations;  // per parameter
    // The same in each build of the program that has drawn.
    std::vector<std::pair<const GlProgram*, std::vector<int32_t>>> variant_locations;
  };
  struct Technique {
    std::string name;
    std::vector<Pass> passes;
  };
  Device* device_;
  std::shared_ptr<DeviceShared> shared_;
  std::vector<Param> params_;
  std::vector<Technique> techniques_;
  uint32_t technique_ = 0;  // 0-based index of the current one
  bool begun_ = false;
  int32_t pass_ = -1;
  uint32_t sampler_objects_[8] = {};
};

}  // namespace vrk
