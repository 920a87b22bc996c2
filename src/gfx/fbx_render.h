// Public header of src/gfx (namespace gfx).
// Drawing of the current 3D stage model into the stage target with the
// model effect ("./shader/fbxshader.txt"), and the stage's rendering
// settings: target, fog, light, root matrix, cull mode and camera.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/fbx_model.h"

namespace vrk {
class GpuSurface;
class GpuTexture;
}

namespace gfx {

struct FbxLight {
  int32_t mode = 0;  // 1 = use this light
  float position[3] = {};
  float colour[4] = {};
};

struct FbxStageCamera {
  FbxMatrix view, proj, inv_view;
  float eye[3] = {0, 0, 10}, target[3] = {};
  float near_z = 0.1f, far_z = 10000.0f, fov = 0.0f, aspect = 2.0f;
  int32_t viewport_width = 1024, viewport_height = 512;
};

// Direct3D-style left-handed camera matrices (row vectors).
FbxMatrix FbxLookAtLH(const float eye[3], const float at[3], const float up[3]);
FbxMatrix FbxPerspectiveFovLH(float fov_radians, float aspect, float near_z, float far_z);

void SetFbxTarget(gfx::CDxTex** target);
// The model draws with its depth test only where two of its triangles can
// cover one pixel, and without it elsewhere (the same picture, for less of
// the rasteriser's time); off, it tests depth everywhere (tests compare).
void SetFbxDepthOnlyWhereItDecides(bool on);
// The tint every model pixel ends with, the clear colour included: its
// colour times `mul`, plus `add` (red, green, blue; 0 to 1). The stage drawn
// straight onto the screen carries the screen's tint this way, instead of a
// full-screen pass that tints a copy. The blend is linear, so tinting each
// layer tints the whole, except that additive meshes take no `add` (added
// once per layer, it would pile up). Identity: 1 and 0.
struct FbxTint {
  float mul[3] = {1, 1, 1};
  float add[3] = {0, 0, 0};
};
void SetFbxTint(const FbxTint& tint);
// A glow picture the model adds to every pixel it draws (not on additive
// meshes), read at the pixel's place on the target (the picture stretched
// over the stage render size), times `mul` (red, green, blue); null: none.
// The stage drawn straight onto the screen adds its glow this way rather
// than in a full-screen pass of its own.
void SetFbxGlow(vrk::GpuTexture* glow, const float mul[3]);
// The clear colour 0xFF006400 under a tint, as the device would store it.
uint32_t FbxTintedClearColour(const FbxTint& tint);
// A render-target surface (a multisampled one, say) the model renders into
// instead of the texture target; null goes back to the texture target.
void SetFbxTargetSurface(vrk::GpuSurface* surface);
void SetFbxDepthTarget(vrk::GpuSurface* depth);
void SetFbxFog(const FbxFog* fog);
void SetFbxLight(const FbxLight* light);
void SetFbxRootMatrix(const FbxMatrix& m);
void SetFbxCullMode(uint32_t value);
FbxStageCamera& GetFbxCamera();
// The stage's render size becomes the viewport size of the stage camera.
void SetFbxStageRenderSize(int32_t width, int32_t height);
void SetupFbxCamera(float fov_degrees);

// Start-up and shutdown of the model effect; false when the effect file is
// missing or does not build (the model then draws with the fixed pipeline).
bool CreateFbxShader();
bool CreateFbxShaderFromText(const std::string& text);
void ReleaseFbxShader();
bool FbxShaderLoaded();

void FbxExp_RenderScene(bool debug_grid, bool count_frame);
// Advances the model's animation clock by one frame without drawing: a
// caller whose frames are not all rendered keeps the clock on game frames.
void FbxExp_CountFrame();

}  // namespace gfx
