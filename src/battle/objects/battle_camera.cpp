/*
 * Each frame runs through UpdatePosition in a fixed order: Frame turns the tracked points into the
 * target `view`, `smoothed` chases that target, and `display` starts as a copy of `smoothed`
 * before focus moves, the clip transition and the quake are layered on it. Because the copy is
 * renewed every frame, those effects do not feed back into the chase. BuildMatrices then derives
 * the matrices from `display` and `offset`, and WorldToScreen and the history functions work with
 * its result. Focus moves and the clip transition share one state machine whose weight Blend
 * applies. The save and load functions walk the same fields in the same order, so a change to one
 * needs the same change in the other and in the fixed size.
 */
#include "battle/objects/battle_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "battle/objects/chara_data.h"
#include "battle/objects/update_list.h"
#include "core/byte_order.h"
#include "battle/objects/objects_state.h"

namespace battle {

using namespace core;

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr int32_t kNarrowDelay = 40;
constexpr int32_t kClipTransitionFrames = 30;

// Truncation towards zero that saturates instead of overflowing: a tiny zoom
// must not turn a width into undefined behaviour.
int32_t Trunc(double v) {
  // NaN fails both range tests below, and casting it to an integer is undefined, so it is caught
  // first.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Sums are formed in 64 bits by the callers and brought back here, so a position near the integer
// limits sticks at the limit instead of wrapping.
int32_t Sat(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Smoothing step: towards t by a divisor of the distance, at least 2 and at
// most 200 pixels a frame, never past t.
int32_t MoveTowards(int32_t t, int32_t c, int32_t n) {
  if (c > t) {
    // With n = 10, c = 10000 and t = 0 the step is 1000 and the result 9000. From c = 100 the step
    // is raised to 256, and the max with t stops the move at 0 rather than at -156.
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
int32_t StageHalf(const CBtlCamera& cam) { return (cam.stage_width >> 1) << 7; }

// The comparison is also false for NaN, so zero, negative and NaN zooms all become 0.1 and can be
// divided by.
float SafeZoom(float zoom) { return zoom > 0.0f ? zoom : kMinFramingZoom; }

// Keeps the centre far enough from the limits that the half width h still fits. A stage of 2560
// pixels gives l = 180224, so at zoom 1 x may run from -98304 to 98304, or 768 pixels each way. If
// the view is wider than both limits together, the bounds cross and the second one applied, l - h,
// wins.
void ClampToStage(const CBtlCamera& cam, CBtlCamera_Element* e) {
  const float h = 81920.0f / SafeZoom(e->zoom);
  const int32_t l = ClipLimit(cam);
  e->x = std::max(e->x, Sat(static_cast<int64_t>(Trunc(h)) - l));
  e->x = std::min(e->x, Sat(static_cast<int64_t>(l) - Trunc(h)));
  // The highest allowed centre drops as the view widens: -102400 (800 pixels up) at zoom 1, but
  // 163840 - 81920 - 102400 = -20480 at zoom 0.5.
  e->y = std::max(e->y, Sat(static_cast<int64_t>(Trunc(h - 81920.0f)) - 102400));
  e->y = std::min(e->y, 0);
}

// The view camera frames the tracked points: centred between them, zooming
// out once they are more than about 910 pixels apart (or 341 high).
void Frame(CBtlCamera* cam) {
  if (!cam->points.empty()) {
    // Seeded from the first point rather than from zero, otherwise the origin would count as a
    // tracked point.
    BtlRect b{cam->points[0].x, cam->points[0].y, cam->points[0].x, cam->points[0].y};
    for (const BtlCameraPoint& p : cam->points) {
      b.left = std::min(b.left, p.x);
      b.top = std::min(b.top, p.y);
      b.right = std::max(b.right, p.x);
      b.bottom = std::max(b.bottom, p.y);
    }
    cam->bounds = b;
    const int64_t sx = static_cast<int64_t>(b.right) - b.left;
    // Points 1400 pixels apart give sx = 179200, which is 62721 over the threshold, so the zoom is
    // 1 - 0.22705317 = 0.77294683. The line keeps falling beyond that until the 0.1 floor, whereas
    // the vertical zoom stops at 0.77294683.
    float zoom_x =
        sx <= 116479 ? 1.0f : 1.0f - static_cast<float>(sx - 116479) / 62721.0f * 0.22705317f;
    zoom_x = std::max(zoom_x, kMinFramingZoom);
    if ((cam->lock_flags & _CamUpdateFlag_NoX) == 0)
      cam->view.x = static_cast<int32_t>((static_cast<int64_t>(b.left) + b.right) / 2);
    const int64_t sy = static_cast<int64_t>(b.bottom) - b.top;
    const float zoom_y =
        sy <= 43680 ? 1.0f : std::max(0.77294683f, 1.0f - static_cast<float>(sy - 43680) / 23520.0f * 0.22705317f);
    // The smaller zoom shows more, so whichever axis needs more room decides.
    const float z = std::min(zoom_x, zoom_y);
    cam->view.zoom = z;
    if ((cam->lock_flags & _CamUpdateFlag_NoY) == 0) {
      const float inv = 1.0f / z;
      // Height follows the topmost point alone; the lowest one matters just for the zoom. A top of
      // -60000 at zoom 1 gives -60000 + 43680 = -16320, while a top less than 43680 above the
      // ground leaves y at 0.
      const int32_t e = b.top <= 0 ? b.top : 0;
      int32_t y = 0;
      if (e <= -43680)
        y = Trunc(static_cast<float>(e + 43680) - 2.0f * static_cast<float>(Trunc(81920.0f * (1.0f - inv))));
      y = std::min(y, 0);
      // The same upper limit that ClampToStage uses, which is why UpdatePosition clamps x but not
      // y of the view after framing.
      y = std::max(y, Sat(-102400 - static_cast<int64_t>(Trunc(81920.0f - 81920.0f * inv))));
      cam->view.y = y;
    }
    // The lock's frames are framing frames: with nothing to frame the view
    // keeps its last values and the lock waits with it.
    if (cam->lock_frames > 0) {
      // The flags were already applied above, so a lock of 0 frames and a lock of 1 frame both
      // cover exactly one framing. Negative counts match neither branch and stay until
      // SetFramingLock changes them.
      if (--cam->lock_frames == 0) cam->lock_flags = 0;
    } else if (cam->lock_frames == 0) {
      cam->lock_flags = 0;
    }
  }
}

// Moves d towards f by the fraction w: weight 0 leaves d alone, and weight 1 lands on f within
// float rounding. Differences are taken in 64 bits because two 32-bit positions can be further
// apart than 32 bits hold.
void Blend(CBtlCamera_Element* d, const CBtlFocusCamera_Element& f) {
  const float w = f.weight;
  d->x = Sat(static_cast<int64_t>(d->x) + Trunc(static_cast<double>(static_cast<float>(f.x - static_cast<int64_t>(d->x)) * w)));
  d->y = Sat(static_cast<int64_t>(d->y) + Trunc(static_cast<double>(static_cast<float>(f.y - static_cast<int64_t>(d->y)) * w)));
  d->zoom = d->zoom + (f.zoom - d->zoom) * w;
}

// The active slot is the one with most frames left after counting down.
void Quake(const int32_t (&table)[8], CBtlCamera* cam) {
  int32_t best = 0;
  for (int32_t i = 0; i < 8; ++i) {
    BtlQuakeSlot& s = cam->quakes[i];
    // Counting happens before the shake, so a request for 5 frames shakes on 4, 3, 2 and 1, and a
    // request for 1 frame does not shake at all.
    if (s.frames > 0) --s.frames;
    // The strict comparison gives ties to the lower slot. With every slot empty the choice stays
    // at slot 0, whose zero frames end the function below.
    if (s.frames > cam->quakes[best].frames) best = i;
  }
  cam->quake_active = best;
  const BtlQuakeSlot& s = cam->quakes[best];
  if (s.frames <= 0) return;
  // Dividing by the zoom keeps the shake the same size on the screen however wide the view is. At
  // zoom 1 a table entry of 1 moves the view 256 units, or 2 pixels; strength 100 doubles that.
  float a = 256.0f / SafeZoom(cam->display.zoom);
  if (s.strength != 0) a = a * static_cast<float>(s.strength + 100) / 100.0f;
  switch (s.kind) {
    case 0:
      cam->display.y = Sat(static_cast<int64_t>(cam->display.y) -
                           Trunc(static_cast<float>(table[s.frames % 4]) * a));
      break;
    case 1:
      cam->display.x = Sat(static_cast<int64_t>(cam->display.x) -
                           Trunc(static_cast<float>(table[s.frames % 8]) * a));
      break;
    case 2: {
      // Two separate statements fix the order of the draws: the first goes to x, the second to y.
      // The generator is part of the state image, so swapping them or adding a draw would change
      // the shakes that follow a load.
      const double r1 = RandGen_Step(&cam->rand);
      const double r2 = RandGen_Step(&cam->rand);
      cam->display.x =
          Sat(static_cast<int64_t>(cam->display.x) + Trunc((r1 * 4.656612875028957e-10 * 2.0 - 1.0) * 8.0 * a));
      cam->display.y =
          Sat(static_cast<int64_t>(cam->display.y) + Trunc((r2 * 4.656612875028957e-10 * 2.0 - 1.0) * 8.0 * a));
      break;
    }
    default:
      break;
  }
}

// Maps progress to weight, with 0 and 1 unchanged for each kind. At t = 0.5 kinds 1 to 4 give
// 0.75, 0.25, 0.9375 and 0.0625, and other kinds are linear. Easing out runs t from 1 down to 0,
// so there kind 2 drops fast first and then levels off.
float Ease(int32_t kind, float t) {
  switch (kind) {
    case 1:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case 2:
      return t * t;
    case 3: {
      const float u = (1.0f - t) * (1.0f - t);
      return 1.0f - u * u;
    }
    case 4:
      return t * t * t * t;
    default:
      return t;
  }
}

// ---- state image helpers ----

uint8_t* PutWord(uint8_t* p, int32_t v) {
  PutBe32(p, static_cast<uint32_t>(v));
  return p + 4;
}
uint8_t* PutFloat(uint8_t* p, float v) {
  // Copies the bytes as they are, so p needs no float alignment and no byte order is applied.
  std::memcpy(p, &v, 4);
  return p + 4;
}
const uint8_t* GetWord(const uint8_t* p, int32_t* v) {
  *v = static_cast<int32_t>(GetBe32(p));
  return p + 4;
}
const uint8_t* GetFloat(const uint8_t* p, float* v) {
  std::memcpy(v, p, 4);
  return p + 4;
}
uint8_t* PutMatrix(uint8_t* p, const BtlMatrix& m) {
  std::memcpy(p, m.m, 64);
  return p + 64;
}
const uint8_t* GetMatrix(const uint8_t* p, BtlMatrix* m) {
  std::memcpy(m->m, p, 64);
  return p + 64;
}

uint8_t* PutElement(BtlObjectsState& objects, uint8_t* p, const CBtlCamera_Element& e) {
  // An object pointer means nothing in a saved image, so a 32-bit reference takes its place. One
  // element fills 20 bytes: reference, x, y, z and zoom.
  PutBe32(p, BtlObjectRef(objects, e.object));
  p = PutWord(p + 4, e.x);
  p = PutWord(p, e.y);
  p = PutWord(p, e.z);
  return PutFloat(p, e.zoom);
}

const uint8_t* GetElement(BtlObjectsState& objects, const uint8_t* p, CBtlCamera_Element* e) {
  e->object = BtlObjectFromRef(objects, GetBe32(p));
  p = GetWord(p + 4, &e->x);
  p = GetWord(p, &e->y);
  p = GetWord(p, &e->z);
  return GetFloat(p, &e->zoom);
}

uint8_t* PutFocus(BtlObjectsState& objects, uint8_t* p, const CBtlFocusCamera_Element& f) {
  // Seven words, two floats and the 20-byte element make 56 bytes; GetFocus reads them in this
  // same order.
  for (int32_t v : {f.in_kind, f.out_kind, f.state, f.counter, f.in_frames, f.hold_frames, f.out_frames})
    p = PutWord(p, v);
  p = PutFloat(p, f.t);
  p = PutFloat(p, f.weight);
  return PutElement(objects, p, f);
}

const uint8_t* GetFocus(BtlObjectsState& objects, const uint8_t* p, CBtlFocusCamera_Element* f) {
  for (int32_t* v : {&f->in_kind, &f->out_kind, &f->state, &f->counter, &f->in_frames, &f->hold_frames, &f->out_frames})
    p = GetWord(p, v);
  p = GetFloat(p, &f->t);
  p = GetFloat(p, &f->weight);
  return GetElement(objects, p, f);
}

// BtlCamera_Save has to write exactly this many bytes before the points. Its other fixed fields
// come to 853 bytes, which leaves 232 for the generator state; adding a field or resizing that
// state means changing this number.
constexpr size_t kHead = 1085;  // everything before the two lists

}  // namespace

// ---- matrices ----

BtlMatrix BtlMatrix_Multiply(const BtlMatrix& a, const BtlMatrix& b) {
  // With row vectors the product applies a first and then b. The result is built in a local, so a
  // caller may assign it back to one of its own arguments.
  BtlMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

BtlMatrix BtlMatrix_Translation(float x, float y, float z) {
  BtlMatrix r;
  r.m[3][0] = x;
  r.m[3][1] = y;
  r.m[3][2] = z;
  return r;
}

BtlMatrix BtlMatrix_Scaling(float x, float y, float z) {
  BtlMatrix r;
  r.m[0][0] = x;
  r.m[1][1] = y;
  r.m[2][2] = z;
  return r;
}

BtlMatrix BtlMatrix_PerspectiveFovLH(float fov, float aspect, float zn, float zf) {
  BtlMatrix r;
  const float ys = 1.0f / std::tan(fov * 0.5f);
  r.m[0][0] = ys / aspect;
  r.m[1][1] = ys;
  r.m[2][2] = zf / (zf - zn);
  // Copies the view depth into w, so that dividing by w shrinks distant points.
  r.m[2][3] = 1.0f;
  r.m[3][2] = -zn * zf / (zf - zn);
  // A new matrix starts as the identity, so this 1 must be cleared or w would be depth + 1.
  r.m[3][3] = 0.0f;
  return r;
}

// ---- elements ----

void CBtlCamera_Element::Update() {
  // Without an object the position stays as it was set, which is how a focus on a fixed point and
  // the clip transition keep theirs.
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
  const float zm = SafeZoom(zoom);
  const float h = 81920.0f / zm;
  rect->left = Trunc(static_cast<float>(x) - h);
  rect->top = Trunc(static_cast<float>(y) - h);
  rect->right = Trunc(static_cast<float>(x) + h);
  rect->bottom = Trunc(static_cast<float>(y) + 10240.0f / zm);
}

void CBtlFocusCamera_Element::Init() {
  CBtlCamera_Element::Init();
  // The frame counts and the counter are left alone, so whoever starts a move must write the three
  // frame counts after calling Init.
  in_kind = out_kind = state = 0;
  t = weight = 0.0f;
}

void CBtlFocusCamera_Element::Update() {
  CBtlCamera_Element::Update();
  // Loads the hold count for both ways into the hold. The decrement at the end of Update runs in
  // the same call, so the first held frame is already counted.
  const auto hold = [this] {
    counter = hold_frames;
    state = kHold;
    t = 1.0f;
  };
  switch (state) {
    case kStart:
      // The first update of an ease-in has weight 0. With in_frames = 4 the following linear
      // weights are 0.25, 0.5, 0.75 and 1, the last one entering the hold. For other counts the
      // repeated float addition can fall just short of 1 and take one update more.
      counter = in_frames;
      if (in_frames != 0) {
        state = kEaseIn;
        t = 0.0f;
      } else {
        hold();
      }
      break;
    case kEaseIn:
      if (in_frames != 0) {
        t += 1.0f / static_cast<float>(in_frames);
        if (t >= 1.0f) hold();
      } else {
        t = 1.0f;
        hold();
      }
      break;
    case kHold:
      // This update switches state but still has t = 1, so the move stays at full weight for one
      // frame more. Hold counts of 0 and 1 therefore last equally long.
      if (counter <= 0) {
        counter = out_frames;
        state = kEaseOut;
        t = 1.0f;
      }
      break;
    case kEaseOut:
      if (out_frames != 0) {
        t -= 1.0f / static_cast<float>(out_frames);
        // Init makes the element idle, drops its object and zeroes t, so the weight computed below
        // is 0 and Active turns false.
        if (t <= 0.0f) Init();
      } else {
        t = 0.0f;
        Init();
      }
      break;
    default:
      break;
  }
  // Easing applies just while t is moving; in the hold t is 1, and when idle it is 0.
  if (state == kEaseIn)
    weight = Ease(in_kind, t);
  else if (state == kEaseOut)
    weight = Ease(out_kind, t);
  else
    weight = t;
  if (counter > 0) --counter;
}

// ---- the camera ----

CBtlCamera::CBtlCamera() { CBtlCamera_Element::Reset(this); }

void CBtlCamera_Element::Reset(CBtlCamera* cam) {
  // Must come before clip_transition.Init below: switching clipping back on starts a transition,
  // and the reset has to end with none running.
  SetClipping(cam, 1);
  cam->lock_flags = cam->lock_frames = 0;
  cam->narrow_delay = 0;
  cam->zoom_dir = 0;
  RandGen_Seed(&cam->rand, 0);
  ClearQuakes(cam);
  cam->focus[0].Init();
  cam->focus[1].Init();
  cam->clip_transition.Init();
  cam->display.Init();
  cam->smoothed.Init();
  cam->view.Init();
  cam->offset.Init();
  // The history has to be dropped before BuildMatrices, which would otherwise build the projection
  // with the old sideways shift.
  cam->history.clear();
  cam->history_shift = 0.0f;
  cam->history_saved = 0;
  BuildMatrices(cam);
  cam->vertical_offset = 0.0f;
}

void CBtlCamera_Element::UpdatePosition(const BtlObjectsState& objects, CBtlCamera* cam) {
  Frame(cam);
  const int32_t l = ClipLimit(*cam);
  const int32_t ht = Trunc(81920.0f / SafeZoom(cam->view.zoom));
  if (cam->clipping != 0) {
    cam->view.x = std::max(cam->view.x, Sat(static_cast<int64_t>(ht) - l));
    cam->view.x = std::min(cam->view.x, Sat(static_cast<int64_t>(l) - ht));
  }
  // Half widths are compared instead of zooms: truncated to whole units, they can become equal, so
  // the direction does settle at 0.
  const int32_t hc = Trunc(81920.0f / SafeZoom(cam->smoothed.zoom));
  if (hc == ht) {
    cam->zoom_dir = 0;
  } else if (hc < ht) {
    cam->zoom_dir = -1;
    cam->narrow_delay = 0;
  } else {
    // Armed just when narrowing begins. Doing it on every narrowing frame would keep the delay
    // from ever running out.
    if (cam->zoom_dir != 1) cam->narrow_delay = kNarrowDelay;
    cam->zoom_dir = 1;
  }
  // Widening starts at once; narrowing waits 40 frames while the centre
  // already follows, so a short dash does not pump the zoom.
  const int32_t left = MoveTowards(Sat(static_cast<int64_t>(cam->view.x) - ht),
                                   Sat(static_cast<int64_t>(cam->smoothed.x) - hc), 10);
  const int32_t right = MoveTowards(Sat(static_cast<int64_t>(cam->view.x) + ht),
                                    Sat(static_cast<int64_t>(cam->smoothed.x) + hc), 10);
  // The edges chase their targets separately, and centre and zoom are read back from them. Going
  // from half width 81920 to 102400 around x = 0, each edge moves 2048 in the first frame, so the
  // width is 167936 and the zoom 163840 / 167936, about 0.976.
  cam->smoothed.x = static_cast<int32_t>((static_cast<int64_t>(left) + right) / 2);
  // While narrowing waits, the width is left out and the centre alone is used. The test right >
  // left keeps the division below from giving an infinite or negative zoom.
  if (cam->zoom_dir != 0 && cam->narrow_delay == 0 && right > left)
    cam->smoothed.zoom = 1.0f / (static_cast<float>(static_cast<int64_t>(right) - left) / 163840.0f);
  cam->smoothed.y = MoveTowards(cam->view.y, cam->smoothed.y, 8);
  if (cam->clipping != 0) ClampToStage(*cam, &cam->smoothed);
  // Starts the display afresh from the smoothed camera; blending into last frame's display instead
  // would pile up focus weights and shakes.
  cam->display.object = cam->smoothed.object;
  cam->display.x = cam->smoothed.x;
  cam->display.y = cam->smoothed.y;
  cam->display.z = cam->smoothed.z;
  cam->display.zoom = cam->smoothed.zoom;

  cam->focus[0].Update();
  // Slot 1 lives just as long as slot 0: when slot 0 ends, or was not running at all, slot 1 is
  // cancelled in the same update.
  if (!cam->focus[0].Active()) cam->focus[1].Init();
  cam->focus[1].Update();
  if (cam->clipping != 0) {
    // Comes after both updates, since following an object has just rewritten x and y.
    ClampToStage(*cam, &cam->focus[0]);
    ClampToStage(*cam, &cam->focus[1]);
  }
  for (const CBtlFocusCamera_Element& f : cam->focus)
    if (f.Active()) Blend(&cam->display, f);
  cam->clip_transition.Update();
  if (cam->clipping != 0) ClampToStage(*cam, &cam->display);
  // Blended after the last clamp on purpose of order: it holds a position taken while clipping was
  // off, which may lie outside the limits, and clamping the result would turn the gradual return
  // into a jump.
  if (cam->clip_transition.Active()) Blend(&cam->display, cam->clip_transition);

  // The quake and the vertical offset also follow the clamps, so they can carry the display a
  // little past the stage limits.
  Quake(objects.BtlQuakeTable, cam);
  cam->display.y = Sat(static_cast<int64_t>(cam->display.y) + Trunc(cam->vertical_offset * 128.0f));
  // Lowered after its use above, so a delay armed at 40 blocks the zoom for 40 updates, including
  // the one that armed it.
  if (cam->narrow_delay > 0) --cam->narrow_delay;
  BuildMatrices(cam);
}

int32_t CBtlCamera_Element::SetQuake(CBtlCamera* cam, int32_t frames, int32_t kind, int32_t strength) {
  // The slot stores a 16-bit count. A request for 0 or fewer frames changes nothing and just reads
  // the active slot.
  frames = std::clamp(frames, 0, 0x7FFF);
  if (frames != 0) {
    BtlQuakeSlot* slot = nullptr;
    // Prefers a slot of the same kind with less time left, so a longer quake replaces a shorter
    // one. Failing that an empty slot is used, and with neither the request is dropped. Both
    // searches start at 1 and so leave slot 0 empty.
    for (int32_t i = 1; i < 8 && slot == nullptr; ++i)
      if (cam->quakes[i].kind == kind && cam->quakes[i].frames < frames) slot = &cam->quakes[i];
    for (int32_t i = 1; i < 8 && slot == nullptr; ++i)
      if (cam->quakes[i].frames == 0) slot = &cam->quakes[i];
    if (slot != nullptr) *slot = BtlQuakeSlot{strength, static_cast<int16_t>(frames), static_cast<int16_t>(kind)};
  }
  // The active slot is chosen during UpdatePosition, so the first quake requested on a still
  // camera returns 0 here, not its own count.
  return cam->quakes[std::clamp(cam->quake_active, 0, 7)].frames;
}

void CBtlCamera_Element::SetClipping(CBtlCamera* cam, int32_t on) {
  // Asking for the present setting does nothing, so repeated calls do not restart a running
  // transition.
  if ((on != 0) == (cam->clipping != 0)) return;
  if (on == 0) {
    cam->clipping = 0;
    return;
  }
  cam->clipping = 1;
  // Freezes the present display as a point to leave from. With no ease-in it has full weight at
  // the next update, then fades out and uncovers the clamped camera.
  CBtlFocusCamera_Element& t = cam->clip_transition;
  t.Init();
  t.x = cam->display.x;
  t.y = cam->display.y;
  t.zoom = cam->display.zoom;
  t.in_kind = 0;
  t.out_kind = 2;
  t.in_frames = 0;
  t.hold_frames = 0;
  // Any nonzero value other than 1 skips the fade: the old view keeps full weight for two updates
  // and is then dropped at once.
  t.out_frames = on == 1 ? kClipTransitionFrames : 0;
  t.state = CBtlFocusCamera_Element::kStart;
}

void CBtlCamera_Element::ClearQuakes(CBtlCamera* cam) {
  cam->quake_active = 0;
  for (BtlQuakeSlot& s : cam->quakes) s = BtlQuakeSlot{};
}

void CBtlCamera_Element::Snap(CBtlCamera* cam) {
  // Leaves the display and the matrices as they are; they pick up the jump at the next
  // UpdatePosition.
  CBtlCamera_Element& truth = cam->smoothed;
  const CBtlCamera_Element& view = cam->view;
  truth.object = view.object;
  truth.x = view.x;
  truth.y = view.y;
  truth.z = view.z;
  truth.zoom = view.zoom;
}

void CBtlCamera_Element::FocusKeep(CBtlCamera* cam, int32_t frames) {
  CBtlFocusCamera_Element& f = cam->focus[0];
  f.hold_frames = frames;
  // During the ease-in the new count is picked up when the hold begins. A move already easing out
  // goes on unchanged.
  if (f.state == CBtlFocusCamera_Element::kHold) f.counter = frames;
}

void CBtlCamera_Element::SetFramingLock(CBtlCamera* cam, int32_t flags, int32_t frames) {
  cam->lock_flags = flags;
  cam->lock_frames = frames;
}

void CBtlCamera_Element::SetFocus(CBtlCamera* cam, const BtlFocusRequest& r) {
  CBtlFocusCamera_Element& f = cam->focus[std::clamp(r.slot, 0, 1)];
  // Clears the previous move first, so nothing of its object, progress or position carries over.
  f.Init();
  f.object = r.object;
  f.in_kind = r.in_kind;
  f.out_kind = r.out_kind;
  f.in_frames = r.in_frames;
  f.hold_frames = r.hold_frames;
  f.out_frames = r.out_frames;
  // The zoom is fixed at the time of the request and does not follow the display later. With the
  // display at 0.8, a request of -0.5 gives 0.8 + 0.5 = 1.3.
  if (r.zoom == 0.0f)
    f.zoom = cam->display.zoom;
  else if (r.zoom < 0.0f)
    f.zoom = cam->display.zoom - r.zoom;
  else
    f.zoom = r.zoom;
  f.state = CBtlFocusCamera_Element::kStart;
  // With an object the position needs no value here, because the first Update reads it from the
  // object before anything is blended.
  if (r.object == nullptr) {
    f.x = r.x == kFocusCurrentPosition ? cam->display.x : r.x;
    f.y = r.y == kFocusCurrentPosition ? cam->display.y : r.y;
  }
}

void CBtlCamera_Element::GetClampedRect(const CBtlCamera* cam, const CBtlCamera_Element& view, BtlRect* rect) {
  view.GetViewRect(rect);
  const int32_t half = StageHalf(*cam);
  rect->bottom = std::min(rect->bottom, 0);
  rect->left = std::max(rect->left, -half);
  rect->right = std::min(rect->right, half);
}

namespace {
int32_t ViewRangeX(const CBtlCamera& cam, const CBtlCamera_Element& e, BtlRect* range) {
  // At zoom 1 the quotient is 163840, so the cap of 89600 applies; it does so for every zoom below
  // about 1.83.
  const int32_t h = std::min(Trunc(163840.0f / SafeZoom(e.zoom)), 89600);
  const int32_t half = StageHalf(cam);
  // Just left and right are written; top and bottom keep what the caller had in them.
  range->left = std::max(Sat(static_cast<int64_t>(e.x) - h), -half);
  range->right = std::min(Sat(static_cast<int64_t>(e.x) + h), half);
  // Returned without the stage limit, so it can be larger than range->right.
  return Sat(static_cast<int64_t>(e.x) + h);
}
}  // namespace

int32_t CBtlCamera_Element::GetViewRangeX(const CBtlCamera* cam, BtlRect* range) {
  return ViewRangeX(*cam, cam->view, range);
}

int32_t CBtlCamera_Element::GetBaseViewRangeX(const CBtlCamera* cam, BtlRect* range) {
  return ViewRangeX(*cam, cam->display, range);
}

void CBtlCamera_Element::WorldToScreen(const CBtlCamera* cam, BtlCameraPoint* point) {
  // Goes to world units, where 640 pixels across and 360 pixels up are each 1, turning y upward.
  // The point is taken to lie in the plane z = 0.
  const float v[4] = {static_cast<float>(point->x) / 128.0f * 0.0015625f,
                      static_cast<float>(point->y) / 128.0f * -0.0027777778f, 0.0f, 1.0f};
  float o[4] = {0, 0, 0, 0};
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 4; ++k) o[j] += v[k] * cam->VPS.m[k][j];
  if (o[3] == 0.0f) return;  // a point in the eye's plane has no place on the screen
  point->x = Trunc(o[0] / o[3]);
  point->y = Trunc(o[1] / o[3]);
}

void CBtlCamera_Element::BuildMatrices(CBtlCamera* cam) {
  // Display and offset are added in 64 bits, since their sum may not fit in 32.
  const float X = static_cast<float>(static_cast<int64_t>(cam->display.x) + cam->offset.x);
  const float Y = static_cast<float>(static_cast<int64_t>(cam->display.y) + cam->offset.y);
  const float Z = static_cast<float>(static_cast<int64_t>(cam->display.z) + cam->offset.z);
  const float zm = SafeZoom(cam->display.zoom * cam->offset.zoom);
  const float k = 1.0f / zm;
  BtlMatrix P = BtlMatrix_PerspectiveFovLH(cam->fov * kDegToRad, 1.0f, 0.2f, 1000.0f);
  // The two translations cancel where the depth is c * k, which is the plane z = 0 while Z is 0:
  // the first moves a point by -shift on the screen and the second by +shift. Things in that plane
  // stay put while nearer and farther ones slide sideways.
  if (cam->history_saved != 0)
    P = BtlMatrix_Multiply(BtlMatrix_Multiply(BtlMatrix_Translation(-k * cam->history_shift, 0, 0), P),
                           BtlMatrix_Translation(cam->history_shift, 0, 0));
  // Also the eye's distance at zoom 1: from there the plane z = 0 spans exactly -1 to 1 across the
  // screen. Multiplying the distance by k shows 1 / zoom times as much.
  const float c = P.m[1][1];
  const float v = cam->vanishing_point - 2.0f * cam->vertical_offset / 720.0f;
  const float ratio = cam->ratio != 0.0f ? cam->ratio : 0.5625f;
  cam->eye.x = X / 128.0f * cam->inv_half_w;
  // With the default sizes and v = 0 this is (280 * k - Y / 128) / 360. At zoom 1 on the ground
  // the eye is 280 pixels up, and with 360 pixels to each side the screen ends 80 below the
  // ground, matching GetViewRect. The k * v term is undone in the plane z = 0 by the shift of P
  // below.
  cam->eye.y = -((Y / 128.0f) / ratio - 280.0f * k / ratio) * cam->inv_half_w - k * v;
  cam->eye.z = (Z / 128.0f - c) * k;
  // Looking along +z with y up, the look-at matrix is the eye's translation.
  cam->V = BtlMatrix_Translation(-cam->eye.x, -cam->eye.y, -cam->eye.z);
  // Back to 1/128 pixel, with 640 * 128 and 360 * 128 as factors; y still points upward here.
  cam->eye_units[0] = Trunc(cam->eye.x * 81920.0f);
  cam->eye_units[1] = Trunc(cam->eye.y * 46080.0f);
  cam->eye_units[2] = Trunc(cam->eye.z * 81920.0f);
  cam->P = BtlMatrix_Multiply(P, BtlMatrix_Translation(0, -v, 0));
  // The eye for a view at x = 0 and y = 0 with zoom 1, so V2 ignores camera movement and zoom.
  cam->fixed_eye = BtlVec3{0.0f, 280.0f / 360.0f - v, -c};
  cam->V2 = BtlMatrix_Translation(-cam->fixed_eye.x, -cam->fixed_eye.y, -cam->fixed_eye.z);
  // The negative height turns y downward for the screen: the corner (-1, 1) lands on (0, 0) and
  // (1, -1) on (1280, 720) with the default halves.
  cam->S = BtlMatrix_Multiply(BtlMatrix_Scaling(cam->half_w, -cam->half_h, 1.0f),
                              BtlMatrix_Translation(cam->half_w, cam->half_h, 0.0f));
  cam->PS = BtlMatrix_Multiply(cam->P, cam->S);
  cam->VPS = BtlMatrix_Multiply(cam->V, cam->PS);
}

void CBtlCamera_Element::PushHistory(CBtlCamera* cam, float shift) {
  // A shift still in force is taken back first, so shifts do not stack and the matrices saved next
  // are unshifted.
  if (!cam->history.empty()) RestoreMatrices(cam);
  // RestoreMatrices copies them back by position, so its list must keep this order.
  for (const BtlMatrix* m : {&cam->V, &cam->V2, &cam->S, &cam->PS, &cam->VPS, &cam->P}) cam->history.push_back(*m);
  cam->history_shift = shift;
  cam->history_saved = 1;
  BuildMatrices(cam);
}

bool CBtlCamera_Element::RestoreMatrices(CBtlCamera* cam) {
  if (cam->history.size() < 6) return false;
  const size_t b = cam->history.size() - 6;
  BtlMatrix* dst[] = {&cam->V, &cam->V2, &cam->S, &cam->PS, &cam->VPS, &cam->P};
  for (size_t i = 0; i < 6; ++i) *dst[i] = cam->history[b + i];
  // Also rebuilds the matrices without the shift, from the display and offset as they are now.
  ClearHistory(cam);
  return true;
}

void CBtlCamera_Element::ClearHistory(CBtlCamera* cam) {
  // The flag and shift are cleared before the rebuild because BuildMatrices reads both.
  cam->history.clear();
  cam->history_shift = 0.0f;
  cam->history_saved = 0;
  BuildMatrices(cam);
}

// ---- state image ----

size_t BtlCamera_Size(BtlObjectsState& objects) { return kHead + 8 * objects.BtlCamera.points.size() + 64 * objects.BtlCamera.history.size(); }

int32_t BtlCamera_Save(BtlObjectsState& objects, uint8_t* block) {
  // The block must have room for BtlCamera_Size bytes; nothing here tests it. The two counts go
  // into the fixed part and their lists to the very end, so that BtlCamera_Check can work out the
  // size from the fixed part alone.
  const CBtlCamera& cam = objects.BtlCamera;
  uint8_t* p = block;
  for (int32_t w : {cam.zoom_dir, cam.narrow_delay, cam.clipping, cam.lock_flags, cam.lock_frames, cam.stage_width})
    p = PutWord(p, w);
  for (float f : {cam.fov, cam.vanishing_point, cam.vertical_offset, cam.half_w, cam.half_h, cam.inv_half_w,
                  cam.inv_half_h, cam.ratio})
    p = PutFloat(p, f);
  p = PutWord(p, static_cast<int32_t>(cam.points.size()));
  p = PutFloat(p, cam.history_shift);
  p = PutWord(p, static_cast<int32_t>(cam.history.size()));
  *p++ = cam.history_saved;
  // The quake table belongs to `objects` rather than to the camera but travels in this part, so
  // loading a camera replaces it too.
  for (int32_t w : objects.BtlQuakeTable) p = PutWord(p, w);
  p = PutElement(objects, p, cam.display);
  p = PutElement(objects, p, cam.smoothed);
  p = PutElement(objects, p, cam.view);
  p = PutElement(objects, p, cam.offset);
  p += RandGen_SaveState(&cam.rand, p);
  p = PutWord(p, cam.quake_active);
  for (const BtlQuakeSlot& s : cam.quakes) {
    p = PutWord(p, s.strength);
    PutBe16(p, static_cast<uint16_t>(s.frames));
    PutBe16(p + 2, static_cast<uint16_t>(s.kind));
    p += 4;
  }
  p = PutFocus(objects, p, cam.focus[0]);
  p = PutFocus(objects, p, cam.focus[1]);
  p = PutFocus(objects, p, cam.clip_transition);
  // A different order from the one used in the history list; the loader follows this one.
  for (const BtlMatrix* m : {&cam.V, &cam.V2, &cam.P, &cam.S, &cam.PS, &cam.VPS}) p = PutMatrix(p, *m);
  for (const BtlVec3* e : {&cam.eye}) {
    p = PutFloat(p, e->x);
    p = PutFloat(p, e->y);
    p = PutFloat(p, e->z);
  }
  for (int32_t w : cam.eye_units) p = PutWord(p, w);
  p = PutFloat(p, cam.fixed_eye.x);
  p = PutFloat(p, cam.fixed_eye.y);
  p = PutFloat(p, cam.fixed_eye.z);
  for (int32_t w : {cam.bounds.left, cam.bounds.top, cam.bounds.right, cam.bounds.bottom}) p = PutWord(p, w);
  for (const BtlCameraPoint& pt : cam.points) {
    p = PutWord(p, pt.x);
    p = PutWord(p, pt.y);
  }
  for (const BtlMatrix& m : cam.history) p = PutMatrix(p, m);
  return static_cast<int32_t>(p - block);
}

int32_t BtlCamera_Load(BtlObjectsState& objects, const uint8_t* block) {
  CBtlCamera& cam = objects.BtlCamera;
  const uint8_t* p = block;
  // Expects a block that BtlCamera_Check has accepted, since the counts read below size the lists
  // as they stand. The matrices are read back as well, so no rebuild is needed afterwards.
  for (int32_t* w : {&cam.zoom_dir, &cam.narrow_delay, &cam.clipping, &cam.lock_flags, &cam.lock_frames,
                     &cam.stage_width})
    p = GetWord(p, w);
  for (float* f : {&cam.fov, &cam.vanishing_point, &cam.vertical_offset, &cam.half_w, &cam.half_h, &cam.inv_half_w,
                   &cam.inv_half_h, &cam.ratio})
    p = GetFloat(p, f);
  int32_t n = 0, m = 0;
  p = GetWord(p, &n);
  p = GetFloat(p, &cam.history_shift);
  p = GetWord(p, &m);
  cam.history_saved = *p++ != 0 ? 1 : 0;
  for (int32_t& w : objects.BtlQuakeTable) p = GetWord(p, &w);
  p = GetElement(objects, p, &cam.display);
  p = GetElement(objects, p, &cam.smoothed);
  p = GetElement(objects, p, &cam.view);
  p = GetElement(objects, p, &cam.offset);
  p += RandGen_LoadState(&cam.rand, p);
  p = GetWord(p, &cam.quake_active);
  for (BtlQuakeSlot& s : cam.quakes) {
    p = GetWord(p, &s.strength);
    s.frames = static_cast<int16_t>(GetBe16(p));
    s.kind = static_cast<int16_t>(GetBe16(p + 2));
    p += 4;
  }
  p = GetFocus(objects, p, &cam.focus[0]);
  p = GetFocus(objects, p, &cam.focus[1]);
  p = GetFocus(objects, p, &cam.clip_transition);
  for (BtlMatrix* mx : {&cam.V, &cam.V2, &cam.P, &cam.S, &cam.PS, &cam.VPS}) p = GetMatrix(p, mx);
  p = GetFloat(p, &cam.eye.x);
  p = GetFloat(p, &cam.eye.y);
  p = GetFloat(p, &cam.eye.z);
  for (int32_t& w : cam.eye_units) p = GetWord(p, &w);
  p = GetFloat(p, &cam.fixed_eye.x);
  p = GetFloat(p, &cam.fixed_eye.y);
  p = GetFloat(p, &cam.fixed_eye.z);
  for (int32_t* w : {&cam.bounds.left, &cam.bounds.top, &cam.bounds.right, &cam.bounds.bottom}) p = GetWord(p, w);
  // Resized before reading, so the loops below take exactly as many entries as were saved.
  cam.points.resize(static_cast<uint32_t>(n));
  for (BtlCameraPoint& pt : cam.points) {
    p = GetWord(p, &pt.x);
    p = GetWord(p, &pt.y);
  }
  cam.history.resize(static_cast<uint32_t>(m));
  for (BtlMatrix& mx : cam.history) p = GetMatrix(p, &mx);
  return static_cast<int32_t>(p - block);
}

int32_t BtlCamera_Check(const uint8_t* block, size_t available) {
  // The counts lie inside the fixed part, so its full length must be there before either is read.
  if (block == nullptr || available < kHead) return 0;
  // Fourteen 4-byte fields come first, which puts the point count at 56; the history shift sits
  // between it and the matrix count at 64.
  const uint32_t n = GetBe32(block + 56);
  const uint32_t m = GetBe32(block + 64);
  // Dividing the room instead of multiplying the count avoids overflow with a huge count. With
  // 1165 bytes available 80 remain, so 10 points fit and 11 do not; with 10, no room is left for a
  // matrix.
  if (n > (available - kHead) / 8) return 0;
  const size_t rest = available - kHead - static_cast<size_t>(n) * 8;
  if (m > rest / 64) return 0;
  return static_cast<int32_t>(kHead + static_cast<size_t>(n) * 8 + static_cast<size_t>(m) * 64);
}

}  // namespace battle
