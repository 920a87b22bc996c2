// Where the network menus' pictures come from (namespace netwidgets): the
// resource set's sheets and the profile pictures go through one, the
// game's is gfx's texture loader.
#pragma once

#include "gfx/dx_texture.h"

namespace netwidgets {

class NetPictureSource {
 public:
  virtual ~NetPictureSource() = default;
  // A path without extension; null when no picture can be read.
  virtual gfx::DxTexHandle LoadPicture(const char* base_name) = 0;
  virtual void ReleasePicture(gfx::DxTexHandle handle) = 0;
};

class GfxPictureSource final : public NetPictureSource {
 public:
  gfx::DxTexHandle LoadPicture(const char* base_name) override { return gfx::LoadTextureFromFile(base_name); }
  void ReleasePicture(gfx::DxTexHandle handle) override { gfx::DeleteDxTexture(handle); }
};

}  // namespace netwidgets
