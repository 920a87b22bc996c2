#include "battle/hit_pass.h"

#include "battle/battle_mode.h"
#include "battle/objects/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/hits/clash.h"
#include "battle/hits/combo_disp.h"
#include "battle/frame_commands.h"
#include "battle/objects/move_phase.h"
#include "battle/score_calc.h"
#include "battle/std_call.h"
#include "battle/effect_step.h"
#include "battle/objects/update_walk.h"
#include "chardata/mrv6_file.h"
#include "battle/battle_state.h"

namespace battle {

namespace {

// Chara_RunHitInterrupt on the battle record `s`, its tests in line: the
// effect pool's pass asks for every object (2,000 of a full pool), and
// nearly every one is passed by them.
[[gnu::always_inline]] inline void RunHitInterruptIn(const BattleState& s, CHARA_DATA* object, int32_t trigger) {
  // Nothing moves on a held frame, nor on a slow-motion hold frame.
  if (s.BtlHoldWords.Kind() != 0 || s.SlowMotionList.tick != 0) return;
  // Without a stop the object is not stopped (nothing of it is read).
  if (!s.StopTimeList.entries.empty() && !Chara_IsNotStopped(object)) return;
  // After resolution a contact is told to the move once its attack has
  // landed all its hits, or one of several (the bound above what is left).
  if (trigger == kHitTriggerResolved && object->hit_status != 0 &&
      (object->attack_active == 0 || object->attack_active2 > object->attack_active)) {
    if (object->IsExist() != 0) Chara_CallHitInterrupt(object);
    object->hit_status &= ~kHitStatusFirstUpdate;
  }
  // A frame without commands (most of them) has nothing to run.
  const chardata::Mrv6Frame* f = object->frame;
  if (f != nullptr && f->condition_count != 0 && !f->conditions.empty()) Chara_RunFrameCommands(object, trigger);
}

}  // namespace

void Chara_RunHitInterrupt(CHARA_DATA* object, int32_t trigger) {
  if (object != nullptr) RunHitInterruptIn(BtlState(), object, trigger);
}

void PlEffect_RunHitInterrupts(int32_t trigger) {
  // The stop test, the contact and the frame's commands.
  const auto lines = [](const PL_EFFECT* next) {
    PrefetchLine(&next->exist);
    PrefetchLine(&next->object_flags);
    PrefetchLine(&next->stop_id);
    PrefetchLine(&next->hit_status);
    PrefetchLine(&next->frame);
  };
  // The record once: every object of a full pool asks it.
  const BattleState& s = BtlState();
  ForEachListedEffect(lines, [&s, trigger](PL_EFFECT* e) {
    if (e->exist != 0) RunHitInterruptIn(s, e, trigger);
  });
}

void Btl_RunPlayerHitInterrupts(int32_t trigger) {
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist != 0) Chara_RunHitInterrupt(&p, trigger);
  }
}

void Btl_RunHitInterrupts(int32_t trigger) { Btl_RunPlayerHitInterrupts(trigger); }

void Btl_CheckSousai(CHARA_DATA* object) { CheckSousai(BtlState(), object); }
void Btl_RunPlayerStdCalls() {
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist != 0) Chara_RunFrameStdCalls(&p);
  }
}

void Btl_UpdateComboStateAndHitDisp() {
  Btl_UpdateComboState();
  if (Btl_GetHoldKind() != 0 || BtlMode_IsFrameSkipped() != 0 || SlowMotionList_GetTick() != 0) return;
  HitDisp_UpdateAll(BtlState());
}

}  // namespace battle
