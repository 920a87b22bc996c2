// Effect objects: slot allocation, spawn set-up, object flags, the effect
// list and the effect block of the battle state image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_state_image.h"
#include "battle/records/battle_state_stream.h"
#include "battle/objects/battle_stop.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_end.h"
#include "battle/chara_state_image.h"
#include "battle/objects/effect_object.h"
#include "battle/effect_step.h"
#include "battle/objects/update_list.h"
#include "battle/battle_state.h"
#include "battle/base/line_prim.h"
#include "chardata/mrv6_file.h"
#include "chardata/mrv6_playback.h"

using namespace battle;

namespace {

class EffectObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }

  static void Clear() {
    PlEffect_ResetAll();
    BtlState().EffectListPrevSave = EffectList{};
    UpdateList_Clear();
    for (PLAYER_DATA& p : BtlState().PlayerData) p.Reset(0);
    BtlState().BtlActiveFighter[0] = BtlState().BtlActiveFighter[1] = nullptr;
  }

  // A fighter standing at x pixels, facing right (muki 0) or left.
  static PLAYER_DATA* Fighter(int i, int32_t x_px, uint8_t muki) {
    PLAYER_DATA& f = BtlState().PlayerData[i];
    f.exist = 1;
    f.player = &f;
    f.side = static_cast<uint8_t>(i);
    f.player_no = static_cast<uint8_t>(i);
    f.pos_x = x_px * 128;
    f.muki = muki;
    BtlState().BtlActiveFighter[i] = &f;
    return &f;
  }

  static BtlStdCallRecord Call(int32_t type, int32_t no, int32_t x = 0, int32_t y = 0, uint32_t flags = 0) {
    BtlStdCallRecord r;
    r.type = type;
    r.no = no;
    r.p[0] = x;
    r.p[1] = y;
    r.p[2] = static_cast<int32_t>(flags & 0xFFFF);
    r.p[3] = static_cast<int32_t>(flags >> 16);
    return r;
  }

  static std::vector<uint8_t> SaveBlock() {
    std::vector<uint8_t> buf(8 << 20);
    BtlStateWriter w(buf.data(), buf.size());
    const size_t n = EffectPool_SaveState(w);
    EXPECT_TRUE(w.ok());
    buf.resize(n);
    return buf;
  }
};

TEST_F(EffectObjectTest, SpawnsTakeConsecutiveSlotsAndWrapAfterTheLast) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  PL_EFFECT* a = PlEffect_SpawnStdCall(Call(1, 0), f);
  PL_EFFECT* b = PlEffect_SpawnStdCall(Call(1, 0), f);
  EXPECT_EQ(a, &BtlState().PlEffect[0]);
  EXPECT_EQ(b, &BtlState().PlEffect[1]);
  EXPECT_EQ(BtlState().PlEffectCursor, 2);

  // From slot 1,998: 1,998, 1,999, then the search goes on at 0 (taken), 1
  // (taken), 2.
  BtlState().PlEffectCursor = 1998;
  EXPECT_EQ(PlEffect_Allocate(), &BtlState().PlEffect[1998]);
  BtlState().PlEffect[1998].exist = 1;
  EXPECT_EQ(PlEffect_Allocate(), &BtlState().PlEffect[1999]);
  BtlState().PlEffect[1999].exist = 1;
  EXPECT_EQ(PlEffect_Allocate(), &BtlState().PlEffect[2]);
  EXPECT_EQ(BtlState().PlEffectCursor, 3);
}

TEST_F(EffectObjectTest, AFullPoolAnswersNullAndCreatesNothing) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  for (int i = 0; i < kPlEffectCount; ++i) ASSERT_NE(PlEffect_SpawnStdCall(Call(1, 0), f), nullptr) << i;
  EXPECT_EQ(BtlState().EffectList.count, kPlEffectCount);
  const int32_t cursor = BtlState().PlEffectCursor;
  const int32_t updates = BtlState().BtlUpdateList.count;
  EXPECT_EQ(PlEffect_Allocate(), nullptr);
  EXPECT_EQ(PlEffect_SpawnStdCall(Call(1, 0), f), nullptr);
  PlEffectSpawnRequest req;
  req.owner = f;
  EXPECT_EQ(PlEffect_SpawnFromRequest(req), nullptr);
  EXPECT_EQ(BtlState().PlEffectCursor, cursor);
  EXPECT_EQ(BtlState().EffectList.count, kPlEffectCount);
  EXPECT_EQ(BtlState().BtlUpdateList.count, updates);
  EXPECT_EQ(f->my_object_count, kPlEffectCount);
  // A full pool still fits a battle image with room for the rest.
  EXPECT_LT(SaveBlock().size(), kBtlStateBufferSize / 4 * 3);

  // One ends: its slot is the next one given, and the creator's list of
  // owned objects gives its place to the next one.
  Chara_EndObject(&BtlState().PlEffect[700]);
  EXPECT_EQ(f->my_object_count, kPlEffectCount - 1);
  EXPECT_EQ(PlEffect_SpawnStdCall(Call(1, 0), f), &BtlState().PlEffect[700]);
  EXPECT_EQ(f->my_object_count, kPlEffectCount);
  EXPECT_EQ(static_cast<int32_t>(f->my_objects.size()), kPlEffectCount);
}

TEST_F(EffectObjectTest, RelativeTypesAddTheOwnersPattern) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  f->anim.pattern = 40;
  EXPECT_EQ(PlEffect_SpawnStdCall(Call(101, 3), f)->anim.pattern, 43);
  EXPECT_EQ(PlEffect_SpawnStdCall(Call(1, 3), f)->anim.pattern, 3);
}

TEST_F(EffectObjectTest, SpawnTakesLinksSideAndPlacementFromTheOwner) {
  PLAYER_DATA* f = Fighter(1, 100, 1);  // facing left
  f->palette_slot = 3;
  f->stop_id = 17;
  PL_EFFECT* e = PlEffect_SpawnStdCall(Call(1, 0, 20, -10), f);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->exist, 1);
  EXPECT_EQ(e->object_no, kObjectKindOwnData);
  EXPECT_EQ(e->parent, f);
  EXPECT_EQ(e->root, f);
  EXPECT_EQ(e->player, f);
  EXPECT_EQ(e->side, 1);
  EXPECT_EQ(e->palette_slot, 3);
  EXPECT_EQ(e->stop_id, 17);
  EXPECT_EQ(e->muki, 1);
  EXPECT_EQ(e->draw_prio, 100);
  EXPECT_FLOAT_EQ(e->scale_x, 1.0f);
  EXPECT_EQ(e->pos_x, (100 - 20) * 128);  // in front of a fighter facing left
  EXPECT_EQ(e->pos_y, -10 * 128);
  ASSERT_EQ(f->my_object_count, 1);
  EXPECT_EQ(f->my_objects[0], e);
  EXPECT_EQ(BtlState().BtlUpdateList.entries[BtlState().BtlUpdateList.count - 1].object, e);

  // A child of the effect takes the fighter as its root owner.
  PL_EFFECT* child = PlEffect_SpawnStdCall(Call(1, 0), e);
  EXPECT_EQ(child->parent, e);
  EXPECT_EQ(child->root, f);
}

TEST_F(EffectObjectTest, SpawnFlagsPlaceTheObject) {
  PLAYER_DATA* f = Fighter(0, 100, 1);
  Fighter(1, 40, 0);
  struct Case {
    const char* name;
    uint32_t flags;
    int32_t x, y;
    uint8_t muki;
    int16_t prio;
    bool listed;
  };
  const Case cases[] = {
      {"absolute", kSpawnAbsolute, 3 * 256 - 32768, 4 * 256, 0, 100, false},
      {"x from the owner only", kSpawnXFromOwnerOnly, (100 + 3) * 128, 4 * 128, 0, 100, true},
      {"absolute y", kSpawnAbsoluteY, (100 - 3) * 128, 4 * 128, 1, 100, true},
      {"opponent distance", kSpawnOpponentDistance, (40 - 100) * 128, 4 * 128, 1, 100, true},
      {"low priority, reversed", kSpawnLowPriority | kSpawnReverseFacing, (100 - 3) * 128, 4 * 128, 0, 74, true},
      {"facing by side", kSpawnFacingBySide, (100 - 3) * 128, 4 * 128, 0, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t updates = BtlState().BtlUpdateList.count;
    PL_EFFECT* e = PlEffect_SpawnStdCall(Call(1, 0, 3, 4, c.flags), f);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->pos_x, c.x);
    EXPECT_EQ(e->pos_y, c.y);
    EXPECT_EQ(e->muki, c.muki);
    EXPECT_EQ(e->draw_prio, c.prio);
    EXPECT_EQ(BtlState().BtlUpdateList.count, updates + (c.listed ? 1 : 0));
  }
}

TEST_F(EffectObjectTest, AttachedSpawnKeepsItsPositionRelativeToTheOwner) {
  PLAYER_DATA* f = Fighter(0, 100, 0);
  PL_EFFECT* e = PlEffect_SpawnStdCall(Call(1, 0, 10, 0, kSpawnAttachParent), f);
  EXPECT_NE(e->object_flags & _ObjFlags_ParentMove, 0u);
  EXPECT_EQ(e->ofs_x, 100 * 128);
  EXPECT_EQ(e->pos_x, 10 * 128);
  PlEffect_ClearObjectFlags(e, _ObjFlags_ParentMove);
  EXPECT_EQ(e->ofs_x, 0);
  EXPECT_EQ(e->pos_x, 110 * 128);
}

TEST_F(EffectObjectTest, FlagChangesStoreOnlyTheChangeableBits) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  PL_EFFECT* e = PlEffect_SpawnStdCall(Call(1, 0), f);
  PlEffect_SetObjectFlags(e, _ObjFlags_MoveTimeStop | _ObjFlags_NoRenderOrderPlus | _ObjFlags_NoRender);
  EXPECT_EQ(e->object_flags, static_cast<uint32_t>(_ObjFlags_NoRender));
  PlEffect_SetObjectFlags(e, _ObjFlags_ParentMove);
  EXPECT_NE(e->object_flags & _ObjFlags_ParentMove, 0u);

  // A fighter takes none of the bits meant for objects.
  PlEffect_SetObjectFlags(f, _ObjFlags_EraseParentDamage | _ObjFlags_ParentMove | _ObjFlags_NoCamera);
  EXPECT_EQ(f->object_flags, static_cast<uint32_t>(_ObjFlags_NoCamera));
  PlEffect_ClearObjectFlags(f, _ObjFlags_NoCamera);
  EXPECT_EQ(f->object_flags, 0u);
}

TEST_F(EffectObjectTest, RequestSpawnConvertsUnitsAndEndsOlderUniqueObjects) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  PlEffectSpawnRequest req;
  req.owner = f;
  req.x = -1;  // 1/128 pixel: shifts to -1, not 0
  req.y = 256;
  req.value = 77;
  PL_EFFECT* e = PlEffect_SpawnFromRequest(req);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->pos_x, -1 * 128);
  EXPECT_EQ(e->pos_y, 2 * 128);
  EXPECT_EQ(e->spawn_value, 77);
  EXPECT_EQ(e->unique, 1) << "the first object of an empty list";

  req.data_kind = 2;
  EXPECT_EQ(PlEffect_SpawnFromRequest(req), nullptr);
  req.data_kind = 1;  // no shared effect data loaded
  PlEffect_SetSharedEffectData(nullptr);
  EXPECT_EQ(PlEffect_SpawnFromRequest(req), nullptr);

  req.data_kind = 0;
  req.flags = kSpawnRequestPixels;
  req.x = 5;
  req.move = "Mv_Spark";
  req.unique = 1;
  PL_EFFECT* first = PlEffect_SpawnFromRequest(req);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->pos_x, 5 * 128);
  EXPECT_EQ(first->next_move.name, "Mv_Spark");
  first->move.name = "Mv_Spark";  // its first update starts the move
  PL_EFFECT* second = PlEffect_SpawnFromRequest(req);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->exist, 0) << "an older unique object of the same move ends";
  EXPECT_EQ(second->exist, 1);
  EXPECT_EQ(e->exist, 1) << "an object of another move stays";
}

TEST_F(EffectObjectTest, RemovingTheLastEntryShrinksTheListAndAHoleWaitsForTheNextPass) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  PL_EFFECT* a = PlEffect_SpawnStdCall(Call(1, 0), f);
  PL_EFFECT* b = PlEffect_SpawnStdCall(Call(1, 0), f);
  PL_EFFECT* c = PlEffect_SpawnStdCall(Call(1, 0), f);
  PlEffectList_Remove(c);
  EXPECT_EQ(BtlState().EffectList.count, 2);
  EXPECT_EQ(c->exist, 0);
  PlEffectList_Remove(a);
  EXPECT_EQ(BtlState().EffectList.count, 2);
  EXPECT_EQ(BtlState().EffectList.links[0], nullptr);
  PlEffect_RunHitPasses();
  EXPECT_EQ(BtlState().EffectList.count, 1);
  EXPECT_EQ(BtlState().EffectList.links[0], b);
}

TEST_F(EffectObjectTest, FilteredWalksStopAtTheFirstObjectOfAnotherOwner) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  PLAYER_DATA* g = Fighter(1, 0, 0);
  PL_EFFECT* a = PlEffect_SpawnStdCall(Call(1, 0), f);
  PL_EFFECT* b = PlEffect_SpawnStdCall(Call(1, 0), f);
  PlEffect_SpawnStdCall(Call(1, 0), g);
  PlEffect_SpawnStdCall(Call(1, 0), f);
  int32_t cursor = -1;
  EXPECT_EQ(EffectList_NextOfCreator(&cursor, f), a);
  EXPECT_EQ(EffectList_NextOfCreator(&cursor, f), b);
  EXPECT_EQ(EffectList_NextOfCreator(&cursor, f), nullptr);
  cursor = -1;
  EXPECT_EQ(EffectList_NextOfRoot(&cursor, g), nullptr);
}

TEST_F(EffectObjectTest, ResetAllEmptiesThePoolTheListAndTheOwnersLists) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  for (int i = 0; i < 5; ++i) PlEffect_SpawnStdCall(Call(1, 0), f);
  PlEffect_ResetAll();
  EXPECT_EQ(BtlState().PlEffectCursor, 0);
  EXPECT_EQ(BtlState().EffectList.count, 0);
  EXPECT_TRUE(f->my_objects.empty());
  for (const PL_EFFECT& e : BtlState().PlEffect) ASSERT_EQ(e.exist, 0);
  EXPECT_EQ(BtlState().PlEffect[3].reset_marker, 1);
}

TEST_F(EffectObjectTest, NotHeldUnlessAGlobalStopHolds) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  PL_EFFECT* e = PlEffect_SpawnStdCall(Call(1, 0), f);
  StopTimeList_Clear(&BtlState().StopTimeList);
  EXPECT_TRUE(PlEffect_IsNotHeld(e));
  Btl_SetStopTimeAll(&BtlState().StopTimeList, 10);
  StopTimeList_Update(&BtlState().StopTimeList);
  EXPECT_FALSE(PlEffect_IsNotHeld(e));
  e->object_flags |= _ObjFlags_MoveTimeStopAll;
  EXPECT_TRUE(PlEffect_IsNotHeld(e));
  StopTimeList_Clear(&BtlState().StopTimeList);
}

TEST_F(EffectObjectTest, ASpawnInTheSlotOfAnEndedUniqueObjectIsNotUnique) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  PlEffectSpawnRequest req;
  req.owner = f;
  req.unique = 1;
  PL_EFFECT* u = PlEffect_SpawnFromRequest(req);
  ASSERT_EQ(u, &BtlState().PlEffect[0]);
  ASSERT_EQ(u->unique, 1);
  Chara_EndObject(u);
  // A load leaves dead slots alone, so what one holds must not reach the
  // slot's next object: a rollback's replay would differ from the run.
  BtlState().PlEffectCursor = 0;
  PL_EFFECT* next = PlEffect_SpawnStdCall(Call(1, 0), f);
  ASSERT_EQ(next, &BtlState().PlEffect[0]);
  EXPECT_EQ(next->unique, 0);
}

// A burst adds thousands of followers to one list, so the search for a free
// place starts past the places known to be taken; an ended follower, a
// reset or a loaded list must still give the first free place.
TEST_F(EffectObjectTest, AFollowerTakesTheFirstFreePlaceOfItsOwnersList) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  PL_EFFECT* a = PlEffect_SpawnStdCall(Call(1, 0), f);
  PL_EFFECT* b = PlEffect_SpawnStdCall(Call(1, 0), f);
  PL_EFFECT* c = PlEffect_SpawnStdCall(Call(1, 0), f);
  Chara_EndObject(b);
  PL_EFFECT* d = PlEffect_SpawnStdCall(Call(1, 0), f);
  PL_EFFECT* e = PlEffect_SpawnStdCall(Call(1, 0), f);
  EXPECT_EQ(f->my_objects, (std::vector<CHARA_DATA*>{a, d, c, e}));
  Chara_EndObject(a);
  // The fighter as saved: its first place free.
  std::vector<uint8_t> image(1 << 20);
  BtlStateWriter w(image.data(), image.size());
  image.resize(PLAYER_DATA_SaveState(w, *f));
  ASSERT_TRUE(w.ok());
  PL_EFFECT* x = PlEffect_SpawnStdCall(Call(1, 0), f);
  EXPECT_EQ(f->my_objects[0], x);
  BtlStateReader r(image.data(), image.size());
  ASSERT_EQ(PLAYER_DATA_LoadState(r, f), image.size());
  ASSERT_EQ(f->my_objects[0], nullptr);
  PL_EFFECT* y = PlEffect_SpawnStdCall(Call(1, 0), f);
  EXPECT_EQ(f->my_objects[0], y);
  f->Reset(0);
  PL_EFFECT* z = PlEffect_SpawnStdCall(Call(1, 0), f);
  EXPECT_EQ(f->my_objects, (std::vector<CHARA_DATA*>{z}));
}

// A spawn into a slot clears the slot's older update-list entries (an object
// that ended this step keeps its entry, marked) and its effect-list links,
// without walking either list when the slot has none; what a load brings
// back is looked at again.
TEST_F(EffectObjectTest, ASpawnClearsTheOlderEntriesOfItsSlotAfterALoad) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  UpdateList_AddChara(f, false);
  PL_EFFECT* ended = PlEffect_SpawnStdCall(Call(1, 0), f);
  ASSERT_EQ(ended, &BtlState().PlEffect[0]);
  Chara_EndObject(ended);
  // The effect list still links the ended slot, as a damaged image could.
  BtlState().EffectList.links[BtlState().EffectList.count++] = &BtlState().PlEffect[0];
  std::vector<uint8_t> image(kBtlStateBufferSize);
  image.resize(BtlState_Save(false, image.data(), image.size()));
  ASSERT_GT(image.size(), 0u);
  // Other lists in which slot 0 has no entry, then the saved ones again.
  UpdateList_Clear();
  UpdateList_AddChara(f, false);
  PlEffect_ResetAll();
  BtlState().PlEffectCursor = 1;
  ASSERT_EQ(PlEffect_SpawnStdCall(Call(1, 0), f), &BtlState().PlEffect[1]);
  ASSERT_TRUE(BtlState_Load(false, image.data(), image.size()));
  auto entries_of = [](const CHARA_DATA* o) {
    int n = 0;
    for (int32_t i = 0; i < BtlState().BtlUpdateList.count; ++i) n += BtlState().BtlUpdateList.entries[i].object == o ? 1 : 0;
    return n;
  };
  ASSERT_EQ(entries_of(&BtlState().PlEffect[0]), 1);
  BtlState().PlEffectCursor = 0;
  PL_EFFECT* again = PlEffect_SpawnStdCall(Call(1, 0), f);
  ASSERT_EQ(again, &BtlState().PlEffect[0]);
  EXPECT_EQ(entries_of(again), 1);
  EXPECT_EQ(BtlState().BtlUpdateList.entries[BtlState().BtlUpdateList.count - 1].object, again);
  int links = 0;
  for (const PL_EFFECT* link : BtlState().EffectList.links) links += link == again ? 1 : 0;
  EXPECT_EQ(links, 1);
}

// ---- the state block ----

TEST_F(EffectObjectTest, AnObjectInBothSavedListsIsWrittenOnce) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  const size_t empty = SaveBlock().size();
  PL_EFFECT* e = PlEffect_SpawnStdCall(Call(1, 0), f);
  std::vector<uint8_t> buf(1 << 20);
  BtlStateWriter w(buf.data(), buf.size());
  const size_t object = 2 + CHARA_DATA_SaveState(w, *e);  // exist, unique, state block
  // The object is in the effect list and (the save copies it there first)
  // in the previous-save list: two references, one object.
  EXPECT_EQ(SaveBlock().size(), empty + 4 + 4 + object);
  PlEffect_SpawnStdCall(Call(1, 0), f);
  EXPECT_EQ(SaveBlock().size(), empty + 2 * (4 + 4 + object));
}

// Each object of the block is the image its own save gives, with its
// pattern named by its place in its own table: objects that play the same
// pattern of one table, another pattern, the same pattern at another place
// of another table, and none.
TEST_F(EffectObjectTest, EachObjectOfTheBlockIsTheImageOfItsOwnSave) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  chardata::Mrv6Pattern p0, p1, p2;
  chardata::Mrv6DataList one, two;
  one.patterns = {&p0, &p1, &p2};
  two.patterns = {&p2, &p1};
  const struct {
    chardata::Mrv6DataList* table;
    chardata::Mrv6Pattern* pattern;
  } plays[] = {{&one, &p1}, {&one, &p1}, {&one, &p2}, {&two, &p2}, {&two, &p2}, {&one, &p2}, {&one, nullptr}};
  std::vector<PL_EFFECT*> objects;
  for (const auto& play : plays) {
    PL_EFFECT* e = PlEffect_SpawnStdCall(Call(1, 0), f);
    ASSERT_NE(e, nullptr);
    e->pattern_data = play.table;
    e->work_word_4 = play.pattern;
    objects.push_back(e);
  }
  const std::vector<uint8_t> block = SaveBlock();
  size_t at = 4 + 4 * objects.size();
  for (PL_EFFECT* e : objects) {
    SCOPED_TRACE(testing::Message() << "object " << (e - BtlState().PlEffect));
    std::vector<uint8_t> own(1 << 16);
    BtlStateWriter w(own.data(), own.size());
    own.resize(CHARA_DATA_SaveState(w, *e));
    ASSERT_FALSE(own.empty());
    ASSERT_LE(at + 2 + own.size(), block.size());
    EXPECT_TRUE(std::equal(own.begin(), own.end(), block.begin() + static_cast<ptrdiff_t>(at + 2)));
    at += 2 + own.size();
  }
  chardata::Mrv6_ForgetTable(&one);
  chardata::Mrv6_ForgetTable(&two);
}

// A spawn between two saves: the image is the state as it stands once
// saved, so a save, a load and a save give the same bytes whatever the
// previous save held.
TEST_F(EffectObjectTest, ASaveLoadAndSaveGiveTheSameBlockAfterASpawn) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  PlEffect_SpawnStdCall(Call(1, 0), f);
  SaveBlock();
  PL_EFFECT* ended = PlEffect_SpawnStdCall(Call(1, 0), f);
  SaveBlock();
  Chara_EndObject(ended);
  PlEffect_SpawnStdCall(Call(1, 0, 3, 4), f);
  const std::vector<uint8_t> image = SaveBlock();
  BtlStateReader r(image.data(), image.size());
  ASSERT_EQ(EffectPool_LoadState(r, true), image.size());
  EXPECT_EQ(SaveBlock(), image);
}

TEST_F(EffectObjectTest, TheBlockRestoresObjectsListsAndCursor) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  PL_EFFECT* a = PlEffect_SpawnStdCall(Call(1, 0, 5, 6), f);
  PL_EFFECT* b = PlEffect_SpawnStdCall(Call(1, 0), f);
  PlEffectSpawnRequest req;
  req.owner = f;
  req.unique = 1;
  PL_EFFECT* u = PlEffect_SpawnFromRequest(req);
  PlEffectList_Remove(a);  // a hole at entry 0
  const std::vector<uint8_t> image = SaveBlock();
  const int32_t cursor = BtlState().PlEffectCursor;

  // Everything changes: another spawn, b ends, u moves.
  PL_EFFECT* later = PlEffect_SpawnStdCall(Call(1, 0), f);
  Chara_EndObject(b);
  u->pos_x = 999;

  BtlStateReader check(image.data(), image.size());
  EXPECT_EQ(EffectPool_LoadState(check, false), image.size());
  EXPECT_EQ(later->exist, 1) << "the check pass changes nothing";
  BtlStateReader r(image.data(), image.size());
  EXPECT_EQ(EffectPool_LoadState(r, true), image.size());
  EXPECT_EQ(later->exist, 0);
  EXPECT_EQ(b->exist, 1);
  EXPECT_EQ(u->unique, 1);
  EXPECT_EQ(u->pos_x, 0);
  EXPECT_EQ(BtlState().PlEffectCursor, cursor);
  EXPECT_EQ(BtlState().EffectList.count, 3);
  EXPECT_EQ(BtlState().EffectList.links[0], nullptr);
  EXPECT_EQ(BtlState().EffectList.links[1], b);
  // The previous-save list, written just before the spare fighter and the
  // cursor, is the copy of the effect list the save makes first: the same
  // count and entries (a load reads it and keeps the copy it makes itself).
  std::vector<uint8_t> spare(1 << 16);
  BtlStateWriter sw(spare.data(), spare.size());
  const size_t tail = PLAYER_DATA_SaveState(sw, BtlState().PlayerDataSpare) + 4;
  const size_t list = 4 + 3 * 4;
  ASSERT_GT(image.size(), tail + 2 * list);
  EXPECT_TRUE(std::equal(image.begin(), image.begin() + list, image.end() - static_cast<ptrdiff_t>(tail + list)));
  // Saved again, the block is the one loaded.
  EXPECT_EQ(SaveBlock(), image);
}

constexpr CHARA_TIMED_FLAG CHARA_DATA::*kTimedSettings[] = {
    &CHARA_DATA::moveable,         &CHARA_DATA::hit_check_flag,   &CHARA_DATA::moveable_ex,
    &CHARA_DATA::hit_check_flag2,  &CHARA_DATA::as_pos_status,    &CHARA_DATA::capture_hit_flag,
    &CHARA_DATA::no_hosei_flag,    &CHARA_DATA::no_hosei_hit_flag, &CHARA_DATA::no_ukemi_time_limit,
    &CHARA_DATA::hp_source_dam_mode, &CHARA_DATA::virtual_guard, &CHARA_DATA::alive_flag,
    &CHARA_DATA::counter_hit_flag, &CHARA_DATA::partner_flag,     &CHARA_DATA::force_ukemi_time_limit,
    &CHARA_DATA::super_armor,      &CHARA_DATA::kasanari_value,   &CHARA_DATA::draw_alpha,
    &CHARA_DATA::inv_atk_flag,     &CHARA_DATA::inv_def_flag,     &CHARA_DATA::sousai_flag,
    &CHARA_DATA::as_status,        &CHARA_DATA::vs_value,         &CHARA_DATA::vs_atk_value,
    &CHARA_DATA::vs_def_value,     &CHARA_DATA::as_flags,         &CHARA_DATA::atk_guard_flag,
    &CHARA_DATA::chip_dam_status,  &CHARA_DATA::no_bound_correct};

// A load over objects still in play leaves every object the image lists
// exactly as a load over freshly reset objects does: nothing an object
// gained since the save and the image does not hold (a line trail, an
// attack copy behind an empty hit entry, a child's link back, a pattern
// table the image cannot name any more) survives into the loaded object.
TEST_F(EffectObjectTest, ALoadOverObjectsInPlayEqualsALoadOverResetOnes) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  PLAYER_DATA* held = Fighter(1, 100, 1);
  PL_EFFECT* a = PlEffect_SpawnStdCall(Call(1, 0, 5, 6), f);
  PL_EFFECT* b = PlEffect_SpawnStdCall(Call(1, 0), f);
  PL_EFFECT* c = PlEffect_SpawnStdCall(Call(1, 0), f);
  chardata::Mrv6DataList gone, other;
  a->anim.patterns = &gone;
  a->hit_rect_count = 2;
  a->hit_rects[1].attack_copy.atgd = 7;
  a->hit_rects[1].attack_data = &a->hit_rects[1].attack_copy;
  b->move.name = "Mv_Spark";
  const std::vector<uint8_t> image = SaveBlock();
  chardata::Mrv6_ForgetTable(&gone);

  // The battle goes on from the saved frame: every listed object changes,
  // inside the image and outside it, and one more is spawned.
  const auto play_on = [&] {
    BtlStateReader back(image.data(), image.size());
    ASSERT_EQ(EffectPool_LoadState(back, true), image.size());
    BtlState().BtlObjectCreateCount = 0;
    PlEffect_SpawnStdCall(Call(1, 0), f);
    for (PL_EFFECT* e : {a, b, c}) {
      e->pos_x = 4242;
      e->sp_gauge.maximum = 1;
      e->moveable.time = 5;
      e->vec.words[5] = 3;
      e->move.name = "Mv_Later";
      e->anim.patterns = &other;
      e->line_prim = new CBtlLinePrim;
      for (CHARA_HIT_RECT& h : e->hit_rects) {
        h.attack_copy.atgd = 99;
        h.attack_copy.atc0[2] = 3;
        h.attack_data = &h.attack_copy;
      }
      e->my_objects.push_back(held);
      held->parent = e;
    }
  };
  const auto snapshot = [&] {
    // A timed setting's padding holds whatever its last assignment's
    // temporary held: no state, so it is left out of the comparison.
    for (PL_EFFECT* e : {a, b, c}) {
      for (CHARA_TIMED_FLAG CHARA_DATA::*m : kTimedSettings) {
        auto* at = reinterpret_cast<uint8_t*>(&(e->*m));
        std::memset(at + offsetof(CHARA_TIMED_FLAG, mode) + 1, 0,
                    offsetof(CHARA_TIMED_FLAG, time) - offsetof(CHARA_TIMED_FLAG, mode) - 1);
      }
    }
    std::vector<uint8_t> buf(8 << 20);
    BtlStateWriter w(buf.data(), buf.size());
    buf.resize(EffectPool_SaveSnapshot(w));
    EXPECT_TRUE(w.ok());
    return buf;
  };
  const auto load = [&] {
    BtlStateReader r(image.data(), image.size());
    EXPECT_EQ(EffectPool_LoadState(r, true), image.size());
    for (PL_EFFECT* e : {a, b, c}) EXPECT_EQ(e->line_prim, nullptr);
    EXPECT_EQ(held->parent, nullptr);
    EXPECT_EQ(a->anim.patterns, nullptr);
    EXPECT_EQ(a->hit_rects[1].attack_copy.atgd, 7);
  };

  play_on();
  load();
  const std::vector<uint8_t> over_play = snapshot();
  play_on();
  for (const EffectList* list : {&BtlState().EffectList, &BtlState().EffectListPrevSave}) {
    for (int32_t i = 0; i < list->count; ++i) {
      if (PL_EFFECT* e = list->links[i]) {
        e->ResetUnlisted(battle::BtlState(), kEffectResetKind);
        e->unique = 0;
      }
    }
  }
  load();
  const std::vector<uint8_t> over_reset = snapshot();
  ASSERT_EQ(over_reset.size(), over_play.size());
  const auto differ = std::mismatch(over_reset.begin(), over_reset.end(), over_play.begin());
  EXPECT_TRUE(differ.first == over_reset.end()) << "the first byte that differs: " << (differ.first - over_reset.begin());
  chardata::Mrv6_ForgetTable(&other);
}

// The check pass refuses the block cut short anywhere, inside a run of
// fields it only passes over as much as at a length or a link.
TEST_F(EffectObjectTest, TheCheckRefusesTheBlockCutShortAtEveryLength) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  PL_EFFECT* a = PlEffect_SpawnStdCall(Call(1, 0, 5, 6), f);
  PlEffect_SpawnStdCall(Call(1, 0), f);
  a->move.name = "Mv_Spark";
  a->hit_rect_count = 1;
  a->hit_rects[0].attack_data = &a->hit_rects[0].attack_copy;
  const std::vector<uint8_t> image = SaveBlock();
  BtlStateReader whole(image.data(), image.size());
  ASSERT_EQ(EffectPool_LoadState(whole, false), image.size());
  for (size_t cut = 0; cut < image.size(); ++cut) {
    BtlStateReader r(image.data(), cut);
    EffectPool_LoadState(r, false);
    if (r.ok()) ADD_FAILURE() << "a block cut to " << cut << " of " << image.size() << " bytes passes the check";
  }
}

// Neither pass of a load reads a byte past the end it is given, wherever
// the end falls: inside a long name or a long child list, where a length
// tested against too little would carry the read past it. Each cut lies in
// a buffer of its own length, so a read past it is a fault the address
// checker reports. The whole block still loads back to its own bytes.
TEST_F(EffectObjectTest, ALoadCutShortAtEveryLengthReadsNothingPastTheCut) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  PL_EFFECT* a = PlEffect_SpawnStdCall(Call(1, 0, 5, 6), f);
  PL_EFFECT* b = PlEffect_SpawnStdCall(Call(1, 0), f);
  a->move.name.assign(1500, 'm');
  a->last_move.name = "Mv_Spark";
  a->my_objects.assign(400, nullptr);
  a->my_objects.push_back(b);
  b->parent = a;
  a->hit_rect_count = 1;
  a->hit_rects[0].attack_data = &a->hit_rects[0].attack_copy;
  const std::vector<uint8_t> image = SaveBlock();
  for (size_t cut = 0; cut < image.size(); ++cut) {
    for (bool commit : {false, true}) {
      const auto bytes = std::make_unique<uint8_t[]>(cut);
      std::copy(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(cut), bytes.get());
      BtlStateReader r(bytes.get(), cut);
      EffectPool_LoadState(r, commit);
      if (r.ok()) ADD_FAILURE() << "a block cut to " << cut << " of " << image.size() << " bytes loads";
    }
  }
  for (bool commit : {false, true}) {
    BtlStateReader r(image.data(), image.size());
    EXPECT_EQ(EffectPool_LoadState(r, commit), image.size());
  }
  EXPECT_EQ(a->move.name.size(), 1500u);
  EXPECT_EQ(a->my_objects.size(), 401u);
  EXPECT_EQ(SaveBlock(), image);
}

// Every field of the variable part set apart from its reset value, so a
// load that drops or mixes up any of them gives the block back different.
void FillVariablePart(CHARA_DATA* c, CHARA_DATA* link) {
  int32_t n = 1;
  const auto next = [&n] { return n++ * 7919; };
  for (CHARA_VECTOR_SET* v : {&c->vec, &c->vec_b, &c->vec_c, &c->vec_d, &c->vec_e, &c->vec_saved, &c->vec_brake}) {
    for (int32_t& w : v->words) w = next();
  }
  for (int32_t& w : c->brake_counts) w = next();
  c->std_bytes[0] = 3;
  c->std_bytes[1] = 4;
  c->display_switch = 5;
  c->byte_counter = 6;
  c->object_flags = static_cast<uint32_t>(next());
  c->proc_flags = static_cast<uint32_t>(next());
  c->exist_level = static_cast<uint32_t>(next());
  for (CHARA_TIMED_FLAG* t :
       {&c->moveable, &c->hit_check_flag, &c->moveable_ex, &c->hit_check_flag2, &c->as_pos_status,
        &c->capture_hit_flag, &c->no_hosei_flag, &c->no_hosei_hit_flag, &c->no_ukemi_time_limit,
        &c->hp_source_dam_mode, &c->virtual_guard, &c->alive_flag, &c->counter_hit_flag, &c->partner_flag,
        &c->force_ukemi_time_limit, &c->super_armor, &c->kasanari_value, &c->draw_alpha, &c->inv_atk_flag,
        &c->inv_def_flag, &c->sousai_flag, &c->as_status, &c->vs_value, &c->vs_atk_value, &c->vs_def_value,
        &c->as_flags, &c->atk_guard_flag, &c->chip_dam_status, &c->no_bound_correct}) {
    t->value = next();
    t->value2 = next();
    t->mode = static_cast<uint8_t>(n);
    t->time = next();
  }
  c->work_byte_13[0] = 7;
  c->mrv6_layer_mask = 8;
  c->timed_mask = static_cast<uint32_t>(next());
  c->hit_rect_count = 2;
  for (CHARA_HIT_RECT& h : c->hit_rects) {
    h.attacker = link;
    h.left = next();
    h.top = next();
    h.right = next();
    h.bottom = next();
    h.attack_copy.atgd = next();
    h.attack_copy.atc0[2] = 9;
    h.attack_data = &h.attack_copy;
  }
  c->attack_hit_x = next();
  c->attack_hit_y = next();
  c->attack_hit_count = 11;
  for (CBtlMoveRequest* m : {&c->move, &c->next_move}) {
    m->kind = next();
    m->value = next();
    m->name = "Mv_Filled" + std::to_string(n);
    for (int32_t& w : m->move_codes) w = next();
    for (int32_t* w : {&m->priority, &m->finalize_flag, &m->finalize_code, &m->keep_flag, &m->reserved,
                       &m->spark_disable_attack, &m->spark_disable_move, &m->action, &m->damage_rate}) {
      *w = next();
    }
  }
  c->last_move.TakeOver(c->move);
  c->last_move.damage_rate = next();
  for (int32_t* w : {&c->anim.pattern, &c->anim.frame, &c->anim.duration, &c->anim.patternRequest,
                     &c->anim.frameRequest, &c->anim.elapsed, &c->anim.ticks, &c->anim.loopsLeft, &c->anim.speed,
                     &c->anim.blendPattern, &c->anim.nextFrame, &c->anim.stepCount, &c->anim.stamp,
                     &c->anim.stepCount2}) {
    *w = next();
  }
  c->anim.blendFactor = 0.375f;
  c->anim.stepped = 1;
  struct GaugeFill {
    std::function<int32_t()> next;
    void I32(int32_t& w) { w = next(); }
    void Flag(uint8_t& b) { b = 1; }
  } gauge{next};
  CBtlSpGauge::Fields(c->sp_gauge, gauge);
  c->flash_color = static_cast<uint32_t>(next());
  c->flash_time = 12;
  c->flash_left = 13;
  c->flash_intime = 14;
  c->flash_type = 15;
  c->color = static_cast<uint32_t>(next());
  c->color_time = 16;
  c->color_left = 17;
  c->color_intime = 18;
  c->color_type = 19;
  c->draw_type = 20;
  c->my_object_count = 2;
  c->my_objects = {nullptr, link};
  for (uint8_t& b : c->input_a) b = static_cast<uint8_t>(next());
  for (uint8_t& b : c->input_b) b = static_cast<uint8_t>(next());
  c->atk_catch.kind = 21;
  c->atk_catch.value = static_cast<uint32_t>(next());
  c->atk_catch.mode = 22;
  c->atk_catch.time = next();
  c->atk_catch.words[0] = next();
  c->atk_catch.words[1] = next();
  for (CHARA_BOUND_REC* b : {&c->bound_rec_a, &c->bound_rec_b}) {
    b->active = 1;
    for (int32_t& w : b->words) w = next();
  }
  for (int32_t& w : c->work_c) w = next();
}

// Every field of the variable part (and the unique byte before the
// object's image) comes back, whichever cursor the load reads it on: the
// first object has the rest of the block behind it, the last one is read
// near the block's end. Each is loaded over a reset
// object, so a field the load leaves alone would keep its reset value.
TEST_F(EffectObjectTest, EveryFieldOfAnObjectComesBackNearAndFarFromTheEnd) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  std::vector<PL_EFFECT*> objects;
  for (int i = 0; i < 5; ++i) objects.push_back(PlEffect_SpawnStdCall(Call(1, 0), f));
  const std::vector<uint8_t> plain = SaveBlock();
  FillVariablePart(objects.front(), f);
  FillVariablePart(objects.back(), objects.front());
  objects.front()->unique = 0x5A;
  objects.back()->unique = 0xA5;
  const std::vector<uint8_t> filled = SaveBlock();
  for (const std::vector<uint8_t>* image : {&plain, &filled}) {
    BtlStateReader check(image->data(), image->size());
    ASSERT_EQ(EffectPool_LoadState(check, false), image->size());
    BtlStateReader r(image->data(), image->size());
    ASSERT_EQ(EffectPool_LoadState(r, true), image->size());
  }
  EXPECT_EQ(SaveBlock(), filled);
}

// Each record whose length a shape byte chooses, set alone in an object
// otherwise at rest, with enough objects behind it that the walk reads it
// on its unchecked cursor: a pass that takes a record's length wrong reads
// the zeros after it out of step and still finds a shape, so only the end
// of the walk tells. Both passes must read the block to its end and give
// it back; the time word's low byte is 0, so a timed record read one short
// leaves the next flag looking clear.
TEST_F(EffectObjectTest, EachShapedRecordSetAloneReadsBackWhole) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  std::vector<PL_EFFECT*> o;
  for (int i = 0; i < 16; ++i) o.push_back(PlEffect_SpawnStdCall(Call(1, 0), f));
  o[1]->alive_flag.time = 0x100;
  o[2]->no_bound_correct.time = 0x200;
  o[3]->vec_c.words[1] = 0x300;
  o[4]->hit_rects[3].attack_data = &o[4]->hit_rects[3].attack_copy;
  o[5]->atk_catch.time = 0x400;
  o[6]->bound_rec_b.active = 1;
  const std::vector<uint8_t> image = SaveBlock();
  BtlStateReader check(image.data(), image.size());
  EXPECT_EQ(EffectPool_LoadState(check, false), image.size());
  BtlStateReader r(image.data(), image.size());
  EXPECT_EQ(EffectPool_LoadState(r, true), image.size());
  EXPECT_EQ(SaveBlock(), image);
}

// A rollback mostly finds the names it loads already in place: one of the
// same length with other letters must still be written.
TEST_F(EffectObjectTest, ALoadGivesBackNamesOfTheSameLengthAsThoseHeld) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  std::vector<PL_EFFECT*> objects;
  for (int i = 0; i < 4; ++i) objects.push_back(PlEffect_SpawnStdCall(Call(1, 0), f));
  PL_EFFECT* a = objects.front();
  a->move.name = "Mv_Spark";
  a->next_move.name = "Mv_Wave";
  a->last_move.name = "Mv_Bolt";
  const std::vector<uint8_t> image = SaveBlock();
  a->move.name = "Mv_Spork";
  a->next_move.name = "Mv_Wove";
  a->last_move.name = "Mv_Bott";
  BtlStateReader check(image.data(), image.size());
  ASSERT_EQ(EffectPool_LoadState(check, false), image.size());
  BtlStateReader r(image.data(), image.size());
  ASSERT_EQ(EffectPool_LoadState(r, true), image.size());
  EXPECT_EQ(a->move.name, "Mv_Spark");
  EXPECT_EQ(a->next_move.name, "Mv_Wave");
  EXPECT_EQ(a->last_move.name, "Mv_Bolt");
}

TEST_F(EffectObjectTest, ABadBlockFailsWithoutTouchingThePool) {
  PLAYER_DATA* f = Fighter(0, 0, 0);
  PlEffect_SpawnStdCall(Call(1, 0), f);
  std::vector<uint8_t> image = SaveBlock();
  PL_EFFECT* keep = PlEffect_SpawnStdCall(Call(1, 0), f);
  struct Case {
    const char* name;
    size_t at;
    uint8_t value;
  };
  // The count, then the first reference (a fighter's handle is no effect).
  const Case cases[] = {{"count past the pool", 0, 0x7F}, {"fighter reference", 7, 0x01}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bad = image;
    if (c.at == 7) {
      bad[4] = bad[5] = bad[6] = 0;
    }
    bad[c.at] = c.value;
    BtlStateReader r(bad.data(), bad.size());
    EffectPool_LoadState(r, false);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(keep->exist, 1);
  }
  image.resize(image.size() - 2);
  BtlStateReader r(image.data(), image.size());
  EffectPool_LoadState(r, false);
  EXPECT_FALSE(r.ok());
}

}  // namespace
