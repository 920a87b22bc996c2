// The device on OpenGL 3.3 core through libepoxy; the context comes from SDL2.
//
// Headless runs: SDL's "offscreen" video driver gives an EGL pbuffer context
// on Mesa (llvmpipe), and a hidden window there accepts a 3.3 core context,
// so tests and headless runs draw through exactly this code.
//
// Every colour target, the back buffer included, is a GL texture drawn
// through one framebuffer object with rows top-down; Present blits the back
// buffer to the window upside down, which is the only place the two row
// orders meet.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/gl_effect.h"
#include "platform/gl_internal.h"

namespace vrk {

namespace {

// How one pixel format is stored and uploaded. The swizzle is what a shader reads for red, green,
// blue and alpha, so formats without alpha can read as opaque whatever their spare bits hold.
struct GlFormat {
  GLint internal;
  GLenum format;
  GLenum type;
  GLint swizzle[4];
};

// Returns false for a format with no entry and leaves *f alone. CreateTexture refuses such
// formats, which is why TextureName and ReadBackTexels can ignore the result.
bool GlFormatOf(uint32_t format, GlFormat* f) {
  const GLint rgba[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
  const GLint rgb1[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
  switch (format) {
    case kFmtA8R8G8B8:
      *f = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {rgba[0], rgba[1], rgba[2], rgba[3]}};
      return true;
    case kFmtX8R8G8B8:
      *f = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {rgb1[0], rgb1[1], rgb1[2], rgb1[3]}};
      return true;
    case kFmtR8G8B8:
      *f = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, {rgb1[0], rgb1[1], rgb1[2], rgb1[3]}};
      return true;
    case kFmtR5G6B5:
      *f = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {rgb1[0], rgb1[1], rgb1[2], rgb1[3]}};
      return true;
    case kFmtX1R5G5B5:
      *f = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {rgb1[0], rgb1[1], rgb1[2], rgb1[3]}};
      return true;
    case kFmtA1R5G5B5:
      *f = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {rgba[0], rgba[1], rgba[2], rgba[3]}};
      return true;
    case kFmtA4R4G4B4:
      *f = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {rgba[0], rgba[1], rgba[2], rgba[3]}};
      return true;
    // The single byte is stored in the red channel. The swizzle turns a texel of 128 into colour
    // (0, 0, 0) with alpha 128/255.
    case kFmtA8:
      *f = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}};
      return true;
    default:
      return false;
  }
}

// Factors without a match here become GL_ONE.
GLenum GlBlend(uint32_t b) {
  switch (b) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_DST_ALPHA;
    case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
  }
}

// Unknown operations, zero included, fall back to plain addition.
GLenum GlBlendOp(uint32_t op) {
  switch (op) {
    case kBlendOpSubtract: return GL_FUNC_SUBTRACT;
    case kBlendOpRevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case kBlendOpMin: return GL_MIN;
    case kBlendOpMax: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// The default covers kCmpAlways as well as unknown values, so a bad value lets pixels pass and
// does not hide them.
GLenum GlCmp(uint32_t c) {
  switch (c) {
    case kCmpNever: return GL_NEVER;
    case kCmpLess: return GL_LESS;
    case kCmpEqual: return GL_EQUAL;
    case kCmpLessEqual: return GL_LEQUAL;
    case kCmpGreater: return GL_GREATER;
    case kCmpNotEqual: return GL_NOTEQUAL;
    case kCmpGreaterEqual: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// Filters other than point and none become linear. No mipmap filter is ever chosen, since textures
// here have a single level.
GLint GlFilter(uint32_t f) { return (f == kFilterPoint || f == kFilterNone) ? GL_NEAREST : GL_LINEAR; }

GLint GlAddress(uint32_t a) {
  switch (a) {
    case kAddressWrap: return GL_REPEAT;
    case kAddressMirror: return GL_MIRRORED_REPEAT;
    case kAddressBorder: return GL_CLAMP_TO_BORDER;
    default: return GL_CLAMP_TO_EDGE;
  }
}

// Entries 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix.
void Identity(float m[16]) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Row-major product for row vectors: the transform in a is applied first, then the one in b. The
// result is written while the inputs are still being read, so out must be neither a nor b.
void Multiply(const float a[16], const float b[16], float out[16]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[r * 4 + k] * b[k * 4 + c];
      out[r * 4 + c] = s;
    }
}

}  // namespace

// ---- shader text ----

const char* const kVertexPrelude = R"(#version 330 core
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec4 a_diffuse;
layout(location = 2) in vec4 a_specular;
layout(location = 3) in vec2 a_uv;
layout(location = 4) in vec3 a_normal;
uniform vec2 vrk_targetSize;
uniform int vrk_rhw;
uniform mat4 vrk_wvp;
out vec4 v_diffuse;
out vec4 v_specular;
out vec2 v_uv;
// Pixel positions keep integer pixel centres; clip-space positions get the
// same half-pixel shift. Rows run top-down in every target.
// A clip position of the game's convention (y up, z from 0 to w) to GL's.
vec4 vrk_ClipFromGame(vec4 c) {
  c.y = -c.y;
  c.xy += c.w / vrk_targetSize;
  c.z = c.z * 2.0 - c.w;
  return c;
}
vec4 vrk_TransformPosition(vec4 p) {
  if (vrk_rhw != 0) {
    float w = (p.w != 0.0) ? 1.0 / p.w : 1.0;
    vec2 ndc = (p.xy + 0.5) * 2.0 / vrk_targetSize - 1.0;
    return vec4(ndc * w, (p.z * 2.0 - 1.0) * w, w);
  }
  return vrk_ClipFromGame(vrk_wvp * vec4(p.xyz, 1.0));
}
)";

// Position code for a program that brings none of its own. The epilogue calls VertexMain, so a
// replacement has to define a function of this name that returns a clip position.
const char* const kVertexDefaultMain = R"(
vec4 VertexMain() { return vrk_TransformPosition(a_position); }
)";

// The outputs are filled from the attributes before VertexMain runs, so a VertexMain of an effect
// can overwrite them.
const char* const kVertexEpilogue = R"(
void main() {
  v_diffuse = a_diffuse;
  v_specular = a_specular;
  v_uv = a_uv;
  gl_Position = VertexMain();
}
)";

// Operation 1 takes the diffuse colour, 2 the texture and anything else their product. With no
// texture t is white, so the product is the diffuse colour unchanged. Specular is added to the
// colour alone, and the sum is clamped afterwards. The version line must stay first, as
// ProgramVariant inserts its defines right after it.
const char* const kPixelPrelude = R"(#version 330 core
in vec4 v_diffuse;
in vec4 v_specular;
in vec2 v_uv;
uniform sampler2D vrk_tex0;
uniform int vrk_hasTex0;
uniform int vrk_alphaRef;
uniform int vrk_alphaFunc;
uniform int vrk_specular;
uniform int vrk_colourOp;
uniform int vrk_alphaOp;
out vec4 o_colour;
// A draw's build has the stage's settings as constants (ProgramVariant), so
// the shader compiler drops the paths the draw does not take; the uniforms
// stand in only where no build does.
#ifndef VRK_STAGE_CONSTANTS
#define VRK_HAS_TEX0 vrk_hasTex0
#define VRK_COLOUR_OP vrk_colourOp
#define VRK_ALPHA_OP vrk_alphaOp
#define VRK_SPECULAR vrk_specular
#endif
// Stage 0 of the fixed pipeline: texture x diffuse (+ specular).
vec4 vrk_Stage0() {
  vec4 t = (VRK_HAS_TEX0 != 0) ? texture(vrk_tex0, v_uv) : vec4(1.0);
  vec4 c;
  c.rgb = (VRK_COLOUR_OP == 1) ? v_diffuse.rgb : (VRK_COLOUR_OP == 2) ? t.rgb : t.rgb * v_diffuse.rgb;
  c.a = (VRK_ALPHA_OP == 1) ? v_diffuse.a : (VRK_ALPHA_OP == 2) ? t.a : t.a * v_diffuse.a;
  if (VRK_SPECULAR != 0) c.rgb += v_specular.rgb;
  return clamp(c, 0.0, 1.0);
}
)";

// The pixel colour for a program without pixel code of its own. A replacement must define
// PixelMain, whose result the epilogue passes through the alpha test, when that is built in, and
// writes out.
const char* const kPixelDefaultMain = R"(
vec4 PixelMain() { return vrk_Stage0(); }
)";

// The alpha test is built into a program only when a draw asks for it (see
// ProgramVariant): on the software rasteriser a `discard` the shader can
// reach, even behind a uniform that is off, costs every pixel of every draw
// about a fifth of its time. The comparison is one mask test instead
// of a switch for the same reason; the functions' numbers minus one are
// their pass bits (less, equal, greater), and unknown ones pass.
const char* const kPixelEpilogue = R"(
#ifdef VRK_ALPHA_TEST
bool vrk_AlphaPasses(float alpha) {
  int a = int(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
  int pass_bits = (vrk_alphaFunc >= 1 && vrk_alphaFunc <= 8) ? vrk_alphaFunc - 1 : 7;
  int which = a < vrk_alphaRef ? 1 : (a == vrk_alphaRef ? 2 : 4);
  return (pass_bits & which) != 0;
}
#endif
void main() {
  vec4 c = PixelMain();
#ifdef VRK_ALPHA_TEST
  if (!vrk_AlphaPasses(c.a)) discard;
#endif
  o_colour = c;
}
)";

// On failure the compiler's log is appended to *errors, the shader is deleted and *out stays
// untouched, so the caller has nothing to free.
static bool CompileShader(GLenum type, const std::string& source, GLuint* out, std::string* errors) {
  GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
    if (errors) *errors += log;
    glDeleteShader(s);
    return false;
  }
  *out = s;
  return true;
}

// Needs a current context. *out is filled only after a successful link, so a failed build leaves
// the caller's program as it was.
bool BuildGlProgram(const std::string& vertex, const std::string& pixel, GlProgram* out, std::string* errors) {
  GLuint vs = 0, ps = 0;
  if (!CompileShader(GL_VERTEX_SHADER, vertex, &vs, errors)) return false;
  if (!CompileShader(GL_FRAGMENT_SHADER, pixel, &ps, errors)) {
    glDeleteShader(vs);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, ps);
  glLinkProgram(p);
  // A shader attached to a program lives on until the program is deleted. Deleting both here
  // leaves the program as their only holder, on the failure path too.
  glDeleteShader(vs);
  glDeleteShader(ps);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log - 1, nullptr, log);
    if (errors) *errors += log;
    glDeleteProgram(p);
    return false;
  }
  out->program = p;
  // The sources are kept because ProgramVariant builds its variants from this text.
  out->vertex_source = vertex;
  out->pixel_source = pixel;
  // A uniform that the shader compiler dropped has location -1, and GL ignores writes to -1.
  // PrepareDraw can therefore set the full list on any build without checking.
  out->target_size = glGetUniformLocation(p, "vrk_targetSize");
  out->rhw = glGetUniformLocation(p, "vrk_rhw");
  out->wvp = glGetUniformLocation(p, "vrk_wvp");
  out->tex0 = glGetUniformLocation(p, "vrk_tex0");
  out->has_tex0 = glGetUniformLocation(p, "vrk_hasTex0");
  out->alpha_ref = glGetUniformLocation(p, "vrk_alphaRef");
  out->alpha_func = glGetUniformLocation(p, "vrk_alphaFunc");
  out->specular = glGetUniformLocation(p, "vrk_specular");
  out->colour_op = glGetUniformLocation(p, "vrk_colourOp");
  out->alpha_op = glGetUniformLocation(p, "vrk_alphaOp");
  return true;
}

// Packs the settings into bits: 0 alpha test, 1 texture, 2-3 colour operation, 4-5 alpha
// operation, 6 specular. Alpha test, texture, colour operation 2 and alpha operation 1 give 1 + 2
// + 8 + 16 = 27. ProgramVariant unpacks the same layout, so the two must change together.
uint32_t StageVariantKey(const StageVariant& v) {
  // Operations other than "diffuse" (1) and "texture" (2) modulate alike.
  const auto op = [](uint32_t o) { return o == 1 || o == 2 ? o : 0u; };
  return (v.alpha_test ? 1u : 0u) | (v.has_tex0 ? 2u : 0u) | op(v.colour_op) << 2 | op(v.alpha_op) << 4 |
         (v.specular ? 64u : 0u);
}

// Looks the key up among the builds of this base and compiles one on the first request. The base
// owns the result, so callers must not delete it.
const GlProgram* ProgramVariant(const GlProgram* base, uint32_t key) {
  for (const auto& [k, program] : base->variants)
    if (k == key) return program;
  // Built once per key: the same text with the settings defined after the
  // version line.
  auto* built = new GlProgram;
  // Undoes StageVariantKey: key 27 gives colour operation 2, alpha operation 1, texture 1,
  // specular 0 and the alpha test on. An operation of 0 stands for the modulating ones and is
  // written out as kTopModulate.
  const uint32_t colour_op = (key >> 2) & 3, alpha_op = (key >> 4) & 3;
  std::string defines = "#define VRK_STAGE_CONSTANTS 1\n";
  defines += "#define VRK_HAS_TEX0 " + std::to_string((key >> 1) & 1) + "\n";
  defines += "#define VRK_COLOUR_OP " + std::to_string(colour_op == 0 ? kTopModulate : colour_op) + "\n";
  defines += "#define VRK_ALPHA_OP " + std::to_string(alpha_op == 0 ? kTopModulate : alpha_op) + "\n";
  defines += "#define VRK_SPECULAR " + std::to_string((key >> 6) & 1) + "\n";
  // The shader asks with #ifdef, so the name must be left undefined when the test is off; defining
  // it as 0 would still build the test in.
  if (key & 1) defines += "#define VRK_ALPHA_TEST 1\n";
  std::string pixel = base->pixel_source;
  const size_t line_end = pixel.find('\n');
  // GLSL wants #version ahead of other code, so the defines go in behind the first line break.
  pixel.insert(line_end == std::string::npos ? pixel.size() : line_end + 1, defines);
  std::string errors;
  const GlProgram* result = built;
  if (!BuildGlProgram(base->vertex_source, pixel, built, &errors)) {
    // Never expected (the program built with the settings as uniforms);
    // drawn with those rather than not at all.
    std::fprintf(stderr, "graphics: program build %u: %s\n", key, errors.c_str());
    delete built;
    built = nullptr;
    result = base;
  }
  // Stored only when the build succeeded, so that the list never holds the base itself, which
  // DeleteGlProgramVariants would then delete.
  if (built != nullptr) base->variants.emplace_back(key, built);
  return result;
}

// Pass alive as false when the context is already gone: the GL names went with it, and just the
// objects in memory are freed.
void DeleteGlProgramVariants(GlProgram* program, bool alive) {
  for (auto& [key, built] : program->variants) {
    if (alive) glDeleteProgram(built->program);
    delete built;
  }
  program->variants.clear();
}

// ---- device ----

Device::Device() : impl_(new Impl), shared_(std::make_shared<DeviceShared>()) {
  // Identity transforms, so a draw made before the first SetTransform passes its positions through
  // unchanged.
  Identity(world_);
  Identity(view_);
  Identity(projection_);
  // Start-up values of the states the game reads back or relies on.
  render_states_[kRsZEnable] = 0;
  render_states_[kRsZWriteEnable] = 1;
  render_states_[kRsZFunc] = kCmpLessEqual;
  render_states_[kRsSrcBlend] = kBlendOne;
  render_states_[kRsDestBlend] = kBlendZero;
  render_states_[kRsBlendOp] = kBlendOpAdd;
  render_states_[kRsSrcBlendAlpha] = kBlendOne;
  render_states_[kRsDestBlendAlpha] = kBlendZero;
  render_states_[kRsBlendOpAlpha] = kBlendOpAdd;
  render_states_[kRsCullMode] = kCullCcw;
  render_states_[kRsAlphaFunc] = kCmpAlways;
  render_states_[kRsFillMode] = 3;
  render_states_[kRsShadeMode] = 2;
  render_states_[kRsLastPixel] = 1;
  // Each sampler starts out wrapping and unfiltered.
  for (auto& s : sampler_states_) {
    s[kSampAddressU] = kAddressWrap;
    s[kSampAddressV] = kAddressWrap;
    s[kSampMagFilter] = kFilterPoint;
    s[kSampMinFilter] = kFilterPoint;
  }
  // Stage 0 starts as texture times diffuse and stage 1 as disabled. PrepareDraw reads the
  // operations of stage 0 alone.
  stage_states_[0][kTssColorOp] = kTopModulate;
  stage_states_[0][kTssAlphaOp] = kTopModulate;
  stage_states_[0][kTssColorArg1] = kTaTexture;
  stage_states_[0][kTssAlphaArg1] = kTaTexture;
  stage_states_[1][kTssColorOp] = kTopDisable;
  stage_states_[1][kTssAlphaOp] = kTopDisable;
}

namespace {
// Read once, when a device is created. Changing it later does not touch existing devices, which go
// by whether they have a context.
std::atomic<bool> g_drawless{false};
}  // namespace

void SetDrawlessDevices(bool drawless) { g_drawless = drawless; }
bool DrawlessDevices() { return g_drawless.load(); }

// A device without a context keeps its states, references and argument checks but makes no GL
// calls. Code that calls GL has to test this first.
bool Device::Drawless() const { return impl_->context == nullptr; }

// *out is null after a failure, unless out itself was null. A new device comes back with its
// context current on the calling thread.
GpuResult Device::Create(const PresentParams& params, Device** out) {
  if (!out) return kGpuInvalidCall;
  *out = nullptr;
  if (!params.device_window) return kGpuInvalidCall;
  SDL_Window* window = reinterpret_cast<SDL_Window*>(params.device_window);
  // The drawless device still gets a back buffer object, so size queries and target bookkeeping
  // work as usual. One sample is the most it offers.
  if (g_drawless.load()) {
    std::unique_ptr<Device> d(new Device);
    d->impl_->window = window;
    d->max_samples_ = 1;
    d->params_ = params;
    if (!d->CreateBackBuffer()) return kGpuOutOfMemory;
    *out = d.release();
    return kGpuOk;
  }
  // The GL driver stays loaded for the life of the process: contexts come
  // and go with tests and display changes, and an unloaded driver leaves its
  // allocations unaccounted.
  static const bool driver_loaded = SDL_GL_LoadLibrary(nullptr) == 0;
  (void)driver_loaded;
  // SDL reads these attributes while it creates the context, so they have to be set before that
  // call.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GLContext ctx = SDL_GL_CreateContext(window);
  if (!ctx) {
    std::fprintf(stderr, "graphics: no OpenGL 3.3 context: %s\n", SDL_GetError());
    return kGpuNotAvailable;
  }
  std::unique_ptr<Device> d(new Device);
  d->impl_->window = window;
  d->impl_->context = ctx;
  SDL_GL_MakeCurrent(window, ctx);
  std::string errors;
  if (!BuildGlProgram(std::string(kVertexPrelude) + kVertexDefaultMain + kVertexEpilogue,
                      std::string(kPixelPrelude) + kPixelDefaultMain + kPixelEpilogue, &d->impl_->fixed, &errors)) {
    std::fprintf(stderr, "graphics: built-in program: %s\n", errors.c_str());
    SDL_GL_DeleteContext(ctx);
    return kGpuNotAvailable;
  }
  // A core profile context draws only with a vertex array object bound. This one serves the device
  // for its whole life, and each draw rewrites its attributes.
  glGenVertexArrays(1, &d->impl_->vao);
  glBindVertexArray(d->impl_->vao);
  // One framebuffer for drawing and one for reading, so that a read or a Present does not disturb
  // the attachments of the draw side. Both must exist before CreateBackBuffer, which clears
  // through draw_fbo.
  glGenFramebuffers(1, &d->impl_->draw_fbo);
  glGenFramebuffers(1, &d->impl_->read_fbo);
  glGenBuffers(1, &d->impl_->up_buffer);
  glGenSamplers(2, d->impl_->samplers);
  GLint max_samples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
  // At least 1, so the later comparisons with a requested sample count hold on a driver that
  // reports 0.
  d->max_samples_ = max_samples > 1 ? static_cast<uint32_t>(max_samples) : 1u;
  // Texel rows are packed without padding. A row of three 16-bit texels is 6 bytes, while GL's
  // default alignment of 4 would step 8 bytes from row to row.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const char* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
  std::string v = vendor ? vendor : "";
  if (v.find("AMD") != std::string::npos || v.find("ATI") != std::string::npos) d->vendor_id_ = 0x1002;
  else if (v.find("NVIDIA") != std::string::npos) d->vendor_id_ = 0x10DE;
  else if (v.find("Intel") != std::string::npos) d->vendor_id_ = 0x8086;
  // Stored before CreateBackBuffer, which reads the size from params_ and writes the final size
  // back.
  d->params_ = params;
  if (!d->CreateBackBuffer()) return kGpuOutOfMemory;
  SDL_GL_SetSwapInterval(params.presentation_interval == kPresentIntervalOne ? 1 : 0);
  *out = d.release();
  return kGpuOk;
}

// Drops the device's own references first, while the context still exists, then deletes the queued
// GL names and the device's own objects, and deletes the context last.
Device::~Device() {
  for (auto& t : targets_) {
    if (t) t->Release();
    t = nullptr;
  }
  if (depth_) depth_->Release();
  depth_ = nullptr;
  for (auto& t : textures_) {
    if (t) t->Release();
    t = nullptr;
  }
  if (stream_) stream_->Release();
  if (indices_) indices_->Release();
  stream_ = indices_ = nullptr;
  if (back_buffer_) back_buffer_->Release();
  back_buffer_ = nullptr;
  if (impl_->context) {
    MakeCurrent();
    glFinish();
    FlushDeletions();
    DeleteGlProgramVariants(&impl_->fixed, true);
    glDeleteProgram(impl_->fixed.program);
    glDeleteVertexArrays(1, &impl_->vao);
    glDeleteFramebuffers(1, &impl_->draw_fbo);
    glDeleteFramebuffers(1, &impl_->read_fbo);
    glDeleteBuffers(1, &impl_->up_buffer);
    glDeleteSamplers(2, impl_->samplers);
    SDL_GL_MakeCurrent(reinterpret_cast<SDL_Window*>(impl_->window), nullptr);
    SDL_GL_DeleteContext(impl_->context);
  }
  // Names still in the lists went away with the context, so they are forgotten and not deleted.
  // The block is reached through a shared_ptr and can outlive the device; alive tells its other
  // holders that the device is gone.
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->alive = false;
  shared_->dead_textures.clear();
  shared_->dead_renderbuffers.clear();
  shared_->dead_buffers.clear();
}

// A context can be current on one thread at a time. The thread that holds it calls ReleaseCurrent
// before another may take it over here.
bool Device::MakeCurrent() {
  if (Drawless()) return true;
  return SDL_GL_MakeCurrent(reinterpret_cast<SDL_Window*>(impl_->window), impl_->context) == 0;
}

void Device::ReleaseCurrent() {
  if (!Drawless()) SDL_GL_MakeCurrent(reinterpret_cast<SDL_Window*>(impl_->window), nullptr);
}

// The driver answers only with a context current; without one the name comes back empty.
std::string Device::RendererName() const {
  if (Drawless()) return "none";
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return r ? r : "";
}

// The caller must have released the previous back buffer, since back_buffer_ is simply
// overwritten. Create and Reset both use it.
bool Device::CreateBackBuffer() {
  uint32_t w = params_.back_buffer_width, h = params_.back_buffer_height;
  // One missing dimension is enough for both to be taken from the window, at least 1 by 1. The
  // result goes back into params_ so that later readers see the real size.
  if (w == 0 || h == 0) {
    int iw = 0, ih = 0;
    if (Drawless()) {
      SDL_GetWindowSize(reinterpret_cast<SDL_Window*>(impl_->window), &iw, &ih);
    } else {
      SDL_GL_GetDrawableSize(reinterpret_cast<SDL_Window*>(impl_->window), &iw, &ih);
    }
    w = static_cast<uint32_t>(std::max(iw, 1));
    h = static_cast<uint32_t>(std::max(ih, 1));
    params_.back_buffer_width = w;
    params_.back_buffer_height = h;
  }
  // The last argument marks the surface as the device's back buffer. The first reference belongs
  // to back_buffer_.
  back_buffer_ = new GpuSurface(this, w, h, kFmtX8R8G8B8, kUsageRenderTarget, 0, true);
  if (!Drawless()) {
    glGenTextures(1, &back_buffer_->gl_texture_);
    glBindTexture(GL_TEXTURE_2D, back_buffer_->gl_texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);
    // The texture has one level. GL's default would expect a full mipmap chain and treat the
    // texture as incomplete under a mipmap filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }
  // Target slot 0 holds a second reference beside back_buffer_, so binding another target later
  // does not destroy the back buffer.
  if (targets_[0]) targets_[0]->Release();
  targets_[0] = back_buffer_;
  back_buffer_->AddRef();
  targets_dirty_ = true;
  // The automatic depth buffer of the present parameters (unbound by the
  // game at once, but kept like any depth surface).
  if (depth_) depth_->Release();
  depth_ = nullptr;
  // A depth surface that cannot be made is no error: depth_ stays null and the device draws
  // without depth.
  if (params_.enable_auto_depth_stencil) {
    GpuSurface* d = nullptr;
    if (CreateDepthStencilSurface(w, h, params_.auto_depth_stencil_format ? params_.auto_depth_stencil_format : kFmtD24X8,
                                  0, &d) == kGpuOk) {
      d->back_buffer_ = true;  // belongs to the device, not counted
      --shared_->live_default;
      depth_ = d;
    }
  }
  // glTexImage2D was given no data, so the contents are undefined until this clears them to opaque
  // black.
  Clear(kClearTarget, 0xFF000000u, 1.0f, 0);
  return true;
}

// The caller receives a reference of its own and must release it.
GpuResult Device::GetBackBuffer(GpuSurface** out) {
  if (!out || !back_buffer_) return kGpuInvalidCall;
  back_buffer_->AddRef();
  *out = back_buffer_;
  return kGpuOk;
}

bool Device::IsWindowMinimised() const {
  return (SDL_GetWindowFlags(reinterpret_cast<SDL_Window*>(impl_->window)) & SDL_WINDOW_MINIMIZED) != 0;
}

// Makes Present fail and TestCooperativeLevel ask for a reset, until a successful Reset clears the
// flag. The draw calls do not look at it.
void Device::MarkLost() { lost_ = true; }

GpuResult Device::TestCooperativeLevel() const { return lost_ ? kGpuDeviceNotReset : kGpuOk; }

// A lost device shows nothing. Otherwise the back buffer is attached to read_fbo, copied to
// framebuffer 0 and swapped onto the screen.
GpuResult Device::Present() {
  if (lost_) return kGpuDeviceLost;
  FlushDeletions();
  if (Drawless()) return kGpuOk;
  SDL_Window* window = reinterpret_cast<SDL_Window*>(impl_->window);
  int dw = 0, dh = 0;
  // Asked anew for each frame, so a window of another size than the back buffer gets a stretched,
  // linearly filtered picture.
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->read_fbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, back_buffer_->gl_texture_, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The scissor and the colour mask also limit glClear, and the scissor limits the blit, so
  // leftovers of the last draw are reset here.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The back buffer's rows are top-down, the window's bottom-up.
  glBlitFramebuffer(0, 0, static_cast<GLint>(back_buffer_->width_), static_cast<GLint>(back_buffer_->height_), 0, dh, dw,
                    0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  SDL_GL_SwapWindow(window);
  // The window's framebuffer is still bound for drawing. The flag makes ApplyTargets bind draw_fbo
  // again before the next draw.
  targets_dirty_ = true;
  return kGpuOk;
}

GpuResult Device::Reset(const PresentParams& params) {
  // Like the hardware this stands in for: every default-pool resource must
  // be gone before the device can be rebuilt.
  if (shared_->live_default.load() != 0) return kGpuInvalidCall;
  // The slots and back_buffer_ hold separate references, and both must go before the old back
  // buffer can be freed.
  for (auto& t : targets_) {
    if (t) t->Release();
    t = nullptr;
  }
  if (depth_) depth_->Release();
  depth_ = nullptr;
  if (back_buffer_) back_buffer_->Release();
  back_buffer_ = nullptr;
  // Remembered because params_ is replaced as a whole: a caller that passes no window keeps the
  // one it had.
  NativeWindow* window = params_.device_window;
  params_ = params;
  if (!params_.device_window) params_.device_window = window;
  // Deletes the GL objects already queued before the new back buffer takes its memory.
  FlushDeletions();
  if (!CreateBackBuffer()) return kGpuOutOfMemory;
  if (!Drawless()) SDL_GL_SetSwapInterval(params_.presentation_interval == kPresentIntervalOne ? 1 : 0);
  lost_ = false;
  return kGpuOk;
}

// A window on no known display falls back to display 0. A failed mode count is negative, so the
// loop does not run and the list is empty.
std::vector<DisplayMode> Device::EnumerateDisplayModes() const {
  std::vector<DisplayMode> modes;
  int index = SDL_GetWindowDisplayIndex(reinterpret_cast<SDL_Window*>(impl_->window));
  if (index < 0) index = 0;
  int n = SDL_GetNumDisplayModes(index);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(index, i, &m) != 0) continue;
    // Modes below 24 bits are left out, because each mode is reported as kFmtX8R8G8B8.
    if (SDL_BITSPERPIXEL(m.format) < 24) continue;
    modes.push_back({static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h), static_cast<uint32_t>(m.refresh_rate),
                     kFmtX8R8G8B8});
  }
  return modes;
}

// Answers with the desktop's mode, not the window's size, and with an empty DisplayMode when SDL
// cannot tell.
DisplayMode Device::CurrentDisplayMode() const {
  int index = SDL_GetWindowDisplayIndex(reinterpret_cast<SDL_Window*>(impl_->window));
  if (index < 0) index = 0;
  SDL_DisplayMode m;
  if (SDL_GetDesktopDisplayMode(index, &m) != 0) return {};
  return {static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h), static_cast<uint32_t>(m.refresh_rate), kFmtX8R8G8B8};
}

// ---- creation ----

GpuResult Device::CreateTexture(uint32_t w, uint32_t h, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool,
                                GpuTexture** out) {
  // Makes no GL call: TextureName creates the GL texture on first use. The level count is accepted
  // but ignored, and a single level is made.
  if (!out) return kGpuInvalidCall;
  *out = nullptr;
  GlFormat f;
  if (w == 0 || h == 0 || w > 8192 || h > 8192 || !GlFormatOf(format, &f)) return kGpuInvalidCall;
  // A render target must be in the default pool and in one of the two 32-bit formats.
  if ((usage & kUsageRenderTarget) && pool != kPoolDefault) return kGpuInvalidCall;
  if ((usage & kUsageRenderTarget) && format != kFmtA8R8G8B8 && format != kFmtX8R8G8B8) return kGpuInvalidCall;
  (void)levels;
  *out = new GpuTexture(this, w, h, usage, format, pool);
  return kGpuOk;
}

GpuResult Device::CreateRenderTarget(uint32_t w, uint32_t h, uint32_t format, uint32_t multisample, GpuSurface** out) {
  if (!out) return kGpuInvalidCall;
  *out = nullptr;
  if (w == 0 || h == 0 || w > 8192 || h > 8192) return kGpuInvalidCall;
  if (format != kFmtA8R8G8B8 && format != kFmtX8R8G8B8) return kGpuInvalidCall;
  // With max_samples_ at 4 a request for 8 is turned down and one for 4 accepted. Counts of 0 and
  // 1 both mean a plain surface and always pass.
  if (multisample > max_samples_ && multisample > 1) return kGpuNotAvailable;
  auto* s = new GpuSurface(this, w, h, format, kUsageRenderTarget, multisample, false);
  *out = s;
  return kGpuOk;
}

GpuResult Device::CreateDepthStencilSurface(uint32_t w, uint32_t h, uint32_t format, uint32_t multisample,
                                            GpuSurface** out) {
  if (!out) return kGpuInvalidCall;
  *out = nullptr;
  if (w == 0 || h == 0 || w > 8192 || h > 8192) return kGpuInvalidCall;
  // D16 is the one format here without stencil bits, which ApplyTargets and ClearRect take into
  // account.
  if (format != kFmtD24S8 && format != kFmtD24X8 && format != kFmtD16) return kGpuInvalidCall;
  if (multisample > max_samples_ && multisample > 1) return kGpuNotAvailable;
  // The GL storage comes with the first binding, on the rendering thread,
  // so loader threads may make depth surfaces too.
  *out = new GpuSurface(this, w, h, format, kUsageDepthStencil, multisample, false);
  return kGpuOk;
}

// The bytes live in data_ in main memory. The first draw that uses the buffer creates its GL copy
// in UploadBuffer.
GpuResult Device::CreateVertexBuffer(uint32_t size, GpuBuffer** out) {
  if (!out || size == 0) return kGpuInvalidCall;
  *out = new GpuBuffer(this, size, false);
  return kGpuOk;
}

GpuResult Device::CreateIndexBuffer(uint32_t size, GpuBuffer** out) {
  if (!out || size == 0) return kGpuInvalidCall;
  *out = new GpuBuffer(this, size, true);
  return kGpuOk;
}

// ---- GL object lifetime ----

int32_t Device::LiveDefaultPoolObjects() const { return shared_->live_default.load(); }

// GL names can be deleted only where the context is current, so they wait in the shared lists
// until the rendering thread comes by. The mutex lets other threads add to the lists. Without a
// context the lists are just emptied.
void Device::FlushDeletions() {
  DeviceShared& s = *shared_;
  std::lock_guard<std::mutex> lock(s.mutex);
  if (Drawless()) {
    s.dead_textures.clear();
    s.dead_renderbuffers.clear();
    s.dead_buffers.clear();
    return;
  }
  if (!s.dead_textures.empty()) glDeleteTextures(static_cast<GLsizei>(s.dead_textures.size()), s.dead_textures.data());
  if (!s.dead_renderbuffers.empty())
    glDeleteRenderbuffers(static_cast<GLsizei>(s.dead_renderbuffers.size()), s.dead_renderbuffers.data());
  if (!s.dead_buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(s.dead_buffers.size()), s.dead_buffers.data());
  s.dead_textures.clear();
  s.dead_renderbuffers.clear();
  s.dead_buffers.clear();
}

// Returns the GL texture for t, creating it on first use and sending changed texels again later.
// It must run where the context is current, and it may leave t bound on the active texture unit.
uint32_t Device::TextureName(GpuTexture* t) {
  if (Drawless()) return 0;
  std::lock_guard<std::mutex> lock(t->mutex_);
  GlFormat f;
  GlFormatOf(t->format_, &f);
  if (!t->gl_name_) {
    glGenTextures(1, &t->gl_name_);
    glBindTexture(GL_TEXTURE_2D, t->gl_name_);
    // No further level is ever uploaded, so sampling is held to level 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
    if (t->pixels_.empty()) {
      // A new render target starts black and transparent, so that runs are
      // reproducible; so does a texture whose bytes were never written.
      std::vector<uint8_t> zero(static_cast<size_t>(t->width_) * t->height_ * 4, 0);
      // The zeros are given as 4-byte BGRA whatever the texture's format; GL converts them to the
      // internal format.
      glTexImage2D(GL_TEXTURE_2D, 0, f.internal, static_cast<GLsizei>(t->width_), static_cast<GLsizei>(t->height_), 0,
                   GL_BGRA, GL_UNSIGNED_BYTE, zero.data());
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, f.internal, static_cast<GLsizei>(t->width_), static_cast<GLsizei>(t->height_), 0,
                   f.format, f.type, t->pixels_.data());
    }
    // The creation above has already sent the current texels.
    t->dirty_ = false;
  } else if (t->dirty_ && !t->pixels_.empty()) {
    glBindTexture(GL_TEXTURE_2D, t->gl_name_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(t->width_), static_cast<GLsizei>(t->height_), f.format,
                    f.type, t->pixels_.data());
    t->dirty_ = false;
  }
  // A locked texture keeps its bytes, because whoever holds the lock may still be writing through
  // the pointer.
  if (t->drop_after_upload_ && !t->pixels_.empty() && !t->locked_) {
    // The device holds the texels now. What IsOpaque would ask of them is
    // worked out before they go.
    if (t->opaque_ < 0) {
      bool opaque = true;
      const uint32_t bpp = FormatBytesPerPixel(t->format_);
      // Stops at the first pixel whose alpha is below 255. opaque_ is -1 while the answer is
      // unknown, then 0 or 1.
      for (size_t i = 0; opaque && i + bpp <= t->pixels_.size(); i += bpp)
        opaque = DecodePixel(t->format_, &t->pixels_[i]) >> 24 == 0xFFu;
      t->opaque_ = opaque ? 1 : 0;
    }
    t->pixels_.Free();
    t->dropped_ = true;
  }
  return t->gl_name_;
}

// Brings dropped texels back from GL. It works only when the texture has a GL name and this
// device's context is current on the calling thread; otherwise it returns false and changes
// nothing.
bool Device::ReadBackTexels(GpuTexture* t) {
  if (Drawless() || !t->gl_name_ || SDL_GL_GetCurrentContext() != impl_->context) return false;
  GlFormat f;
  GlFormatOf(t->format_, &f);
  t->pixels_.Allocate(t->TexelSize());
  glBindTexture(GL_TEXTURE_2D, t->gl_name_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // glGetTexImage ignores the swizzle, so with the upload's own format and type the bytes come
  // back in the layout in which they were sent.
  glGetTexImage(GL_TEXTURE_2D, 0, f.format, f.type, t->pixels_.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // Main memory and GL agree again, so no new upload is due.
  t->dropped_ = false;
  t->dirty_ = false;
  return true;
}

namespace {

// Samples as GL storage takes them: 0 for a plain surface.
GLsizei GlSamples(uint32_t samples) { return samples >= 2 ? static_cast<GLsizei>(samples) : 0; }

// Multisampled colour lives in a renderbuffer (a texture would need a
// multisample sampler that no shader of ours reads).
bool IsMultisampledColour(const GpuSurface* s) {
  // Surfaces that belong to a texture are never multisampled here, and depth surfaces are ruled
  // out by their usage.
  return s->Texture() == nullptr && s->Samples() >= 2 && s->GetDesc().usage == kUsageRenderTarget;
}

}  // namespace

// Returns a renderbuffer name for multisampled colour and a texture name otherwise. The number
// does not say which, so callers ask IsMultisampledColour before attaching it. GL storage is
// created on the first call.
uint32_t Device::SurfaceColourName(GpuSurface* s) {
  if (Drawless()) return 0;
  if (s->texture_) return TextureName(s->texture_);
  if (IsMultisampledColour(s)) {
    if (!s->gl_renderbuffer_) {
      glGenRenderbuffers(1, &s->gl_renderbuffer_);
      glBindRenderbuffer(GL_RENDERBUFFER, s->gl_renderbuffer_);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, GlSamples(s->samples_), GL_RGBA8,
                                       static_cast<GLsizei>(s->width_), static_cast<GLsizei>(s->height_));
    }
    return s->gl_renderbuffer_;
  }
  if (!s->gl_texture_ && !s->gl_renderbuffer_) {
    glGenTextures(1, &s->gl_texture_);
    glBindTexture(GL_TEXTURE_2D, s->gl_texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // A new target starts as zeros, the same start TextureName gives a texture that was never
    // written.
    std::vector<uint8_t> zero(static_cast<size_t>(s->width_) * s->height_ * 4, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(s->width_), static_cast<GLsizei>(s->height_), 0,
                 GL_BGRA, GL_UNSIGNED_BYTE, zero.data());
  }
  return s->gl_texture_;
}

// ---- targets ----

GpuResult Device::SetRenderTarget(uint32_t index, GpuSurface* surface) {
  if (index >= 3) return kGpuInvalidCall;
  // Slot 0 can be replaced but not emptied: ApplyTargets takes the viewport from it.
  if (index == 0 && !surface) return kGpuInvalidCall;
  if (surface && !(surface->usage_ & kUsageRenderTarget)) return kGpuInvalidCall;
  // The new reference is taken before the old one is dropped. Setting the same surface again would
  // otherwise free it when the slot held the last reference.
  if (surface) surface->AddRef();
  if (targets_[index]) targets_[index]->Release();
  targets_[index] = surface;
  targets_dirty_ = true;
  return kGpuOk;
}

GpuResult Device::GetRenderTarget(uint32_t index, GpuSurface** out) {
  if (!out || index >= 3) return kGpuInvalidCall;
  *out = targets_[index];
  // An empty slot is reported as an error, with *out null. Otherwise the caller owns a reference.
  if (!*out) return kGpuInvalidCall;
  (*out)->AddRef();
  return kGpuOk;
}

GpuResult Device::SetDepthStencilSurface(GpuSurface* surface) {
  // Null is allowed and means drawing without depth.
  if (surface && !(surface->usage_ & kUsageDepthStencil)) return kGpuInvalidCall;
  if (surface) surface->AddRef();
  if (depth_) depth_->Release();
  depth_ = surface;
  targets_dirty_ = true;
  return kGpuOk;
}

GpuResult Device::GetDepthStencilSurface(GpuSurface** out) {
  if (!out) return kGpuInvalidCall;
  *out = depth_;
  if (!depth_) return kGpuInvalidCall;
  depth_->AddRef();
  return kGpuOk;
}

// Rebuilds draw_fbo when targets_dirty_ is set and otherwise keeps what is bound. Code that binds
// another framebuffer for drawing, or changes these attachments, must therefore set the flag.
bool Device::ApplyTargets() {
  if (!targets_[0]) return false;
  if (!targets_dirty_) return true;
  glBindFramebuffer(GL_FRAMEBUFFER, impl_->draw_fbo);
  GLenum buffers[3] = {GL_NONE, GL_NONE, GL_NONE};
  for (uint32_t i = 0; i < 3; ++i) {
    GLuint name = targets_[i] ? SurfaceColourName(targets_[i]) : 0;
    // Attaching an image replaces whatever the point held; attaching name 0
    // of either kind empties the point.
    if (targets_[i] && IsMultisampledColour(targets_[i]))
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER, name);
    else
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, name, 0);
    // An empty slot stays GL_NONE, so nothing is written for it.
    if (name) buffers[i] = GL_COLOR_ATTACHMENT0 + i;
  }
  glDrawBuffers(3, buffers);
  // Empties the depth and the stencil point together. Without this, going from a depth-stencil
  // surface to a D16 one would leave the old stencil attached.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  // A depth surface of another sample count than the colour would leave
  // the target incomplete: the colour is then drawn without depth.
  if (depth_ && depth_->width_ >= targets_[0]->width_ && depth_->height_ >= targets_[0]->height_ &&
      GlSamples(depth_->samples_) == (targets_[0]->texture_ ? 0 : GlSamples(targets_[0]->samples_))) {
    if (!depth_->gl_renderbuffer_) {
      glGenRenderbuffers(1, &depth_->gl_renderbuffer_);
      glBindRenderbuffer(GL_RENDERBUFFER, depth_->gl_renderbuffer_);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, GlSamples(depth_->samples_),
                                       depth_->format_ == kFmtD16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8,
                                       static_cast<GLsizei>(depth_->width_), static_cast<GLsizei>(depth_->height_));
    }
    // D16 has no stencil, so it goes on the depth point alone.
    GLenum point = depth_->format_ == kFmtD16 ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, depth_->gl_renderbuffer_);
  }
  // PrepareDraw passes this size to the vertex shader, which uses it to turn pixel positions into
  // clip positions.
  impl_->bound_width = static_cast<int32_t>(targets_[0]->width_);
  impl_->bound_height = static_cast<int32_t>(targets_[0]->height_);
  glViewport(0, 0, impl_->bound_width, impl_->bound_height);
  targets_dirty_ = false;
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

GpuResult Device::Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
  // The negative size selects the clear without a scissor.
  return ClearRect(0, 0, -1, -1, flags, argb, z, stencil);
}

// A negative size clears the whole targets.
GpuResult Device::ClearRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t flags, uint32_t argb, float z,
                            uint32_t stencil) {
  FlushDeletions();
  // Answers as a drawing device would for a missing target, without touching GL.
  if (Drawless()) return targets_[0] ? kGpuOk : kGpuInvalidCall;
  if (!ApplyTargets()) return kGpuInvalidCall;
  GLbitfield bits = 0;
  if (flags & kClearTarget) {
    // glClear obeys the colour mask, so it is opened first.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The colour is packed as ARGB: 0x80FF0000 becomes red 1.0, green and blue 0 and alpha
    // 128/255, about 0.5.
    glClearColor(((argb >> 16) & 255) / 255.0f, ((argb >> 8) & 255) / 255.0f, (argb & 255) / 255.0f,
                 (argb >> 24) / 255.0f);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (depth_ && (flags & kClearZBuffer)) {
    // The last draw may have switched depth writes off, and glClear would then leave the depth
    // buffer as it is.
    glDepthMask(GL_TRUE);
    glClearDepth(z);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (depth_ && (flags & kClearStencil) && depth_->format_ != kFmtD16) {
    glStencilMask(0xFF);
    glClearStencil(static_cast<GLint>(stencil));
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  if (w < 0 || h < 0) {
    glDisable(GL_SCISSOR_TEST);
  } else {
    // The targets' rows run top-down as GL stores them, so the rectangle
    // needs no flip.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
  }
  if (bits) glClear(bits);
  // Left off for code that expects no scissor; the next draw sets its own in ApplyFixedStates.
  glDisable(GL_SCISSOR_TEST);
  return kGpuOk;
}

GpuResult Device::BeginScene() {
  // A scene has no state of its own here. Its start is just another point at which released GL
  // objects are deleted.
  FlushDeletions();
  return kGpuOk;
}
GpuResult Device::EndScene() { return kGpuOk; }

// ---- states ----

void Device::SetRenderState(uint32_t state, uint32_t value) {
  // States are only recorded here and reach GL in PrepareDraw. An index out of range is ignored
  // when set and reads back as 0.
  if (state < kRenderStateCount) render_states_[state] = value;
}
uint32_t Device::GetRenderState(uint32_t state) const { return state < kRenderStateCount ? render_states_[state] : 0; }
void Device::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  if (sampler < 8 && type < kSamplerStateCount) sampler_states_[sampler][type] = value;
}
uint32_t Device::GetSamplerState(uint32_t sampler, uint32_t type) const {
  return (sampler < 8 && type < kSamplerStateCount) ? sampler_states_[sampler][type] : 0;
}
void Device::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  if (stage < 2 && type < kStageStateCount) stage_states_[stage][type] = value;
}
uint32_t Device::GetTextureStageState(uint32_t stage, uint32_t type) const {
  return (stage < 2 && type < kStageStateCount) ? stage_states_[stage][type] : 0;
}
void Device::SetTexture(uint32_t stage, GpuTexture* texture) {
  if (stage >= 8) return;
  // AddRef before Release, so that setting the bound texture again cannot free it.
  if (texture) texture->AddRef();
  if (textures_[stage]) textures_[stage]->Release();
  textures_[stage] = texture;
}
// Unlike GetRenderTarget this adds no reference: the pointer is borrowed, and the caller must not
// release it.
GpuTexture* Device::GetTexture(uint32_t stage) const { return stage < 8 ? textures_[stage] : nullptr; }

void Device::SetTransform(uint32_t type, const float m[16]) {
  // An unknown type is ignored here, and GetTransform answers it with the identity.
  float* dst = type == kTransformView ? view_ : type == kTransformProjection ? projection_ : type == kTransformWorld ? world_ : nullptr;
  if (dst) std::memcpy(dst, m, sizeof(float) * 16);
}

void Device::GetTransform(uint32_t type, float m[16]) const {
  const float* src = type == kTransformView ? view_ : type == kTransformProjection ? projection_ : type == kTransformWorld ? world_ : nullptr;
  if (src) std::memcpy(m, src, sizeof(float) * 16);
  else Identity(m);
}

void Device::SetStreamSource(GpuBuffer* vb, uint32_t offset, uint32_t stride) {
  // The device holds a reference while the buffer is bound, and takes the new one before dropping
  // the old. The offset and stride are in bytes.
  if (vb) vb->AddRef();
  if (stream_) stream_->Release();
  stream_ = vb;
  stream_offset_ = offset;
  stream_stride_ = stride;
}

void Device::SetIndices(GpuBuffer* ib) {
  if (ib) ib->AddRef();
  if (indices_) indices_->Release();
  indices_ = ib;
}

void Device::UnbindShaders() {
  // With no active program PrepareDraw goes back to the built-in one.
  impl_->active = nullptr;
  impl_->active_effect = nullptr;
}

// ---- drawing ----

void Device::ApplyFixedStates() {
  const uint32_t* rs = render_states_;
  // Source one, destination zero, added, is the source as it is: without
  // blending the rasteriser need not read the target.
  const auto writes_source = [](uint32_t src, uint32_t dest, uint32_t op) {
    return src == kBlendOne && dest == kBlendZero && op == kBlendOpAdd;
  };
  // Colour and alpha must both amount to a plain copy. The separate alpha factors count only while
  // they are enabled.
  const bool replaces = writes_source(rs[kRsSrcBlend], rs[kRsDestBlend], rs[kRsBlendOp]) &&
                        (!rs[kRsSeparateAlphaBlendEnable] ||
                         writes_source(rs[kRsSrcBlendAlpha], rs[kRsDestBlendAlpha], rs[kRsBlendOpAlpha]));
  if (rs[kRsAlphaBlendEnable] && !replaces) {
    glEnable(GL_BLEND);
    if (rs[kRsSeparateAlphaBlendEnable]) {
      glBlendFuncSeparate(GlBlend(rs[kRsSrcBlend]), GlBlend(rs[kRsDestBlend]), GlBlend(rs[kRsSrcBlendAlpha]),
                          GlBlend(rs[kRsDestBlendAlpha]));
      glBlendEquationSeparate(GlBlendOp(rs[kRsBlendOp]), GlBlendOp(rs[kRsBlendOpAlpha]));
    } else {
      glBlendFunc(GlBlend(rs[kRsSrcBlend]), GlBlend(rs[kRsDestBlend]));
      glBlendEquation(GlBlendOp(rs[kRsBlendOp]));
    }
  } else {
    glDisable(GL_BLEND);
  }
  // Depth needs both a bound surface and the state. With the GL test disabled nothing is written
  // to the depth buffer either, so the write mask is left alone.
  bool depth = depth_ && rs[kRsZEnable];
  if (depth) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GlCmp(rs[kRsZFunc]));
    glDepthMask(rs[kRsZWriteEnable] ? GL_TRUE : GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  // Culling: targets are drawn with rows top-down, so the screen's winding
  // and GL's window-space winding are mirror images.
  if (rs[kRsCullMode] == kCullCw || rs[kRsCullMode] == kCullCcw) {
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    // The corners (0,0), (1,0), (0,1) run clockwise on a screen with y down, but counter-clockwise
    // in GL, where y points up. Clockwise on the screen is thus GL's front, and kCullCcw drops the
    // back faces.
    glCullFace(rs[kRsCullMode] == kCullCcw ? GL_BACK : GL_FRONT);
  } else {
    glDisable(GL_CULL_FACE);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (rs[kRsScissorTestEnable]) {
    // The targets' rows run top-down as GL stores them: no flip.
    glEnable(GL_SCISSOR_TEST);
    // The rectangle is stored as left, top, right, bottom, while GL wants a size: 10, 20, 110, 70
    // becomes 100 by 50. Reversed edges give 0, as GL rejects negative sizes.
    glScissor(scissor_[0], scissor_[1], std::max(scissor_[2] - scissor_[0], 0), std::max(scissor_[3] - scissor_[1], 0));
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
}

void Device::SetScissorRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  scissor_[0] = x0, scissor_[1] = y0, scissor_[2] = x1, scissor_[3] = y1;
}

// Brings GL in line with the recorded states, just before a draw. The caller must have bound the
// vertex buffer to GL_ARRAY_BUFFER beforehand, because the attribute pointers below take hold of
// the buffer bound at that moment. False means the targets could not be used.
bool Device::PrepareDraw(uint32_t fvf, uint32_t stride, uint32_t vertex_offset) {
  FlushDeletions();
  if (!ApplyTargets()) return false;
  ApplyFixedStates();
  const GlProgram* base = impl_->active ? impl_->active : &impl_->fixed;
  StageVariant stage;
  stage.alpha_test = render_states_[kRsAlphaTestEnable] != 0;
  stage.has_tex0 = textures_[0] != nullptr;
  stage.colour_op = stage_states_[0][kTssColorOp];
  stage.alpha_op = stage_states_[0][kTssAlphaOp];
  // Specular needs both the state and the field in the vertices.
  stage.specular = render_states_[kRsSpecularEnable] && (fvf & kFvfSpecular);
  // Picks the build with these settings as constants. They are set as uniforms below as well,
  // since ProgramVariant may hand back the base, which reads them from there.
  const GlProgram* prog = ProgramVariant(base, StageVariantKey(stage));
  glUseProgram(prog->program);
  glUniform2f(prog->target_size, static_cast<float>(impl_->bound_width), static_cast<float>(impl_->bound_height));
  glUniform1i(prog->rhw, (fvf & kFvfXyzRhw) ? 1 : 0);
  float wv[16], wvp[16];
  // World first, then view, then projection, in row-major order for row vectors. GL reads the
  // untransposed array column by column, so the shader's matrix times vector gives the same
  // result.
  Multiply(world_, view_, wv);
  Multiply(wv, projection_, wvp);
  glUniformMatrix4fv(prog->wvp, 1, GL_FALSE, wvp);
  // The reference is compared with an alpha scaled to 0..255, so only the low 8 bits count.
  glUniform1i(prog->alpha_ref, static_cast<GLint>(render_states_[kRsAlphaRef] & 0xFF));
  glUniform1i(prog->alpha_func, static_cast<GLint>(render_states_[kRsAlphaFunc]));
  glUniform1i(prog->specular, (render_states_[kRsSpecularEnable] && (fvf & kFvfSpecular)) ? 1 : 0);
  glUniform1i(prog->colour_op, static_cast<GLint>(stage_states_[0][kTssColorOp]));
  glUniform1i(prog->alpha_op, static_cast<GLint>(stage_states_[0][kTssAlphaOp]));
  glUniform1i(prog->tex0, 0);
  // TextureName and glBindTexture act on the active unit, which must be unit 0 to match vrk_tex0.
  // ApplyTargets may also bind textures, so it has to run earlier.
  glActiveTexture(GL_TEXTURE0);
  if (textures_[0]) {
    glBindTexture(GL_TEXTURE_2D, TextureName(textures_[0]));
    // Filters and wrapping go on a sampler object, which overrides the texture's own parameters.
    // One texture can thus be drawn with different settings.
    GLuint s = impl_->samplers[0];
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GlFilter(sampler_states_[0][kSampMagFilter]));
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GlFilter(sampler_states_[0][kSampMinFilter]));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GlAddress(sampler_states_[0][kSampAddressU]));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GlAddress(sampler_states_[0][kSampAddressV]));
    glBindSampler(0, s);
    glUniform1i(prog->has_tex0, 1);
  } else {
    glBindTexture(GL_TEXTURE_2D, 0);
    glUniform1i(prog->has_tex0, 0);
  }
  // Comes after glUseProgram and the standard uniforms, so that whatever the effect sets on the
  // same uniforms stands.
  if (impl_->active && impl_->active_effect) impl_->active_effect->ApplyToProgram(this, prog);
  glBindVertexArray(impl_->vao);
  uintptr_t off = vertex_offset;
  // With a buffer bound, GL takes this pointer as a byte offset into it.
  auto ptr = [&](uint32_t o) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(off + o)); };
  // Walks the vertex fields in their fixed order: position, normal, diffuse, specular, texture
  // coordinates. A vertex with kFvfXyzRhw, diffuse and kFvfTex1 has them at 0, 16 and 20, with 28
  // bytes in all.
  uint32_t o = 0;
  GLsizei st = static_cast<GLsizei>(stride);
  if (fvf & kFvfXyzRhw) {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, st, ptr(o));
    o += 16;
  } else {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, st, ptr(o));
    o += 12;
  }
  if (fvf & kFvfNormal) {
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, st, ptr(o));
    o += 12;
  } else {
    glDisableVertexAttribArray(4);
    // A disabled attribute reads as this constant for each vertex. Without it the shader would see
    // whatever constant was set last.
    glVertexAttrib3f(4, 0, 0, 1);
  }
  if (fvf & kFvfDiffuse) {
    glEnableVertexAttribArray(1);
    // The colour is a 32-bit ARGB value, which lies in little-endian memory as B, G, R, A. GL_BGRA
    // puts the channels back in order, and GL_TRUE scales them to 0..1.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, st, ptr(o));
    o += 4;
  } else {
    glDisableVertexAttribArray(1);
    // White leaves the texture unchanged when the two are multiplied.
    glVertexAttrib4f(1, 1, 1, 1, 1);
  }
  if (fvf & kFvfSpecular) {
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, st, ptr(o));
    o += 4;
  } else {
    glDisableVertexAttribArray(2);
    // Zero adds nothing to the colour.
    glVertexAttrib4f(2, 0, 0, 0, 0);
  }
  if (fvf & kFvfTex1) {
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, st, ptr(o));
  } else {
    glDisableVertexAttribArray(3);
    glVertexAttrib2f(3, 0, 0);
  }
  return true;
}

static void UploadBuffer(GpuBuffer* b, GLenum target, uint32_t* name, std::vector<uint8_t>& data, bool* discard,
                         uint32_t* begin, uint32_t* end) {
  // The first use sends the full contents, so pending discard and dirty marks are settled with it.
  if (!*name) {
    glGenBuffers(1, name);
    glBindBuffer(target, *name);
    glBufferData(target, static_cast<GLsizeiptr>(data.size()), data.data(), GL_STREAM_DRAW);
    *begin = *end = 0;
    *discard = false;
    return;
  }
  glBindBuffer(target, *name);
  // Gives the buffer fresh storage, so GL need not wait for earlier draws that still read the old
  // one. The new storage is undefined except for the dirty range written next.
  if (*discard) glBufferData(target, static_cast<GLsizeiptr>(data.size()), nullptr, GL_STREAM_DRAW);
  if (*end > *begin) glBufferSubData(target, *begin, *end - *begin, data.data() + *begin);
  *begin = *end = 0;
  *discard = false;
  (void)b;
}

GpuResult Device::DrawIndexedPrimitive(uint32_t type, int32_t base_vertex, uint32_t min_index, uint32_t num_vertices,
                                       uint32_t start_index, uint32_t prim_count) {
  (void)min_index;
  (void)num_vertices;
  // The argument checks come before the drawless return, so both kinds of device refuse the same
  // bad calls.
  if (!stream_ || !indices_ || prim_count == 0) return kGpuInvalidCall;
  // Any type other than a line list is drawn as a triangle list.
  uint32_t per = type == kPrimLineList ? 2 : 3;
  // Computed in 64 bits, so a huge primitive count cannot wrap round and slip past the size check
  // below.
  uint64_t count = static_cast<uint64_t>(prim_count) * per;
  // Indices are 16 bits wide. Two triangles from index 6 need (6 + 6) * 2 = 24 bytes.
  if ((start_index + count) * 2 > indices_->data_.size()) return kGpuInvalidCall;
  if (stream_->locked_ || indices_->locked_) return kGpuInvalidCall;
  if (Drawless()) return kGpuOk;
  // The index buffer binding is part of the vertex array object, so that object has to be bound
  // before the index upload.
  glBindVertexArray(impl_->vao);
  UploadBuffer(stream_, GL_ARRAY_BUFFER, &stream_->gl_name_, stream_->data_, &stream_->discard_, &stream_->dirty_begin_,
               &stream_->dirty_end_);
  // Must be in place before PrepareDraw, which points the attributes into this buffer.
  glBindBuffer(GL_ARRAY_BUFFER, stream_->gl_name_);
  if (!PrepareDraw(fvf_, stream_stride_, stream_offset_)) return kGpuInvalidCall;
  UploadBuffer(indices_, GL_ELEMENT_ARRAY_BUFFER, &indices_->gl_name_, indices_->data_, &indices_->discard_,
               &indices_->dirty_begin_, &indices_->dirty_end_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_->gl_name_);
  // The start index becomes a byte offset, two bytes each, and GL adds base_vertex to each index
  // it reads.
  glDrawElementsBaseVertex(type == kPrimLineList ? GL_LINES : GL_TRIANGLES, static_cast<GLsizei>(count),
                           GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(static_cast<uintptr_t>(start_index) * 2),
                           base_vertex);
  ++draw_calls_;
  return kGpuOk;
}

// Draws vertices straight from the caller's memory, without the bound stream or indices. The
// layout still comes from fvf_, but the stride is the argument.
GpuResult Device::DrawPrimitiveUp(uint32_t type, uint32_t prim_count, const void* vertices, uint32_t stride) {
  if (!vertices || prim_count == 0 || stride == 0) return kGpuInvalidCall;
  uint32_t per = type == kPrimLineList ? 2 : 3;
  size_t bytes = static_cast<size_t>(prim_count) * per * stride;
  if (Drawless()) return kGpuOk;
  glBindVertexArray(impl_->vao);
  glBindBuffer(GL_ARRAY_BUFFER, impl_->up_buffer);
  // GL copies the vertices during the call, so the caller may reuse its memory at once. New
  // storage each time keeps earlier draws unaffected.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices, GL_STREAM_DRAW);
  if (!PrepareDraw(fvf_, stride, 0)) return kGpuInvalidCall;
  glDrawArrays(type == kPrimLineList ? GL_LINES : GL_TRIANGLES, 0, static_cast<GLsizei>(prim_count * per));
  ++draw_calls_;
  return kGpuOk;
}

// ---- copies ----

bool Device::ReadSurface(GpuSurface* s, std::vector<uint32_t>* argb) {
  if (!s || !argb) return false;
  // Sized and zeroed before anything can fail, so an early return of true hands out a black,
  // transparent picture.
  argb->assign(static_cast<size_t>(s->width_) * s->height_, 0);
  GpuTexture* t = s->texture_;
  // A texture with its texels in main memory is decoded from there, without reading from GL unless
  // they had been dropped.
  if (t && t->cpu_side_) {
    std::lock_guard<std::mutex> lock(t->mutex_);
    if (t->pixels_.empty() && t->dropped_ && !t->EnsureTexels()) return false;
    // Bytes never made are all zero: what the zeroed answer holds.
    if (t->pixels_.empty()) return true;
    uint32_t bpp = FormatBytesPerPixel(t->format_);
    for (size_t i = 0; i < argb->size(); ++i) (*argb)[i] = DecodePixel(t->format_, &t->pixels_[i * bpp]);
    return true;
  }
  if (s->usage_ & kUsageDepthStencil) return false;
  if (IsMultisampledColour(s)) return false;  // resolve it first
  // Nothing was ever drawn into it: it holds what a new target holds.
  if (Drawless()) return true;
  FlushDeletions();
  GLuint name = SurfaceColourName(s);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->read_fbo);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glReadPixels(0, 0, static_cast<GLsizei>(s->width_), static_cast<GLsizei>(s->height_), GL_BGRA, GL_UNSIGNED_BYTE,
               argb->data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  targets_dirty_ = true;
  // The alpha byte of this format carries no meaning, so callers get it as opaque.
  if (s->format_ == kFmtX8R8G8B8)
    for (auto& p : *argb) p |= 0xFF000000u;
  return true;
}

void Device::Finish() {
  // Waits until GL has carried out the commands given so far.
  if (!Drawless()) glFinish();
}

bool Device::WriteRenderTarget(GpuTexture* t, const std::vector<uint32_t>& argb) {
  // Only for textures without a copy in main memory, and the pixel count must match the texture
  // exactly.
  if (!t || t->cpu_side_ || argb.size() != static_cast<size_t>(t->width_) * t->height_) return false;
  if (Drawless()) return true;
  FlushDeletions();
  GLuint name = TextureName(t);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(t->width_), static_cast<GLsizei>(t->height_), GL_BGRA,
                  GL_UNSIGNED_BYTE, argb.data());
  return true;
}

GpuResult Device::ResolveSurface(GpuSurface* src, GpuSurface* dest) {
  if (!src || !dest || !(src->usage_ & kUsageRenderTarget) || !(dest->usage_ & kUsageRenderTarget) ||
      (dest->texture_ != nullptr && dest->texture_->cpu_side_) || IsMultisampledColour(dest))
    return kGpuInvalidCall;
  // A blit from a multisampled source cannot scale, so the sizes have to agree.
  if (src->width_ != dest->width_ || src->height_ != dest->height_) return kGpuInvalidCall;
  if (Drawless()) return kGpuOk;
  FlushDeletions();
  const GLuint from = SurfaceColourName(src), to = SurfaceColourName(dest);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->read_fbo);
  if (IsMultisampledColour(src))
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, from);
  else
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, from, 0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // The draw side borrows the target framebuffer; the next draw binds the
  // device's targets again.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl_->draw_fbo);
  // The destination goes on the first point and the other points are emptied. A leftover
  // attachment with another sample count would make the framebuffer incomplete.
  for (GLenum i = 0; i < 3; ++i)
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, i == 0 ? to : 0, 0);
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  const GLenum buffer = GL_COLOR_ATTACHMENT0;
  glDrawBuffers(1, &buffer);
  glDisable(GL_SCISSOR_TEST);
  const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
                        glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  const GLint w = static_cast<GLint>(src->width_), h = static_cast<GLint>(src->height_);
  if (complete) glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // draw_fbo now holds the destination in place of the device's targets, so ApplyTargets has to
  // rebuild it.
  targets_dirty_ = true;
  return complete ? kGpuOk : kGpuInvalidCall;
}

GpuResult Device::GetRenderTargetData(GpuSurface* rt, GpuSurface* dest) {
  if (!rt || !dest || !dest->texture_ || !dest->texture_->cpu_side_) return kGpuInvalidCall;
  if (rt->width_ != dest->width_ || rt->height_ != dest->height_) return kGpuInvalidCall;
  std::vector<uint32_t> px;
  // Read before the destination is locked: ReadSurface may lock a texture's mutex itself, and a
  // std::mutex must not be locked twice by one thread.
  if (!ReadSurface(rt, &px)) return kGpuInvalidCall;
  GpuTexture* t = dest->texture_;
  std::lock_guard<std::mutex> lock(t->mutex_);
  if (!t->EnsureTexels()) return kGpuInvalidCall;
  uint32_t bpp = FormatBytesPerPixel(t->format_);
  for (size_t i = 0; i < px.size(); ++i) EncodePixel(t->format_, px[i], &t->pixels_[i * bpp]);
  // The next TextureName sends the new texels to GL, and the opacity has to be worked out afresh.
  t->dirty_ = true;
  t->opaque_ = -1;
  return kGpuOk;
}

// Copies and scales by picking the nearest source pixel at or before each position. The rectangles
// are left, top, right, bottom, with null for the whole surface.
GpuResult Device::CopySurfaceUnfiltered(GpuSurface* dest, const int32_t* dr, GpuSurface* src, const int32_t* sr) {
  if (!dest || !src || !dest->texture_ || !dest->texture_->cpu_side_) return kGpuInvalidCall;
  std::vector<uint32_t> px;
  // The source is read into a copy first, so overlapping areas of one texture still give the old
  // pixels.
  if (!ReadSurface(src, &px)) return kGpuInvalidCall;
  int32_t s[4] = {0, 0, static_cast<int32_t>(src->width_), static_cast<int32_t>(src->height_)};
  int32_t d[4] = {0, 0, static_cast<int32_t>(dest->width_), static_cast<int32_t>(dest->height_)};
  if (sr) std::memcpy(s, sr, sizeof s);
  if (dr) std::memcpy(d, dr, sizeof d);
  // Both rectangles must lie inside their surfaces and be at least one pixel wide and high. This
  // also keeps the divisions by dw and dh below from dividing by zero.
  if (s[0] < 0 || s[1] < 0 || s[2] > static_cast<int32_t>(src->width_) || s[3] > static_cast<int32_t>(src->height_) ||
      d[0] < 0 || d[1] < 0 || d[2] > static_cast<int32_t>(dest->width_) || d[3] > static_cast<int32_t>(dest->height_) ||
      s[2] <= s[0] || s[3] <= s[1] || d[2] <= d[0] || d[3] <= d[1])
    return kGpuInvalidCall;
  GpuTexture* t = dest->texture_;
  std::lock_guard<std::mutex> lock(t->mutex_);
  if (!t->EnsureTexels()) return kGpuInvalidCall;
  uint32_t bpp = FormatBytesPerPixel(t->format_);
  int32_t dw = d[2] - d[0], dh = d[3] - d[1], sw = s[2] - s[0], sh = s[3] - s[1];
  for (int32_t y = 0; y < dh; ++y) {
    // Rounds down, so the source row stays below s[3]. From 4 rows to 2 it takes rows 0 and 2;
    // from 2 rows to 4 it takes 0, 0, 1, 1. The product is 64-bit to avoid overflow.
    int32_t sy = s[1] + static_cast<int32_t>(static_cast<int64_t>(y) * sh / dh);
    for (int32_t x = 0; x < dw; ++x) {
      int32_t sx = s[0] + static_cast<int32_t>(static_cast<int64_t>(x) * sw / dw);
      uint32_t c = px[static_cast<size_t>(sy) * src->width_ + sx];
      EncodePixel(t->format_, c, &t->pixels_[(static_cast<size_t>(d[1] + y) * t->width_ + d[0] + x) * bpp]);
    }
  }
  // The texels changed in main memory only, so they are marked for upload and the opacity is
  // unknown again.
  t->dirty_ = true;
  t->opaque_ = -1;
  return kGpuOk;
}

}  // namespace vrk
