// The training mode object: whether the training displays (the damage
// panel, the frame-data panels and the input display, all the battle's,
// which it keeps and steps) are shown, for the length of one battle. The fighter loader rebuilds them for every battle it loads
// (CBtlTrainingMode_CreateForBattle), keeping the demonstration logo while
// a demonstration battle runs.
//
// The battle steps the displays every stepped frame while they are shown
// and carries them in the state image of a training battle. Game thread, or
// the fighter loader's thread while the game thread waits for it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/input_display.h"
#include "gfx/dx_texture.h"
#include "training/training_frame_info.h"

namespace battle { struct PLAYER_DATA; }

namespace training {

class CBtlTrainingMode;

// The input display is the battle's (battle/input_display.h): the battle
// keeps and steps the training's, by the menu's switch, while the training
// mode shows its displays.
using battle::CBtlInputDisp;
using battle::InputDispSide;
using battle::InputDisp_ShownFrames;

class CBtlTrainingMode {
 public:
  // No displays shown: created and hidden 0.
  void Reset();
  // The displays are shown for this battle (the battle keeps and steps
  // them, battle/training_words.h): created 1.
  void Create();

  int32_t created = 0;
  int32_t hideDisplays = 0;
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
// The input display's sheet in a battle that shows the training displays
// (null otherwise, or when it did not load).
inline constexpr const char* kMonitorSheetPath = "./grpdat/System/monitor";
gfx::DxTexHandle CBtlTrainingMode_MonitorSheet();

// The training displays' frame: hidden while the training menu waits for
// a result (the battle steps them by the menu's switches); the second pad
// for the dummy is looked for.
void Training_UpdateDisplays();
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
