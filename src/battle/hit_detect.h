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

struct CHARA_DATA;
struct Mrv6AttackBlock;
struct Mrv6HitRect;

// A box placed in the world: 1/128 pixel, left <= right, top <= bottom.
struct HitRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  uint8_t bits = 0;  // exclusion bits: boxes sharing one never touch
};

// A character-data box (pixels, relative to the origin) placed in the world:
// x mirrored when the object faces left, both axes normalised.
HitRect Chara_ToWorldRect(const CHARA_DATA* object, const Mrv6HitRect& box);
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

// The passes of one attacker over the SpPrio list.
void Chara_CheckStrikeHits(CHARA_DATA* attacker, const std::vector<CHARA_DATA*>& list);
void Chara_CheckCatchHits(CHARA_DATA* attacker, const std::vector<CHARA_DATA*>& list);
// The fighters' bodies (object number 0) of the update list in SpPrio order,
// highest first, equal priorities in list order.
std::vector<CHARA_DATA*> Btl_MakeSpPrioList();
