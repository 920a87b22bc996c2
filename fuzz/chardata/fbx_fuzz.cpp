/*
 * Drives the scene parser with three forms of each input: the raw bytes, a small valid scene with
 * some bytes changed, and the bytes placed behind that scene's first 20 bytes. A scene that parses
 * also goes through draw ordering and one animation matrix per node.
 */
#include "gfx/fbx_model.h"
#include "seeded_input.h"
#include "writers.h"

using namespace gfx;

namespace {
std::vector<uint8_t> Seed() {
  CFbxExp_Scene s;
  s.textures.push_back({});
  s.materials.push_back({});
  s.nodes.push_back(new CFbxExp_Node());
  auto* mesh = new CFbxExp_Mesh();
  mesh->kind = 1;
  mesh->vertices.resize(3);
  CFbxExp_MaterialIndex g;
  g.indices = {0, 1, 2};
  mesh->groups.push_back(g);
  s.nodes.push_back(mesh);
  // Index 1 is the mesh node pushed just above.
  s.nodes[0]->first_child = 1;
  CFbxExp_AnimeNode a;
  a.matrices.resize(2);
  s.anime.nodes.push_back(a);
  return chardata::WriteFbxModel(s);
}
void Run(const std::vector<uint8_t>& b) {
  CFbxExp_Scene s;
  if (s.Parse(b.data(), b.size())) {
    FbxDrawOrder(s);
    for (int32_t i = 0; i < static_cast<int32_t>(s.nodes.size()); ++i) FbxAnimMatrix(s, i, 7, 2, 3);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> seed = Seed();
  Run(std::vector<uint8_t>(data, data + size));
  Run(MutateSeed(seed, data, size));
  Run(AfterHeader(seed, 20, data, size));
  return 0;
}
