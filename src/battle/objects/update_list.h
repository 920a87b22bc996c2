// Public header of src/battle/objects (namespace battle).
// The update list: the ordered list of live battle objects that every
// per-object pass of a battle step walks. Objects join at the end when they
// are created, are marked when they end during a step, and the character
// update rebuilds the list at the start of every step. The list is part of the
// battle state image. Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct BtlObjectsState;

struct CHARA_DATA;

// Entry flags.
inline constexpr uint8_t kUpdateEntryNew = 0x01;      // joined during this step, not ticked yet
inline constexpr uint8_t kUpdateEntryRemoved = 0x04;  // ended during this step

struct BtlUpdateEntry {
  CHARA_DATA* object = nullptr;
  uint8_t flags = 0;
};

struct BtlUpdateList {
  static constexpr int32_t kCapacity = 2048;
  int32_t count = 0;
  BtlUpdateEntry entries[kCapacity];
};

// Appends the object with the new flag; with clear set, every older entry
// that holds the same object is nulled first. False (nothing added) when the
// list is full; the object pools keep it below its capacity.
bool UpdateList_AddChara(BtlObjectsState& objects, CHARA_DATA* object, bool clear);
// Empties the list (between battles).
void UpdateList_Clear(BtlObjectsState& objects);
// Called by code that fills entries itself rather than through
// UpdateList_AddChara (a load): the add's shortcut counts entries again.
void UpdateList_NoteRewritten(BtlObjectsState& objects);

// Whether a list walk visits the entry: it holds an object, the object exists
// and the entry does not carry the removed flag.
bool UpdateList_IsLive(const BtlObjectsState& objects, const BtlUpdateEntry& entry);
// Whether the object is a record of the effect pool, told from its address
// alone: a walk that looks for fighters passes the effect objects by without
// reading them (a full pool holds 2,000).
bool Btl_IsEffectSlot(const BtlObjectsState& objects, const CHARA_DATA* object);

// A battle object as a 32-bit reference for the battle state image: the
// objects live in fixed pools for the whole run, so the reference is the pool
// slot (0 = none, 1 to 12 the fighters, 13 the spare fighter, 0x10000 + i
// effect object i). An object outside the pools is written as 0xFFFFFFFF and
// read back, like any reference naming no slot, as none.
uint32_t BtlObjectRef(BtlObjectsState& objects, const CHARA_DATA* object);
CHARA_DATA* BtlObjectFromRef(BtlObjectsState& objects, uint32_t ref);

}  // namespace battle
