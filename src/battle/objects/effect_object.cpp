/*
 * Creates effect objects in a fixed pool, places them relative to their owner, and later changes
 * their flags or drops them from the effect list. Both public spawn calls go through Spawn: it
 * takes a free slot, has PlEffect_InitSpawn reset, link and place it, then hands it its pattern
 * data, and only after that may StartPattern enter the first frame. The pool's cursor and full
 * mark are shared by all spawns, so whoever frees a slot must clear the mark. While
 * _ObjFlags_ParentMove is set, an object's place is pos plus ofs, and the code that sets or clears
 * that flag converts the position with it.
 */
#include "battle/objects/effect_object.h"

#include <algorithm>

#include "battle/objects/battle_camera.h"
#include "battle/objects/battle_stop.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_end.h"
#include "battle/objects/chara_ops.h"
#include "battle/objects/move_phase.h"
#include "battle/objects/update_list.h"
#include "battle/objects/update_walk.h"
#include "battle/objects/objects_state.h"

namespace battle {

using namespace chardata;

namespace {

// Either bit alone lets an object pass PlEffect_IsNotHeld during a stop.
constexpr uint32_t kMoveThroughStop = _ObjFlags_MoveTimeStop | _ObjFlags_MoveTimeStopAll;

// The shared effect data's pattern table; objects of kind 253 draw from it.
// Null until the common effect data is loaded, and then such a spawn makes
// nothing.
const Mrv6DataList* SharedEffectPatterns(BtlObjectsState& objects) {
  return objects.shared_effect_data != nullptr ? objects.shared_effect_data->set.list : nullptr;
}

// The kind is checked before the downcast, so a root of another kind gives null instead of a
// wrongly typed fighter.
PLAYER_DATA* RootFighter(CHARA_DATA* owner) {
  CHARA_DATA* root = owner->GetRoot();
  return root->GetObjectKind() == 1 ? static_cast<PLAYER_DATA*>(root) : nullptr;
}

// The fighter the owner fights: its opponent link, else the other side's
// active fighter.
CHARA_DATA* OpponentOf(BtlObjectsState& objects, CHARA_DATA* owner) {
  if (owner->opponent != nullptr) return owner->opponent;
  const CHARA_DATA* root = owner->GetRoot();
  return Btl_GetActiveFighter(objects, root->side == 0 ? 1 : 0);
}

// The x of the view's edge in front of (or behind) an object facing `muki`,
// kept inside the stage.
int32_t ViewEdgeX(BtlObjectsState& objects, uint8_t muki, bool front) {
  BtlRect view;
  objects.BtlCamera.display.GetViewRect(&view);
  // Facing 0 looks right, so the right edge is the front for muki 0 and the back for muki 1; the
  // two comparisons agree in exactly those cases.
  const bool right = (muki == 0) == front;
  // Half the stage in battle units, 128 to a pixel, with x 0 in the middle: a width of 1000 gives
  // 64000, so a view edge at 70000 is pulled back to 64000.
  const int32_t half = objects.BtlCamera.stage_width * 128 / 2;
  return std::clamp(right ? view.right : view.left, -half, half);
}

void AppendToEffectList(BtlObjectsState& objects, PL_EFFECT* object) {
  if (objects.EffectList.count >= kPlEffectCount) PlEffectList_Compact(objects);
  // The pool and the list are the same size, so a live object always finds
  // room once the holes are closed.
  if (objects.EffectList.count < kPlEffectCount) {
    objects.EffectList.links[objects.EffectList.count++] = object;
    EffectList_NoteLinked(objects, object);
  }
}

// The flag check makes a second call harmless; without it the offset would be subtracted twice.
// Starting from a zero offset the world position does not move: a parent at 1200 and an object at
// 1500 give ofs 1200 and pos 300. Without a parent only the flag is set.
void Attach(CHARA_DATA* object) {
  if ((object->object_flags & _ObjFlags_ParentMove) != 0) return;
  CHARA_DATA* parent = object->parent;
  object->object_flags |= _ObjFlags_ParentMove;
  if (parent == nullptr) return;
  // The position is kept relative to the creator from here on.
  object->ofs_x = parent->pos_x + parent->ofs_x;
  object->ofs_y = parent->pos_y + parent->ofs_y;
  object->pos_x -= object->ofs_x;
  object->pos_y -= object->ofs_y;
}

// Folds the offset back into the position, so ofs 1200 and pos 300 become pos 1500. The offset
// must end at zero, because other code adds pos and ofs together and would count it twice.
void Detach(CHARA_DATA* object) {
  if ((object->object_flags & _ObjFlags_ParentMove) == 0) return;
  object->object_flags &= ~_ObjFlags_ParentMove;
  object->pos_x += object->ofs_x;
  object->pos_y += object->ofs_y;
  object->ofs_x = object->ofs_y = 0;
}

PL_EFFECT* NextFiltered(BtlObjectsState& objects, int32_t* cursor, const CHARA_DATA* who, bool by_root) {
  int32_t at = *cursor;
  PL_EFFECT* next = EffectList_Next(objects, &at);
  if (next == nullptr) {
    *cursor = at;
    return nullptr;
  }
  const CHARA_DATA* link = by_root ? next->root : next->parent;
  if (link != who) return nullptr;
  *cursor = at;
  return next;
}

}  // namespace

// Any code that ends an object by clearing its exist field has to call this, or PlEffect_Allocate
// keeps answering null although a slot is free.
void PlEffect_NoteSlotFreed(BtlObjectsState& objects) { objects.PlEffectPoolFull = false; }

void PlEffect_NoteInPlay(BtlObjectsState& objects, const PL_EFFECT* object) {
  BtlObjectsState& s = objects;
  // An object outside the pool (a test's own) has no slot: the rebuild
  // walks the pool and never lists it, as before.
  if (!EffectSlotIn(s, object)) return;
  const size_t slot = static_cast<size_t>(object - s.PlEffect);
  // One bit per slot, 64 to a word: slot 130 is bit 2 of word 2. PlEffectList_Remove leaves the
  // bit set, so a set bit means only that the slot may be live.
  s.EffectMaybeLive[slot / 64] |= uint64_t{1} << (slot % 64);
}

// Searches round the pool from just after the slot handed out last. The slot is not claimed here:
// its exist field stays 0 until PlEffect_InitSpawn sets it.
PL_EFFECT* PlEffect_Allocate(BtlObjectsState& objects) {
  if (objects.PlEffectPoolFull) return nullptr;
  // From the cursor to the last slot, then from the first up to the cursor.
  const int32_t from = std::clamp(objects.PlEffectCursor, 0, kPlEffectCount - 1);
  for (int32_t pass = 0; pass < 2; ++pass) {
    const int32_t begin = pass == 0 ? from : 0;
    const int32_t end = pass == 0 ? kPlEffectCount : from;
    for (int32_t slot = begin; slot < end; ++slot) {
      if (objects.PlEffect[slot].exist == 0) {
        objects.PlEffectCursor = slot + 1 < kPlEffectCount ? slot + 1 : 0;
        return &objects.PlEffect[slot];
      }
    }
  }
  // Remembers the failed search, so further spawns into a full pool return at once instead of
  // walking every slot again.
  objects.PlEffectPoolFull = true;
  return nullptr;
}

// The caller must have stored the kind in object_no beforehand, since it is read first and put
// back after the reset. Writes the pattern number to *pattern but does not start it, because the
// pattern data is not assigned yet. With a null owner or object it answers false and changes
// nothing.
bool PlEffect_InitSpawn(BtlObjectsState& objects, const BtlStdCallRecord& req, CHARA_DATA* owner, PL_EFFECT* object, int32_t* pattern) {
  if (owner == nullptr || object == nullptr) return false;
  // 1.
  const int32_t kind = object->object_no;
  object->ResetUnlisted(objects, kEffectResetKind);
  EffectList_UnlinkSpawning(objects, object);
  object->object_no = kind;
  object->exist = 1;
  PlEffect_NoteInPlay(objects, object);
  // A fresh object: the slot's last object may have been a unique one, and
  // what a dead slot holds must never reach the next object (a load does
  // not restore dead slots, so a replay after a rollback would differ).
  object->unique = 0;
  AppendToEffectList(objects, object);
  // 2.
  *pattern = req.no;
  // Types 101 to 999 count from the owner's current pattern: no 3 with the owner in pattern 40
  // gives 43.
  if (req.type >= 101 && req.type <= 999) *pattern += owner->anim.pattern;
  // 3.
  object->parent = owner;
  object->owner = owner;
  ObjectList_Add(owner, object);
  CHARA_DATA* root = owner->GetRoot();
  object->root = root;
  // The opponent comes from the root, not the direct owner, so an effect spawned by another effect
  // takes the fighter's own link.
  object->opponent = root->opponent;
  object->work_byte_16 = root->work_byte_16;
  object->spawn_move_serial = Chara_GetMoveSerial(owner);
  object->frame_step_count = 1;
  object->other_palette = owner->other_palette;
  object->palette_slot = owner->palette_slot;
  object->draw_prio = kDefaultDrawPriority;
  object->draw_prio_kind = 0;
  object->side = owner->side;
  object->player_no = owner->player_no;
  object->stop_id = owner->stop_id;
  // 4.
  Chara_SetMuki(object, owner->muki, false);
  // 5.
  object->angle = req.p[7];
  // Two 16-bit halves form one flag word, p[3] high and p[2] low. The mask matters when p[2] is
  // negative: its sign bits would otherwise fill the high half, so -1 with p[3] of 1 gives
  // 0x1FFFF.
  const uint32_t flags = static_cast<uint32_t>(req.p[3]) << 16 | (static_cast<uint32_t>(req.p[2]) & 0xFFFFu);
  if ((flags & kSpawnRelativeAngle) != 0) object->angle += owner->angle;
  object->scale_x = object->scale_y = 1.0f;
  object->cmd_unique_id = owner->cmd_unique_id;
  // 6.
  object->object_flags = flags;
  if ((flags & kSpawnAttachParent) != 0) object->object_flags |= _ObjFlags_ParentMove;
  if ((flags & kSpawnLowPriority) != 0) object->draw_prio = kLowDrawPriority;
  // The order decides the result: the facing by side replaces the owner's, the reversal flips
  // whatever stands by then, and _ObjFlags_ParentMuki comes last and overrides both.
  if ((flags & kSpawnFacingBySide) != 0) Chara_SetMuki(object, owner->side & 1, false);
  if ((flags & kSpawnReverseFacing) != 0) Chara_SetMuki(object, object->muki == 0 ? 1 : 0, false);
  if ((flags & _ObjFlags_ParentMuki) != 0) Chara_SetMuki(object, owner->muki, false);
  object->user_value = static_cast<uint16_t>(req.p[8] & 0xFFFF);
  // 7.
  object->ofs_x = object->ofs_y = 0;
  if ((flags & kSpawnAbsolute) != 0) {
    // Absolute x is counted in steps of 256 with 128 as the middle: p[0] of 128 gives x 0, and 0
    // gives -32768.
    object->pos_x = req.p[0] * 256 - 32768;
    object->pos_y = req.p[1] * 256;
    object->object_flags |= kSpawnXFromOwnerOnly;
    Chara_SetMuki(object, 0, false);
    return true;
  }
  // The x distance is mirrored with the owner: p[0] of 10 is 1280 units, so an owner at 5000 puts
  // the object at 6280 when facing 0 and at 3720 when facing 1.
  const int32_t dx = req.p[0] * 128;
  object->pos_x = owner->pos_x + owner->ofs_x + (owner->muki != 0 ? -dx : dx);
  object->pos_y = owner->pos_y + owner->ofs_y + req.p[1] * 128;
  // Only the first matching flag of this chain counts. The opponent and edge cases replace x alone
  // and keep the y relative to the owner; the screen case replaces both.
  if ((flags & kSpawnOpponentDistance) != 0) {
    // The distance, negative when the opponent stands at a lower x.
    const CHARA_DATA* enemy = OpponentOf(objects, owner);
    object->pos_x = enemy != nullptr ? enemy->pos_x - owner->pos_x : 0;
  } else if ((flags & kSpawnEdgeFront) != 0) {
    object->pos_x = ViewEdgeX(objects, object->muki, true);
  } else if ((flags & kSpawnEdgeBehind) != 0) {
    object->pos_x = ViewEdgeX(objects, object->muki, false);
  } else if ((flags & kSpawnScreen) != 0) {
    object->pos_x = req.p[0] * 128;
    object->pos_y = req.p[1] * 128;
    if ((flags & kSpawnScreenNoCamera) == 0) {
      object->pos_x += objects.BtlCamera.display.x;
      object->pos_y += objects.BtlCamera.display.y;
    }
  }
  // These two checks stand outside the chain and run after it, so they override the coordinate it
  // chose, camera shift included. The x taken here is not mirrored by the owner's facing.
  if ((flags & kSpawnAbsoluteY) != 0) object->pos_y = req.p[1] * 128;
  if ((flags & kSpawnXFromOwnerOnly) != 0) {
    object->pos_x = owner->pos_x + dx;
    Chara_SetMuki(object, 0, false);
  }
  // Has to follow every placement above, since those write world coordinates. The sum stays the
  // same: an owner at 5000 and an object at 6280 become ofs 5000 and pos 1280.
  if ((object->object_flags & _ObjFlags_ParentMove) != 0) {
    object->ofs_x = owner->pos_x;
    object->ofs_y = owner->pos_y;
    object->pos_x -= object->ofs_x;
    object->pos_y -= object->ofs_y;
  }
  // 8.
  UpdateList_AddChara(objects, object, true);
  return true;
}

namespace {

// Needs anim.patterns to be set already. Both requests are cleared to -1 so that no pending change
// replaces the pattern just started, and the frame pointer is fetched only after the frame is
// entered.
void StartPattern(CHARA_DATA* object, int32_t pattern) {
  object->anim.pattern = pattern;
  object->anim.frame = 0;
  object->anim.patternRequest = -1;
  object->anim.frameRequest = -1;
  object->anim.EnterFrame();
  object->frame = object->CurrentFrame();
}

// Gives the object its data set: the owner fighter's, or the shared effect
// data's. False when that data is missing.
bool TakeDataSet(BtlObjectsState& objects, PL_EFFECT* object, CHARA_DATA* owner, int32_t kind) {
  if (kind == kObjectKindOwnData) {
    PLAYER_DATA* fighter = RootFighter(owner);
    object->object_no = kObjectKindOwnData;
    object->player = fighter;
    // An owner without pattern_data of its own lends the table its animation is using.
    object->pattern_data = owner->pattern_data != nullptr ? owner->pattern_data : owner->anim.patterns;
    object->anim.patterns = object->pattern_data;
    return true;
  }
  const Mrv6DataList* shared = SharedEffectPatterns(objects);
  if (shared == nullptr) return false;
  object->object_no = kObjectKindSharedData;
  object->player = nullptr;
  object->pattern_data = shared;
  object->anim.patterns = shared;
  return true;
}

// Spawns into a free slot; the set-up's reset keeps the kind and then the
// data set is put back over it.
PL_EFFECT* Spawn(BtlObjectsState& objects, const BtlStdCallRecord& req, CHARA_DATA* owner, int32_t kind, int32_t* pattern) {
  if (owner == nullptr) return nullptr;
  // Tested before a slot is taken, so a spawn without shared data leaves the pool and the lists
  // untouched. It is also why the result of TakeDataSet needs no check below.
  if (kind == kObjectKindSharedData && SharedEffectPatterns(objects) == nullptr) return nullptr;
  PL_EFFECT* object = PlEffect_Allocate(objects);
  if (object == nullptr) return nullptr;
  object->object_no = kind;
  if (!PlEffect_InitSpawn(objects, req, owner, object, pattern)) return nullptr;
  TakeDataSet(objects, object, owner, kind);
  // Replaces the owner's player number that the set-up copied.
  if (kind == kObjectKindSharedData) {
    object->player_no = 0;
  }
  return object;
}

}  // namespace

// Keeps the pointer only, and spawned objects point at the set's pattern table, so the set must
// outlive them. Null makes later spawns of the shared kind return null.
void PlEffect_SetSharedEffectData(BtlObjectsState& objects, CCharaDataSet* set) { objects.shared_effect_data = set; }
CCharaDataSet* PlEffect_GetSharedEffectData(BtlObjectsState& objects) { return objects.shared_effect_data; }

PL_EFFECT* PlEffect_SpawnStdCall(BtlObjectsState& objects, const BtlStdCallRecord& req, CHARA_DATA* owner) {
  // Strips the relative-pattern offset to find the data source: types 8 and 108 both use the
  // shared data, while 1 and 101 use the owner's.
  const int32_t base = req.type > 100 ? req.type - 100 : req.type;
  const int32_t kind = base == 8 ? kObjectKindSharedData : kObjectKindOwnData;
  int32_t pattern = 0;
  PL_EFFECT* object = Spawn(objects, req, owner, kind, &pattern);
  if (object != nullptr) StartPattern(object, pattern);
  return object;
}

PL_EFFECT* PlEffect_SpawnFromRequest(BtlObjectsState& objects, const PlEffectSpawnRequest& req) {
  if (req.owner == nullptr || (req.data_kind != 0 && req.data_kind != 1)) return nullptr;
  BtlStdCallRecord call;
  call.type = 1;
  call.no = 0;
  // Battle units to pixels: the shift rounds toward negative infinity.
  call.p[0] = (req.flags & kSpawnRequestPixels) != 0 ? req.x : req.x >> 7;
  call.p[1] = (req.flags & kSpawnRequestPixels) != 0 ? req.y : req.y >> 7;
  // Must be asked before Spawn, which puts the new object itself into the list.
  const bool list_was_empty = [&objects] {
    int32_t cursor = -1;
    return EffectList_Next(objects, &cursor) == nullptr;
  }();
  const int32_t kind = req.data_kind == 0 ? kObjectKindOwnData : kObjectKindSharedData;
  int32_t pattern = 0;
  PL_EFFECT* object = Spawn(objects, call, req.owner, kind, &pattern);
  if (object == nullptr) return nullptr;
  // Starts the request's own pattern; the number worked out by the set-up from call.no is not
  // used.
  StartPattern(object, req.pattern);
  object->spawn_value = req.value;
  if (!req.move.empty() && Chara_ReserveMove(object, req.move.c_str(), 0) > 0) {
    // The reserved move carries on the creator's current action and damage rate; a creator without
    // a move gives action 0 and the default rate.
    const CBtlMoveRequest& from = req.owner->move;
    object->next_move.action = from.HasName() ? from.action : 0;
    object->next_move.damage_rate = from.HasName() ? from.damage_rate : kDefaultDamageRateCorrect;
  }
  // Ends the other unique objects running the same move, whoever spawned them. The new object's
  // move is normally still waiting in next_move, hence the comparison with both names.
  if (req.unique == 1) {
    // An object whose move has not started yet (its first update applies
    // it) matches nothing: an empty name is no move.
    for (PL_EFFECT& other : objects.PlEffect) {
      if (&other == object || other.exist == 0 || other.unique == 0 || !other.move.HasName()) continue;
      if (other.move.name == object->move.name || other.move.name == object->next_move.name) Chara_EndObject(objects, &other);
    }
  }
  object->unique = list_was_empty ? 1 : req.unique;
  return object;
}

// Only bits in kObjFlagsChangeable are taken, and the rest are silently dropped.
// _ObjFlags_ParentMove is kept out of the plain OR because setting it also requires converting the
// position, which Attach does; fighters, object_no 0, never get it here.
void PlEffect_SetObjectFlags(CHARA_DATA* object, uint32_t flags) {
  if (object == nullptr) return;
  const bool fighter = object->object_no == 0;
  if ((flags & _ObjFlags_ParentMove) != 0 && !fighter) Attach(object);
  uint32_t take = flags & kObjFlagsChangeable & ~_ObjFlags_ParentMove;
  if (fighter) take &= ~kObjFlagsNotForFighters;
  object->object_flags |= take;
}

// The counterpart of PlEffect_SetObjectFlags, with the same masks; Detach restores the world
// position as it drops the parent flag.
void PlEffect_ClearObjectFlags(CHARA_DATA* object, uint32_t flags) {
  if (object == nullptr) return;
  const bool fighter = object->object_no == 0;
  if ((flags & _ObjFlags_ParentMove) != 0 && !fighter) Detach(object);
  uint32_t take = flags & kObjFlagsChangeable & ~_ObjFlags_ParentMove;
  if (fighter) take &= ~kObjFlagsNotForFighters;
  object->object_flags &= ~take;
}

// Positive attaches, zero detaches, and a negative value leaves the object as it is. Fighters are
// ignored.
void PlEffect_SetAttach(CHARA_DATA* object, int32_t attach) {
  if (object == nullptr || object->object_no == 0) return;
  if (attach > 0) {
    Attach(object);
  } else if (attach == 0) {
    Detach(object);
  }
}

// A null object has no exempting flags, so the answer then rests on the stop list alone.
bool PlEffect_IsNotHeld(BtlObjectsState& objects, const CHARA_DATA* object) {
  if (object != nullptr && (object->object_flags & kMoveThroughStop) != 0) return true;
  return !Btl_IsObjectStopped(&objects.StopTimeList, kStopIdEveryone, false);
}

// Leaves a hole instead of shifting the links, so the index of every other entry stays valid. Only
// holes at the end shorten the list: removing B from A, B, C keeps the count at 3, and removing C
// next drops it to 1.
void PlEffectList_Remove(BtlObjectsState& objects, PL_EFFECT* object) {
  if (object == nullptr) return;
  for (int32_t i = 0; i < objects.EffectList.count; ++i) {
    if (objects.EffectList.links[i] == object) objects.EffectList.links[i] = nullptr;
  }
  while (objects.EffectList.count > 0 && objects.EffectList.links[objects.EffectList.count - 1] == nullptr) --objects.EffectList.count;
  object->exist = 0;
  PlEffect_NoteSlotFreed(objects);
}

// Closes the holes and keeps the order. The target index never passes the source, so no unread
// link is overwritten, and clearing the source first keeps an entry that stays in place. Entries
// after a hole change index, so a cursor saved earlier no longer marks the same object.
void PlEffectList_Compact(BtlObjectsState& objects) {
  int32_t to = 0;
  for (int32_t from = 0; from < kPlEffectCount; ++from) {
    PL_EFFECT* link = objects.EffectList.links[from];
    if (link == nullptr) continue;
    objects.EffectList.links[from] = nullptr;
    objects.EffectList.links[to++] = link;
  }
  objects.EffectList.count = to;
}

// Compares the parent link, which the set-up points at the direct spawner.
PL_EFFECT* EffectList_NextOfCreator(BtlObjectsState& objects, int32_t* cursor, const CHARA_DATA* creator) {
  return NextFiltered(objects, cursor, creator, false);
}

// Compares the root link, which an effect spawned by another effect shares with its spawner.
PL_EFFECT* EffectList_NextOfRoot(BtlObjectsState& objects, int32_t* cursor, const CHARA_DATA* root) {
  return NextFiltered(objects, cursor, root, true);
}

}  // namespace battle
