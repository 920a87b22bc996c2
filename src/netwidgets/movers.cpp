/*
 * Steps positions and alphas frame by frame for three kinds of movement and for the menu parts
 * built on them. The two slides are planned when started: the integer one divides its distance
 * over the frames, the float one searches for a first speed. Both then replay that plan and snap
 * to the exact end on the last frame, which absorbs rounding. Backward runs reuse values saved by
 * the plan, so it has to come first. The curve mover steers by distance instead and ends when both
 * axes arrive.
 */
#include "netwidgets/movers.h"

#include <cmath>
#include <cstdlib>

namespace netwidgets {

namespace {

float SignOf(float s) { return s > 0.0f ? 1.0f : -1.0f; }

// One unit further from 0, unless it is 0.
int32_t AwayFromZero(int32_t d) { return d > 0 ? d + 1 : d < 0 ? d - 1 : d; }

// Powers in double precision, rounded back to float.
float PowF(float v, float p) { return static_cast<float>(std::pow(static_cast<double>(v), static_cast<double>(p))); }

}  // namespace

// ---- CDestinationMover ----

void CDestinationMover::Clear() {
  state = position = alpha = frameCounter = start = target = frames = slowDownWindow = 0;
  step = savedStep = remainder = savedRemainder = 0;
  slowDownStep = slowDownRemainder = savedSlowDownRemainder = 0;
}

void CDestinationMover::SetPosition(int32_t x) {
  Clear();
  position = x;
}

// Splits the distance into a whole step and a remainder, whose size is the number of frames that
// move one unit more. From 0 to 10 in 4 frames gives step 2 and remainder 2, so the moves are 3,
// 3, 2, 2; towards -10 they are -3, -3, -2, -2.
void CDestinationMover::Start(int32_t from, int32_t to, int32_t n) {
  Clear();
  // A slide of no frames would divide by zero; it is an immediate one.
  if (n < 1) n = 1;
  target = to;
  start = from;
  frames = n;
  int32_t distance = to - from;
  int32_t e = distance % n;
  remainder = std::abs(e);
  step = (distance - e) / n;
  position = from;
  savedRemainder = remainder;
  savedStep = step;
  alpha = 0;
  state = kIn;
}

// Takes effect only when set after Start. slow_step is subtracted from the signed step, so it
// needs the sign of the distance to slow the slide.
void CDestinationMover::SetSlowDown(int32_t window, int32_t slow_step, int32_t slow_remainder) {
  slowDownWindow = window;
  slowDownStep = slow_step;
  slowDownRemainder = savedSlowDownRemainder = slow_remainder;
}

void CDestinationMover::StepIn() {
  int32_t d = step;
  // The remainder counts down even when the step is 0: a slide shorter
  // than its frame count waits until its last frame.
  if (remainder > 0) {
    d = AwayFromZero(step);
    --remainder;
  }
  // Both step and this frame's d drop, so the slowdown adds up: with step 10, no remainder left, a
  // drop of 2 and a window of 3, the last frames move 8, 6 and then whatever reaches the target.
  if (slowDownWindow > 0 && frameCounter >= frames - slowDownWindow) {
    step -= slowDownStep;
    d -= slowDownStep;
    if (slowDownRemainder > 0) {
      d = AwayFromZero(d);
      --slowDownRemainder;
    }
  }
  position += d;
  ++frameCounter;
  // The fraction is cut off: over 7 frames alpha gains 36 a frame and stands at 216 after six, so
  // the last frame sets 255 outright.
  alpha += static_cast<int32_t>(255.0f / static_cast<float>(frames));
  if (frameCounter == frames) {
    position = target;
    alpha = 255;
    state = kShown;
  }
}

// Spends the extra units and the slowdown in the same frame order as StepIn, so the way back is
// not the way in played in reverse: 10 to 0 in 4 frames moves -3, -3, -2, -2.
void CDestinationMover::StepBack() {
  int32_t d = -step;
  if (remainder > 0) {
    d = AwayFromZero(d);
    --remainder;
  }
  if (slowDownWindow > 0 && frameCounter >= frames - slowDownWindow) {
    step -= slowDownStep;
    d += slowDownStep;
    if (slowDownRemainder > 0) {
      d = AwayFromZero(d);
      --slowDownRemainder;
    }
  }
  position += d;
  ++frameCounter;
  alpha += static_cast<int32_t>(-255.0f / static_cast<float>(frames));
  if (frameCounter == frames) {
    position = start;
    alpha = 0;
    state = kHidden;
  }
}

void CDestinationMover::Update() {
  if (frames < 1) return;  // never started: nothing to step
  if (state == kIn) StepIn();
  else if (state == kBack) StepBack();
}

void CDestinationMover::StartBack() {
  position = target;
  step = savedStep;
  remainder = savedRemainder;
  slowDownRemainder = savedSlowDownRemainder;
  alpha = 255;
  frameCounter = 0;
  state = kBack;
}

// ---- CPosMoverBase ----

void CPosMoverBase::Clear() {
  state = 0;
  position = start = target = speed = startSpeed = endSpeed = 0.0f;
  frameCounter = frames = 0;
  power = startPower = endPower = 0.0f;
}

float CPosMoverBase::ApplyEaseIn(float s, float p) const { return SignOf(s) * EaseIn(std::fabs(s), p); }
float CPosMoverBase::ApplyEaseOut(float s, float p) const { return SignOf(s) * EaseOut(std::fabs(s), p); }

// Keeps the order of a forward Step: move, advance the power, then ease the speed with the new
// power. The fitted speed holds only while both agree.
void CPosMoverBase::Simulate(float first_speed, float* p, float* v, float* q) const {
  *p = start;
  *v = first_speed;
  *q = startPower;
  for (int32_t i = 0; i < frames; ++i) {
    *p += *v;
    *q = AdvanceIn(*q);
    *v = ApplyEaseIn(*v, *q);
  }
}

bool CPosMoverBase::IsPastTarget(float x) const { return target - start > 0.0f ? x >= target : x <= target; }

bool CPosMoverBase::ReachesTarget(float first_speed) const {
  float p, v, q;
  Simulate(first_speed, &p, &v, &q);
  return IsPastTarget(p);
}

// Bisects the magnitude between 0 and 10000, which relies on a faster start travelling at least as
// far. For a speed in that range the result is only within about 0.1, so the last frame of Step
// still has to snap.
float CPosMoverBase::FindStartSpeed(float direction) const {
  float low = 0.0f, high = 10000.0f, trial = 5000.0f;
  // Halving 10000 down to 0.1 takes 17 rounds; the cap only guards a
  // bracket that stops shrinking in float.
  for (int32_t round = 0; round < 64; ++round) {
    if (ReachesTarget(direction * trial)) high = trial;
    else low = trial;
    float mid = (high - low) * 0.5f + low;
    if (std::fabs(trial - mid) < 0.1f) return direction * mid;
    trial = mid;
  }
  return direction * trial;
}

float CPosMoverBase::ComputeEndPower() const {
  float p, v, q;
  Simulate(startSpeed, &p, &v, &q);
  return frames > 0 ? q : startPower;
}

int32_t CPosMoverBase::SetTarget(float from, float to, int32_t n, float pow_) {
  Clear();
  // A move of no frames would never end: it is an immediate one.
  if (n < 1) n = 1;
  target = to;
  frames = n;
  power = startPower = pow_;
  if (!animated) {
    start = position = to;
    startSpeed = endSpeed = speed = 0.0f;
    frameCounter = 0;
    state = kStopped;
    return kStopped;
  }
  start = from;
  float direction = to - from > 0.0f ? 1.0f : -1.0f;
  startSpeed = FindStartSpeed(direction);
  float p, v, q;
  Simulate(startSpeed, &p, &v, &q);
  endPower = q;
  endSpeed = v;
  position = start;
  speed = startSpeed;
  frameCounter = 0;
  state = kIn;
  return kIn;
}

// The backward branch undoes the forward one in opposite order, so it visits the same speeds in
// reverse. For CPowPosMover with power 0.5 and first speed 16, two forward frames move 16 and 4
// and leave speed 2; going back, 2 becomes 4, then 16.
bool CPosMoverBase::Step(bool forward, bool mirror) {
  bool unbounded = frames == kUnbounded;
  if (unbounded) speed = target - start >= 0.0f ? std::fabs(speed) : -std::fabs(speed);
  if (forward) {
    float old = speed;
    position += speed;
    power = AdvanceIn(power);
    speed = ApplyEaseIn(old, power);
  } else {
    speed = ApplyEaseOut(speed, power);
    power = AdvanceOut(power);
    position -= speed;
  }
  if (unbounded) {
    bool before = target - start > 0.0f ? position < target : position > target;
    if (before) return true;
    position = target;
    return false;
  }
  ++frameCounter;
  if (frameCounter != frames) return true;
  if (forward) position = target;
  else position = mirror ? target - start + target : start;
  return false;
}

bool CPosMoverBase::StepIn() {
  bool going = Step(true, false);
  if (!going) state = kArrived;
  return going;
}

bool CPosMoverBase::BackStep(bool mirror) {
  bool going = Step(false, mirror);
  if (!going) {
    if (frames == kUnbounded) position = target;
    else position = mirror ? 2.0f * target - start : start;
    state = kStopped;
  }
  return going;
}

bool CPosMoverBase::StepBack() { return BackStep(false); }
bool CPosMoverBase::StepOut() { return BackStep(true); }

// Also returns true on the frame that ends the move; the next call, finding it arrived or stopped,
// returns false.
bool CPosMoverBase::Update() {
  switch (state) {
    case kIn:
      StepIn();
      return true;
    case kBack:
      StepBack();
      return true;
    case kOut:
      StepOut();
      return true;
    default:
      return false;
  }
}

void CPosMoverBase::Restart() { RestartFrom(start); }

// Reuses the speeds planned from start, so another x shifts the whole path until the last frame
// snaps to the target: a move planned from 0 to 100 and restarted at 20 heads for about 120, then
// ends on 100.
void CPosMoverBase::RestartFrom(float x) {
  position = x;
  frameCounter = 0;
  power = startPower;
  if (!animated) {
    speed = 0.0f;
    state = kStopped;
    return;
  }
  speed = startSpeed;
  state = kIn;
}

void CPosMoverBase::StartBack() { StartBackFrom(target); }

void CPosMoverBase::StartBackFrom(float x) {
  position = x;
  frameCounter = 0;
  power = endPower;
  if (!animated) {
    speed = 0.0f;
    state = kStopped;
    return;
  }
  speed = endSpeed;
  state = kBack;
}

void CPosMoverBase::StartOut() { StartOutFrom(target); }

void CPosMoverBase::StartOutFrom(float x) {
  position = x;
  frameCounter = 0;
  power = endPower;
  if (!animated) {
    speed = 0.0f;
    state = kStopped;
    return;
  }
  // Step subtracts the speed on this path, so the negated sign carries the position on beyond the
  // target.
  speed = -endSpeed;
  state = kOut;
}

void CPosMoverBase::Finish() {
  position = target;
  frameCounter = frames;
  state = kArrived;
}

void CPosMoverBase::StopAtZero() {
  position = 0.0f;
  frameCounter = 0;
  state = kStopped;
}

void CPosMoverBase::Refit(bool forward, bool mirror) {
  float x = position;
  // SetTarget clears the fields these arguments come from, which works because it takes them by
  // value. The current position becomes the new start, and a backward run ends there.
  SetTarget(x, target, frames, startPower);
  if (!forward) {
    if (mirror) StartOut();
    else StartBack();
  }
  // So close that the next step ends the move.
  if (std::fabs(x - target) <= 1.0f) frameCounter = frames - 1;
}

float CPowPosMover::EaseIn(float v, float p) const { return PowF(v, p); }
float CPowPosMover::EaseOut(float v, float p) const { return PowF(v, 1.0f / p); }

float CNetworkMenuCommonMover::AdvanceIn(float p) const { return PowF(p, 1.2f); }
float CNetworkMenuCommonMover::AdvanceOut(float p) const { return PowF(p, 0.8333333f); }

float CNetworkMenuMatchingDialogMover::AdvanceIn(float p) const { return PowF(p, 1.5f); }
float CNetworkMenuMatchingDialogMover::AdvanceOut(float p) const { return PowF(p, 0.6666667f); }

// ---- CMoverCurve ----

void CMoverCurve::Init() {
  state = kIdle;
  decay = kDecay;
  angle = 0.0f;
}

void CMoverCurve::SetPosition(int32_t px, int32_t py) {
  x = static_cast<float>(px);
  y = static_cast<float>(py);
  decay = kDecay;
  angle = 0.0f;
  state = kResting;
}

void CMoverCurve::AimAt(int32_t tx, int32_t ty) {
  targetX = static_cast<float>(tx);
  targetY = static_cast<float>(ty);
  float dx = targetX - x, dy = targetY - y;
  angle = std::atan2(dy, dx);
  // A tenth of the distance, decaying by 0.9, would only creep up on the target; the minimum speed
  // in Step finishes the flight. For 200 units the speed starts at 20, falls to the minimum after
  // 14 frames and arrives on frame 24.
  float speed = std::sqrt(dx * dx + dy * dy) * 0.1f;
  velocityX = std::cos(angle) * speed;
  velocityY = std::sin(angle) * speed;
}

void CMoverCurve::SetTarget(int32_t tx, int32_t ty) {
  AimAt(tx, ty);
  state = kFlying;
}

bool CMoverCurve::Step() {
  y += velocityY;
  x += velocityX;
  velocityX *= decay;
  velocityY *= decay;
  if (std::sqrt(velocityX * velocityX + velocityY * velocityY) < kMinSpeed) {
    velocityX = std::cos(angle) * kMinSpeed;
    velocityY = std::sin(angle) * kMinSpeed;
  }
  // Each axis is tested in its own direction and clamped alone. One that is home overshoots and is
  // clamped again each frame until the other arrives.
  bool x_arrived = velocityX > 0.0f ? x >= targetX : x <= targetX;
  if (x_arrived) x = targetX;
  bool y_arrived = velocityY > 0.0f ? y >= targetY : y <= targetY;
  if (y_arrived) y = targetY;
  if (x_arrived && y_arrived) state = kResting;
  return y_arrived;
}

void CMoverCurve::Update() {
  if (state == kFlying) Step();
}

// ---- Parts ----

void FadeMoverPart_Reset(FadeMoverPart& part) {
  part.state = 0;
  part.enabled = false;
  part.closeRequested = false;
  part.mover.Clear();
}

// Power 1 keeps the speed constant, about 36.4 a frame. A pending closeRequested survives this
// call; Reopen clears it through Reset.
void FadeMoverPart_Open(FadeMoverPart& part) {
  part.mover.SetTarget(0.0f, 255.0f, 7, 1.0f);
  part.enabled = true;
  part.state = 1;
}

void FadeMoverPart_Reopen(FadeMoverPart& part) {
  FadeMoverPart_Reset(part);
  FadeMoverPart_Open(part);
}

void FadeMoverPart_BeginClose(FadeMoverPart& part) {
  part.mover.StartBack();
  part.state = 3;
}

void FadeMoverPart_Hide(FadeMoverPart& part) {
  part.enabled = false;
  part.state = 4;
}

void FadeMoverPart_Update(FadeMoverPart& part) {
  if (!part.enabled) return;
  switch (part.state) {
    case 1:
      part.mover.Update();
      if (part.mover.IsStopped()) part.state = 2;
      break;
    case 2:
      // A close asked for during the opening waits here until the fade is done. This frame only
      // starts the way back; the value first falls on the next.
      if (part.closeRequested) FadeMoverPart_BeginClose(part);
      break;
    case 3:
      part.mover.Update();
      if (part.mover.IsStopped()) FadeMoverPart_Hide(part);
      break;
    default:
      break;
  }
}

// Release a loaded part first: this drops the loaded flag without Finalize, and Release acts on
// that flag alone.
void MoverAnimePart_Reset(MoverAnimePart& part) {
  part.state = 0;
  part.enabled = false;
  part.mover.Clear();
  part.loaded = false;
}

void MoverAnimePart_Release(MoverAnimePart& part) {
  part.mover.Clear();
  if (part.loaded) {
    part.animes.Finalize();
    part.loaded = false;
  }
}

MoverAnimePart::~MoverAnimePart() { MoverAnimePart_Release(*this); }

}  // namespace netwidgets
