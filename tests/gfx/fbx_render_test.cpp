#include "gfx/fbx_render.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "gfx/dx_texture.h"
#include "support/gfx_fixture.h"
#include "platform/gl_device.h"

using namespace gfx;

namespace gfx {
namespace {

std::string ReadSource(const char* rel) {
  std::ifstream in(std::string(GAME_SOURCE_DIR) + "/" + rel, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A square facing the camera at the origin, drawn with one material.
CFbxExp_Scene* FacingSquare(const float diffuse[4], int32_t texture) {
  auto* s = new CFbxExp_Scene();
  CFbxExp_Material m;
  m.texture = texture;
  for (int i = 0; i < 4; ++i) m.diffuse[i] = diffuse[i];
  s->materials.push_back(m);
  if (texture >= 0) s->textures.push_back(CFbxExp_Texture{});
  auto* root = new CFbxExp_Node();
  root->first_child = 1;
  root->scene = s;
  s->nodes.push_back(root);
  auto* mesh = new CFbxExp_Mesh();
  mesh->kind = 1;
  mesh->index = 1;
  mesh->scene = s;
  const float corners[4][2] = {{-3, -3}, {3, -3}, {-3, 3}, {3, 3}};
  for (const auto& c : corners) {
    FbxVertex v;
    v.pos[0] = c[0];
    v.pos[1] = c[1];
    v.colour[0] = v.colour[1] = v.colour[2] = v.colour[3] = 1;
    mesh->vertices.push_back(v);
  }
  CFbxExp_MaterialIndex g;
  g.indices = {0, 1, 2, 2, 1, 3};
  mesh->groups.push_back(g);
  s->nodes.push_back(mesh);
  return s;
}

class FbxRender : public GfxDeviceTest {
 protected:
  void SetUp() override {
    GfxDeviceTest::SetUp();
    target_ = CreateRenderTargetTexture(64, 32, 0);
    ASSERT_NE(target_, nullptr);
    ASSERT_EQ(GetD3DDevice()->CreateDepthStencilSurface(64, 32, vrk::kFmtD24S8, 0, &depth_), vrk::kGpuOk);
    ReleasePendingFbxScene();
    SetFbxTarget(target_);
    SetFbxDepthTarget(depth_);
    SetFbxCullMode(vrk::kCullNone);
    SetFbxStageRenderSize(64, 32);
    SetupFbxCamera(80.0f);
    FbxFog off;
    SetFbxFog(&off);
  }
  void TearDown() override {
    ReleasePendingFbxScene();
    ReleaseFbxShader();
    SetFbxTarget(nullptr);
    SetFbxDepthTarget(nullptr);
    vrk::Device* d = GetD3DDevice();
    vrk::GpuSurface* bb = nullptr;
    d->GetBackBuffer(&bb);
    d->SetRenderTarget(0, bb);
    if (bb != nullptr) bb->Release();
    d->SetDepthStencilSurface(nullptr);
    depth_->Release();
    DeleteDxTexture(target_);
    GfxDeviceTest::TearDown();
  }
  std::vector<uint32_t> Render() {
    FbxExp_RenderScene(false, true);
    std::vector<uint32_t> px;
    EXPECT_TRUE(GetD3DDevice()->ReadSurface(GetDxTexSurface(target_), &px));
    EXPECT_EQ(px.size(), 64u * 32u);
    return px;
  }
  DxTexHandle target_ = nullptr;
  vrk::GpuSurface* depth_ = nullptr;
};

bool Near(uint32_t a, uint32_t b) {
  for (int s = 0; s < 32; s += 8) {
    const int x = static_cast<int>((a >> s) & 0xFF), y = static_cast<int>((b >> s) & 0xFF);
    if (std::abs(x - y) > 3) return false;
  }
  return true;
}

struct RenderCase {
  const char* name;
  bool effect;
  float diffuse[4];
  int32_t texture;  // -1 none; 0 names a texture that did not load
  FbxFog fog;
  uint32_t centre;
};

TEST_F(FbxRender, DrawsTheModelOverTheClearColourWithFog) {
  const RenderCase cases[] = {
      {"material colour", true, {1, 0, 0, 1}, -1, {}, 0xFFFF0000u},
      {"missing texture draws untextured", true, {0, 1, 0, 1}, 0, {}, 0xFF00FF00u},
      {"fog halfway at depth 10", true, {1, 0, 0, 1}, -1, {1, 0.0f, 20.0f, {0, 0, 1, 1}}, 0xFF800080u},
      {"fog beyond the far plane", true, {1, 0, 0, 1}, -1, {1, 0.0f, 5.0f, {0, 0, 1, 1}}, 0xFF0000FFu},
      {"fog off ignores its colour", true, {1, 0, 0, 1}, -1, {0, 0.0f, 5.0f, {0, 0, 1, 1}}, 0xFFFF0000u},
      {"no effect: vertex colour", false, {1, 0, 0, 1}, -1, {}, 0xFFFFFFFFu},
  };
  const std::string text = ReadSource("data/shader/fbxshader.txt");
  for (const RenderCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.effect) {
      ASSERT_TRUE(CreateFbxShaderFromText(text));
    } else {
      ReleaseFbxShader();
    }
    ReleasePendingFbxScene();
    FbxHolder().scene = FacingSquare(c.diffuse, c.texture);
    FbxHolder().colour_textures.assign(c.texture >= 0 ? 1 : 0, nullptr);
    SetFbxFog(&c.fog);
    const std::vector<uint32_t> px = Render();
    ASSERT_EQ(px.size(), 64u * 32u);
    EXPECT_TRUE(Near(px[16 * 64 + 32], c.centre)) << std::hex << px[16 * 64 + 32];
    EXPECT_EQ(px[0], 0xFF006400u) << std::hex << px[0];
    EXPECT_EQ(px[31 * 64 + 63], 0xFF006400u);
  }
}

// Drawn straight onto the screen, the model carries the screen's tint (the
// clear colour too) and adds the glow picture read where each pixel lies;
// where the model does not draw, nothing is added.
TEST_F(FbxRender, TheTintAndTheGlowGoOnEveryPixelTheModelDraws) {
  ASSERT_TRUE(CreateFbxShaderFromText(ReadSource("data/shader/fbxshader.txt")));
  const float red[4] = {1, 0, 0, 1};
  FbxHolder().scene = FacingSquare(red, -1);
  FbxTint tint;
  for (int i = 0; i < 3; ++i) tint.mul[i] = 0.5f;
  tint.add[1] = 0.2f;
  SetFbxTint(tint);
  std::vector<uint32_t> px = Render();
  EXPECT_TRUE(Near(px[16 * 64 + 32], 0xFF803300u)) << std::hex << px[16 * 64 + 32];
  EXPECT_EQ(FbxTintedClearColour(tint), 0xFF006500u);
  EXPECT_EQ(px[0], 0xFF006500u) << std::hex << px[0];

  // A glow picture of the target's size: blue on the left half, green on
  // the right.
  DxTexHandle glow = CreateRenderTargetTexture(64, 32, 0);
  ASSERT_NE(glow, nullptr);
  std::vector<uint32_t> picture(64 * 32);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = i % 64 < 32 ? 0xFF0000FFu : 0xFF00FF00u;
  ASSERT_TRUE(GetD3DDevice()->WriteRenderTarget((*glow)->texture, picture));
  const float mul[3] = {1.0f, 0.5f, 0.25f};
  SetFbxGlow((*glow)->texture, mul);
  px = Render();
  EXPECT_TRUE(Near(px[16 * 64 + 28], 0xFF803340u)) << std::hex << px[16 * 64 + 28];
  EXPECT_TRUE(Near(px[16 * 64 + 36], 0xFF80B300u)) << std::hex << px[16 * 64 + 36];
  EXPECT_EQ(px[0], 0xFF006500u) << std::hex << px[0];
  // Both go back to none.
  SetFbxGlow(nullptr, nullptr);
  SetFbxTint(FbxTint{});
  px = Render();
  EXPECT_TRUE(Near(px[16 * 64 + 32], 0xFFFF0000u)) << std::hex << px[16 * 64 + 32];
  EXPECT_EQ(px[0], 0xFF006400u);
  DeleteDxTexture(glow);
}

// A white light and a tint of one and zero draw with builds that leave out
// their multiplies: the same bytes as the full builds, with and without fog
// and glow. The full builds are forced by an effect text whose unlit
// techniques run the lit code and that has no untinted ones.
TEST_F(FbxRender, WhiteLightAndPlainTintDrawTheBytesOfTheFullBuilds) {
  const std::string full = ReadSource("data/shader/fbxshader.txt");
  std::string forced;
  std::istringstream lines(full);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("technique ", 0) == 0 && line.find("_Untinted") != std::string::npos) {
      std::getline(lines, line);  // and its pass
      continue;
    }
    for (size_t at = line.find("ps=ps_easy"); at != std::string::npos; at = line.find("ps=ps_easy", at))
      line.replace(at, 10, "ps=ps_light");
    forced += line + "\n";
  }
  ASSERT_NE(forced, full);
  // Textures of many colours, so that most byte values pass through.
  std::vector<uint32_t> colours(16 * 16), glows(64 * 32);
  for (uint32_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000u | (i * 0x010305u * 37u & 0xFFFFFFu);
  for (uint32_t i = 0; i < glows.size(); ++i) glows[i] = 0xFF000000u | (i * 0x030507u * 11u & 0xFFFFFFu);
  DxTexHandle glow = CreateRenderTargetTexture(64, 32, 0);
  ASSERT_NE(glow, nullptr);
  ASSERT_TRUE(GetD3DDevice()->WriteRenderTarget((*glow)->texture, glows));
  const float material[4] = {0.8f, 0.9f, 0.7f, 1.0f};
  FbxLight white;
  white.mode = 1;
  for (float& c : white.colour) c = 1.0f;
  SetFbxLight(&white);
  const auto draw = [&](bool fog_on, bool glow_on) {
    ReleasePendingFbxScene();
    CFbxExp_Scene* scene = FacingSquare(material, 0);
    auto* mesh = static_cast<CFbxExp_Mesh*>(scene->nodes[1]);
    for (size_t v = 0; v < mesh->vertices.size(); ++v) {
      mesh->vertices[v].uv[0] = static_cast<float>(v % 2);
      mesh->vertices[v].uv[1] = static_cast<float>(v / 2);
    }
    FbxHolder().scene = scene;
    // The model's textures are its own: the next scene releases them.
    DxTexHandle texture = CreateRenderTargetTexture(16, 16, 0);
    EXPECT_NE(texture, nullptr);
    if (texture != nullptr) {
      EXPECT_TRUE(GetD3DDevice()->WriteRenderTarget((*texture)->texture, colours));
    }
    FbxHolder().colour_textures.assign(1, texture);
    FbxFog fog;
    if (fog_on) fog = FbxFog{1, 0.0f, 30.0f, {0.1f, 0.2f, 0.9f, 0.6f}};
    SetFbxFog(&fog);
    const float mul[3] = {0.35f, 0.3f, 0.25f};
    SetFbxGlow(glow_on ? (*glow)->texture : nullptr, mul);
    return Render();
  };
  // [fog][glow]
  std::vector<uint32_t> plain[2][2], added[2][2];
  ASSERT_TRUE(CreateFbxShaderFromText(full));
  for (int fog_on = 0; fog_on < 2; ++fog_on) {
    for (int glow_on = 0; glow_on < 2; ++glow_on) {
      plain[fog_on][glow_on] = draw(fog_on != 0, glow_on != 0);
      // A tint that only adds still tints: the untinted build is not taken.
      FbxTint add;
      add.add[1] = 0.2f;
      SetFbxTint(add);
      added[fog_on][glow_on] = draw(fog_on != 0, glow_on != 0);
      SetFbxTint(FbxTint{});
    }
  }
  ASSERT_TRUE(CreateFbxShaderFromText(forced));
  for (int fog_on = 0; fog_on < 2; ++fog_on) {
    for (int glow_on = 0; glow_on < 2; ++glow_on) {
      SCOPED_TRACE(std::string(fog_on ? "fog" : "no fog") + (glow_on ? ", glow" : ", no glow"));
      EXPECT_TRUE(plain[fog_on][glow_on] == draw(fog_on != 0, glow_on != 0));
      // (the model's own pixels, not only the tinted clear colour around it)
      EXPECT_NE(plain[fog_on][glow_on][16 * 64 + 32], added[fog_on][glow_on][16 * 64 + 32]);
    }
  }
  SetFbxGlow(nullptr, nullptr);
  FbxLight off;
  SetFbxLight(&off);
  DeleteDxTexture(glow);
}

TEST_F(FbxRender, EmptySceneClearsAndCountsFrames) {
  ASSERT_TRUE(CreateFbxShaderFromText(ReadSource("data/shader/fbxshader.txt")));
  FbxHolder().scene = new CFbxExp_Scene();
  const uint32_t before = FbxHolder().frame_counter;
  const std::vector<uint32_t> px = Render();
  FbxExp_RenderScene(false, false);
  EXPECT_EQ(FbxHolder().frame_counter, before + 1);
  // An undrawn frame still moves the animation on, by one like a drawn one.
  FbxExp_CountFrame();
  EXPECT_EQ(FbxHolder().frame_counter, before + 2);
  for (uint32_t p : px) ASSERT_EQ(p, 0xFF006400u);
}

TEST(FbxCamera, LookAtAndPerspectiveMapTheOriginToTheCentre) {
  const float eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
  const FbxMatrix v = FbxLookAtLH(eye, at, up);
  // The origin lies 10 ahead of the eye.
  EXPECT_FLOAT_EQ(v.m[3][2], 10.0f);
  const FbxMatrix p = FbxPerspectiveFovLH(1.0f, 2.0f, 0.1f, 100.0f);
  EXPECT_FLOAT_EQ(p.m[2][3], 1.0f);
  EXPECT_FLOAT_EQ(p.m[0][0] * 2.0f, p.m[1][1]);
  // Depth 0 at the near plane, 1 at the far plane.
  EXPECT_NEAR((0.1f * p.m[2][2] + p.m[3][2]) / 0.1f, 0.0f, 1e-5f);
  EXPECT_NEAR((100.0f * p.m[2][2] + p.m[3][2]) / 100.0f, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace gfx

namespace gfx {
namespace {

// Meshes of two triangles each (corners 0, 1, 2 and 2, 1, 3 unless told),
// one flat colour apiece, drawn in the order given.
struct ModelQuad {
  float corner[4][3];
  float colour[4];
  int32_t second[3] = {2, 1, 3};
};

CFbxExp_Scene* QuadModel(const std::vector<ModelQuad>& quads) {
  auto* s = new CFbxExp_Scene();
  auto* root = new CFbxExp_Node();
  root->first_child = 1;
  root->scene = s;
  s->nodes.push_back(root);
  for (size_t q = 0; q < quads.size(); ++q) {
    CFbxExp_Material m;
    for (int i = 0; i < 4; ++i) m.diffuse[i] = quads[q].colour[i];
    s->materials.push_back(m);
    auto* mesh = new CFbxExp_Mesh();
    mesh->kind = 1;
    mesh->index = static_cast<int32_t>(q) + 1;
    mesh->next_sibling = q + 1 < quads.size() ? static_cast<int32_t>(q) + 2 : 0;
    mesh->scene = s;
    for (const auto& c : quads[q].corner) {
      FbxVertex v;
      for (int i = 0; i < 3; ++i) v.pos[i] = c[i];
      v.colour[0] = v.colour[1] = v.colour[2] = v.colour[3] = 1;
      mesh->vertices.push_back(v);
    }
    CFbxExp_MaterialIndex g;
    g.material = static_cast<int32_t>(q);
    g.indices = {0, 1, 2, quads[q].second[0], quads[q].second[1], quads[q].second[2]};
    mesh->groups.push_back(g);
    s->nodes.push_back(mesh);
  }
  return s;
}

struct DepthCase {
  const char* name;
  std::vector<ModelQuad> quads;
  // A pixel where depth decides (x 0: none), and the shift of the colour
  // channel that must outweigh the far square's blue there.
  int32_t x, y;
  int shows;
};

// Depth tested only where two triangles can meet draws the bytes of depth
// tested everywhere: the floor meeting a wall at a seam from other
// matrices, a near square over a far one drawn after it, a mesh folded over
// itself, and a see-through square over another.
TEST_F(FbxRender, DepthOnlyWhereTrianglesMeetDrawsTheBytesOfDepthEverywhere) {
  ASSERT_TRUE(CreateFbxShaderFromText(ReadSource("data/shader/fbxshader.txt")));
  const float red[4] = {0.9f, 0.1f, 0.1f, 1}, blue[4] = {0.1f, 0.2f, 0.9f, 1}, clear[4] = {0.2f, 0.9f, 0.3f, 0.5f};
  const auto quad = [](std::initializer_list<float> p, const float colour[4]) {
    ModelQuad q;
    auto it = p.begin();
    for (auto& c : q.corner)
      for (float& v : c) v = *it++;
    for (int i = 0; i < 4; ++i) q.colour[i] = colour[i];
    return q;
  };
  ModelQuad folded = quad({-3, -3, 0, 3, -3, 0, -3, 3, -2, 2, 1, 3}, red);
  folded.second[0] = 0, folded.second[1] = 1, folded.second[2] = 3;  // on the same side of edge 0-1
  const DepthCase cases[] = {
      {"floor and wall", {quad({-9, -2, -6, 9, -2, -6, -9, -2, 2, 9, -2, 2}, red),
                          quad({-9.013f, -2, 2, 9.013f, -2, 2, -9.013f, 5, 2, 9.013f, 5, 2}, blue)}, 0, 0, 16},
      {"near then far", {quad({-2, -2, -3, 2, -2, -3, -2, 2, -3, 2, 2, -3}, red),
                         quad({-4, -3, 2, 4, -3, 2, -4, 3, 2, 4, 3, 2}, blue)}, 32, 16, 16},
      {"folded", {folded}, 0, 0, 16},
      {"see-through, then far", {quad({-2, -2, -3, 2, -2, -3, -2, 2, -3, 2, 2, -3}, clear),
                                 quad({-4, -3, 2, 4, -3, 2, -4, 3, 2, 4, 3, 2}, blue)}, 32, 16, 8},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> px[2];
    for (int plan = 0; plan < 2; ++plan) {
      ReleasePendingFbxScene();
      FbxHolder().scene = QuadModel(c.quads);
      SetFbxDepthOnlyWhereItDecides(plan == 1);
      px[plan] = Render();
    }
    SetFbxDepthOnlyWhereItDecides(true);
    EXPECT_TRUE(px[0] == px[1]);
    if (c.x > 0) {
      // The near square shows there, as depth tested everywhere has it.
      const uint32_t p = px[1][static_cast<size_t>(c.y) * 64 + static_cast<size_t>(c.x)];
      EXPECT_GT((p >> c.shows) & 0xFF, p & 0xFF) << std::hex << p;
    }
  }
}

}  // namespace
}  // namespace gfx
