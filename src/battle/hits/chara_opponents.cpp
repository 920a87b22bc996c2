/*
 * Answers spatial and side questions about battle objects: who the nearest opponent is, which box
 * encloses an object, and whether a projectile is about to reach it. Most searches walk the update
 * list through UpdateList_NextLive and then filter by side and by being the active fighter. The
 * projectile forecast chains three steps: pick a fast, mostly level attack object, enclose its
 * attack boxes in one world rectangle, and move that rectangle frame by frame towards the hurt
 * rectangle. The rest are small helpers on the fighter's skill buffers, descending step tables and
 * big-endian records.
 */
#include "battle/hits/chara_opponents.h"

#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "battle/objects/battle_stop.h"
#include "battle/hits/chara_calls.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "battle/objects/update_list.h"
#include "chardata/mrv6_file.h"
#include "core/byte_order.h"
#include "battle/hits/hits_state.h"

namespace battle {

using namespace chardata;
using namespace core;

namespace {

// The fighter an object belongs to: its own, else its owner's.
PLAYER_DATA* OppFighterOf(const CHARA_DATA* object) {
  if (object == nullptr) return nullptr;
  if (object->player != nullptr) return object->player;
  return object->owner != nullptr ? object->owner->player : nullptr;
}

// Distances here are measured between these origins, position plus offset, and not between raw
// positions.
int32_t OppOriginX(const CHARA_DATA* o) { return o->pos_x + o->ofs_x; }
int32_t OppOriginY(const CHARA_DATA* o) { return o->pos_y + o->ofs_y; }

// Both tests matter: `object_no` 0 alone would also accept a fighter body that is not the active
// one of its side.
bool OppIsActiveFighterBody(const BtlObjectsState& objects, const CHARA_DATA* o) {
  return o->object_no == 0 && Btl_GetActiveFighter(objects, o->side) == o;
}

// Vector words: x speed, x acceleration, y speed, y acceleration; the
// fading push: x value, x step, y value, y step.
constexpr int kOppSpeedX = 0, kOppAccelX = 1, kOppSpeedY = 2, kOppAccelY = 3;
constexpr int kOppPushX = 0, kOppPushStepX = 1, kOppPushY = 2, kOppPushStepY = 3;

// Projectiles this far above the world (1/128 pixel) are not foreseen.
constexpr int32_t kOppPredictTopLimit = -45000;
constexpr int32_t kOppPredictFrames = 60;
constexpr int32_t kOppProjectileMinSpeedX = 100;
constexpr int32_t kOppProjectileMaxSpeedY = 2000;
constexpr uint32_t kOppExistNoProjectile = 0x400;
constexpr uint32_t kOppCatchableFrame = 0x1;
constexpr int32_t kOppFirstHurtSlot = 1, kOppLastHurtSlot = 8;

// The union is built in local coordinates and converted to world space once at the end. Because it
// grows from the origin, the origin is always inside: a lone box from 10 to 20 gives 0 to 20. An
// empty index range gives just the origin point.
HitRect OppBoundingOf(const CHARA_DATA* object, const std::vector<Mrv6HitRect*>& boxes, size_t first, size_t last) {
  Mrv6HitRect bound;  // starts at the origin
  for (size_t i = first; i <= last && i < boxes.size(); ++i) {
    const Mrv6HitRect* b = boxes[i];
    if (b == nullptr) continue;
    if (b->left < bound.left) bound.left = b->left;
    if (b->top < bound.top) bound.top = b->top;
    if (b->right > bound.right) bound.right = b->right;
    if (b->bottom > bound.bottom) bound.bottom = b->bottom;
  }
  return Chara_ToWorldRect(object, bound);
}

}  // namespace

// ---- opponents and sides ----



PLAYER_DATA* Chara_GetPlayerData(const BtlObjectsState& objects, const CHARA_DATA* object) {
  return object == nullptr ? nullptr : Btl_GetActiveFighter(objects, object->side);
}

int32_t Chara_IsMainPlayerObject(const BtlObjectsState& objects, const CHARA_DATA* object) {
  return object != nullptr && OppIsActiveFighterBody(objects, object) ? 1 : 0;
}

// The answer is about `a`; `b` only supplies the side to be opposed, so swapping the arguments can
// change the result.
int32_t Chara_IsLiveEnemyFighter(const BtlObjectsState& objects, const CHARA_DATA* a, const CHARA_DATA* b) {
  if (a == nullptr || b == nullptr || a == b || a->side == b->side) return 0;
  return Chara_IsMainPlayerObject(objects, a) != 0 && !Chara_IsOut(a) ? 1 : 0;
}

// Mode 1 measures in both axes, any other mode horizontally only. The result is null when no
// opposing active fighter is live, in play and within `max`.
CHARA_DATA* Chara_FindNearEnemy(BtlObjectsState& objects, const CHARA_DATA* object, int32_t mode, int32_t max) {
  if (object == nullptr) return nullptr;
  CHARA_DATA* best = nullptr;
  int32_t best_distance = 0;
  UpdateListIterator it;
  while (BtlUpdateEntry* e = UpdateList_NextLive(objects, &it)) {
    CHARA_DATA* c = e->object;
    if (c == object || c->side == object->side || !OppIsActiveFighterBody(objects, c) || Chara_IsOut(c)) continue;
    int32_t distance = 0;
    if (mode == 1) {
      // In single precision on the coordinates scaled down by 1000, as every
      // machine rounds it the same way.
      const float dx = static_cast<float>(OppOriginX(c) - OppOriginX(object)) / 1000.0f;
      const float dy = static_cast<float>(OppOriginY(c) - OppOriginY(object)) / 1000.0f;
      const float sum = dx * dx + dy * dy;
      // Scaled back up after the root: offsets of 3000 and 4000 become 3 and 4, the root of 25 is
      // 5, and the distance is 5000.
      distance = static_cast<int32_t>(std::sqrt(sum) * 1000.0f);
    } else {
      distance = std::abs(OppOriginX(c) - OppOriginX(object));
    }
    // A `max` of 0 means no limit; a distance equal to `max` still counts.
    if (max != 0 && distance > max) continue;
    // The strict comparison keeps the earlier list entry on a tie, so the choice depends on list
    // order.
    if (best == nullptr || distance < best_distance) {
      best = c;
      best_distance = distance;
    }
  }
  return best;
}

CHARA_DATA* Chara_GetTargetDistanceX(BtlObjectsState& objects, const CHARA_DATA* object, int32_t* distance) {
  CHARA_DATA* target = nullptr;
  if (object != nullptr) {
    // The last hit object only tells the side; the target is that side's active fighter, which may
    // be a different object.
    target = object->last_hit_chara != nullptr ? Btl_GetActiveFighter(objects, object->last_hit_chara->side)
                                               : Chara_FindNearEnemy(objects, object, 0, 0);
  }
  // A distance of 0 can mean no target or two equal x origins, so the returned pointer has to tell
  // them apart.
  if (distance != nullptr) *distance = target != nullptr ? std::abs(OppOriginX(object) - OppOriginX(target)) : 0;
  return target;
}

int32_t Chara_GetNearEnemyCatchDistance(BtlObjectsState& objects, const CHARA_DATA* object) {
  // The nearest enemy is chosen by distance in both axes, yet the value returned is the horizontal
  // part alone. 0 also stands for no enemy and for a frame that cannot be caught.
  const CHARA_DATA* enemy = Chara_FindNearEnemy(objects, object, 1, 0);
  if (enemy == nullptr || enemy->frame == nullptr || enemy->frame->state == nullptr) return 0;
  if ((static_cast<uint32_t>(enemy->frame->state->asf1) & kOppCatchableFrame) == 0) return 0;
  return std::abs(OppOriginX(object) - OppOriginX(enemy));
}

void CFindEnemy::Init(BtlObjectsState& objects, const CHARA_DATA* owner) {
  // Both pointers are kept, not copied, so the state and the owner must outlive the search. Init
  // has to run before the first GetNext and again to restart a finished search.
  objects_ = &objects;
  owner_ = owner;
  phase_ = 0;
  end_ = kPlayerDataCount;
  index_ = 0;
  current_ = nullptr;
}

CHARA_DATA* CFindEnemy::GetNext() {
  if (owner_ == nullptr) return nullptr;
  // Phase 0 walks the fighters and phase 1 their effect objects. Once phase 2 is reached, further
  // calls keep answering null.
  while (phase_ < 2) {
    while (index_ < end_) {
      CHARA_DATA* c = phase_ == 0 ? static_cast<CHARA_DATA*>(&objects_->PlayerData[index_])
                                  : static_cast<CHARA_DATA*>(&objects_->PlEffect[index_]);
      // Advanced before the tests, so the next call resumes after the object returned; this is why
      // the existence test looks at `index_ - 1`.
      ++index_;
      const bool exists =
          phase_ == 0 ? objects_->PlayerData[index_ - 1].exist != 0 : objects_->PlEffect[index_ - 1].exist != 0;
      if (!exists || c == owner_ || c->side == owner_->side || Chara_IsOut(c)) continue;
      current_ = c;
      return c;
    }
    ++phase_;
    index_ = 0;
    end_ = kPlEffectCount;
  }
  current_ = nullptr;
  return nullptr;
}

int32_t Btl_ApplyToActivePlayer(BtlObjectsState& objects, int32_t side, BtlMvFunc::MvInterruptInfo* info) {
  UpdateListIterator it;
  while (BtlUpdateEntry* e = UpdateList_NextLive(objects, &it)) {
    CHARA_DATA* c = e->object;
    // A negative `side` addresses the active fighters of both sides.
    if (c->object_no != 0 || (side >= 0 && c->side != side) || !OppIsActiveFighterBody(objects, c)) continue;
    Chara_GeneralInterrupt(c, info);
  }
  return 1;
}

int32_t Btl_IsSideNotCaptured(BtlHitsState& hits, int32_t side) {
  if (hits.hits_host->RoundSettling()) return 0;
  UpdateListIterator it;
  while (BtlUpdateEntry* e = UpdateList_NextLive(hits, &it)) {
    const CHARA_DATA* c = e->object;
    // Tested ahead of the side filter, so a nonzero value on any live object, of either side,
    // answers 0.
    if (c->grv_limit != 0) return 0;
    if (c->object_no != 0 || c->side != side || !OppIsActiveFighterBody(hits, c)) continue;
    const PLAYER_DATA* p = OppFighterOf(c);
    if (p != nullptr && p->ko_state[0] != 0) return 0;
    if (c->guard_rec.words[CHARA_STATUS_REC::kBoundKind] != 0) return 0;
    if (c->move.name == "Mv_Bound_Capture") return 0;
  }
  return 1;
}

BtlUpdateEntry* UpdateList_NextLive(BtlObjectsState& objects, UpdateListIterator* it) {
  BtlUpdateList& list = objects.BtlUpdateList;
  // The count is read again on each call, so entries appended during a walk are reached too.
  // `index` passes over dead entries, while `visited` counts the live ones handed out.
  while (it->index < list.count) {
    BtlUpdateEntry& e = list.entries[it->index++];
    if (!UpdateList_IsLive(objects, e)) continue;
    ++it->visited;
    return &e;
  }
  return nullptr;
}

// ---- boxes and the projectile prediction ----

int32_t Chara_GetHurtBoundingRect(const CHARA_DATA* object, HitRect* out) {
  if (object == nullptr || object->frame == nullptr) return 0;
  const Mrv6Frame& f = *object->frame;
  // The smaller of the stated count and the real size keeps the index within the vector. Slot 0 is
  // left out of the union; with just that one slot the range is empty and the origin point comes
  // back.
  const size_t slots = std::min<size_t>(f.body_count, f.body_rects.size());
  if (slots == 0) {
    *out = OppBoundingOf(object, {}, 0, 0);
    return 1;
  }
  *out = OppBoundingOf(object, f.body_rects, kOppFirstHurtSlot, std::min<size_t>(kOppLastHurtSlot, slots - 1));
  return 1;
}

int32_t Chara_GetAttackBoundingRect(const CHARA_DATA* object, HitRect* out) {
  if (object == nullptr || object->frame == nullptr) return 0;
  const Mrv6Frame& f = *object->frame;
  const size_t n = std::min<size_t>(f.attack_rect_count, f.attack_rects.size());
  // Unlike the hurt rectangle, no boxes means no result: an origin point would otherwise pass for
  // an attack.
  if (n == 0) return 0;
  *out = OppBoundingOf(object, f.attack_rects, 0, n - 1);
  return 1;
}

int32_t Chara_IsIncomingProjectile(const CHARA_DATA* self, const CHARA_DATA* s) {
  if (self == nullptr || s == nullptr || s->object_no == 0 || s->side == self->side) return 0;
  if (s->attack_active == 0 || s->hit_stop != 0 || Chara_IsOut(s) || (s->exist_level & kOppExistNoProjectile) != 0) {
    return 0;
  }
  if (s->frame == nullptr || std::min<size_t>(s->frame->attack_rect_count, s->frame->attack_rects.size()) == 0) {
    return 0;
  }
  // Widened to 64 bits before adding, so speed plus push cannot overflow.
  const int64_t vx = int64_t{s->vec.words[kOppSpeedX]} + s->vec_c.words[kOppPushX];
  const int64_t vy = int64_t{s->vec.words[kOppSpeedY]} + s->vec_c.words[kOppPushY];
  // The horizontal limit is exclusive and the vertical one inclusive: a vx of 100 is too slow and
  // 101 passes, while a vy of 2000 still passes.
  return (vx > kOppProjectileMinSpeedX || vx < -kOppProjectileMinSpeedX) && vy <= kOppProjectileMaxSpeedY &&
                 vy >= -kOppProjectileMaxSpeedY
             ? 1
             : 0;
}

int32_t Chara_PredictBoxContact(const CHARA_DATA* s, HitRect a, const HitRect& r) {
  if (a.top < kOppPredictTopLimit || a.bottom < kOppPredictTopLimit) return -1;
  // 64-bit steps: sixty frames of acceleration must not wrap.
  int64_t hx = int64_t{s->vec.words[kOppSpeedX]} + s->vec_c.words[kOppPushX];
  int64_t ax = int64_t{s->vec.words[kOppAccelX]} + s->vec_c.words[kOppPushStepX];
  int64_t hy = int64_t{s->vec.words[kOppSpeedY]} + s->vec_c.words[kOppPushY];
  int64_t ay = int64_t{s->vec.words[kOppAccelY]} + s->vec_c.words[kOppPushStepY];
  int64_t l = a.left, t = a.top, rr = a.right, b = a.bottom;
  for (int32_t i = 0; i < kOppPredictFrames; ++i) {
    // Strict comparisons: rectangles that merely share an edge do not touch yet.
    if (t < r.bottom && rr > r.left && b > r.top && l < r.right) return i;
    // Position moves before speed grows. With a right edge at 0, a target's left edge at 1000,
    // speed 300 and acceleration 100, the edge goes 300, 700, 1200 and contact is answered as 3,
    // given vertical overlap.
    l += hx;
    rr += hx;
    t += hy;
    b += hy;
    hx += ax;
    hy += ay;
  }
  // No contact within the window answers 0, the same as an overlap on the first test.
  return 0;
}

int32_t Chara_AttackWouldHit(BtlObjectsState& objects, const CHARA_DATA* object) {
  HitRect target;
  if (Chara_GetHurtBoundingRect(object, &target) == 0) return -1;
  UpdateListIterator it;
  while (BtlUpdateEntry* e = UpdateList_NextLive(objects, &it)) {
    const CHARA_DATA* s = e->object;
    HitRect attack;
    if (Chara_IsIncomingProjectile(object, s) == 0 || Chara_GetAttackBoundingRect(s, &attack) == 0) continue;
    const int32_t frames = Chara_PredictBoxContact(s, attack, target);
    // The first projectile in list order with a positive count decides, so the answer is not
    // necessarily the soonest contact.
    if (frames > 0) return frames;
  }
  return 0;
}

// ---- skill buffers and small helpers ----

int32_t Chara_SkillPatContainsKey(const CHARA_DATA* object, int32_t key) {
  // The buffer belongs to the fighter, so a fighter and the objects it owns share one set of
  // entries.
  const PLAYER_DATA* p = OppFighterOf(object);
  return p != nullptr && p->skill_pat.ContainsKey(key) ? 1 : 0;
}

int32_t Chara_CheckHitPattern(const CHARA_DATA* object, const CMrv6AnimState& anim) {
  const PLAYER_DATA* p = OppFighterOf(object);
  return p != nullptr && p->skill_pat.HasConflict({anim.pattern, anim.stamp}) ? 1 : 0;
}

int32_t Chara_AddHitPattern(CHARA_DATA* object, const CMrv6AnimState& anim) {
  PLAYER_DATA* p = OppFighterOf(object);
  return p != nullptr && p->skill_pat.Add({anim.pattern, anim.stamp}) ? 1 : 0;
}

int32_t Chara_ClearSkillNames(CHARA_DATA* object) {
  PLAYER_DATA* p = OppFighterOf(object);
  // Answers 0 when there was nothing to clear, whereas Chara_ClearHitPatterns answers 1 for an
  // empty buffer as well.
  if (p == nullptr || p->skill_str.Empty()) return 0;
  p->skill_str.Clear();
  return 1;
}

int32_t Chara_CheckUseSkill(const CHARA_DATA* object, const char* name) {
  const PLAYER_DATA* p = OppFighterOf(object);
  return p != nullptr && name != nullptr && p->skill_str.Contains(name) ? 1 : 0;
}

int32_t Chara_AddSkillName(CHARA_DATA* object, const char* name) {
  PLAYER_DATA* p = OppFighterOf(object);
  return p != nullptr && name != nullptr && p->skill_str.Add(name) ? 1 : 0;
}

int32_t Chara_ClearHitPatterns(CHARA_DATA* object) {
  PLAYER_DATA* p = OppFighterOf(object);
  if (p == nullptr) return 0;
  p->skill_pat.Clear();
  return 1;
}

int32_t Chara_NameMatches(const CHARA_DATA* object, const char* name) {
  if (object == nullptr || name == nullptr) return 0;
  return object->move.name == std::string_view(name) ? 1 : 0;
}

int32_t StepTable_LookupDescending(const StepPair* table, int32_t count, int32_t n) {
  if (n == 0 || table == nullptr || count <= 0) return 0;
  // Thresholds must run from high to low, as the first one not above `n` wins. With pairs (10, 5),
  // (5, 3), (0, 1), an `n` of 7 skips 10 and gives 3. The last threshold is never compared; its
  // value is the answer for whatever is left.
  for (int32_t i = 0; i < count - 1; ++i) {
    if (table[i].threshold <= n) return table[i].value;
  }
  return table[count - 1].value;
}

int32_t StepTable_LookupDescending(const StatusTable& table, int32_t n) {
  if (n == 0 || table.empty()) return 0;
  // `i + 1 < size` avoids the unsigned wrap that `size - 1` would risk on an empty table.
  for (size_t i = 0; i + 1 < table.size(); ++i) {
    if (table[i].first <= n) return table[i].second;
  }
  return table.back().second;
}

int32_t PairEntry_Save(const PairEntry& entry, uint8_t* block) {
  // Stored big-endian whatever the machine's byte order; the block needs room for 8 bytes, and
  // PairEntry_Load must read the same layout.
  PutBe32(block, static_cast<uint32_t>(entry.a));
  PutBe32(block + 4, static_cast<uint32_t>(entry.b));
  return 8;
}

int32_t PairEntry_Load(PairEntry* entry, const uint8_t* block) {
  entry->a = static_cast<int32_t>(GetBe32(block));
  entry->b = static_cast<int32_t>(GetBe32(block + 4));
  return 8;
}

int32_t ByteWordsEntry_Save(const ByteWordsEntry& entry, uint8_t* block) {
  block[0] = entry.flag;
  // The words follow the flag byte without padding, so word 2 starts at offset 9, and 1 + 5 * 4
  // gives the 21 bytes returned.
  for (int32_t i = 0; i < 5; ++i) PutBe32(block + 1 + 4 * i, static_cast<uint32_t>(entry.words[i]));
  return 21;
}

int32_t ByteWordsEntry_Load(ByteWordsEntry* entry, const uint8_t* block) {
  entry->flag = block[0];
  // Uses the same offsets as ByteWordsEntry_Save; change both together.
  for (int32_t i = 0; i < 5; ++i) entry->words[i] = static_cast<int32_t>(GetBe32(block + 1 + 4 * i));
  return 21;
}

}  // namespace battle
