/*
 * Resolves one object's attack against the opposing objects in two passes. CheckSousai first
 * builds the attack's world rectangles and walks the priority list, where FindClashContact looks
 * for a touch and the character script accepts or refuses it. The accepted clashes are paid out
 * after that walk, so the script calls here see both parties before any hit is used or hit stop is
 * set. The other parties are paid first, then self.
 */
#include "battle/hits/clash.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "battle/hits/attack_catch.h"
#include "battle/base/attack_data.h"
#include "battle/hits/chara_calls.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "battle/hits/guard_check.h"
#include "battle/hits/hit_detect.h"
#include "battle/hits/hit_resolve.h"
#include "battle/objects/pair_switch.h"

namespace battle {

using namespace chardata;

namespace {

constexpr int16_t kImpactClash = 4;
constexpr size_t kClashAttackBoxes = 8;

// An object without a player of its own is judged by its owner's player; with neither, the answer
// is false.
bool IsStandbyPartner(const CHARA_DATA* c) {
  const PLAYER_DATA* p = c->player != nullptr ? c->player : c->owner != nullptr ? c->owner->player : nullptr;
  return p != nullptr && (p->player_flags & kPairStandbyBit) != 0;
}

// The first touch of the other object's hurt slots 1 to 8 (clash-able by its
// `sousai_flag`) or its attack boxes against self's attack rectangles.
bool FindClashContact(const CHARA_DATA* self, const CHARA_DATA* p, const std::vector<HitRect>& rects,
                      HitRect* contact, int32_t* slot) {
  // An inactive flag counts as no bits, so the hurt box test cannot match and attack boxes alone
  // are left to meet.
  const uint32_t bits = self->hit_check_flag2.IsActive() ? static_cast<uint32_t>(self->hit_check_flag2.value) : 0u;
  if (p->object_no == 0 && p->frame != nullptr && p->sousai_flag.IsActive() &&
      (bits & static_cast<uint32_t>(p->sousai_flag.value)) != 0) {
    const Mrv6Frame& f = *p->frame;
    const int32_t slots = std::min<int32_t>(f.body_count, static_cast<int32_t>(f.body_rects.size()));
    // Slot 0 is skipped, which leaves the number 0 free to report an attack box contact. With 5
    // slots present, slots 1 to 4 are tested.
    for (int32_t s = 1; s <= 8 && s < slots; ++s) {
      if (!IsNonEmptyRect16(f.body_rects[static_cast<size_t>(s)])) continue;
      const HitRect h = Chara_ToWorldRect(p, *f.body_rects[static_cast<size_t>(s)]);
      for (const HitRect& a : rects) {
        if (Rect_Intersect(a, h, contact)) {
          *slot = s;
          return true;
        }
      }
    }
  }
  // Hurt boxes above needed a shared flag bit; attack against attack needs p able to clash and
  // equal levels instead. This test also rules out a null frame for the lines below.
  if (!Chara_CanClash(p) || p->skill_lv != self->skill_lv) return false;
  const Mrv6Frame& f = *p->frame;
  const size_t n = std::min({static_cast<size_t>(f.attack_rect_count), f.attack_rects.size(), kClashAttackBoxes});
  for (size_t i = 0; i < n; ++i) {
    if (f.attack_rects[i] == nullptr) continue;
    const HitRect b = Chara_ToWorldRect(p, *f.attack_rects[i]);
    for (const HitRect& a : rects) {
      if (Rect_Intersect(a, b, contact)) {
        *slot = 0;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

void Chara_SendClashImpact(CHARA_DATA* target, const CHARA_DATA* other) {
  BtlMvFunc::MvHitImpactInfo info;
  info.type = kImpactClash;
  info.d_state = static_cast<int16_t>(Chara_GetPosKind(other));
  Chara_CallHitImpact(target, "AttackImpact", &info);
}

CHARA_DATA* Chara_SpawnClashSpark(BtlObjectsState& objects, CHARA_DATA* owner, int32_t x, int32_t y) {
  return Chara_SpawnSystemEffect(objects, owner, x, y, kClashSparkName);
}

bool Chara_CanClash(const CHARA_DATA* o) {
  if (o->attack_active == 0 || Chara_IsHeldByHitStop(o) || o->skill_lv == 0) return false;
  if (o->frame == nullptr || o->frame->attack == nullptr) return false;
  const uint32_t f = Chara_GetFrameAttrFlags(o);
  if (f == kGuardFlagNone || (f & _GuardFlag_ThroughExceptBound) != 0) return false;
  // Refuses flags with bit 0x1 set and bit 0x40 clear: 0x01 is refused, while 0x41 and 0x00 may
  // both clash.
  return (attack::CatchFlags(*o->frame->attack) & 0x41) != 1;
}

void Chara_ApplyClashHit(CHARA_DATA* o) {
  Chara_CountDownAttack(o);
  o->start_correct[4] = static_cast<int16_t>(o->start_correct[4] + 1);
  o->hit_stop = kClashHitStop;
}

bool CheckSousai(BtlHitsState& hits, CHARA_DATA* self) {
  if (!Chara_CanClash(self)) return false;
  std::vector<HitRect> rects;
  if (Chara_BuildAttackRects(self, &rects) == 0) return false;
  std::vector<std::pair<CHARA_DATA*, HitRect>> clashes;
  for (CHARA_DATA* p : Btl_MakeSpPrioList(hits)) {
    if (p == self || p->side == self->side) continue;
    HitRect contact;
    int32_t slot = 0;
    if (!FindClashContact(self, p, rects, &contact, &slot)) continue;
    // The script decides, reading the other party as its parameter
    // character; a missing "CheckSousai" accepts.
    BtlParamCharaScope other(hits, p);
    // The slot tells the script what was touched: 0 for an attack box, 1 to 8 for a hurt box. A
    // result other than 1 drops this contact.
    if (Chara_CallCharaFunctionWith(self, "CheckSousai", slot) == 1) clashes.emplace_back(p, contact);
  }
  if (clashes.empty()) return true;
  for (auto& [p, c] : clashes) {
    const int32_t cx = (c.left + c.right) / 2;
    const int32_t cy = (c.top + c.bottom) / 2;
    // Overwritten for each clash, so self keeps the point of the last contact. A contact from x
    // 1280 to 1536 gives 1408, which is 11 pixels.
    self->attack_hit_x = cx;
    self->attack_hit_y = cy;
    Chara_SetHitStatus(hits, p, self, Chara_GetPosKind(p), 4u | (IsStandbyPartner(self) ? 0x20000u : 0x10000u));
    Chara_ApplyClashHit(p);
    Chara_SendClashImpact(p, self);
    Chara_SpawnClashSpark(hits, self, cx, cy);
  }
  // self pays once however many it met: with three clashes the other three use a hit each, and
  // self uses one, recorded against the first in list order.
  CHARA_DATA* q = clashes.front().first;
  const bool standby = q->object_no == 0 && q->player != nullptr && (q->player->player_flags & kPairStandbyBit) != 0;
  Chara_SetHitStatus(hits, self, q, Chara_GetPosKind(q), 4u | (standby ? 0x20000u : 0x10000u));
  Chara_ApplyClashHit(self);
  Chara_SendClashImpact(self, q);
  return true;
}

}  // namespace battle
