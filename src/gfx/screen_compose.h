// Public header of src/gfx (namespace gfx).
// Screen composition and screenshots.
//
// The game draws every frame into the current 1280 x 720 texture of the
// screen target set. The frame renders the default list into it
// (RenderMainScene), optionally saves a screenshot, then the composite
// (DrawFrameOverlay) stretches it onto the back buffer with the brightness
// level (or copies it, when that changes no pixel), and the frame presents.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/dx_texture.h"

namespace gfx {

struct ScreenTargetSet {
  DxTexHandle textures[4] = {};
  int32_t current = 0;
  int32_t width = 1280;
  int32_t height = 720;
  DxTexHandle stored = nullptr;
  int32_t copy_requested = 0;
  int32_t stored_width = 0;
  int32_t stored_height = 0;
  int32_t flag = 1;
  bool created = false;
};
ScreenTargetSet& GetScreenTargetSet();
// Creates the set (1280 x 720 first in the first form); once.
void CreateScreenTargetSet();
void CreateScreenTargetSetKeepSize();
void ReleaseScreenTargetSet();
DxTexHandle GetCurrentScreenTexture();
void DrawStoredScreenTarget(uint32_t colour, int32_t priority);

struct CompositeParams {
  uint8_t linear = 0;
  uint8_t clear = 1;
  int32_t src_x = 0, src_y = 0, src_w = 1280, src_h = 720;
  int32_t dst_x = 0, dst_y = 0, dst_w = 1280, dst_h = 720;
  int32_t brightness = 4;
};

// The composite's private list (2 buckets, 10 blocks).
void CreateCompositeList();
void ReleaseCompositeList();
void DrawFrameOverlay(const CompositeParams& params);
// The brightness colours: diffuse and additive.
void BrightnessColours(int32_t level, uint32_t* diffuse, uint32_t* additive);
// Renders the composite list onto the back buffer and sets filter 1 back.
void RenderFrameOverlay();

// The frame's first rendering step: the default list into the current
// screen texture.
void RenderMainScene();

// Screenshots go to "./ScreenShot" below the save root.
void SetScreenshotRoot(const std::string& save_root);
bool MakeScreenshotPath(std::string* path);
void RequestScreenshot();
// The same, written under the given file name in that folder (replacing a
// file of that name) instead of the next free number.
void RequestScreenshotNamed(const std::string& name);
bool IsScreenshotRequested();
// Takes the requested shot (after the main scene, before the composite).
void TakeScreenshotIfRequested();
// Pictures that were asked for and could not be written (each said on
// stderr), since the start: a run that lost one has not done its job.
int32_t ScreenshotsNotWritten();
// The screen copy into the stored texture, when asked for.
void CopyScreenIfRequested();
bool SaveSurfaceAsBmp(vrk::GpuSurface* surface, int32_t width, int32_t height, const std::string& path);

}  // namespace gfx
