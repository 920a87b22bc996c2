#include "core/window_proc.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/process_state.h"
#include "core/startup_seams.h"
#include "core/step_trace.h"

namespace {
std::atomic<bool> g_focus{true};
constexpr int kMouseDown = 1;
constexpr int kMouseUp = 4;
constexpr uint64_t kVirtualKeyReturn = 0x0D;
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
      seam::SaveWindowPosition();
      vrk::PostQuitMessage(0);
      return 0;
    case vrk::kMsgClose:
      // The window stays until the game thread has stopped (shutdown destroys
      // it), so no frame ever draws into a window that is gone. What
      // destruction would do now is done here: keep the position, end the
      // message loop.
      TraceStep("WndProc: close");
      seam::SaveWindowPosition();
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
      if (msg.wparam == kVirtualKeyReturn) seam::RequestDisplayToggle();
      return 0;
    case vrk::kMsgLButtonDown:
      seam::SetMouseButtonState(0, kMouseDown);
      return 0;
    case vrk::kMsgLButtonUp:
      seam::SetMouseButtonState(0, kMouseUp);
      return 0;
    case vrk::kMsgRButtonDown:
      seam::SetMouseButtonState(1, kMouseDown);
      return 0;
    case vrk::kMsgRButtonUp:
      seam::SetMouseButtonState(1, kMouseUp);
      return 0;
    case vrk::kMsgUser + 1:
      return 0;
    case kMsgMovieGraphEvent:
      seam::HandleMovieEvents();
      return 0;
    case kMsgKeyboardSnapshot: {
      uint8_t keys[256];
      std::memset(keys, 0, sizeof(keys));
      int result = 1;
      if (g_focus.load()) result = seam::ReadKeyboardState(keys);
      seam::SetKeyboardSnapshot(result, keys);
      return 0;
    }
    default:
      return vrk::DefWindowProc(msg);
  }
}
