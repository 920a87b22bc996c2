// The training mode object: the training displays (the damage panel and
// the frame-data panels; the input display is the battle's, shown while
// the training mode is made) that live for the length of one battle. The fighter loader rebuilds them for every battle it loads
// (CBtlTrainingMode_CreateForBattle), keeping the demonstration logo while
// a demonstration battle runs.
//
// The displays read the battle every stepped frame (Training_UpdateDisplays)
// and ride in the battle state image of a training battle. Game thread, or
// the fighter loader's thread while the game thread waits for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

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
  // The displays deleted (the damage panel stopped first); created and
  // hidden 0.
  void Reset();
  // Reset, then the two displays made with this owner, the damage panel
  // started; created 1.
  void Create();

  int32_t created = 0;
  int32_t hideDisplays = 0;
  std::unique_ptr<CBtlTmDamageInfo> damageInfo;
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
// The input display's sheet in a battle that shows the training displays
// (null otherwise, or when it did not load).
inline constexpr const char* kMonitorSheetPath = "./grpdat/System/monitor";
gfx::DxTexHandle CBtlTrainingMode_MonitorSheet();

// The training displays' frame (`active`: the battle stepped): hidden
// while the training menu waits for a result; on a stepped frame each
// display follows its switch of the menu and reads the battle (the input
// display the fighters' inputs, the frame-data panels their actions, the
// damage panel the player's combo); the second pad for the dummy is looked
// for.
void Training_UpdateDisplays(const battle::BattleView& view, int32_t active);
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
