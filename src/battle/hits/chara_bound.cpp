/*
 * Runs a bound, the reaction to a hit or a guard, through the stages of its vector. Two records
 * carry the state: capture_rec holds the request that is waiting and guard_rec the bound being
 * played. Chara_StepBound turns a request into a reserved move and counts down the current stage,
 * and Chara_NextBoundStage copies the playing record into a new request for the stage after it.
 * Chara_ApplyStatusPattern puts guard_rec into effect as pattern, motion, effect and recovery
 * time. Chara_BeginComboState and Chara_LeaveBound open and close the combo marks around it.
 */
#include "battle/hits/chara_bound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/objects/battle_camera.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_end.h"
#include "battle/objects/chara_frame.h"
#include "battle/objects/chara_neighbours.h"
#include "battle/objects/chara_ops.h"
#include "battle/hits/chara_opponents.h"
#include "battle/objects/effect_object.h"
#include "battle/objects/move_phase.h"
#include "battle/objects/script_call.h"
#include "battle/data/vector_table.h"
#include "battle/hits/hits_state.h"

namespace battle {

using namespace chardata;

namespace {

using Rec = CHARA_STATUS_REC;

// Linked objects that end when a bound starts.
constexpr uint32_t kBoundLinkStart = 0x01;
// The combo-state mark of `timed_mask`.
constexpr uint32_t kBoundComboMask = 0x80000000u;

// Objects without a fighter of their own use their owner's. The result can be null, so callers
// test it before use.
PLAYER_DATA* BoundFighter(const CHARA_DATA* o) {
  if (o->player != nullptr) return o->player;
  return o->owner != nullptr ? o->owner->player : nullptr;
}

// Null when there is no vector table; BoundStepHas accepts that and answers false.
const BTLVECTORSTEP* BoundStepOf(const CHARA_STATUS_REC& rec) {
  if (BtlVectorTable() == nullptr) return nullptr;
  return BtlVectorTable()->GetStep(rec.words[Rec::kBoundNumber], rec.words[Rec::kVectorCount]);
}

bool BoundStepHas(const BTLVECTORSTEP* step, uint32_t flag) { return step != nullptr && (step->flags & flag) != 0; }

// An unknown vector or a missing table counts as 0 stages, which Chara_NextBoundStage takes as the
// end of the bound.
int32_t BoundStageCount(int32_t vector) {
  const BTLVECTORSTATUS* status = BtlVectorTable() != nullptr ? BtlVectorTable()->GetStatus(vector) : nullptr;
  return status != nullptr ? status->tblcount : 0;
}

// A stage's pattern for a guard or a hit: the stored index, else the
// pattern of that name.
int32_t BoundStagePattern(const CHARA_DATA* o, const BTLVECTORSTEP& step, bool guard) {
  // An index of 0 counts as not set, so the name is tried then too; -1 means that neither gave a
  // pattern.
  const int32_t index = guard ? step.guard_pattern : step.hit_pattern;
  if (index > 0) return index;
  const std::string& name = guard ? step.guard_pattern_name : step.hit_pattern_name;
  return name.empty() ? -1 : o->FindPatternIndex(name.c_str(), -1);
}

// Reaction flags of the bound record.
constexpr int32_t kReactionNoKnockBackX = 0x1;
constexpr int32_t kReactionReverseX = 0x2;
constexpr int32_t kReactionShortMinRecover = 0x8000;
constexpr int32_t kReactionNoRecoverCorrect = 0x10000;
// The knock-back motion's words (x speed, x acceleration, y speed, y
// acceleration, last x speed, last y speed).
constexpr int kMotionSpeedX = 0, kMotionAccelX = 1, kMotionLastX = 4;
// Bound kind that allows a recovery.
constexpr int32_t kBoundKindRecover = 2;
// Recovery times below -1000 add their excess to the time already set.
constexpr int32_t kRecoverAddBase = -1000;
constexpr int32_t kEffectObjectNo = 240;

// The index of a pattern of the common effect data; -1 when it has none.
int32_t SharedEffectPattern(BtlObjectsState& objects, const char* name) {
  if (name == nullptr || *name == '\0') return -1;
  const CCharaDataSet* shared = PlEffect_GetSharedEffectData(objects);
  const Mrv6DataList* patterns = shared != nullptr ? shared->set.list : nullptr;
  if (patterns == nullptr) return -1;
  for (size_t i = 0; i < patterns->patterns.size(); ++i) {
    if (patterns->patterns[i] != nullptr && patterns->patterns[i]->name == name) return static_cast<int32_t>(i);
  }
  return -1;
}

// The shared effect of that pattern for the object, at its origin.
bool SpawnSharedPattern(BtlObjectsState& objects, CHARA_DATA* object, int32_t pattern) {
  BtlStdCallRecord call;
  call.type = 8;
  call.no = pattern;
  call.p[2] = 64;
  call.p[3] = 4096;
  return PlEffect_SpawnStdCall(objects, call, object) != nullptr;
}

// A stage's recovery time into effect (bounds that allow a recovery only).
void ApplyRecoverTime(CHARA_DATA* o, const BTLVECTORSTEP* step) {
  // The stage's value has four ranges. -1 takes the recovery away, below -1000 extends a running
  // time, the other negative values leave the time alone, and 0 or more sets it. Both middle
  // ranges clear work_byte_12, while setting a time raises it.
  const int32_t e = step != nullptr ? step->ukemi_time : 0;
  if (e == -1) {
    o->work_byte_13[2] = 0;
  } else if (e < kRecoverAddBase) {
    // A value of -1030 adds 30, but only to a time already running.
    if (o->ukemi_time > 0) o->ukemi_time = static_cast<int16_t>(o->ukemi_time + (-e + kRecoverAddBase));
    o->work_byte_12 = 0;
  } else if (e < 0) {
    o->work_byte_12 = 0;
  } else {
    // A time that is already set wins over the stage's own: with 35 set and 20 in the stage, 35
    // goes into the correction.
    const int32_t t = o->ukemi_time > 0 ? o->ukemi_time : e;
    o->ukemi_time = static_cast<int16_t>(Chara_CorrectRecoverTime(o, t));
    o->work_byte_12 = 1;
  }
  // work_short_5 is the minimum that Capture_Release took from the catcher. A negative time means
  // none and must not be lifted to it.
  if (o->ukemi_time >= 0 && o->ukemi_time < o->work_short_5) o->ukemi_time = o->work_short_5;
  o->guard_work2 = 0;
  // This comes last so that a cleared entry 2, whether from this stage or from an earlier release,
  // overrides any time set above.
  if (o->work_byte_13[2] == 0) o->ukemi_time = -1;
}

// Rows are tried from the top, and the first whose threshold is not above the value decides, so
// thresholds must descend. With rows (30, 6), (10, 3), (0, 1), a value of 12 gives 3. The last row
// is the fallback whatever its threshold, while a value of 0 or a table of fewer than two rows
// gives 0.
int32_t LookupBoundTable(const StatusTable& table, int32_t value) {
  if (value == 0 || table.size() < 2) return 0;
  for (size_t i = 0; i + 1 < table.size(); ++i) {
    if (table[i].first <= value) return table[i].second;
  }
  return table.back().second;
}

}  // namespace

int32_t CharaStatus_LookupBoundTable1(const CHARA_STATUS* status, int32_t value) {
  return status != nullptr ? LookupBoundTable(status->tables[CHARA_STATUS::kCpVecMinusGround], value) : 0;
}

int32_t CharaStatus_LookupBoundTable2(const CHARA_STATUS* status, int32_t value) {
  return status != nullptr ? LookupBoundTable(status->tables[CHARA_STATUS::kCpVecMinusAirBound], value) : 0;
}

int32_t Chara_ReduceBoundTime(const CHARA_STATUS_REC& request, const CHARA_DATA* target, int32_t time,
                              int32_t correction) {
  if (time < 1 || target == nullptr) return time;
  const PLAYER_DATA* p = BoundFighter(target);
  if (p == nullptr) return time;
  int32_t minus = 0;
  switch (request.words[Rec::kBoundKind]) {
    case 1: minus = CharaStatus_LookupBoundTable1(p->status, correction); break;
    case 2: minus = CharaStatus_LookupBoundTable2(p->status, correction); break;
    default: return time;
  }
  // The reduction takes away at most about half: a time of 20 with minus 3 becomes 17, but with
  // minus 15 it stops at 10.
  return std::max(time - minus, time / 2);
}

int32_t Chara_HasBoundItemFlag(const CHARA_DATA* object, uint32_t mask) {
  // guard_rec describes a running bound only, so the bound check comes before its stage is read.
  if (!Chara_IsInBound(object)) return 0;
  return BoundStepHas(BoundStepOf(object->guard_rec), mask) ? 1 : 0;
}

int32_t Chara_BeginComboState(CHARA_DATA* object) {
  if (object == nullptr) return 0;
  // The first hit of a combo (not one that lands during a bound) raises the
  // combo flag of the gauge that its bound gain limit belongs to; the
  // limit's time starts over only when the flag was down.
  if (!Chara_IsInBound(object) && object->obj_flag_byte == 0) {
    // The gauge is the owner's when there is one, the same choice Chara_LeaveBound makes when it
    // clears these fields.
    CBtlSpGauge& gauge = (object->owner != nullptr ? object->owner : object)->sp_gauge;
    if (gauge.bound_byte == 0) gauge.bound_limit_time = 0;
    gauge.bound_byte = 1;
  }
  object->timed_mask |= kBoundComboMask;
  if (PLAYER_DATA* p = BoundFighter(object)) {
    // This is the same reset that Capture_Release does for a catching body, so the combo limit
    // starts afresh here.
    std::memset(p->pwork_2, 0, sizeof p->pwork_2);
    p->combo_limit_level = -1;
  }
  return 1;
}

int32_t Chara_RequestBoundMove(CHARA_DATA* object) {
  if (object == nullptr) return 0;
  const CHARA_STATUS_REC& pending = object->capture_rec;
  // The order of the tests sets the priority: a guard request goes to the guard move whatever its
  // pattern, and only then does a missing pattern select the capture move.
  if (pending.words[Rec::kGuardMarker] != 0) return Chara_ReserveMove(object, "Mv_Guard", kBoundMovePriority);
  if (pending.words[Rec::kPattern] < 0) return Chara_ReserveMove(object, "Mv_Bound_Capture", kBoundMovePriority);
  char name[32];
  // Vector 12 gives "Mv_Bound_0012".
  std::snprintf(name, sizeof name, "Mv_Bound_%04d", pending.words[Rec::kBoundNumber]);
  const PLAYER_DATA* p = BoundFighter(object);
  // A fighter may have its own reaction for a vector; the shared one
  // otherwise.
  const bool own = p != nullptr && p->script != nullptr && p->script->HasMember(name);
  return Chara_ReserveMove(object, own ? name : "Mv_Bound", kBoundMovePriority);
}

int32_t Chara_NextBoundStage(CHARA_DATA* object) {
  if (object == nullptr) return 0;
  CHARA_STATUS_REC& bound = object->guard_rec;
  const int32_t vector = bound.words[Rec::kBoundNumber];
  // Stages count from 0: with a count of 3, leaving stage 2 gives next = 3 and the bound is over.
  // The return value tells callers this: 1 when another stage was requested, 0 when none is left.
  const int32_t next = bound.words[Rec::kVectorCount] + 1;
  const BTLVECTORSTEP* current = BoundStepOf(bound);
  if (next >= BoundStageCount(vector)) {
    if (!BoundStepHas(current, kVecFlag_NextNoDown)) bound.words[Rec::kBoundEnd] = 1;
    return 0;
  }
  CHARA_STATUS_REC& pending = object->capture_rec;
  // Copying the whole record carries the vector, direction, flags and guard marker over; the lines
  // below replace what belongs to the stage.
  pending = bound;
  pending.words[Rec::kVectorCount] = next;
  // The table needs no null test here, since without one the stage count is 0 and the function has
  // already returned.
  const BTLVECTORSTEP* step = BtlVectorTable()->GetStep(vector, next);
  int32_t time = step != nullptr ? step->time : 0;
  if (BoundStepHas(step, kVecFlag_UseComboPoint)) time = Chara_ReduceBoundTime(pending, object, time, object->start_correct[3]);
  pending.words[Rec::kBoundTime] = time;
  pending.words[Rec::kCountMax] = time;
  pending.words[Rec::kStepFrames] = 0;
  pending.words[Rec::kDown] = BoundStepHas(step, kVecFlag_Down) ? 1 : 0;
  pending.words[Rec::kBoundKind] = step != nullptr && step->vector_type != 0 ? 2 : 1;
  if (step != nullptr) {
    const int32_t pattern = BoundStagePattern(object, *step, pending.words[Rec::kGuardMarker] != 0);
    // A stage without a pattern of its own keeps the one copied from the previous stage.
    if (pattern > 0) pending.words[Rec::kPattern] = pattern;
  }
  Chara_RequestBoundMove(object);
  // The end mark is set in advance when the requested stage is the last, for example on entering
  // stage 2 of 3, unless that stage carries the NextNoDown flag.
  if (!BoundStepHas(step, kVecFlag_NextNoDown) && next + 1 >= BoundStageCount(vector)) pending.words[Rec::kBoundEnd] = 1;
  return 1;
}

void Chara_StepBound(BtlObjectsState& objects, CHARA_DATA* object) {
  if (object == nullptr) return;
  // Nothing in this block clears the pending word, so the request is made again on each step while
  // it stays set.
  if (object->capture_rec.words[Rec::kPending] != 0) {
    Chara_BeginComboState(object);
    Chara_RequestBoundMove(object);
    Chara_ProcessLinkedObjects(objects, object, kBoundLinkStart, 0);
    if (object->work_byte_12 != 0) object->state_code = 0;
  }
  // Hit stop freezes the whole bound: neither the counters nor the stage time moves until it has
  // run out.
  if (!Chara_IsInBound(object) || object->hit_stop > 0) return;
  CHARA_STATUS_REC& bound = object->guard_rec;
  ++bound.words[Rec::kCountNow];
  ++bound.words[Rec::kStepFrames];
  ++object->state_code;
  ++object->work_short_4;
  // The counters above still run for a captured object, but its stage time stands still. A time of
  // 0 or less marks a stage that does not end by counting down.
  if (bound.words[Rec::kBoundTime] <= 0 || object->obj_flag_byte != 0) return;
  // A stage time of 3 goes to 2, 1 and 0, so the third step moves on to the next stage.
  if (--bound.words[Rec::kBoundTime] != 0) return;
  if (Chara_NextBoundStage(object) == 0) {
    // With no stage left, the current move is told to finish.
    object->move.finalize_flag = 1;
    object->move.finalize_code = 0;
  }
}

int32_t Chara_BoundOnLanding(CHARA_DATA* object) {
  if (!Chara_IsInBound(object)) return 0;
  object->vec_b = CHARA_VECTOR_SET{};
  const bool mute = BoundStepHas(BoundStepOf(object->guard_rec), kVecFlag_NoBoundMutekiPlus);
  // Kind 1 is the kind without recovery, so a bound that lands with no further stage loses it.
  if (Chara_NextBoundStage(object) == 0) object->guard_rec.words[Rec::kBoundKind] = 1;
  if (!mute) ++object->wall_count;
  return 1;
}

int32_t Chara_LeaveBound(CHARA_DATA* object) {
  // A captured object stays in its combo state; the 0 tells the caller that nothing was reset.
  if (object == nullptr || object->obj_flag_byte != 0) return 0;
  // start_correct[3] is the value the bound time reduction looks up. Back at 0 it takes nothing
  // off, so the stages of the next combo start with their full times.
  object->start_correct[2] = object->start_correct[3] = 0;
  object->work_byte_13[0] = 0;
  PLAYER_DATA* p = BoundFighter(object);
  if (p != nullptr) p->skill_pat.Clear();
  object->work_byte_11[1] = 0;
  Chara_UpdateLowLifeFlag(object, false);
  object->wall_count = 0;
  object->work_short_4 = 0;
  object->work_byte_15[0] = 0;
  // The combo is over for the gauge too: its flag and both bound-limit
  // counters go.
  CBtlSpGauge& gauge = (object->owner != nullptr ? object->owner : object)->sp_gauge;
  gauge.bound_byte = 0;
  gauge.bound_limit = gauge.bound_limit_time = 0;
  if (p != nullptr) p->armor_off = 0;
  // The whole mask goes, not just the combo mark that Chara_BeginComboState set.
  object->timed_mask = 0;
  return 1;
}

CHARA_VECTOR_SET BtlVector_GetVector(int32_t vector, int32_t step) {
  CHARA_VECTOR_SET m;
  const BTLVECTORVALUE* row = BtlVectorTable() != nullptr ? BtlVectorTable()->GetStepRow(vector, step) : nullptr;
  // The row's words are copied one for one, so the vector set needs room for at least as many
  // words as a row has.
  if (row != nullptr) std::copy(std::begin(row->words), std::end(row->words), std::begin(m.words));
  return m;
}

int32_t Chara_CorrectRecoverTime(const CHARA_DATA* object, int32_t t) {
  if (object == nullptr) return t;
  const int32_t flags = object->guard_rec.words[Rec::kFlags];
  // Two things switch the correction off: the flag in the bound record, or entry 1, which
  // Capture_Release clears for a release with its own time and the NoVecTimeHosei flag.
  if ((flags & kReactionNoRecoverCorrect) != 0 || object->work_byte_13[1] == 0) return t;
  // The floor comes from the time before the reduction. A time of 30 less 20 gives 15 rather than
  // 10, and a time of 0 comes out as 4. With the short-minimum flag on an uncaptured object the
  // floor is 4, so the first case gives 10.
  int32_t floor = t < 8 ? 4 : t / 2;
  if (object->obj_flag_byte == 0 && (flags & kReactionShortMinRecover) != 0) floor = 4;
  const PLAYER_DATA* p = BoundFighter(object);
  if (p != nullptr && p->status != nullptr && t > 0) {
    t -= StepTable_LookupDescending(p->status->tables[CHARA_STATUS::kCpVecMinusAir], object->start_correct[3]);
  }
  return std::max(t, floor);
}

int32_t Chara_ApplyStatusPattern(BtlObjectsState& objects, CHARA_DATA* object) {
  if (object == nullptr) return 1;
  const CHARA_STATUS_REC& rec = object->guard_rec;
  Chara_SetPattern(objects, object, rec.words[Rec::kPattern], 0);
  const int32_t vector = rec.words[Rec::kBoundNumber];
  const BTLVECTORSTEP* step = BoundStepOf(rec);
  CHARA_VECTOR_SET m = BtlVector_GetVector(vector, rec.words[Rec::kVectorCount]);
  const int32_t flags = rec.words[Rec::kFlags];
  // The table holds x for one direction, and direction 1 mirrors it. The reverse flag flips it
  // again, so the two together cancel: 500 becomes -500 and then 500.
  if (rec.words[Rec::kVectorDirection] == 1) {
    m.words[kMotionSpeedX] = -m.words[kMotionSpeedX];
    m.words[kMotionAccelX] = -m.words[kMotionAccelX];
  }
  if ((flags & kReactionNoKnockBackX) != 0) m.words[kMotionSpeedX] = m.words[kMotionAccelX] = m.words[kMotionLastX] = 0;
  if ((flags & kReactionReverseX) != 0) {
    m.words[kMotionSpeedX] = -m.words[kMotionSpeedX];
    m.words[kMotionAccelX] = -m.words[kMotionAccelX];
  }
  // A vector may mark the fighter for the hit checks of later attacks.
  if (PLAYER_DATA* p = BoundFighter(object)) {
    const BTLVECTORSTATUS* status = BtlVectorTable() != nullptr ? BtlVectorTable()->GetStatus(vector) : nullptr;
    // The mark is one bit of 32: a value of 35 sets bit 3, and a negative value sets none. Marks
    // from earlier vectors stay, because the bit is added with OR.
    if (status != nullptr && status->hit_flag_set >= 0) p->vec_hit_flag |= static_cast<int32_t>(1u << (status->hit_flag_set % 32));
  }
  object->vec_b = m;
  object->vector_max_x = 0;
  if (step != nullptr) {
    // A stage without an effect name gives -1 here, so nothing is spawned.
    const int32_t pattern = SharedEffectPattern(objects, step->out_effect_name.c_str());
    if (pattern >= 0) SpawnSharedPattern(objects, object, pattern);
  }
  // Only kind 2 goes on to the recovery time; other kinds keep ukemi_time as it was. guard_work2
  // is cleared on both paths.
  if (rec.words[Rec::kBoundKind] != kBoundKindRecover) {
    object->guard_work2 = 0;
    return 1;
  }
  ApplyRecoverTime(object, step);
  return 1;
}

int32_t Chara_ApplyBoundStatusRecord(BtlObjectsState& objects, CHARA_DATA* object) {
  return Chara_ApplyStatusPattern(objects, object);
}

int32_t Chara_ApplyGuardStatusRecord(BtlObjectsState& objects, CHARA_DATA* object) {
  Chara_ApplyStatusPattern(objects, object);
  // guard_state is the one difference from a hit; pattern, motion and recovery are handled the
  // same way.
  if (object != nullptr) object->guard_state = 1;
  return 1;
}

int32_t Chara_ClearBoundStatus(CHARA_DATA* object) {
  if (object == nullptr) return 1;
  // Only the playing record is cleared. A request waiting in capture_rec survives and can still
  // start a new bound.
  ClearCharaStatusRecord(&object->guard_rec);
  object->vec_b = CHARA_VECTOR_SET{};
  return 1;
}

int32_t Chara_SpawnSharedEffect(BtlObjectsState& objects, CHARA_DATA* object, const char* name) {
  if (object == nullptr) return -1;
  const int32_t pattern = SharedEffectPattern(objects, name);
  // The index is returned only when the effect was really created, so -1 covers both an unknown
  // name and a failed spawn.
  if (pattern < 0 || !SpawnSharedPattern(objects, object, pattern)) return -1;
  return pattern;
}

int32_t Chara_IsFreeOfHitStop(const CHARA_DATA* object) {
  // An object with hit_shake set counts as free even while its hit stop is running.
  return object != nullptr && (object->hit_stop == 0 || object->hit_shake != 0) ? 1 : 0;
}

}  // namespace battle
