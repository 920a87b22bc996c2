// The hit phase of a battle frame: hit interrupts, hit resolution, the body
// push, the SpPrio list and the strike and catch passes, and the fighters'
// standard calls.
//
// So far these do the least the battle step needs: the interrupt passes walk
// the fighters, the SpPrio list holds the fighter bodies, and detection,
// resolution, push, clash and standard calls do nothing until the hit code
// lands (no object has attack or hurt boxes that count before then).
#pragma once

#include <cstdint>
#include <vector>

struct CHARA_DATA;

// Trigger values of Chara_RunHitInterrupt.
inline constexpr int32_t kHitTriggerResolved = 0;  // after hit resolution
inline constexpr int32_t kHitTriggerDetect = 1;    // before detection
inline constexpr int32_t kHitTriggerFrame = 3;     // every fighter, before resolution

// The object's "HitInterrupt" phase when its hit flags ask for it, then its
// frame's commands of that trigger; nothing while held or stopped. Nothing
// yet: no hit flags are set before the hit code lands.
void Chara_RunHitInterrupt(CHARA_DATA* object, int32_t trigger);
// Chara_RunHitInterrupt for every existing fighter.
void Btl_RunPlayerHitInterrupts(int32_t trigger);
void Btl_RunHitInterrupts(int32_t trigger);
// Resolves the contacts recorded in the previous frame.
void Btl_ApplyAllHits();
// Pushes overlapping bodies apart.
void Btl_RunBodyBoxPass();
// The fighter bodies in detection order.
const std::vector<CHARA_DATA*>& Btl_MakeSpPrioList();
// The clash test of one object of the SpPrio list.
void Btl_CheckSousai(CHARA_DATA* object);
void Chara_CheckStrikeHits(CHARA_DATA* object);
void Chara_CheckCatchHits(CHARA_DATA* object);
// Every fighter's queued standard calls of its current frame.
void Btl_RunPlayerStdCalls();
