// The network menus' render texture (namespace netwidgets): a 1280 x 720
// target with its own draw list, into which the room screens draw their
// avatars once a frame, drawn back as a translucent mirror image under
// them. Made once by the screens that use it and kept while the menu
// re-enters itself; released when the menu leaves. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/draw_list.h"
#include "gfx/dx_texture.h"

namespace netwidgets {

class NetRenderTexture {
 public:
  static constexpr int32_t kWidth = 1280, kHeight = 720;
  static constexpr int32_t kListBuckets = 1600, kListBlocks = 750;
  static constexpr int32_t kMirrorLayer = 39;
  static constexpr uint32_t kMirrorColour = 0x78FFFFFFu;

  NetRenderTexture() = default;
  ~NetRenderTexture() { Release(); }
  NetRenderTexture(const NetRenderTexture&) = delete;
  NetRenderTexture& operator=(const NetRenderTexture&) = delete;

  // Once while not created. Without a device the texture stays empty but
  // the record counts as created (nothing retries); drawing it then shows
  // nothing.
  void Create();
  // What the list holds, into the texture (cleared to transparent black
  // first), the screen's targets put back; the list emptied.
  void Render();
  void Release();
  // The mirror image: upside down at half height below the floor line.
  void DrawTranslucent(gfx::CDrawList* into) const;

  bool Created() const { return created_; }
  gfx::DxTexHandle Texture() const { return texture_; }
  gfx::CDrawList* List() { return &list_; }
  void SetFloor(int32_t floor) { floor_ = floor; }
  int32_t Floor() const { return floor_; }

 private:
  bool created_ = false;
  gfx::DxTexHandle texture_ = nullptr;
  gfx::CDrawList list_;
  int32_t floor_ = 0;
};

}  // namespace netwidgets
