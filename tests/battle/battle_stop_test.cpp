// The stop list, slow motion, camera points and stage edges.
#include "battle/objects/battle_stop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/objects/battle_camera.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/update_list.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

// CHARA_DATA leaves these two virtual functions to its subclasses, so they are answered with fixed
// values here: the object exists, and an erase event returns 0. Tests make such objects on the
// stack, outside the battle's own arrays.
struct BareChara : CHARA_DATA {
  uint8_t GetExist() const override { return 1; }
  int32_t CheckEraseByEvent(battle::BtlObjectsState&, battle::CharaEraseEvent*) override { return 0; }
};

class BattleStopTest : public ::testing::Test {
 protected:
  // The lists, hold words and camera live in the global BtlState(), which outlasts a single test,
  // so they are emptied here. The member `list` is not touched, which matters to tests that call
  // SetUp() again in a loop.
  void SetUp() override {
    UpdateList_Clear();
    StopTimeList_Clear(&BtlState().StopTimeList);
    SlowMotionList_Clear();
    BtlState().BtlHoldWords = BtlHoldWords{};
    BtlState().BtlCamera = CBtlCamera{};
  }
  void TearDown() override {
    // The update list keeps plain pointers to the objects added to it, and a test's BareChara
    // objects are gone once its body returns. Clearing it here keeps those pointers from reaching
    // the next test.
    SetUp();
    // SetUp() does not reset the fighters. Only these three fields are put back here; Fighter()
    // sets the ones the camera tests use, and a test that changes others has to restore them
    // itself.
    for (PLAYER_DATA& p : BtlState().PlayerData) {
      p.exist = 0;
      p.player_flags = 0;
      p.round_move_flags = 0;
    }
  }
  StopTimeList list;
};

// Takes the id and frames first, unlike the struct, whose order is is_new, id, player, frames,
// release. By default an entry is new, has no release flag and names player 255.
StopTimeEntry Entry(int16_t id, uint32_t frames, int32_t is_new = 1, uint8_t release = 0, int32_t player = 255) {
  return StopTimeEntry{is_new, id, player, frames, release};
}

TEST_F(BattleStopTest, IsObjectStoppedCases) {
  struct Case {
    const char* what;
    std::vector<StopTimeEntry> entries;
    int32_t id;
    bool include_new;
    bool want;
  };
  // An entry stops everyone but the object it names, and a settled -2 entry stops the named
  // objects as well. With include_new false, entries still marked new are passed over. Asking
  // about -2 itself is answered by a settled global entry only, even when new ones are counted.
  const Case cases[] = {
      {"empty list, an object", {}, 7, true, false},
      {"empty list, global question", {}, -2, true, false},
      {"new entry for 7, settled only: nobody", {Entry(7, 5)}, 3, false, false},
      {"new entry for 7, settled only: 7 itself", {Entry(7, 5)}, 7, false, false},
      {"new entry for 7, counting new: others stop", {Entry(7, 5)}, 3, true, true},
      {"new entry for 7, counting new: 7 moves", {Entry(7, 5)}, 7, true, false},
      {"new entry for 7 is no global stop", {Entry(7, 5)}, -2, true, false},
      {"settled entry for 7: others stop", {Entry(7, 5, 0)}, 3, false, true},
      {"settled global plus settled 7: 7 stops too", {Entry(-2, 5, 0), Entry(7, 5, 0)}, 7, false, true},
      {"settled global answers the global question", {Entry(-2, 5, 0)}, -2, false, true},
      {"new global, settled only: nobody", {Entry(-2, 5)}, 3, false, false},
      {"new global, counting new: others stop", {Entry(-2, 5)}, 3, true, true},
      {"new global is not yet a global stop", {Entry(-2, 5)}, -2, true, false},
      {"ids compare in 16 bits", {Entry(7, 5, 0)}, 0x10007, false, false},
      {"two named objects both move", {Entry(7, 5, 0), Entry(9, 5, 0)}, 9, false, false},
  };
  for (const Case& c : cases) {
    // Assigned directly rather than through StopTimeList_Set, so each entry keeps the is_new value
    // the case gives it.
    list.entries = c.entries;
    EXPECT_EQ(Btl_IsObjectStopped(&list, c.id, c.include_new), c.want) << c.what;
  }
}

TEST_F(BattleStopTest, IsNotStoppedExemptsFlaggedEffects) {
  struct Case {
    int32_t object_no;
    uint32_t flags;
    int16_t stop_id;
    bool want;
  };
  // With 7 named by a settled entry, stop id 3 is held. Either flag alone frees an object whose
  // object_no is 5, while the same flag on object_no 0 changes nothing.
  const Case cases[] = {
      {0, 0, 3, false},          {0, 0, 7, true},  // the named object moves
      {5, 0, 3, false},          {5, 0x10000000u, 3, true}, {5, 0x00400000u, 3, true},
      {0, 0x10000000u, 3, false},  // a fighter's body is never exempt
  };
  BtlState().StopTimeList.entries = {Entry(7, 5, 0)};
  for (const Case& c : cases) {
    BareChara o;
    o.object_no = c.object_no;
    o.object_flags = c.flags;
    o.stop_id = c.stop_id;
    EXPECT_EQ(Chara_IsNotStopped(&o), c.want) << c.object_no << " " << c.flags << " " << c.stop_id;
  }
  // New entries do not stop anybody yet.
  BtlState().StopTimeList.entries = {Entry(7, 5, 1)};
  // The same stop id 3 was held by the settled entry above, so the only difference here is is_new.
  BareChara o;
  o.stop_id = 3;
  EXPECT_TRUE(Chara_IsNotStopped(&o));
}

// Setting an id that is already listed rewrites its entry in place: 25 replaces 10 rather than
// adding to it, the entry stays at index 0, and its is_new drops to 0. The unrelated entry 6 is
// still new.
TEST_F(BattleStopTest, SetTwiceWithSameIdKeepsOneSettledEntry) {
  StopTimeList_Set(&list, Entry(4, 10));
  StopTimeList_Set(&list, Entry(6, 3));
  EXPECT_EQ(list.entries[0].is_new, 1);
  StopTimeList_Set(&list, Entry(4, 25));
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[0].id, 4);
  EXPECT_EQ(list.entries[0].frames, 25u);
  EXPECT_EQ(list.entries[0].is_new, 0);  // a renewed stop takes effect at once
  EXPECT_EQ(list.entries[1].is_new, 1);
}

// The global stop is an ordinary entry with id -2. It starts out new, so the settled-only question
// says no until the first StopTimeList_Update.
TEST_F(BattleStopTest, SetStopTimeAllAddsAGlobalEntry) {
  Btl_SetStopTimeAll(&list, 30);
  ASSERT_EQ(list.entries.size(), 1u);
  const StopTimeEntry& e = list.entries[0];
  EXPECT_EQ(e.is_new, 1);
  EXPECT_EQ(e.id, -2);
  EXPECT_EQ(e.player, 255);
  EXPECT_EQ(e.frames, 30u);
  EXPECT_EQ(e.release, 0);
  EXPECT_FALSE(Btl_IsObjectStopped(&list, -2, false));
  StopTimeList_Update(&list);
  EXPECT_TRUE(Btl_IsObjectStopped(&list, -2, false));
}

// Update settles new entries, counts their frames and returns how many are left. The entry of 3
// frames is still there after two updates and goes at the third. Zero frames must not wrap round
// to a huge unsigned count; that entry goes at the first update.
TEST_F(BattleStopTest, AnEntryOfNFramesHoldsForNUpdates) {
  StopTimeList_Set(&list, Entry(1, 3));
  StopTimeList_Set(&list, Entry(2, 0));
  StopTimeList_Set(&list, Entry(3, 1));
  StopTimeList_Set(&list, Entry(5, 2));
  // Frames 0 and 1 both go at the first update; the rest keep their order.
  EXPECT_EQ(StopTimeList_Update(&list), 2);
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[0].id, 1);
  EXPECT_EQ(list.entries[1].id, 5);
  EXPECT_EQ(list.entries[0].is_new, 0);
  EXPECT_EQ(StopTimeList_Update(&list), 1);
  EXPECT_EQ(list.entries[0].id, 1);
  EXPECT_EQ(StopTimeList_Update(&list), 0);
}

// An entry is somebody's own only on an exact id match, so a stop for 7 is not one for -2, and the
// global entry matches -2 alone once it has settled.
TEST_F(BattleStopTest, IsMineSeesOnlySettledEntries) {
  StopTimeList_Set(&list, Entry(7, 5));
  EXPECT_FALSE(StopTimeList_IsMine(&list, 7));  // same frame: still new
  StopTimeList_Update(&list);
  EXPECT_TRUE(StopTimeList_IsMine(&list, 7));
  EXPECT_FALSE(StopTimeList_IsMine(&list, 8));
  EXPECT_FALSE(StopTimeList_IsMine(&list, -2));
  Btl_SetStopTimeAll(&list, 5);
  EXPECT_FALSE(StopTimeList_IsMine(&list, -2));
  StopTimeList_Update(&list);
  EXPECT_TRUE(StopTimeList_IsMine(&list, -2));
}

TEST_F(BattleStopTest, ReleasedEntryEndsWhenItsObjectIsCaughtOrDown) {
  struct Case {
    const char* what;
    uint8_t obj_flag;
    int32_t bound_kind;
    uint8_t guard_state;
    uint8_t round_move_flags;
    uint8_t release;
    bool match_by_player;
    bool ends;
  };
  // A release needs the entry's release flag and an object that is caught, or in a bound with
  // guard_state 0. Bit 0x2 of round_move_flags overrides even being caught. In the last row
  // stop_id is 99, so only player number 0 can tie the fighter to the entry.
  const Case cases[] = {
      {"caught", 1, 0, 0, 0, 1, false, true},
      {"in a bound", 0, 3, 0, 0, 1, false, true},
      {"bound while guarding", 0, 3, 1, 0, 1, false, false},
      {"standing", 0, 0, 0, 0, 1, false, false},
      {"caught but exempt for the round", 1, 0, 0, 0x2, 1, false, false},
      {"caught, no release flag", 1, 0, 0, 0, 0, false, false},
      {"named by player number", 1, 0, 0, 0, 1, true, true},
  };
  for (const Case& c : cases) {
    // Empties the update list, so the fighter added for the previous case is not listed twice.
    SetUp();
    PLAYER_DATA& p = BtlState().PlayerData[0];
    p.exist = 1;
    p.player = &p;
    p.object_no = 0;
    p.player_no = 0;
    p.stop_id = c.match_by_player ? 99 : 7;
    p.obj_flag_byte = c.obj_flag;
    p.guard_rec.words[CHARA_STATUS_REC::kBoundKind] = c.bound_kind;
    p.guard_state = c.guard_state;
    p.round_move_flags = c.round_move_flags;
    UpdateList_AddChara(&p, false);
    // `list` carries over between cases. When the previous entry survived, this call renews it
    // under the same id 7, replacing the release flag and restoring the 10 frames.
    StopTimeList_Set(&list, Entry(7, 10, 1, c.release, 0));
    // One update cannot use up 10 frames, so an empty list afterwards can only come from the
    // release.
    StopTimeList_Update(&list);
    EXPECT_EQ(list.entries.empty(), c.ends) << c.what;
    // Neither SetUp() nor TearDown() resets these fields, and the fighter is shared with the other
    // tests.
    p.obj_flag_byte = 0;
    p.guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 0;
    p.guard_state = 0;
    p.stop_id = 0;
    p.player = nullptr;
  }
}

// Both objects carry stop id 7 and the caught flag, which would end the entry for a fighter. The
// first is passed over for its nonzero object_no, the second for the removed flag on its update
// list entry.
TEST_F(BattleStopTest, ReleaseIgnoresRemovedAndEffectObjects) {
  BareChara effect;
  effect.object_no = 3;
  effect.stop_id = 7;
  effect.obj_flag_byte = 1;
  BareChara removed;
  removed.stop_id = 7;
  removed.obj_flag_byte = 1;
  UpdateList_AddChara(&effect, false);
  UpdateList_AddChara(&removed, false);
  BtlState().BtlUpdateList.entries[1].flags |= kUpdateEntryRemoved;
  StopTimeList_Set(&list, Entry(7, 10, 1, 1));
  StopTimeList_Update(&list);
  EXPECT_EQ(list.entries.size(), 1u);
}

TEST_F(BattleStopTest, ClearAndNewIds) {
  // Clear puts the id counter back to 1, not 0. NewId hands out the current value and then
  // advances it, going from 0x7FFF straight to 1 so that an id stays positive in 16 bits.
  list.state = 5;
  StopTimeList_Set(&list, Entry(1, 3));
  StopTimeList_Clear(&list);
  EXPECT_TRUE(list.entries.empty());
  EXPECT_EQ(list.state, 1);
  EXPECT_EQ(StopTimeList_NewId(&list), 1);
  EXPECT_EQ(StopTimeList_NewId(&list), 2);
  list.state = 0x7FFF;
  EXPECT_EQ(StopTimeList_NewId(&list), 0x7FFF);
  EXPECT_EQ(StopTimeList_NewId(&list), 1);  // never -2 (everyone) or 0
}

TEST_F(BattleStopTest, StopListImage) {
  list.state = 0x0102;
  list.entries = {Entry(-2, 0x11223344, 0, 1, 255), Entry(7, 9, 1, 0, 3)};
  uint8_t image[64];
  std::memset(image, 0xEE, sizeof image);
  // The header is a 2-byte state and a 4-byte count. An entry takes 15 bytes: is_new 4, id 2,
  // player 4, frames 4 and release 1, high byte first. Two entries make 36 bytes, and the 0xEE
  // fill shows that byte 36 was not written.
  ASSERT_EQ(StopTimeList_Save(&list, image), 6 + 2 * 15);
  const uint8_t want[] = {0x01, 0x02, 0, 0, 0, 2,                                         // state, count
                          0, 0, 0, 0, 0xFF, 0xFE, 0, 0, 0, 255, 0x11, 0x22, 0x33, 0x44, 1,  // entry 0
                          0, 0, 0, 1, 0, 7, 0, 0, 0, 3, 0, 0, 0, 9, 0};                   // entry 1
  EXPECT_EQ(std::memcmp(image, want, sizeof want), 0);
  EXPECT_EQ(image[36], 0xEE);

  StopTimeList back;
  // The target starts with more entries than the image holds, so a load that appended or left old
  // entries behind would not save back to 36 bytes.
  back.entries = {Entry(1, 1), Entry(2, 2), Entry(3, 3)};
  ASSERT_EQ(StopTimeList_Load(&back, image), 36);
  uint8_t again[64];
  ASSERT_EQ(StopTimeList_Save(&back, again), 36);
  EXPECT_EQ(std::memcmp(image, again, 36), 0);
  EXPECT_EQ(back.entries[0].id, -2);

  // The battle's own list goes through the same image.
  BtlState().StopTimeList = list;
  uint8_t global[64];
  ASSERT_EQ(StopTimeList_Save(global), 36);
  StopTimeList_Clear(&BtlState().StopTimeList);
  ASSERT_EQ(StopTimeList_Load(global), 36);
  EXPECT_EQ(BtlState().StopTimeList.state, 0x0102);
  EXPECT_EQ(BtlState().StopTimeList.entries.size(), 2u);
}

// ---- slow motion ----

std::vector<int32_t> Ticks(int32_t frames) {
  // Each step moves the global list on, so a second call continues where the first one stopped.
  std::vector<int32_t> t;
  for (int32_t i = 0; i < frames; ++i) t.push_back(SlowMotionList_Step());
  return t;
}

TEST_F(BattleStopTest, SlowMotionStopsFramesByRate) {
  struct Case {
    const char* what;
    std::vector<SlowMotionEntry> requests;
    std::vector<int32_t> ticks;
  };
  // Each step adds the strongest entry's rate to its accumulator; at 10000 the tick is 1 and 10000
  // is taken off. Decay comes after the sum: 6000 gives tick 0, then 5000 makes 11000, tick 1,
  // leaving 1000; 4000 and 3000 bring it to 8000, and 2000 reaches 10000 for the second stop. Two
  // rates are not summed: 2500 beside 5000 behaves as 5000 alone.
  const Case cases[] = {
      {"rate 5000: every second frame", {{0, 100, 5000, 0, 0, 0}}, {0, 1, 0, 1, 0, 1, 0, 1}},
      {"rate 10000: every frame", {{0, 100, 10000, 0, 0, 0}}, {1, 1, 1, 1, 1, 1, 1, 1}},
      {"rate 2500: every fourth frame", {{0, 100, 2500, 0, 0, 0}}, {0, 0, 0, 1, 0, 0, 0, 1}},
      {"the higher rate decides", {{0, 100, 2500, 0, 0, 0}, {1, 100, 5000, 0, 0, 0}}, {0, 1, 0, 1, 0, 1, 0, 1}},
      {"nothing requested", {}, {0, 0, 0, 0}},
      // The last frame of an entry no longer counts as the strongest.
      {"three frames at 10000", {{0, 3, 10000, 0, 0, 0}}, {1, 1, 0, 0}},
      {"decay weakens the rate", {{0, 100, 6000, 1000, 0, 0}}, {0, 1, 0, 0, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SlowMotionList_Clear();
    for (const SlowMotionEntry& r : c.requests) SlowMotionList_Apply(r, kSlowMotionKeepAll);
    EXPECT_EQ(Ticks(static_cast<int32_t>(c.ticks.size())), c.ticks) << c.what;
    EXPECT_EQ(SlowMotionList_GetTick(), c.ticks.back()) << c.what;
  }
}

TEST_F(BattleStopTest, SlowMotionEntryIsFreedWhenItsRateRunsOut) {
  // The decay of 200 takes the rate from 100 to -100, so the entry is freed at the first step
  // although most of its 50 frames remain.
  SlowMotionList_Apply({1, 50, 100, 200, 0, 0}, kSlowMotionKeepAll);
  EXPECT_EQ(SlowMotionList_Step(), 0);
  const SlowMotionEntry& e = BtlState().SlowMotionList.entries[0];
  EXPECT_EQ(e.id, -1);
  EXPECT_EQ(e.frames, 0);
  EXPECT_EQ(e.rate, 0);
  EXPECT_EQ(e.accumulator, 0);
}

// A script may ask for any rate: the sums wrap as 32-bit words do.
TEST_F(BattleStopTest, SlowMotionHugeRatesWrapInsteadOfOverflowing) {
  // The accumulator passes the top and comes round negative: no stop this
  // frame, and the next frame's sum is past 10,000 again.
  SlowMotionList_Apply({0, 10, 0x7FFFFFF0, 0, 0x7FFFFFF0, 0}, kSlowMotionKeepAll);
  // A decay below the bottom turns the rate negative, which ends the entry.
  SlowMotionList_Apply({1, 10, 10, -0x7FFFFFFF, 0, 0}, kSlowMotionKeepAll);
  const std::vector<SlowMotionEntry>& e = BtlState().SlowMotionList.entries;
  ASSERT_EQ(e.size(), 2u);
  // 0x7FFFFFF0 added to itself is 0xFFFFFFE0, which reads as -32 and is below 10000. The other
  // entry's rate becomes 10 + 0x7FFFFFFF, or 0x80000009, which is negative.
  EXPECT_EQ(SlowMotionList_Step(), 0);
  EXPECT_EQ(e[0].accumulator, -32);
  EXPECT_EQ(e[0].rate, 0x7FFFFFF0);
  EXPECT_EQ(e[0].frames, 9);
  EXPECT_EQ(e[1].id, -1) << "the wrapped rate freed it";
  EXPECT_EQ(e[1].frames, 0);
  // -32 plus 0x7FFFFFF0 is 0x7FFFFFD0, so the frame stops and 10000 comes off.
  EXPECT_EQ(SlowMotionList_Step(), 1);
  EXPECT_EQ(e[0].accumulator, 0x7FFFFFD0 - 10000);
}

std::vector<int32_t> Ids() {
  std::vector<int32_t> ids;
  for (const SlowMotionEntry& e : BtlState().SlowMotionList.entries) ids.push_back(e.id);
  return ids;
}

TEST_F(BattleStopTest, SlowMotionApplyKinds) {
  struct Case {
    int32_t kind;
    std::vector<int32_t> ids;  // after a request of side 0
  };
  // Before: side 0, side 1, effect code (-1), side 0, all running.
  const Case cases[] = {
      {kSlowMotionKeepAll, {0, 1, -1, 0, 0}},        // added beside them
      {kSlowMotionClearSame, {0, 1, -1, -1}},        // side 0 keeps the new entry alone
      {kSlowMotionClearOthers, {0, 0, -1, 0}},       // other side and effect entries freed, one reused
      {kSlowMotionClearAll, {0, -1, -1, -1}},
      {7, {0, -1, -1, -1}},                          // any other kind frees every entry
  };
  for (const Case& c : cases) {
    SlowMotionList_Clear();
    for (int32_t id : {0, 1, -1, 0}) SlowMotionList_Apply({id, 20, 3000, 0, 0, 0}, kSlowMotionKeepAll);
    SlowMotionList_Apply({0, 40, 9000, 0, 0, 0}, c.kind);
    EXPECT_EQ(Ids(), c.ids) << "kind " << c.kind;
    int32_t with_new_rate = 0;
    // The ids alone cannot tell the new request from an old side 0 entry, so its rate is counted
    // to show that it was stored exactly once.
    for (const SlowMotionEntry& e : BtlState().SlowMotionList.entries) with_new_rate += e.rate == 9000;
    EXPECT_EQ(with_new_rate, 1);
  }
}

TEST_F(BattleStopTest, SlowMotionApplyReusesAnEntryWhoseFramesRanOut) {
  SlowMotionList_Apply({0, 1, 3000, 0, 0, 0}, kSlowMotionKeepAll);
  SlowMotionList_Apply({1, 9, 3000, 0, 0, 0}, kSlowMotionKeepAll);
  SlowMotionList_Step();  // entry 0 runs out of frames but keeps its rate
  EXPECT_EQ(BtlState().SlowMotionList.entries[0].frames, 0);
  EXPECT_EQ(BtlState().SlowMotionList.entries[0].rate, 3000);
  // An entry is free for reuse when its frames are 0, whatever its id and rate still say. The
  // request lands in entry 0 and the list does not grow.
  EXPECT_EQ(SlowMotionList_Apply({-1, 5, 4000, 0, 0, 0}, kSlowMotionKeepAll), 0);
  EXPECT_EQ(Ids(), (std::vector<int32_t>{-1, 1}));
}

TEST_F(BattleStopTest, SlowMotionEffectRequest) {
  // The caller gives only the length. The rate is fixed at 4000 without decay, which makes the
  // third frame the first to stop: 4000, 8000, 12000.
  SlowMotionList_ApplyEffect(12);
  ASSERT_EQ(BtlState().SlowMotionList.entries.size(), 1u);
  const SlowMotionEntry& e = BtlState().SlowMotionList.entries[0];
  EXPECT_EQ(e.id, -1);
  EXPECT_EQ(e.frames, 12);
  EXPECT_EQ(e.rate, 4000);
  EXPECT_EQ(e.decay, 0);
}

TEST_F(BattleStopTest, SlowMotionImageRoundTrip) {
  SlowMotionList_Apply({0, 30, 5000, 0, 0, 0}, kSlowMotionKeepAll);
  SlowMotionList_Apply({-1, 8, 4000, 10, 0, 0}, kSlowMotionKeepAll);
  SlowMotionList_Step();
  SlowMotionList_Step();
  uint8_t image[128];
  const int32_t n = SlowMotionList_Save(image);
  // The header is a 4-byte tick and a 4-byte count, and an entry is six 32-bit words. The tick is
  // 1 because the second step at rate 5000 reached 10000.
  ASSERT_EQ(n, 8 + 2 * 24);
  EXPECT_EQ(image[3], 1);  // the tick
  EXPECT_EQ(image[7], 2);  // the count
  // Running on changes the list, so the expected ticks are taken after the save and before the
  // clear. They match again only if the accumulators and remaining frames are part of the image.
  const std::vector<int32_t> after_save = Ticks(5);
  SlowMotionList_Clear();
  ASSERT_EQ(SlowMotionList_Load(image), n);
  uint8_t again[128];
  ASSERT_EQ(SlowMotionList_Save(again), n);
  EXPECT_EQ(std::memcmp(image, again, static_cast<size_t>(n)), 0);
  EXPECT_EQ(Ticks(5), after_save);  // the same frames stop again after a load
}

TEST_F(BattleStopTest, SlowMotionResizeAddsFreeEntries) {
  // Added entries look the same as freed ones, id -1 with 0 frames, so a later request can take
  // them.
  SlowMotionList_Resize(3);
  ASSERT_EQ(BtlState().SlowMotionList.entries.size(), 3u);
  EXPECT_EQ(BtlState().SlowMotionList.entries[2].id, -1);
  EXPECT_EQ(BtlState().SlowMotionList.entries[2].frames, 0);
}

// ---- camera points and stage edges ----

PLAYER_DATA& Fighter(int32_t i, int32_t x, int32_t y) {
  // Makes fighter `i` present and plain, resetting the offsets and flags an earlier test may have
  // left, and adds it to the update list. The reference lets a test change it afterwards. Calling
  // it for 0, 1, 2 and so on with an empty list makes list index and fighter number agree.
  PLAYER_DATA& p = BtlState().PlayerData[i];
  p.exist = 1;
  p.player = &p;
  p.object_no = 0;
  p.pos_x = x;
  p.pos_y = y;
  p.ofs_x = p.ofs_y = 0;
  p.cam_shift_x = p.cam_shift_y = 0;
  p.exist_level = 0;
  p.obj_flag_byte = 0;
  p.player_flags = 0;
  UpdateList_AddChara(&p, false);
  return p;
}

TEST_F(BattleStopTest, CameraPointsFollowTheShownFighters) {
  PLAYER_DATA& a = Fighter(0, -1000, 0);
  a.ofs_x = 10;
  a.cam_shift_x = 5;
  a.ofs_y = -20;
  a.cam_shift_y = -3;
  Fighter(1, 2000, -100).player_flags = 0x4;   // not active: left out
  Fighter(2, 3000, 0).exist_level = 0x1;       // left out
  Fighter(3, 4000, 0).obj_flag_byte = 0x1;     // caught: left out
  Fighter(4, 5000, 0).obj_flag_byte = 0x21;    // caught but followed
  Fighter(5, 6000, 0);
  // Fighters 0 to 5 were added in order, so index 5 is the fighter just made.
  BtlState().BtlUpdateList.entries[5].flags |= kUpdateEntryRemoved;  // ended this step
  BareChara effect;
  effect.object_no = 9;
  UpdateList_AddChara(&effect, false);
  Btl_UpdateCameraPoints(true);
  // Fighters 0 and 4 remain: in flag 0x21 the bit 0x20 outweighs the caught bit 0x1. A point is
  // position plus offset plus camera shift, so fighter 0 gives -1000 + 10 + 5 = -985 and 0 - 20 -
  // 3 = -23.
  ASSERT_EQ(BtlState().BtlCamera.points.size(), 2u);
  EXPECT_EQ(BtlState().BtlCamera.points[0].x, -985);
  EXPECT_EQ(BtlState().BtlCamera.points[0].y, -23);
  EXPECT_EQ(BtlState().BtlCamera.points[1].x, 5000);
}

TEST_F(BattleStopTest, CameraPointsWaitWhileTheBattleIsHeld) {
  Fighter(0, 40000, 0);
  Fighter(1, 60000, 0);
  BtlState().BtlHoldWords.pause_state = 1;
  Btl_UpdateCameraPoints(true);
  EXPECT_TRUE(BtlState().BtlCamera.points.empty());
  EXPECT_EQ(BtlState().BtlCamera.display.x, 0);
  Btl_UpdateCameraPoints(false);  // without the hold check it runs all the same
  EXPECT_EQ(BtlState().BtlCamera.points.size(), 2u);
  // `view` is the target, halfway between 40000 and 60000, and is set at once; `display` is what
  // moves towards it over the frames.
  EXPECT_EQ(BtlState().BtlCamera.view.x, 50000);
}

TEST_F(BattleStopTest, CameraFollowsTheFightersSmoothly) {
  Fighter(0, 40000, 0);
  Fighter(1, 60000, 0);
  std::vector<int32_t> xs;
  for (int i = 0; i < 40; ++i) {
    Btl_UpdateCameraPoints(true);
    xs.push_back(BtlState().BtlCamera.display.x);
  }
  // A tenth of the distance a frame, never past the target.
  EXPECT_EQ(xs[0], 5000);
  EXPECT_GT(xs[1], xs[0]);
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i], xs[i - 1]);
  // A tenth of the distance per frame would by itself still be about 740 short after 40 frames, so
  // an exact 50000 also depends on how the last stretch is closed.
  EXPECT_EQ(xs.back(), 50000);
  EXPECT_FLOAT_EQ(BtlState().BtlCamera.display.zoom, 1.0f);

  // Fighters far apart widen the view at once.
  BtlState().PlayerData[0].pos_x = -90000;
  // The fighters are now 180000 apart, more than the 163840 a view at zoom 1 spans. The shown zoom
  // has to drop in this same frame, unlike the sideways movement.
  BtlState().PlayerData[1].pos_x = 90000;
  Btl_UpdateCameraPoints(true);
  EXPECT_LT(BtlState().BtlCamera.view.zoom, 1.0f);
  EXPECT_LT(BtlState().BtlCamera.display.zoom, 1.0f);

  Btl_ResetCamera();
  EXPECT_EQ(BtlState().BtlCamera.display.x, 0);
  EXPECT_FLOAT_EQ(BtlState().BtlCamera.display.zoom, 1.0f);
}

TEST_F(BattleStopTest, CameraStaysInsideTheStage) {
  // The stage width is in pixels and positions are in 128ths of a pixel: half of 2560 is 1280,
  // times 128 is 163840.
  BtlState().BtlCamera.stage_width = 2560;  // half width 163840
  Fighter(0, 200000, 0);
  Fighter(1, 210000, 0);
  for (int i = 0; i < 100; ++i) Btl_UpdateCameraPoints(true);
  // The view's half width (81920) stays within the stage plus 128 pixels.
  EXPECT_EQ(BtlState().BtlCamera.display.x, (1280 + 128) * 128 - 81920);
  // The display ends at 180224 - 81920 = 98304, so the view's right side would be 180224 and is
  // cut to the stage edge. The left side, 16384, is within the stage and stays as it is.
  EXPECT_EQ(Btl_GetCameraRectPart(1), 163840);  // right side clamped to the edge
  EXPECT_EQ(Btl_GetCameraRectPart(0), BtlState().BtlCamera.display.x - 81920);
  EXPECT_EQ(Btl_GetCameraRectPart(2), -81920);
  EXPECT_EQ(Btl_GetCameraRectPart(3), 0);  // bottom never below the ground
  // Parts 0 to 3 are left, right, top and bottom; 9 is none of these and returns the extra word.
  BtlState().BtlCamera.extra_word = 77;
  EXPECT_EQ(Btl_GetCameraRectPart(9), 77);
}

TEST_F(BattleStopTest, CameraImageRoundTrip) {
  Fighter(0, 40000, -3000);
  Fighter(1, 90000, 0);
  // Three frames leave the display short of its target, so the five that follow depend on the
  // saved state and not just on where the fighters stand.
  for (int i = 0; i < 3; ++i) Btl_UpdateCameraPoints(true);
  uint8_t image[2048];
  const int32_t n = BtlCamera_Save(image);
  // The fixed part is 1085 bytes, and each of the two points adds 8.
  ASSERT_EQ(n, 1085 + 2 * 8);
  std::vector<int32_t> xs;
  for (int i = 0; i < 5; ++i) {
    Btl_UpdateCameraPoints(true);
    xs.push_back(BtlState().BtlCamera.display.x);
  }
  // Only the camera is wiped. The fighters and the update list are not in its image and have not
  // changed, so the replay sees the same input.
  BtlState().BtlCamera = CBtlCamera{};
  ASSERT_EQ(BtlCamera_Load(image), n);
  uint8_t again[2048];
  ASSERT_EQ(BtlCamera_Save(again), n);
  EXPECT_EQ(std::memcmp(image, again, static_cast<size_t>(n)), 0);
  for (int i = 0; i < 5; ++i) {
    Btl_UpdateCameraPoints(true);
    EXPECT_EQ(BtlState().BtlCamera.display.x, xs[static_cast<size_t>(i)]);
  }
}

TEST_F(BattleStopTest, StageEdges) {
  struct Case {
    int32_t width, x, overrun, side;
  };
  // The edge is the width shifted right by one, times 128. For 1000 that is 64000, so 70000 is
  // 6000 over; for 2561 it is 163840, the same as for 2560. Overrun is negative on the left. The
  // side is 0 only past the left edge, and 2 both inside the stage and past the right edge.
  const Case cases[] = {
      {2560, 0, 0, 2},          {2560, 163840, 0, 2},     {2560, 163841, 1, 2},
      {2560, -163840, 0, 2},    {2560, -163841, -1, 0},   {2560, -200000, -36160, 0},
      {2561, 163841, 1, 2},     // an odd width halves with a shift
      {1000, 70000, 6000, 2},
  };
  for (const Case& c : cases) {
    BtlState().BtlCamera.stage_width = c.width;
    BareChara o;
    // Split between position and offset, so the expected numbers hold only if both are added.
    o.pos_x = c.x - 100;
    o.ofs_x = 100;
    EXPECT_EQ(Chara_GetStageOverrun(&o), c.overrun) << c.width << " " << c.x;
    EXPECT_EQ(Chara_GetStageSide(&o), c.side) << c.width << " " << c.x;
  }
}

TEST_F(BattleStopTest, UpdateListAddWithClearNullsOlderEntries) {
  BareChara a;
  BareChara b;
  UpdateList_AddChara(&a, false);
  UpdateList_AddChara(&b, false);
  // The older entry's pointer is set to null, but its slot stays: the count is 3 and `b` keeps
  // index 1. A walk over the list therefore has to expect null objects.
  UpdateList_AddChara(&a, true);
  ASSERT_EQ(BtlState().BtlUpdateList.count, 3);
  EXPECT_EQ(BtlState().BtlUpdateList.entries[0].object, nullptr);
  EXPECT_EQ(BtlState().BtlUpdateList.entries[1].object, &b);
  EXPECT_EQ(BtlState().BtlUpdateList.entries[2].object, &a);
  EXPECT_EQ(BtlState().BtlUpdateList.entries[2].flags, kUpdateEntryNew);
}

TEST_F(BattleStopTest, ObjectReferencesRoundTrip) {
  EXPECT_EQ(BtlObjectRef(nullptr), 0u);
  EXPECT_EQ(BtlObjectFromRef(0), nullptr);
  for (CHARA_DATA* c : {static_cast<CHARA_DATA*>(&BtlState().PlayerData[0]), static_cast<CHARA_DATA*>(&BtlState().PlayerData[11]),
                        static_cast<CHARA_DATA*>(&BtlState().PlayerDataSpare), static_cast<CHARA_DATA*>(&BtlState().PlEffect[0]),
                        static_cast<CHARA_DATA*>(&BtlState().PlEffect[1999])})
    EXPECT_EQ(BtlObjectFromRef(BtlObjectRef(c)), c);
  // An object on the stack belongs to none of the battle's arrays. Its reference is the all-ones
  // value, which turns back into null, so such an object does not survive a round trip.
  BareChara outside;
  EXPECT_EQ(BtlObjectRef(&outside), 0xFFFFFFFFu);
  EXPECT_EQ(BtlObjectFromRef(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(BtlObjectFromRef(0x10000 + 2000), nullptr);
}

}  // namespace

namespace {

// A few frames of the three mechanisms as the frame step drives them, traced.
struct FrameTrace {
  // For one frame: the slow motion tick, whether stop ids 3 and 7 are held, the stop entries left,
  // and the shown camera x.
  int32_t tick, stopped_3, stopped_7, left, cam_x;
  bool operator==(const FrameTrace&) const = default;
};

// The events hang on the frame number, so a replay from any frame repeats them. The stop for 7
// settles in frame 2 and holds others through frame 9. The global stop joins in frame 9, and then
// 7 is held too. Slow motion sums 3300, 6550, 9750 and 12900, so its first tick falls in frame 8.
FrameTrace StepFrame(int32_t frame) {
  if (frame == 2) StopTimeList_Set(&BtlState().StopTimeList, StopTimeEntry{1, 7, 0, 9, 0});
  if (frame == 5) SlowMotionList_Apply({0, 30, 3300, 50, 0, 0}, kSlowMotionKeepAll);
  if (frame == 9) Btl_SetStopTimeAll(&BtlState().StopTimeList, 4);
  BtlState().PlayerData[0].pos_x += 700;
  const int32_t tick = SlowMotionList_Step();
  const int32_t left = StopTimeList_Update(&BtlState().StopTimeList);
  Btl_UpdateCameraPoints(true);
  return FrameTrace{tick, Btl_IsObjectStopped(&BtlState().StopTimeList, 3, false) ? 1 : 0,
                    Btl_IsObjectStopped(&BtlState().StopTimeList, 7, false) ? 1 : 0, left, BtlState().BtlCamera.display.x};
}

// The three images vary in length and lie end to end, each Save returning its byte count.
// LoadAll() has to read them in the same order to find where each begins.
int32_t SaveAll(uint8_t* image) {
  int32_t n = StopTimeList_Save(image);
  n += SlowMotionList_Save(image + n);
  n += BtlCamera_Save(image + n);
  return n;
}

int32_t LoadAll(const uint8_t* image) {
  int32_t n = StopTimeList_Load(image);
  n += SlowMotionList_Load(image + n);
  n += BtlCamera_Load(image + n);
  return n;
}

TEST_F(BattleStopTest, FramesRepeatExactlyAfterALoad) {
  Fighter(0, -30000, 0);
  Fighter(1, 30000, -9000);
  std::vector<uint8_t> image(4096);
  int32_t saved = 0;
  int32_t saved_x = 0;
  std::vector<FrameTrace> first;
  for (int32_t f = 0; f < 40; ++f) {
    // Saved before frame 7 runs, while the stop for 7 is active and the slow motion accumulator
    // stands at 6550. The tick of frame 8 comes out right only if that sum is restored.
    if (f == 7) {
      saved = SaveAll(image.data());
      saved_x = BtlState().PlayerData[0].pos_x;
    }
    first.push_back(StepFrame(f));
  }
  // Something happened in the traced window: stops, slow frames, a moving camera.
  int32_t ticks = 0, stops = 0;
  for (const FrameTrace& t : first) {
    ticks += t.tick;
    stops += t.stopped_3;
  }
  // Without at least one stop and one slow frame, the comparison below could pass on idle frames.
  EXPECT_GT(ticks, 0);
  EXPECT_GT(stops, 0);

  StopTimeList_Clear(&BtlState().StopTimeList);
  SlowMotionList_Clear();
  BtlState().BtlCamera = CBtlCamera{};
  ASSERT_EQ(LoadAll(image.data()), saved);
  std::vector<uint8_t> again(4096);
  ASSERT_EQ(SaveAll(again.data()), saved);
  EXPECT_EQ(std::memcmp(image.data(), again.data(), static_cast<size_t>(saved)), 0);
  // The fighter's position is in none of the three images, and StepFrame() moved it on through
  // frame 39, so it is put back by hand.
  BtlState().PlayerData[0].pos_x = saved_x;
  for (int32_t f = 7; f < 40; ++f) EXPECT_EQ(StepFrame(f), first[static_cast<size_t>(f)]) << "frame " << f;
}

}  // namespace

namespace {

TEST_F(BattleStopTest, ChecksTellTheBytesALoadWouldRead) {
  BtlState().StopTimeList.entries = {Entry(3, 4), Entry(5, 6)};
  SlowMotionList_Apply({0, 9, 5000, 0, 0, 0}, kSlowMotionKeepAll);
  Fighter(0, 100, 0);
  Btl_UpdateCameraPoints(false);
  struct Part {
    const char* name;
    // The stop list's Save also has a form that takes a list; this pointer type selects the one
    // that works on the battle's own list.
    int32_t (*save)(uint8_t*);
    int32_t (*check)(const uint8_t*, size_t);
    size_t count_at;
  };
  // The last number is the offset of the count's highest byte: after the 2-byte state in the stop
  // list, after the 4-byte tick in slow motion, and at 56 in the camera.
  const Part parts[] = {{"stop list", &StopTimeList_Save, &StopTimeList_Check, 2},
                        {"slow motion", &SlowMotionList_Save, &SlowMotionList_Check, 4},
                        {"camera", &BtlCamera_Save, &BtlCamera_Check, 56}};
  for (const Part& p : parts) {
    uint8_t image[2048] = {};
    const int32_t n = p.save(image);
    // Check returns the number of bytes a load would use, so spare room after the image is fine,
    // while one byte too few, a cut header or a null pointer gives 0.
    EXPECT_EQ(p.check(image, static_cast<size_t>(n)), n) << p.name;
    EXPECT_EQ(p.check(image, sizeof image), n) << p.name;
    EXPECT_EQ(p.check(image, static_cast<size_t>(n - 1)), 0) << p.name;
    EXPECT_EQ(p.check(image, 3), 0) << p.name;
    EXPECT_EQ(p.check(nullptr, 100), 0) << p.name;
    // A count no image could hold is refused, not allocated.
    image[p.count_at] = 0x7F;
    EXPECT_EQ(p.check(image, sizeof image), 0) << p.name;
  }
}

}  // namespace
