// Body push: before the hit passes of each frame, battle objects whose
// overlap boxes (hurt slot 0) overlap an opposing object's are pushed apart
// horizontally, the overlap split by their `kasanari_value` weights (the
// heavier moves less), and a fighter pushed past a stage edge drags the
// other object back with it. Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct BtlHitsState;
struct BtlObjectsState;

struct CHARA_DATA;

// Not out, not captured, overlap box on, not in a reaction that lets
// bodies pass.
bool Chara_CanBePushed(const CHARA_DATA* object);
bool Chara_CanPushAgainst(const CHARA_DATA* object, const CHARA_DATA* other);
// The split of an overlap between the two without moving anything.
void Chara_SplitOverlap(const CHARA_DATA* object, const CHARA_DATA* other, int32_t* object_share,
                        int32_t* other_share, int32_t overlap);
// Moves both apart; returns the other's share. At equal x two fighters'
// bodies go by their places in the side order of `objects` (without it,
// by facing and height alone).
int32_t Chara_PushApart(CHARA_DATA* object, CHARA_DATA* other, int32_t overlap);
int32_t Chara_PushApart(const BtlObjectsState* objects, CHARA_DATA* object, CHARA_DATA* other, int32_t overlap);
// The side order: the left-to-right places of the fighters' bodies
// (position_order, by player number; kSideOrderUnplaced for those not in
// the fight), refreshed by x at the start of the push pass. Bodies at the
// same x, one holding the other, or one keeping the other in its combo
// keep their last order.
inline constexpr int32_t kSideOrderUnplaced = 12;
void Btl_UpdateSideOrder(BtlHitsState& hits);
// The battle set-up's pass once the fighters stand at their start: every
// fighter in the battle by x alone, so that fighters a placement puts
// side by side at a wall keep that order once the wall brings them to one x.
void Btl_SortSideOrderByX(BtlHitsState& hits);
// Pushes one object out of every overlapping opposing object.
void Chara_ResolveBodyBox(const BtlHitsState& hits, CHARA_DATA* object);
// The side order's refresh, then Chara_ResolveBodyBox for every live
// object of the update list.
void Btl_RunBodyBoxPass(BtlHitsState& hits);
// Where a horizontal move of the object from from_x to to_x (origin x, its
// box placed at height at_y) ends when it may not pass through a body: it
// stops where its overlap box meets the first overlap box ahead of it that
// the push pass would push it out of. A move away from a body, or by an
// object without a body, is not shortened; an object already overlapping
// a body goes no deeper into it. Never moves further than to_x.
int32_t Chara_StopAtBodies(const BtlHitsState& hits, const CHARA_DATA* object, int32_t from_x, int32_t to_x, int32_t at_y);

}  // namespace battle
