/*
 * Decides which battle objects move in a frame and feeds the camera from the fighters' bodies and
 * the current stage. Stop entries wait as new until StopTimeList_Update settles and counts them
 * down, and Chara_IsNotStopped reads only settled ones. Slow-motion requests enter through
 * SlowMotionList_Apply; SlowMotionList_Step then leaves one tick in the list, which
 * SlowMotionList_GetTick returns until the next step or clear. The loads take the entry count from
 * the block as it stands, so a block of unknown length has to pass the matching Check function
 * first.
 */
#include "battle/objects/battle_stop.h"

#include <algorithm>

#include "battle/objects/battle_camera.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/pair_switch.h"
#include "battle/data/stage_list.h"
#include "battle/objects/update_list.h"
#include "core/byte_order.h"
#include "battle/objects/update_walk.h"
#include "battle/objects/objects_state.h"

namespace battle {

using namespace core;

// ---- stop list ----

namespace {

bool Counts(const StopTimeEntry& e, bool include_new) { return include_new || e.is_new == 0; }

// The fighter an object belongs to: its own, else its owner's.
const PLAYER_DATA* StoppedFighterOf(const CHARA_DATA* c) {
  if (c->player != nullptr) return c->player;
  // Only one owner level is followed. A null result means no fighter, and so no exemption in
  // IsReleased.
  return c->owner != nullptr ? c->owner->player : nullptr;
}

// A released entry ends early once the object it keeps moving is caught or
// knocked down (its capture state is set, or it lies in a bound outside a
// guard), unless its fighter is exempt for the round.
bool IsReleased(const BtlObjectsState& objects, const StopTimeEntry& e) {
  const BtlUpdateList& list = objects.BtlUpdateList;
  for (int32_t i = 0; i < list.count; ++i) {
    const BtlUpdateEntry& u = list.entries[i];
    const CHARA_DATA* c = u.object;
    // The number before the liveness: a full pool is 2,000 entries that are
    // never bodies.
    if (c == nullptr || c->object_no != 0 || !UpdateList_IsLive(objects, u)) continue;
    // Either match is enough: an entry with id 5 and player 1 also watches player 1's body when
    // that body's stop id is 0. Only a body that differs in both is skipped.
    if (c->stop_id != e.id && static_cast<int32_t>(c->player_no) != e.player) continue;
    const PLAYER_DATA* fighter = StoppedFighterOf(c);
    // The exemption skips this body alone; another matching body later in the list can still
    // release the entry.
    if (fighter != nullptr && (fighter->round_move_flags & 0x2) != 0) continue;
    if (c->obj_flag_byte != 0 || (c->guard_rec.words[CHARA_STATUS_REC::kBoundKind] != 0 && c->guard_state == 0))
      return true;
  }
  return false;
}

}  // namespace

// The first pass looks for a settled global stop, which overrides everything; the second looks for
// an entry naming the object. With include_new, a new global entry already stops unnamed objects,
// but a named one keeps moving until the global entry settles.
bool Btl_IsObjectStopped(const StopTimeList* list, int32_t id, bool include_new) {
  bool any = false;
  for (const StopTimeEntry& e : list->entries) {
    if (Counts(e, include_new)) any = true;
    if (e.is_new == 0 && e.id == kStopIdEveryone) return true;
  }
  if (!any) return false;
  // Entry ids are 16 bits wide, so the argument is narrowed before comparing; 65534 then reads as
  // -2.
  const auto id16 = static_cast<int16_t>(id);
  // A settled global stop has already returned true above. Without this line, a stop that merely
  // names one object would answer the question about a global stop with true.
  if (id16 == kStopIdEveryone) return false;
  for (const StopTimeEntry& e : list->entries)
    if (Counts(e, include_new) && e.id == id16) return false;
  return true;
}

void StopTimeList_Set(StopTimeList* list, const StopTimeEntry& entry) {
  for (StopTimeEntry& e : list->entries) {
    if (e.id == entry.id) {
      // The new frame count replaces the old one even when it is shorter: 5 frames stored over 20
      // leave 5. The entry keeps its place in the list.
      e = entry;
      // The copy brought the request's own flag along, so it is cleared after the assignment, not
      // before.
      e.is_new = 0;
      return;
    }
  }
  list->entries.push_back(entry);
}

void Btl_SetStopTimeAll(StopTimeList* list, uint32_t frames) {
  // The shared id -2 makes a second call overwrite the running global stop instead of adding
  // another.
  StopTimeList_Set(list, StopTimeEntry{1, kStopIdEveryone, kStopPlayerNone, frames, 0});
}

int32_t StopTimeList_Update(const BtlObjectsState& objects, StopTimeList* list) {
  auto& entries = list->entries;
  for (size_t i = 0; i < entries.size();) {
    StopTimeEntry& e = entries[i];
    e.is_new = 0;
    // The count is unsigned, so the test keeps 0 from wrapping to a huge value. An entry added
    // with 0 frames is removed by its first update.
    if (e.frames != 0) --e.frames;
    // The countdown comes first, so an entry that has just run out skips the walk over the update
    // list.
    if (e.release != 0 && e.frames != 0 && IsReleased(objects, e)) e.frames = 0;
    if (e.frames == 0) {
      // Erasing moves the next entry into slot i, so i must not advance here or that entry would
      // miss its countdown. The reference e no longer means this entry afterwards.
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
  return static_cast<int32_t>(entries.size());
}

bool StopTimeList_IsMine(const StopTimeList* list, int32_t id) {
  const auto id16 = static_cast<int16_t>(id);
  // Unlike Btl_IsObjectStopped, a global entry does not answer for other ids here, and an empty
  // list simply gives false.
  for (const StopTimeEntry& e : list->entries)
    if (e.is_new == 0 && e.id == id16) return true;
  return false;
}

void StopTimeList_Clear(StopTimeList* list) {
  list->entries.clear();
  list->state = 1;
}

void StopTimeList_Remove(StopTimeList* list, int32_t id) {
  const auto id16 = static_cast<int16_t>(id);
  std::erase_if(list->entries, [id16](const StopTimeEntry& e) { return e.id == id16; });
}

int16_t StopTimeList_NewId(StopTimeList* list) {
  // A loaded image can hold any 16-bit state, so values outside 1 to 32767 restart at 1 before an
  // id is taken.
  if (list->state == 0 || list->state > 0x7FFF) list->state = 1;
  const auto id = static_cast<int16_t>(list->state);
  list->state = list->state == 0x7FFF ? 1 : static_cast<uint16_t>(list->state + 1);
  return id;
}

bool Chara_IsNotStopped(BtlObjectsState& objects, const CHARA_DATA* object) {
  // Without a stop nothing of the object is read (every walk of a full
  // effect pool asks this).
  if (objects.StopTimeList.entries.empty()) return true;
  // Either flag bit is enough, but only for objects with a nonzero number; a body carrying these
  // bits still stops.
  if (object->object_no != 0 && (object->object_flags & kStopExemptObjectFlags) != 0) return true;
  // New entries are left out, so a stop added during a step first holds after the next update,
  // unless it replaced an entry and was settled at once.
  return !Btl_IsObjectStopped(&objects.StopTimeList, object->stop_id, false);
}

// The fields are packed without padding at offsets 0, 4, 6, 10 and 14. The load and the entry size
// in StopTimeList_Check must change together with this layout.
int32_t StopTimeEntry_Save(const StopTimeEntry& e, uint8_t* p) {
  PutBe32(p, static_cast<uint32_t>(e.is_new));
  PutBe16(p + 4, static_cast<uint16_t>(e.id));
  PutBe32(p + 6, static_cast<uint32_t>(e.player));
  PutBe32(p + 10, e.frames);
  p[14] = e.release;
  return 15;
}

int32_t StopTimeEntry_Load(StopTimeEntry* e, const uint8_t* p) {
  e->is_new = static_cast<int32_t>(GetBe32(p));
  e->id = static_cast<int16_t>(GetBe16(p + 4));
  e->player = static_cast<int32_t>(GetBe32(p + 6));
  e->frames = GetBe32(p + 10);
  e->release = p[14];
  return 15;
}

// The caller provides 6 bytes plus 15 per entry: a list of two entries writes 36.
int32_t StopTimeList_Save(const StopTimeList* list, uint8_t* block) {
  PutBe16(block, list->state);
  PutBe32(block + 2, static_cast<uint32_t>(list->entries.size()));
  int32_t n = 6;
  for (const StopTimeEntry& e : list->entries) n += StopTimeEntry_Save(e, block + n);
  return n;
}

int32_t StopTimeList_Load(StopTimeList* list, const uint8_t* block) {
  list->state = GetBe16(block);
  // Surplus old entries are dropped here, and the loop below overwrites every field of those that
  // remain.
  list->entries.resize(GetBe32(block + 2));
  int32_t n = 6;
  for (StopTimeEntry& e : list->entries) n += StopTimeEntry_Load(&e, block + n);
  return n;
}

namespace {

// Bytes of a part made of a header and `count` entries of `entry` bytes, when
// all of it lies within `available`; else 0.
int32_t FitCount(size_t header, uint32_t count, size_t entry, size_t available) {
  // Testing the header first keeps the unsigned subtraction below from wrapping.
  if (available < header) return 0;
  // Dividing avoids the overflow a huge count would cause in a product. With a 6-byte header,
  // 15-byte entries and 40 bytes available, 34 / 15 allows 2 entries: a count of 2 returns 36, a
  // count of 3 returns 0.
  if (count > (available - header) / entry) return 0;
  return static_cast<int32_t>(header + count * entry);
}

}  // namespace

int32_t StopTimeList_Check(const uint8_t* block, size_t available) {
  // An empty list still needs its 6 header bytes, so a result of 0 can only mean failure.
  if (block == nullptr || available < 6) return 0;
  return FitCount(6, GetBe32(block + 2), 15, available);
}

int32_t StopTimeList_Save(BtlObjectsState& objects, uint8_t* block) { return StopTimeList_Save(&objects.StopTimeList, block); }
int32_t StopTimeList_Load(BtlObjectsState& objects, const uint8_t* block) { return StopTimeList_Load(&objects.StopTimeList, block); }

// ---- slow motion ----

namespace {

// Script requests may carry any rate; the sums wrap as 32-bit words do
// rather than overflow.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// The slot stays in the vector with frames 0, so the indices of other entries hold and
// SlowMotionList_Apply can reuse it.
void Free(SlowMotionEntry* e) { *e = SlowMotionEntry{}; }

}  // namespace

void SlowMotionList_Clear(BtlObjectsState& objects) {
  objects.SlowMotionList.tick = 0;
  objects.SlowMotionList.entries.clear();
}

// A negative n counts as 0, and a smaller n drops the entries at the end, running ones included.
void SlowMotionList_Resize(BtlObjectsState& objects, int32_t n) { objects.SlowMotionList.entries.resize(static_cast<size_t>(std::max(n, 0))); }

// Every running entry advances, but only the strongest one decides the list's tick. The others
// keep accumulating, so they carry on from their own phase when they become the strongest.
int32_t SlowMotionList_Step(BtlObjectsState& objects) {
  SlowMotionList& list = objects.SlowMotionList;
  list.tick = 0;
  int32_t best_rate = 0;
  size_t best = 0;
  for (size_t i = 0; i < list.entries.size(); ++i) {
    SlowMotionEntry& e = list.entries[i];
    if (e.frames <= 0) continue;
    --e.frames;
    // The rate is added before its decay is taken off, so the first step uses the full requested
    // rate.
    e.accumulator = Wrap(static_cast<int64_t>(e.accumulator) + e.rate);
    e.tick = 0;
    e.rate = Wrap(static_cast<int64_t>(e.rate) - e.decay);
    if (e.accumulator >= 10000) {
      e.accumulator -= 10000;
      e.tick = 1;
    }
    // A rate that has decayed to 0 or below frees the entry even when frames are left.
    if (e.rate <= 0) {
      Free(&e);
    } else if (e.frames > 0 && e.rate > best_rate) {
      best_rate = e.rate;
      best = i;
    }
  }
  if (best_rate > 0) list.tick = list.entries[best].tick;
  return list.tick;
}

int32_t SlowMotionList_GetTick(BtlObjectsState& objects) { return objects.SlowMotionList.tick; }

int32_t SlowMotionList_Apply(BtlObjectsState& objects, const SlowMotionEntry& request, int32_t kind) {
  auto& entries = objects.SlowMotionList.entries;
  if (kind != kSlowMotionKeepAll) {
    for (SlowMotionEntry& e : entries) {
      if (kind == kSlowMotionClearSame) {
        if (e.id == request.id) Free(&e);
      } else if (kind == kSlowMotionClearOthers) {
        if (e.id != request.id) Free(&e);
      } else {
        // Any kind not handled above ends here, so an unknown value clears everything just as
        // kSlowMotionClearAll does.
        Free(&e);
      }
    }
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    // Expired entries count as free too, though their other fields keep old values until the
    // request overwrites them.
    if (entries[i].frames <= 0) {
      entries[i] = request;
      return static_cast<int32_t>(i);
    }
  }
  entries.push_back(request);
  return static_cast<int32_t>(entries.size() - 1);
}

void SlowMotionList_ApplyEffect(BtlObjectsState& objects, int32_t frames) {
  // At 4,000 the accumulator runs 4,000, 8,000, 2,000 with a tick, 6,000, 0 with a tick: two
  // stopped frames in five. A stronger request already running still decides the tick.
  SlowMotionList_Apply(objects, SlowMotionEntry{-1, frames, 4000, 0, 0, 0}, kSlowMotionKeepAll);
}

int32_t SlowMotionList_Save(BtlObjectsState& objects, uint8_t* block) {
  const SlowMotionList& list = objects.SlowMotionList;
  PutBe32(block, static_cast<uint32_t>(list.tick));
  PutBe32(block + 4, static_cast<uint32_t>(list.entries.size()));
  uint8_t* p = block + 8;
  for (const SlowMotionEntry& e : list.entries) {
    // This order is the layout of the image; SlowMotionList_Load must list the same six fields in
    // the same order.
    for (int32_t w : {e.id, e.frames, e.rate, e.decay, e.accumulator, e.tick}) {
      PutBe32(p, static_cast<uint32_t>(w));
      p += 4;
    }
  }
  return static_cast<int32_t>(p - block);
}

int32_t SlowMotionList_Load(BtlObjectsState& objects, const uint8_t* block) {
  SlowMotionList& list = objects.SlowMotionList;
  list.tick = static_cast<int32_t>(GetBe32(block));
  list.entries.resize(GetBe32(block + 4));
  const uint8_t* p = block + 8;
  for (SlowMotionEntry& e : list.entries) {
    for (int32_t* w : {&e.id, &e.frames, &e.rate, &e.decay, &e.accumulator, &e.tick}) {
      *w = static_cast<int32_t>(GetBe32(p));
      p += 4;
    }
  }
  return static_cast<int32_t>(p - block);
}

int32_t SlowMotionList_Check(const uint8_t* block, size_t available) {
  if (block == nullptr || available < 8) return 0;
  return FitCount(8, GetBe32(block + 4), 24, available);
}

// ---- camera points and stage edges ----

void Btl_PlaceCameraOnBodies(BtlObjectsState& objects) {
  BtlObjectsState& s = objects;
  CBtlCamera& cam = s.BtlCamera;
  cam.points.clear();
  const BtlUpdateList& list = s.BtlUpdateList;
  for (int32_t i = 0; i < list.count; ++i) {
    const BtlUpdateEntry& u = list.entries[i];
    const CHARA_DATA* c = u.object;
    // The number before the liveness: a full effect pool is 2,000 entries
    // that are never bodies.
    if (c == nullptr || c->object_no != 0 || !EntryIsLiveIn(s, u)) continue;
    // A fighter with the pair standby bit set does not pull the camera.
    if (c->player != nullptr && (c->player->player_flags & kPairStandbyBit) != 0) continue;
    if ((c->exist_level & 0x1) != 0) continue;
    // A body with a nonzero capture state is followed only if bit 0x20 is set as well: 0x01 is
    // skipped, 0x21 is kept.
    if (c->obj_flag_byte != 0 && (c->obj_flag_byte & 0x20) == 0) continue;
    cam.points.push_back(BtlCameraPoint{c->pos_x + c->ofs_x + c->cam_shift_x, c->pos_y + c->ofs_y + c->cam_shift_y});
  }
  // The stage settings go in before the camera moves, so the move works with this frame's view and
  // stage width.
  BtlBg_ApplyStageZoom(&cam);
  CBtlCamera_Element::UpdatePosition(objects, &cam);
}

void BtlBg_ApplyStageZoom(CBtlCamera* cam) {
  // Without a current stage the camera keeps the values it had.
  if (!BtlBg_HasCurrent()) return;
  const BTLBG_DATA& e = BtlBg_GetCurrentData();
  cam->fov = std::max(e.fov, 1.0f);
  cam->half_w = 640.0f;
  cam->half_h = 360.0f;
  cam->inv_half_w = 1.0f / cam->half_w;
  cam->inv_half_h = 1.0f / cam->half_h;
  cam->ratio = cam->half_h / cam->half_w;
  cam->vanishing_point = e.vanishing_point;
  // The stage's width bounds the camera and the walls; it is taken here with
  // the other stage settings rather than in the stage drawing, which must not
  // change the battle.
  cam->stage_width = e.stage_w;
}

void Btl_ResetCamera(BtlObjectsState& objects) { CBtlCamera_Element::Reset(&objects.BtlCamera); }

// The shift comes before the scaling, so an odd width loses its last unit: 1001 gives 500 x 128 =
// 64000.
int32_t Btl_GetStageHalfWidth(const BtlObjectsState& objects) { return (objects.BtlCamera.stage_width >> 1) * 128; }

// With a half width of 64000, a view whose left side is at -70000 yields -64000. The top is the
// only side returned without a limit.
int32_t Btl_GetCameraRectPart(BtlObjectsState& objects, int32_t kind) {
  BtlRect r;
  objects.BtlCamera.display.GetViewRect(&r);
  const int32_t half = Btl_GetStageHalfWidth(objects);
  switch (kind) {
    case 0:
      return std::max(r.left, -half);
    case 1:
      return std::min(r.right, half);
    case 2:
      return r.top;
    case 3:
      return std::min(r.bottom, 0);
    default:
      return objects.BtlCamera.extra_word;
  }
}

int32_t Chara_GetStageOverrun(const BtlObjectsState& objects, const CHARA_DATA* object) {
  const int32_t x = object->pos_x + object->ofs_x;
  const int32_t half = Btl_GetStageHalfWidth(objects);
  // Standing exactly on an edge counts as inside. With a half width of 64000, x = -65000 gives
  // -1000 and x = 64500 gives 500.
  if (x + half < 0) return x + half;
  if (x - half > 0) return x - half;
  return 0;
}

int32_t Chara_GetStageSide(const BtlObjectsState& objects, const CHARA_DATA* object) {
  const int32_t x = object->pos_x + object->ofs_x;
  // Result 2 covers objects inside the stage as well as those past the right edge.
  return x < -Btl_GetStageHalfWidth(objects) ? 0 : 2;
}

}  // namespace battle
