/*
 * Keeps the tree of linked objects consistent while objects move, turn, change parents and end. A
 * `my_objects` list may hold null gaps: `my_objects_filled` marks how far it is known to have
 * none, and `my_object_count` counts the places in use. Moving and turning walk down the tree and
 * rewrite offsets and facing. Ending runs through Chara_EndObject and Chara_ProcessLinkedObjects,
 * which call each other, so followers that end by kind go before the object they follow; the rest
 * are then handed on, and only after that is the record reset.
 */
#include "battle/objects/chara_end.h"

#include <algorithm>
#include <vector>

#include "battle/records/battle_status_stack.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/objects/move_phase.h"
#include "battle/objects/script_call.h"
#include "battle/objects/update_list.h"
#include "battle/objects/update_walk.h"
#include "battle/objects/objects_state.h"

namespace battle {

namespace {

// Object flags of a follower.
constexpr uint32_t kFollows = 0x04;
// Link kinds of the ends: with the owner's pattern (and at its landing,
// unless the follower has both landing bits), and with the owner's end.
constexpr uint32_t kEndLinkEndsWithPattern = 0x20;
constexpr uint32_t kEndLinkLanding = 0x4020;
constexpr uint32_t kLinkEndsWithOwner = 0x08;
// Process flags of a follower: kept while its owner's frame keeps linked
// objects; stays in place when the object it follows ends.
constexpr uint32_t kKeptWithFrame = 0x04;
constexpr uint32_t kStaysOnEnd = 0x01;
// The object number a reset gives an ended object.
constexpr int32_t kEndedObjectNo = 255;
constexpr uint32_t kTurnsOpposite = 0x0800;
constexpr uint32_t kTurnsWith = 0x1000;
constexpr uint32_t kMirrorsOffset = 0x2000;

}  // namespace

// Only the offset is written; a follower's own `pos_x`/`pos_y` stay as they are. With the object
// at 100 + 20 and a follower at position 5, the follower's offset becomes 120 and its world x 125.
// A follower without the follow flag is skipped together with everything below it. The recursion
// has no other stop, so the links must not form a loop.
void Chara_SyncFollowers(CHARA_DATA* object) {
  if (object == nullptr) return;
  for (CHARA_DATA* f : object->my_objects) {
    if (f == nullptr || (f->object_flags & kFollows) == 0) continue;
    f->ofs_x = object->ofs_x + object->pos_x;
    f->ofs_y = object->ofs_y + object->pos_y;
    Chara_SyncFollowers(f);
  }
}

void Chara_SyncFollowersAndCaptureOf(CHARA_DATA* object) {
  if (object == nullptr) return;
  if (object->capture_chara != nullptr && object->capture_flag != 0) {
    object->capture_chara->ofs_x = object->ofs_x + object->pos_x;
    object->capture_chara->ofs_y = object->ofs_y + object->pos_y;
  }
  Chara_SyncFollowers(object);
}

void Chara_TurnFollowers(CHARA_DATA* object) {
  if (object == nullptr) return;
  for (CHARA_DATA* f : object->my_objects) {
    if (f == nullptr || (f->object_flags & kTurnsWith) == 0) continue;
    uint8_t facing = object->muki;
    if ((f->object_flags & kTurnsOpposite) != 0) facing = facing == 0 ? 1 : 0;
    // Mirroring is tied to a real change of facing, so calling this again with the same facing
    // does not flip the offset back. The recursion below runs either way, since deeper followers
    // may still face differently.
    if (facing != f->muki) {
      f->muki = facing;
      if ((f->object_flags & (kMirrorsOffset | kFollows)) == (kMirrorsOffset | kFollows)) {
        f->pos_x = -f->pos_x;
        Chara_SyncFollowers(f);
      }
    }
    Chara_TurnFollowers(f);
  }
}

void Chara_ProcessLinkedObjects(BtlObjectsState& objects, CHARA_DATA* object, uint32_t mask_a, uint32_t mask_b) {
  if (object == nullptr || object->my_objects.empty()) return;
  const bool keep = (object->as_flags.IsActive() && (object->as_flags.value & 0x100) != 0) ||
                    (Chara_FrameAttrFlags(object) & kFrameAttrKeepLinked) != 0 || object->work_byte_15[0] != 0;
  // A copy: ending a follower takes it out of the list being walked.
  const std::vector<CHARA_DATA*> followers = object->my_objects;
  for (CHARA_DATA* f : followers) {
    // Tested anew for each follower, because ending an earlier one can already have ended a later
    // one in the copied list.
    if (f == nullptr || ObjectKindIn(objects, f) != 2 || !ObjectExistsIn(objects, f)) continue;
    // Either bit alone meets the landing mask, but both together mean the follower outlives a
    // landing. Flags 0x0020 or 0x4000 end here; 0x4020 is passed over, yet still ends on a pattern
    // change, where the mask is 0x20.
    if (mask_a == kEndLinkLanding && (f->object_flags & kEndLinkLanding) == kEndLinkLanding) continue;
    if (keep && (f->proc_flags & kKeptWithFrame) != 0) continue;
    if ((f->object_flags & mask_a) == 0 && (f->proc_flags & mask_b) == 0) continue;
    if (!f->move.name.empty()) {
      // The follower's move says goodbye with the followed object on the
      // status stack, in the follower's own script.
      if (CBtlMoveList* list = Chara_GetMoveList(f)) {
        CBtlStatusStack_Auto guard(list, BtlStatusEntry{object, 0});
        list->CallPhase(f->move.name.c_str(), "LastUpdate");
      }
    }
    Chara_EndObject(objects, f);
  }
}

void Chara_EndObject(BtlObjectsState& objects, CHARA_DATA* object) {
  if (object == nullptr || object->object_no == 0 || object->GetObjectKind() != 2) return;
  auto* effect = static_cast<PL_EFFECT*>(object);
  if (effect->exist == 0) return;
  objects.host->SettleProration(object);
  // The order matters: followers that end by kind must still be listed here, and
  // Chara_DetachFollowers needs `object->parent`, which Chara_UnlinkFromParent clears. The kind
  // count reads `tobi_end` and `owner`, so it comes before the reset.
  Chara_ProcessLinkedObjects(objects, object, kEndLinkEndsWithPattern, kLinkEndsWithOwner);
  Chara_DetachFollowers(object);
  Chara_GiveBackKindCount(object);
  Chara_UnlinkFromParent(object);
  for (int32_t i = 0; i < objects.BtlUpdateList.count; ++i) {
    const BtlUpdateEntry& e = objects.BtlUpdateList.entries[i];
    if (!EntryIsLiveIn(objects, e)) continue;
    for (CHARA_DATA** link : {&e.object->last_catch_chara, &e.object->last_hit_chara, &e.object->last_damage_chara}) {
      if (*link == object) *link = nullptr;
    }
  }
  effect->Reset(objects, kEndedObjectNo);
  for (int32_t i = 0; i < objects.BtlUpdateList.count; ++i) {
    if (objects.BtlUpdateList.entries[i].object == object) {
      // The entry is flagged and left in place, so the list's count and the indices of other
      // entries do not change.
      objects.BtlUpdateList.entries[i].flags |= kUpdateEntryRemoved;
      break;
    }
  }
}

void Chara_GiveBackKindCount(CHARA_DATA* object) {
  if (object == nullptr) return;
  // 23 takes 3 from counter 2; a counter holding only 2 stops at 0 and does not wrap to 255.
  // Values below 10 or negative reach no counter.
  const int32_t v = object->tobi_end;
  if (v % 10 == 0) return;
  CHARA_DATA* counter = object->owner != nullptr ? object->owner : object;
  const int32_t slot = v / 10;
  // The kind counters are work_byte_15 entries 1 and up.
  if (slot < 1 || slot >= static_cast<int32_t>(sizeof counter->work_byte_15)) return;
  uint8_t& count = counter->work_byte_15[slot];
  count = static_cast<uint8_t>(std::max(0, count - v % 10));
}

void ObjectList_Add(CHARA_DATA* list_owner, CHARA_DATA* object) {
  std::vector<CHARA_DATA*>& list = list_owner->my_objects;
  // The first free place: none below the filled mark.
  const size_t from = std::min(list_owner->my_objects_filled, list.size());
  const auto hole = std::find(list.begin() + static_cast<std::ptrdiff_t>(from), list.end(), nullptr);
  if (hole != list.end()) *hole = object;
  else list.push_back(object);
  list_owner->my_objects_filled = static_cast<size_t>(hole - list.begin()) + 1;
  ++list_owner->my_object_count;
}

int32_t Chara_UnlinkFromParent(CHARA_DATA* object) {
  if (object == nullptr || object->parent == nullptr) return 0;
  CHARA_DATA* p = object->parent;
  int32_t found = 0;
  for (size_t i = 0; i < p->my_objects.size(); ++i) {
    CHARA_DATA*& slot = p->my_objects[i];
    if (slot != object) continue;
    // The place becomes a gap and is not erased, and the filled mark drops to it if it lay higher.
    // The loop goes on, so an object listed twice loses both places and the count falls by two.
    slot = nullptr;
    p->my_objects_filled = std::min(p->my_objects_filled, i);
    --p->my_object_count;
    ++found;
  }
  object->parent = nullptr;
  return found;
}

// Does not take the object out of a former parent's list; that has to be done first. World 120
// relinked to a parent at world 90 gives offset 90 and position 30.
void Chara_Relink(CHARA_DATA* object, CHARA_DATA* p) {
  if (object == nullptr) return;
  const int32_t wx = object->ofs_x + object->pos_x, wy = object->ofs_y + object->pos_y;
  if (p != nullptr) {
    ObjectList_Add(p, object);
    object->ofs_x = p->ofs_x + p->pos_x;
    object->ofs_y = p->ofs_y + p->pos_y;
    object->pos_x = wx - object->ofs_x;
    object->pos_y = wy - object->ofs_y;
    object->parent = p;
    return;
  }
  object->object_flags &= ~kFollows;
  object->pos_x = wx;
  object->pos_y = wy;
  object->ofs_x = object->ofs_y = 0;
  object->parent = nullptr;
}

void Chara_DetachFollowers(CHARA_DATA* object) {
  if (object == nullptr) return;
  const std::vector<CHARA_DATA*> followers = object->my_objects;
  for (CHARA_DATA* f : followers) {
    if (f == nullptr) continue;
    std::replace(object->my_objects.begin(), object->my_objects.end(), f, static_cast<CHARA_DATA*>(nullptr));
    object->my_objects_filled = 0;
    --object->my_object_count;
    // A follower listed here can have another parent; it must leave that list too before it is
    // linked anew.
    if (f->parent != object) Chara_UnlinkFromParent(f);
    if ((f->object_flags & kFollows) != 0) {
      // A follower marked to stay where it is stops following; the others
      // follow whatever the ending object followed.
      Chara_Relink(f, (f->proc_flags & kStaysOnEnd) != 0 ? nullptr : object->parent);
    }
    if (f->parent == object) f->parent = nullptr;
  }
}

}  // namespace battle
