// A headless device for the graphics tests: a hidden window, the device
// record, the batch renderer, the screen target set and the composite list,
// as start-up builds them.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "gfx/dx_lost_res.h"
#include "gfx/prim_list.h"
#include "gfx/screen_compose.h"
#include "platform/gl_window.h"

namespace gfx {

class GfxDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = vrk::CreateGlWindow("gfx test", 320, 180, true);
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(CreateDirect3D());
    DxDisplaySettings s;
    s.window = window_;
    s.width = 320;
    s.height = 180;
    ASSERT_TRUE(CreateD3DDevice(s));
    ASSERT_TRUE(CreatePrimList());
    CDrawList::Create(GetDefaultDrawList(), 1600, 12000);
    CreateProcessDrawLists();
    CreateScreenTargetSet();
    CreateCompositeList();
    CDrawList::Reset(GetDefaultDrawList());
  }
  void TearDown() override {
    CDrawList::Reset(GetDefaultDrawList());
    ReleaseFrameDxEffTags();
    ReleaseCompositeList();
    ReleaseScreenTargetSet();
    ReleaseProcessDrawLists();
    ReleaseDirect3D();
    GetDxLostResManager().Clear();
    vrk::DestroyGlWindow(window_);
  }
  // Renders the default list into the current screen texture and reads it.
  std::vector<uint32_t> RenderScreen() {
    RenderMainScene();
    CDrawList::Reset(GetDefaultDrawList());
    std::vector<uint32_t> px;
    EXPECT_TRUE(GetD3DDevice()->ReadSurface(GetDxTexSurface(GetCurrentScreenTexture()), &px));
    return px;
  }
  static uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[static_cast<size_t>(y) * 1280 + x]; }
  // A managed texture of one colour.
  static DxTexHandle SolidTexture(uint32_t w, uint32_t h, uint32_t argb) {
    DxTexHandle t = CreateManagedTexture(w, h, vrk::kFmtA8R8G8B8);
    auto* bits = static_cast<uint8_t*>(LockDxTex(t));
    for (uint32_t i = 0; i < w * h; ++i) vrk::EncodePixel(vrk::kFmtA8R8G8B8, argb, bits + i * 4);
    UnlockDxTex(t);
    return t;
  }
  vrk::NativeWindow* window_ = nullptr;
};

// Shaders and effect files come from the demo data set: the reader the
// tests hand to SetGfxFileReader.
inline bool ReadFromDataRoot(const char* path, std::vector<uint8_t>* out) {
  std::ifstream in(std::string(GAME_DATA_ROOT) + "/" + path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace gfx
