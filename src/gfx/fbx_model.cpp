/*
 * Reads a binary stage model into a scene of textures, materials, nodes and animation matrices,
 * and supplies the values needed to draw it. Parse checks each count against the bytes left before
 * it reads or allocates, and a refusal empties the whole scene, so no half-read model remains.
 * LoadFbxScene replaces the content of one shared holder: it frees the old scene and textures,
 * parses the new file, then loads textures by names derived from the scene and its folder. The
 * remaining functions turn parsed data into vertices, blended matrices, a draw order and fog
 * factors.
 */
#include "gfx/fbx_model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "chardata/chardata_bytes.h"
#include "core/file_buffer.h"
#include "core/game_file.h"
#include "gfx/dx_texture.h"

using namespace core;

namespace gfx {

using chardata::ByteCursor;

namespace {

// Keeps names relative, so that TextureBaseNames can put a folder and a slash in front:
// "//a/b.png" becomes "a/b.png".
std::string DropLeadingSlashes(std::string s) {
  size_t i = 0;
  while (i < s.size() && s[i] == '/') ++i;
  return s.substr(i);
}

FbxMatrix ReadMatrix(ByteCursor& c) {
  FbxMatrix m;
  for (auto& row : m.m)
    for (float& v : row) v = c.F32();
  return m;
}

// Returns false in every case so that Parse can refuse in one statement. Nodes are freed through
// the scene's list, so a node must be in it before a refusal can happen.
bool Refuse(CFbxExp_Scene* s, const char* why) {
  std::fprintf(stderr, "stage model: %s\n", why);
  s->Clear();
  return false;
}

}  // namespace

CFbxExp_Scene::~CFbxExp_Scene() { Clear(); }

void CFbxExp_Scene::Clear() {
  for (CFbxExp_Node* n : nodes) delete n;
  nodes.clear();
  materials.clear();
  textures.clear();
  anime.nodes.clear();
}

bool CFbxExp_Scene::Parse(const uint8_t* data, size_t size) {
  Clear();
  // 24 bytes cover the 20 skipped below and the texture count. Comparing six characters includes
  // the zero that ends the tag.
  if (data == nullptr || size < 24 || strncmp(reinterpret_cast<const char*>(data), "fbxex", 6) != 0)
    return Refuse(this, "not a model file");
  ByteCursor c(data, size);
  c.Skip(20);
  const int32_t tex_count = c.I32();
  // Multiplying in 64 bits keeps a huge count from wrapping round and passing the test.
  if (tex_count < 0 || static_cast<uint64_t>(tex_count) * 128 > c.left()) return Refuse(this, "texture count past the end");
  for (int32_t i = 0; i < tex_count; ++i) {
    CFbxExp_Texture t;
    t.index = i;
    t.name = DropLeadingSlashes(c.Text(128));
    textures.push_back(t);
  }
  // Materials.
  c.U32();
  const int32_t mat_count = c.I32();
  // 204 bytes make one material: a 128-byte name, two integers (8), four colours of four floats
  // (64) and the power (4).
  if (c.failed() || mat_count < 0 || static_cast<uint64_t>(mat_count) * 204 > c.left())
    return Refuse(this, "material count past the end");
  for (int32_t i = 0; i < mat_count; ++i) {
    CFbxExp_Material m;
    m.name = DropLeadingSlashes(c.Text(128));
    m.kept = c.I32();
    m.texture = c.I32();
    for (float* colour : {m.diffuse, m.second, m.specular, m.fourth})
      for (int k = 0; k < 4; ++k) colour[k] = c.F32();
    m.power = c.F32();
    materials.push_back(m);
  }
  // Nodes.
  c.U32();
  const int32_t node_count = c.I32();
  // 16 bytes are the four words that start a node. Mesh nodes carry more, and their own counts are
  // checked as they are reached.
  if (c.failed() || node_count < 0 || static_cast<uint64_t>(node_count) * 16 > c.left())
    return Refuse(this, "node count past the end");
  for (int32_t i = 0; i < node_count; ++i) {
    c.U32();
    const int32_t kind = c.I32();
    const int32_t child = c.I32();
    const int32_t sibling = c.I32();
    CFbxExp_Node* node = nullptr;
    if (kind == 1) {
      auto* mesh = new CFbxExp_Mesh();
      node = mesh;
      // Listed before the rest is read, so a refusal further down frees this mesh too.
      nodes.push_back(node);
      mesh->blend = c.I32();
      mesh->kept = c.I32();
      mesh->kept_matrix = ReadMatrix(c);
      const int32_t vcount = c.I32();
      // 48 bytes are the twelve floats of one vertex.
      if (c.failed() || vcount < 0 || static_cast<uint64_t>(vcount) * 48 > c.left())
        return Refuse(this, "vertex count past the end");
      mesh->vertices.resize(static_cast<size_t>(vcount));
      for (FbxVertex& v : mesh->vertices) {
        for (float& f : v.pos) f = c.F32();
        for (float& f : v.normal) f = c.F32();
        for (float& f : v.colour) f = c.F32();
        for (float& f : v.uv) f = c.F32();
      }
      const int32_t groups = c.I32();
      if (c.failed() || groups < 0 || static_cast<uint64_t>(groups) * 8 > c.left())
        return Refuse(this, "material group count past the end");
      for (int32_t g = 0; g < groups; ++g) {
        CFbxExp_MaterialIndex grp;
        grp.material = c.I32();
        const int32_t k = c.I32();
        if (c.failed() || k < 0 || static_cast<uint64_t>(k) * 4 > c.left())
          return Refuse(this, "index count past the end");
        grp.indices.resize(static_cast<size_t>(k));
        for (int32_t& idx : grp.indices) {
          idx = c.I32();
          // Checked once here, so code that uses a parsed mesh can look up its vertices by these
          // indices without a range test.
          if (idx < 0 || idx >= vcount) return Refuse(this, "vertex index outside its mesh");
        }
        mesh->groups.push_back(std::move(grp));
      }
    } else {
      node = new CFbxExp_Node();
      nodes.push_back(node);
    }
    node->kind = kind;
    node->index = i;
    // Links are stored as read. They may point outside the list or form a loop, which FbxDrawOrder
    // allows for.
    node->first_child = child;
    node->next_sibling = sibling;
    node->scene = this;
  }
  // Animation.
  c.U32();
  const int32_t anim_count = c.I32();
  if (c.failed() || anim_count < 0 || static_cast<uint64_t>(anim_count) * 4 > c.left())
    return Refuse(this, "animation count past the end");
  for (int32_t i = 0; i < anim_count; ++i) {
    CFbxExp_AnimeNode an;
    an.index = i;
    const int32_t f = c.I32();
    if (c.failed() || f < 0 || static_cast<uint64_t>(f) * 64 > c.left())
      return Refuse(this, "animation matrices past the end");
    an.matrices.reserve(static_cast<size_t>(f));
    for (int32_t k = 0; k < f; ++k) an.matrices.push_back(ReadMatrix(c));
    anime.nodes.push_back(std::move(an));
  }
  // Catches data that ran out in a read that no count check covered.
  if (c.failed()) return Refuse(this, "data ends early");
  return true;
}

// Returns 1 whether or not the file could be used. After a failure the scene is empty, which is
// how a caller can tell.
int32_t CFbxExp_Scene::LoadFile(const char* path) {
  Clear();
  std::vector<uint8_t> image;
  if (path != nullptr && ReadGameFileWhole(path, &image)) {
    if (!Parse(image.data(), image.size())) std::fprintf(stderr, "stage model refused: %s\n", path);
  }
  return 1;
}

FbxGpuVertex FbxMakeGpuVertex(const FbxVertex& v) {
  FbxGpuVertex g{};
  std::copy(v.pos, v.pos + 3, g.pos);
  std::copy(v.normal, v.normal + 3, g.normal);
  // Cuts off the fraction and keeps the low eight bits without clamping: 0.5 gives 127, but 2.0
  // gives 510, which becomes 254. Channels are therefore expected within 0 to 1.
  auto ch = [](float f) { return static_cast<uint32_t>(static_cast<int32_t>(f * 255.0f)) & 0xFF; };
  g.colour = ch(v.colour[3]) << 24 | ch(v.colour[0]) << 16 | ch(v.colour[1]) << 8 | ch(v.colour[2]);
  g.u = v.uv[0];
  // Turns the vertical texture axis over, so 0.25 becomes 0.75.
  g.v = 1.0f - v.uv[1];
  return g;
}

// Picks the matrix of one animation node for tick a, wrapping past the last frame. An index out of
// range or a node without frames yields a default FbxMatrix.
FbxMatrix FbxAnimMatrix(const CFbxExp_Scene& scene, int32_t index, uint32_t a, int32_t kind, int32_t divisor) {
  if (index < 0 || static_cast<size_t>(index) >= scene.anime.nodes.size()) return FbxMatrix();
  const std::vector<FbxMatrix>& ms = scene.anime.nodes[static_cast<size_t>(index)].matrices;
  const uint32_t f = static_cast<uint32_t>(ms.size());
  if (f == 0) return FbxMatrix();
  auto blend = [](const FbxMatrix& x, const FbxMatrix& y, float w) {
    FbxMatrix r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) r.m[i][j] = x.m[i][j] + (y.m[i][j] - x.m[i][j]) * w;
    return r;
  };
  if (kind == 1) {
    // Kind 1 spends two ticks per frame, and odd ticks average two neighbours. With 3 frames, tick
    // 5 gives h = 2 and averages frames 2 and 0.
    const uint32_t h = a / 2;
    if (a % 2 == 0) return ms[h % f];
    FbxMatrix r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) r.m[i][j] = (ms[h % f].m[i][j] + ms[(h + 1) % f].m[i][j]) * 0.5f;
    return r;
  }
  if (kind == 2) {
    // Kind 2 spends divisor ticks per frame. With divisor 4 and 3 frames, tick 10 blends frame 2
    // into frame 0 at weight 0.5. Using 1 for a divisor of 0 or less avoids a division by zero.
    const uint32_t e = divisor > 0 ? static_cast<uint32_t>(divisor) : 1;
    return blend(ms[(a / e) % f], ms[(a / e + 1) % f], static_cast<float>(a % e) / static_cast<float>(e));
  }
  return ms[a % f];
}

std::vector<int32_t> FbxDrawOrder(const CFbxExp_Scene& scene) {
  std::vector<int32_t> order;
  const int32_t n = static_cast<int32_t>(scene.nodes.size());
  if (n == 0) return order;
  std::vector<bool> seen(static_cast<size_t>(n), false);
  // Node 0 is the root: it starts the walk but is not part of the result, and its own sibling link
  // is not followed.
  seen[0] = true;
  // Depth-first: a node, then its children, then its next sibling.
  std::vector<int32_t> stack;
  auto push_chain_head = [&](int32_t i) {
    if (i >= 1 && i < n && !seen[static_cast<size_t>(i)]) stack.push_back(i);
  };
  push_chain_head(scene.nodes[0]->first_child);
  while (!stack.empty()) {
    const int32_t i = stack.back();
    stack.pop_back();
    // A node can be pushed twice before its first visit, so it is tested again here. Together with
    // the mark below, this makes looping links end.
    if (seen[static_cast<size_t>(i)]) continue;
    seen[static_cast<size_t>(i)] = true;
    order.push_back(i);
    const CFbxExp_Node* node = scene.nodes[static_cast<size_t>(i)];
    // The sibling goes on first so that the child comes off first. If node 1 has child 2 and
    // sibling 3, the order is 1, 2, 3.
    push_chain_head(node->next_sibling);
    push_chain_head(node->first_child);
  }
  return order;
}

void FbxFogCoord(const FbxFog& fog, float out[2]) {
  if (fog.enable == 0) {
    out[0] = 0.0f;
    out[1] = 0.01f;
    return;
  }
  float near_z = fog.near_z, far_z = fog.far_z;
  // Equal planes are moved apart by 0.01 to keep the divisions below from dividing by zero.
  if (far_z == near_z) far_z = near_z + 0.01f;
  // The pair describes a line, out[0] + z * out[1], that falls from 1 at near to 0 at far. Near
  // 100 and far 300 give 1.5 and -0.005, so z = 100 yields 1 and z = 300 yields 0.
  out[0] = far_z / (far_z - near_z);
  out[1] = -1.0f / (far_z - near_z);
}

void CFbxExpHolder::Init() {
  // The pointer is dropped without a delete, so a loaded scene has to be freed first, as
  // ReleasePendingFbxScene does.
  scene = nullptr;
  cull = 0;
  world = view = proj = root = FbxMatrix();
  frame_counter = 0;
  anim_kind = anim_divisor = 0;
  SetupCamera(1024, 512, 80.0f);
}

void CFbxExpHolder::SetupCamera(int32_t width, int32_t height, float fov_degrees) {
  view_width = width;
  view_height = height;
  fov = fov_degrees;
}

std::vector<std::string> CFbxExpHolder::TextureBaseNames() const {
  std::vector<std::string> names;
  if (scene == nullptr) return names;
  for (const CFbxExp_Texture& t : scene->textures) {
    std::string n = t.name;
    const size_t slash = n.find_last_of("/\\");
    const size_t dot = n.find_last_of('.');
    // A dot counts as an extension just when it follows the last slash, so a dotted folder name
    // stays whole. The extension goes because LoadTextureFromFile adds its own.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) n.erase(dot);
    if (!folder.empty()) n = folder + "/" + n;
    // With folder "stage", the name "tex\wall.tga" ends up as "stage/tex/wall".
    std::replace(n.begin(), n.end(), '\\', '/');
    names.push_back(n);
  }
  return names;
}

void CFbxExpHolder::LoadTextures() {
  ReleaseTextures();
  const std::vector<std::string> names = TextureBaseNames();
  colour_textures.assign(names.size(), nullptr);
  normal_textures.assign(names.size(), nullptr);
  // A texture that fails to load leaves null in its slot, so positions still match the scene's
  // texture list.
  for (size_t i = 0; i < names.size(); ++i) colour_textures[i] = gfx::LoadTextureFromFile(names[i].c_str());
}

void CFbxExpHolder::ReleaseTextures() {
  for (auto* list : {&colour_textures, &normal_textures}) {
    for (gfx::CDxTex** t : *list)
      gfx::DeleteDxTexture(t);
    list->clear();
  }
}

CFbxExpHolder& FbxHolder() {
  static CFbxExpHolder holder = [] {
    CFbxExpHolder h;
    h.Init();
    return h;
  }();
  return holder;
}

void ReleasePendingFbxScene() {
  CFbxExpHolder& h = FbxHolder();
  delete h.scene;
  h.scene = nullptr;
  h.ReleaseTextures();
  h.folder.clear();
  // Also puts the camera and animation settings back to their defaults.
  h.Init();
}

// Takes the path without its ".bin" ending. Because the old scene's release resets the holder,
// camera and animation settings have to be made after this call.
void LoadFbxScene(const char* model_path) {
  ReleasePendingFbxScene();
  if (model_path == nullptr) return;
  const std::string path = model_path;
  const std::string file = path + ".bin";
  const size_t slash = path.find_last_of("/\\");
  CFbxExpHolder& h = FbxHolder();
  auto* scene = new CFbxExp_Scene();
  scene->LoadFile(file.c_str());
  // The scene is installed even if its file was refused; it is then empty and no textures are
  // loaded.
  h.scene = scene;
  h.folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  // Needs both the scene and the folder set above, since the texture names are built from them.
  h.LoadTextures();
}

void SetFbxAnimation(int32_t kind, int32_t divisor) {
  CFbxExpHolder& h = FbxHolder();
  h.anim_kind = kind;
  // Stores 1 for a zero divisor of kind 2, the kind that divides by it.
  h.anim_divisor = (kind == 2 && divisor == 0) ? 1 : divisor;
}

}  // namespace gfx
