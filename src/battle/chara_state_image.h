// The battle objects' part of the battle state image: the image of one
// `CHARA_DATA` (every object), of one `PLAYER_DATA` (a fighter, wrapping the
// base), and the effect pool's block.
//
// Links between objects are written as pool handles, never as addresses:
// 0 null, 1..12 the fighters, 13 the spare fighter, 0x10000 + i effect i
// (the references of battle/objects/update_list.h). The
// character-data links (pattern table, pattern, frame) are written as the
// table's registry handle and indices into it. A save that meets a link it
// cannot name fails; a load that reads a handle naming nothing fails.
//
// Lossy by design (the values cannot matter): a timed override whose time is
// 0 is one byte and loads cleared; a motion vector set whose first four
// words are 0 is one byte and loads as all zero. Objects that own nothing
// stateful yet (aura, message, line trail) write nothing for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "battle/records/battle_state_stream.h"
#include "battle/objects/chara_data.h"
#include "battle/snapshot_seal.h"

namespace battle {

inline constexpr uint32_t kObjectHandleSpare = 13;
inline constexpr uint32_t kObjectHandleEffectBase = 0x10000;
inline constexpr uint32_t kObjectHandleUnknown = 0xFFFFFFFFu;

// The handle of a pooled object (BtlObjectRef); kObjectHandleUnknown for
// anything else. Null (most of the update list) is answered inline.
uint32_t BtlObject_HandleOf(const CHARA_DATA* object);
inline uint32_t BtlObject_Handle(const CHARA_DATA* object) {
  return object == nullptr ? 0 : BtlObject_HandleOf(object);
}
// The same, given the battle's effect pool: an effect's handle is worked
// out in line from its address, the rest asked of BtlObject_HandleOf. The
// saves name every link they meet this way (a full pool's image holds tens
// of thousands).
inline uint32_t BtlObject_HandleIn(const PL_EFFECT* effects, const CHARA_DATA* object) {
  if (object == nullptr) return 0;
  const auto at = reinterpret_cast<uintptr_t>(object);
  const auto first = reinterpret_cast<uintptr_t>(static_cast<const CHARA_DATA*>(effects));
  const uintptr_t offset = at - first;
  if (offset < sizeof(PL_EFFECT) * kPlEffectCount && offset % sizeof(PL_EFFECT) == 0) {
    return kObjectHandleEffectBase + static_cast<uint32_t>(offset / sizeof(PL_EFFECT));
  }
  return BtlObject_HandleOf(object);
}
// The object of a handle; false when the handle names no pooled object.
bool BtlObject_FromHandleOf(uint32_t handle, CHARA_DATA** out);
inline bool BtlObject_FromHandle(uint32_t handle, CHARA_DATA** out) {
  if (handle == 0) {
    *out = nullptr;
    return true;
  }
  return BtlObject_FromHandleOf(handle, out);
}

// Each returns the bytes written or read; 0 when the cursor failed. A load
// that fails may leave the object half written: the battle's load-all
// checks the whole image on scratch records before it touches the pools.
size_t CHARA_DATA_SaveState(BtlStateWriter& w, const CHARA_DATA& object);
size_t CHARA_DATA_LoadState(BtlStateReader& r, CHARA_DATA* object);
// A fighter whose exist flag is clear is the single byte 0 and its load
// changes nothing else.
size_t PLAYER_DATA_SaveState(BtlStateWriter& w, const PLAYER_DATA& fighter);
size_t PLAYER_DATA_LoadState(BtlStateReader& r, PLAYER_DATA* fighter);
// Reads a fighter image as the load would and refuses what it would refuse,
// changing nothing (the fighter only shapes what is read, as it will for
// the load: whether it holds a command table).
size_t PLAYER_DATA_CheckState(BtlStateReader& r, const PLAYER_DATA& fighter);
// A fighter's special gauge on its own, as the fighter image holds it: a
// presence byte, then the gauge's image. Loading a present gauge into a
// fighter without one makes one; loading an absent one deletes the
// fighter's.
size_t PcGauge_SaveState(BtlStateWriter& w, const PLAYER_DATA& fighter);
size_t PcGauge_LoadState(BtlStateReader& r, PLAYER_DATA* fighter);

// The effect pool's block (battle/objects/effect_object.h describes its order).
// commit false reads everything into scratch records and changes nothing.
size_t EffectPool_SaveState(BtlStateWriter& w);
size_t EffectPool_LoadState(BtlStateReader& r, bool commit);

// The rollback snapshot's forms of the same objects (battle_state_image.h's
// BtlSnapshot): the records' bytes as they lie, valid only in the battle
// record that wrote them. The fighters' part holds the twelve fighters, the
// spare and the sides' active links; the effects' part the effect list,
// its objects, the allocation cursor, the creation count and the attack
// serial. commit false checks what a load would refuse, changing nothing.
// The snapshot's save passes over what it wrote again (its seal); told
// after each object how far the writer has come, it can do so while those
// bytes are still in the cache instead of after megabytes more. The effect
// objects' records lie in one region that starts and ends on a seal group
// of the writer's bytes (zeros pad it): the pool's save sums them as it
// copies them and hands over the region's lanes instead.
class BtlSnapshotProgress {
 public:
  virtual void Written(const BtlStateWriter& w) = 0;
  // The writer's bytes [from, to) were summed into `lanes` (the seal's lanes
  // as the writer's place counts them).
  virtual void SealedRegion(size_t from, size_t to, const SnapshotSealLanes& lanes) = 0;

 protected:
  ~BtlSnapshotProgress() = default;
};
size_t Fighters_SaveSnapshot(BtlStateWriter& w);
size_t Fighters_LoadSnapshot(BtlStateReader& r, bool commit);
size_t EffectPool_SaveSnapshot(BtlStateWriter& w, BtlSnapshotProgress* progress = nullptr);
size_t EffectPool_LoadSnapshot(BtlStateReader& r, bool commit);

}  // namespace battle
