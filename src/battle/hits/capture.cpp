/*
 * Ends captures and writes the knock-back requests that follow them. Capture_Release clears the
 * links and resets the victim's recovery state, then Hit_ApplyVector fills capture_rec, which
 * Chara_StepBound later picks up. The watch looks for captures that nothing keeps up, counts them
 * on the fighter's body, and past a limit runs both steps on the two objects involved. Inside a
 * release the resets come first, because the flags then take single permissions away again.
 */
#include "battle/hits/capture.h"

#include <cstring>

#include "battle/hits/chara_bound.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/update_list.h"
#include "battle/data/vector_table.h"
#include "battle/hits/hits_state.h"

namespace battle {

namespace {

using Rec = CHARA_STATUS_REC;

constexpr int32_t kCaptureEffectNo = 240;

// This test also guards the casts to PLAYER_DATA below: only an object that passes it is treated
// as one.
bool IsCaptureBody(const CHARA_DATA* o) { return o->object_no == 0 && o->GetObjectKind() == 1; }

// The watch's counter lives in a fighter word the state image carries.
int32_t* CaptureStaleCounter(CHARA_DATA* o) { return IsCaptureBody(o) ? &static_cast<PLAYER_DATA*>(o)->pwork_6 : nullptr; }

// What the body holds captured: its owner's capture, else its own.
CHARA_DATA* CaptureHeldBy(const CHARA_DATA* o) { return o->owner != nullptr ? o->owner->capture_chara : o->capture_chara; }

// The capture has gone stale: the body is captured but every body holding
// it can act again and no effect holds it, or the body still holds an
// effect or a free body that can act.
bool CaptureIsStale(const BtlObjectsState& objects, const CHARA_DATA* body) {
  // First case: this body is the captured one. One live holder is enough to keep the capture,
  // either an object numbered 240 or higher or a body that cannot move yet.
  if (body->obj_flag_byte != 0) {
    bool held = false;
    const BtlUpdateList& list = objects.BtlUpdateList;
    for (int32_t i = 0; i < list.count && !held; ++i) {
      const BtlUpdateEntry& e = list.entries[i];
      if (!UpdateList_IsLive(objects, e) || e.object->capture_chara != body) continue;
      if (e.object->object_no >= kCaptureEffectNo) held = true;
      if (IsCaptureBody(e.object) && !e.object->IsMoveAble()) held = true;
    }
    if (!held) return true;
  }
  // Second case: this body is the holder. An existing captured object is stale if it is numbered
  // 240 or higher, or if it is a body that is no longer marked captured and can move.
  const CHARA_DATA* captured = CaptureHeldBy(body);
  if (captured == nullptr || captured->IsExist() == 0) return false;
  if (captured->object_no >= kCaptureEffectNo) return true;
  return IsCaptureBody(captured) && captured->obj_flag_byte == 0 && captured->IsMoveAble();
}

}  // namespace

void Capture_Release(const ReactionParams& params, CHARA_DATA* catcher, CHARA_DATA* victim) {
  if (catcher != nullptr) {
    catcher->capture_chara = nullptr;
    if (catcher->owner != nullptr) catcher->owner->capture_chara = nullptr;
    catcher->capture_flag = 0;
  }
  if (victim == nullptr) return;
  victim->ukemi_time = -1;
  victim->obj_flag_byte = 0;
  victim->throw_box_x = victim->throw_box_y = 0;
  // Entries 1 to 4 are switched on here and switched off one by one below, so this loop must stay
  // ahead of the flag tests. Entry 0 is left as it is.
  for (int i = 1; i <= 4; ++i) victim->work_byte_13[i] = 1;
  victim->recover_timing = 0;
  victim->hit_stop = 0;
  victim->grv_limit2 = 0;
  victim->state_code = 0;
  victim->blast_ng = 0;
  victim->hit_status = victim->hit_status_last = 0;
  victim->rot_cx = victim->rot_cy = victim->angle = 0;
  if (catcher != nullptr && IsCaptureBody(catcher)) {
    auto* p = static_cast<PLAYER_DATA*>(catcher);
    std::memset(p->pwork_2, 0, sizeof p->pwork_2);
    p->combo_limit_level = -1;
  }
  if ((params.flags & kThrowRelease_NoWallRecover) != 0) victim->work_byte_13[4] = 0;
  if ((params.flags & kThrowRelease_NoGroundRecover) != 0) victim->work_byte_13[3] = 0;
  if ((params.flags & kThrowRelease_NoAttackHit) != 0) victim->wall_count = 10;
  if ((params.flags & kThrowRelease_NoBurst) != 0) victim->blast_ng = 1;
  // A time of -1 keeps the ukemi_time of -1 set above, 0 clears entry 2, and 25 stores 25. The
  // NoVecTimeHosei flag has an effect on the victim only when a time of 0 or more is given.
  if (params.time >= 0) {
    if ((params.flags & kThrowRelease_NoVecTimeHosei) != 0) victim->work_byte_13[1] = 0;
    if (params.time != 0) {
      victim->ukemi_time = static_cast<int16_t>(params.time);
    } else {
      victim->work_byte_13[2] = 0;
    }
  }
  // ApplyRecoverTime uses this value as a lower bound for ukemi_time; with no catcher or no active
  // limit it is 0.
  const CHARA_TIMED_FLAG* limit = catcher != nullptr ? &catcher->force_ukemi_time_limit : nullptr;
  victim->work_short_5 = static_cast<int16_t>(limit != nullptr && limit->IsActive() ? limit->value : 0);
}

int32_t Hit_ApplyVector(const ReactionParams& params, CHARA_DATA* target) {
  if (target == nullptr || BtlVectorTable() == nullptr) return 1;
  const BTLVECTORSTEP* step = BtlVectorTable()->GetStep(params.vector, params.index);
  if (step == nullptr) return 1;
  Rec& r = target->capture_rec;
  // The pattern and guard marker words are not touched here, so the caller has to fill them for
  // the request to lead to the right move.
  r.words[Rec::kPending] = 1;
  // The kind has to be written before the time is reduced, because Chara_ReduceBoundTime picks its
  // table by this word.
  r.words[Rec::kBoundKind] = step->vector_type != 0 ? 2 : 1;
  int32_t time = step->time;
  if ((params.flags & kThrowRelease_NoVecTimeHosei) == 0) time = Chara_ReduceBoundTime(r, target, time, target->start_correct[3]);
  // Only four flags pass into the record; for example, 0x4003 is stored as 0x3.
  int32_t flags = static_cast<int32_t>(params.flags & 0x1u) + static_cast<int32_t>(params.flags & 0x2u);
  if ((params.flags & kThrowRelease_NoVecTimeHosei) != 0) flags += static_cast<int32_t>(kThrowRelease_NoVecTimeHosei);
  if ((params.flags & kReaction_ShortMinRecover) != 0) flags += static_cast<int32_t>(kReaction_ShortMinRecover);
  r.words[Rec::kFlags] = flags;
  r.words[Rec::kDown] = (step->flags & kVecFlag_Down) != 0 ? 1 : 0;
  r.words[Rec::kBoundTime] = r.words[Rec::kCountMax] = time;
  r.words[Rec::kBoundNumber] = params.vector;
  r.words[Rec::kVectorCount] = params.index;
  r.words[Rec::kVectorDirection] = params.facing;
  target->muteki_dage = target->muteki_nage = target->muteki_dageX = target->muteki_nageX = 0;
  // The two landing flags after the facing bytes.
  target->work_byte_17 = target->work_byte_18 = 0;
  return 1;
}

int32_t Hit_ApplyVectorFacingAway(ReactionParams params, CHARA_DATA* target) {
  if (target == nullptr) return 1;
  // params is a copy, so changing the facing does not reach the caller's request.
  params.facing = target->muki == 0 ? 1 : 0;
  return Hit_ApplyVector(params, target);
}

void Chara_ForceCaptureRelease(CHARA_DATA* object) {
  if (object == nullptr) return;
  ReactionParams params;
  params.vector = kStaleCaptureVector;
  Capture_Release(params, nullptr, object);
  Hit_ApplyVectorFacingAway(params, object);
  Rec& pending = object->capture_rec;
  const BTLVECTORSTEP* first = BtlVectorTable() != nullptr ? BtlVectorTable()->GetStep(kStaleCaptureVector, 0) : nullptr;
  if (first != nullptr) {
    // If neither index nor name gives a pattern, the word becomes -1, and Chara_RequestBoundMove
    // then chooses "Mv_Bound_Capture".
    pending.words[Rec::kPattern] =
        first->hit_pattern > 0 ? first->hit_pattern : object->FindPatternIndex(first->hit_pattern_name.c_str(), -1);
  }
  // A leftover guard marker would make Chara_RequestBoundMove reserve the guard move instead.
  pending.words[Rec::kGuardMarker] = 0;
  pending.words[Rec::kPending] = 1;
  // Folding the offsets in keeps the object at the same world point while they return to 0.
  // Positive y lies below the ground, hence the clamp.
  object->pos_x += object->ofs_x;
  object->pos_y += object->ofs_y;
  object->ofs_x = object->ofs_y = 0;
  if (object->pos_y > 0) object->pos_y = 0;
}

void Chara_WatchStaleCapture(const BtlObjectsState& objects, CHARA_DATA* object) {
  int32_t* counter = object != nullptr ? CaptureStaleCounter(object) : nullptr;
  if (counter == nullptr) return;
  if (!CaptureIsStale(objects, object)) {
    // A watch that finds nothing stale takes off only 1 against a rise of 10, so short
    // interruptions barely delay the release.
    if (*counter > 0) --*counter;
    return;
  }
  *counter += kStaleCaptureRise;
  // Sixty stale watches in a row reach 600, which is not above the limit; the next one gives 610
  // and releases.
  if (*counter <= kStaleCaptureLimit) return;
  Chara_ForceCaptureRelease(object);
  // The release above passes no catcher, so it leaves the body's own capture links alone. They
  // must be read here, before the next lines clear them, or the captured object would be lost.
  CHARA_DATA* captured = CaptureHeldBy(object);
  object->capture_chara = nullptr;
  if (object->owner != nullptr) object->owner->capture_chara = nullptr;
  object->capture_flag = 0;
  if (captured != nullptr) Chara_ForceCaptureRelease(captured);
  *counter = 0;
}

int32_t Chara_GetStaleCaptureCount(const CHARA_DATA* object) {
  return object != nullptr && IsCaptureBody(object) ? static_cast<const PLAYER_DATA*>(object)->pwork_6 : 0;
}

}  // namespace battle
