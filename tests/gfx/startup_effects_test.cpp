// The graphics start-up builds the stage model effect beside the sprite
// shaders, and shutdown releases it again.
#include <gtest/gtest.h>

#include "core/game_file.h"
#include "gfx/dx_device.h"
#include "gfx/fbx_render.h"
#include "gfx/gfx_frame.h"
#include "platform/gl_window.h"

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
  gfx::StartUpRegisterShadersAndLists();
  EXPECT_TRUE(FbxShaderLoaded());
  gfx::ShutdownGraphics();
  EXPECT_FALSE(FbxShaderLoaded());
  vrk::DestroyGlWindow(window);
}
