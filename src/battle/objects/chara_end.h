// Public header of src/battle/objects (namespace battle).
// Linked objects and the end of a battle object.
//
// An effect object can follow another object (its `parent`): it is listed in
// that object's `my_objects`, keeps the followed object's world position in
// its `ofs_x`/`ofs_y` and its own offset in `pos_x`/`pos_y` (so its world
// position is still offset + position), moves and turns with it, and ends
// with it by kind. Game thread only.
#pragma once

#include <cstdint>

#include "battle/objects/chara_data.h"

namespace battle {

struct BtlObjectsState;

// Places every follower (and theirs) at the object's world position.
void Chara_SyncFollowers(CHARA_DATA* object);
// A captured object is placed at the object's world position, then the
// followers. Every object asks this a few times a step, and nearly every
// one (a full effect pool's sparks) holds nobody and has nobody following:
// that is told in line, without the call.
void Chara_SyncFollowersAndCaptureOf(CHARA_DATA* object);
inline void Chara_SyncFollowersAndCapture(CHARA_DATA* object) {
  if (object == nullptr) return;
  if ((object->capture_chara == nullptr || object->capture_flag == 0) && object->my_objects.empty()) return;
  Chara_SyncFollowersAndCaptureOf(object);
}
// Turns the followers that turn with the object (object flag 0x1000; 0x0800
// the opposite way; 0x2000 mirrors the offset).
void Chara_TurnFollowers(CHARA_DATA* object);

// Takes an effect object out of play: its proration settled, its followers
// ended by kind or handed on to what it followed, its kind count given back,
// it leaves the object it follows, every live object forgets it as the last
// one that caught, hit or damaged it, its record is reset (freeing the slot)
// and its update-list entry is marked removed. A fighter's body is never
// ended.
void Chara_EndObject(BtlObjectsState& objects, CHARA_DATA* object);
// Gives back what the object counted in its owner's kind counters
// (`tobi_end` v: v mod 10 in counter v / 10), not below 0.
void Chara_GiveBackKindCount(CHARA_DATA* object);
// Adds the object to `list_owner`'s followers (the first free place).
void ObjectList_Add(CHARA_DATA* list_owner, CHARA_DATA* object);
// Takes the object out of its parent's followers; the places found.
int32_t Chara_UnlinkFromParent(CHARA_DATA* object);
// Follows `p` from now on at the same world position; with none, stops
// following (its offset added into its position).
void Chara_Relink(CHARA_DATA* object, CHARA_DATA* p);
// The followers of an ending object: each follows what the ending object
// followed, or (process flag 0x01) stops following where it is.
void Chara_DetachFollowers(CHARA_DATA* object);
// Ends the object's followers whose object flags meet `mask_a` or whose
// process flags meet `mask_b` (0x20 pattern change, 0x4020 landing, 0x01 a
// bound starts, process flag 0x08 the owner ends).
void Chara_ProcessLinkedObjects(BtlObjectsState& objects, CHARA_DATA* object, uint32_t mask_a, uint32_t mask_b);

}  // namespace battle
