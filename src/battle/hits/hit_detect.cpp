/*
 * Finds which attacks touch which battle objects and records the contacts without applying them.
 * Btl_MakeSpPrioList gives the target order; the strike pass and the catch pass each take one
 * attacker, place its attack boxes in the world and put the targets through the state filters
 * before testing boxes. A contact goes into the target's received list, while a hit-check match
 * only sets a flag on the target. A landed catch also marks the attacker in fields that the
 * filters read, so the order in which attackers are run matters. The box queries at the end share
 * the geometry but record nothing.
 */
#include "battle/hits/hit_detect.h"

#include <algorithm>

#include "battle/base/attack_data.h"
#include "battle/records/battle_info.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "battle/hits/guard_check.h"
#include "battle/hits/hit_gauge.h"
#include "battle/objects/update_list.h"
#include "battle/objects/update_walk.h"
#include "battle/hits/hits_state.h"

namespace battle {

using namespace chardata;

namespace {

constexpr int32_t kDetUnit = 128;  // world units per pixel
constexpr uint32_t kExistNoBody = 0x100;
constexpr uint32_t kExistNoHurt = 0x200;
constexpr uint32_t kExistNoAttack = 0x400;
constexpr int32_t kDetMaxReceived = 8;
constexpr uint32_t kHitCheckReverse = 0x40000000;
constexpr uint8_t kUpdateEntryOff = 0x4;

// No object, no frame and no attack block all give null, so callers need a single check.
const Mrv6AttackBlock* DetAttackOf(const CHARA_DATA* o) {
  return o != nullptr && o->frame != nullptr ? o->frame->attack : nullptr;
}

bool DetIsBound(const CHARA_DATA* o) { return o->guard_rec.words[CHARA_STATUS_REC::kBoundKind] != 0; }
// The end word counts only while the bound kind is set, so a leftover end value outside a reaction
// does not read as down.
bool DetIsDown(const CHARA_DATA* o) { return DetIsBound(o) && o->guard_rec.words[CHARA_STATUS_REC::kBoundEnd] != 0; }

uint8_t& DetCatchMark(CHARA_DATA* o) { return o->work_byte_14[0]; }

// Called once per pass that recorded a contact, not once per target touched.
void DetCountLandedHit(CHARA_DATA* o) { o->start_correct[4] = static_cast<int16_t>(o->start_correct[4] + 1); }

// The attacker must have a frame with an attack block; both passes check that before calling. A
// full list returns false with nothing written, so the caller must not count that contact as
// landed.
bool DetAppendReceived(CHARA_DATA* target, CHARA_DATA* attacker, const HitRect& contact) {
  if (target->hit_rect_count >= kDetMaxReceived) return false;
  CHARA_HIT_RECT& r = target->hit_rects[target->hit_rect_count++];
  r.attacker = attacker;
  r.attack_data = attacker->frame->attack;
  // Copied by value as well, so the entry keeps the attack as it was at contact even after the
  // attacker has moved on to another frame.
  r.attack_copy = *attacker->frame->attack;
  r.left = contact.left;
  r.top = contact.top;
  r.right = contact.right;
  r.bottom = contact.bottom;
  return true;
}

// Both passes refuse such a target, so a wall count of 3 closes it to new contacts unless
// hit_limit_cancel is set.
bool DetWallCountStops(const CHARA_DATA* t) { return t->wall_count >= 3 && t->hit_limit_cancel == 0; }

// Limits catches to the fighter now active on its side. The side is tested before the lookup, so
// only sides 0 and 1 are ever asked for.
bool DetIsSideActiveFighter(const BtlObjectsState& objects, const CHARA_DATA* t) {
  return t->object_no == 0 && t->side < 2 && Btl_GetActiveFighter(objects, t->side) == t;
}

}  // namespace

HitRect Chara_ToWorldRect(const CHARA_DATA* object, const Mrv6HitRect& box) {
  const int32_t ox = object->pos_x + object->ofs_x;
  const int32_t oy = object->pos_y + object->ofs_y;
  const int32_t sx = object->muki != 0 ? -1 : 1;
  HitRect r;
  r.left = ox + sx * box.left * kDetUnit;
  r.right = ox + sx * box.right * kDetUnit;
  r.top = oy + box.top * kDetUnit;
  r.bottom = oy + box.bottom * kDetUnit;
  // Mirroring reverses the x edges, and the overlap tests rely on left <= right. With the origin
  // at 12800 and a box from 10 to 30, facing left gives 11520 and 8960, which the swap turns into
  // 8960..11520.
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  if (r.left > r.right) std::swap(r.left, r.right);
  r.bits = box.flag;
  return r;
}

bool Rect_Intersect(const HitRect& a, const HitRect& b, HitRect* out) {
  // On one axis, 0..10 and 10..20 do not touch, while 0..10 and 6..20 give the contact 6..10.
  // `out` is written only on an overlap and may be null when the answer alone is needed.
  if (!(a.top < b.bottom && a.right > b.left && a.bottom > b.top && a.left < b.right)) return false;
  if (out != nullptr) {
    out->left = std::max(a.left, b.left);
    out->right = std::min(a.right, b.right);
    out->top = std::max(a.top, b.top);
    out->bottom = std::min(a.bottom, b.bottom);
    out->bits = 0;
  }
  return true;
}

int32_t Chara_BuildAttackRects(const CHARA_DATA* object, std::vector<HitRect>* rects) {
  rects->clear();
  if (object->frame == nullptr) return 0;
  const Mrv6Frame& f = *object->frame;
  // The stored count and the vector's size both limit the loop, so a count larger than the vector
  // cannot index past its end.
  const size_t n = std::min<size_t>(f.attack_rect_count, f.attack_rects.size());
  for (size_t i = 0; i < n; ++i) {
    if (f.attack_rects[i] != nullptr) rects->push_back(Chara_ToWorldRect(object, *f.attack_rects[i]));
  }
  return static_cast<int32_t>(rects->size());
}

int32_t Chara_TestHurtBoxes(const std::vector<HitRect>& rects, const CHARA_DATA* target, int32_t first,
                            int32_t count, HitRect* out) {
  if (target->frame == nullptr) return 0;
  const Mrv6Frame& f = *target->frame;
  const int32_t slots = std::min<int32_t>(f.body_count, static_cast<int32_t>(f.body_rects.size()));
  // Slots outside the frame's range are skipped, so callers can ask for slots 1 to 8 whatever the
  // frame holds. The lowest touching slot supplies the contact.
  for (int32_t s = first; s < first + count; ++s) {
    if (s < 0 || s >= slots || !IsNonEmptyRect16(f.body_rects[static_cast<size_t>(s)])) continue;
    const HitRect h = Chara_ToWorldRect(target, *f.body_rects[static_cast<size_t>(s)]);
    for (const HitRect& a : rects) {
      // A shared bit rules out this pair only: 0x3 against 0x2 is skipped, but another attack box
      // may still touch the same slot.
      if ((a.bits & h.bits) != 0) continue;
      if (Rect_Intersect(a, h, out)) return 1;
    }
  }
  return 0;
}

int32_t Chara_TestOriginPoint(const std::vector<HitRect>& rects, const CHARA_DATA* target, HitRect* out) {
  const int32_t x = target->pos_x + target->ofs_x;
  const int32_t y = target->pos_y + target->ofs_y;
  for (const HitRect& a : rects) {
    if (a.left < x && x < a.right && a.top < y && y < a.bottom) {
      // The contact is a single point, so left equals right and top equals bottom.
      if (out != nullptr) *out = HitRect{x, y, x, y, 0};
      return 1;
    }
  }
  return 0;
}

// Without frame state the answer is full invulnerability, so an object that has no frame data
// cannot be hit. Among the asys values 3 closes strikes, 4 closes throws in the function below,
// and 5 closes both.
int32_t Chara_GetMutekiDage(const CHARA_DATA* object) {
  if (object->frame == nullptr || object->frame->state == nullptr) return 10;
  const uint8_t v = object->frame->state->asys;
  if (v == 3 || v == 5 || object->muteki_dageX != 0) return 10;
  return object->muteki_dage != 0 ? 1 : 0;
}

// The grade matters more here than for strikes: a catch with kCatchSoftInvul gets past 1 but not
// past 10, while a strike is stopped by either.
int32_t Chara_GetMutekiNage(const CHARA_DATA* object) {
  if (object->frame == nullptr || object->frame->state == nullptr) return 10;
  const uint8_t v = object->frame->state->asys;
  if (v == 4 || v == 5 || object->muteki_nageX != 0) return 10;
  return object->muteki_nage != 0 ? 1 : 0;
}

// A super-armored object with a nonzero grv_limit2 is not held, so its attack keeps testing boxes
// while its hit stop runs.
bool Chara_IsHeldByHitStop(const CHARA_DATA* object) {
  return object->hit_stop != 0 && !(Chara_IsSuperArmor(object) && object->grv_limit2 != 0);
}

uint32_t Chara_GetInvincibleAttackFlag(const CHARA_DATA* object, int32_t kind) {
  const uint32_t frame = object->frame != nullptr && object->frame->state != nullptr
                             ? static_cast<uint32_t>(object->frame->state->asat) : 0u;
  const bool on = object->inv_atk_flag.IsActive();
  if (kind == 1) return frame;
  if (kind == 2) return on ? static_cast<uint8_t>(object->inv_atk_flag.value) : 0u;
  // A running override replaces the frame's bits outright, so an override of 0 switches them off.
  // Only its low byte counts: 0x102 gives 0x02.
  return on ? static_cast<uint8_t>(object->inv_atk_flag.value) : frame;
}

uint32_t Chara_GetInvincibleDefenseFlag(const CHARA_DATA* object, int32_t kind) {
  const uint32_t frame = object->frame != nullptr && object->frame->state != nullptr
                             ? static_cast<uint32_t>(object->frame->state->asde) : 0u;
  const bool on = object->inv_def_flag.IsActive();
  if (kind == 1) return frame;
  if (kind == 2) return on ? static_cast<uint8_t>(object->inv_def_flag.value) : 0u;
  return on ? static_cast<uint8_t>(object->inv_def_flag.value) : frame;
}

uint32_t Chara_GetHitCheckMatch(const CHARA_DATA* attacker, const CHARA_DATA* target) {
  if (!target->hit_check_flag.IsActive()) return 0;
  uint32_t a = attacker->hit_check_flag2.IsActive() ? static_cast<uint32_t>(attacker->hit_check_flag2.value) : 0u;
  // The reverse bit turns the attacker's word into "everything except these". For a target word of
  // 0x6 and an attacker word of 0x40000002, the complement 0xBFFFFFFD leaves 0x4 as the match. An
  // attacker without a running word has 0 here and matches nothing.
  if ((a & kHitCheckReverse) != 0) a = ~a;
  return static_cast<uint32_t>(target->hit_check_flag.value) & a & 0xBFFFFFFFu;
}

// Every test before the last line can only refuse, so 255 stands for a contact that passed the
// same filters as a hit. The function looks at state alone; boxes and guard flags are left to the
// caller.
int32_t Chara_CanStrikeTarget(const CHARA_DATA* attacker, const CHARA_DATA* target) {
  const Mrv6AttackBlock* atk = DetAttackOf(attacker);
  const uint32_t flags = atk != nullptr ? attack::Flags(*atk) : 0u;
  if (target->side == attacker->side && (flags & _AtkFlag_TeamHit) == 0) return 0;
  if (target->capture_chara != nullptr) return 0;
  if (DetWallCountStops(target)) return 0;
  if (target->work_byte_14[0] != 0) return 0;
  if (Chara_GetMutekiDage(target) > 0) return 0;
  if (Chara_IsOut(target)) return 0;
  if ((target->exist_level & kExistNoHurt) != 0) return 0;
  // While this flag runs on a movable target, only the attacker that has it as capture_chara may
  // strike it.
  if (target->IsMoveAble() && target->capture_hit_flag.IsActive() && attacker->capture_chara != target) return 0;
  if ((Chara_GetInvincibleAttackFlag(attacker, 0) & Chara_GetInvincibleDefenseFlag(target, 0)) != 0) return 0;
  return Chara_GetHitCheckMatch(attacker, target) != 0 ? 255 : 1;
}

int32_t Chara_CheckGuardFlagTarget(const CHARA_DATA* attacker, const CHARA_DATA* target) {
  if (DetAttackOf(attacker) == nullptr) return 0;
  uint32_t f = Chara_GetFrameAttrFlags(attacker);
  // The no-data marker is not a set of gate bits, so it becomes an empty word before any bit is
  // tested.
  if (f == kGuardFlagNone) f = 0;
  const int32_t p = Chara_GetPosKind(target);
  const int32_t v = target->frame != nullptr && target->frame->state != nullptr ? target->frame->state->asys : 0;
  const bool b = DetIsBound(target);
  const bool d = DetIsDown(target);
  const bool g = target->guard_state != 0;
  const bool c = target->obj_flag_byte != 0;
  // A target in a reaction is judged first, and these exits bypass every gate below.
  // ThroughRemoveBound admits it outright; ThroughRemoveDamage admits it when guard_state is 0,
  // except that the Plus bit turns away one that is down.
  if (b) {
    if ((f & _GuardFlag_ThroughRemoveBound) != 0) return 1;
    if ((f & _GuardFlag_ThroughRemoveDamage) != 0 && !g)
      return (f & _GuardFlag_ThroughRemoveDamagePlus) != 0 && d ? 0 : 1;
  }
  if (((f & 0x1) != 0 && v == 1) || ((f & 0x4) != 0 && v == 2)) return 0;
  // These are posture indices, 0 standing, 1 air and 2 crouching, not the guard kinds, which
  // number the same postures 1, 3 and 2.
  if (((f & _GuardFlag_ThroughStand) != 0 && p == 0) || ((f & _GuardFlag_ThroughAir) != 0 && p == 1) ||
      ((f & _GuardFlag_ThroughCrouch) != 0 && p == 2))
    return 0;
  // A nonzero obj_flag_byte lifts these two gates but not the ones after them. The first refuses
  // targets outside a reaction and the second those inside one, so an attack with both bits passes
  // only a guarding, bound target, and only with ThroughRemoveGuardBound.
  if (!c) {
    if ((f & _GuardFlag_ThroughExceptBound) != 0 && !b) return 0;
    if ((f & _GuardFlag_ThroughBound) != 0 && b && !(g && (f & _GuardFlag_ThroughRemoveGuardBound) != 0)) return 0;
  }
  if ((f & _GuardFlag_ThroughGuardBound) != 0 && g && (f & _GuardFlag_ThroughRemoveGuardBound) == 0) return 0;
  if ((f & _GuardFlag_ThroughDownBound) != 0 && d) return 0;
  return 1;
}

void Chara_CheckStrikeHits(BtlHitsState& hits, CHARA_DATA* attacker, const std::vector<CHARA_DATA*>& list) {
  if (attacker->attack_active == 0 || Chara_IsHeldByHitStop(attacker) || Chara_IsOut(attacker)) return;
  if ((attacker->exist_level & kExistNoAttack) != 0) return;
  const Mrv6AttackBlock* atk = DetAttackOf(attacker);
  if (atk == nullptr) return;
  std::vector<HitRect> rects;
  if (Chara_BuildAttackRects(attacker, &rects) == 0) return;
  // The swing gauge is paid while the attack is out, before any target.
  // Without a status record there is no swing rate and nothing is paid.
  if ((attack::Flags(*atk) & _AtkFlag_SwingPlus) != 0 && attacker->GetStatus() != nullptr)
    Chara_AddSwingGauge(hits, attacker, attack::SwingGauge(*atk));
  // Catches leave only after the payment above, because Chara_CheckCatchHits pays no swing gauge
  // itself.
  if ((attack::CatchFlags(*atk) & kCatchAttack) != 0) return;
  bool appended = false;
  for (CHARA_DATA* t : list) {
    if (t == attacker) continue;
    const int32_t can = Chara_CanStrikeTarget(attacker, t);
    if (can == 0 || Chara_CheckGuardFlagTarget(attacker, t) == 0) continue;
    HitRect contact;
    // Slot 0 is the body box, so strikes start at slot 1.
    if (Chara_TestHurtBoxes(rects, t, 1, 8, &contact) == 0) continue;
    // A flagged contact is reported on the target and nothing more: no list entry, and the attack
    // is not used up by it.
    if (can == 255) {
      t->hit_check_mv_flag = static_cast<int32_t>(Chara_GetHitCheckMatch(attacker, t));
      continue;
    }
    // A ninth contact in one frame is dropped.
    if (DetAppendReceived(t, attacker, contact)) appended = true;
  }
  // Counting after the loop makes one swing that touches several targets cost the attack a single
  // count.
  if (appended) {
    Chara_CountDownAttack(attacker);
    DetCountLandedHit(attacker);
  }
}

// A strike can land on several targets in one pass, but a catch stops at the first one it records,
// so the order of candidates decides who is caught.
void Chara_CheckCatchHits(BtlObjectsState& objects, CHARA_DATA* attacker, const std::vector<CHARA_DATA*>& list) {
  if (attacker->attack_active == 0 || Chara_IsHeldByHitStop(attacker) || Chara_IsOut(attacker)) return;
  const Mrv6AttackBlock* atk = DetAttackOf(attacker);
  if (atk == nullptr) return;
  const uint8_t cf = attack::CatchFlags(*atk);
  if ((cf & kCatchAttack) == 0) return;
  std::vector<HitRect> rects;
  if (Chara_BuildAttackRects(attacker, &rects) == 0) return;
  int32_t first = 1, count = 8;
  uint32_t mask = kExistNoHurt;
  const bool origin = (cf & kCatchOriginPoint) != 0;
  // The flags choose the boxes and the exist_level bit that goes with them: hurt slots 1 to 8 by
  // default, the body box in slot 0 for an overlap catch, and no box for a catch on the origin
  // point alone.
  if ((cf & kCatchOverlapBox) != 0) {
    first = 0;
    count = 1;
    mask = kExistNoBody;
  } else if (origin) {
    count = 0;
    mask = 0;
  }
  // The fighter hit last is tried before the priority order, so a catch following a hit prefers
  // the same target. The loop skips it to avoid testing it twice.
  std::vector<CHARA_DATA*> order;
  CHARA_DATA* last = attacker->last_hit_chara;
  if (last != nullptr && last->IsExist() != 0 && last->object_no == 0) order.push_back(last);
  for (CHARA_DATA* t : list) {
    if (t != last && t != attacker) order.push_back(t);
  }
  const uint32_t flags = attack::Flags(*atk);
  // Any of the low four guard bits makes the catch answer to strike invulnerability instead of
  // throw invulnerability.
  const bool as_strike = (cf & kCatchAsStrike) != 0 || (Chara_GetFrameAttrFlags(attacker) & 0xF) != 0;
  for (CHARA_DATA* t : order) {
    if (!DetIsSideActiveFighter(objects, t)) continue;
    if (t->side == attacker->side && (flags & _AtkFlag_TeamHit) == 0) continue;
    if (t->capture_chara != nullptr || DetWallCountStops(t) || Chara_IsOut(t) || t->obj_flag_byte != 0) continue;
    if (as_strike) {
      if (Chara_GetMutekiDage(t) > 0) continue;
    } else {
      const int32_t n = Chara_GetMutekiNage(t);
      if (n == 10 || (n == 1 && (cf & kCatchSoftInvul) == 0)) continue;
    }
    if ((mask & t->exist_level) != 0) continue;
    if (Chara_CheckGuardFlagTarget(attacker, t) == 0) continue;
    HitRect contact;
    // With both flags set the origin is tried first and the body box is the fallback; with the
    // origin flag alone count is 0 and no box is tested.
    bool touch = origin && Chara_TestOriginPoint(rects, t, &contact) != 0;
    if (!touch && count > 0) touch = Chara_TestHurtBoxes(rects, t, first, count, &contact) != 0;
    if (!touch) continue;
    // A match ends the whole pass, so later candidates are not tried and the attacker gets no
    // catch mark.
    if (const uint32_t match = Chara_GetHitCheckMatch(attacker, t); match != 0) {
      t->hit_check_mv_flag = static_cast<int32_t>(match);
      return;
    }
    // A full list does not end the pass; the next candidate still gets its chance.
    if (!DetAppendReceived(t, attacker, contact)) continue;
    Chara_CountDownAttack(attacker);
    DetCountLandedHit(attacker);
    // Chara_CanStrikeTarget refuses a target with this mark, and the counters below grade as timed
    // invulnerability. An attacker that has just caught someone is therefore protected from
    // attackers handled after it.
    DetCatchMark(attacker) = 1;
    attacker->muteki_dage = attacker->muteki_nage = 4;
    return;
  }
}

std::vector<CHARA_DATA*> Btl_MakeSpPrioList(const BtlObjectsState& objects) {
  std::vector<CHARA_DATA*> list;
  list.reserve(24);
  const BtlObjectsState& s = objects;
  const BtlUpdateList& entries = s.BtlUpdateList;
  for (int32_t i = 0; i < entries.count; ++i) {
    const BtlUpdateEntry& e = entries.entries[i];
    // The number before the liveness: a full effect pool is 2,000 entries
    // that are never bodies.
    if (e.object == nullptr || (e.flags & kUpdateEntryOff) != 0 || e.object->object_no != 0) continue;
    if (!ObjectExistsIn(s, e.object)) continue;
    list.push_back(e.object);
  }
  // The catch pass takes the first candidate that fits, so ties must not change order from call to
  // call.
  std::stable_sort(list.begin(), list.end(),
                   [](const CHARA_DATA* a, const CHARA_DATA* b) { return a->sp_prio > b->sp_prio; });
  return list;
}

std::vector<HitRect> Chara_GetWorldBoxes(int32_t kind, const CHARA_DATA* o) {
  std::vector<HitRect> out;
  if (o == nullptr || o->frame == nullptr) return out;
  const Mrv6Frame& f = *o->frame;
  const auto add = [&](const std::vector<Mrv6HitRect*>& boxes, int32_t count, int32_t first, int32_t last) {
    const int32_t n = std::min(count, static_cast<int32_t>(boxes.size()));
    // `last` is inclusive but never carries the loop past the frame's boxes, so asking for a slot
    // the frame lacks gives an empty list.
    for (int32_t i = std::max(first, 0); i <= last && i < n; ++i) {
      const Mrv6HitRect* box = boxes[static_cast<size_t>(i)];
      if (IsNonEmptyRect16(box)) out.push_back(Chara_ToWorldRect(o, *box));
    }
  };
  if (kind == 0) {
    add(f.attack_rects, f.attack_rect_count, 0, f.attack_rect_count - 1);
  } else if (kind == 1) {
    add(f.body_rects, f.body_count, 0, 0);
  } else if (kind == 2) {
    if (f.body_count > 1) add(f.body_rects, f.body_count, 1, std::min<int32_t>(f.body_count - 1, 8));
  } else if (kind >= 3) {
    // Kind 3 is slot 9, the first one after the hurt slots, and kind 4 is slot 10.
    add(f.body_rects, f.body_count, kind + 6, kind + 6);
  }
  return out;
}

// Exclusion bits are not compared here, unlike in Chara_TestHurtBoxes, so a query can report a
// pair that a strike would skip.
bool Chara_BoxesOverlapRects(const std::vector<HitRect>& rects, const CHARA_DATA* o, int32_t kind) {
  for (const HitRect& b : Chara_GetWorldBoxes(kind, o)) {
    for (const HitRect& r : rects) {
      if (Rect_Intersect(r, b, nullptr)) return true;
    }
  }
  return false;
}

namespace {

constexpr size_t kDetQueryBoxes = 10;
constexpr uint32_t kDetQuerySkippedAttack = 0x8;

// Whether an attack passes the attack filter's last digit.
bool DetAttackSelected(const Mrv6AttackBlock& atk, int32_t digit) {
  const bool is_catch = (attack::CatchFlags(atk) & kCatchAttack) != 0;
  const uint32_t guard = attack::GuardFlags(atk);
  // A catch counts only when it can be guarded somehow.
  if (is_catch && (guard & 0xF) == 0) return false;
  // Digits 3 and 6 look at no guard bits, so they also take strikes that cannot be guarded.
  switch (digit) {
    case 1: return !is_catch && (guard & _GuardFlag_Stand) != 0;
    case 2: return !is_catch && (guard & _GuardFlag_Crouch) != 0;
    case 3:
    case 6: return !is_catch;
    case 4: return is_catch && (guard & _GuardFlag_Stand) != 0;
    case 5: return is_catch && (guard & _GuardFlag_Crouch) != 0;
    case 7: return (guard & _GuardFlag_Stand) != 0;
    case 8: return (guard & _GuardFlag_Crouch) != 0;
    default: return true;
  }
}

// The filter packs two choices. 12 has tens digit 1, which admits attacks no longer active, and
// last digit 2, which selects strikes guardable crouching; plain 2 selects the same strikes only
// while they are active.
bool DetQueryTouches(const std::vector<HitRect>& own, const CHARA_DATA* o, int32_t other_kind, int32_t attack_filter) {
  if (other_kind != 0) return Chara_BoxesOverlapRects(own, o, other_kind);
  const Mrv6AttackBlock* atk = DetAttackOf(o);
  if (atk == nullptr || (attack::Flags(*atk) & kDetQuerySkippedAttack) != 0) return false;
  if (o->attack_active <= 0 && attack_filter / 10 == 0) return false;
  if (!DetAttackSelected(*atk, attack_filter % 10)) return false;
  return Chara_BoxesOverlapRects(own, o, 0);
}

}  // namespace

CHARA_DATA* Btl_FindBoxContact(BtlObjectsState& objects, const CHARA_DATA* caller, int32_t own_kind, int32_t other_kind, int32_t side_filter,
                               int32_t lists, int32_t attack_filter) {
  if (caller == nullptr) return nullptr;
  std::vector<HitRect> own = Chara_GetWorldBoxes(own_kind, caller);
  // Only kind 0 can reach this limit, since the other kinds give at most eight boxes.
  if (own.size() > kDetQueryBoxes) own.resize(kDetQueryBoxes);
  if (own.empty()) return nullptr;
  const auto consider = [&](CHARA_DATA* o) {
    if (o == caller || o->IsExist() == 0 || Chara_IsOut(o)) return false;
    if (side_filter == 0 && o->side == caller->side) return false;
    if (side_filter == 1 && o->side != caller->side) return false;
    return DetQueryTouches(own, o, other_kind, attack_filter);
  };
  // The first touch wins, so slot order and not distance decides between candidates, and effects
  // are searched only when no fighter touches.
  for (PLAYER_DATA& p : objects.PlayerData) {
    if (p.exist != 0 && consider(&p)) return &p;
  }
  if (lists == 2) {
    int32_t cursor = -1;
    while (PL_EFFECT* e = EffectList_Next(objects, &cursor)) {
      if (consider(e)) return e;
    }
  }
  return nullptr;
}

}  // namespace battle
