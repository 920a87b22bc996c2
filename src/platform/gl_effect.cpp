// Effect files and effects on GL programs.
#include "platform/gl_effect.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/gl_internal.h"

namespace vrk {

namespace {

// Bounds on what a source text may ask for: name length in characters, elements of one array
// parameter, and params, samplers, code blocks and techniques taken together. ParseEffectSource
// refuses anything beyond them.
constexpr size_t kMaxName = 128;
constexpr uint32_t kMaxArray = 1024;
constexpr size_t kMaxItems = 4096;

// Accepts letters, digits and underscores with no leading digit, because parameter names are
// pasted into GLSL declarations as identifiers. The casts to unsigned char are needed: isalnum and
// isdigit are undefined for negative values, which a plain char can hold.
bool ValidName(const std::string& s) {
  if (s.empty() || s.size() > kMaxName) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return !std::isdigit(static_cast<unsigned char>(s[0]));
}

// Decimal digits only, with no sign or blanks. Ten digits are enough for 4294967295, and the
// length limit keeps the 64-bit sum from overflowing before the range test: 9999999999 is summed
// exactly and then refused. *out is written only on success.
bool ParseNumber(const std::string& s, uint32_t* out) {
  if (s.empty() || s.size() > 10) return false;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// Splits at runs of spaces and tabs, so "param  float4 tint" gives three words. Trailing blanks
// leave j equal to i and add nothing; no word in the result is empty, which lets the parser look
// at w[0][0].
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> w;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) w.push_back(line.substr(i, j - i));
    i = j;
  }
  return w;
}

// For numeric types the code is also the number of floats in one element, which CreateEffect uses
// to size the value storage: float3 with count 4 takes 3 x 4 = 12 floats. 100 marks a texture,
// which has no floats, and 0 an unknown type.
uint32_t TypeCode(const std::string& t) {
  if (t == "float") return 1;
  if (t == "float2") return 2;
  if (t == "float3") return 3;
  if (t == "float4") return 4;
  if (t == "float4x4") return 16;
  if (t == "texture") return 100;
  return 0;
}

const char* GlslType(uint32_t code) {
  switch (code) {
    case 1: return "float";
    case 2: return "vec2";
    case 3: return "vec3";
    case 4: return "vec4";
    case 16: return "mat4";
    default: return "sampler2D";
  }
}

}  // namespace

// Reads line by line into *out, which is cleared first and may be partly filled when false is
// returned. Passes attach to the latest technique and states to the latest pass, so the order of
// those lines matters. Names are not resolved here: a pass may name code that does not exist,
// which CreateEffect finds out.
bool ParseEffectSource(const char* text, size_t size, EffectSource* out, std::string* error) {
  *out = EffectSource();
  size_t pos = 0;
  int line_no = 0;
  auto fail = [&](const char* what) {
    if (error) *error = "line " + std::to_string(line_no) + ": " + what;
    return false;
  };
  // Hands out one line without its line end, dropping trailing CRs so that CRLF files read the
  // same. A last line without a newline still counts: "a\nb" gives "a", then "b", then false. Code
  // bodies are read through it too, which keeps line_no right for messages.
  auto next_line = [&](std::string* line) {
    if (pos >= size) return false;
    size_t end = pos;
    while (end < size && text[end] != '\n') ++end;
    line->assign(text + pos, end - pos);
    while (!line->empty() && line->back() == '\r') line->pop_back();
    pos = end < size ? end + 1 : end;
    ++line_no;
    return true;
  };
  std::string line;
  // The header must be the very first line; comments and blank lines are accepted only after it.
  // An empty text fails with line number 0, as no line was read.
  if (!next_line(&line) || Words(line) != std::vector<std::string>{"vrkfx", "1"}) return fail("not an effect file");
  while (next_line(&line)) {
    if (line.find('\0') != std::string::npos) return fail("NUL byte");
    auto w = Words(line);
    // '#' starts a comment only at the beginning of a line's first word. After other words it is
    // just one more word, so "param float x # note" fails as a bad param.
    if (w.empty() || w[0][0] == '#') continue;
    // Passes and states are not counted here; they have their own limits of 16 per technique and
    // 64 per pass.
    size_t items = out->params.size() + out->samplers.size() + out->code.size() + out->techniques.size();
    if (items > kMaxItems) return fail("too many items");
    if (w[0] == "param") {
      if (w.size() < 3 || w.size() > 4 || !TypeCode(w[1]) || !ValidName(w[2])) return fail("bad param");
      // A count of 0 means "not an array", so an explicit 0 is refused. "param float4 k 1" keeps
      // count 1 and is declared as an array of one, unlike "param float4 k".
      EffectParamSource p{w[1], w[2], 0};
      if (w.size() == 4 && (!ParseNumber(w[3], &p.count) || p.count == 0 || p.count > kMaxArray))
        return fail("bad array count");
      for (auto& q : out->params)
        if (q.name == p.name) return fail("duplicate param");
      out->params.push_back(p);
    } else if (w[0] == "sampler") {
      EffectSamplerSource s;
      // The texture name is checked only for its form, not against the params, so a sampler line
      // may come before its param or match none.
      if (w.size() != 4 || !ValidName(w[1]) || !ParseNumber(w[2], &s.filter) || !ParseNumber(w[3], &s.address))
        return fail("bad sampler");
      s.texture = w[1];
      out->samplers.push_back(s);
    } else if (w[0] == "code") {
      if (w.size() != 2 || !ValidName(w[1])) return fail("bad code name");
      EffectCodeSource c;
      c.name = w[1];
      bool closed = false;
      // The body is taken as it stands: '#' lines, blank lines and keywords all belong to the
      // code. Only a line that is exactly "endcode", with no blanks around it, ends the block.
      while (next_line(&line)) {
        if (line == "endcode") {
          closed = true;
          break;
        }
        if (line.find('\0') != std::string::npos) return fail("NUL byte");
        c.text += line;
        c.text += '\n';
      }
      if (!closed) return fail("code without endcode");
      for (auto& q : out->code)
        if (q.name == c.name) return fail("duplicate code");
      out->code.push_back(std::move(c));
    } else if (w[0] == "technique") {
      if (w.size() != 2 || !ValidName(w[1])) return fail("bad technique");
      out->techniques.push_back({w[1], {}});
    } else if (w[0] == "pass") {
      if (out->techniques.empty()) return fail("pass outside a technique");
      EffectPassSource p;
      // The ps= and vs= words may come in either order, and a repeated one replaces the earlier.
      // An empty vertex name is left for CreateEffect, which then uses the default vertex main.
      for (size_t i = 1; i < w.size(); ++i) {
        if (w[i].rfind("ps=", 0) == 0 && ValidName(w[i].substr(3))) p.pixel = w[i].substr(3);
        else if (w[i].rfind("vs=", 0) == 0 && ValidName(w[i].substr(3))) p.vertex = w[i].substr(3);
        else return fail("bad pass");
      }
      if (p.pixel.empty()) return fail("pass without ps");
      if (out->techniques.back().passes.size() >= 16) return fail("too many passes");
      out->techniques.back().passes.push_back(p);
    } else if (w[0] == "state") {
      // The state number must lie below kRenderStateCount, the size of the device's state table,
      // since BeginPass hands it to SetRenderState. The value may be any 32-bit number.
      uint32_t s = 0, v = 0;
      if (w.size() != 3 || !ParseNumber(w[1], &s) || !ParseNumber(w[2], &v) || s >= kRenderStateCount)
        return fail("bad state");
      if (out->techniques.empty() || out->techniques.back().passes.empty()) return fail("state outside a pass");
      auto& states = out->techniques.back().passes.back().states;
      if (states.size() >= 64) return fail("too many states");
      states.emplace_back(s, v);
    } else {
      return fail("unknown keyword");
    }
  }
  return true;
}

// Writes the text form that ParseEffectSource reads, grouped by kind: params, samplers, code, then
// techniques with their passes and states. Comments, spacing and the original mix of kinds are not
// kept in EffectSource and so do not come back.
std::string WriteEffectSource(const EffectSource& s) {
  std::string o = "vrkfx 1\n";
  for (auto& p : s.params) {
    o += "param " + p.type + " " + p.name;
    // A zero count is left out, because the parser refuses it as an array size.
    if (p.count) o += " " + std::to_string(p.count);
    o += "\n";
  }
  for (auto& p : s.samplers) o += "sampler " + p.texture + " " + std::to_string(p.filter) + " " + std::to_string(p.address) + "\n";
  for (auto& c : s.code) {
    o += "code " + c.name + "\n" + c.text;
    // Keeps "endcode" on a line of its own, without which the parser would not see the end of the
    // block.
    if (!c.text.empty() && c.text.back() != '\n') o += "\n";
    o += "endcode\n";
  }
  for (auto& t : s.techniques) {
    o += "technique " + t.name + "\n";
    for (auto& p : t.passes) {
      o += "pass ps=" + p.pixel;
      if (!p.vertex.empty()) o += " vs=" + p.vertex;
      o += "\n";
      for (auto& st : p.states) o += "state " + std::to_string(st.first) + " " + std::to_string(st.second) + "\n";
    }
  }
  return o;
}

// Order counts: the same params listed in another order compare unequal. The sizes are compared
// first so that one index is valid in both lists.
bool operator==(const EffectSource& a, const EffectSource& b) {
  if (a.params.size() != b.params.size() || a.samplers.size() != b.samplers.size() || a.code.size() != b.code.size() ||
      a.techniques.size() != b.techniques.size())
    return false;
  for (size_t i = 0; i < a.params.size(); ++i)
    if (a.params[i].type != b.params[i].type || a.params[i].name != b.params[i].name || a.params[i].count != b.params[i].count)
      return false;
  for (size_t i = 0; i < a.samplers.size(); ++i)
    if (a.samplers[i].texture != b.samplers[i].texture || a.samplers[i].filter != b.samplers[i].filter ||
        a.samplers[i].address != b.samplers[i].address)
      return false;
  for (size_t i = 0; i < a.code.size(); ++i)
    if (a.code[i].name != b.code[i].name || a.code[i].text != b.code[i].text) return false;
  for (size_t i = 0; i < a.techniques.size(); ++i) {
    auto& x = a.techniques[i];
    auto& y = b.techniques[i];
    if (x.name != y.name || x.passes.size() != y.passes.size()) return false;
    for (size_t j = 0; j < x.passes.size(); ++j)
      if (x.passes[j].vertex != y.passes[j].vertex || x.passes[j].pixel != y.passes[j].pixel ||
          x.passes[j].states != y.passes[j].states)
        return false;
  }
  return true;
}

// ---- the effect object ----

GpuResult Device::CreateEffect(const char* text, size_t size, GpuEffect** out, std::string* errors) {
  // *out is cleared before any work, so a caller finds null after each later failure.
  if (!out) return kGpuInvalidCall;
  *out = nullptr;
  EffectSource src;
  std::string err;
  if (!text || !ParseEffectSource(text, size, &src, &err)) {
    if (errors) *errors = err;
    return kGpuInvalidCall;
  }
  auto* e = new GpuEffect(this);
  // The effect may outlive its device; its destructor asks this shared record before it touches
  // device_.
  e->shared_ = shared_;
  std::string decls;
  for (auto& p : src.params) {
    GpuEffect::Param q;
    q.name = p.name;
    q.type = TypeCode(p.type);
    q.count = p.count ? p.count : 1;
    // Values start at zero, so a parameter that is never set still has a full block to upload.
    if (q.type != 100) q.values.assign(static_cast<size_t>(q.type) * q.count, 0.0f);
    // The loop runs to the end, so the last sampler line for a texture wins.
    for (auto& s : src.samplers)
      if (s.texture == p.name) {
        q.filter = s.filter;
        q.address = s.address;
      }
    // "param float4 tint 3" becomes "uniform vec4 tint[3];". The same declarations go into both
    // the vertex and the pixel text, so either stage can read any parameter.
    decls += std::string("uniform ") + GlslType(q.type) + " " + q.name;
    if (p.count) decls += "[" + std::to_string(p.count) + "]";
    decls += ";\n";
    e->params_.push_back(std::move(q));
  }
  // The code block named "common" is put before the pixel code of every pass, but not before
  // vertex code. Without such a block the text is empty.
  std::string common;
  for (auto& c : src.code)
    if (c.name == "common") common = c.text;
  // The pointer handed back refers into src, which stays unchanged until this function returns.
  auto code_of = [&](const std::string& name, const std::string** found) {
    for (auto& c : src.code)
      if (c.name == name) {
        *found = &c.text;
        return true;
      }
    return false;
  };
  for (auto& t : src.techniques) {
    GpuEffect::Technique tech;
    tech.name = t.name;
    for (auto& p : t.passes) {
      const std::string* ps = nullptr;
      const std::string* vs = nullptr;
      if (!code_of(p.pixel, &ps) || (!p.vertex.empty() && !code_of(p.vertex, &vs))) {
        if (errors) *errors = "technique " + t.name + ": unknown code";
        e->Release();
        return kGpuInvalidCall;
      }
      std::string vtext = std::string(kVertexPrelude) + decls + (vs ? *vs : std::string(kVertexDefaultMain)) +
                          kVertexEpilogue;
      std::string ptext = std::string(kPixelPrelude) + decls + common + *ps + kPixelEpilogue;
      auto* prog = new GlProgram;
      std::string log;
      // A drawless device runs no program: the effect keeps its parameters
      // and passes alone.
      if (!Drawless() && !BuildGlProgram(vtext, ptext, prog, &log)) {
        delete prog;
        if (errors) *errors = "technique " + t.name + ": " + log;
        e->Release();
        return kGpuInvalidCall;
      }
      GpuEffect::Pass pass;
      pass.program = prog;
      pass.states = p.states;
      // One location per parameter, in the order of params_, so one index serves both lists. It is
      // -1 where the program does not use the parameter; ApplyToProgram skips those and
      // TechniqueReads relies on them.
      for (auto& q : e->params_)
        pass.locations.push_back(Drawless() ? -1 : glGetUniformLocation(prog->program, q.name.c_str()));
      tech.passes.push_back(std::move(pass));
    }
    e->techniques_.push_back(std::move(tech));
  }
  if (!Drawless()) glGenSamplers(8, e->sampler_objects_);
  *out = e;
  return kGpuOk;
}

GpuEffect::~GpuEffect() {
  const bool device_alive = shared_ && shared_->Alive();
  // A drawless device's effects hold no GL names.
  const bool alive = device_alive && !device_->Drawless();
  // Done before the programs are deleted, as the device would otherwise keep pointing at one of
  // them.
  if (device_alive && device_->impl()->active_effect == this) device_->UnbindShaders();
  for (auto& p : params_)
    if (p.texture) p.texture->Release();
  for (auto& t : techniques_)
    for (auto& p : t.passes) {
      // Without the device its programs went with the context.
      DeleteGlProgramVariants(p.program, alive);
      if (alive) glDeleteProgram(p.program->program);
      delete p.program;
    }
  if (alive) glDeleteSamplers(8, sampler_objects_);
}

// Handles are the index plus one, so that 0 can mean "not found": the first parameter is 1. The
// methods that take a handle refuse 0 and subtract one.
uint32_t GpuEffect::GetParameterByName(const char* name) const {
  if (!name) return 0;
  for (size_t i = 0; i < params_.size(); ++i)
    if (params_[i].name == name) return static_cast<uint32_t>(i + 1);
  return 0;
}

// Same handles as for parameters. The parser does not refuse repeated technique names; the first
// one is found.
uint32_t GpuEffect::GetTechniqueByName(const char* name) const {
  if (!name) return 0;
  for (size_t i = 0; i < techniques_.size(); ++i)
    if (techniques_[i].name == name) return static_cast<uint32_t>(i + 1);
  return 0;
}

// True if at least one pass's program uses the parameter. On a drawless device all locations are
// -1, so the answer is false there.
bool GpuEffect::TechniqueReads(uint32_t technique, uint32_t param) const {
  if (technique == 0 || technique > techniques_.size() || param == 0 || param > params_.size()) return false;
  // A build of a program differs from its pass's program only in the
  // device's fixed stages, which read none of the effect's parameters.
  for (const Pass& pass : techniques_[technique - 1].passes)
    if (pass.locations[param - 1] >= 0) return true;
  return false;
}

GpuResult GpuEffect::SetTechnique(uint32_t t) {
  if (t == 0 || t > techniques_.size()) return kGpuInvalidCall;
  technique_ = t - 1;
  return kGpuOk;
}

// Copies at most the parameter's own size and leaves the rest as it was: 16 bytes given to a
// single float4x4 replace its first 4 floats of 16. Nothing goes to GL here; ApplyToProgram
// uploads the values.
GpuResult GpuEffect::SetValue(uint32_t param, const void* data, uint32_t bytes) {
  if (param == 0 || param > params_.size() || !data) return kGpuInvalidCall;
  Param& p = params_[param - 1];
  if (p.type == 100) return kGpuInvalidCall;
  size_t n = std::min<size_t>(bytes, p.values.size() * sizeof(float));
  std::memcpy(p.values.data(), data, n);
  return kGpuOk;
}

GpuResult GpuEffect::SetTexture(uint32_t param, GpuTexture* texture) {
  if (param == 0 || param > params_.size()) return kGpuInvalidCall;
  Param& p = params_[param - 1];
  if (p.type != 100) return kGpuInvalidCall;
  // The new reference is taken before the old one is dropped, so setting the same texture again
  // cannot delete it in between.
  if (texture) texture->AddRef();
  if (p.texture) p.texture->Release();
  p.texture = texture;
  return kGpuOk;
}

GpuResult GpuEffect::Begin(uint32_t* passes) {
  if (techniques_.empty()) return kGpuInvalidCall;
  begun_ = true;
  if (passes) *passes = static_cast<uint32_t>(techniques_[technique_].passes.size());
  return kGpuOk;
}

GpuResult GpuEffect::BeginPass(uint32_t pass) {
  if (!begun_ || pass >= techniques_[technique_].passes.size()) return kGpuInvalidCall;
  pass_ = static_cast<int32_t>(pass);
  Pass& p = techniques_[technique_].passes[pass];
  // The old values of these states are not saved here, so a caller that needs them back must keep
  // them itself.
  for (auto& st : p.states) device_->SetRenderState(st.first, st.second);
  device_->impl()->active = p.program;
  device_->impl()->active_effect = this;
  return kGpuOk;
}

// Has nothing to send: ApplyToProgram reads the current values each time it is called.
GpuResult GpuEffect::CommitChanges() { return begun_ ? kGpuOk : kGpuInvalidCall; }

GpuResult GpuEffect::EndPass() {
  if (pass_ < 0) return kGpuInvalidCall;
  // -1 means no pass is open and makes ApplyToProgram return at once.
  pass_ = -1;
  device_->UnbindShaders();
  return kGpuOk;
}

GpuResult GpuEffect::End() {
  if (!begun_) return kGpuInvalidCall;
  begun_ = false;
  pass_ = -1;
  // Also covers a pass left open without EndPass. If another effect has become active since, its
  // program stays bound.
  if (device_->impl()->active_effect == this) device_->UnbindShaders();
  return kGpuOk;
}

// Uploads the open pass's parameters to the given program with glUniform calls, which write to the
// program in use, so that program must be current already.
void GpuEffect::ApplyToProgram(Device* device, const GlProgram* program) {
  if (pass_ < 0) return;
  Pass& pass = techniques_[technique_].passes[static_cast<size_t>(pass_)];
  // The pass's program, or one of its builds, whose parameters live
  // elsewhere (looked up the first time it draws).
  const std::vector<int32_t>* found = program == pass.program ? &pass.locations : nullptr;
  for (size_t v = 0; found == nullptr && v < pass.variant_locations.size(); ++v)
    if (pass.variant_locations[v].first == program) found = &pass.variant_locations[v].second;
  if (found == nullptr) {
    // A program that is neither the pass's own nor one of its variants is left alone, since these
    // parameters have no locations in it.
    bool ours = false;
    for (const auto& built : pass.program->variants) ours = ours || built.second == program;
    if (!ours) return;
    std::vector<int32_t> locations;
    for (auto& q : params_) locations.push_back(glGetUniformLocation(program->program, q.name.c_str()));
    pass.variant_locations.emplace_back(program, std::move(locations));
    // Points into a vector that may move when it grows, so the pointer is used only within this
    // call.
    found = &pass.variant_locations.back().second;
  }
  const std::vector<int32_t>& locations = *found;
  // Texture parameters take units from 1 upwards in the order of params_, counting only those the
  // program uses. Unit 0 is never given to a parameter.
  GLint unit = 1;
  for (size_t i = 0; i < params_.size(); ++i) {
    GLint loc = locations[i];
    if (loc < 0) continue;
    Param& p = params_[i];
    GLsizei n = static_cast<GLsizei>(p.count);
    switch (p.type) {
      case 1: glUniform1fv(loc, n, p.values.data()); break;
      case 2: glUniform2fv(loc, n, p.values.data()); break;
      case 3: glUniform3fv(loc, n, p.values.data()); break;
      case 4: glUniform4fv(loc, n, p.values.data()); break;
      // Without transposing, GL takes each four floats as a column. A matrix stored row by row for
      // v x M therefore gives the same result as M * v in GLSL.
      case 16: glUniformMatrix4fv(loc, n, GL_FALSE, p.values.data()); break;
      default: {
        // sampler_objects_ is made with 8 names, so the unit must stay below 8; units 1 to 7 serve
        // at most seven textures.
        if (unit >= 8) break;
        // glBindTexture acts on the active unit, so the unit is chosen first. glBindSampler below
        // takes the unit as an argument instead.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, p.texture ? device->TextureName(p.texture) : 0);
        // A sampler object overrides the texture's own filter and wrap settings, so one texture
        // can be read differently by two parameters.
        GLuint s = sampler_objects_[unit];
        // Filters other than point and none become linear, and address modes other than wrap and
        // mirror clamp to the edge. Neither minifying filter uses mipmaps.
        GLint f = (p.filter == kFilterPoint || p.filter == kFilterNone) ? GL_NEAREST : GL_LINEAR;
        GLint a = p.address == kAddressWrap ? GL_REPEAT : p.address == kAddressMirror ? GL_MIRRORED_REPEAT : GL_CLAMP_TO_EDGE;
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, f);
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, f);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, a);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, a);
        glBindSampler(static_cast<GLuint>(unit), s);
        glUniform1i(loc, unit);
        ++unit;
        break;
      }
    }
  }
  // Leaves unit 0 active, so later texture calls that do not choose a unit do not change a
  // parameter's binding.
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace vrk
