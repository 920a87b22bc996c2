// The graphics start-up builds the stage model effect beside the sprite
// shaders, and shutdown releases it again.
#include <gtest/gtest.h>

#include "core/game_file.h"
#include "gfx/dx_device.h"
#include "gfx/dx_lost_res.h"
#include "gfx/fbx_render.h"
#include "gfx/gfx_frame.h"
#include "platform/gl_window.h"

using namespace gfx;
using namespace core;

TEST(GraphicsStartUp, CreatesAndReleasesTheStageModelEffect) {
  SetDataRoot(GAME_DATA_ROOT);
  vrk::NativeWindow* window = vrk::CreateGlWindow("start-up effects", 64, 36, true);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(gfx::CreateDirect3D());
  gfx::DxDisplaySettings display;
  display.window = window;
  display.width = 64;
  display.height = 36;
  ASSERT_TRUE(gfx::CreateD3DDevice(display));
  ReleaseFbxShader();
  ASSERT_FALSE(FbxShaderLoaded());
  const size_t registered = gfx::GetDxLostResManager().Count();
  gfx::StartUpRegisterShadersAndLists();
  EXPECT_TRUE(FbxShaderLoaded());
  // The effect follows device resets through the registry, once.
  EXPECT_EQ(gfx::GetDxLostResManager().Count(), registered + 1);
  CreateFbxShader();
  EXPECT_EQ(gfx::GetDxLostResManager().Count(), registered + 1);
  ReleaseFbxShader();
  EXPECT_EQ(gfx::GetDxLostResManager().Count(), registered);
  CreateFbxShader();
  gfx::ShutdownGraphics();
  EXPECT_FALSE(FbxShaderLoaded());
  vrk::DestroyGlWindow(window);
}
