/*
 * Settles whether and how a fighter guards. Chara_GetGuardPosture turns the held direction and the
 * attacker's place into a guard kind, and Chara_CheckGuardFlags tests a kind against the attack's
 * flags; Chara_GetGuardKindForAttack instead starts from the flags and the current posture. In
 * those flags 0x1, 0x2 and 0x4 allow a standing, air and crouching guard, and 0x10, 0x20 and 0x40
 * do so under the shield rule. Postures run stand, air, crouch (0, 1, 2) but guard kinds run in
 * another order, so values must pass through the two converters.
 */
#include "battle/hits/guard_check.h"

#include "battle/base/attack_data.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/input/chara_input.h"
#include "battle/objects/chara_ops.h"
#include "battle/hits/hit_detect.h"
#include "battle/records/battle_random.h"
#include "battle/hits/training_counters.h"
#include "battle/objects/update_list.h"
#include "battle/objects/update_walk.h"
#include "battle/hits/hits_state.h"

namespace battle {

using namespace chardata;

bool Btl_RollPercent(BtlRecordsState& records, int32_t percent) {
  if (percent >= 100) return true;
  return percent > 0 && MasterRandDraw(records, 100) < percent;
}

// Setting 2 rolls afresh on each call, so calling this more often changes the outcome; other
// settings come back as they are.
int32_t Training_UpdateAutoGuard(BtlHitsState& hits, const CHARA_DATA* object) {
  if (!Btl_IsTrainingMode(hits) || object->control_kind != 1 ||
      object->guard_rec.words[CHARA_STATUS_REC::kBoundKind] != 0)
    return 0;
  const int32_t setting = hits.BtlTrainingSettings.guard;
  if (setting == 2) return Btl_RollPercent(hits, hits.BtlTrainingSettings.guard_percent) ? 1 : 0;
  return setting;
}

namespace {

constexpr int32_t kGcEffectObjectNo = 240;
constexpr int32_t kGcDefaultGuardRange = 65536;  // 512 pixels

int32_t GcHeldDirection(const CHARA_DATA* c) { return static_cast<int32_t>(InputRecord_Word(c->input_a, 0) >> 24); }

bool GcHeldCrouchDirection(const CHARA_DATA* c) {
  const int32_t d = GcHeldDirection(c);
  return d >= 1 && d <= 3;
}

// The move code's bit that turns a held down direction into a crouch.
constexpr uint32_t kMoveCodeCrouchByDirection = 0x1000000;

bool GcCrouchByDirection(const CHARA_DATA* c) {
  return (static_cast<uint32_t>(c->move.move_codes[0]) & kMoveCodeCrouchByDirection) != 0;
}

}  // namespace

// The -1 for a kind that is no guard stops Chara_CheckGuardFlags before it indexes its four-entry
// tables.
int32_t GuardKind_ToPosture(int32_t kind) {
  switch (kind) {
    case kGuardStand: return 0;
    case kGuardCrouch: return 2;
    case kGuardAir: return 1;
    default: return -1;
  }
}

int32_t Posture_ToGuardKind(int32_t index) {
  switch (index) {
    case 0: return kGuardStand;
    case 1: return kGuardAir;
    case 2: return kGuardCrouch;
    default: return kGuardNone;
  }
}

int32_t Chara_GetPosKind(const CHARA_DATA* object) {
  if (object->as_pos_status.IsActive()) return static_cast<uint8_t>(object->as_pos_status.value);
  if (object->frame == nullptr || object->frame->state == nullptr) return 0;
  return object->frame->state->posture;
}

bool Chara_CheckPosKind(const CHARA_DATA* object) {
  if (object->frame == nullptr || object->frame->state == nullptr) return true;
  const int32_t kind = Chara_GetPosKind(object);
  return kind == 0 || kind == 2;
}

uint32_t Chara_GetFrameAttrFlags(const CHARA_DATA* object) {
  if (object == nullptr || object->frame == nullptr || object->frame->attack == nullptr) return kGuardFlagNone;
  uint32_t f = attack::GuardFlags(*object->frame->attack);
  if (object->atk_guard_flag.IsActive()) f |= static_cast<uint32_t>(object->atk_guard_flag.value);
  return f;
}

// mask has one bit per direction, so 4 sets 0x10. back lets the backward directions guard, behind
// lets the forward ones guard too, and guard_sp or force guards without a fitting direction.
int32_t Chara_GetGuardPosture(const CHARA_DATA* defender, int32_t force, const CHARA_DATA* attacker) {
  const int32_t b = defender->frame != nullptr || defender->as_pos_status.IsActive() ? Chara_GetPosKind(defender) : 0;
  const int32_t dir = GcHeldDirection(defender);
  uint32_t mask = dir >= 0 && dir < 32 ? 1u << dir : 0u;
  bool back = true, behind = false;
  if (attacker != nullptr) {
    bool facing_same = defender->muki == attacker->muki && defender->obj_flag_byte == 0;
    behind = attacker->object_no >= kGcEffectObjectNo && defender->turn_wait < 8;
    // Bit 0x10 beats 0x01 and always clears behind; 0x20 and 0x40 act as if 4 or 1 were held. 0x08
    // cancels force but leaves guard_sp in effect.
    const uint8_t gp = attacker->guard_plus;
    if (gp != 0) {
      behind = behind && (gp & 0x14) == 0;
      back = (gp & 0x02) == 0;
      facing_same = (facing_same || (gp & 0x01) != 0) && (gp & 0x10) == 0;
      if ((gp & 0x20) != 0) mask |= 1u << 4;
      if ((gp & 0x08) != 0) force = 0;
      if ((gp & 0x40) != 0) mask |= 1u << 1;
    }
    behind = behind || facing_same;
  }
  const int32_t g = defender->guard_sp;
  const bool shield = g != 0 || force != 0;
  if (b == 1) {
    const bool held = (back && (mask & kDirMaskBack) != 0) || (behind && (mask & kDirMaskForward) != 0);
    return shield || held ? kGuardAir : kGuardNone;
  }
  const bool front = !behind && defender->muki == defender->last_stick;
  if (g == 2) return b == 0 ? kGuardStand : b == 2 ? kGuardCrouch : kGuardNone;
  // Crouch is tested first, since a shield would otherwise end in a stand whatever is held.
  // Straight down (2) guards only with the shield, and 3 needs the shield or front to be false.
  if (((mask & (1u << 1)) != 0 && back) || ((mask & (1u << 2)) != 0 && shield) ||
      ((mask & (1u << 3)) != 0 && (shield || !front)))
    return kGuardCrouch;
  if (shield) return kGuardStand;
  if (((mask & (1u << 4)) != 0 && back) || ((mask & (1u << 6)) != 0 && !front)) return kGuardStand;
  return kGuardNone;
}

int32_t Chara_GetGuardKindForAttack(const BtlHitsState& hits, const CHARA_DATA* defender, uint32_t attacker_flags, uint32_t attack_flags) {
  const uint32_t f = attacker_flags | attack_flags;
  const int32_t b = Chara_GetPosKind(defender);
  bool shielding = defender->guard_sp != 2;
  uint32_t stand = 0x1, crouch = 0x4, air = 0x2;
  // Auto guard adds the shield bits to each mask, and an attack that refuses the shield in a
  // ground posture empties that posture's mask, its plain bit included.
  if (hits.BtlTrainingAutoGuard != 0) {
    crouch = (f & _GuardFlag_ShieldXCrouch) != 0 ? 0 : 0x44;
    stand = (f & _GuardFlag_ShieldXStand) != 0 ? 0 : 0x11;
    air = 0x22;
    // A dummy guarding at random takes the guard the attack's posture
    // allows: a crouching one stays down instead of standing up for it.
    if (hits.BtlTrainingSettings.guard == 2) shielding = false;
  }
  if (b == 1) return (f & air) != 0 ? kGuardAir : kGuardNone;
  if (b == 2) {
    // e means nothing holds the fighter down. With flags 0x5 it then stands up, while one in
    // guard_state stays crouched; with flags 0x1 both stand, since a crouch would not guard.
    const bool e = !(defender->guard_state != 0 || (GcCrouchByDirection(defender) && GcHeldCrouchDirection(defender)));
    const bool cg = (f & crouch) != 0;
    if (shielding && (!cg || e) && (f & stand) != 0) return kGuardStand;
    return cg ? kGuardCrouch : kGuardNone;
  }
  if (b == 0) {
    const bool down = defender->guard_state == 0 && GcCrouchByDirection(defender) && GcHeldCrouchDirection(defender);
    const bool ns = (f & stand) == 0;
    if (shielding && (ns || down)) return (f & crouch) != 0 ? kGuardCrouch : (ns ? kGuardNone : kGuardStand);
    return ns ? kGuardNone : kGuardStand;
  }
  return kGuardNone;
}

// True when the posture disagrees with the stick, either way round: 0 with a down direction held,
// or 2 with none held. Once guard_state is set the answer is false.
bool Chara_IsCrouchHeldOnStand(const CHARA_DATA* defender, int32_t posture) {
  if (defender->guard_state != 0 || !GcCrouchByDirection(defender)) return false;
  return GcHeldCrouchDirection(defender) ? posture == 0 : posture == 2;
}

// Returns 1 for a guard, 2 when the kind fails but the defender's own guard bits allow one, else
// 0. index comes in as the posture so far and leaves as the one to use; the early returns do not
// write it.
int32_t Chara_CheckGuardFlags(const BtlHitsState& hits, const CHARA_DATA* defender, const CHARA_DATA* attacker, int32_t kind, int32_t* index,
                              int32_t keep) {
  if (defender->frame == nullptr || defender->frame->state == nullptr) return 0;
  if (attacker == nullptr || attacker->frame == nullptr || attacker->frame->attack == nullptr) return 0;
  const uint32_t f = Chara_GetFrameAttrFlags(attacker);
  if (f == kGuardFlagNone) return 0;
  const int32_t posture = GuardKind_ToPosture(kind);
  if (posture < 0) return 0;
  static constexpr uint32_t kBit[4] = {0, 0x1, 0x4, 0x2};
  static constexpr uint32_t kNoShield[4] = {0, _GuardFlag_ShieldXStand, _GuardFlag_ShieldXCrouch, _GuardFlag_ShieldXAir};
  static constexpr uint32_t kShield[4] = {0, 0x10, 0x40, 0x20};
  uint32_t g = kBit[kind];
  const bool shield_rule = defender->guard_sp != 0 || hits.BtlTrainingAutoGuard != 0;
  // Under the shield rule a crouch tests 0x44, so an attack with 0x40 alone can be guarded. A
  // refused shield gives 0, which drops the plain bit as well.
  if (shield_rule) g = (f & kNoShield[kind]) != 0 ? 0 : g | kShield[kind];
  if ((f & g) == 0) {
    if (index != nullptr) *index = posture;
    const int32_t bits = Chara_GetGuardBits(defender);
    const uint32_t frame_bits = ((bits & 0x100) != 0 ? 0x1u : 0u) | ((bits & 0x200) != 0 ? 0x4u : 0u) |
                                ((bits & 0x400) != 0 ? 0x2u : 0u);
    return (frame_bits & f) != 0 ? 2 : 0;
  }
  int32_t chosen = posture;
  // kCover goes by posture, unlike the tables above, which go by kind. With flags 0x5, a crouch
  // asked for and posture 0 in index, 0x5 & 0x11 is not 0, so the fighter stays standing.
  if (shield_rule && keep > 0 && index != nullptr && *index != posture && *index >= 0 && *index <= 2) {
    static constexpr uint32_t kCover[3] = {0x11, 0x22, 0x44};
    if ((f & kCover[*index]) != 0) chosen = *index;
  }
  if (index != nullptr) *index = chosen;
  return 1;
}

int32_t Chara_IsAttackNear(const BtlObjectsState& objects, const CHARA_DATA* object) {
  int32_t a = kGcDefaultGuardRange;
  if (const CHARA_STATUS* s = object->GetStatus(); s != nullptr && s->words[CHARA_STATUS::kGuardRange] != 0)
    a = s->words[CHARA_STATUS::kGuardRange];
  const int32_t x = object->ofs_x + object->pos_x;
  const BtlObjectsState& s = objects;
  const BtlUpdateList& list = s.BtlUpdateList;
  for (int32_t i = 0; i < list.count; ++i) {
    const BtlUpdateEntry& e = list.entries[i];
    const CHARA_DATA* o = e.object;
    // The side first: the whole effect pool may be the object's own side's.
    if (o == nullptr || o == object || (e.flags & kUpdateEntryRemoved) != 0 || o->side == object->side) continue;
    if (!ObjectExistsIn(s, o) || Chara_IsOut(o)) continue;
    const Mrv6Frame* fr = o->frame;
    // Tested before attack_active, so this box can count as near with no attack out. Value 1 picks
    // body rect 9, and the object's x must lie within it; the guard range plays no part.
    if (o->virtual_guard.IsActive() && o->virtual_guard.value != 0 && fr != nullptr) {
      const size_t slot = static_cast<size_t>(o->virtual_guard.value) + 8;
      if (slot < fr->body_rects.size() && IsNonEmptyRect16(fr->body_rects[slot])) {
        const HitRect r = Chara_ToWorldRect(o, *fr->body_rects[slot]);
        if (r.left <= x && x <= r.right) return 1;
      }
    }
    if (o->attack_active == 0 || fr == nullptr || fr->attack == nullptr) continue;
    if ((attack::GuardFlags(*fr->attack) & 0x4000) != 0) continue;
    // The range reaches to one side only: x 100000 with the default range covers 100000 to 165536
    // when muki is 0, and 34464 to 100000 otherwise. Heights are not compared.
    const int32_t l = object->muki != 0 ? x - a : x;
    const int32_t m = object->muki != 0 ? x : x + a;
    for (const Mrv6HitRect* box : fr->attack_rects) {
      if (!IsNonEmptyRect16(box)) continue;
      const HitRect r = Chara_ToWorldRect(o, *box);
      const auto in = [](int32_t v, int32_t lo, int32_t hi) { return lo <= v && v <= hi; };
      // Both pairs of tests are needed: a box wider than the range has no edge inside it, and a
      // box within the range contains neither end.
      if (in(l, r.left, r.right) || in(m, r.left, r.right) || in(r.left, l, m) || in(r.right, l, m)) return 1;
    }
  }
  return 0;
}

int32_t Chara_IsFreeToAct(const CHARA_DATA* object) {
  // Combo_ApplyProration writes these start_correct entries on a hit's target, so the fighter is
  // not free until both are back at 0.
  if (object->obj_flag_byte != 0 || object->start_correct[2] != 0 || object->start_correct[3] != 0) return 0;
  if (object->frame == nullptr) return 0;
  if (Chara_ResolveSideFlag(object, object->IsMoveAble() ? 1 : 0) != 0) return 1;
  // A fighter that cannot move still counts as free while guard_state or guard_sp is set, as long
  // as it has no guard bits.
  return Chara_GetGuardBits(object) == 0 && (object->guard_state != 0 || object->guard_sp != 0) ? 1 : 0;
}

}  // namespace battle
