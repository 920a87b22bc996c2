/*
 * Decides whether a grounded fighter takes or keeps a guard stance against a nearby attack. The
 * check is a chain of early exits that leaves the choice of posture to the guard check. The start
 * function calls that same check and reserves the matching move, so starting and keeping the
 * stance follow one rule.
 */
#include "battle/hits/vguard.h"

#include "battle/objects/battle_stop.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/hits/guard_check.h"
#include "battle/objects/move_phase.h"
#include "battle/objects/pair_switch.h"
#include "battle/hits/hits_state.h"

namespace battle {

namespace {

// The running `as_flags` bit that turns the proximity guard off.
constexpr int32_t kAsFlagNoVGuard = 0x04;

}  // namespace

int32_t Chara_CheckVGuardKeep(const BtlObjectsState& objects, const CHARA_DATA* object) {
  if (object == nullptr || object->GetObjectKind() != 1) return kGuardNone;
  // The kind test above has to come first, since it is what makes this cast to PLAYER_DATA valid.
  if ((static_cast<const PLAYER_DATA*>(object)->player_flags & kPairStandbyBit) != 0) return kGuardNone;
  if (object->IsPosStateAir() || object->obj_flag_byte != 0) return kGuardNone;
  if (Btl_IsObjectStopped(&objects.StopTimeList, object->stop_id, true)) return kGuardNone;
  if (Chara_ResolveSideFlag(object, object->IsMoveAble() ? 1 : 0) == 0) return kGuardNone;
  if (object->as_flags.IsActive() && (object->as_flags.value & kAsFlagNoVGuard) != 0) return kGuardNone;
  if (Chara_IsAttackNear(objects, object) == 0) return kGuardNone;
  return Chara_GetGuardPosture(object, 0, nullptr);
}

int32_t Chara_StartVGuard(const BtlObjectsState& objects, CHARA_DATA* object) {
  const int32_t kind = Chara_CheckVGuardKeep(objects, object);
  // A null object gives kGuardNone, so neither reservation is reached with one.
  if (kind == kGuardStand) Chara_ReserveMove(object, "Mv_VGuard_Stand", 0);
  if (kind == kGuardCrouch) Chara_ReserveMove(object, "Mv_VGuard_Crouch", 0);
  return kind != kGuardNone ? 1 : 0;
}

}  // namespace battle
