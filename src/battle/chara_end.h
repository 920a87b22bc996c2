// Linked objects and the end of a battle object.
//
// An effect object can follow another object (its `parent`): it is listed in
// that object's `my_objects`, keeps the followed object's world position in
// its `ofs_x`/`ofs_y` and its own offset in `pos_x`/`pos_y` (so its world
// position is still offset + position), moves and turns with it, and ends
// with it by kind. Game thread only.
#pragma once

#include <cstdint>

struct CHARA_DATA;

// Places every follower (and theirs) at the object's world position.
void Chara_SyncFollowers(CHARA_DATA* object);
// A captured object is placed at the object's world position, then the
// followers.
void Chara_SyncFollowersAndCapture(CHARA_DATA* object);
// Turns the followers that turn with the object (object flag 0x1000; 0x0800
// the opposite way; 0x2000 mirrors the offset).
void Chara_TurnFollowers(CHARA_DATA* object);

// Takes the object out of play: an effect object's slot is freed, it leaves
// the effect list and its update-list entries are marked removed. A player's
// own object is never ended.
void Chara_EndObject(CHARA_DATA* object);
// Ends the object's followers whose object flags meet `mask_a` or whose
// process flags meet `mask_b` (0x20 pattern change, 0x4020 landing, 0x01 a
// bound starts, process flag 0x08 the owner ends).
void Chara_ProcessLinkedObjects(CHARA_DATA* object, uint32_t mask_a, uint32_t mask_b);
