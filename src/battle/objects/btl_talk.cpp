/*
 * Keeps a talk balloon's text, timers and place, where the meaning of x and y depends on owner and
 * anchored. ScreenPos turns the offsets into a screen point, and ComputeScreenPos does the reverse
 * for a balloon that is not anchored; UpdatePosition chains the two to change owners without a
 * visible jump.
 */
#include "battle/objects/btl_talk.h"

#include <algorithm>
#include <cstring>

#include "battle/objects/battle_camera.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/objects_state.h"

namespace battle {

namespace {

constexpr int32_t kScreenLeft = 48;
constexpr int32_t kScreenRight = 1232;
constexpr int32_t kPositionUnit = 128;

BtlCameraPoint OwnerScreenPoint(const CBtlCamera& camera, const CHARA_DATA& owner, int32_t dx, int32_t dy) {
  BtlCameraPoint p{owner.ofs_x + owner.pos_x + dx, owner.ofs_y + owner.pos_y + dy};
  CBtlCamera_Element::WorldToScreen(&camera, &p);
  return p;
}

}  // namespace

void CBtlTalk::Clear() {
  owner = nullptr;
  // The elapsed count is not reset, so it runs on across a clear.
  anchored = x = y = time = remaining = delay = flags = font_size = 0;
  std::memset(text, 0, sizeof text);
}

void CBtlTalk::SetText(const char* t, int32_t frames) {
  time = remaining = frames;
  std::memset(text, 0, sizeof text);
  if (t != nullptr) {
    size_t n = std::strlen(t);
    if (n >= kTextBytes) {
      // A longer line loses its end, never half a character.
      n = kTextBytes - 1;
      while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0u) == 0x80u) --n;
    }
    std::memcpy(text, t, n);
  }
  font_size = 0;
}

void CBtlTalk::SetOffsets(int32_t x_arg, int32_t y_arg) {
  x = x_arg;
  y = y_arg;
  if (owner != nullptr) anchored = 1;
}

void CBtlTalk::UpdatePosition(const CBtlCamera& camera, CHARA_DATA* new_owner) {
  if (anchored != 0) return;
  int32_t sx = 0, sy = 0;
  // The screen point must be read while the old owner is still set. A balloon at 320 whose new
  // owner stands at 500 gets x = -180.
  ScreenPos(camera, &sx, &sy);
  owner = new_owner;
  ComputeScreenPos(camera, sx, sy);
}

void CBtlTalk::ComputeScreenPos(const CBtlCamera& camera, int32_t sx, int32_t sy) {
  if (owner == nullptr) {
    x = sx;
    y = sy;
    return;
  }
  const BtlCameraPoint o = OwnerScreenPoint(camera, *owner, 0, 0);
  x = sx - o.x;
  y = sy - o.y;
}

void CBtlTalk::ScreenPos(const CBtlCamera& camera, int32_t* sx, int32_t* sy) const {
  if (owner == nullptr) {
    *sx = x;
    *sy = y;
    return;
  }
  if (anchored != 0) {
    // The x offset is mirrored with the facing and scaled to position units before projection, so
    // the camera's zoom acts on it.
    const int32_t facing = owner->muki != 0 ? -1 : 1;
    const BtlCameraPoint p = OwnerScreenPoint(camera, *owner, x * facing * kPositionUnit, y * kPositionUnit);
    *sx = p.x;
    *sy = p.y;
    return;
  }
  const BtlCameraPoint o = OwnerScreenPoint(camera, *owner, 0, 0);
  *sx = o.x + x;
  *sy = o.y + y;
}

int32_t CBtlTalk::Step() {
  ++elapsed;
  // The remaining time waits while the delay runs: delay 2 and remaining 3 return 1, 0, 2, 1, 0.
  if (delay > 0) return --delay;
  if (remaining > 0) --remaining;
  return remaining;
}

bool CBtlTalk::ShouldDraw(bool force) const { return remaining > 0 && (force || (flags & kFlagAlwaysShown) != 0); }

int32_t CBtlTalk::LeftEdge(int32_t cx, int32_t width) {
  int32_t left = std::max(cx - width / 2, kScreenLeft);
  // The right limit is applied last and wins for text wider than 1184: a width of 1200 starts at
  // 32.
  if (left + width > kScreenRight) left = kScreenRight - width;
  return left;
}

}  // namespace battle
