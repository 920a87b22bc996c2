// Public header of src/gfx (namespace gfx).
// The offscreen draw layer of the battle: objects drawn at the stage's
// shadow strength go into the layer's own list, which the battle frame
// renders into a 1024 x 1024 texture with depth testing; the texture is then
// laid over the whole screen at one translucency, so those objects combine
// among themselves at full strength and blend with the scene only once.
#pragma once

#include <cstdint>

#include "gfx/draw_list.h"

namespace gfx {

class COffscreenDrawLayer {
 public:
  int32_t Create();
  int32_t CreateWithScreenSize();
  void Release();
  CDrawList* GetDrawList() { return &list_; }
  // Renders the layer and queues it into the default list (priority 300)
  // at alpha = shadow_alpha (0..1) x 255; NaN means "no stage record" and
  // gives 180. What was queued in screen pixels is fitted to the square
  // texture first. A layer with nothing queued renders nothing.
  void Render(float shadow_alpha);
  // Something is queued for the next render.
  bool HasCommands() const;
  static uint8_t ShadowAlphaByte(float shadow_alpha);

  bool created = false;
  DxTexHandle texture = nullptr;
  DxSurfaceRecord depth{};
  int32_t screen_width = 1280;
  int32_t screen_height = 720;
  int32_t enabled = 1;

 private:
  CDrawList list_;
};

COffscreenDrawLayer& GetOffscreenDrawLayer();
// The current stage's "ShadowAlpha" (no stage record: NaN, giving 180).
inline void RenderOffscreenDrawList(float shadow_alpha) { GetOffscreenDrawLayer().Render(shadow_alpha); }

}  // namespace gfx
