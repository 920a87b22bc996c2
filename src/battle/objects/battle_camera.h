// Public header of src/battle/objects (namespace battle).
// The battle camera: what part of the stage the screen shows. The battle
// simulation owns it because fighters' screen walls and wall bounces read its
// view, and the battle state image saves it whole.
//
// Every frame it frames the tracked points (centre between them, zooming out
// when they are far apart), follows that frame smoothly within the stage,
// blends in up to two scripted focus moves and the clip transition, shakes for
// quakes and builds the matrices the stage, its objects, the fighters and the
// screen-space displays are drawn with. Game thread only.
//
// Units: positions in 1/128 pixel, y 0 on the ground and negative upward; the
// 3D world measures x in 640 pixels and y in 360 pixels with y upward.
// Matrices are row-vector (a point is transformed as point x matrix).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/random.h"

namespace battle {

struct BtlObjectsState;

struct CHARA_DATA;
struct CBtlCamera;

struct BtlRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct BtlCameraPoint {
  int32_t x = 0, y = 0;
};

struct BtlMatrix {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

struct BtlVec3 {
  float x = 0, y = 0, z = 0;
};

class CBtlCamera_Element {
 public:
  virtual ~CBtlCamera_Element() = default;
  // When an object is followed: x and y from its position plus offset, z 0.
  virtual void Update();
  // No object, x = y = z = 0, zoom 1.0.
  virtual void Init();
  // With h = 81920 / zoom: x - h, y - h, x + h, y + 10240 / zoom (truncated).
  // At zoom 1 the view is 1280 pixels wide and its bottom 80 pixels below y.
  virtual void GetViewRect(BtlRect* rect) const;

  // The battle camera's own operations (it is built from these elements).
  // Reset: clipping on, locks, quakes, focus moves, history and the four
  // views back to their start, the camera's generator seeded with 0; the
  // tracked points are kept.
  static void Reset(CBtlCamera* camera);
  // The per-frame update: framing, smoothing, focus, transition, quake (by
  // the quake table of `objects`, the part that holds the camera) and the
  // matrices.
  static void UpdatePosition(const BtlObjectsState& objects, CBtlCamera* camera);
  // Returns the frames left of the active quake slot after the request.
  static int32_t SetQuake(CBtlCamera* camera, int32_t frames, int32_t kind, int32_t strength);
  static void SetClipping(CBtlCamera* camera, int32_t on);
  // Every quake slot empty and none active.
  static void ClearQuakes(CBtlCamera* camera);
  // The true camera jumps to the view camera (object, position and zoom).
  static void Snap(CBtlCamera* camera);
  // Focus slot 0 holds for `frames`; a slot already holding starts its hold
  // over with them.
  static void FocusKeep(CBtlCamera* camera, int32_t frames);
  // The framing lock: _CamUpdateFlag_* and its frames (0: ends at the next
  // update, negative: until changed).
  static void SetFramingLock(CBtlCamera* camera, int32_t flags, int32_t frames);
  static void SetFocus(CBtlCamera* camera, const struct BtlFocusRequest& request);
  // The given view's rectangle, bottom at most 0, sides within the stage.
  static void GetClampedRect(const CBtlCamera* camera, const CBtlCamera_Element& view, BtlRect* rect);
  // Horizontal range of the view camera (GetViewRangeX) or the display
  // camera (GetBaseViewRangeX) within the stage, half width at most 700
  // pixels; returns x + the half width.
  static int32_t GetViewRangeX(const CBtlCamera* camera, BtlRect* range);
  static int32_t GetBaseViewRangeX(const CBtlCamera* camera, BtlRect* range);
  // A battle position to screen pixels of the 1280 x 720 screen, in place.
  static void WorldToScreen(const CBtlCamera* camera, BtlCameraPoint* point);
  // The fighters' draw shifts the projection sideways for one pass and puts
  // it back; false when there is nothing to put back.
  static void PushHistory(CBtlCamera* camera, float shift);
  static bool RestoreMatrices(CBtlCamera* camera);
  static void ClearHistory(CBtlCamera* camera);
  static void BuildMatrices(CBtlCamera* camera);

  CHARA_DATA* object = nullptr;
  int32_t x = 0, y = 0, z = 0;
  float zoom = 1.0f;
};

// A scripted move of the display camera: eases in, holds, eases out.
class CBtlFocusCamera_Element : public CBtlCamera_Element {
 public:
  enum State : int32_t { kIdle = 0, kStart = 1, kEaseIn = 10, kHold = 100, kEaseOut = 255 };
  void Update() override;
  void Init() override;
  bool Active() const { return state != kIdle; }

  int32_t in_kind = 0, out_kind = 0, state = 0, counter = 0;
  int32_t in_frames = 0, hold_frames = 0, out_frames = 0;
  float t = 0.0f, weight = 0.0f;
};

// x or y of this value: the display camera's current one.
inline constexpr int32_t kFocusCurrentPosition = -12345678;

struct BtlFocusRequest {
  CHARA_DATA* object = nullptr;  // null: a fixed point
  int32_t slot = 0;              // clamped to 0 or 1
  int32_t in_kind = 0, out_kind = 0;
  int32_t x = kFocusCurrentPosition, y = kFocusCurrentPosition;
  float zoom = 0.0f;  // 0: the display's current zoom; negative z: that zoom minus z
  int32_t in_frames = 0, hold_frames = 0, out_frames = 0;
};

struct BtlQuakeSlot {
  int32_t strength = 0;  // percent added to the amplitude
  int16_t frames = 0;    // left
  int16_t kind = 0;      // 0 vertical, 1 horizontal, 2 random
};

// Framing lock flags: keep the view camera's x or y.
inline constexpr int32_t _CamUpdateFlag_NoX = 1;
inline constexpr int32_t _CamUpdateFlag_NoY = 2;

// A zoom the framing never goes below. Fighters pushed far past the walls
// (over about 3,068 pixels apart) would otherwise drive it to 0 or below,
// and every width is 81,920 / zoom.
inline constexpr float kMinFramingZoom = 0.1f;

// The battle's one camera record.
struct CBtlCamera {
  CBtlCamera();

  CBtlCamera_Element display;  // what is shown
  CBtlCamera_Element smoothed; // the true camera: follows the view camera
  CBtlCamera_Element view;     // framing target, recomputed from the points each frame
  CBtlCamera_Element offset;   // added to the display (zoom multiplies) when the matrices are built
  int32_t zoom_dir = 0;        // 0 steady, 1 narrowing, -1 widening
  int32_t narrow_delay = 0;    // frames before narrowing starts
  int32_t clipping = 1;        // keep the view inside the stage
  int32_t lock_flags = 0;      // _CamUpdateFlag_*
  int32_t lock_frames = 0;     // 0: ends at the next update; negative: until changed
  core::RandGenState rand;           // the random quake's own generator
  int32_t quake_active = 0;
  BtlQuakeSlot quakes[8];      // slot 0 is never filled by requests
  CBtlFocusCamera_Element focus[2];
  CBtlFocusCamera_Element clip_transition;
  int32_t stage_width = 2560;  // pixels
  float fov = 45.0f;           // degrees
  float vanishing_point = 0.0f;
  float vertical_offset = 0.0f;  // pixels
  float half_w = 640.0f, half_h = 360.0f;
  float inv_half_w = 0.0015625f, inv_half_h = 0.0027777778f;
  float ratio = 0.5625f;  // height / width
  BtlMatrix V, V2, P, S, PS, VPS;
  BtlVec3 eye;
  int32_t eye_units[3] = {0, 0, 0};
  BtlVec3 fixed_eye;
  BtlRect bounds;                      // of the tracked points
  std::vector<BtlCameraPoint> points;  // tracked points, battle units
  float history_shift = 0.0f;
  std::vector<BtlMatrix> history;
  uint8_t history_saved = 0;
  int32_t extra_word = 0;  // the word Btl_GetCameraRectPart answers for other kinds; not saved
};

// The camera as a state-image part (1085 + 8 x points + 64 x history
// matrices bytes): integers big-endian, floats as the machine holds them.
int32_t BtlCamera_Save(BtlObjectsState& objects, uint8_t* block);
int32_t BtlCamera_Load(BtlObjectsState& objects, const uint8_t* block);
// Bytes BtlCamera_Save writes now.
size_t BtlCamera_Size(BtlObjectsState& objects);
// Changing nothing, how many bytes a load would read from the `available`
// bytes at block; 0 when the part does not fit in them.
int32_t BtlCamera_Check(const uint8_t* block, size_t available);

// Row-vector matrix helpers shared with the stage drawing.
BtlMatrix BtlMatrix_Multiply(const BtlMatrix& a, const BtlMatrix& b);
BtlMatrix BtlMatrix_Translation(float x, float y, float z);
BtlMatrix BtlMatrix_Scaling(float x, float y, float z);
// Left-handed perspective, field of view in radians.
BtlMatrix BtlMatrix_PerspectiveFovLH(float fov, float aspect, float zn, float zf);

}  // namespace battle
