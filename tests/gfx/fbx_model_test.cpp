/*
 * Builds one small scene by hand and checks what the model code makes of it. The round trip writes
 * it to bytes and parses them back, so a mistake shared by writer and reader would go unseen. The
 * same bytes, altered or cut short, feed the malformed-model test, while the animation and
 * link-loop checks use the scene directly. Many expected numbers come from MakeScene, so a change
 * there must be carried into the tests.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/fbx_model.h"
#include "writers.h"

using namespace gfx;

namespace {

// Root with two children (a mesh with a child, and a plain node) and an
// animated mesh.
void MakeScene(CFbxExp_Scene* s) {
  CFbxExp_Texture t;
  t.name = "tex/floor.png";
  s->textures.push_back(t);
  CFbxExp_Material m;
  m.name = "floor";
  m.texture = 0;
  m.diffuse[0] = 0.5f;
  m.power = 8.0f;
  s->materials.push_back(m);
  // Numbers each node by its place in the vector, so the calls must come in the order the links
  // assume. A link of 0 means none, since node 0 is the root.
  auto add = [s](CFbxExp_Node* n, int32_t kind, int32_t child, int32_t sibling) {
    n->kind = kind;
    n->index = static_cast<int32_t>(s->nodes.size());
    n->first_child = child;
    n->next_sibling = sibling;
    n->scene = s;
    s->nodes.push_back(n);
  };
  add(new CFbxExp_Node(), 0, 1, 0);
  auto* mesh = new CFbxExp_Mesh();
  mesh->blend = 1;
  mesh->vertices.resize(3);
  mesh->vertices[1].pos[0] = 2.5f;
  mesh->vertices[2].colour[3] = 1.0f;
  mesh->vertices[2].uv[1] = 0.25f;
  CFbxExp_MaterialIndex g;
  g.indices = {0, 1, 2};
  mesh->groups.push_back(g);
  add(mesh, 1, 3, 2);
  add(new CFbxExp_Node(), 0, 0, 0);
  add(new CFbxExp_Node(), 0, 0, 0);
  CFbxExp_AnimeNode a;
  for (int i = 0; i < 3; ++i) {
    FbxMatrix mm;
    mm.m[3][0] = static_cast<float>(i * 10);
    a.matrices.push_back(mm);
  }
  // Entry 0 stays empty, entry 1 holds the mesh's matrices at x 0, 10 and 20, and nodes 2 and 3
  // have no entry.
  s->anime.nodes.push_back(CFbxExp_AnimeNode());
  a.index = 1;
  s->anime.nodes.push_back(a);
}

}  // namespace

TEST(FbxModel, RoundTripThroughWriterAndReader) {
  CFbxExp_Scene src;
  MakeScene(&src);
  std::vector<uint8_t> bytes = chardata::WriteFbxModel(src);
  CFbxExp_Scene got;
  ASSERT_TRUE(got.Parse(bytes.data(), bytes.size()));
  ASSERT_EQ(got.nodes.size(), 4u);
  EXPECT_EQ(got.textures[0].name, "tex/floor.png");
  EXPECT_EQ(got.materials[0].name, "floor");
  EXPECT_EQ(got.materials[0].power, 8.0f);
  ASSERT_EQ(got.nodes[1]->kind, 1);
  const auto* mesh = static_cast<const CFbxExp_Mesh*>(got.nodes[1]);
  EXPECT_EQ(mesh->blend, 1);
  EXPECT_EQ(mesh->vertices[1].pos[0], 2.5f);
  EXPECT_EQ(mesh->groups[0].indices, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(got.anime.nodes[1].matrices.size(), 3u);
  EXPECT_EQ(FbxDrawOrder(got), (std::vector<int32_t>{1, 3, 2}));
  const FbxGpuVertex v = FbxMakeGpuVertex(mesh->vertices[2]);
  EXPECT_EQ(v.colour, 0xFF000000u);
  // The texture's v is flipped: 1 - 0.25 = 0.75.
  EXPECT_EQ(v.v, 0.75f);
}

TEST(FbxModel, AnimationKinds) {
  CFbxExp_Scene s;
  MakeScene(&s);
  struct Case {
    uint32_t a;
    int32_t kind, divisor;
    float x;
  };
  // Kind 1 moves on half a matrix per count and kind 2 one part in divisor: 7 / 4 is 1 with 3
  // over, so 10 + 0.75 * 10 = 17.5.
  const Case cases[] = {
      {4, 0, 0, 10.0f},  // 4 mod 3
      {4, 1, 0, 20.0f},  // even: matrix 2
      {5, 1, 0, 10.0f},  // odd: average of 2 and 0
      {7, 2, 4, 17.5f},  // matrices 1 and 2 blended by 3/4
      {0, 2, 4, 0.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(FbxAnimMatrix(s, 1, c.a, c.kind, c.divisor).m[3][0], c.x) << c.a;
  EXPECT_TRUE(FbxAnimMatrix(s, 0, 9, 0, 0) == FbxMatrix());
  EXPECT_TRUE(FbxAnimMatrix(s, 3, 9, 0, 0) == FbxMatrix());
  FbxFog fog{1, 10.0f, 110.0f, {}};
  float coord[2];
  FbxFogCoord(fog, coord);
  // With fog from 10 to 110 the pair is 110 / 100 and -1 / 100.
  EXPECT_FLOAT_EQ(coord[0], 1.1f);
  EXPECT_FLOAT_EQ(coord[1], -0.01f);
  fog.enable = 0;
  FbxFogCoord(fog, coord);
  EXPECT_EQ(coord[1], 0.01f);
}

TEST(FbxModel, MalformedModelsLeaveAnEmptyScene) {
  CFbxExp_Scene src;
  MakeScene(&src);
  const std::vector<uint8_t> good = chardata::WriteFbxModel(src);
  std::vector<uint8_t> magic_junk = good;
  std::memcpy(magic_junk.data() + 6, "JUNKJUNK", 8);
  std::vector<uint8_t> sixth_letter = good;
  sixth_letter[5] = 'y';
  CFbxExp_Scene s;
  EXPECT_TRUE(s.Parse(magic_junk.data(), magic_junk.size()));
  EXPECT_FALSE(s.Parse(sixth_letter.data(), sixth_letter.size()));
  // The parse before the failed one filled s, so this shows that a failure clears earlier
  // contents.
  EXPECT_TRUE(s.nodes.empty());
  // A vertex index outside the mesh is refused.
  CFbxExp_Scene bad;
  MakeScene(&bad);
  static_cast<CFbxExp_Mesh*>(bad.nodes[1])->groups[0].indices[2] = 3;
  std::vector<uint8_t> b = chardata::WriteFbxModel(bad);
  EXPECT_FALSE(s.Parse(b.data(), b.size()));
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_FALSE(s.Parse(good.data(), n)) << n;
    EXPECT_TRUE(s.nodes.empty());
  }
  // Links that loop back are visited once.
  CFbxExp_Scene loop;
  MakeScene(&loop);
  loop.nodes[3]->first_child = 1;
  loop.nodes[2]->next_sibling = 1;
  EXPECT_EQ(FbxDrawOrder(loop), (std::vector<int32_t>{1, 3, 2}));
}
