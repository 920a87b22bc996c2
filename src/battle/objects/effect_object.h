// Public header of src/battle/objects (namespace battle).
// Effect objects: every battle object that is not a fighter (projectiles,
// sparks, helpers). They are `PL_EFFECT` records of the fixed pool of 2,000
// (battle/chara_data.h) that lives for the whole run; this file owns how a
// slot is taken (the allocation cursor), how a new object is set up from a
// spawn request or a standard call record, the object flags, the effect list
// operations and the effect block of the battle state image.
//
// A full pool is no crash: allocation answers null and the spawn creates
// nothing, so a script that fires without end only loses the spawns that do
// not fit. Game thread only.
#pragma once

#include <cstdint>
#include <string>

namespace battle {

struct BtlObjectsState;

class BtlStateWriter;
class BtlStateReader;
struct CHARA_DATA;
struct PL_EFFECT;
struct EffectList;
struct CCharaDataSet;

// Object flags (the object's 32-bit flag word).
enum : uint32_t {
  _ObjFlags_EraseParentDamage = 0x1,
  _ObjFlags_ParentMove = 0x4,
  _ObjFlags_FromParentStop = 0x8,
  _ObjFlags_EraseParentPatChange = 0x20,
  _ObjFlags_NoGround = 0x40,
  _ObjFlags_ParentMuki = 0x1000,
  _ObjFlags_MukiXPosMove = 0x2000,
  _ObjFlags_PatChangeNoLanding = 0x4000,
  _ObjFlags_ToParentHitBack = 0x8000,
  _ObjFlags_RenderShadow = 0x10000,
  _ObjFlags_ToParentHitStatus = 0x40000,
  _ObjFlags_ToParentStop = 0x80000,
  _ObjFlags_NoRenderOrder = 0x100000,
  _ObjFlags_NoRenderBlackOut = 0x200000,
  _ObjFlags_MoveTimeStop = 0x400000,
  _ObjFlags_NoCamera = 0x800000,
  _ObjFlags_MoveTimeStopAll = 0x10000000,
  _ObjFlags_NoRender = 0x20000000,
  _ObjFlags_NoRenderOrderPlus = 0x40000000,
};

// Spawn-only bits of the flag word given at spawn.
enum : uint32_t {
  kSpawnXFromOwnerOnly = 0x2,     // x = owner x + p0, facing right
  kSpawnScreen = 0x10,            // placed on the screen (camera-relative)
  kSpawnAbsoluteY = 0x80,
  kSpawnRelativeAngle = 0x100,    // rotation added to the owner's
  kSpawnEdgeBehind = 0x200,       // x at the edge of the view behind the object
  kSpawnEdgeFront = 0x400,        // ... in front of it
  kSpawnReverseFacing = 0x800,
  kSpawnAttachParent = 0x20000,   // implies _ObjFlags_ParentMove
  kSpawnScreenNoCamera = 0x800000,
  kSpawnOpponentDistance = 0x1000000,
  kSpawnAbsolute = 0x2000000,     // absolute placement, not on the update list
  kSpawnLowPriority = 0x4000000,  // draw priority 74 instead of 100
  kSpawnFacingBySide = 0x8000000,
};

// The object flags of a system effect (a hit spark, a bound effect's
// spark): it falls through the floor and moves through stop time.
inline constexpr uint32_t kSystemEffectFlags = _ObjFlags_NoGround | _ObjFlags_MoveTimeStopAll;

// Bits a later flag change may store; 0x4 (the attachment) is handled apart.
inline constexpr uint32_t kObjFlagsChangeable = 0x30BDF069u;
// Of those, the bits a fighter never takes.
inline constexpr uint32_t kObjFlagsNotForFighters = 0xCF029u;

// Object kinds of effect objects (CHARA_DATA::object_no).
inline constexpr int32_t kObjectKindOwnData = 254;     // drawn from the owner's character data
inline constexpr int32_t kObjectKindSharedData = 253;  // drawn from the shared effect data
inline constexpr int32_t kObjectKindFirstEffect = 240;
inline constexpr int32_t kEffectResetKind = 255;
inline constexpr int16_t kDefaultDrawPriority = 100;
inline constexpr int16_t kLowDrawPriority = 74;

// The 56-byte standard call record: type, no, p0 to p11. Spawns read it:
// types 101 to 999 spawn at `no` + the owner's current pattern.
struct BtlStdCallRecord {
  int32_t type = 0;
  int32_t no = 0;
  int32_t p[12] = {};
};

// The spawn request behind the script call CreateObject.
struct PlEffectSpawnRequest {
  CHARA_DATA* owner = nullptr;
  int32_t x = 0, y = 0;
  int32_t data_kind = 0;  // 0 the owner's character data, 1 the shared effect data
  uint8_t flags = 0;      // kSpawnRequestPixels: x and y are pixels, else 1/128 pixel
  std::string move;       // may be empty
  int32_t value = 0;      // stored into the new object
  uint8_t unique = 0;     // 1: ends older live unique objects of the same move
  int32_t pattern = 0;    // the pattern it starts with (the script call starts 0)
};
inline constexpr uint8_t kSpawnRequestPixels = 0x1;

// The common effect data set (the shared sparks of "./data/effect.txt"):
// objects of kind 253 take their patterns from it and are drawn with it.
// Null (the loader found no such data): spawns of kind 253 create nothing.
// The loader sets it before a battle starts; the battle only reads it.
void PlEffect_SetSharedEffectData(BtlObjectsState& objects, CCharaDataSet* set);
CCharaDataSet* PlEffect_GetSharedEffectData(BtlObjectsState& objects);

// The first slot from the cursor on (wrapping from 1,999 to 0) whose exist
// flag is clear, the cursor moved past it; null when all 2,000 are alive (the
// cursor does not move).
PL_EFFECT* PlEffect_Allocate(BtlObjectsState& objects);
// Every place that clears a slot's exist flag tells the allocation: once a
// search has found all 2,000 slots alive, further spawns answer null without
// searching again until a slot is freed (a script firing at a full pool
// would otherwise read every slot on each spawn).
void PlEffect_NoteSlotFreed(BtlObjectsState& objects);
// The place that raises a slot's exist flag tells the update list's
// rebuild, which reads only the slots so marked (BtlObjectsState's
// EffectMaybeLive).
void PlEffect_NoteInPlay(BtlObjectsState& objects, const PL_EFFECT* object);

// Sets up a freshly allocated object from a spawn record and its owner:
// links, facing, rotation, flags and placement, then the update list. Gives
// back the pattern to start (frame 0). False when the owner is missing.
bool PlEffect_InitSpawn(BtlObjectsState& objects, const BtlStdCallRecord& req, CHARA_DATA* owner, PL_EFFECT* object, int32_t* pattern);
// Allocation, the set-up and the pattern: the spawn of standard call types
// 1 and 101 (kind 254, the owner's data) and 8 and 108 (kind 253, the
// shared effect data). Null when the pool is full or nothing was set up.
PL_EFFECT* PlEffect_SpawnStdCall(BtlObjectsState& objects, const BtlStdCallRecord& req, CHARA_DATA* owner);
// The spawn behind CreateObject; null when the pool is full, the owner is
// missing or the data-set kind is neither 0 nor 1.
PL_EFFECT* PlEffect_SpawnFromRequest(BtlObjectsState& objects, const PlEffectSpawnRequest& req);

// Bit 0x4 attaches a not-yet-attached non-fighter to its creator; the other
// changeable bits are or-ed in (for fighters only those outside
// kObjFlagsNotForFighters).
void PlEffect_SetObjectFlags(CHARA_DATA* object, uint32_t flags);
// The twin that clears the same bits (0x4 detaches).
void PlEffect_ClearObjectFlags(CHARA_DATA* object, uint32_t flags);
// attach > 0 attaches the object to its creator, 0 detaches it.
void PlEffect_SetAttach(CHARA_DATA* object, int32_t attach);
// True when the object moves through stop time (_ObjFlags_MoveTimeStop or
// _ObjFlags_MoveTimeStopAll) or no global stop holds.
bool PlEffect_IsNotHeld(BtlObjectsState& objects, const CHARA_DATA* object);

// Empties the object's entry (the count shrinks only when it was the last)
// and clears its exist flag.
void PlEffectList_Remove(BtlObjectsState& objects, PL_EFFECT* object);
// Closes the holes: entries move down in order; the count becomes one past
// the last non-empty entry.
void PlEffectList_Compact(BtlObjectsState& objects);
// From *cursor (start at -1): the next non-empty entry while it belongs to
// the creator (or root owner); null at the first entry that does not.
PL_EFFECT* EffectList_NextOfCreator(BtlObjectsState& objects, int32_t* cursor, const CHARA_DATA* creator);
PL_EFFECT* EffectList_NextOfRoot(BtlObjectsState& objects, int32_t* cursor, const CHARA_DATA* root);

// Block 8 of the battle state image (EffectPool_SaveState and
// EffectPool_LoadState, battle/chara_state_image.h) writes the effect list
// with every listed object once (exist and unique bytes, state block), the
// previous-save list the same way (objects already written are skipped), the
// spare fighter record and the cursor. The save first makes the
// previous-save list a copy of the effect list, so the block holds the state
// as it stands once saved (a save, a load and a save give the same bytes),
// and a load leaves the two lists equal as well.

}  // namespace battle
