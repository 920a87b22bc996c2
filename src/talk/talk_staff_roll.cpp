/*
 * Runs the staff roll as two state machines that StepOnce advances together. phase leads: the kept
 * picture fades, a wait passes, the backdrop turns, and then scrollState is set going; phase moves
 * on to the closing once the last credit's top is in view, while scrollState runs the credits out
 * and waits. Step repeats StepOnce for fast forward and sets kFinished when both have ended. Load
 * must come before Start, which reads the first picture's width, and Draw changes nothing.
 */
#include "talk/talk_staff_roll.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/easing_timer.h"
#include "gfx/draw_list.h"
#include "talk/talk_picture.h"
#include "talk/talk_ending.h"

namespace talk {
namespace {

constexpr int32_t kRightEdge = 1240;
constexpr int32_t kStartY = 1040;
constexpr int32_t kFastForwardDelay = 60;
constexpr int32_t kFastSteps = 30;
constexpr int32_t kTurnFrames = 180;
constexpr int32_t kFinalWaitFrames = 120;
constexpr int32_t kClosingFull = 100000;
// From kClosingFull down this takes 445 steps: 444 leave 100, and the next lands on 0.
constexpr int32_t kClosingStep = 225;

void Free(gfx::DxTexHandle* h) {
  if (*h != nullptr) gfx::DeleteDxTexture(*h);
  *h = nullptr;
}

// Row-vector 4x4 products, as the draw list applies them.
struct Mat {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
Mat Mul(const Mat& a, const Mat& b) {
  Mat r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a.m[i * 4 + k] * b.m[k * 4 + j];
      r.m[i * 4 + j] = s;
    }
  return r;
}
Mat Translate(float x, float y, float z) {
  Mat r;
  r.m[12] = x;
  r.m[13] = y;
  r.m[14] = z;
  return r;
}

// The backdrop turned about its left edge, seen through a lens whose
// vertical scale makes the unturned picture land pixel for pixel.
Mat BackdropMatrix(float turnRatio) {
  // A full ratio is 15 degrees; the left edge is at x 0, so the rotation leaves it where it is.
  const float angle = -15.0f * 3.14159265f / 180.0f * turnRatio;
  Mat rotate;
  rotate.m[0] = std::cos(angle);
  rotate.m[2] = -std::sin(angle);
  rotate.m[8] = std::sin(angle);
  rotate.m[10] = std::cos(angle);
  Mat scale;
  scale.m[10] = 1.0f / 1024.0f;
  const float fov = 2.1816616f, zn = 0.2f, zf = 1000.0f;
  const float ys = 1.0f / std::tan(fov / 2.0f);
  Mat projection;
  projection.m[0] = ys;
  projection.m[5] = ys;
  projection.m[10] = zf / (zf - zn);
  projection.m[11] = 1.0f;
  projection.m[14] = -zn * zf / (zf - zn);
  projection.m[15] = 0.0f;
  // Applied left to right. The push back by ys makes W equal ys at ratio 0, which cancels the lens
  // scale and gives x and y + 360. At ratio 1 the point (640, 100) has W 0.68 and lands near (623,
  // 436). The last shift follows the projection, so it is multiplied by W and survives the
  // division whole.
  return Mul(Mul(Mul(Mul(Mul(rotate, scale), Translate(-640.0f, 0.0f, 0.0f)), Translate(0.0f, 0.0f, ys)), projection),
             Translate(640.0f, 360.0f, 0.0f));
}

}  // namespace

void StaffRollBackdropPoint(float turnRatio, float x, float y, float* screenX, float* screenY) {
  // As the draw list applies the matrix to a quad's corners.
  const Mat m = BackdropMatrix(turnRatio);
  const float X = x * m.m[0] + y * m.m[4] + m.m[12];
  const float Y = x * m.m[1] + y * m.m[5] + m.m[13];
  float W = x * m.m[3] + y * m.m[7] + m.m[15];
  if (W == 0.0f) W = 1.0f;
  *screenX = X / W;
  *screenY = Y / W;
}

// Clamps to the target instead of passing it: 255 down by 4 stands at 3 after 63 calls and is 0
// and finished on the 64th. With any other direction it is finished at once and value stays.
bool ValueStepper::Step() {
  if (direction == 0) {
    if (value - step <= target) {
      value = target;
      return true;
    }
    value -= step;
    return false;
  }
  if (direction == 1) {
    if (value + step >= target) {
      value = target;
      return true;
    }
    value += step;
    return false;
  }
  return true;
}

void TalkStaffRoll::Reset() {
  state = kOff;
  scrollState = kNotScrolling;
  totalHeight = pictureX = pictureY = yFraction = 0;
  finalWait = keepFade = closing = wait = ValueStepper{};
  scrollSpeed = 0;
  endingMode = 0;
  chara = -1;
  phase = 0;
  // Handles are only forgotten here; loaded pictures need Release first.
  keepPicture = nullptr;
  backdrop = nullptr;
  defaultBackdrop.clear();
  explicitBackdrop.clear();
  turnElapsed = 1;
  turnTotal = 1;
  turnRatio = 1.0f;
  musicState = 0;
  pictureCount = 0;
  for (gfx::DxTexHandle& p : pictures) p = nullptr;
  priority = 775;
  fastForwardDelay = 0;
}

int32_t TalkStaffRoll::Load(int32_t length, const std::atomic<int32_t>* stop) {
  const EndingCgSet& set = EndingCgSetAt(CurrentEndingIndex());
  const TalkEndingInfo& info = EndingInfo();
  pictureCount = 0;
  totalHeight = 0;
  for (const std::string& name : set.staffRollPictures) {
    if (stop != nullptr && stop->load() != 0) return 1;
    // The roll holds 64: further names are not shown.
    if (pictureCount >= kStaffRollPictureMax) break;
    gfx::DxTexHandle& slot = pictures[pictureCount];
    Free(&slot);
    const std::string path = std::string(kEndingPictureFolder) + "/" + name;
    slot = LoadTalkTexture(path.c_str());
    if (slot == nullptr) {
      std::fprintf(stderr, "talk: no staff roll picture %s\n", path.c_str());
      return -1;
    }
    // Counted only once loaded, so pictureCount and totalHeight cover just the loaded pictures
    // when a failure or a stop ends the load early.
    ++pictureCount;
    totalHeight += gfx::GetDxTexHeight(slot);
  }
  const std::string& name = explicitBackdrop.empty() ? defaultBackdrop : explicitBackdrop;
  if (!name.empty()) {
    if (stop != nullptr && stop->load() != 0) return 1;
    Free(&backdrop);
    const std::string path = std::string(kStaffRollBackdropFolder) + "/" + name;
    backdrop = LoadTalkTexture(path.c_str());
    if (backdrop == nullptr) {
      std::fprintf(stderr, "talk: no staff roll backdrop %s\n", path.c_str());
      return -1;
    }
  }
  // A length of 0 would divide by zero: such an entry rolls at the default
  // length's speed.
  const int32_t l = length > 0 ? length : info.defaultStaffRollLength > 0 ? info.defaultStaffRollLength : 94;
  // A shorter length or a taller roll scrolls faster in proportion, so the height hardly changes
  // how long the credits take.
  const int64_t speed = static_cast<int64_t>(info.defaultStaffRollLength) * info.scrollSpeed / l * totalHeight /
                        (info.scrollScale != 0 ? info.scrollScale : 8192);
  scrollSpeed = static_cast<int32_t>(speed);
  return 0;
}

void TalkStaffRoll::Release() {
  Free(&keepPicture);
  Free(&backdrop);
  for (gfx::DxTexHandle& p : pictures) Free(&p);
  pictureCount = 0;
  totalHeight = 0;
}

// Takes keep over: Release frees it. scrollState is not touched, so a second roll needs Reset
// first.
void TalkStaffRoll::Start(gfx::DxTexHandle keep, int32_t extraWait) {
  state = kRunning;
  pictureX = pictureCount > 0 ? kRightEdge - gfx::GetDxTexWidth(pictures[0]) : 0;
  pictureY = kStartY;
  yFraction = 0;
  fastForwardDelay = kFastForwardDelay;
  keepPicture = keep;
  phase = 1;
  if (keep != nullptr) {
    // 64 steps of fading and 60 of waiting put the turn 124 steps in; extraWait counts only when
    // there is no picture to fade.
    keepFade = {0, 255, 0, 4};
    wait = {0, 60, 0, 1};
  } else {
    wait = {0, extraWait + 60, 0, 1};
    keepFade = {0, 0, 0, 4};
  }
  closing = {0, kClosingFull, 0, kClosingStep};
  turnElapsed = 0;
  turnTotal = kTurnFrames;
  turnRatio = core::CalcEasing(1, 0.0f);
}

bool TalkStaffRoll::StepOnce() {
  switch (scrollState) {
    case kScrolling: {
      const int32_t fraction = EndingInfo().scrollFraction != 0 ? EndingInfo().scrollFraction : 256;
      // Whole pixels move and the rest carries over: at speed -400 and fraction 256 the first step
      // moves -1 and keeps -144, the second moves -2 and keeps -32. The speed must be negative for
      // the credits to rise.
      yFraction += scrollSpeed;
      pictureY += yFraction / fraction;
      yFraction %= fraction;
      // Without credits there is nothing to wait for: at speed 0 the check
      // on their height alone would never pass.
      if (pictureCount == 0 || totalHeight + pictureY < 0) {
        scrollState = kFinalWait;
        finalWait = {0, kFinalWaitFrames, 0, 1};
      }
      break;
    }
    case kFinalWait:
      if (finalWait.Step()) scrollState = kScrollDone;
      break;
    default:
      break;
  }
  switch (phase) {
    case 1:
      if (keepFade.Step()) phase = 2;
      break;
    case 2:
      if (wait.Step()) phase = 3;
      break;
    case 3:
      if (turnElapsed < kTurnFrames) ++turnElapsed;
      turnRatio = core::CalcEasing(1, static_cast<float>(turnElapsed) / static_cast<float>(kTurnFrames));
      if (turnElapsed >= kTurnFrames) {
        phase = 4;
        // The scroll switch above has already run, so the credits first move on the next step.
        scrollState = kScrolling;
        musicState = 1;
      }
      break;
    case 4: {
      const int32_t lastTop =
          pictureCount > 0 ? pictureY + totalHeight - gfx::GetDxTexHeight(pictures[pictureCount - 1]) : pictureY;
      // With 3000 pixels in all and a last picture of 500, this passes once pictureY is -1780 or
      // less.
      if (pictureCount == 0 || lastTop <= 720) phase = 5;
      break;
    }
    case 5:
      if (closing.Step()) phase = 6;
      break;
    case 6:
      // Answers true on each further step too, since the credits may still be on their way out.
      return true;
    default:
      break;
  }
  return false;
}

bool TalkStaffRoll::Step(bool decideHeld, bool fastForward, bool allowed) {
  if (state != kRunning) return false;
  int32_t steps = 1;
  if (allowed) {
    if (fastForwardDelay > 0) {
      --fastForwardDelay;
    } else if (decideHeld || fastForward) {
      steps = kFastSteps;
    }
  }
  bool last = false;
  for (int32_t i = 0; i < steps; ++i) last = StepOnce();
  if (scrollState == kScrollDone && last) state = kFinished;
  return last;
}

void TalkStaffRoll::Draw() const {
  if (state == kOff) return;
  int32_t y = pictureY;
  for (int32_t i = 0; i < pictureCount; ++i) {
    const int32_t w = gfx::GetDxTexWidth(pictures[i]), h = gfx::GetDxTexHeight(pictures[i]);
    gfx::DrawTexQuad(nullptr, pictures[i], pictureX, y, w, h, 0, 0, w, h, 0xFFFFFFFFu, 0, priority, 1);
    y += h;
  }
  if (keepFade.value > 0 && keepPicture != nullptr) {
    const int32_t w = gfx::GetDxTexWidth(keepPicture), h = gfx::GetDxTexHeight(keepPicture);
    const uint32_t colour = (static_cast<uint32_t>(std::min(keepFade.value, 255)) << 24) | 0x00FFFFFFu;
    gfx::DrawTexQuad(nullptr, keepPicture, 0, 0, w, h, 0, 0, w, h, colour, 0, priority, 1);
  }
  if (backdrop == nullptr) return;
  const int32_t w = gfx::GetDxTexWidth(backdrop), h = gfx::GetDxTexHeight(backdrop);
  const int32_t c = closing.value;
  // Half the width still shown: a picture 1000 wide at closing 50,000 gives 250, so columns 250 to
  // 749 remain, at grey 143. At 0 nothing is drawn.
  const int32_t o = static_cast<int32_t>(static_cast<int64_t>(c) * (w / 2) / kClosingFull);
  const int32_t grey = 255 + static_cast<int32_t>(static_cast<int64_t>(c - kClosingFull) * 224 / kClosingFull);
  if (o <= 0) return;
  const Mat m = BackdropMatrix(turnRatio);
  const int32_t source[4] = {w / 2 - o, 0, 2 * o, h};
  const uint32_t g = static_cast<uint32_t>(std::clamp(grey, 0, 255));
  const uint32_t colour = 0xFF000000u | (g << 16) | (g << 8) | g;
  // The x offset follows the cut on the left, -250 in the same example, so that the strip keeps
  // its place while it narrows.
  gfx::QueueTransformedTexQuad(backdrop, m.m, static_cast<float>(2 * o), static_cast<float>(h),
                               -static_cast<float>(w / 2 - o), static_cast<float>(h / 2), source, colour, priority);
}

}  // namespace talk
