/*
 * Puts an animation pattern and frame on an object and derives from them what the rest of a battle
 * step reads. Chara_SetPattern writes the animation state, then enters the pattern and after it
 * the frame; both entries first bring the indices into range and refresh the cached `frame`
 * pointer. Box flags, counter hit state, draw priority, motion and timers follow from that frame.
 * The queries on moving, cancelling and guarding read the same cached frame, combined with
 * override values on the object that count only while active.
 */
#include "battle/objects/chara_frame.h"

#include <algorithm>

#include "battle/objects/chara_data.h"
#include "battle/objects/chara_end.h"
#include "battle/objects/input_record.h"
#include "battle/objects/chara_motion.h"
#include "battle/objects/chara_ops.h"
#include "battle/objects/chara_timers.h"
#include "core/byte_order.h"
#include "battle/objects/objects_state.h"

namespace battle {

using namespace chardata;
using namespace core;

namespace {

constexpr int32_t kFrameEffectObjectNo = 240;
// `work_byte_6`: what changed in this step (2 the pattern, 1 only the frame).
constexpr uint8_t kEnteredPattern = 2;
constexpr uint8_t kEnteredFrame = 1;
// Linked objects of this kind end with their owner's pattern.
constexpr uint32_t kFrameLinkEndsWithPattern = 0x20;

// Draw priorities of a fighter's body sent to the front or the back, and the
// band the others are pushed into.
constexpr int16_t kFighterFront = 131, kFighterFrontOthersFloor = 101, kFighterFrontOthersBand = 109;
constexpr int16_t kFighterBack = 98, kFighterBackOthersCeiling = 128, kFighterBackOthersBand = 120;
constexpr int16_t kFighterPrioStep = 7;

const Mrv6StateBlock* Attr(const CHARA_DATA* o) {
  return o != nullptr && o->frame != nullptr ? o->frame->state : nullptr;
}

// Expects a non-null object. A missing list, an index out of range and an empty list entry all
// give null.
const Mrv6Pattern* PatternRecord(const CHARA_DATA* o) {
  const Mrv6DataList* list = o->anim.patterns;
  if (list == nullptr || o->anim.pattern < 0) return nullptr;
  const auto p = static_cast<size_t>(o->anim.pattern);
  return p < list->patterns.size() ? list->patterns[p] : nullptr;
}

uint32_t NextPatternSerial(BtlObjectsState& objects) { return ++objects.PatternSerial; }

// The hit state code and the cancel kind it allows: 0 no hit, 1 hit, 2
// guarded (hit status bit 0x02).
bool CancelKindMatches(int32_t kind, int32_t h) {
  // Kind 1 takes a hit or a guarded hit, kind 2 needs no contact at all, and kind 3 takes a
  // guarded hit only. Every other kind, 0 included, refuses.
  switch (kind) {
    case 1: return h != 0;
    case 2: return true;
    case 3: return h == 2;
    default: return false;
  }
}

}  // namespace

int32_t PatternSerial_Save(BtlObjectsState& objects, uint8_t* block) {
  PutBe32(block, objects.PatternSerial);
  return 4;
}

// Reads the same four big-endian bytes that PatternSerial_Save writes, so patterns entered after a
// load continue the numbering from the saved point.
int32_t PatternSerial_Load(BtlObjectsState& objects, const uint8_t* block) {
  objects.PatternSerial = GetBe32(block);
  return 4;
}

// -1 leaves the pattern or the frame as it is. A new pattern starts at frame 0 unless a frame is
// given too. With both at -1 only the time counters restart, and the loop count if the frame has
// one; nothing is entered.
void Chara_SetPattern(BtlObjectsState& objects, CHARA_DATA* object, int32_t pattern, int32_t frame) {
  if (object == nullptr) return;
  CMrv6AnimState& a = object->anim;
  if (pattern != -1) {
    a.pattern = pattern;
    a.patternRequest = a.frameRequest = -1;
    a.frame = 0;
  }
  if (frame != -1) {
    a.frame = frame;
    a.frameRequest = -1;
  }
  a.elapsed = a.ticks = 0;
  if (const Mrv6Frame* f = a.GetFrame(-1, -1); f != nullptr && f->image.loop_count != 0)
    a.loopsLeft = f->image.loop_count;
  // The pattern is entered first: it clears `counter_hit`, which the frame may then set, and marks
  // `work_byte_6` as a pattern change, which Chara_EnterFrame leaves standing.
  if (pattern != -1) Chara_EnterPattern(objects, object);
  if (pattern != -1 || frame != -1) Chara_EnterFrame(objects, object);
}

int32_t Chara_SetPatternStart(BtlObjectsState& objects, CHARA_DATA* object, int32_t pattern) {
  Chara_SetPattern(objects, object, pattern, 0);
  return 1;
}

int32_t Chara_GetCurrentPattern(const CHARA_DATA* object) { return object != nullptr ? object->anim.pattern : 0; }

void Chara_EnterPattern(BtlObjectsState& objects, CHARA_DATA* object) {
  if (object == nullptr) return;
  Chara_ValidateAnimFrame(object);
  // Every entry draws a new number, so entering the same pattern twice still gives two different
  // stamps.
  object->anim.stamp = static_cast<int32_t>(NextPatternSerial(objects));
  object->work_byte_6 = kEnteredPattern;
  object->counter_hit = 0;
  Chara_RefreshFrameFlags(object);
  object->work_byte_17 = 0;
  Chara_ClearTimersByMask(object, kTimedEndPatternChange);
  // Runs after the refresh above, so the attribute that keeps linked objects is read from the new
  // pattern's frame, not the one just left. With a second mask of 0, process flags alone end no
  // follower.
  Chara_ProcessLinkedObjects(objects, object, kFrameLinkEndsWithPattern, 0);
}

void Chara_EnterFrame(BtlObjectsState& objects, CHARA_DATA* object) {
  if (object == nullptr) return;
  Chara_ValidateAnimFrame(object);
  Chara_RefreshFrameFlags(object);
  if (object->work_byte_6 != kEnteredPattern) object->work_byte_6 = kEnteredFrame;
  // A value of 0 means the frame has no say, and the priority set earlier stays.
  if (object->frame != nullptr && object->frame->image.afpr != 0)
    Chara_SetDrawPriority(objects, object->frame->image.afpr, object, 0);
  if (const Mrv6StateBlock* s = Attr(object)) {
    if (s->asaa != 0) {
      Chara_SetAttackActive(objects, object, s->asaa);
      // With the status back at 0, Chara_CheckCancel treats the new attack as not having hit yet.
      // The keep attribute carries the earlier contact over.
      if ((s->asf0 & kFrameAttrKeepHitStatus) == 0) object->hit_status = 0;
    }
    Chara_UpdateCounterHitFlag(object);
  }
  Chara_ClearTimersByMask(object, kTimedEndNewFrame);
  Chara_SetFrameMotion(object);
}

void Chara_ValidateAnimFrame(CHARA_DATA* object) {
  if (object == nullptr) return;
  CMrv6AnimState& a = object->anim;
  const Mrv6Pattern* p = PatternRecord(object);
  if (p != nullptr && !p->frames.empty()) {
    // A pattern of 5 frames accepts 0 to 4; frame 5 or -1 starts over at 0 while the pattern is
    // kept.
    if (a.frame < 0 || static_cast<size_t>(a.frame) >= p->frames.size()) {
      a.frame = 0;
      a.frameRequest = -1;
    }
    return;
  }
  // The pattern is missing or has no frames. Pattern 0 is not checked in turn, so a null frame is
  // still possible afterwards, and Chara_RefreshFrameFlags allows for it.
  a.pattern = 0;
  a.patternRequest = a.frameRequest = -1;
  a.frame = 0;
}

int32_t Chara_RefreshFrameFlags(CHARA_DATA* object) {
  if (object == nullptr) return 0;
  // Cleared before any early return, so an object without patterns or without a frame has neither
  // box flag on.
  object->atk_rect_on = object->kurai_rect_on = 0;
  if (object->anim.patterns == nullptr) return 0;
  object->work_word_4 = PatternRecord(object);
  object->frame = object->anim.GetFrame(-1, -1);
  object->work_word_5 = object->frame != nullptr ? object->frame->attack : nullptr;
  if (object->frame == nullptr) return 0;
  object->atk_rect_on = object->frame->attack != nullptr && !object->frame->attack_rects.empty() ? 1 : 0;
  // Hurt boxes are box list entries 1 to 8.
  const auto& rects = object->frame->body_rects;
  for (size_t i = 0; i < rects.size() && i < 8; ++i) {
    if (rects[i] != nullptr) object->kurai_rect_on = 1;
  }
  return object->kurai_rect_on;
}

bool Chara_HasFlagInSetA(const CHARA_DATA* object) {
  if (object == nullptr || object->frame == nullptr || object->frame->attack == nullptr) return false;
  const Mrv6Frame& f = *object->frame;
  const size_t n = std::min<size_t>(f.attack_rect_count, f.attack_rects.size());
  for (size_t i = 0; i < n; ++i) {
    if (f.attack_rects[i] != nullptr) return true;
  }
  return false;
}

bool Chara_HasFlagInSetB(const CHARA_DATA* object) {
  if (object == nullptr || object->frame == nullptr) return false;
  const Mrv6Frame& f = *object->frame;
  // The smaller of the stored count and the real list size keeps the loop inside the list. Unlike
  // `kurai_rect_on`, this is not limited to the first eight boxes.
  const size_t n = std::min<size_t>(f.body_count, f.body_rects.size());
  for (size_t i = 0; i < n; ++i) {
    if (f.body_rects[i] != nullptr) return true;
  }
  return false;
}

// Only the cached pointers and box flags are derived again; no frame is entered, so serial, timers
// and motion stay untouched.
void Btl_RefreshPlayerFrameData(BtlObjectsState& objects) {
  for (PLAYER_DATA& p : objects.PlayerData) {
    if (p.exist != 0) Chara_RefreshFrameFlags(&p);
  }
}

int32_t Chara_UpdateCounterHitFlag(CHARA_DATA* object) {
  const Mrv6StateBlock* s = Attr(object);
  if (s == nullptr) return 0;
  // An active override wins over the frame. Otherwise 1 and 2 are copied, 3 clears the state, and
  // any other value leaves what an earlier frame of the pattern set.
  if (object->counter_hit_flag.IsActive()) {
    object->counter_hit = static_cast<uint8_t>(object->counter_hit_flag.value);
  } else if (s->asct == 1 || s->asct == 2) {
    object->counter_hit = s->asct;
  } else if (s->asct == 3) {
    object->counter_hit = 0;
  }
  return 1;
}

void Chara_AfterFrame(CHARA_DATA* object) {
  const Mrv6StateBlock* s = Attr(object);
  if (s == nullptr) return;
  const int32_t posture = object->as_pos_status.IsActive() ? object->as_pos_status.value : s->posture;
  // Being free to act closes the running sequence: hit, attack and capture state go back to their
  // starting values.
  if (Chara_IsMoveAble(object)) {
    object->work_byte_13[0] = object->work_byte_13[4] = 0;
    object->wall_count = object->capture_count = object->hit_limit_cancel = 0;
    object->state_code = 0;
    object->work_short_4 = object->work_short_3 = 0;
    object->blast_ng = 0;
    object->start_correct[2] = object->start_correct[3] = 0;
    object->hit_status = object->hit_status_last = 0;
    object->attack_active = object->attack_active2 = object->attack_active3 = 0;
    object->work_byte_11[0] = 0;
    object->work_byte_7 = 0;
    object->work_byte_15[0] = 0;
    object->recover_mv_flags = 0;
    // The fields below exist only in PLAYER_DATA, so the cast depends on this test.
    if (object->object_no == 0 && object->GetObjectKind() == 1) {
      auto* p = static_cast<PLAYER_DATA*>(object);
      std::fill(std::begin(p->pwork_2), std::end(p->pwork_2), 0);
      p->combo_limit_level = -1;
      p->vec_hit_flag = 0;
      p->cancel_shield_timing = 0;
      Chara_UpdateLowLifeFlag(object, false);
    }
  }
  if (posture == _Status_Air) {
    // A stick held down (or let go) in the air allows the air jump.
    if ((InputRecord_Word(object->input_a, 0) >> 24) <= 3) object->work_byte_19[19] = 1;
    // Goes up by one with each call in the air and returns to 0 on the ground.
    ++object->dash_state;
  } else if (posture == _Status_Stand || posture == _Status_Crouch) {
    // Clears entries 0 to 17; together with the next line, entry 18 is the only one of the first
    // twenty left alone.
    std::fill(object->work_byte_19, object->work_byte_19 + 18, 0);
    object->work_byte_19[19] = 0;
    object->dash_state = 0;
  }
}

bool Chara_IsMoveAble(const CHARA_DATA* object) {
  if (object == nullptr || object->frame == nullptr) return false;
  // The first active override decides alone: a `moveable` of 0 forbids acting even if
  // `moveable_ex` or the frame would allow it. No override helps an object that has no frame.
  if (object->moveable.IsActive()) return object->moveable.value != 0;
  if (object->moveable_ex.IsActive()) return object->moveable_ex.value != 0;
  const Mrv6StateBlock* s = object->frame->state;
  return s != nullptr && s->asmv != 0;
}

// 255 means free to act and comes back whatever the mask, even 0. Otherwise 1 says that at least
// one kind asked for in the mask allows the cancel.
int32_t Chara_CheckCancel(const CHARA_DATA* object, int32_t mask) {
  if (Chara_IsMoveAble(object)) return 255;
  const Mrv6StateBlock* s = Attr(object);
  if (s == nullptr || mask == 0) return 0;
  // Status 0x01 gives 1 (hit), 0x03 gives 2 (guarded), because bit 0x02 is tested first.
  const int32_t h = object->hit_status == 0 ? 0 : (object->hit_status & 0x02) != 0 ? 2 : 1;
  const bool as_status = object->as_status.IsActive();
  const bool as_flags = object->as_flags.IsActive();
  if ((mask & 0x1) != 0) {
    const int32_t low = object->as_status.value & 0xFF;
    // The low byte overrides the frame's `ascn` and the next byte its `ascs`, with 0xFF meaning no
    // override. A status of 0xFF01 thus sets kind 1 here and leaves the second kind to the frame.
    const int32_t kind = as_status && low != 0xFF ? low : s->ascn;
    if (CancelKindMatches(kind, h)) return 1;
  }
  if ((mask & 0x2) != 0) {
    const int32_t word = object->as_status.value & 0xFFFF;
    const int32_t kind = as_status && word < 0xFF00 ? word >> 8 : s->ascs;
    if (CancelKindMatches(kind, h)) return 1;
  }
  // Here the override can only add permission: a clear bit does not take away what the frame
  // grants.
  if ((mask & 0x4) != 0 && ((as_flags && (object->as_flags.value & 0x01) != 0) || (s->asf0 & kFrameAttrCancelA) != 0))
    return 1;
  if ((mask & 0x8) != 0 && ((as_flags && (object->as_flags.value & 0x02) != 0) || (s->asf0 & kFrameAttrCancelB) != 0))
    return 1;
  return 0;
}

int32_t Chara_GetGuardBits(const CHARA_DATA* object) {
  if (object == nullptr || object->frame == nullptr) return 0;
  // An active override replaces the frame's guard bits completely. Its bits 0x10 to 0x40 move up
  // four places, so 0x30 gives 0x300.
  if (object->as_flags.IsActive()) {
    const int32_t v = object->as_flags.value;
    return ((v & 0x10) != 0 ? 0x100 : 0) | ((v & 0x20) != 0 ? 0x200 : 0) | ((v & 0x40) != 0 ? 0x400 : 0);
  }
  return Chara_FrameAttrFlags(object) & kFrameAttrGuardBits;
}

int32_t Chara_ResolveSideFlag(const CHARA_DATA* object, int32_t a) {
  if (object == nullptr || object->frame == nullptr) return 0;
  // While the override is active its bit 0x04 alone decides, so a clear bit also cancels an
  // inversion asked for by the frame.
  const bool invert = object->as_flags.IsActive()
                          ? (object->as_flags.value & 0x04) != 0
                          : (static_cast<uint32_t>(Chara_FrameAttrFlags(object)) & kFrameAttrInvertMoveable) != 0;
  return invert ? (a == 0 ? 1 : 0) : a;
}

bool Chara_CannotAct(const CHARA_DATA* object) { return !Chara_IsMoveAble(object); }

void Chara_SetDrawPriority(BtlObjectsState& objects, int32_t kind, CHARA_DATA* object, int32_t add) {
  if (object == nullptr) return;
  object->work_short_2 = static_cast<uint16_t>(kind);
  if (object->object_no == 0) {
    if (kind != 1 && kind != 2) return;
    for (PLAYER_DATA& p : objects.PlayerData) {
      if (&p == object || p.exist == 0) continue;
      // Others at or above this fighter step down by 7, but not below 101: 131 becomes 124, 105
      // becomes 101. The back case mirrors this with a ceiling of 128. The comparison needs this
      // fighter's old priority, so its own is written after the loop.
      if (kind == 1 && p.sp_prio >= object->sp_prio) {
        p.sp_prio = p.sp_prio < kFighterFrontOthersBand ? kFighterFrontOthersFloor
                                                         : static_cast<int16_t>(p.sp_prio - kFighterPrioStep);
      } else if (kind == 2 && p.sp_prio <= object->sp_prio) {
        p.sp_prio = p.sp_prio > kFighterBackOthersBand ? kFighterBackOthersCeiling
                                                        : static_cast<int16_t>(p.sp_prio + kFighterPrioStep);
      }
    }
    object->sp_prio = kind == 1 ? kFighterFront : kFighterBack;
    return;
  }
  // Other objects below number 240 only have the kind recorded above.
  if (object->object_no < kFrameEffectObjectNo || kind < 1 || kind > 28) return;
  int32_t prio = object->sp_prio;
  // Kinds 3 to 12 run down from 146 to 137, just under kind 1; kinds 13 to 22 run up from 83 to
  // 92, just over kind 2.
  if (kind == 1) prio = 147;
  else if (kind == 2) prio = 82;
  else if (kind <= 12) prio = 149 - kind;
  else if (kind <= 22) prio = kind + 70;
  else if (kind == 23 || kind == 24) {
    // Taken from the parent's priority at this moment; without a parent the object keeps its own.
    if (object->parent != nullptr) prio = object->parent->sp_prio + (kind == 23 ? 1 : -1);
  } else if (kind == 25) prio = 15;
  else if (kind == 26) prio = 148;
  else if (kind == 27) prio = 460;
  else prio = 74;
  if (add != 0) prio = std::max(0, prio + add);
  object->sp_prio = static_cast<int16_t>(prio);
}

// No frame or no state block reads as no attributes set, so callers can test bits without checking
// first.
int32_t Chara_FrameAttrFlags(const CHARA_DATA* object) {
  const Mrv6StateBlock* s = Attr(object);
  return s != nullptr ? s->asf0 : 0;
}

}  // namespace battle
