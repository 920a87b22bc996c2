// Public header of src/battle/hits (namespace battle).
// Who is fighting whom, and what is coming: the battle object helpers the
// character update, the hit code, the scripts and the CPU opponent share to
// find opponents, walk the enemies of an object, ask side-wide questions,
// bound an object's boxes and foresee whether an incoming projectile will
// touch it. Also the thin wrappers over a fighter's skill buffers and the
// small table lookups and state entries used beside them.
//
// Positions are in 1/128 pixel, y grows downwards. Game thread only.
#pragma once

#include <cstdint>

#include "battle/objects/chara_data.h"
#include "battle/hits/hit_detect.h"

namespace battle {

struct BtlHitsState;
struct BtlObjectsState;

struct CHARA_DATA;
struct PLAYER_DATA;

}  // namespace battle

namespace chardata { struct CMrv6AnimState; }

namespace battle {

struct BtlUpdateEntry;
struct BtlUpdateList;
struct StopTimeList;
namespace BtlMvFunc {
struct MvInterruptInfo;
}

// ---- opponents and sides ----

// The active fighter of the object's side; null for no object.
PLAYER_DATA* Chara_GetPlayerData(const BtlObjectsState& objects, const CHARA_DATA* object);
// A fighter's body (object number 0) that is its side's active fighter.
int32_t Chara_IsMainPlayerObject(const BtlObjectsState& objects, const CHARA_DATA* object);
// a is not b, on another side, a main player object and not out.
int32_t Chara_IsLiveEnemyFighter(const BtlObjectsState& objects, const CHARA_DATA* a, const CHARA_DATA* b);
// The nearest opponent's active fighter in update-list order: mode 1 by the
// distance of the origins, any other mode by |dx|; with max nonzero those
// farther are skipped; on a tie the earlier one. Null when none.
CHARA_DATA* Chara_FindNearEnemy(BtlObjectsState& objects, const CHARA_DATA* object, int32_t mode, int32_t max);
// The object's target (the active fighter of the side of its last hit
// object, else the nearest enemy by |dx|) and |dx| to it (0 without one).
CHARA_DATA* Chara_GetTargetDistanceX(BtlObjectsState& objects, const CHARA_DATA* object, int32_t* distance);
// |dx| to the nearest enemy (by distance) while that enemy's frame is a
// catchable one (bit 0x1 of the word after its attribute flags); else 0.
int32_t Chara_GetNearEnemyCatchDistance(BtlObjectsState& objects, const CHARA_DATA* object);

// Walks the enemies of an owner: first the twelve fighter records, then the
// effect objects; an object qualifies when it exists, is not the owner, is
// on another side and is not out.
class CFindEnemy {
 public:
  // Walks the pools of `objects`, the part that holds the owner.
  void Init(BtlObjectsState& objects, const CHARA_DATA* owner);
  // The next enemy, null at the end (and ever after).
  CHARA_DATA* GetNext();
  // What GetNext last returned.
  CHARA_DATA* Current() const { return current_; }

 private:
  BtlObjectsState* objects_ = nullptr;
  const CHARA_DATA* owner_ = nullptr;
  int32_t phase_ = 0;
  int32_t index_ = 0;
  int32_t end_ = 12;
  CHARA_DATA* current_ = nullptr;
};

// Runs the interrupt on every live active fighter's body of the side (every
// side when negative).
int32_t Btl_ApplyToActivePlayer(BtlObjectsState& objects, int32_t side, BtlMvFunc::MvInterruptInfo* info);
// 0 while a round call or a finish holds the round, while any object has
// its GRV limit, and while the side's active fighter is knocked out, in a
// bound or captured ("Mv_Bound_Capture"); else 1.
int32_t Btl_IsSideNotCaptured(BtlHitsState& hits, int32_t side);

// An update-list walk that skips entries without a live object and removed
// ones.
struct UpdateListIterator {
  int32_t index = 0;
  int32_t visited = 0;
};
BtlUpdateEntry* UpdateList_NextLive(BtlObjectsState& objects, UpdateListIterator* it);

// ---- boxes and the projectile prediction ----

// The bounding rectangle of the current frame's hurt boxes (slots 1 to 8)
// or attack boxes, always holding the origin, in the world. 0 without a
// current frame (or, for attacks, without attack boxes).
int32_t Chara_GetHurtBoundingRect(const CHARA_DATA* object, HitRect* out);
int32_t Chara_GetAttackBoundingRect(const CHARA_DATA* object, HitRect* out);
// s is an attacking effect object of another side moving mostly sideways.
int32_t Chara_IsIncomingProjectile(const CHARA_DATA* self, const CHARA_DATA* s);
// Frames (1 to 59) until the projectile's attack rectangle, moving with its
// speeds and accelerations, touches the target rectangle; 0 for no contact
// within 60 frames or one at once; -1 for a rectangle far out of the world.
int32_t Chara_PredictBoxContact(const CHARA_DATA* projectile, HitRect attack, const HitRect& target);
// Frames until the first incoming projectile would touch the object; 0 for
// none; -1 without a current frame.
int32_t Chara_AttackWouldHit(BtlObjectsState& objects, const CHARA_DATA* object);

// ---- skill buffers and small helpers ----

int32_t Chara_SkillPatContainsKey(const CHARA_DATA* object, int32_t key);
// The attacker's animation pair (pattern, stamp) conflicts with the held
// pairs (same pattern, another stamp): a new instance of a pattern used.
int32_t Chara_CheckHitPattern(const CHARA_DATA* object, const chardata::CMrv6AnimState& anim);
int32_t Chara_AddHitPattern(CHARA_DATA* object, const chardata::CMrv6AnimState& anim);
int32_t Chara_ClearSkillNames(CHARA_DATA* object);
int32_t Chara_CheckUseSkill(const CHARA_DATA* object, const char* name);
int32_t Chara_AddSkillName(CHARA_DATA* object, const char* name);
int32_t Chara_ClearHitPatterns(CHARA_DATA* object);
// The current move's name equals name exactly (empty when no move).
int32_t Chara_NameMatches(const CHARA_DATA* object, const char* name);

// A (threshold, value) table read from the top: 0 for n 0 or an empty
// table; else the value of the first pair among all but the last whose
// threshold is n or less, else the last pair's value.
struct StepPair {
  int32_t threshold = 0;
  int32_t value = 0;
};
int32_t StepTable_LookupDescending(const StepPair* table, int32_t count, int32_t n);
// The same over a status table's (threshold, value) pairs.
int32_t StepTable_LookupDescending(const StatusTable& table, int32_t n);

// Small state entries: two big-endian words (8 bytes); one byte and five
// big-endian words (21 bytes). Each returns its size.
struct PairEntry {
  int32_t a = 0, b = 0;
};
int32_t PairEntry_Save(const PairEntry& entry, uint8_t* block);
int32_t PairEntry_Load(PairEntry* entry, const uint8_t* block);
struct ByteWordsEntry {
  uint8_t flag = 0;
  int32_t words[5] = {};
};
int32_t ByteWordsEntry_Save(const ByteWordsEntry& entry, uint8_t* block);
int32_t ByteWordsEntry_Load(ByteWordsEntry* entry, const uint8_t* block);

}  // namespace battle
