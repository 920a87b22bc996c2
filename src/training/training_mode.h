// The training mode object: the training displays (the damage panel, the
// input display and the frame-data panels) that live for the length of one
// battle. The fighter loader rebuilds them for every battle it loads
// (CBtlTrainingMode_CreateForBattle), keeping the demonstration logo while
// a demonstration battle runs.
//
// The displays' own work (reading the battle each frame, drawing, their
// blocks of the battle state image) and the per-frame training hooks are
// not built yet: until they are, the displays hold their start-up values,
// which is what a battle that just loaded sees of them. Game thread, or the
// fighter loader's thread while the game thread waits for it.
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/dx_texture.h"

namespace battle { struct PLAYER_DATA; }

namespace training {

class CBtlTrainingMode;

// The damage panel record: whether it runs.
class CBtlTmDamageInfo {
 public:
  void Start() { running = 1; }
  void Stop() { running = 0; }
  int32_t running = 0;
};

// One side of the input display: the last sixteen changes of the side's
// input, newest at `head`.
struct InputDispSide {
  static constexpr int32_t kEntries = 16;
  struct Entry {
    int32_t direction = 0;  // numpad 0-9
    int32_t buttons = 0;    // the four attack buttons, bits 0-3
    int32_t frames = 0;     // held for; 0: never filled
  };
  battle::PLAYER_DATA* chara = nullptr;
  int32_t head = 0;
  int32_t mode = 0;  // 0 off, 1 listing, 2 hidden with its list kept
  Entry entries[kEntries];
  int32_t rightSide = 0;
  int32_t top = 180;
  int32_t rows = kEntries;
  int32_t wideCount = 0;
};

// The input display of both sides.
class CBtlInputDisp {
 public:
  explicit CBtlInputDisp(CBtlTrainingMode* owner);
  // Both sides emptied and listing stopped; `active` 0.
  void Clear();
  int32_t active = 1;
  CBtlTrainingMode* owner = nullptr;
  InputDispSide side[2];
};

// The two frame-data panels.
class CBtlTmFrameInfo {
 public:
  explicit CBtlTmFrameInfo(CBtlTrainingMode* owner) : owner(owner) {}
  CBtlTrainingMode* owner = nullptr;
  int32_t shown[2] = {0, 0};
};

class CBtlTrainingMode {
 public:
  // The displays deleted (the damage panel stopped, the input display
  // cleared first); created and hidden 0.
  void Reset();
  // Reset, then the three displays made with this owner, the damage panel
  // started; created 1.
  void Create();

  int32_t created = 0;
  int32_t hideDisplays = 0;
  std::unique_ptr<CBtlTmDamageInfo> damageInfo;
  std::unique_ptr<CBtlInputDisp> inputDisp;
  std::unique_ptr<CBtlTmFrameInfo> frameInfo;
};

// The one training mode object.
CBtlTrainingMode& CBtlTrainingMode_Get();
// The displays for a battle that has just loaded: the demonstration logo
// released, the training mode reset, the logo ("./grpdat/System/demo_logo00")
// loaded again in a demonstration battle, then the displays created.
void CBtlTrainingMode_CreateForBattle();
// The logo and the battle's head-up display released, the training mode
// reset.
void CBtlTrainingMode_Destroy();
// The demonstration logo while one is held (null otherwise).
gfx::DxTexHandle CBtlTrainingMode_DemoLogo();

// The training displays' frame (`active`: the battle stepped): hidden
// while the training menu waits for a result; the second pad for the
// dummy is looked for.
void Training_UpdateDisplays(int32_t active);
// With the dummy driven by another pad ("ENEMYSTATUS" 4, not in skill
// training) and no pad on the dummy's side: the notice asking for a button
// on a second pad is up, and the first free connected pad that pushes a
// button is given to the dummy's side.
void Training_UpdateDummyPad();
// Whether that notice is up (the battle view shows system text 53).
int32_t Training_DummyPadNotice();
// The system text the notice shows.
inline constexpr uint32_t kDummyPadNoticeText = 53;

}  // namespace training
