// Public header of src/gfx (namespace gfx).
// The process-wide graphics device record: creation for the game window,
// the render state every drawer starts from, presentation, reset after a
// loss or a display change, and teardown.
//
// Start-up calls CreateDirect3D, then CreateD3DDevice with the display
// settings; the frame presents with DxApp_WaitAndPresent; display changes
// (Alt+Enter, the options page) and losses go through ResetD3DDevice, which
// runs the lost-device registry around the reset.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gl_device.h"

namespace gfx {

// What start-up hands to CreateD3DDevice.
struct DxDisplaySettings {
  vrk::NativeWindow* window = nullptr;
  int32_t windowed = 1;
  int32_t ignored = 1;
  int32_t width = 1280;
  int32_t height = 720;
  int32_t colour_depth = 32;
  int32_t depth_buffer = 1;
  int32_t vsync = 0;
  int32_t antialias = 0;
};

struct CDxDevice {
  bool direct3d = false;  // the adapter side exists
  vrk::Device* device = nullptr;
  vrk::GpuSurface* back_buffer = nullptr;
  vrk::NativeWindow* window = nullptr;
  uint32_t adapter = 0;
  vrk::DisplayMode display_mode{};
  uint32_t vendor_id = 0;
  uint32_t windowed_format = 0;
  uint32_t format16 = 0;
  uint32_t format32 = 0;
  uint32_t texture_format = 0;
  std::vector<vrk::DisplayMode> modes;
  vrk::PresentParams pp{};
  int32_t vsync = 0;
  bool lost = false;
  std::string error_text;
  std::chrono::steady_clock::time_point last_present{};
};

// The record and the three values every drawer reads.
CDxDevice* GetDxDevice();
vrk::Device* GetD3DDevice();
vrk::GpuSurface* GetD3DBackBuffer();
vrk::NativeWindow* GetD3DWindow();

bool CreateDirect3D();
bool CreateD3DDevice(const DxDisplaySettings& settings);
int32_t ResetD3DDevice();
// One function the reset calls after the device came back, for a user whose
// picture was drawn once and must be drawn again (the win message). Its
// user sets it and clears it (null); a new one replaces the old.
using DeviceResetHook = void (*)();
void SetDeviceResetHook(DeviceResetHook hook);
DeviceResetHook GetDeviceResetHook();
int32_t DxApp_WaitAndPresent(double seconds);
bool IsDisplayResetRequested();
bool IsDeviceNotReset();
void ReleaseDirect3D();

// Present-parameter setters used by the display-change code.
void SetBackBufferSize(uint32_t w, uint32_t h);
void SetMultiSample(uint32_t type, uint32_t levels);
void SetVSync(int32_t on);
void SetWindowed(int32_t on);

// Present parameters built from display settings (exposed for tests).
vrk::PresentParams BuildPresentParams(const CDxDevice& dx, const DxDisplaySettings& settings);

// Accessors.
uint32_t GetBackBufferWidth();
uint32_t GetBackBufferHeight();
uint32_t GetBackBufferFormat();
const std::vector<vrk::DisplayMode>& GetDisplayModeList();
uint32_t GetAdapterDisplayFormat();
uint32_t GetD3DFormatBits(uint32_t format);
uint32_t GetPreferredTextureFormat16();
bool CheckDepthStencilFormat(uint32_t format);
bool CheckRenderTargetFormat(uint32_t format);
bool CheckTextureFormat(uint32_t format);
bool CheckFullScreenFormat(uint32_t format);
uint32_t GetMultiSampleQuality(uint32_t format, uint32_t samples);

vrk::DisplayMode FindClosestDisplayMode(int32_t width, int32_t height);
vrk::DisplayMode FindClosestDisplayModeIn(const std::vector<vrk::DisplayMode>& modes, int32_t width, int32_t height);

void SetDefaultRenderStates();
void ApplyMultiSampleState();
int32_t RestoreMainRenderTarget();


// Sampling offsets of the part image quads; vendor 0x1002 moves two of them.
extern float g_PartImageUvOffsets[4];

// For tests of the failure path: the next CreateDirect3D fails.
void SetDirect3DUnavailableForTests(bool unavailable);

}  // namespace gfx
