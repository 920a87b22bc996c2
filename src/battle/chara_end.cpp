#include "battle/chara_end.h"

#include "battle/chara_data.h"
#include "battle/update_list.h"

namespace {

// Object flags of a follower.
constexpr uint32_t kFollows = 0x04;
constexpr uint32_t kTurnsOpposite = 0x0800;
constexpr uint32_t kTurnsWith = 0x1000;
constexpr uint32_t kMirrorsOffset = 0x2000;

}  // namespace

void Chara_EndObject(CHARA_DATA* object) {
  if (object == nullptr || object->GetObjectKind() != 2) return;
  auto* effect = static_cast<PL_EFFECT*>(object);
  effect->exist = 0;
  EffectList_Unlink(effect);
  for (int32_t i = 0; i < g_BtlUpdateList.count; ++i) {
    if (g_BtlUpdateList.entries[i].object == object) g_BtlUpdateList.entries[i].flags |= kUpdateEntryRemoved;
  }
}

void Chara_SyncFollowers(CHARA_DATA* object) {
  if (object == nullptr) return;
  for (CHARA_DATA* f : object->my_objects) {
    if (f == nullptr || (f->object_flags & kFollows) == 0) continue;
    f->ofs_x = object->ofs_x + object->pos_x;
    f->ofs_y = object->ofs_y + object->pos_y;
    Chara_SyncFollowers(f);
  }
}

void Chara_SyncFollowersAndCapture(CHARA_DATA* object) {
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

void Chara_ProcessLinkedObjects(CHARA_DATA*, uint32_t, uint32_t) {}
