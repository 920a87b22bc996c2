// A headless device for the graphics tests: a hidden window, the device
// record, the batch renderer, the screen target set and the composite list,
// as start-up builds them.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "gfx/chara_shaders.h"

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
    // A list an earlier case of the process made smaller (a bucket count of
    // its own) would drop every command above its last bucket: the default
    // list is made again at the game's size.
    CDrawList::Release(GetDefaultDrawList());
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

// Shaders, effect files and pictures come through the game-file layer; a
// case reads the demo data set by making it the data root for its length.
class DemoDataRoot {
 public:
  DemoDataRoot() { core::SetDataRoot(GAME_DATA_ROOT); }
  ~DemoDataRoot() { core::SetDataRoot("."); }
  DemoDataRoot(const DemoDataRoot&) = delete;
  DemoDataRoot& operator=(const DemoDataRoot&) = delete;
};

// The shader registry from the demo data set's effect files.
inline void RegisterDemoShaders() {
  DemoDataRoot demo;
  RegisterCharaShaders();
}

// A data root of a case's own files in a fresh temporary folder: the
// game-file layer reads them as it reads the game's data.
class TempDataRoot {
 public:
  TempDataRoot() {
    static int serial = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("gfx_test_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    core::SetDataRoot(root_.string());
  }
  ~TempDataRoot() {
    core::SetDataRoot(".");
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempDataRoot(const TempDataRoot&) = delete;
  TempDataRoot& operator=(const TempDataRoot&) = delete;
  void Put(const std::string& path, const std::vector<uint8_t>& bytes) const {
    const std::filesystem::path file = root_ / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void Put(const std::string& path, const std::string& text) const {
    Put(path, std::vector<uint8_t>(text.begin(), text.end()));
  }

 private:
  std::filesystem::path root_;
};

}  // namespace gfx
