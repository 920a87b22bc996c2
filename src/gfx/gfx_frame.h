// Public header of src/gfx (namespace gfx).
// What the frame does with the device each frame: render the lists into the
// screen texture, take screenshots and the screen copy, compose onto the
// back buffer and present; and which thread holds the GL context.
//
// The context is made on the UI thread (display set-up), used there through
// start-up, handed to the game thread for its frames and taken back by the
// UI thread for display changes and shutdown. Whoever touches the device
// opens a DeviceContextScope; the game thread lets go at the end of each
// frame (both sides run under the frame lock, so they never overlap).
#pragma once

#include <cstdint>

namespace gfx {

void NoteDeviceContextOwner();
void ReleaseDeviceContext();
// Makes the context current on this thread when another thread does not
// hold it. A frame scope keeps it until FrameEnd; a passing scope (display
// changes, shutdown, on the UI thread) gives it back when it ends.
class DeviceContextScope {
 public:
  explicit DeviceContextScope(bool for_frame = true);
  ~DeviceContextScope();
  DeviceContextScope(const DeviceContextScope&) = delete;
  DeviceContextScope& operator=(const DeviceContextScope&) = delete;

 private:
  bool release_ = false;
};

// The composition record of the frame (the frame's aspect helpers fit the
// 1280 x 720 picture into the back buffer).
struct CompositeParams;
void BuildCompositeParams(CompositeParams* out, bool test_flag, int32_t screen_width, int32_t screen_height);

// Frame steps.
void FrameResetDrawLists();
void FrameRestoreMainRenderTarget();
void FrameClearMainRenderTarget();
void FrameRenderDrawLists();
void FrameCompose(bool test_flag);
int32_t FramePresent();
void FrameEnd();
// Start-up steps of the graphics side.
void StartUpCreateDefaultDrawList();
void StartUpCreateScreenTargets();
void StartUpRegisterShadersAndLists();
void ShutdownGraphics();

// A run that shows no picture at all (--no-draw) renders nothing: while
// this is set the passes that draw straight onto the device in the middle
// of a scene's update (an aura's glow, the shadow layer) leave it alone.
// Their draw lists are still built, and dropped as the frame's own are.
void SetFrameRenderingOff(bool off);
bool FrameRenderingOff();

// The notice list's drawer (the credit service); null: nothing to draw.
void SetNoticeLayerDrawer(void (*draw)());

}  // namespace gfx
