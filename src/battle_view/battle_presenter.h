// The battle view's side of the battle step: what BtlProc_StepFrame asks the
// presentation to draw, queued into the draw lists. The shell hands it to the
// battle at start-up (BtlProc_SetPresenter).
//
// So far it draws the screen flash and the black screen of the online pacing
// and drops a repeated step's queued drawing; fighters, stage, HUD and the
// mode panels draw nothing until their drawing lands.
#pragma once

#include "battle/battle_proc.h"

namespace battle_view {

class BattleViewPresenter : public BtlPresenter {
 public:
  void DiscardFrameDrawing() override;
  void DrawScreenFlash(int32_t alpha, uint32_t color) override;
  void DrawBlackScreen() override;
};

// The one presenter the shell hands in.
BattleViewPresenter& Presenter();

}  // namespace battle_view
