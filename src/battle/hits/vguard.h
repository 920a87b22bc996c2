// Public header of src/battle/hits (namespace battle).
// The proximity guard: a fighter on the ground that could act, holding a
// guard while an opponent's attack is close in front of it, takes the
// guard stance before the attack lands ("Mv_VGuard_Stand" or
// "Mv_VGuard_Crouch"). The hit resolution asks each step for a fighter that
// received no hit; the scripts ask whether the stance may be kept
// (`VGuard_CheckKeep`). Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct BtlObjectsState;

struct CHARA_DATA;

// The guard the fighter would keep now: kGuardStand, kGuardCrouch or
// kGuardAir of battle/hits/guard_check.h, or kGuardNone. None for effect objects,
// standby partners, fighters in the air, captured or held by stop time
// (stops added this step included), fighters that cannot act (or whose
// running override says so), and when no opponent's attack is near.
int32_t Chara_CheckVGuardKeep(const BtlObjectsState& objects, const CHARA_DATA* object);
// Asks (priority 0) for the stance the check gives; 0 when it gives none,
// else 1.
int32_t Chara_StartVGuard(const BtlObjectsState& objects, CHARA_DATA* object);

}  // namespace battle
