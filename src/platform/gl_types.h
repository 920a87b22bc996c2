// Public header of src/platform (namespace vrk).
// Numbers shared by the graphics device layer and the code above it.
//
// The game's graphics code was written against a device with numbered
// formats, render states and sampler states; the layer keeps those numbers so
// that tables of states read the same on both sides. Only the values the game
// uses are named here.
#pragma once

#include <cstdint>

namespace vrk {

// Results of device calls (0 is success).
using GpuResult = int32_t;
constexpr GpuResult kGpuOk = 0;
constexpr GpuResult kGpuDeviceLost = static_cast<int32_t>(0x88760868u);
constexpr GpuResult kGpuDeviceNotReset = static_cast<int32_t>(0x88760869u);
constexpr GpuResult kGpuNotAvailable = static_cast<int32_t>(0x8876086Au);
constexpr GpuResult kGpuInvalidCall = static_cast<int32_t>(0x8876086Cu);
constexpr GpuResult kGpuDeviceRemoved = static_cast<int32_t>(0x88760870u);
constexpr GpuResult kGpuOutOfMemory = static_cast<int32_t>(0x8007000Eu);

// Pixel formats.
constexpr uint32_t kFmtUnknown = 0;
constexpr uint32_t kFmtR8G8B8 = 20;
constexpr uint32_t kFmtA8R8G8B8 = 21;
constexpr uint32_t kFmtX8R8G8B8 = 22;
constexpr uint32_t kFmtR5G6B5 = 23;
constexpr uint32_t kFmtX1R5G5B5 = 24;
constexpr uint32_t kFmtA1R5G5B5 = 25;
constexpr uint32_t kFmtA4R4G4B4 = 26;
constexpr uint32_t kFmtA8 = 28;
constexpr uint32_t kFmtD24S8 = 75;
constexpr uint32_t kFmtD24X8 = 77;
constexpr uint32_t kFmtD16 = 80;
constexpr uint32_t kFmtIndex16 = 101;

// Bytes per pixel of a colour format; 0 for formats a texture cannot have.
uint32_t FormatBytesPerPixel(uint32_t format);

// Memory pools.
constexpr uint32_t kPoolDefault = 0;
constexpr uint32_t kPoolManaged = 1;
constexpr uint32_t kPoolSystemMem = 2;
constexpr uint32_t kPoolScratch = 3;

// Usage bits.
constexpr uint32_t kUsageRenderTarget = 0x1;
constexpr uint32_t kUsageDepthStencil = 0x2;
constexpr uint32_t kUsageDynamic = 0x200;

// Lock flags of buffers.
constexpr uint32_t kLockDiscard = 0x2000;
constexpr uint32_t kLockNoOverwrite = 0x1000;

// Clear flags.
constexpr uint32_t kClearTarget = 1;
constexpr uint32_t kClearZBuffer = 2;
constexpr uint32_t kClearStencil = 4;

// Vertex layout bits: what each vertex holds, in this order in memory.
constexpr uint32_t kFvfXyz = 0x002;
constexpr uint32_t kFvfXyzRhw = 0x004;
constexpr uint32_t kFvfNormal = 0x010;
constexpr uint32_t kFvfDiffuse = 0x040;
constexpr uint32_t kFvfSpecular = 0x080;
constexpr uint32_t kFvfTex1 = 0x100;
uint32_t FvfStride(uint32_t fvf);

// Primitive types.
constexpr uint32_t kPrimLineList = 2;
constexpr uint32_t kPrimTriangleList = 4;

// Render states.
constexpr uint32_t kRsZEnable = 7;
constexpr uint32_t kRsFillMode = 8;
constexpr uint32_t kRsShadeMode = 9;
constexpr uint32_t kRsZWriteEnable = 14;
constexpr uint32_t kRsAlphaTestEnable = 15;
constexpr uint32_t kRsLastPixel = 16;
constexpr uint32_t kRsSrcBlend = 19;
constexpr uint32_t kRsDestBlend = 20;
constexpr uint32_t kRsCullMode = 22;
constexpr uint32_t kRsZFunc = 23;
constexpr uint32_t kRsAlphaRef = 24;
constexpr uint32_t kRsAlphaFunc = 25;
constexpr uint32_t kRsDitherEnable = 26;
constexpr uint32_t kRsAlphaBlendEnable = 27;
constexpr uint32_t kRsFogEnable = 28;
constexpr uint32_t kRsSpecularEnable = 29;
constexpr uint32_t kRsLighting = 137;
constexpr uint32_t kRsNormalizeNormals = 143;
constexpr uint32_t kRsClipping = 136;
constexpr uint32_t kRsMultiSampleAntialias = 161;
constexpr uint32_t kRsMultiSampleMask = 162;
constexpr uint32_t kRsBlendOp = 171;
constexpr uint32_t kRsScissorTestEnable = 174;  // draws keep to the device's scissor rectangle
constexpr uint32_t kRsAntialiasedLineEnable = 176;
constexpr uint32_t kRsSeparateAlphaBlendEnable = 206;
constexpr uint32_t kRsSrcBlendAlpha = 207;
constexpr uint32_t kRsDestBlendAlpha = 208;
constexpr uint32_t kRsBlendOpAlpha = 209;
constexpr uint32_t kRenderStateCount = 256;

// Blend factors and operations.
constexpr uint32_t kBlendZero = 1;
constexpr uint32_t kBlendOne = 2;
constexpr uint32_t kBlendSrcColor = 3;
constexpr uint32_t kBlendInvSrcColor = 4;
constexpr uint32_t kBlendSrcAlpha = 5;
constexpr uint32_t kBlendInvSrcAlpha = 6;
constexpr uint32_t kBlendDestAlpha = 7;
constexpr uint32_t kBlendInvDestAlpha = 8;
constexpr uint32_t kBlendDestColor = 9;
constexpr uint32_t kBlendInvDestColor = 10;
constexpr uint32_t kBlendOpAdd = 1;
constexpr uint32_t kBlendOpSubtract = 2;
constexpr uint32_t kBlendOpRevSubtract = 3;
constexpr uint32_t kBlendOpMin = 4;
constexpr uint32_t kBlendOpMax = 5;

// Comparison functions.
constexpr uint32_t kCmpNever = 1;
constexpr uint32_t kCmpLess = 2;
constexpr uint32_t kCmpEqual = 3;
constexpr uint32_t kCmpLessEqual = 4;
constexpr uint32_t kCmpGreater = 5;
constexpr uint32_t kCmpNotEqual = 6;
constexpr uint32_t kCmpGreaterEqual = 7;
constexpr uint32_t kCmpAlways = 8;

constexpr uint32_t kCullNone = 1;
constexpr uint32_t kCullCw = 2;
constexpr uint32_t kCullCcw = 3;

// Sampler states and their values.
constexpr uint32_t kSampAddressU = 1;
constexpr uint32_t kSampAddressV = 2;
constexpr uint32_t kSampMagFilter = 5;
constexpr uint32_t kSampMinFilter = 6;
constexpr uint32_t kSampMipFilter = 7;
constexpr uint32_t kSamplerStateCount = 14;
constexpr uint32_t kFilterNone = 0;
constexpr uint32_t kFilterPoint = 1;
constexpr uint32_t kFilterLinear = 2;
constexpr uint32_t kFilterAnisotropic = 3;
constexpr uint32_t kFilterPyramidalQuad = 6;
constexpr uint32_t kFilterGaussianQuad = 7;
constexpr uint32_t kAddressWrap = 1;
constexpr uint32_t kAddressMirror = 2;
constexpr uint32_t kAddressClamp = 3;
constexpr uint32_t kAddressBorder = 4;

// Texture stage states (kept, applied by the built-in pixel program as
// texture x diffuse + specular on stage 0).
constexpr uint32_t kTssColorOp = 1;
constexpr uint32_t kTssColorArg1 = 2;
constexpr uint32_t kTssColorArg2 = 3;
constexpr uint32_t kTssAlphaOp = 4;
constexpr uint32_t kTssAlphaArg1 = 5;
constexpr uint32_t kTssAlphaArg2 = 6;
constexpr uint32_t kTssTexCoordIndex = 11;
constexpr uint32_t kStageStateCount = 33;
constexpr uint32_t kTopDisable = 1;
constexpr uint32_t kTopSelectArg1 = 2;
constexpr uint32_t kTopModulate = 4;
constexpr uint32_t kTaDiffuse = 0;
constexpr uint32_t kTaCurrent = 1;
constexpr uint32_t kTaTexture = 2;

// Transform slots.
constexpr uint32_t kTransformView = 2;
constexpr uint32_t kTransformProjection = 3;
constexpr uint32_t kTransformWorld = 256;

// Presentation.
constexpr uint32_t kSwapEffectDiscard = 1;
constexpr uint32_t kPresentIntervalOne = 0x00000001;
constexpr uint32_t kPresentIntervalImmediate = 0x80000000u;

// Opaque handle of the window the device draws into (the window layer's
// SDL window; nothing above src/platform looks inside).
struct NativeWindow;

struct PresentParams {
  uint32_t back_buffer_width = 0;
  uint32_t back_buffer_height = 0;
  uint32_t back_buffer_format = 0;
  uint32_t back_buffer_count = 0;
  uint32_t multisample_type = 0;
  uint32_t multisample_quality = 0;
  uint32_t swap_effect = 0;
  NativeWindow* device_window = nullptr;
  int32_t windowed = 0;
  int32_t enable_auto_depth_stencil = 0;
  uint32_t auto_depth_stencil_format = 0;
  uint32_t flags = 0;
  uint32_t fullscreen_refresh_rate = 0;
  uint32_t presentation_interval = 0;
};

struct DisplayMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t refresh_rate = 0;
  uint32_t format = 0;
};

struct SurfaceDesc {
  uint32_t format = 0;
  uint32_t type = 0;  // 1 surface, 3 texture
  uint32_t usage = 0;
  uint32_t pool = 0;
  uint32_t multisample_type = 0;
  uint32_t multisample_quality = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

struct LockedRect {
  int32_t pitch = 0;
  void* bits = nullptr;
};

}  // namespace vrk
