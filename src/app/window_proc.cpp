#include "app/window_proc.h"

#include "app/frame_loop.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "app/process_state.h"
#include "core/settings.h"
#include "app/shell_steps.h"
#include "movie/movie_player.h"
#include "platform/input_devices.h"
#include "core/step_trace.h"

using namespace core;

namespace app {

namespace {
std::atomic<bool> g_focus{true};
constexpr int kMouseDown = 1;
constexpr int kMouseUp = 4;
constexpr uint64_t kVirtualKeyReturn = 0x0D;
}  // namespace

void MakeDisplayToggleRequest(int32_t full_screen, int32_t resolution, int32_t vsync, int32_t antialias,
                              int request[4]) {
  int new_mode = -1;
  if (full_screen == 1) new_mode = 0;
  if (full_screen == 0 || full_screen == 2) new_mode = 1;
  request[0] = new_mode;
  request[1] = resolution;
  request[2] = vsync;
  request[3] = antialias;
}

namespace {
// Button 0 left, 1 right; state 1 down, 4 up.
void SetMouseButtonState(int button, int state) {
  if (vrk::MouseDevice* mouse = vrk::InputDeviceManager::Instance().GetMouse()) mouse->PostButtonState(button, state);
}
}  // namespace

bool WindowHasFocus() { return g_focus.load(); }
void SetWindowFocusFlag(bool focus) { g_focus = focus; }

int64_t WndProc(const vrk::UiMessage& msg) {
  switch (msg.id) {
    case vrk::kMsgCreate: {
      char title[256];
      std::snprintf(title, sizeof(title), "%s", kWindowIdentity);
      vrk::SetMainWindowTitle(title);
      return 0;
    }
    case vrk::kMsgDestroy:
      TraceStep("WndProc: destroy");
      SaveWindowPosition();
      vrk::PostQuitMessage(0);
      return 0;
    case vrk::kMsgClose:
      // The window stays until the game thread has stopped (shutdown destroys
      // it), so no frame ever draws into a window that is gone. What
      // destruction would do now is done here: keep the position, end the
      // message loop.
      TraceStep("WndProc: close");
      SaveWindowPosition();
      vrk::PostQuitMessage(0);
      return 0;
    case vrk::kMsgRaiseWindow:
      TraceStep("WndProc: raise");
      return vrk::DefWindowProc(msg);
    case vrk::kMsgMove:
    case vrk::kMsgSize:
      return 0;
    case vrk::kMsgSetFocus:
      g_focus = true;
      return 0;
    case vrk::kMsgKillFocus:
      g_focus = false;
      return 0;
    case vrk::kMsgSysKeyDown:
      // Alt+Enter asks for the other display mode; every other system key is
      // swallowed so no system menu opens.
      if (msg.wparam == kVirtualKeyReturn) {
        const CSystemSettings& settings = GetSystemSettings();
        int request[4];
        MakeDisplayToggleRequest(settings.FullScreen, settings.ResolutionType, settings.UseVSync, settings.Antialias,
                                 request);
        SetPendingDisplayRequest(request);
      }
      return 0;
    case vrk::kMsgLButtonDown:
      SetMouseButtonState(0, kMouseDown);
      return 0;
    case vrk::kMsgLButtonUp:
      SetMouseButtonState(0, kMouseUp);
      return 0;
    case vrk::kMsgRButtonDown:
      SetMouseButtonState(1, kMouseDown);
      return 0;
    case vrk::kMsgRButtonUp:
      SetMouseButtonState(1, kMouseUp);
      return 0;
    case vrk::kMsgUser + 1:
      return 0;
    case kMsgMovieGraphEvent: {
      // Movie events change what the frame draws, so never in mid-frame.
      std::lock_guard<vrk::CriticalSection> lock(FrameLock());
      movie::Movie_PumpEvents();
      return 0;
    }
    case kMsgKeyboardSnapshot: {
      // A scripted keyboard is the only keyboard of its run.
      if (KeyScriptActive()) return 0;
      uint8_t keys[256];
      std::memset(keys, 0, sizeof(keys));
      int result = 1;
      if (g_focus.load()) result = vrk::ReadKeyboardVirtualKeys(keys);
      if (vrk::KeyboardDevice* keyboard = vrk::InputDeviceManager::Instance().GetKeyboard()) {
        keyboard->SetState(result, keys);
      }
      return 0;
    }
    default:
      return vrk::DefWindowProc(msg);
  }
}

}  // namespace app
