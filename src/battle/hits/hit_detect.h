// Public header of src/battle/hits (namespace battle).
// Hit detection: once per battle frame, which attacks touch which battle
// objects. An attack's boxes of the current frame are placed in the world by
// the object's position and facing and tested against the hurt boxes of
// every object of the SpPrio list through a fixed set of filters (sides,
// invulnerability, reaction state, guard-flag gate, hit-check flags). What
// is found is only recorded: each contact goes into the target's received
// hit list (at most 8), which hit resolution applies at the start of the
// next frame. The strike pass handles ordinary attacks, the catch pass
// throws. The body push and the clash test use the same geometry.
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace battle {

struct BtlObjectsState;

struct CHARA_DATA;

}  // namespace battle

namespace chardata { struct Mrv6AttackBlock; }
namespace chardata { struct Mrv6HitRect; }

namespace battle {

// A box placed in the world: 1/128 pixel, left <= right, top <= bottom.
struct HitRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  uint8_t bits = 0;  // exclusion bits: boxes sharing one never touch
};

// A character-data box (pixels, relative to the origin) placed in the world:
// x mirrored when the object faces left, both axes normalised.
HitRect Chara_ToWorldRect(const CHARA_DATA* object, const chardata::Mrv6HitRect& box);
// Strict overlap (shared edges do not touch); the contact rectangle into out.
bool Rect_Intersect(const HitRect& a, const HitRect& b, HitRect* out);

// The world rectangles of the current frame's non-empty attack boxes.
int32_t Chara_BuildAttackRects(const CHARA_DATA* object, std::vector<HitRect>* rects);
// Hurt slots first .. first + count - 1 of the target against the rectangles
// (slots outer, rectangles inner); 1 and the contact on the first touch.
int32_t Chara_TestHurtBoxes(const std::vector<HitRect>& rects, const CHARA_DATA* target, int32_t first,
                            int32_t count, HitRect* out);
// 1 when the target's origin is strictly inside one of the rectangles.
int32_t Chara_TestOriginPoint(const std::vector<HitRect>& rects, const CHARA_DATA* target, HitRect* out);

// Strike and throw invulnerability: 10 full, 1 timed, 0 none.
int32_t Chara_GetMutekiDage(const CHARA_DATA* object);
int32_t Chara_GetMutekiNage(const CHARA_DATA* object);
bool Chara_IsHeldByHitStop(const CHARA_DATA* object);
// Invincibility bits: kind 0 the override while it runs else the frame's,
// 1 the frame's, 2 the override or 0.
uint32_t Chara_GetInvincibleAttackFlag(const CHARA_DATA* object, int32_t kind);
uint32_t Chara_GetInvincibleDefenseFlag(const CHARA_DATA* object, int32_t kind);
// The hit-check match of an attacker against a target (0 none).
uint32_t Chara_GetHitCheckMatch(const CHARA_DATA* attacker, const CHARA_DATA* target);
// 0 no, 1 yes, 255 a flagged contact (reported instead of hitting).
int32_t Chara_CanStrikeTarget(const CHARA_DATA* attacker, const CHARA_DATA* target);
// The guard-flag gate: 1 when the attack may touch the target's state.
int32_t Chara_CheckGuardFlagTarget(const CHARA_DATA* attacker, const CHARA_DATA* target);

// Box queries of the battle scripts. A box range of the current frame by
// kind: 0 every attack box; 1 the body box (hurt slot 0); 2 the hurt boxes,
// slots 1 to 8 (within the frame's count); 3 and above the single extra box
// kind + 6. Empty boxes are skipped; nothing without a frame.
std::vector<HitRect> Chara_GetWorldBoxes(int32_t kind, const CHARA_DATA* object);
// Whether a box of the object's range touches one of the rectangles.
bool Chara_BoxesOverlapRects(const std::vector<HitRect>& rects, const CHARA_DATA* object, int32_t kind);
// The first object whose boxes touch the caller's boxes of `own_kind` (at
// most ten of them): the fighters' slots in order, then with `lists` 2 the
// live effect objects; never the caller nor an object that is out. Sides:
// 0 the other side only, 1 the caller's only, else both. A nonzero
// `other_kind` tests that range of the other objects; 0 tests their attack
// boxes, of attacks still out (any attack once `attack_filter` / 10 is not
// 0) whose flags lack 0x8, selected by `attack_filter` % 10: 1 strikes
// guardable standing, 2 strikes guardable crouching, 3 and 6 any strike, 4
// and 5 such catches, 7 and 8 any such attack, else any attack but a catch
// without guard bits. Null when nothing touches.
CHARA_DATA* Btl_FindBoxContact(BtlObjectsState& objects, const CHARA_DATA* caller, int32_t own_kind, int32_t other_kind, int32_t side_filter,
                               int32_t lists, int32_t attack_filter);

// The passes of one attacker over the SpPrio list.
void Chara_CheckStrikeHits(BtlHitsState& hits, CHARA_DATA* attacker, const std::vector<CHARA_DATA*>& list);
void Chara_CheckCatchHits(BtlObjectsState& objects, CHARA_DATA* attacker, const std::vector<CHARA_DATA*>& list);
// The fighters' bodies (object number 0) of the update list in SpPrio order,
// highest first, equal priorities in list order.
std::vector<CHARA_DATA*> Btl_MakeSpPrioList(const BtlObjectsState& objects);

}  // namespace battle
