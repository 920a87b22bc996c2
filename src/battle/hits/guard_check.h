// Public header of src/battle/hits (namespace battle).
// The guard tests: whether the held direction makes a guard and in which
// posture, whether an attack can be guarded in that posture (the attack's
// guard word, the shield rule, the frame's own guard bits), and whether an
// opponent's attack is close enough in front for the proximity guard. Hit
// resolution (battle/hits/hit_resolve.h) and the character update call them.
// Game thread only; nothing here changes the objects except the posture
// index that Chara_CheckGuardFlags writes back.
#pragma once

#include <cstdint>

namespace battle {

struct BtlObjectsState;

struct BtlHitsState;
struct BtlRecordsState;

struct CHARA_DATA;

// Guard kinds and the posture index of an attack's guard tables.
inline constexpr int32_t kGuardNone = 0;
inline constexpr int32_t kGuardStand = 1;
inline constexpr int32_t kGuardCrouch = 2;
inline constexpr int32_t kGuardAir = 3;

// Direction masks (1 << numpad direction): back 1, 4, 7 and forward 3, 6, 9.
inline constexpr uint32_t kDirMaskBack = 146;
inline constexpr uint32_t kDirMaskForward = 584;

// 0, 2, 1 for kinds 1, 2, 3, else -1; and back: 1, 3, 2 for 0, 1, 2, else 0.
int32_t GuardKind_ToPosture(int32_t kind);
int32_t Posture_ToGuardKind(int32_t index);

// The object's posture: the running override, else its frame's (0 without).
int32_t Chara_GetPosKind(const CHARA_DATA* object);
// True when that posture is standing or crouching, and without frame data
// (whatever an override says): on the ground.
bool Chara_CheckPosKind(const CHARA_DATA* object);
// The attack's guard word with the running extra bits; kGuardFlagNone
// without a frame or attack data.
uint32_t Chara_GetFrameAttrFlags(const CHARA_DATA* object);

// The guard the defender's held direction makes against the attacker (or
// none): kGuardNone .. kGuardAir. A nonzero force guards whatever is held.
int32_t Chara_GetGuardPosture(const CHARA_DATA* defender, int32_t force, const CHARA_DATA* attacker);
// The guard kind that attack flags allow in the defender's posture.
int32_t Chara_GetGuardKindForAttack(const BtlHitsState& hits, const CHARA_DATA* defender, uint32_t attacker_flags, uint32_t attack_flags);
bool Chara_IsCrouchHeldOnStand(const CHARA_DATA* defender, int32_t posture);
// 0 hit, 1 guarded, 2 guarded by the frame's own guard bits. `index` is the
// posture index in and out; with keep > 0 under the shield rule an earlier
// index that also covers the attack stays.
int32_t Chara_CheckGuardFlags(const BtlHitsState& hits, const CHARA_DATA* defender, const CHARA_DATA* attacker, int32_t kind, int32_t* index,
                              int32_t keep);
// Whether an opponent's active attack is in front of the object within its
// status's guard range (512 pixels when it gives none).
int32_t Chara_IsAttackNear(const BtlObjectsState& objects, const CHARA_DATA* object);
// May the object act or keep guarding (hit resolution's human guard gate).
int32_t Chara_IsFreeToAct(const CHARA_DATA* object);
// True for a percentage of 100 or more, and for a positive one when a draw
// of 0..99 of the battle random generator is below it (one draw then).
bool Btl_RollPercent(BtlRecordsState& records, int32_t percent);
// The dummy-guard flag for a fighter about to be hit: in training, for a
// computer-controlled fighter not in a reaction, the training guard option
// (option 2 rolls its percentage); 0 otherwise.
int32_t Training_UpdateAutoGuard(BtlHitsState& hits, const CHARA_DATA* object);

}  // namespace battle
