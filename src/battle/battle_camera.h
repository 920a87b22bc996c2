// The battle camera: what part of the stage the screen shows. The battle
// simulation owns it because fighters' screen walls and wall bounces read its
// view, and the battle state image saves it.
//
// This is the camera's framing core: it frames the tracked points (centre
// between them, zooming out when they are far apart) and follows that frame
// smoothly within the stage. Focus moves, quakes and the draw matrices are the
// presentation's additions and come with it. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct CHARA_DATA;
struct CBtlCamera;

struct BtlRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct BtlCameraPoint {
  int32_t x = 0, y = 0;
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

  // The battle camera's own operations (it is built from these elements):
  // views back to the initial state with clipping on, points kept; and the
  // per-frame framing of the tracked points with the smoothed follow.
  static void Reset(CBtlCamera* camera);
  static void UpdatePosition(CBtlCamera* camera);

  CHARA_DATA* object = nullptr;
  int32_t x = 0, y = 0, z = 0;
  float zoom = 1.0f;
};

// The battle's one camera record.
struct CBtlCamera {
  CBtlCamera_Element display;  // what is shown
  CBtlCamera_Element smoothed; // follows the view camera
  CBtlCamera_Element view;     // framing target, recomputed from the points each frame
  int32_t zoom_dir = 0;        // 0 steady, 1 narrowing, -1 widening
  int32_t narrow_delay = 0;    // frames before narrowing starts
  int32_t clipping = 1;        // keep the view inside the stage
  int32_t stage_width = 2560;  // pixels
  int32_t extra_word = 0;      // the word Btl_GetCameraRectPart answers for other kinds
  BtlRect bounds;              // of the tracked points
  std::vector<BtlCameraPoint> points;  // tracked points, battle units
};
extern CBtlCamera g_BtlCamera;

// The camera as a state-image part: the display, smoothed and view elements
// (20 bytes each: followed object reference, x, y, z as big-endian words, the
// zoom's four bytes as the machine holds them), zoom direction, narrowing
// delay, clipping, stage width, extra word, the four bounds, then the point
// count and each point's x and y. Return the bytes (100 + 8 x points).
int32_t BtlCamera_Save(uint8_t* block);
int32_t BtlCamera_Load(const uint8_t* block);
// Changing nothing, how many bytes a load would read from the `available`
// bytes at block; 0 when the part does not fit in them.
int32_t BtlCamera_Check(const uint8_t* block, size_t available);
