// Linked objects and the end of a battle object.
//
// So far this holds only what the move machinery needs: ending an effect
// object (its move requested "..." or finalized with no move). The linked
// objects' processing lands with the rest of the object-end rules.
#pragma once

#include <cstdint>

struct CHARA_DATA;

// Takes the object out of play: an effect object's slot is freed, it leaves
// the effect list and its update-list entries are marked removed. A player's
// own object is never ended.
void Chara_EndObject(CHARA_DATA* object);
// Processes the objects linked to `object` for a move change (mask, mode).
// Nothing yet: no object links others so far.
void Chara_ProcessLinkedObjects(CHARA_DATA* object, uint32_t mask, int32_t mode);
