// Position and fade movers (namespace netwidgets).
//
// Menu parts slide and fade with small frame-stepped values embedded in the
// part that owns them: the owner starts a move once, calls Update exactly
// once per game frame and reads the position (or alpha) back to draw.
//
// - `CDestinationMover`: an integer slide over a fixed number of frames, the
//   remainder spread one unit per frame, with an alpha 0 -> 255 on the way in
//   and back on the way out.
// - `CPosMoverBase` and its four easings: a float move whose first speed is
//   fitted by bisection so that the eased move arrives after exactly the
//   frames asked for; it can be replayed back to the start or mirrored on
//   past the target with the speeds in reverse order.
// - `CMoverCurve`: a point flying to a target with a velocity that decays by
//   0.9 a frame but never drops below 5 units a frame.
//
// A move asked for over 0 (or fewer) frames takes 1: it would otherwise
// divide by zero or never end. States 2 and 5 mean "stopped".
#pragma once

#include <cstdint>

#include "scene/part_anime_manager.h"

namespace netwidgets {

class CDestinationMover {
 public:
  virtual ~CDestinationMover() = default;

  enum State : int32_t { kIdle = 0, kIn = 1, kShown = 2, kBack = 3, kHidden = 4 };

  void Clear();
  // A mover parked at x, state 0.
  void SetPosition(int32_t x);
  void Start(int32_t from, int32_t to, int32_t frames);
  void Update();
  void StartBack();
  void StepIn();
  void StepBack();
  void Step(bool back) { back ? StepBack() : StepIn(); }
  // A final stretch of `window` frames in which the step drops by `step`
  // a frame (and `remainder` frames one unit more); Start turns it off.
  void SetSlowDown(int32_t window, int32_t step, int32_t remainder);

  int32_t state = 0;
  int32_t position = 0;
  int32_t alpha = 0;
  int32_t frameCounter = 0;
  int32_t start = 0;
  int32_t target = 0;
  int32_t frames = 0;
  int32_t slowDownWindow = 0;
  int32_t step = 0;
  int32_t savedStep = 0;
  int32_t remainder = 0;
  int32_t savedRemainder = 0;
  int32_t slowDownStep = 0;
  int32_t slowDownRemainder = 0;
  int32_t savedSlowDownRemainder = 0;
};

class CPosMoverBase {
 public:
  virtual ~CPosMoverBase() = default;

  enum State : int32_t { kIdle = 0, kIn = 1, kArrived = 2, kBack = 3, kOut = 4, kStopped = 5 };
  static constexpr int32_t kUnbounded = 2147483647;

  // The power of the next forward frame, and its inverse.
  virtual float AdvanceIn(float p) const = 0;
  virtual float AdvanceOut(float p) const = 0;
  // The magnitude of the next forward speed from the current one, and its
  // inverse.
  virtual float EaseIn(float v, float p) const = 0;
  virtual float EaseOut(float v, float p) const = 0;

  // Every field from state to end power to 0; animated stays.
  void Clear();
  bool IsStopped() const { return state == kArrived || state == kStopped; }
  // Plans a move and returns the new state (1, or 5 when not animated).
  int32_t SetTarget(float from, float to, int32_t frames, float power);
  int32_t SetTargetInt(int32_t from, int32_t to, int32_t frames, float power) {
    return SetTarget(static_cast<float>(from), static_cast<float>(to), frames, power);
  }
  // One frame by state; true when the mover moved this frame.
  bool Update();
  // One raw step; true while the move goes on.
  bool Step(bool forward, bool mirror);
  bool StepIn();
  bool StepBack();
  bool StepOut();

  void Restart();
  void RestartFrom(float x);
  void StartBack();
  void StartBackFrom(float x);
  void StartOut();
  void StartOutFrom(float x);
  void Finish();
  void StopAtZero();
  void SetState(int32_t n) {
    if (n >= kIn && n <= kStopped) state = n;
  }
  // Re-plans from the current position (see the .cpp).
  void Refit(bool forward, bool mirror);

  // Planning helpers.
  bool IsPastTarget(float x) const;
  bool ReachesTarget(float first_speed) const;
  float FindStartSpeed(float direction) const;
  float ComputeEndPower() const;
  float ApplyEaseIn(float speed, float power) const;
  float ApplyEaseOut(float speed, float power) const;

  int32_t state = 0;
  float position = 0, start = 0, target = 0;
  float speed = 0, startSpeed = 0, endSpeed = 0;
  int32_t frameCounter = 0;
  int32_t frames = 0;
  float power = 0, startPower = 0, endPower = 0;
  bool animated = true;

 private:
  // Runs the forward move from the start; the final position, speed and
  // power.
  void Simulate(float first_speed, float* p, float* v, float* q) const;
  bool BackStep(bool mirror);
};

// Constant speed.
class CPosMover : public CPosMoverBase {
 public:
  float AdvanceIn(float p) const override { return p; }
  float AdvanceOut(float p) const override { return p; }
  float EaseIn(float v, float) const override { return v; }
  float EaseOut(float v, float) const override { return v; }
};

// A power curve of a fixed power: with 0.9, speeds above 1 shrink to 1.
class CPowPosMover : public CPosMoverBase {
 public:
  float AdvanceIn(float p) const override { return p; }
  float AdvanceOut(float p) const override { return p; }
  float EaseIn(float v, float p) const override;
  float EaseOut(float v, float p) const override;
};

// The power itself changes every frame (p^1.2).
class CNetworkMenuCommonMover : public CPowPosMover {
 public:
  float AdvanceIn(float p) const override;
  float AdvanceOut(float p) const override;
};

// As above, stronger (p^1.5).
class CNetworkMenuMatchingDialogMover : public CPowPosMover {
 public:
  float AdvanceIn(float p) const override;
  float AdvanceOut(float p) const override;
};

struct CMoverCurve {
  enum State : int32_t { kIdle = 0, kResting = 1, kFlying = 2 };
  static constexpr float kDecay = 0.9f;
  static constexpr float kMinSpeed = 5.0f;

  int32_t state = 0;
  float x = 0, y = 0;
  float targetX = 0, targetY = 0;
  float velocityX = 0, velocityY = 0;
  float angle = 0;
  float decay = kDecay;

  void Init();
  void SetPosition(int32_t px, int32_t py);
  void SetTarget(int32_t tx, int32_t ty);
  void AimAt(int32_t tx, int32_t ty);
  void Update();
  // The advance without the state test; true when y arrived this frame.
  bool Step();
};

// A part's alpha run by a power mover over 7 frames: 1 opening, 2 shown,
// 3 closing, 4 hidden.
struct FadeMoverPart {
  int32_t state = 0;
  bool enabled = false;
  bool closeRequested = false;
  CPowPosMover mover;
};
void FadeMoverPart_Reset(FadeMoverPart& part);
void FadeMoverPart_Open(FadeMoverPart& part);
void FadeMoverPart_Reopen(FadeMoverPart& part);
inline void FadeMoverPart_RequestClose(FadeMoverPart& part) { part.closeRequested = true; }
void FadeMoverPart_BeginClose(FadeMoverPart& part);
void FadeMoverPart_Hide(FadeMoverPart& part);
void FadeMoverPart_Update(FadeMoverPart& part);

// A mover with an animation set beside it; loaded says the set holds
// animations that must be finalised.
struct MoverAnimePart {
  int32_t state = 0;
  bool enabled = false;
  CPowPosMover mover;
  scene::CPaniData_AnimeManager animes;
  bool loaded = false;

  MoverAnimePart() = default;
  MoverAnimePart(const MoverAnimePart&) = delete;
  MoverAnimePart& operator=(const MoverAnimePart&) = delete;
  ~MoverAnimePart();
};
void MoverAnimePart_Reset(MoverAnimePart& part);
void MoverAnimePart_Release(MoverAnimePart& part);

}  // namespace netwidgets
