// Private to the device layer: GL handles and the program records shared by
// gl_device.cpp and gl_effect.cpp.
#pragma once

#include <epoxy/gl.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/gl_device.h"

namespace vrk {

class GpuEffect;

// Objects may outlive their device (a holder freed at exit): they then only
// drop their names, which died with the context.
struct DeviceShared {
  std::mutex mutex;
  bool alive = true;
  std::atomic<int32_t> live_default{0};
  std::vector<uint32_t> dead_textures, dead_renderbuffers, dead_buffers;
  void Queue(std::vector<uint32_t>& list, uint32_t name) {
    std::lock_guard<std::mutex> lock(mutex);
    if (alive && name) list.push_back(name);
  }
  bool Alive() {
    std::lock_guard<std::mutex> lock(mutex);
    return alive;
  }
};

// A linked program and where its built-in uniforms live.
struct GlProgram {
  GLuint program = 0;
  GLint target_size = -1, rhw = -1, wvp = -1, tex0 = -1, has_tex0 = -1;
  GLint alpha_ref = -1, alpha_func = -1, specular = -1, colour_op = -1, alpha_op = -1;
  // Its text, and its builds with the fixed stage's settings compiled in
  // (see ProgramVariant), each made when a draw first needs it (owned;
  // DeleteGlProgramVariants frees them). A variant's own list stays empty.
  std::string vertex_source, pixel_source;
  mutable std::vector<std::pair<uint32_t, GlProgram*>> variants;
};

// Shader text every program starts with; the pixel part expects the program
// to define `vec4 PixelMain()`, the vertex part `vec4 VertexMain()`.
extern const char* const kVertexPrelude;
extern const char* const kVertexDefaultMain;
extern const char* const kVertexEpilogue;
extern const char* const kPixelPrelude;
extern const char* const kPixelDefaultMain;
extern const char* const kPixelEpilogue;

// Compiles and links; false with the GL log in *errors.
bool BuildGlProgram(const std::string& vertex, const std::string& pixel, GlProgram* out, std::string* errors);
// What a draw's fixed states make of stage 0 and the alpha test, as one
// number: the program is built once per number that draws with it, with
// those settings as constants.
struct StageVariant {
  bool alpha_test = false;
  bool has_tex0 = false;
  uint32_t colour_op = 0;  // the texture stage operation numbers
  uint32_t alpha_op = 0;
  bool specular = false;
};
uint32_t StageVariantKey(const StageVariant& v);
// The program built for a key (the program itself if that does not build),
// and the release of a program's builds.
const GlProgram* ProgramVariant(const GlProgram* base, uint32_t key);
void DeleteGlProgramVariants(GlProgram* program, bool alive);

struct Device::Impl {
  void* window = nullptr;   // SDL_Window*
  void* context = nullptr;  // SDL_GLContext
  GLuint vao = 0;
  GLuint draw_fbo = 0, read_fbo = 0;
  GLuint up_buffer = 0;  // vertices of DrawPrimitiveUp
  GLuint samplers[2] = {0, 0};
  GlProgram fixed;
  const GlProgram* active = nullptr;  // an effect pass, or null for `fixed`
  GpuEffect* active_effect = nullptr;
  int32_t bound_width = 0, bound_height = 0;
};

}  // namespace vrk
