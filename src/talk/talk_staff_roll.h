// src/talk (namespace talk): the staff roll after an ending.
//
// The picture that was on screen fades out, the character's backdrop on the
// left turns away in perspective, and the credit pictures (the ending set's
// list, under "BattleRes/talk/st_ending") scroll up the right side; once the
// last credit is in view the backdrop closes to a thin band. The roll is
// finished when both the credits and the closing have ended. Holding decide
// runs it 30 times as fast after its first second. Steps read nothing but
// the roll's own integers, so its timing is the same on every machine.
// Load runs on the talk loader thread; everything else on the game thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "gfx/dx_texture.h"

namespace talk {

inline constexpr const char* kStaffRollBackdropFolder = "BattleRes/talk/st_ev";
inline constexpr int32_t kStaffRollPictureMax = 64;

// Moves value by step towards target: finished once it is there.
struct ValueStepper {
  int32_t direction = 0;  // 0 down, 1 up
  int32_t value = 0;
  int32_t target = 0;
  int32_t step = 0;
  bool Step();
};

// Where a point of the backdrop (x from its left edge, y from its middle)
// lands on the screen at a turn ratio: 1:1 at ratio 0, swung away about the
// left edge as the ratio grows.
void StaffRollBackdropPoint(float turnRatio, float x, float y, float* screenX, float* screenY);

class TalkStaffRoll {
 public:
  enum State : int32_t { kOff = 0, kRunning = 1, kFinished = 2 };
  enum Scroll : int32_t { kNotScrolling = 0, kScrolling = 2, kFinalWait = 3, kScrollDone = 4 };

  ~TalkStaffRoll() { Release(); }
  void Reset();
  // 0 all loaded, -1 a picture failed (those before it stay), 1 told to
  // stop. `length` is the ending's roll length, which sets the speed.
  int32_t Load(int32_t length, const std::atomic<int32_t>* stop);
  void Release();
  void Start(gfx::DxTexHandle keep, int32_t extraWait);
  // True when the roll reached its last phase in this call.
  bool Step(bool decideHeld, bool fastForward, bool allowed);
  void Draw() const;

  int32_t state = kOff;
  int32_t scrollState = kNotScrolling;
  int32_t totalHeight = 0;
  int32_t pictureX = 0;
  int32_t pictureY = 0;
  int32_t yFraction = 0;
  ValueStepper finalWait;
  int32_t scrollSpeed = 0;
  int32_t endingMode = 0;
  int32_t chara = -1;
  int32_t phase = 0;
  gfx::DxTexHandle keepPicture = nullptr;
  ValueStepper keepFade;
  gfx::DxTexHandle backdrop = nullptr;
  std::string defaultBackdrop;
  ValueStepper closing;
  ValueStepper wait;
  int32_t turnElapsed = 1;
  int32_t turnTotal = 1;
  float turnRatio = 1.0f;
  int32_t musicState = 0;
  int32_t pictureCount = 0;
  gfx::DxTexHandle pictures[kStaffRollPictureMax] = {};
  int32_t priority = 775;
  int32_t fastForwardDelay = 0;
  std::string explicitBackdrop;

 private:
  bool StepOnce();
};

}  // namespace talk
