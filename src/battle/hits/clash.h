// Clash: two attacks of opposing objects that meet, or an attack that meets
// a hurt box its owner marked as clash-able, trade instead of hitting. Only
// attacks of equal nonzero clash levels (`skill_lv`) meet; the character
// script's "CheckSousai" has the last word. An accepted clash gives both
// sides 25 frames of hit stop, uses one hit of each attack, records the hit
// status, sends "AttackImpact" with impact type 4 to both and spawns the
// shared spark "Eff_Sousai" at the middle of each contact. Runs for every
// object of the SpPrio list right before the hit passes. Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct BtlObjectsState;

struct CHARA_DATA;

inline constexpr int32_t kClashHitStop = 25;
inline constexpr const char* kClashSparkName = "Eff_Sousai";

// Whether the object's attack may clash this frame.
bool Chara_CanClash(const CHARA_DATA* object);
// Uses one hit, counts a landed hit and sets the clash hit stop.
void Chara_ApplyClashHit(CHARA_DATA* object);
// Tells the target's script of the clash: "AttackImpact" with impact type 4
// and the other party's posture, every other member 0.
void Chara_SendClashImpact(CHARA_DATA* target, const CHARA_DATA* other);
// The clash spark at a world position, owned by `owner`; null when it
// could not be spawned.
CHARA_DATA* Chara_SpawnClashSpark(BtlObjectsState& objects, CHARA_DATA* owner, int32_t x, int32_t y);
// The clash test of one object; true when it could clash (even when
// nothing did).
bool CheckSousai(BtlHitsState& hits, CHARA_DATA* self);

}  // namespace battle
