// Public header of src/gfx (namespace gfx).
// Exported 3D stage models (the model path with ".bin" appended, magic
// "fbxex"): a texture list, materials, a node tree whose nodes may carry
// triangle meshes, and per-node animation as one matrix per frame. One scene
// is current at a time in the process-wide `CFbxExpHolder`; the battle
// stages load it and render it into their stage target.
//
// The reader walks the file strictly in order and bounds every count by the
// bytes left; a truncated or foreign file leaves the scene empty. Vertex
// indices outside the mesh and child/sibling links that point outside the
// node list, backwards into the chain or at a node already visited are
// refused, so a drawing walk visits each node at most once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gfx {
struct CDxTex;
}

namespace gfx {

struct FbxMatrix {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  bool operator==(const FbxMatrix&) const = default;
};

struct CFbxExp_Texture {
  virtual ~CFbxExp_Texture() = default;
  int32_t index = 0;
  std::string name;
};

struct CFbxExp_Material {
  virtual ~CFbxExp_Material() = default;
  int32_t kept = 0;
  int32_t texture = -1;
  std::string name;
  float diffuse[4] = {}, second[4] = {}, specular[4] = {}, fourth[4] = {};
  float power = 0.0f;
};

struct CFbxExp_MaterialIndex {
  virtual ~CFbxExp_MaterialIndex() = default;
  int32_t material = 0;
  std::vector<int32_t> indices;
};

struct FbxVertex {
  float pos[3] = {}, normal[3] = {}, colour[4] = {}, uv[2] = {};
};

class CFbxExp_Scene;

struct CFbxExp_Node {
  virtual ~CFbxExp_Node() = default;
  int32_t kind = 0;  // 1 = mesh
  int32_t index = 0;
  int32_t first_child = 0;
  int32_t next_sibling = 0;
  CFbxExp_Scene* scene = nullptr;
};

struct CFbxExp_Mesh : CFbxExp_Node {
  FbxMatrix kept_matrix;
  int32_t blend = 0;  // 1 additive, else alpha blending
  int32_t kept = 0;
  std::vector<CFbxExp_MaterialIndex> groups;
  std::vector<FbxVertex> vertices;
};

struct CFbxExp_AnimeNode {
  virtual ~CFbxExp_AnimeNode() = default;
  int32_t index = 0;
  std::vector<FbxMatrix> matrices;
};

struct CFbxExp_Anime {
  virtual ~CFbxExp_Anime() = default;
  std::vector<CFbxExp_AnimeNode> nodes;
};

class CFbxExp_Scene {
 public:
  virtual ~CFbxExp_Scene();
  // Always 1: clears the scene and fills it from the file; an unreadable,
  // foreign or damaged file leaves it empty.
  int32_t LoadFile(const char* path);
  // The same over a file image; false (and an empty scene) when refused.
  bool Parse(const uint8_t* data, size_t size);
  void Clear();

  std::vector<CFbxExp_Node*> nodes;
  std::vector<CFbxExp_Material> materials;
  std::vector<CFbxExp_Texture> textures;
  CFbxExp_Anime anime;
};

// The GPU vertex of a model vertex: colour packed ARGB with each channel
// trunc(value x 255), v flipped to 1 - v.
struct FbxGpuVertex {
  float pos[3], normal[3];
  uint32_t colour;
  float u, v;
};
FbxGpuVertex FbxMakeGpuVertex(const FbxVertex& v);

// Animation matrix of node `index` at frame counter `a` (identity without a
// record): kind 0 steps, kind 1 halves with averaged odd frames, kind 2
// blends with divisor e.
FbxMatrix FbxAnimMatrix(const CFbxExp_Scene& scene, int32_t index, uint32_t a, int32_t kind, int32_t divisor);
// Visit order of the node tree from the root's children (each node once).
std::vector<int32_t> FbxDrawOrder(const CFbxExp_Scene& scene);

struct FbxFog {
  int32_t enable = 0;
  float near_z = 0.0f, far_z = 0.0f;
  float colour[4] = {};
};
// "g_FogCoord" of a fog setting: (far / (far - near), -1 / (far - near)),
// or (0, 0.01) when fog is off.
void FbxFogCoord(const FbxFog& fog, float out[2]);

class CFbxExpHolder {
 public:
  void Init();
  void SetupCamera(int32_t width, int32_t height, float fov_degrees);
  void LoadTextures();
  void ReleaseTextures();
  // Texture file base names of the current scene (extension removed,
  // folder prefixed, "\" turned into "/").
  std::vector<std::string> TextureBaseNames() const;

  CFbxExp_Scene* scene = nullptr;
  std::string folder;
  std::vector<gfx::CDxTex**> colour_textures;
  std::vector<gfx::CDxTex**> normal_textures;
  int32_t view_width = 0, view_height = 0;
  float fov = 0.0f;
  FbxMatrix world, view, proj, root;
  uint32_t frame_counter = 0;
  int32_t anim_kind = 0, anim_divisor = 0;
  int32_t cull = 0;
};

CFbxExpHolder& FbxHolder();
void LoadFbxScene(const char* model_path);
void ReleasePendingFbxScene();
void SetFbxAnimation(int32_t kind, int32_t divisor);

}  // namespace gfx
