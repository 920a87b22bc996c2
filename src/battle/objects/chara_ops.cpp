/*
 * Works out and updates the small shared state of a battle object: hit stop and hit status,
 * facing, gauge limits, life ratios, lookups, reverse correction, message texts and the draw
 * matrix. Several operations don't stay on the object they are given. An effect may hand its hit
 * stop and shake to its parent, gauge changes go to the owner's gauge, and a linked fighter shares
 * hit results with the side's active fighter. Some calls come in pairs: cancel tests are cached
 * before they are read back, and an object search is started with SetFirst before GetNext.
 */
#include "battle/objects/chara_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "battle/objects/pair_switch.h"
#include "battle/objects/objects_state.h"

namespace battle {

using namespace chardata;

namespace {

// Object numbers from here up are handled as effects by the tests below; number 0 has its own
// branches for partner links and armor.
constexpr int32_t kFirstEffectObjectNo = 240;

// The fighter record behind an object: its `player` link, or the object
// itself when it is a fighter.
PLAYER_DATA* FighterOf(const CHARA_DATA* c) {
  // The link wins over the object's own kind. The cast drops const, so callers that hold a const
  // object keep the result const as well.
  if (c->player != nullptr) return c->player;
  if (c->GetObjectKind() == 1) return static_cast<PLAYER_DATA*>(const_cast<CHARA_DATA*>(c));
  return nullptr;
}

CHARA_DATA* OwnerOrSelf(CHARA_DATA* c) { return c->owner != nullptr ? c->owner : c; }

int32_t BoundKind(const CHARA_DATA* c) { return c->guard_rec.words[CHARA_STATUS_REC::kBoundKind]; }

// Effect objects with bit 0x80000 pass hit stop and shake to their parent
// when it is on the same side.
bool PassesToParent(const CHARA_DATA* c) {
  return c->object_no >= kFirstEffectObjectNo && (c->object_flags & 0x80000u) != 0 && c->parent != nullptr &&
         c->parent->side == c->side;
}

// The side's active fighter when it is another object on the same side.
CHARA_DATA* PartnerTarget(BtlObjectsState& objects, const CHARA_DATA* c) {
  // Null when the active fighter is the object itself, so a caller never copies a value onto its
  // own source.
  PLAYER_DATA* af = Btl_GetActiveFighter(objects, c->side);
  if (af == nullptr || af == c || af->side != c->side) return nullptr;
  return af;
}

}  // namespace

void Chara_GetMoveName(const CHARA_DATA* c, std::vector<std::string>* out) {
  out->clear();
  out->push_back(c->move.name);
  if (const PLAYER_DATA* p = FighterOf(c)) {
    // The list holds at most three entries: the move name and up to two messages.
    for (int32_t i = 0; i < p->message_count && i < 2; ++i) out->push_back(p->message_texts[i]);
  }
}

const char* Chara_GetMoveName(const CHARA_DATA* c) { return c != nullptr ? c->move.name.c_str() : ""; }

// Frames are held to 0..32767 because the field is 16 bits. With `keep_larger` a longer stop
// survives: 12 frames left and a request for 8 stays at 12.
void Chara_SetHitStop(CHARA_DATA* c, int32_t frames, bool keep_larger) {
  if (frames < 0) frames = 0;
  frames = std::min<int32_t>(frames, INT16_MAX);
  if (!(keep_larger && c->hit_stop > frames)) c->hit_stop = static_cast<int16_t>(frames);
  if (PassesToParent(c)) {
    // The parent gets the requested frames, not the value just stored here, and may pass them on
    // to its own parent. The effect then keeps no stop of its own.
    Chara_SetHitStop(c->parent, frames, keep_larger);
    c->hit_stop = 0;
    c->hit_shake = 0;
    c->grv_limit2 = 0;
  }
  // Shake and `grv_limit2` don't outlast the stop, so a stop of 0 clears them too.
  if (c->hit_stop == 0) {
    c->grv_limit2 = 0;
    c->hit_shake = 0;
  }
}

void Chara_SetHitShake(BtlObjectsState& objects, CHARA_DATA* c, int32_t level) {
  const uint8_t v = static_cast<uint8_t>(std::clamp<int32_t>(level, 0, 255));
  c->shake_level = v;
  if (PassesToParent(c)) {
    Chara_SetHitShake(objects, c->parent, level);
    c->shake_level = 0;
    return;
  }
  // Unlike an effect, a linked fighter keeps its own level and the partner gets a copy. The copy
  // is written directly, not through this function, so two linked fighters can't call each other
  // without end.
  if (c->object_no == 0 && Chara_IsPartnerLinked(c, 2)) {
    if (CHARA_DATA* t = PartnerTarget(objects, c)) t->shake_level = v;
  }
}

void Chara_SetHitStatus(BtlObjectsState& objects, CHARA_DATA* c, CHARA_DATA* attacker, int32_t kind, uint32_t flags) {
  // An object already in a bound keeps its hit status, and nothing is passed on to its owner or
  // partner either.
  if (BoundKind(c) != 0) return;
  c->work_short_1 = 0;
  // Bit 0x800 is dropped unless `flags` brings it back, 0x2000 is set, and the other bits gathered
  // earlier stay.
  uint32_t hs = (c->hit_status & ~0x800u) | flags | 0x2000u;
  if (kind == 0 || kind == 2) hs |= 0x10u;
  if (kind == 1) hs |= 0x20u;
  if (attacker != nullptr) {
    if (attacker->IsMoveAble()) hs |= 0x1000u;
    if (BoundKind(attacker) != 0 && attacker->guard_rec.words[CHARA_STATUS_REC::kBoundEnd] != 0) hs |= 0x100u;
  }
  c->hit_status = hs;
  if ((flags & 0x2u) != 0) c->last_hit_chara = attacker;

  // The result is also reported to one more object: an effect's owner, or the partner of a linked
  // fighter. An effect without an owner gets itself as target.
  CHARA_DATA* target = nullptr;
  bool always_or = false;
  if (c->object_no >= kFirstEffectObjectNo) {
    target = OwnerOrSelf(c);
  } else if (c->object_no == 0 && Chara_IsPartnerLinked(c, 1)) {
    target = PartnerTarget(objects, c);
    always_or = true;
  }
  if (target == nullptr || target->side != c->side || BoundKind(target) != 0) return;
  // The target records the whole status word even when the test below keeps the flags out of its
  // own `hit_status`.
  target->hit_status_last = c->hit_status;
  // A partner takes the flags unconditionally; an owner takes them only from a chain object that
  // the chain test ties to it.
  if (always_or || ((c->object_flags & 0x40000u) != 0 && Chara_IsChainMember(c, target))) {
    target->hit_status |= flags;
  }
  if ((flags & 0x2u) != 0) target->last_hit_chara = attacker;
}

bool Chara_IsChainMember(const CHARA_DATA* c, const CHARA_DATA* other) {
  if ((c->object_flags & 0x40000u) == 0 || other == nullptr) return false;
  const CHARA_DATA* o = c;
  // Looks at up to nine objects, starting with `c` and going up the parents. Reaching `other`
  // itself ends the walk without a match, so an object is not a member of its own chain.
  for (int step = 0; step < 9 && o != nullptr && o != other; ++step) {
    if (o->mv_unique[4] == other->mv_unique[3]) return true;
    o = o->parent;
  }
  return false;
}

void Chara_SetAttackActive(BtlObjectsState& objects, CHARA_DATA* c, int32_t n) {
  const uint8_t v = static_cast<uint8_t>(n);
  c->attack_active = c->attack_active2 = c->attack_active3 = v;
  if (n > 0) {
    c->attack_serial = objects.AttackSerial;
    // The sum is unsigned so that it wraps without overflow: 32767 is followed by -32768, and -1
    // by 1, because serial 0 is skipped.
    const int16_t next = static_cast<int16_t>(static_cast<uint16_t>(objects.AttackSerial) + 1u);
    objects.AttackSerial = next == 0 ? 1 : next;
  }
}

void Chara_CountDownAttack(CHARA_DATA* c) {
  // Only the first of the three activity values counts down; the other two keep what
  // Chara_SetAttackActive gave them.
  if (c->attack_active != 0) --c->attack_active;
}

int32_t Chara_SetMuki(CHARA_DATA* c, int32_t dir, bool restart) {
  // A negative `dir` flips the facing, 0 gives 0 and a positive one gives 1.
  const uint8_t want = dir < 0 ? static_cast<uint8_t>(c->muki == 0 ? 1 : 0) : static_cast<uint8_t>(dir != 0 ? 1 : 0);
  const bool changed = want != c->muki;
  c->muki = want;
  c->muki_req = want;
  // Asking for the facing the object already has leaves its input records and `turn_wait` alone.
  if (!changed) return 0;
  // A turn forgets the held-button state (kept as at construction).
  for (uint8_t* rec : {c->input_a, c->input_b}) {
    std::memset(rec, 0, 16);
    rec[11] = 255;
    rec[15] = 255;
  }
  c->turn_wait = restart ? 0 : 200;
  return 1;
}

int32_t Chara_NextCmdUniqueId(CHARA_DATA* c) {
  // Added as unsigned so that the wrap is defined; 0 is skipped, as with the attack serial.
  const int32_t next = static_cast<int32_t>(static_cast<uint32_t>(c->cmd_unique_id) + 1u);
  c->cmd_unique_id = next == 0 ? 1 : next;
  return c->cmd_unique_id;
}

namespace {

void SetSpLimit(int32_t* limit, int32_t* time, int32_t a, int32_t b) {
  // A limit already in force can only be lowered: with 500 set, 800 stays 500 and 300 becomes 300.
  // A limit of 0 counts as none, so the next value is taken as it is. The time is replaced either
  // way.
  if (*limit != 0 && a > *limit) a = *limit;
  *limit = std::max(a, 0);
  *time = std::max(b, 0);
}

}  // namespace

void Chara_SetSpLimitBound(CHARA_DATA* c, int32_t a, int32_t b) {
  CBtlSpGauge& g = OwnerOrSelf(c)->sp_gauge;
  SetSpLimit(&g.bound_limit, &g.bound_limit_time, a, b);
}

void Chara_SetSpLimitCombo(CHARA_DATA* c, int32_t a, int32_t b) {
  CBtlSpGauge& g = OwnerOrSelf(c)->sp_gauge;
  SetSpLimit(&g.combo_limit, &g.combo_limit_time, a, b);
}

int32_t Chara_AddSpGauge(CHARA_DATA* c, int32_t value, bool negative, int32_t flags) {
  return OwnerOrSelf(c)->sp_gauge.AddValue(value, negative ? 1 : 0, (flags & 1) != 0);
}

int32_t Chara_GetCounterHitKind(const CHARA_DATA* c) {
  // The byte cast keeps an active value within 0..255, so it can't be mistaken for the -1 of an
  // inactive one.
  return c->counter_hit_flag.IsActive() ? static_cast<uint8_t>(c->counter_hit_flag.value) : -1;
}

bool Chara_IsGuardSp2(const CHARA_DATA* c) { return c->guard_sp == 2; }
bool Chara_IsGuardSp3(const CHARA_DATA* c) { return c->guard_sp == 3; }
bool Chara_IsGuardSpAny(const CHARA_DATA* c) { return c->guard_sp != 0; }
bool Chara_IsGuardSp2or3(const CHARA_DATA* c) { return c->guard_sp == 2 || c->guard_sp == 3; }

void Chara_CacheCancelTests(CHARA_DATA* c) {
  c->cancel_cache[0] = c->IsMoveAble() ? 0xFF : 0;
  // The order of these masks fixes the cache slots 1 to 5, and the switch in Chara_GetCachedCancel
  // must follow it.
  static constexpr int32_t kMasks[5] = {1, 2, 4, 8, 6};
  for (int i = 0; i < 5; ++i) c->cancel_cache[i + 1] = static_cast<uint8_t>(c->CheckCancel(kMasks[i]));
}

uint8_t Chara_GetCachedCancel(const CHARA_DATA* c, int32_t mask) {
  switch (mask) {
    case 1: return c->cancel_cache[1];
    case 2: return c->cancel_cache[2];
    case 4: return c->cancel_cache[3];
    case 8: return c->cancel_cache[4];
    case 6: return c->cancel_cache[5];
    // A mask without a slot reads the move-able test. The answers are those of the last
    // Chara_CacheCancelTests call, not of the object's present state.
    default: return c->cancel_cache[0];
  }
}

// Life in thousandths, where each band counts by its weight and not by its size. Take base 2000,
// band 3 of 1000 with weight 40 and band 2 of 3000 with weight 60, the rest 0. Life 1500 is half
// of the first 3000, giving 200; life 4500 fills that part (400) and half of the next (300),
// giving 700.
int32_t Chara_GetLifeRatio(const CHARA_DATA* c, int32_t life) {
  const CHARA_STATUS* s = c->GetStatus();
  if (s == nullptr) return 0;
  const int64_t base = s->words[CHARA_STATUS::kLifeBase];
  int64_t total = base;
  for (int i = 0; i < 4; ++i) total += s->words[CHARA_STATUS::kLifeBands + i];
  if (total <= 0) return 0;
  if (life >= total) return 1000;
  // No life left reads as 0; below 0 too, which also keeps the band walk
  // from dividing by a band of no life.
  if (life <= 0) return 0;
  int64_t sum = 0;     // S
  int64_t weights = 0;  // D
  bool first = true;
  for (int band = 3; band >= 0; --band) {
    const int64_t weight = s->words[CHARA_STATUS::kLifeWeights + band];
    if (weight == 0) continue;
    // The base life is added to the first band that has a weight, counted from band 3 down.
    const int64_t f = s->words[CHARA_STATUS::kLifeBands + band] + (first ? base : 0);
    first = false;
    if (sum + f >= life) {
      if (life == sum) return static_cast<int32_t>(10 * weights);
      // Here sum < life <= sum + f, so f is positive.
      const int64_t part = weight * ((life - sum) * 1000 / f) / 100;
      // At least 1 is added, so a sliver of life in a band still shows after the rounding down.
      return static_cast<int32_t>(10 * weights + std::max<int64_t>(1, part));
    }
    weights += weight;
    sum += f;
  }
  return 0;
}

int32_t Chara_UpdateLowLifeFlag(CHARA_DATA* c, bool clear) {
  PLAYER_DATA* p = c->player;
  if (p == nullptr) return 0;
  if (p->ko_state[0] != 0 || c->GetStatus() == nullptr) return c->low_life;
  // 300 is 30 percent. The call answers 1 just on the step the flag goes up, and later calls
  // answer 0 while it stays up.
  if (Chara_GetLifeRatio(c, c->hp) <= 300) {
    const bool was_clear = c->low_life == 0;
    c->low_life = 1;
    return was_clear ? 1 : 0;
  }
  // Without `clear` the flag stays up even after life has recovered above the mark.
  if (clear) c->low_life = 0;
  return 0;
}

int32_t Chara_GetHoseiMinValue(const CHARA_DATA* c) { return c->hosei_min == 0 ? 100 : c->hosei_min; }

namespace {

int32_t PostureOf(const CHARA_DATA* c) {
  // An active posture override wins over the frame. A frame without a state record counts as
  // standing, while a missing frame gives -1.
  if (c->as_pos_status.IsActive()) return static_cast<uint8_t>(c->as_pos_status.value);
  const Mrv6Frame* f = c->CurrentFrame();
  if (f == nullptr) return -1;  // no frame
  return f->state != nullptr ? f->state->posture : _Status_Stand;
}

}  // namespace

bool CHARA_DATA::IsPosStateAir() const { return PostureOf(this) == _Status_Air; }
bool CHARA_DATA::IsPosStateStand() const {
  const int32_t p = PostureOf(this);
  // An object without a frame counts as standing, so it is neither in the air nor crouching.
  return p == _Status_Stand || p == -1;
}
bool CHARA_DATA::IsPosStateCrouch() const { return PostureOf(this) == _Status_Crouch; }

int32_t CHARA_DATA::FindPatternIndex(const char* name, int32_t hint) const {
  if (name == nullptr || name[0] == '\0') return -1;
  const Mrv6DataList* data = pattern_data != nullptr ? pattern_data : anim.patterns;
  if (data == nullptr) return -1;
  const auto& pats = data->patterns;
  auto matches = [&](size_t i) { return pats[i] != nullptr && pats[i]->name == name; };
  // The hint spares the search when it still names the right pattern. With duplicate names a
  // matching hint wins; otherwise the first match is returned.
  if (hint >= 0 && static_cast<size_t>(hint) < pats.size() && matches(static_cast<size_t>(hint))) return hint;
  for (size_t i = 0; i < pats.size(); ++i) {
    if (matches(i)) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t Chara_FindFrameId(const CHARA_DATA* c, int32_t pattern, int32_t id) {
  const Mrv6DataList* data = c->pattern_data != nullptr ? c->pattern_data : c->anim.patterns;
  if (data == nullptr) return -1;
  // A negative `pattern` means the current one. If that is negative too, the unsigned cast makes
  // it huge and the size test below turns it away.
  const uint32_t p = static_cast<uint32_t>(pattern < 0 ? c->anim.pattern : pattern);
  if (p >= data->patterns.size() || data->patterns[p] == nullptr) return -1;
  const auto& frames = data->patterns[p]->frames;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (frames[i] != nullptr && frames[i]->image.afid == id) return static_cast<int32_t>(i);
  }
  return -1;
}

const Mrv6Frame* Chara_GetFrame(const CHARA_DATA* c, int32_t pattern, int32_t index) {
  const Mrv6DataList* data = c->pattern_data != nullptr ? c->pattern_data : c->anim.patterns;
  // Here a negative pattern is refused, where Chara_FindFrameId would take the current one.
  if (data == nullptr || pattern < 0 || index < 0) return nullptr;
  const size_t p = static_cast<size_t>(pattern);
  if (p >= data->patterns.size() || data->patterns[p] == nullptr) return nullptr;
  const auto& frames = data->patterns[p]->frames;
  const size_t f = static_cast<size_t>(index);
  return f < frames.size() ? frames[f] : nullptr;
}

bool Chara_IsOut(const CHARA_DATA* c) {
  // While `alive_flag` is active it decides alone, and `out_flag` is not looked at.
  if (c->alive_flag.IsActive()) return static_cast<uint8_t>(c->alive_flag.value) == 0;
  return c->out_flag == 1;
}

bool Chara_IsSuperArmor(const CHARA_DATA* c) {
  if (c->object_no != 0) return false;
  if (!c->super_armor.IsActive() || static_cast<uint8_t>(c->super_armor.value) == 0) return false;
  const PLAYER_DATA* p = FighterOf(c);
  // The fighter's `armor_off` cancels the armor even while the object's own value is active.
  return !(p != nullptr && p->armor_off != 0);
}

bool Chara_IsKeyCheckOn(BtlObjectsState& objects, const CHARA_DATA* c) { return objects.BtlRunMode != 2 && c->work_byte_9 == 0; }

bool Chara_SetKeyCheck(BtlObjectsState& objects, CHARA_DATA* c, bool on) {
  const bool before = Chara_IsKeyCheckOn(objects, c);
  c->work_byte_9 = on ? 0 : 1;
  // Tells whether the requested state differs from the effective one before the call, which also
  // depends on the run mode.
  return on != before;
}

bool Chara_IsChainObject(const CHARA_DATA* c) { return (c->object_flags & 0x40000u) != 0; }

bool Chara_IsPartnerLinked(const CHARA_DATA* c, int32_t bit) {
  if (c->object_no != 0) return false;
  const PLAYER_DATA* p = FighterOf(c);
  if (p == nullptr || (p->player_flags & kPairStandbyBit) == 0) return false;
  // `bit` is a mask, and one shared bit is enough.
  return c->partner_flag.IsActive() && (c->partner_flag.value & bit) != 0;
}

uint32_t Chara_GetDrawColorWord(const CHARA_DATA* c) {
  uint32_t w = static_cast<uint32_t>(c->work_byte_1) << 24;
  // Player numbers 4 to 10 go into bits 16 to 23; others leave them 0. A `work_byte_1` of 2 with
  // player 5 gives 0x02050000.
  if (c->player_no >= 4 && c->player_no <= 10) w |= static_cast<uint32_t>(c->player_no) << 16;
  return w;
}

void CFindObject::SetFirst() {
  index = count = 0;
  done = owner == nullptr || owner->my_object_count <= 0 ? 1 : 0;
}

CHARA_DATA* CFindObject::GetNext(int32_t filter) {
  if (done != 0 || owner == nullptr) return nullptr;
  const std::vector<CHARA_DATA*>& slots = owner->my_objects;
  const int32_t end = static_cast<int32_t>(slots.size());
  for (;;) {
    if (index < 0 || index >= end || count >= owner->my_object_count) {
      done = 1;
      return nullptr;
    }
    CHARA_DATA* o = slots[static_cast<size_t>(index++)];
    if (o == nullptr) continue;
    // Counts occupied slots, including those the filter rejects, since it is compared with the
    // owner's object count. The walk can then stop before the empty slots at the end.
    ++count;
    if (filter >= 0 && o->spawn_value != filter) continue;
    if (count >= owner->my_object_count || index >= end) done = 1;
    return o;
  }
}

int32_t CharaStatus_GetLifeTotal(const CHARA_STATUS* s) {
  // Summed in 64 bits and held to 0..INT32_MAX, so large bands can't overflow.
  int64_t t = s->words[CHARA_STATUS::kLifeBase];
  for (int i = 0; i < 4; ++i) t += s->words[CHARA_STATUS::kLifeBands + i];
  return static_cast<int32_t>(std::clamp<int64_t>(t, 0, INT32_MAX));
}

float CharaStatus_GetLifeRatioF(const CHARA_STATUS* s, int32_t life) {
  const int32_t total = CharaStatus_GetLifeTotal(s);
  if (total <= 0) return 0.0f;
  if (life >= total) return 1.0f;
  // A plain share of the total, without the band weights of Chara_GetLifeRatio. A negative life
  // gives a negative share.
  return static_cast<float>(life) / static_cast<float>(total);
}

int32_t StatusTable_Lookup(const StatusTable& table, int32_t a, int32_t empty_default) {
  if (table.empty()) return empty_default;
  const int32_t fallback = std::max(table.back().second, 0);
  // Expects rising thresholds. The last entry's threshold is not compared; its value, at least 0,
  // is the fallback. With (10,5), (20,-1), (99,7), 8 gives 5, 15 meets the negative value and
  // gives 7, and 50 gives 7.
  for (size_t i = 0; i + 1 < table.size(); ++i) {
    if (table[i].first >= a) return table[i].second >= 0 ? table[i].second : fallback;
  }
  return fallback;
}

int32_t StatusTable_LookupAtLeast(const StatusTable& table, int32_t a, int32_t empty_default) {
  if (table.empty()) return empty_default;
  // The counterpart for falling thresholds: with (50,3), (20,2), (0,1), 30 gives 2 and 5 gives 1.
  // Negative values are returned as they are.
  for (size_t i = 0; i + 1 < table.size(); ++i) {
    if (table[i].first <= a) return table[i].second;
  }
  return table.back().second;
}

int32_t RateSteps_Lookup(const std::vector<std::pair<int32_t, int32_t>>& steps, int32_t n) {
  if (n < 1) return 100;
  int32_t last = 100;
  for (size_t i = 0; i < steps.size() && i < 12; ++i) {
    if (steps[i].first == 0) break;
    // A pair's value holds for counts below its threshold, and the last value continues beyond.
    // With (3,90), (5,80), (0,0), counts 1 and 2 give 90, and 3 and up give 80.
    if (steps[i].first > n) return steps[i].second;
    last = steps[i].second;
  }
  return last;
}

void ReverseCorrect_Clear(PLAYER_DATA* p) {
  p->reverse_correct = 0;
  p->reverse_hold = 0;
}

int32_t ReverseCorrect_Add(PLAYER_DATA* p, int32_t value, int32_t hold) {
  const int64_t v = int64_t{p->reverse_correct} + value;
  p->reverse_correct = static_cast<int32_t>(std::clamp<int64_t>(v, 0, 10000));
  const int32_t old_hold = p->reverse_hold;
  // A shorter hold doesn't cut a longer one that is running. The caller gets the hold from before
  // the call.
  p->reverse_hold = std::max(hold, old_hold);
  return old_hold;
}

// A correction of 0..10000 becomes a rate of 0..5500, in hundredths of a percent.
int32_t ReverseCorrect_GetRate(const PLAYER_DATA* p) { return p->reverse_correct * 5500 / 10000; }

int32_t ReverseCorrect_Apply(const PLAYER_DATA* p, int32_t value) {
  if (p->reverse_correct == 0 || value == 0) return value;
  const int32_t r = ReverseCorrect_GetRate(p);
  // The rate is cut to whole percent first: correction 5000 gives 2750, then 27, so 1000 loses 270
  // and becomes 730. A correction too small for one percent still takes off 1.
  const int32_t c = static_cast<int32_t>(int64_t{value} * (r / 100) / 100);
  return value - std::max(c, 1);
}

void ReverseCorrect_Step(PLAYER_DATA* p) {
  if (p->reverse_hold > 0) {
    --p->reverse_hold;
    // The step that brings the hold to 0 goes on to the drop, so a hold of 3 delays it by two
    // steps.
    if (p->reverse_hold > 0) return;
  }
  p->reverse_hold = 0;
  int32_t& v = p->reverse_correct;
  if (v == 0) return;
  // The higher the correction, the slower it falls: 9500 loses 25 a step, 1000 loses 70. The marks
  // are exclusive, so exactly 9000 loses 32.
  int32_t drop = 70;
  if (v > 9000) drop = 25;
  else if (v > 8000) drop = 32;
  else if (v > 7000) drop = 35;
  else if (v > 6000) drop = 38;
  else if (v > 5000) drop = 40;
  else if (v > 4000) drop = 42;
  else if (v > 3000) drop = 45;
  else if (v > 2000) drop = 55;
  else if (v > 1000) drop = 60;
  v = std::max(v - drop, 0);
}

const char* MessageQueue_Get(const PLAYER_DATA* p, int32_t i) {
  if (i < 0 || i >= p->message_count || i >= 2) return nullptr;
  return p->message_texts[i];
}

void MessageQueue_Push(PLAYER_DATA* p, const char* text) {
  // An empty text is ignored, and so is a new one when both slots are taken; nothing queued is
  // pushed out.
  if (text == nullptr || text[0] == '\0' || p->message_count >= 2) return;
  char* slot = p->message_texts[p->message_count];
  // Longer texts are cut at 63 characters rather than overrun the slot.
  std::strncpy(slot, text, 63);
  slot[63] = '\0';
  ++p->message_count;
}

void MessageQueue_Pop(PLAYER_DATA* p) {
  // Takes away the text pushed last, not the oldest. Its characters stay in the slot until a push
  // or a clear overwrites them.
  if (p->message_count > 0) --p->message_count;
}

void MessageQueue_Clear(PLAYER_DATA* p) {
  p->message_count = 0;
  std::memset(p->message_texts, 0, sizeof p->message_texts);
}

void CHARA_DATA::ApplyDrawTransform(float m[4][4]) const {
  // Translation sits in row 3, so each step acts after what the matrix already holds. Scale and
  // rotation leave the point x = -`rot_cx`, y = `rot_cy` in place: it is moved to the origin first
  // and back at the end.
  const bool pivot = rot_cx != 0 || rot_cy != 0;
  const float cx = static_cast<float>(rot_cx);
  const float cy = static_cast<float>(rot_cy);
  if (pivot) {
    m[3][0] += cx;
    m[3][1] -= cy;
  }
  for (int r = 0; r < 4; ++r) {
    m[r][0] *= scale_x;
    m[r][1] *= scale_y;
  }
  if (angle != 0) {
    // 10000 units are a full turn, so 2500 is a quarter turn and takes (1, 0) to (0, 1).
    const float a = static_cast<float>(angle) / 10000.0f * 6.28318530718f;
    const float co = std::cos(a);
    const float si = std::sin(a);
    for (int r = 0; r < 4; ++r) {
      // Both values are read before either is written, as each result needs the two old ones.
      const float x = m[r][0];
      const float y = m[r][1];
      m[r][0] = x * co - y * si;
      m[r][1] = x * si + y * co;
    }
  }
  if (pivot) {
    m[3][0] -= cx;
    m[3][1] += cy;
  }
}

void CHARA_DATA::ApplyScreenTransform(const BtlObjectsState& objects, float m[4][4]) const {
  ApplyDrawTransform(m);
  // The mirror for a non-zero `muki` comes after the object's own rotation, so a mirrored object
  // also appears to turn the other way. The y axis is flipped for both facings.
  const float sx = objects.BtlScreenScaleX * (muki != 0 ? -1.0f : 1.0f);
  const float sy = -objects.BtlScreenScaleY;
  for (int r = 0; r < 4; ++r) {
    m[r][0] *= sx;
    m[r][1] *= sy;
  }
}

}  // namespace battle
