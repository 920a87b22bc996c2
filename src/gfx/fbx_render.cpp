#include "gfx/fbx_render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/file_buffer.h"
#include "core/game_file.h"
#include "gfx/dx_device.h"
#include "gfx/dx_lost_res.h"
#include "gfx/dx_texture.h"
#include "platform/gl_effect.h"

using namespace core;

namespace gfx {

namespace {

struct StageSettings {
  gfx::CDxTex** target = nullptr;
  vrk::GpuSurface* target_surface = nullptr;  // wins over `target` when set
  vrk::GpuSurface* depth = nullptr;
  FbxFog fog;
  FbxLight light;
  uint32_t cull_mode = vrk::kCullCw;
  FbxStageCamera camera;
  FbxTint tint;
  vrk::GpuTexture* glow = nullptr;
  float glow_mul[3] = {};
};
StageSettings g_stage;

struct ModelEffect {
  vrk::GpuEffect* effect = nullptr;
  bool loaded = false;
  // Each kind's builds: [fog][glow][tint] (0 off, 1 on); a build the
  // effect lacks falls back to the tinted one, and that to the one with fog
  // and without glow.
  uint32_t tec_easy[2][2][2] = {}, tec_nt[2][2][2] = {}, tec_light[2][2][2] = {};
  uint32_t world = 0, view = 0, proj = 0, camera_pos = 0, light_position = 0, light_vector = 0, light_diffuse = 0,
           light_ambient = 0, light_specular = 0, fog_coord = 0, fog_colour = 0, diffuse_map = 0, normal_map = 0,
           mate_diffuse = 0, mate_specular = 0, mate_power = 0, mate_intensity = 0, tint_mul = 0, tint_add = 0,
           glow_map = 0, glow_mul = 0, glow_uv = 0;
  // A light of another colour than white: the lit build multiplies by it,
  // a white one draws with the unlit build (the same bytes, a multiply less
  // per pixel).
  bool lighting = false;
};
ModelEffect g_fx;

FbxMatrix Multiply(const FbxMatrix& a, const FbxMatrix& b) {
  FbxMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

void SetTransform(vrk::Device* d, uint32_t type, const FbxMatrix& m) { d->SetTransform(type, &m.m[0][0]); }

void SetFx(uint32_t param, const void* data, uint32_t bytes) {
  if (g_fx.loaded && param != 0) g_fx.effect->SetValue(param, data, bytes);
}

void SetDrawStates(vrk::Device* d, uint32_t cull) {
  d->UnbindShaders();
  d->SetRenderState(vrk::kRsLighting, 0);
  d->SetSamplerState(0, vrk::kSampMagFilter, vrk::kFilterPoint);
  d->SetSamplerState(0, vrk::kSampMinFilter, vrk::kFilterPoint);
  d->SetSamplerState(0, vrk::kSampAddressU, vrk::kAddressWrap);
  d->SetSamplerState(0, vrk::kSampAddressV, vrk::kAddressWrap);
  d->SetRenderState(vrk::kRsAlphaBlendEnable, 1);
  d->SetRenderState(vrk::kRsZWriteEnable, 1);
  d->SetRenderState(vrk::kRsZEnable, 1);
  d->SetRenderState(vrk::kRsZFunc, vrk::kCmpLessEqual);
  d->SetRenderState(vrk::kRsClipping, 1);
  d->SetRenderState(vrk::kRsCullMode, cull);
  d->SetRenderState(vrk::kRsAlphaTestEnable, 1);
  d->SetRenderState(vrk::kRsAlphaRef, 0);
  d->SetRenderState(vrk::kRsAlphaFunc, vrk::kCmpGreater);
}

void RestoreStates(vrk::Device* d) {
  d->UnbindShaders();
  d->SetRenderState(vrk::kRsAlphaBlendEnable, 1);
  d->SetRenderState(vrk::kRsZEnable, 0);
  d->SetRenderState(vrk::kRsZWriteEnable, 0);
  d->SetRenderState(vrk::kRsAlphaTestEnable, 0);
  d->SetRenderState(vrk::kRsAlphaFunc, vrk::kCmpGreater);
  d->SetSamplerState(0, vrk::kSampMagFilter, vrk::kFilterPoint);
  d->SetSamplerState(0, vrk::kSampMinFilter, vrk::kFilterPoint);
  d->SetSamplerState(0, vrk::kSampAddressU, vrk::kAddressClamp);
  d->SetSamplerState(0, vrk::kSampAddressV, vrk::kAddressClamp);
  d->SetRenderState(vrk::kRsCullMode, vrk::kCullNone);
  d->SetRenderState(vrk::kRsLighting, 0);
  d->SetTexture(0, nullptr);
}

// ---- where depth decides ----
//
// A pixel that one triangle of the model covers, and no other, shows that
// triangle whatever the depth test says: it passes against the cleared
// buffer (every fragment lies between the near and far planes), and no
// later triangle reads what it writes there. Only where two triangles can
// cover one pixel does the test decide, and there it stays; elsewhere the
// model draws without depth, which is a good part of the software
// rasteriser's time over a full-screen model. Two triangles that share an
// edge (the same two vertices of one mesh) and lie on either side of it
// never cover one pixel twice: the rasteriser's fill rule gives each pixel
// on the edge to one of them.

int32_t g_target_w = 0, g_target_h = 0;

struct PixelRect {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

PixelRect Meet(const PixelRect& a, const PixelRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// A triangle of the model as it lands on the target, in pixels (pixel k's
// centre at k).
struct ScreenTri {
  double x[3], y[3];
  int32_t mesh;
  PixelRect box;  // every pixel it can cover, with a margin for rounding
};

constexpr double kMargin = 2.0;  // pixels, far beyond float rounding

struct DepthPlan {
  bool on = false;
  // The band where depth decides (empty: nowhere) and the rest of the
  // target around it.
  PixelRect band;
  PixelRect rest[4];
};
DepthPlan g_plan;
bool g_depth_plan_enabled = true;

// One group's box in the draw order, for the draw pass.
struct GroupBox {
  int32_t node, group;
  PixelRect box;
};
std::vector<GroupBox> g_group_boxes;

// Whether the triangles' pixels, grown by the margin, can meet: no edge
// of either separates them.
bool CanMeet(const ScreenTri& a, const ScreenTri& b) {
  const ScreenTri* t[2] = {&a, &b};
  for (int which = 0; which < 2; ++which)
    for (int e = 0; e < 3; ++e) {
      const ScreenTri& s = *t[which];
      const double nx = -(s.y[(e + 1) % 3] - s.y[e]), ny = s.x[(e + 1) % 3] - s.x[e];
      const double len = std::sqrt(nx * nx + ny * ny);
      if (!(len > 0)) continue;
      double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
      for (int k = 0; k < 2; ++k)
        for (int v = 0; v < 3; ++v) {
          const double p = t[k]->x[v] * nx + t[k]->y[v] * ny;
          lo[k] = std::min(lo[k], p), hi[k] = std::max(hi[k], p);
        }
      const double gap = 2 * kMargin * len;
      if (hi[0] + gap < lo[1] || hi[1] + gap < lo[0]) return false;
    }
  return true;
}

// Two triangles of one mesh on either side of an edge they share.
bool SplitByTheirEdge(const ScreenTri& a, const ScreenTri& b) {
  if (a.mesh != b.mesh) return false;
  int shared_a[2], shared_b[2], n = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (a.x[i] == b.x[j] && a.y[i] == b.y[j]) {
        if (n == 2) return false;
        shared_a[n] = i, shared_b[n] = j, ++n;
      }
  if (n != 2) return false;
  const int ra = 3 - shared_a[0] - shared_a[1], rb = 3 - shared_b[0] - shared_b[1];
  const double px = a.x[shared_a[0]], py = a.y[shared_a[0]];
  const double ex = a.x[shared_a[1]] - px, ey = a.y[shared_a[1]] - py;
  const double sa = ex * (a.y[ra] - py) - ey * (a.x[ra] - px);
  const double sb = ex * (b.y[rb] - py) - ey * (b.x[rb] - px);
  const double tiny = 1e-6 * (ex * ex + ey * ey);
  return (sa > tiny && sb < -tiny) || (sa < -tiny && sb > tiny);
}

PixelRect BoxOf(const double x[3], const double y[3]) {
  const double x0 = std::min({x[0], x[1], x[2]}), x1 = std::max({x[0], x[1], x[2]});
  const double y0 = std::min({y[0], y[1], y[2]}), y1 = std::max({y[0], y[1], y[2]});
  return {static_cast<int32_t>(std::floor(x0 - kMargin)), static_cast<int32_t>(std::floor(y0 - kMargin)),
          static_cast<int32_t>(std::ceil(x1 + kMargin)) + 1, static_cast<int32_t>(std::ceil(y1 + kMargin)) + 1};
}

// The triangle through world x view x projection, as the device places it
// on a target of w x h; false when it reaches the near or far plane (the
// rasteriser clips it there) or lies too far out to tell.
bool Project(const double m[4][4], const FbxGpuVertex* const v[3], int32_t w, int32_t h, ScreenTri* out) {
  for (int k = 0; k < 3; ++k) {
    double c[4];
    for (int j = 0; j < 4; ++j)
      c[j] = v[k]->pos[0] * m[0][j] + v[k]->pos[1] * m[1][j] + v[k]->pos[2] * m[2][j] + m[3][j];
    if (!(c[3] > 1e-4) || !(c[2] > 1e-5 * c[3]) || !(c[2] < (1 - 1e-5) * c[3])) return false;
    out->x[k] = (c[0] / c[3] + 1) * 0.5 * w;
    out->y[k] = (1 - c[1] / c[3]) * 0.5 * h;
    if (!(std::fabs(out->x[k]) < 1e6) || !(std::fabs(out->y[k]) < 1e6)) return false;
  }
  out->box = BoxOf(out->x, out->y);
  return true;
}

void BindTarget(vrk::Device* d) {
  vrk::GpuSurface* surface = g_stage.target_surface != nullptr ? g_stage.target_surface
                             : g_stage.target != nullptr       ? gfx::GetDxTexSurface(g_stage.target)
                                                               : nullptr;
  if (surface != nullptr) {
    d->SetRenderTarget(0, surface);
  } else if (d->GetBackBuffer(&surface) == vrk::kGpuOk && surface != nullptr) {
    d->SetRenderTarget(0, surface);
    surface->Release();
  }
  g_target_w = g_target_h = 0;
  if (surface != nullptr) {
    const vrk::SurfaceDesc desc = surface->GetDesc();
    g_target_w = static_cast<int32_t>(desc.width);
    g_target_h = static_cast<int32_t>(desc.height);
  }
  d->SetDepthStencilSurface(g_stage.depth);
  // The stencil goes with the depth although no pass reads it: clearing the
  // depth alone keeps the stencil bits that share each word, and the
  // rasteriser then reads the whole buffer back to merge them instead of
  // filling it.
  const uint32_t depth = g_stage.depth != nullptr ? vrk::kClearZBuffer | vrk::kClearStencil : 0u;
  d->Clear(vrk::kClearTarget | depth, FbxTintedClearColour(g_stage.tint), 1.0f, 0);
}

FbxMatrix MeshWorld(const CFbxExpHolder& h, const FbxMatrix& top) {
  FbxMatrix world = top;
  for (int i = 0; i < 4; ++i) world.m[i][2] = -world.m[i][2];
  return Multiply(world, h.root);
}

// One group's triangles, drawn in the planned pieces: where depth decides
// with the depth test as set, elsewhere without it.
void DrawGroup(vrk::Device* d, int32_t node, int32_t group, uint32_t count, const std::vector<FbxGpuVertex>& tri) {
  const PixelRect* box = nullptr;
  for (const GroupBox& g : g_group_boxes)
    if (g.node == node && g.group == group) box = &g.box;
  if (!g_plan.on || box == nullptr) {
    d->DrawPrimitiveUp(vrk::kPrimTriangleList, count, tri.data(), sizeof(FbxGpuVertex));
    return;
  }
  const uint32_t z = d->GetRenderState(vrk::kRsZEnable);
  const auto piece = [&](const PixelRect& r, bool depth) {
    const PixelRect at = Meet(r, *box);
    if (at.Empty()) return;
    d->SetScissorRect(at.x0, at.y0, at.x1, at.y1);
    d->SetRenderState(vrk::kRsScissorTestEnable, 1);
    d->SetRenderState(vrk::kRsZEnable, depth ? z : 0);
    d->DrawPrimitiveUp(vrk::kPrimTriangleList, count, tri.data(), sizeof(FbxGpuVertex));
  };
  piece(g_plan.band, true);
  for (const PixelRect& r : g_plan.rest) piece(r, false);
  d->SetRenderState(vrk::kRsScissorTestEnable, 0);
  d->SetRenderState(vrk::kRsZEnable, z);
}

void DrawMesh(vrk::Device* d, CFbxExpHolder& h, const CFbxExp_Mesh& mesh, const FbxMatrix& top, int32_t node) {
  const FbxMatrix world = MeshWorld(h, top);
  h.world = world;
  SetFx(g_fx.world, &world.m[0][0], 64);
  SetTransform(d, vrk::kTransformWorld, world);
  d->SetFvf(vrk::kFvfXyz | vrk::kFvfNormal | vrk::kFvfDiffuse | vrk::kFvfTex1);
  d->SetRenderState(vrk::kRsBlendOp, vrk::kBlendOpAdd);
  d->SetRenderState(vrk::kRsSrcBlend, vrk::kBlendSrcAlpha);
  d->SetRenderState(vrk::kRsDestBlend, mesh.blend == 1 ? vrk::kBlendOne : vrk::kBlendInvSrcAlpha);
  d->SetRenderState(vrk::kRsSeparateAlphaBlendEnable, 1);
  d->SetRenderState(vrk::kRsSrcBlendAlpha, vrk::kBlendSrcAlpha);
  d->SetRenderState(vrk::kRsDestBlendAlpha, vrk::kBlendOne);
  const float none[4] = {0, 0, 0, 0};
  const float add[4] = {g_stage.tint.add[0], g_stage.tint.add[1], g_stage.tint.add[2], 0};
  SetFx(g_fx.tint_add, mesh.blend == 1 ? none : add, 16);
  const float glow_mul[4] = {g_stage.glow_mul[0], g_stage.glow_mul[1], g_stage.glow_mul[2], 1};
  SetFx(g_fx.glow_mul, g_stage.glow == nullptr || mesh.blend == 1 ? none : glow_mul, 16);
  const CFbxExp_Scene& scene = *h.scene;
  std::vector<FbxGpuVertex> gpu(mesh.vertices.size());
  for (size_t i = 0; i < gpu.size(); ++i) gpu[i] = FbxMakeGpuVertex(mesh.vertices[i]);
  // Fog that changes nothing, a glow the mesh does not take and a tint of
  // one and zero are left out of the build the mesh draws with: times one
  // plus zero is the colour itself, so the picture keeps its bytes.
  const int fog = g_stage.fog.enable != 0 && g_stage.fog.colour[3] != 0.0f ? 1 : 0;
  const int glow = g_stage.glow != nullptr && mesh.blend != 1 ? 1 : 0;
  bool untinted = true;
  for (int i = 0; i < 3; ++i)
    untinted = untinted && g_stage.tint.mul[i] == 1.0f && (mesh.blend == 1 || g_stage.tint.add[i] == 0.0f);
  const int tint = untinted ? 0 : 1;
  uint32_t technique = g_fx.tec_easy[fog][glow][tint];
  vrk::GpuTexture* texture = nullptr;
  std::vector<FbxGpuVertex> tri;
  for (size_t group_index = 0; group_index < mesh.groups.size(); ++group_index) {
    const CFbxExp_MaterialIndex& group = mesh.groups[group_index];
    // A group naming no material draws with a blank one rather than reading
    // outside the list.
    CFbxExp_Material blank;
    const CFbxExp_Material& mat = group.material >= 0 && static_cast<size_t>(group.material) < scene.materials.size()
                                      ? scene.materials[static_cast<size_t>(group.material)]
                                      : blank;
    if (mat.texture >= 0) {
      gfx::CDxTex** tex = static_cast<size_t>(mat.texture) < h.colour_textures.size()
                              ? h.colour_textures[static_cast<size_t>(mat.texture)]
                              : nullptr;
      texture = tex != nullptr && *tex != nullptr ? (*tex)->texture : nullptr;
      if (texture != nullptr) {
        if (g_fx.loaded && g_fx.diffuse_map != 0) g_fx.effect->SetTexture(g_fx.diffuse_map, texture);
        technique = g_fx.lighting ? g_fx.tec_light[fog][glow][tint] : g_fx.tec_easy[fog][glow][tint];
      } else {
        technique = g_fx.tec_nt[fog][glow][tint];
      }
    }
    d->SetTexture(0, texture);
    SetFx(g_fx.mate_diffuse, mat.diffuse, 16);
    SetFx(g_fx.mate_specular, mat.specular, 16);
    SetFx(g_fx.mate_power, &mat.power, 4);
    const float intensity = 0.5f;
    SetFx(g_fx.mate_intensity, &intensity, 4);
    // The reader refuses indices outside the mesh; the expansion relies on it.
    tri.clear();
    for (int32_t idx : group.indices) tri.push_back(gpu[static_cast<size_t>(idx)]);
    const uint32_t count = static_cast<uint32_t>(tri.size() / 3);
    if (count == 0) continue;
    // A group whose every pixel comes out at full alpha replaces what is
    // behind it under the normal blend and always passes the alpha test:
    // drawn without either, the rasteriser skips reading the target and
    // tests depth before shading (the picture is the same).
    bool opaque = mesh.blend != 1 && mat.diffuse[3] == 1.0f && (texture == nullptr || texture->IsOpaque());
    for (size_t v = 0; opaque && v < tri.size(); ++v) opaque = tri[v].colour >> 24 == 0xFFu;
    d->SetRenderState(vrk::kRsAlphaBlendEnable, opaque ? 0 : 1);
    d->SetRenderState(vrk::kRsAlphaTestEnable, opaque ? 0 : 1);
    if (g_fx.loaded && technique != 0) {
      g_fx.effect->SetTechnique(technique);
      uint32_t passes = 0;
      g_fx.effect->Begin(&passes);
      for (uint32_t p = 0; p < passes; ++p) {
        g_fx.effect->BeginPass(p);
        DrawGroup(d, node, static_cast<int32_t>(group_index), count, tri);
        g_fx.effect->EndPass();
      }
      g_fx.effect->End();
    } else {
      DrawGroup(d, node, static_cast<int32_t>(group_index), count, tri);
    }
  }
}

// Works out g_plan and the groups' boxes for the scene about to draw;
// the plan stays off (depth everywhere, as set) when it cannot be told.
void PlanDepth(const CFbxExpHolder& h, const std::vector<int32_t>& order, const std::vector<FbxMatrix>& stack) {
  g_plan = DepthPlan{};
  g_group_boxes.clear();
  if (!g_depth_plan_enabled || g_target_w <= 0 || g_target_h <= 0) return;
  const CFbxExp_Scene& scene = *h.scene;
  // Past a few dozen triangles the pairs cost more than they can save.
  constexpr size_t kMostTriangles = 64;
  std::vector<ScreenTri> tris;
  for (int32_t i : order) {
    const CFbxExp_Node* n = scene.nodes[static_cast<size_t>(i)];
    if (n->kind != 1) continue;
    const auto& mesh = static_cast<const CFbxExp_Mesh&>(*n);
    const FbxMatrix world = MeshWorld(h, stack[static_cast<size_t>(i)]);
    // World x view x projection, as the device multiplies them.
    double wvp[4][4];
    const FbxMatrix wv = Multiply(world, h.view), m = Multiply(wv, h.proj);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) wvp[r][c] = m.m[r][c];
    std::vector<FbxGpuVertex> gpu(mesh.vertices.size());
    for (size_t k = 0; k < gpu.size(); ++k) gpu[k] = FbxMakeGpuVertex(mesh.vertices[k]);
    for (size_t g = 0; g < mesh.groups.size(); ++g) {
      const std::vector<int32_t>& idx = mesh.groups[g].indices;
      PixelRect box{0, 0, 0, 0};
      for (size_t t = 0; t + 3 <= idx.size(); t += 3) {
        if (tris.size() == kMostTriangles) return;
        const FbxGpuVertex* v[3] = {&gpu[static_cast<size_t>(idx[t])], &gpu[static_cast<size_t>(idx[t + 1])],
                                    &gpu[static_cast<size_t>(idx[t + 2])]};
        ScreenTri s;
        if (!Project(wvp, v, g_target_w, g_target_h, &s)) return;
        s.mesh = i;
        box = box.Empty() ? s.box
                          : PixelRect{std::min(box.x0, s.box.x0), std::min(box.y0, s.box.y0), std::max(box.x1, s.box.x1),
                                      std::max(box.y1, s.box.y1)};
        tris.push_back(s);
      }
      g_group_boxes.push_back({i, static_cast<int32_t>(g), box});
    }
  }
  // The band: every pair of triangles that can cover one pixel, grown to
  // one rectangle.
  PixelRect band{0, 0, 0, 0};
  for (size_t a = 0; a < tris.size(); ++a)
    for (size_t b = a + 1; b < tris.size(); ++b) {
      if (SplitByTheirEdge(tris[a], tris[b]) || !CanMeet(tris[a], tris[b])) continue;
      const PixelRect both = Meet(tris[a].box, tris[b].box);
      if (both.Empty()) continue;
      band = band.Empty() ? both
                          : PixelRect{std::min(band.x0, both.x0), std::min(band.y0, both.y0), std::max(band.x1, both.x1),
                                      std::max(band.y1, both.y1)};
    }
  const PixelRect target{0, 0, g_target_w, g_target_h};
  band = Meet(band, target);
  if (band.Empty()) band = PixelRect{};
  g_plan.on = true;
  g_plan.band = band;
  if (band.Empty()) {
    g_plan.rest[0] = target;
  } else {
    g_plan.rest[0] = {0, 0, g_target_w, band.y0};
    g_plan.rest[1] = {0, band.y1, g_target_w, g_target_h};
    g_plan.rest[2] = {0, band.y0, band.x0, band.y1};
    g_plan.rest[3] = {band.x1, band.y0, g_target_w, band.y1};
  }
}

void DrawScene(vrk::Device* d, CFbxExpHolder& h) {
  if (h.scene == nullptr || h.scene->nodes.empty()) return;
  // The caller bound and cleared the target: a second clear here cost a
  // full-size colour and depth fill every frame for nothing.
  const uint32_t cull = h.cull == 1 ? vrk::kCullCw : h.cull == 2 ? vrk::kCullCcw : vrk::kCullNone;
  SetDrawStates(d, cull);
  SetTransform(d, vrk::kTransformView, h.view);
  SetTransform(d, vrk::kTransformProjection, h.proj);
  d->BeginScene();
  // Children before the next sibling, each under its parent's matrix; the
  // draw order walk visits each node once, so the matrix of a node is its
  // own animation times its parent's.
  const CFbxExp_Scene& scene = *h.scene;
  std::vector<FbxMatrix> stack(scene.nodes.size());
  std::vector<int32_t> parent(scene.nodes.size(), 0);
  for (size_t i = 0; i < scene.nodes.size(); ++i) {
    const CFbxExp_Node* n = scene.nodes[i];
    for (int32_t c = n->first_child, guard = 0; c >= 1 && static_cast<size_t>(c) < scene.nodes.size() &&
                                                guard < static_cast<int32_t>(scene.nodes.size());
         c = scene.nodes[static_cast<size_t>(c)]->next_sibling, ++guard)
      parent[static_cast<size_t>(c)] = static_cast<int32_t>(i);
  }
  const std::vector<int32_t> order = FbxDrawOrder(scene);
  for (int32_t i : order) {
    const FbxMatrix anim = FbxAnimMatrix(scene, i, h.frame_counter, h.anim_kind, h.anim_divisor);
    const int32_t p = parent[static_cast<size_t>(i)];
    stack[static_cast<size_t>(i)] = p >= 1 ? Multiply(anim, stack[static_cast<size_t>(p)]) : anim;
  }
  PlanDepth(h, order, stack);
  for (int32_t i : order) {
    const CFbxExp_Node* n = scene.nodes[static_cast<size_t>(i)];
    if (n->kind == 1) DrawMesh(d, h, static_cast<const CFbxExp_Mesh&>(*n), stack[static_cast<size_t>(i)], i);
  }
  g_plan = DepthPlan{};
  g_group_boxes.clear();
  d->EndScene();
  RestoreStates(d);
}

}  // namespace

FbxMatrix FbxLookAtLH(const float eye[3], const float at[3], const float up[3]) {
  auto norm = [](float v[3]) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0) v[0] /= l, v[1] /= l, v[2] /= l;
  };
  auto cross = [](const float a[3], const float b[3], float o[3]) {
    o[0] = a[1] * b[2] - a[2] * b[1];
    o[1] = a[2] * b[0] - a[0] * b[2];
    o[2] = a[0] * b[1] - a[1] * b[0];
  };
  auto dot = [](const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  float z[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
  norm(z);
  float x[3];
  cross(up, z, x);
  norm(x);
  float y[3];
  cross(z, x, y);
  FbxMatrix m;
  for (int i = 0; i < 3; ++i) {
    m.m[i][0] = x[i];
    m.m[i][1] = y[i];
    m.m[i][2] = z[i];
    m.m[i][3] = 0;
  }
  m.m[3][0] = -dot(x, eye);
  m.m[3][1] = -dot(y, eye);
  m.m[3][2] = -dot(z, eye);
  m.m[3][3] = 1;
  return m;
}

FbxMatrix FbxPerspectiveFovLH(float fov, float aspect, float zn, float zf) {
  FbxMatrix m;
  const float ys = 1.0f / std::tan(fov / 2), xs = ys / aspect;
  m.m[0][0] = xs;
  m.m[1][1] = ys;
  m.m[2][2] = zf / (zf - zn);
  m.m[2][3] = 1;
  m.m[3][2] = -zn * zf / (zf - zn);
  m.m[3][3] = 0;
  return m;
}

void SetFbxTarget(gfx::CDxTex** target) { g_stage.target = target; }
void SetFbxDepthOnlyWhereItDecides(bool on) { g_depth_plan_enabled = on; }
void SetFbxTint(const FbxTint& tint) { g_stage.tint = tint; }
void SetFbxGlow(vrk::GpuTexture* glow, const float mul[3]) {
  g_stage.glow = glow;
  for (int i = 0; i < 3; ++i) g_stage.glow_mul[i] = glow != nullptr && mul != nullptr ? mul[i] : 0.0f;
}

uint32_t FbxTintedClearColour(const FbxTint& tint) {
  constexpr uint32_t kClear = 0xFF006400u;
  uint32_t out = 0xFF000000u;
  for (int i = 0; i < 3; ++i) {
    const int shift = 16 - 8 * i;
    const float c = static_cast<float>((kClear >> shift) & 0xFFu) / 255.0f;
    const float v = std::clamp(c * tint.mul[i] + tint.add[i], 0.0f, 1.0f);
    out |= static_cast<uint32_t>(std::lround(v * 255.0f)) << shift;
  }
  return out;
}
void SetFbxTargetSurface(vrk::GpuSurface* surface) { g_stage.target_surface = surface; }
void SetFbxDepthTarget(vrk::GpuSurface* depth) { g_stage.depth = depth; }
void SetFbxFog(const FbxFog* fog) {
  if (fog != nullptr) g_stage.fog = *fog;
}
void SetFbxLight(const FbxLight* light) {
  if (light != nullptr) g_stage.light = *light;
}
void SetFbxRootMatrix(const FbxMatrix& m) { FbxHolder().root = m; }
void SetFbxCullMode(uint32_t value) { g_stage.cull_mode = value; }
FbxStageCamera& GetFbxCamera() { return g_stage.camera; }

void SetFbxStageRenderSize(int32_t width, int32_t height) {
  g_stage.camera.viewport_width = width;
  g_stage.camera.viewport_height = height;
}

void SetupFbxCamera(float fov_degrees) {
  FbxStageCamera& c = g_stage.camera;
  c.eye[0] = 0, c.eye[1] = 0, c.eye[2] = 10;
  c.target[0] = c.target[1] = c.target[2] = 0;
  c.near_z = 0.1f;
  c.far_z = 10000.0f;
  c.fov = fov_degrees;
  c.aspect = c.viewport_height > 0 ? static_cast<float>(c.viewport_width) / static_cast<float>(c.viewport_height) : 1.0f;
  const float up[3] = {0, 1, 0};
  c.view = FbxLookAtLH(c.eye, c.target, up);
  c.proj = FbxPerspectiveFovLH(fov_degrees * 3.14159265f / 180.0f, c.aspect, c.near_z, c.far_z);
  // The view is a rotation and a translation, so its inverse is the
  // transposed rotation with the eye as translation.
  FbxMatrix inv;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) inv.m[i][j] = c.view.m[j][i];
  inv.m[3][0] = c.eye[0], inv.m[3][1] = c.eye[1], inv.m[3][2] = c.eye[2];
  c.inv_view = inv;
}

void ReleaseFbxShader() {
  gfx::GetDxLostResManager().Remove(gfx::DxLostResEle_CFbxExpShaderEffect(&g_fx.effect));
  if (g_fx.effect != nullptr) g_fx.effect->Release();
  g_fx = ModelEffect{};
}

bool CreateFbxShaderFromText(const std::string& text) {
  ReleaseFbxShader();
  vrk::Device* d = gfx::GetD3DDevice();
  if (d == nullptr) return false;
  std::string errors;
  if (d->CreateEffect(text.data(), text.size(), &g_fx.effect, &errors) != vrk::kGpuOk || g_fx.effect == nullptr) {
    std::fprintf(stderr, "stage model effect does not build: %s\n", errors.c_str());
    g_fx.effect = nullptr;
    return false;
  }
  g_fx.loaded = true;
  // The effect's device objects follow device resets with the registry.
  gfx::GetDxLostResManager().Add(gfx::DxLostResEle_CFbxExpShaderEffect(&g_fx.effect));
  vrk::GpuEffect* e = g_fx.effect;
  const auto builds = [e](const std::string& base, uint32_t out[2][2][2]) {
    const char* suffix[2][2] = {{"_NoFog", "_NoFog_Glow"}, {"", "_Glow"}};
    const uint32_t plain = e->GetTechniqueByName(base.c_str());
    for (int fog = 0; fog < 2; ++fog)
      for (int glow = 0; glow < 2; ++glow) {
        const std::string name = base + suffix[fog][glow];
        const uint32_t tinted = e->GetTechniqueByName(name.c_str());
        out[fog][glow][1] = tinted != 0 ? tinted : plain;
        const uint32_t untinted = e->GetTechniqueByName((name + "_Untinted").c_str());
        out[fog][glow][0] = untinted != 0 ? untinted : out[fog][glow][1];
      }
  };
  builds("DefaultShader_Easy", g_fx.tec_easy);
  builds("DefaultShader_NT", g_fx.tec_nt);
  builds("DefaultShader_Light", g_fx.tec_light);
  g_fx.world = e->GetParameterByName("g_mWorld");
  g_fx.view = e->GetParameterByName("g_mView");
  g_fx.proj = e->GetParameterByName("g_mProj");
  g_fx.camera_pos = e->GetParameterByName("g_cameraPos");
  g_fx.light_position = e->GetParameterByName("g_lightPosition");
  g_fx.light_vector = e->GetParameterByName("g_lightVector");
  g_fx.light_diffuse = e->GetParameterByName("g_lightDeffuse");
  g_fx.light_ambient = e->GetParameterByName("g_lightAmbient");
  g_fx.light_specular = e->GetParameterByName("g_lightSpecular");
  g_fx.fog_coord = e->GetParameterByName("g_FogCoord");
  g_fx.fog_colour = e->GetParameterByName("g_FogColor");
  g_fx.diffuse_map = e->GetParameterByName("g_diffuseMap");
  g_fx.normal_map = e->GetParameterByName("g_normalMap");
  g_fx.mate_diffuse = e->GetParameterByName("g_mateDeffuse");
  g_fx.mate_specular = e->GetParameterByName("g_mateSpecular");
  g_fx.mate_power = e->GetParameterByName("g_matePower");
  g_fx.mate_intensity = e->GetParameterByName("g_mateIntensity");
  g_fx.tint_mul = e->GetParameterByName("g_TintMul");
  g_fx.tint_add = e->GetParameterByName("g_TintAdd");
  g_fx.glow_map = e->GetParameterByName("g_GlowMap");
  g_fx.glow_mul = e->GetParameterByName("g_GlowMul");
  g_fx.glow_uv = e->GetParameterByName("g_GlowUvPerPixel");
  return true;
}

bool CreateFbxShader() {
  std::vector<uint8_t> bytes;
  if (!ReadGameFileWhole("./shader/fbxshader.txt", &bytes)) {
    ReleaseFbxShader();
    std::fprintf(stderr, "stage model effect missing: ./shader/fbxshader.txt\n");
    return false;
  }
  return CreateFbxShaderFromText(std::string(bytes.begin(), bytes.end()));
}

bool FbxShaderLoaded() { return g_fx.loaded; }

void FbxExp_CountFrame() { ++FbxHolder().frame_counter; }

void FbxExp_RenderScene(bool debug_grid, bool count_frame) {
  vrk::Device* d = gfx::GetD3DDevice();
  if (d == nullptr) return;
  CFbxExpHolder& h = FbxHolder();
  BindTarget(d);
  SetDrawStates(d, g_stage.cull_mode);
  const FbxStageCamera& cam = g_stage.camera;
  SetTransform(d, vrk::kTransformView, cam.view);
  SetTransform(d, vrk::kTransformProjection, cam.proj);
  h.view = cam.view;
  h.proj = cam.proj;
  if (g_fx.loaded) {
    SetFx(g_fx.view, &cam.view.m[0][0], 64);
    SetFx(g_fx.proj, &cam.proj.m[0][0], 64);
    const float ones[4] = {1, 1, 1, 1};
    if (g_stage.light.mode == 1) {
      const float pos[4] = {g_stage.light.position[0], g_stage.light.position[1], g_stage.light.position[2], 1};
      SetFx(g_fx.light_position, pos, 16);
      SetFx(g_fx.light_diffuse, g_stage.light.colour, 16);
      g_fx.lighting = g_stage.light.colour[0] != 1.0f || g_stage.light.colour[1] != 1.0f ||
                      g_stage.light.colour[2] != 1.0f;
    } else {
      const float pos[4] = {-0.1f * cam.view.m[3][0], cam.view.m[3][1], cam.view.m[3][2], 1};
      SetFx(g_fx.light_position, pos, 16);
      SetFx(g_fx.light_diffuse, ones, 16);
      g_fx.lighting = false;
    }
    const float eye[4] = {cam.eye[0], cam.eye[1], cam.eye[2], 1};
    SetFx(g_fx.light_vector, eye, 16);
    SetFx(g_fx.light_ambient, ones, 16);
    SetFx(g_fx.light_specular, ones, 16);
    float coord[2];
    FbxFogCoord(g_stage.fog, coord);
    if (g_stage.fog.enable == 0)
      for (float& c : g_stage.fog.colour) c = 0;
    SetFx(g_fx.fog_coord, coord, 8);
    SetFx(g_fx.fog_colour, g_stage.fog.colour, 16);
    const float mul[4] = {g_stage.tint.mul[0], g_stage.tint.mul[1], g_stage.tint.mul[2], 1};
    SetFx(g_fx.tint_mul, mul, 16);
    if (g_fx.glow_map != 0) g_fx.effect->SetTexture(g_fx.glow_map, g_stage.glow);
    const float uv[2] = {1.0f / static_cast<float>(std::max(cam.viewport_width, 1)),
                         1.0f / static_cast<float>(std::max(cam.viewport_height, 1))};
    SetFx(g_fx.glow_uv, uv, 8);
  }
  if (count_frame) ++h.frame_counter;
  DrawScene(d, h);
  d->UnbindShaders();
  if (debug_grid) {
    d->SetRenderState(vrk::kRsZEnable, 0);
    d->SetRenderState(vrk::kRsAlphaTestEnable, 0);
    struct LineVertex {
      float x, y, z;
      uint32_t colour;
    };
    std::vector<LineVertex> lines;
    for (int i = -10; i <= 10; ++i) {
      const float f = static_cast<float>(i);
      lines.push_back({f, 0, -10, 0x40FFFFFFu});
      lines.push_back({f, 0, 10, 0x40FFFFFFu});
      lines.push_back({-10, 0, f, 0x40FFFFFFu});
      lines.push_back({10, 0, f, 0x40FFFFFFu});
    }
    lines.push_back({-10, 0, 0, 0xFF00FFFFu});
    lines.push_back({10, 0, 0, 0xFF00FFFFu});
    const FbxMatrix identity;
    SetTransform(d, vrk::kTransformWorld, identity);
    d->SetFvf(vrk::kFvfXyz | vrk::kFvfDiffuse);
    d->SetTexture(0, nullptr);
    d->DrawPrimitiveUp(vrk::kPrimLineList, static_cast<uint32_t>(lines.size() / 2), lines.data(), sizeof(LineVertex));
  }
  RestoreStates(d);
}

}  // namespace gfx
