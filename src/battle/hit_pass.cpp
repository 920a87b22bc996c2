#include "battle/hit_pass.h"

#include "battle/battle_mode.h"
#include "battle/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/chara_data.h"
#include "battle/clash.h"
#include "battle/combo_disp.h"
#include "battle/frame_commands.h"
#include "battle/move_phase.h"
#include "battle/score_calc.h"
#include "battle/std_call.h"
#include "battle/battle_state.h"

namespace battle {

void Chara_RunHitInterrupt(CHARA_DATA* object, int32_t trigger) {
  // Nothing moves on a held frame, nor on a slow-motion hold frame.
  if (object == nullptr || Btl_GetHoldKind() != 0 || SlowMotionList_GetTick() != 0 || !Chara_IsNotStopped(object))
    return;
  // After resolution a contact is told to the move once its attack has
  // landed all its hits, or one of several (the bound above what is left).
  if (trigger == kHitTriggerResolved && object->hit_status != 0 &&
      (object->attack_active == 0 || object->attack_active2 > object->attack_active)) {
    if (object->IsExist() != 0) Chara_CallHitInterrupt(object);
    object->hit_status &= ~kHitStatusFirstUpdate;
  }
  Chara_RunFrameCommands(object, trigger);
}

void Btl_RunPlayerHitInterrupts(int32_t trigger) {
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist != 0) Chara_RunHitInterrupt(&p, trigger);
  }
}

void Btl_RunHitInterrupts(int32_t trigger) { Btl_RunPlayerHitInterrupts(trigger); }

void Btl_CheckSousai(CHARA_DATA* object) { CheckSousai(object); }
void Btl_RunPlayerStdCalls() {
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist != 0) Chara_RunFrameStdCalls(&p);
  }
}

void Btl_UpdateComboStateAndHitDisp() {
  Btl_UpdateComboState();
  if (Btl_GetHoldKind() != 0 || BtlMode_IsFrameSkipped() != 0 || SlowMotionList_GetTick() != 0) return;
  HitDisp_UpdateAll();
}

}  // namespace battle
