/*
 * Computes which part of the stage is shown and stores that camera in the state image. Each frame
 * UpdatePosition has Frame derive the view element from the tracked points, moves the smoothed
 * element towards it, and copies the result to display. Positions are in units of 1/128 pixel with
 * y growing downwards, so 81920 is 640 pixels, half the view's width at zoom 1. All of it works on
 * a CBtlCamera record, and the save, load and check functions share one byte layout that must
 * change together.
 */
#include "battle/battle_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "battle/chara_data.h"
#include "battle/update_list.h"
#include "core/byte_order.h"

CBtlCamera g_BtlCamera;

namespace {

// Truncation towards zero that saturates instead of overflowing: a zoom that
// framing data drives to 0 or below must not turn a width into undefined
// behaviour.
int32_t Trunc(float v) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(v)) return 0;
  if (v >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Smoothing step: towards t by a divisor of the distance, at least 2 and at
// most 200 pixels a frame, never past t.
int32_t MoveTowards(int32_t t, int32_t c, int32_t n) {
  // With n = 10 and a target of 0, 10000 moves by 1000 to 9000; 1000 moves by the minimum 256 to
  // 744; 100 lands on 0, as the max stops it from passing. The 64-bit difference cannot overflow.
  if (c > t) {
    const int64_t d = std::clamp<int64_t>((static_cast<int64_t>(c) - t) / n, 256, 25600);
    return static_cast<int32_t>(std::max<int64_t>(c - d, t));
  }
  if (c < t) {
    const int64_t d = std::clamp<int64_t>((static_cast<int64_t>(t) - c) / n, 256, 25600);
    return static_cast<int32_t>(std::min<int64_t>(c + d, t));
  }
  return c;
}

// The stage half width plus 128 pixels, in position units.
int32_t ClipLimit(const CBtlCamera& cam) { return ((cam.stage_width >> 1) + 128) << 7; }

// For a 2560 pixel stage the limit is (1280 + 128) * 128 = 180224, so at zoom 1 x stays within
// 98304 either way. A wider view has a larger h and so less room to move.
void ClampToStage(const CBtlCamera& cam, CBtlCamera_Element* e) {
  const float h = 81920.0f / e->zoom;
  const int32_t l = ClipLimit(cam);
  e->x = std::max(e->x, Trunc(h) - l);
  e->x = std::min(e->x, l - Trunc(h));
  e->y = std::max(e->y, Trunc(h - 81920.0f) - 102400);
  e->y = std::min(e->y, 0);
}

// The view camera frames the tracked points: centred between them, zooming
// out once they are more than about 910 pixels apart (or 341 high).
void Frame(CBtlCamera* cam) {
  // With no points the view and the bounds keep their last values.
  if (cam->points.empty()) return;
  BtlRect b{cam->points[0].x, cam->points[0].y, cam->points[0].x, cam->points[0].y};
  for (const BtlCameraPoint& p : cam->points) {
    b.left = std::min(b.left, p.x);
    b.top = std::min(b.top, p.y);
    b.right = std::max(b.right, p.x);
    b.bottom = std::max(b.bottom, p.y);
  }
  cam->bounds = b;
  const int64_t sx = static_cast<int64_t>(b.right) - b.left;
  // A span of 179200 (1400 pixels) gives 1 - 0.227 = 0.773. The horizontal zoom goes on falling
  // beyond that, while the vertical one stops at 0.773.
  const float zoom_x = sx <= 116479 ? 1.0f : 1.0f - static_cast<float>(sx - 116479) / 62721.0f * 0.22705317f;
  cam->view.x = static_cast<int32_t>((static_cast<int64_t>(b.left) + b.right) / 2);
  const int64_t sy = static_cast<int64_t>(b.bottom) - b.top;
  const float zoom_y =
      sy <= 43680 ? 1.0f : std::max(0.77294683f, 1.0f - static_cast<float>(sy - 43680) / 23520.0f * 0.22705317f);
  // The smaller zoom shows more, so both spans decide and the more demanding one wins.
  const float z = std::min(zoom_x, zoom_y);
  cam->view.zoom = z;
  const float inv = 1.0f / z;
  // The highest point, or 0 when all the points lie below the zero line.
  const int32_t e = b.top <= 0 ? b.top : 0;
  int32_t y = 0;
  // The camera rises only when the highest point is at least 43680 (341.25 pixels) up: at zoom 1 a
  // top of -50000 gives y = -6320. Zoomed out, the second term is positive and lowers the camera
  // again.
  if (e <= -43680) y = Trunc(static_cast<float>(e + 43680) - 2.0f * static_cast<float>(Trunc(81920.0f * (1.0f - inv))));
  y = std::min(y, 0);
  // The same upper limit as in ClampToStage: -102400 at zoom 1, about -78336 at zoom 0.773.
  y = std::max(y, -102400 - Trunc(81920.0f - 81920.0f * inv));
  cam->view.y = y;
}

// The followed object goes out as a 32-bit reference, not a pointer, and GetElement turns it back.
// Both must keep the same order and the 20 byte size.
uint8_t* PutElement(uint8_t* p, const CBtlCamera_Element& e) {
  PutBe32(p, BtlObjectRef(e.object));
  PutBe32(p + 4, static_cast<uint32_t>(e.x));
  PutBe32(p + 8, static_cast<uint32_t>(e.y));
  PutBe32(p + 12, static_cast<uint32_t>(e.z));
  std::memcpy(p + 16, &e.zoom, 4);
  return p + 20;
}

const uint8_t* GetElement(const uint8_t* p, CBtlCamera_Element* e) {
  e->object = BtlObjectFromRef(GetBe32(p));
  e->x = static_cast<int32_t>(GetBe32(p + 4));
  e->y = static_cast<int32_t>(GetBe32(p + 8));
  e->z = static_cast<int32_t>(GetBe32(p + 12));
  std::memcpy(&e->zoom, p + 16, 4);
  return p + 20;
}

}  // namespace

void CBtlCamera_Element::Update() {
  if (object == nullptr) return;
  x = object->pos_x + object->ofs_x;
  y = object->pos_y + object->ofs_y;
  z = 0;
}

void CBtlCamera_Element::Init() {
  object = nullptr;
  x = y = z = 0;
  zoom = 1.0f;
}

void CBtlCamera_Element::GetViewRect(BtlRect* rect) const {
  const float h = 81920.0f / zoom;
  rect->left = Trunc(static_cast<float>(x) - h);
  rect->top = Trunc(static_cast<float>(y) - h);
  rect->right = Trunc(static_cast<float>(x) + h);
  rect->bottom = Trunc(static_cast<float>(y) + 10240.0f / zoom);
}

// Stage width, extra word and bounds are left alone, like the points.
void CBtlCamera_Element::Reset(CBtlCamera* cam) {
  cam->clipping = 1;
  cam->narrow_delay = 0;
  cam->zoom_dir = 0;
  cam->display.Init();
  cam->smoothed.Init();
  cam->view.Init();
}

void CBtlCamera_Element::UpdatePosition(CBtlCamera* cam) {
  Frame(cam);
  const int32_t l = ClipLimit(*cam);
  // ht and hc are the half widths of the target and of the smoothed view; comparing them as whole
  // units gives the zoom direction.
  const int32_t ht = Trunc(81920.0f / cam->view.zoom);
  if (cam->clipping != 0) {
    cam->view.x = std::max(cam->view.x, ht - l);
    cam->view.x = std::min(cam->view.x, l - ht);
  }
  const int32_t hc = Trunc(81920.0f / cam->smoothed.zoom);
  if (hc == ht) {
    cam->zoom_dir = 0;
  } else if (hc < ht) {
    cam->zoom_dir = -1;
    cam->narrow_delay = 0;
  } else {
    // Set only when narrowing begins; setting it on each narrowing frame would keep the count from
    // ever reaching 0.
    if (cam->zoom_dir != 1) cam->narrow_delay = 40;
    cam->zoom_dir = 1;
  }
  // Widening starts at once; narrowing waits 40 frames while the centre
  // already follows, so a short dash does not pump the zoom.
  const int32_t left = MoveTowards(cam->view.x - ht, cam->smoothed.x - hc, 10);
  // The left and right edges are smoothed separately; their midpoint is the new centre and their
  // distance the new width.
  const int32_t right = MoveTowards(cam->view.x + ht, cam->smoothed.x + hc, 10);
  cam->smoothed.x = static_cast<int32_t>((static_cast<int64_t>(left) + right) / 2);
  // Zoom is 163840 (1280 pixels) over the new width: 204800 gives 0.8. The test for right > left
  // keeps the divisor positive.
  if (cam->zoom_dir != 0 && cam->narrow_delay == 0 && right > left)
    cam->smoothed.zoom = 1.0f / (static_cast<float>(right - left) / 163840.0f);
  cam->smoothed.y = MoveTowards(cam->view.y, cam->smoothed.y, 8);
  // Clamped again although the view already was, because the smoothed zoom differs and so do its
  // limits.
  if (cam->clipping != 0) ClampToStage(*cam, &cam->smoothed);
  cam->display.object = cam->smoothed.object;
  cam->display.x = cam->smoothed.x;
  cam->display.y = cam->smoothed.y;
  cam->display.z = cam->smoothed.z;
  cam->display.zoom = cam->smoothed.zoom;
  // Counted down after its use above, so the zoom holds for 40 frames and narrows from the 41st.
  if (cam->narrow_delay > 0) --cam->narrow_delay;
}

int32_t BtlCamera_Save(uint8_t* block) {
  const CBtlCamera& cam = g_BtlCamera;
  uint8_t* p = PutElement(block, cam.display);
  p = PutElement(p, cam.smoothed);
  p = PutElement(p, cam.view);
  // The order here is the image's layout; the list in BtlCamera_Load must match it, with the point
  // count last.
  const int32_t words[] = {cam.zoom_dir,     cam.narrow_delay, cam.clipping,      cam.stage_width,
                           cam.extra_word,   cam.bounds.left,  cam.bounds.top,    cam.bounds.right,
                           cam.bounds.bottom, static_cast<int32_t>(cam.points.size())};
  for (int32_t w : words) {
    PutBe32(p, static_cast<uint32_t>(w));
    p += 4;
  }
  for (const BtlCameraPoint& pt : cam.points) {
    PutBe32(p, static_cast<uint32_t>(pt.x));
    PutBe32(p + 4, static_cast<uint32_t>(pt.y));
    p += 8;
  }
  return static_cast<int32_t>(p - block);
}

// Takes the point count from the block as it stands, so BtlCamera_Check has to have accepted the
// block first.
int32_t BtlCamera_Load(const uint8_t* block) {
  CBtlCamera& cam = g_BtlCamera;
  const uint8_t* p = GetElement(block, &cam.display);
  p = GetElement(p, &cam.smoothed);
  p = GetElement(p, &cam.view);
  int32_t* words[] = {&cam.zoom_dir,   &cam.narrow_delay, &cam.clipping,     &cam.stage_width, &cam.extra_word,
                      &cam.bounds.left, &cam.bounds.top,  &cam.bounds.right, &cam.bounds.bottom};
  for (int32_t* w : words) {
    *w = static_cast<int32_t>(GetBe32(p));
    p += 4;
  }
  const uint32_t n = GetBe32(p);
  p += 4;
  cam.points.resize(n);
  for (BtlCameraPoint& pt : cam.points) {
    pt.x = static_cast<int32_t>(GetBe32(p));
    pt.y = static_cast<int32_t>(GetBe32(p + 4));
    p += 8;
  }
  return static_cast<int32_t>(p - block);
}

int32_t BtlCamera_Check(const uint8_t* block, size_t available) {
  constexpr size_t kHead = 100;  // three elements, nine words, the point count
  if (block == nullptr || available < kHead) return 0;
  const uint32_t n = GetBe32(block + kHead - 4);
  // Dividing the room left avoids overflow in n * 8. With 116 bytes available, 2 points fit and 3
  // give 0.
  if (n > (available - kHead) / 8) return 0;
  return static_cast<int32_t>(kHead + n * 8);
}
