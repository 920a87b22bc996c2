// The graphics device inside a whole in-process run: a device that cannot be
// made stops start-up with the message and runs no frame; a running game
// renders headless the frame Print Screen writes the picture of.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/game_main.h"
#include "core/step_trace.h"
#include "gfx/dx_device.h"
#include "gfx/screen_compose.h"
#include "platform/window.h"
#include "storefront/steam_achievements.h"
#include "step_index.h"

using namespace core;

// The shell under test.
using namespace app;

namespace {

class GraphicsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/vrk_gfx_run_XXXXXX";
    dir_ = mkdtemp(templ);
    options_.runtime_dir = dir_;
    options_.save_root = dir_;
    options_.data_root = GAME_DATA_ROOT;
    options_.headless = true;
    TakeStepTrace();
    EnableStepTrace(true);
  }
  void TearDown() override {
    EnableStepTrace(false);
    TakeStepTrace();
    gfx::SetDirect3DUnavailableForTests(false);
    vrk::ShutdownVideo();
    vrk::ShutdownStorefrontLayer();
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
  LaunchOptions options_;
};

TEST_F(GraphicsRun, NoDeviceShowsTheMessageAndRunsNoFrame) {
  gfx::SetDirect3DUnavailableForTests(true);
  options_.frames = 5;
  ::testing::internal::CaptureStderr();
  const int code = GameMain(options_);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(code, 0);
  EXPECT_NE(err.find("Failed in initialization of Direct3D"), std::string::npos) << err;
  const std::vector<std::string> steps = TakeStepTrace();
  EXPECT_GE(IndexOf(steps, "CreateDirect3D"), 0);
  EXPECT_EQ(IndexOf(steps, "SetUpInitialDisplay"), -1);
  EXPECT_EQ(IndexOf(steps, "RenderFrameDrawLists"), -1);
  EXPECT_EQ(IndexOf(steps, "PresentFrame"), -1);
  EXPECT_EQ(gfx::GetD3DDevice(), nullptr);
  EXPECT_FALSE(vrk::HasMainWindow());
}

// Headless, no one sees a frame but the printed one: that one alone is
// rendered and presented, the other five run undrawn.
TEST_F(GraphicsRun, HeadlessRunRendersThePrintedFrameAndPrintScreenWritesThePicture) {
  options_.frames = 6;
  options_.print_screen_frames = {2};
  ASSERT_EQ(GameMain(options_), 0);
  const std::vector<std::string> steps = TakeStepTrace();
  EXPECT_EQ(std::count(steps.begin(), steps.end(), std::string("RenderFrameDrawLists")), 1);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), std::string("PresentFrame")), 1);
  const std::filesystem::path shot = std::filesystem::path(dir_) / "ScreenShot" / "00000000.bmp";
  std::ifstream in(shot, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 54u + 1280u * 720u * 3u) << shot;
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir_) / "ScreenShot" / "00000001.bmp"));
  EXPECT_EQ(gfx::GetD3DDevice(), nullptr);  // released at shutdown
}

}  // namespace
