#include "battle/hits/body_push.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "battle/objects/battle_stop.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_end.h"
#include "battle/objects/chara_ops.h"
#include "battle/hits/hit_detect.h"
#include "battle/objects/update_list.h"
#include "battle/data/vector_table.h"
#include "battle/hits/hits_state.h"

namespace battle {

using namespace chardata;

namespace {

constexpr uint32_t kPushExistNoBody = 0x100;
constexpr uint8_t kPushEntryOff = 0x4;
constexpr uint32_t kVecFlagPassBodies = kVecFlag_EraseKasanari;
constexpr int32_t kSideOrderSlots = 12;
// A paired side's fighter (its player's flag 4).
constexpr int32_t kSideOrderPairedFlag = 0x4;

int32_t Weight(const CHARA_DATA* o) { return o->kasanari_value.IsActive() ? o->kasanari_value.value : 0; }

bool OverlapBox(const CHARA_DATA* o, HitRect* out) {
  const Mrv6Frame* f = o->frame;
  if (f == nullptr || f->body_count == 0 || f->body_rects.empty() || !IsNonEmptyRect16(f->body_rects[0]))
    return false;
  *out = Chara_ToWorldRect(o, *f->body_rects[0]);
  return true;
}

// The update-list entry's object when it is one the push pass looks at.
CHARA_DATA* PushCandidate(const BtlUpdateEntry& e) {
  CHARA_DATA* r = e.object;
  if (r == nullptr || r->IsExist() == 0 || (e.flags & kPushEntryOff) != 0 || r->frame == nullptr) return nullptr;
  return r;
}

// The pushing place of a fighter's body (kSideOrderUnplaced for anything
// else).
int32_t PushingPlace(const BtlObjectsState& objects, const CHARA_DATA* o) {
  if (o->object_no != 0 || o->player_no >= kSideOrderSlots) return kSideOrderUnplaced;
  return objects.position_order[o->player_no];
}

// Which way the object goes at equal x: two fighters by their places in the
// side order (the later one right); others by facing, then requested
// facing, then height, which past the left edge also asks the facing.
bool PushRightAtEqualX(const BtlObjectsState* objects, const CHARA_DATA* o, const CHARA_DATA* r) {
  if (objects != nullptr && o->object_no == 0 && r->object_no == 0) return PushingPlace(*objects, o) > PushingPlace(*objects, r);
  if (o->muki != r->muki) return o->muki != 0 && r->muki == 0;
  if (o->muki_req != r->muki_req) return o->muki_req != 0 && r->muki_req == 0;
  const bool lower = o->pos_y < r->pos_y;
  if (objects == nullptr || o->pos_x + o->ofs_x >= -Btl_GetStageHalfWidth(*objects)) return lower;
  return o->muki == 0 ? lower : !lower;
}

PLAYER_DATA* BodyPlayer(CHARA_DATA* o) {
  if (o->player != nullptr) return o->player;
  return o->GetObjectKind() == 1 ? static_cast<PLAYER_DATA*>(o) : nullptr;
}

// a keeps b in its combo: a is busy, b is in a reaction a's last hit put
// it in. A paired side's fighter pins only another side's, unless both are
// paired.
bool Chara_IsPinning(CHARA_DATA* a, CHARA_DATA* b) {
  if (a->IsMoveAble() || b->guard_rec.words[CHARA_STATUS_REC::kBoundKind] == 0 || a->last_hit_chara != b) return false;
  const PLAYER_DATA* pa = BodyPlayer(a);
  const PLAYER_DATA* pb = BodyPlayer(b);
  const bool a_paired = pa != nullptr && (pa->player_flags & kSideOrderPairedFlag) != 0;
  const bool b_paired = pb != nullptr && (pb->player_flags & kSideOrderPairedFlag) != 0;
  return !a_paired || b_paired || a->side != b->side;
}

struct SideOrderEntry {
  int32_t player = 0;
  int32_t x = 0;
  CHARA_DATA* object = nullptr;
};

bool SideOrder_IsCaptureLinked(const SideOrderEntry& a, const SideOrderEntry& b) {
  return (a.object->obj_flag_byte != 0 && b.object->capture_chara == a.object) ||
         (b.object->obj_flag_byte != 0 && a.object->capture_chara == b.object);
}

// One side pins the other and its placed flag (SetPositionBufferFlag) is up.
bool SideOrder_IsPinned(const SideOrderEntry& a, const SideOrderEntry& b) {
  for (const auto& [p, q] : {std::pair{a, b}, std::pair{b, a}}) {
    const PLAYER_DATA* placed = BodyPlayer(p.object);
    if (placed != nullptr && placed->pos_buffer_flag != 0 && Chara_IsPinning(p.object, q.object)) return true;
  }
  return false;
}

}  // namespace

bool Chara_CanBePushed(const CHARA_DATA* o) {
  if (Chara_IsOut(o) || o->obj_flag_byte != 0 || (o->exist_level & kPushExistNoBody) != 0) return false;
  if (o->GetObjectKind() == 1 && o->guard_rec.words[CHARA_STATUS_REC::kBoundKind] != 0 && BtlVectorTable() != nullptr) {
    const BTLVECTORSTEP* step = BtlVectorTable()->GetStep(o->guard_rec.words[CHARA_STATUS_REC::kBoundNumber],
                                                          o->guard_rec.words[CHARA_STATUS_REC::kVectorCount]);
    if (step != nullptr && (step->flags & kVecFlagPassBodies) != 0) return false;
  }
  return true;
}

bool Chara_CanPushAgainst(const CHARA_DATA* o, const CHARA_DATA* other) {
  return other != o && other->side != o->side && Chara_CanBePushed(other);
}

void Chara_SplitOverlap(const CHARA_DATA* o, const CHARA_DATA* other, int32_t* mine, int32_t* theirs,
                        int32_t a) {
  const int32_t w1 = Weight(o), w2 = Weight(other);
  if (w1 == 0 && w2 == 0) {
    if (std::abs(a) < 128) {
      *mine = a;
      *theirs = 0;
    } else {
      *theirs = a >> 1;
      *mine = (a >> 1) + (a & 1);
    }
    return;
  }
  int32_t wo = 255, wt = 255;
  if (w1 != w2) {
    const int32_t d = std::abs(w1 - w2);
    if (w1 > w2) wt = 255 - d;
    else wo = 255 - d;
  }
  const int32_t d = wo + wt;
  const int32_t q = a / d;
  const int32_t r = a % d;
  if (wo < wt) {
    const int32_t f = static_cast<int32_t>(static_cast<float>(wt) / static_cast<float>(d) * static_cast<float>(r));
    *mine = q * wt + f;
    *theirs = q * wo + r - f;
  } else {
    const int32_t f = static_cast<int32_t>(static_cast<float>(wo) / static_cast<float>(d) * static_cast<float>(r));
    *mine = q * wt + r - f;
    *theirs = q * wo + f;
  }
}

int32_t Chara_PushApart(CHARA_DATA* o, CHARA_DATA* other, int32_t a) { return Chara_PushApart(nullptr, o, other, a); }

int32_t Chara_PushApart(const BtlObjectsState* objects, CHARA_DATA* o, CHARA_DATA* other, int32_t a) {
  int32_t mine = 0, theirs = 0;
  Chara_SplitOverlap(o, other, &mine, &theirs, a);
  const int32_t ox = o->pos_x + o->ofs_x;
  const int32_t rx = other->pos_x + other->ofs_x;
  const bool right = ox != rx ? rx < ox : PushRightAtEqualX(objects, o, other);
  if (right) {
    o->pos_x += mine;
    other->pos_x -= theirs;
  } else {
    o->pos_x -= mine;
    other->pos_x += theirs;
  }
  return theirs;
}

namespace {

// Pushes `o` and `r` apart when `r` is a body of the other side whose box
// overlaps `o`'s (`box`, brought up to date after a push).
void PushOutOf(const BtlHitsState& hits, CHARA_DATA* o, CHARA_DATA* r, HitRect* box) {
  if (r == nullptr || !Chara_CanPushAgainst(o, r) || !Chara_CanBePushed(o)) return;
  HitRect other;
  if (!OverlapBox(r, &other)) return;
  if (!Rect_Intersect(*box, other, nullptr)) return;
  const int32_t width = std::min(box->right - other.left, other.right - box->left);
  if (width == 0) return;
  Chara_PushApart(&hits, o, r, width);
  // A fighter pushed past a stage edge brings the other back with it.
  for (CHARA_DATA* c : {o, r}) {
    if (c->GetObjectKind() != 1) continue;
    const int32_t e2 = Chara_GetStageOverrun(hits, c);
    if (e2 == 0) continue;
    o->pos_x -= e2;
    r->pos_x -= e2;
  }
  Chara_SyncFollowers(o);
  Chara_SyncFollowers(r);
  OverlapBox(o, box);
}

// Whether the object takes part in the push pass: a live candidate that can
// be pushed and has a body box now.
bool HasPushableBody(CHARA_DATA* r) {
  HitRect unused;
  return r != nullptr && OverlapBox(r, &unused) && Chara_CanBePushed(r);
}

}  // namespace

void Chara_ResolveBodyBox(const BtlHitsState& hits, CHARA_DATA* o) {
  if (o->frame == nullptr || !Chara_CanBePushed(o)) return;
  HitRect box;
  if (!OverlapBox(o, &box)) return;
  for (int32_t i = 0; i < hits.BtlUpdateList.count; ++i)
    PushOutOf(hits, o, PushCandidate(hits.BtlUpdateList.entries[i]), &box);
}

int32_t Chara_StopAtBodies(const BtlHitsState& hits, const CHARA_DATA* o, int32_t from_x, int32_t to_x, int32_t at_y) {
  if (from_x == to_x || o->frame == nullptr || !Chara_CanBePushed(o)) return to_x;
  HitRect box;
  if (!OverlapBox(o, &box)) return to_x;
  // The box where the move starts; 64-bit, as objects forced far off the
  // stage still compare soundly.
  const int64_t shift_x = int64_t{from_x} - o->pos_x, shift_y = int64_t{at_y} - o->pos_y;
  const int64_t left = box.left + shift_x, right = box.right + shift_x;
  const int64_t top = box.top + shift_y, bottom = box.bottom + shift_y;
  int64_t move = int64_t{to_x} - from_x;
  for (int32_t i = 0; i < hits.BtlUpdateList.count && move != 0; ++i) {
    const CHARA_DATA* r = PushCandidate(hits.BtlUpdateList.entries[i]);
    if (r == nullptr || !Chara_CanPushAgainst(o, r)) continue;
    HitRect other;
    if (!OverlapBox(r, &other)) continue;
    // Bodies beside each other only when their heights overlap, as the push
    // pass counts an overlap (shared edges do not touch).
    if (!(top < other.bottom && bottom > other.top)) continue;
    // Ahead is told by the boxes' centres (doubled), so an object already
    // inside a body still knows which way is deeper.
    const int64_t mine = left + right, theirs = int64_t{other.left} + other.right;
    if (move > 0 && mine < theirs) move = std::min(move, std::max<int64_t>(other.left - right, 0));
    if (move < 0 && mine > theirs) move = std::max(move, std::min<int64_t>(other.right - left, 0));
  }
  return static_cast<int32_t>(from_x + move);
}

namespace {

// The side order's refresh: by x, equal x keeping the last order, over the
// fighters' bodies of the update list. With `grouped` the bodies that hold
// or pin each other keep it too. The set-up's pass sorts by x alone and,
// run before the update list is built, takes every fighter in the battle.
void RefreshSideOrder(BtlHitsState& hits, bool grouped) {
  std::vector<SideOrderEntry> list;
  list.reserve(kSideOrderSlots);
  const BtlUpdateList& entries = hits.BtlUpdateList;
  const auto live = [&](const BtlUpdateEntry& e) {
    return e.object != nullptr && (e.flags & kPushEntryOff) == 0 && e.object->IsExist() != 0;
  };
  const auto take = [&](CHARA_DATA* o) {
    if (o->object_no != 0 || (grouped && o->frame == nullptr) || o->player_no >= kSideOrderSlots) return;
    SideOrderEntry entry{o->player_no, o->pos_x + o->ofs_x, o};
    // A captured body stands where its catcher does.
    if (o->obj_flag_byte != 0) {
      for (int32_t k = 0; k < entries.count; ++k) {
        const BtlUpdateEntry& c = entries.entries[k];
        if (live(c) && c.object->capture_chara == o) {
          entry.x = c.object->pos_x + c.object->ofs_x;
          break;
        }
      }
    }
    list.push_back(entry);
  };
  if (grouped) {
    for (int32_t i = 0; i < entries.count; ++i) {
      if (live(entries.entries[i])) take(entries.entries[i].object);
    }
  } else {
    for (PLAYER_DATA& p : hits.PlayerData) {
      if (p.IsExist() != 0) take(&p);
    }
  }
  const auto place = [&](const SideOrderEntry& e) { return hits.position_order[e.player]; };
  // The last order first; then by x, equal x keeping it.
  std::stable_sort(list.begin(), list.end(),
                   [&](const SideOrderEntry& a, const SideOrderEntry& b) { return place(a) < place(b); });
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
      if (list[i + 1].x < list[i].x) {
        std::swap(list[i], list[i + 1]);
        swapped = true;
      }
    }
  }
  // Bodies at one x, one holding the other, or one keeping the other in its
  // combo stay in their last order.
  for (size_t start = 0; grouped && start < list.size();) {
    size_t end = start + 1;
    while (end < list.size() && (list[end].x == list[start].x || SideOrder_IsCaptureLinked(list[end - 1], list[end]) ||
                                 SideOrder_IsPinned(list[end - 1], list[end])))
      ++end;
    for (bool swapped = true; swapped;) {
      swapped = false;
      for (size_t i = start; i + 1 < end; ++i) {
        if (place(list[i + 1]) < place(list[i])) {
          std::swap(list[i], list[i + 1]);
          swapped = true;
        }
      }
    }
    start = end;
  }
  std::fill(std::begin(hits.position_order), std::end(hits.position_order), kSideOrderUnplaced);
  for (size_t i = 0; i < list.size(); ++i) {
    hits.position_order[list[i].player] = static_cast<int32_t>(i);
    if (PLAYER_DATA* p = BodyPlayer(list[i].object)) p->pos_buffer_flag = 1;
  }
}

}  // namespace

void Btl_UpdateSideOrder(BtlHitsState& hits) { RefreshSideOrder(hits, true); }

void Btl_SortSideOrderByX(BtlHitsState& hits) { RefreshSideOrder(hits, false); }

void Btl_RunBodyBoxPass(BtlHitsState& hits) {
  Btl_UpdateSideOrder(hits);
  // A push moves positions and nothing else, so the objects that take part
  // (alive, pushable, with a body box) stay the same through the pass: they
  // are found once, in list order, and each is pushed against those alone
  // rather than the whole list (a full effect pool puts 2,000 objects in
  // it). Each box is taken at its object's turn, after earlier pushes.
  std::vector<CHARA_DATA*> bodies = std::move(hits.PushBodiesScratch);
  bodies.clear();
  for (int32_t i = 0; i < hits.BtlUpdateList.count; ++i) {
    CHARA_DATA* r = PushCandidate(hits.BtlUpdateList.entries[i]);
    if (HasPushableBody(r)) bodies.push_back(r);
  }
  for (CHARA_DATA* o : bodies) {
    HitRect box;
    OverlapBox(o, &box);
    for (CHARA_DATA* r : bodies) PushOutOf(hits, o, r, &box);
  }
  hits.PushBodiesScratch = std::move(bodies);
}

}  // namespace battle
