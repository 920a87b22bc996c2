// Public header of src/battle/hits (namespace battle).
// Bounds: the stages of a knock-back or guard reaction.
//
// A hit, a guard or a wall bounce leaves a pending reaction in the object's
// `capture_rec`; the character update asks for the matching bound move each
// step until the standard script takes the record over into `guard_rec`
// (SetBoundStatus / SetGuardStatus). While the bound runs, its stage counts
// down; when the stage's time runs out, or the object lands, the next stage
// of the knock-back vector becomes the pending record and its bound move is
// asked for again. A vector with no further stage marks the bound ended (the
// object lies down) and lets the move finish. Game thread only.
#pragma once

#include <cstdint>

#include "battle/objects/chara_data.h"
#include "battle/objects/chara_motion.h"

namespace battle {

struct BtlObjectsState;

struct CHARA_STATUS;

// Priority of the bound moves: above everything a script asks for.
inline constexpr int32_t kBoundMovePriority = 33333;

// Once per step: a pending reaction asks for its bound move (and starts the
// combo state); a running bound counts its frames and its stage time, and
// moves on to the next stage when the time is up.
void Chara_StepBound(BtlObjectsState& objects, CHARA_DATA* object);
// The next stage of the current vector into the pending record, with its
// bound move asked for. 0 when the vector has no further stage (the bound is
// then marked ended unless the stage says otherwise).
int32_t Chara_NextBoundStage(CHARA_DATA* object);
// Asks (priority 33333) for "Mv_Guard" for a guard, "Mv_Bound_Capture" for a
// capture, else the fighter's own "Mv_Bound_%04d" for the vector when its
// script has one, else "Mv_Bound". Answers whether the request was taken.
int32_t Chara_RequestBoundMove(CHARA_DATA* object);
// The landing of an object in a bound: the knock-back motion stops and the
// next stage begins (a vector without one leaves a bound without stages).
// 0 outside a bound.
int32_t Chara_BoundOnLanding(CHARA_DATA* object);
// A bound or guard begins: the combo state marks and the fighter's combo
// words are set up.
int32_t Chara_BeginComboState(CHARA_DATA* object);
// Run by the move change when an object has just left its bound: the
// bound's corrections, recovery marks, wall count and marks are cleared.
int32_t Chara_LeaveBound(CHARA_DATA* object);
// Whether the object is in a bound whose current stage has one of the flags.
int32_t Chara_HasBoundItemFlag(const CHARA_DATA* object, uint32_t mask);

// The motion set a vector's stage starts (its row of the vector table); all
// zero without a table, stage or row.
CHARA_VECTOR_SET BtlVector_GetVector(int32_t vector, int32_t step);
// Puts the current record (`guard_rec`) into effect: its pattern, the
// knock-back motion of its stage into `vec_b` (mirrored for a bounce off the
// right wall, cut or reversed by the reaction flags), the fighter's vector
// hit flag, the stage's out effect and, for a bound that allows a recovery,
// the recovery time. Always 1.
int32_t Chara_ApplyStatusPattern(BtlObjectsState& objects, CHARA_DATA* object);
// The engine sides of SetBoundStatus and SetGuardStatus: the record put into
// effect; a guard also marks the object guarding. Always 1.
int32_t Chara_ApplyBoundStatusRecord(BtlObjectsState& objects, CHARA_DATA* object);
int32_t Chara_ApplyGuardStatusRecord(BtlObjectsState& objects, CHARA_DATA* object);
// A stage's recovery time t shortened by the combo (the fighter's
// "CP_VecMinus_Air" at the combo-point value), never below 4 frames for a
// short time (or a reaction that asks for the short minimum) and never below
// half a longer one. A reaction that refuses the correction, or an object
// whose correction byte is clear, keeps t.
int32_t Chara_CorrectRecoverTime(const CHARA_DATA* object, int32_t t);
// The current record cleared and the knock-back motion stopped.
int32_t Chara_ClearBoundStatus(CHARA_DATA* object);
// One shared effect (of the common effect data) of that name for the
// object, at its origin; the pattern index, or -1 when the shared data has
// no such pattern (or the pool is full).
int32_t Chara_SpawnSharedEffect(BtlObjectsState& objects, CHARA_DATA* object, const char* name);
// The object is not frozen by hit stop (or its freeze already lets it move).
int32_t Chara_IsFreeOfHitStop(const CHARA_DATA* object);

// The reaction-time tables of a character status ("CP_VecMinus_Ground" for
// bounds of kind 1, "CP_VecMinus_AirBound" for kind 2), read from the top:
// the value of the first pair but the last whose key is at most `value`,
// else the last pair's. 0 for a value of 0, a table of fewer than two pairs
// or no status.
int32_t CharaStatus_LookupBoundTable1(const CHARA_STATUS* status, int32_t value);
int32_t CharaStatus_LookupBoundTable2(const CHARA_STATUS* status, int32_t value);
// A reaction time shortened by the combo's proration: the table of the
// request's bound kind at `correction` is taken off, never below half the
// time. A time below 1, a target without a fighter, or another bound kind
// keeps the time.
int32_t Chara_ReduceBoundTime(const CHARA_STATUS_REC& request, const CHARA_DATA* target, int32_t time,
                              int32_t correction);

}  // namespace battle
