// Shared set-up of the screen tests: pads, locks and hooks back to their
// first state, a keyboard without a window, the bindings installed, a data
// root holding the screens' pictures and an empty save root, and the
// "normal_se" sounds they start read from the sound layer's call log.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "audio/sound_call_log.h"
#include "core/file_buffer.h"
#include "core/game_file.h"
#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "gfx/dx_lost_res.h"
#include "gfx/prim_list.h"
#include "gfx/screen_compose.h"
#include "platform/gl_window.h"
#include "gfx/pat_file.h"
#include "input/keyboard_bindings.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "platform/input_devices.h"
#include "save/sys_save_data.h"
#include "screensheets.h"
#include "writers.h"

namespace screenstest {

inline const std::filesystem::path kRoot =
    std::filesystem::temp_directory_path() / ("screens_tests_" + std::to_string(::getpid()));
inline struct RootCleanup {
  ~RootCleanup() {
    std::error_code ec;
    std::filesystem::remove_all(kRoot, ec);
  }
} g_root_cleanup;

// The data root with the cursor picture and the controller sheets.
inline std::filesystem::path DataRoot() {
  static const std::filesystem::path root = [] {
    const std::filesystem::path dir = kRoot / "data";
    std::error_code ec;
    std::filesystem::create_directories(dir / "grpdat/MainMenuCS", ec);
    std::filesystem::create_directories(dir / "grpdat/System", ec);
    gfx::CPatData* cursor = screensheets::MakeSettingCursorPicture();
    EXPECT_TRUE(chardata::WriteFileBytes((dir / "grpdat/MainMenuCS/honoo00.pat").string(),
                                         chardata::WritePatFile(*cursor, true)));
    gfx::FreePatData(cursor);
    const screensheets::Picture panel = screensheets::MakeControllerPanelSheet();
    EXPECT_TRUE(chardata::WritePng((dir / "grpdat/System/sys_controller00.png").string(), panel.argb, panel.width,
                                   panel.height));
    for (int style = 0; style < 2; ++style) {
      const screensheets::Picture pads = screensheets::MakeControllerSheet(style == 1);
      const char* name = style ? "grpdat/System/sys_controller_ps4.png" : "grpdat/System/sys_controller_steam.png";
      EXPECT_TRUE(chardata::WritePng((dir / name).string(), pads.argb, pads.width, pads.height));
    }
    return dir;
  }();
  return root;
}

// The "normal_se" elements the screens started through the sound layer
// since the fixture's set-up.
inline audio::SoundCallLog* g_sound_log = nullptr;
inline std::vector<int32_t> Sounds() {
  return g_sound_log != nullptr ? g_sound_log->Elements(audio::SoundCall::kStartAtOnce) : std::vector<int32_t>{};
}

// A hidden window and the device, as start-up builds them, so textures load
// and draw lists render.
class HeadlessDevice {
 public:
  bool Start() {
    window_ = vrk::CreateGlWindow("screens test", 320, 180, true);
    if (window_ == nullptr || !gfx::CreateDirect3D()) return false;
    gfx::DxDisplaySettings s;
    s.window = window_;
    s.width = 320;
    s.height = 180;
    if (!gfx::CreateD3DDevice(s) || !gfx::CreatePrimList()) return false;
    gfx::CDrawList::Create(gfx::GetDefaultDrawList(), 1600, 12000);
    gfx::CreateProcessDrawLists();
    gfx::CreateScreenTargetSet();
    gfx::CreateCompositeList();
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    // Pictures come from the data root, as the game reads them.
    return true;
  }
  void Stop() {
    if (window_ == nullptr) return;
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    gfx::ReleaseFrameDxEffTags();
    gfx::ReleaseCompositeList();
    gfx::ReleaseScreenTargetSet();
    gfx::ReleaseProcessDrawLists();
    gfx::ReleaseDirect3D();
    gfx::GetDxLostResManager().Clear();
    vrk::DestroyGlWindow(window_);
    window_ = nullptr;
  }
  // Renders the default list into the screen texture and reads it back
  // (1280 x 720).
  static std::vector<uint32_t> RenderScreen() {
    gfx::RenderMainScene();
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    std::vector<uint32_t> px;
    EXPECT_TRUE(gfx::GetD3DDevice()->ReadSurface(gfx::GetDxTexSurface(gfx::GetCurrentScreenTexture()), &px));
    return px;
  }

 private:
  vrk::NativeWindow* window_ = nullptr;
};

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input::ResetPadInputState();
    input::ResetKeyboardContext();
    vrk::InputDeviceManager::Instance().CreateKeyboard();
    vrk::InputDeviceManager::Instance().CreateMouse();
    save::sysdata::Reset();
    for (int i = 0; i < 4; ++i) input::GetPadConfig(i).ResetToDefaults();
    input::GetSystemPadConfig().ResetToDefaults();
    core::SetDataRoot(DataRoot().string());
    save_root_ = kRoot / ("save_" + std::to_string(++save_serial_));
    std::error_code ec;
    std::filesystem::create_directories(save_root_, ec);
    core::SetSaveRoot(save_root_.string());
    sound_log_ = std::make_unique<audio::SoundCallLog>();
    g_sound_log = sound_log_.get();
  }
  void TearDown() override {
    g_sound_log = nullptr;
    sound_log_.reset();
    input::ResetKeyboardContext();
  }

  // One frame with exactly these keys down, then the pad step.
  static void Frame(std::initializer_list<int> keys) {
    uint8_t bytes[256] = {};
    for (int k : keys) bytes[k & 0xFF] = 0x80;
    vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
    input::UpdatePadInputsStep(1);
  }

  // Updates the screen until it leaves the loading state (the loader runs
  // on its own thread), at most a few seconds.
  template <typename Screen>
  static void WaitLoaded(Screen& s) {
    for (int i = 0; i < 2000 && s.state() == 2; ++i) {
      Frame({});
      s.Update();
      if (s.state() == 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  static constexpr int kUp = 0x26, kRight = 0x27, kDown = 0x28, kLeft = 0x25;
  // With the default keys: Z is A (pad button 2, cancel), X is B (pad
  // button 3, decide).
  static constexpr int kCancelKey = 'Z', kDecideKey = 'X';

  std::filesystem::path save_root_;
  std::unique_ptr<audio::SoundCallLog> sound_log_;
  static inline int save_serial_ = 0;
  // The record the setting screens are handed (new data).
  std::unique_ptr<save::sysdata::SysSaveData> record_ = save::sysdata::NewRecord();
  save::sysdata::SysSaveData& data_ = *record_;
};

// The same wait outside a test class.
template <typename Screen>
void ScreenTest_WaitLoaded(Screen& s) {
  for (int i = 0; i < 2000 && s.state() == 2; ++i) {
    uint8_t bytes[256] = {};
    vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
    input::UpdatePadInputsStep(1);
    s.Update();
    if (s.state() == 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace screenstest
