// The character update's whole-step rules around the object passes: the
// talk hold, the character-view filter, the rebuilt list's order, which
// entries the walks take for live, the late pass's new entries, the end
// pass's speech step and life gauge, the guard records' fall-off and the
// training counters.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "battle/objects/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_end.h"
#include "battle/objects/chara_motion.h"
#include "battle/effect_step.h"
#include "battle/records/battle_random.h"
#include "battle/chara_update.h"
#include "battle/base/guard_record.h"
#include "battle/life_gauge.h"
#include "battle/objects/pair_switch.h"
#include "battle/objects/pc_aura_effect.h"
#include "battle/records/side_block.h"
#include "battle/hits/training_counters.h"
#include "battle/objects/update_list.h"
#include "battle/objects/update_walk.h"
#include "battle/battle_state.h"

using namespace chardata;
using namespace battle;

namespace {

class UpdatePassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (PLAYER_DATA& p : BtlState().PlayerData) p.Reset(0);
    PlEffect_ResetAll();
    UpdateList_Clear();
    StopTimeList_Clear(&BtlState().StopTimeList);
    BtlState().BtlHoldWords = BtlHoldWords{};
    BtlState().BtlStateWords = BtlStateWords{};
    a_ = &BtlState().PlayerData[0];
    a_->exist = 1;
  }
  void TearDown() override {
    for (PLAYER_DATA& p : BtlState().PlayerData) p.Reset(0);
    for (PLAYER_DATA& p : BtlState().PlayerData) p.exist = 0;
    BtlState().BtlHoldWords = BtlHoldWords{};
    BtlState().BtlStateWords = BtlStateWords{};
    BtlState().BtlTrainingCounters = BtlTrainingCounters{};
    BtlState().BtlActiveFighter[0] = BtlState().BtlActiveFighter[1] = nullptr;
    for (BtlSideBlock& side : BtlState().BtlSideBlock) side = BtlSideBlock{};
    PlEffect_ResetAll();
    UpdateList_Clear();
  }
  // A live effect object of fighter a_, not listed yet.
  PL_EFFECT* Effect(int32_t slot) {
    PL_EFFECT* e = &BtlState().PlEffect[slot];
    e->exist = 1;
    e->object_no = 241;
    e->owner = e->parent = a_;
    return e;
  }
  static void SetList(std::initializer_list<BtlUpdateEntry> entries) {
    UpdateList_Clear();
    for (const BtlUpdateEntry& e : entries) BtlState().BtlUpdateList.entries[BtlState().BtlUpdateList.count++] = e;
  }
  PLAYER_DATA* a_ = nullptr;
};

TEST_F(UpdatePassTest, ATalkHoldsEveryObjectAndTheSpeechBalloonSteps) {
  CBtlTalk& talk = a_->talk;
  talk.delay = 1;
  talk.remaining = 2;
  BtlState().BtlHoldWords.talk_active[1] = 1;
  Btl_UpdateCharas();
  EXPECT_EQ(BtlState().BtlUpdateList.count, 0);
  EXPECT_EQ(talk.elapsed, 0);
  BtlState().BtlHoldWords.talk_active[1] = 0;
  const int32_t delays[] = {0, 0, 0, 0};
  const int32_t shown[] = {2, 1, 0, 0};
  for (int step = 0; step < 4; ++step) {
    Btl_UpdateCharas();
    EXPECT_EQ(talk.delay, delays[step]);
    EXPECT_EQ(talk.remaining, shown[step]);
    EXPECT_EQ(talk.elapsed, step + 1);
  }
  EXPECT_EQ(BtlState().BtlUpdateList.count, 1);
}

TEST_F(UpdatePassTest, WithTheCharacterViewOffOnlyTheTalksOwnSlotsRun) {
  PLAYER_DATA* talk = &BtlState().PlayerData[5];
  talk->exist = 1;
  talk->player_no = 5;
  PL_EFFECT* effect = &BtlState().PlEffect[0];
  effect->exist = 1;
  effect->object_no = 241;
  effect->owner = talk;
  BtlState().BtlStateWords.chara_view_off = 1;
  Btl_UpdateCharas();
  ASSERT_EQ(BtlState().BtlUpdateList.count, 2);
  EXPECT_EQ(BtlState().BtlUpdateList.entries[0].object, talk);
  EXPECT_EQ(BtlState().BtlUpdateList.entries[1].object, effect);
  BtlState().BtlStateWords.chara_view_off = 0;
  Btl_UpdateCharas();
  EXPECT_EQ(BtlState().BtlUpdateList.count, 3);
  effect->Reset(battle::BtlState(), 0);
  talk->exist = 0;
}

// The step walks the list bodies first: every object numbered 0 ahead of the
// rest, each part in the pools' order (fighters, then standby partners, then
// effect objects), also where a fighter slot holds another object and an
// effect object carries the number 0.
TEST_F(UpdatePassTest, TheRebuiltListPutsEveryBodyFirstEachPartInPoolOrder) {
  PLAYER_DATA* prop = &BtlState().PlayerData[1];
  prop->exist = 1;
  prop->object_no = 3;
  PLAYER_DATA* standby = &BtlState().PlayerData[2];
  standby->exist = 1;
  standby->player_flags |= kPairStandbyBit;
  PLAYER_DATA* third = &BtlState().PlayerData[3];
  third->exist = 1;
  PL_EFFECT* numbered_0 = Effect(0);
  numbered_0->object_no = 0;
  PL_EFFECT* spark = Effect(1);
  Btl_UpdateCharas();
  const std::vector<const CHARA_DATA*> want = {a_, third, standby, numbered_0, prop, spark};
  std::vector<const CHARA_DATA*> got;
  for (int32_t i = 0; i < BtlState().BtlUpdateList.count; ++i) got.push_back(BtlState().BtlUpdateList.entries[i].object);
  EXPECT_EQ(got, want);
}

// What the walks take for live: an entry holding an object that exists and
// that was not marked ended. An ended effect object's slot is dead even
// where its entry was not marked, and the object passes take it as held:
// its leftovers are never stepped.
// The walks tell a pool's record from its address alone; every answer must
// be the one the object itself gives, at the pools' edges as well, and an
// object outside the pools answers for itself.
TEST(UpdateWalkTest, ThePoolsRecordsAreToldByAddressAtEveryEdge) {
  BattleState& s = BtlState();
  PL_EFFECT loose_effect;
  PLAYER_DATA loose_fighter;
  struct Case {
    CHARA_DATA* object;
    bool effect_slot;
  } cases[] = {{&s.PlEffect[0], true},           {&s.PlEffect[1], true},
               {&s.PlEffect[kPlEffectCount - 1], true}, {&s.PlayerData[0], false},
               {&s.PlayerData[kPlayerDataCount - 1], false}, {&s.PlayerDataSpare, false},
               {&loose_effect, false},           {&loose_fighter, false}};
  for (const Case& c : cases) {
    uint8_t* exist_byte = c.object->GetObjectKind() == 2   ? &static_cast<PL_EFFECT*>(c.object)->exist
                          : c.object->GetObjectKind() == 1 ? &static_cast<PLAYER_DATA*>(c.object)->exist
                                                           : nullptr;
    ASSERT_NE(exist_byte, nullptr);
    const uint8_t kept = *exist_byte;
    EXPECT_EQ(Btl_IsEffectSlot(c.object), c.effect_slot) << c.object;
    EXPECT_EQ(ObjectKind(c.object), c.object->GetObjectKind()) << c.object;
    for (const uint8_t exist : {uint8_t{0}, uint8_t{1}}) {
      *exist_byte = exist;
      EXPECT_EQ(ObjectExists(c.object), c.object->IsExist() != 0) << c.object << " exist " << int{exist};
    }
    *exist_byte = kept;
  }
  // The address one past the pool's end is no record of it.
  const CHARA_DATA* past = reinterpret_cast<const CHARA_DATA*>(s.PlEffect + kPlEffectCount);
  EXPECT_FALSE(EffectSlotIn(s, past));
  EXPECT_FALSE(EffectSlotIn(s, nullptr));
}

TEST_F(UpdatePassTest, AnEndedObjectIsDeadToTheWalksAndHeldByThePasses) {
  PL_EFFECT* live = Effect(0);
  PL_EFFECT* ended = Effect(1);
  Chara_EndObject(ended);
  ASSERT_EQ(ended->exist, 0);
  PLAYER_DATA* gone = &BtlState().PlayerData[4];
  struct Case {
    CHARA_DATA* object;
    uint8_t flags;
    bool live;
  };
  const Case cases[] = {{nullptr, 0, false},           {live, 0, true},    {live, kUpdateEntryNew, true},
                        {live, kUpdateEntryRemoved, false}, {ended, 0, false}, {ended, kUpdateEntryNew, false},
                        {a_, 0, true},                 {gone, 0, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(UpdateList_IsLive(BtlUpdateEntry{c.object, c.flags}), c.live)
        << (c.object != nullptr ? BtlObjectRef(c.object) : 0) << " " << int{c.flags};
  }
  for (PL_EFFECT* e : {live, ended}) e->vguard_time = 5;
  EXPECT_EQ(Chara_IsHeldByStopTime(live), 0);
  EXPECT_EQ(Chara_IsHeldByStopTime(ended), 1);
  EXPECT_EQ(Chara_PreUpdate(live), 1);
  EXPECT_EQ(Chara_PreUpdate(ended), 0);
  EXPECT_EQ(Chara_IsUpdateActive(ended), 0);
  EXPECT_EQ(live->vguard_time, 4);
  EXPECT_EQ(ended->vguard_time, 5);
  // The compaction keeps the live ones only, bodies first.
  SetList({{ended, 0}, {live, 0}, {gone, 0}, {a_, 0}});
  UpdateList_Compact();
  ASSERT_EQ(BtlState().BtlUpdateList.count, 2);
  EXPECT_EQ(BtlState().BtlUpdateList.entries[0].object, a_);
  EXPECT_EQ(BtlState().BtlUpdateList.entries[1].object, live);
}

// After the first movement the late pass gives an entry that joined since
// the main pass its pre-update and its update, and the second movement
// moves it; an older effect object, or a new one that already ended, is
// left as it is.
TEST_F(UpdatePassTest, TheLatePassUpdatesAndMovesTheEntriesThatJoinedLate) {
  PL_EFFECT* older = Effect(0);
  PL_EFFECT* joined = Effect(1);
  PL_EFFECT* ended = Effect(2);
  for (PL_EFFECT* e : {older, joined, ended}) {
    e->vguard_time = 5;
    e->vec.words[0] = 256;  // x speed
  }
  SetList({{a_, 0}, {older, 0}, {joined, kUpdateEntryNew}, {ended, kUpdateEntryNew | kUpdateEntryRemoved}});
  UpdateList_RunLatePass();
  UpdateList_ApplyMovement(1);
  EXPECT_EQ(joined->vguard_time, 4);   // the pre-update
  EXPECT_EQ(joined->mv_unique[0], 1);  // the animation step
  EXPECT_EQ(joined->pos_x, 256);       // the motion, applied by the second movement
  EXPECT_EQ(BtlState().BtlUpdateList.entries[2].flags & kUpdateEntryNew, 0);
  for (PL_EFFECT* e : {older, ended}) {
    EXPECT_EQ(e->vguard_time, 5) << BtlObjectRef(e);
    EXPECT_EQ(e->mv_unique[0], 0) << BtlObjectRef(e);
    EXPECT_EQ(e->pos_x, 0) << BtlObjectRef(e);
  }
}

// A stop holds every object but the one it names and the effect objects
// that move through stop time: a held object's move, pre-update, update
// and end-pass count all wait. A stop set during the step holds the
// invulnerability count-down at once, the rest from the next pass on.
TEST_F(UpdatePassTest, AStopHoldsEveryObjectButItsOwnAndTheExemptOnes) {
  constexpr uint32_t kMovesThroughStop = 0x10000000u;
  struct Case {
    int32_t is_new;
    // The held effect object: invulnerability, vertical guard, updates,
    // end-pass counts after the step.
    uint8_t muteki, vguard;
    int32_t updates, ends;
  };
  const Case cases[] = {{0, 3, 5, 0, 0}, {1, 3, 4, 0, 0}};
  for (const Case& c : cases) {
    SetUp();
    a_->stop_id = 7;
    PL_EFFECT* held = Effect(0);
    PL_EFFECT* exempt = Effect(1);
    exempt->object_flags |= kMovesThroughStop;
    for (PL_EFFECT* e : {held, exempt}) {
      e->muteki_dage = 3;
      e->vguard_time = 5;
    }
    StopTimeList_Set(&BtlState().StopTimeList, StopTimeEntry{1, 7, 0, 10, 0});
    BtlState().StopTimeList.entries.back().is_new = c.is_new;
    Btl_UpdateCharas();
    EXPECT_EQ(held->muteki_dage, c.muteki) << c.is_new;
    EXPECT_EQ(held->vguard_time, c.vguard) << c.is_new;
    EXPECT_EQ(held->mv_unique[0], c.updates) << c.is_new;
    EXPECT_EQ(held->mv_unique[1], c.ends) << c.is_new;
    // The exempt one runs all of it.
    EXPECT_EQ(exempt->muteki_dage, 2) << c.is_new;
    EXPECT_EQ(exempt->vguard_time, 4) << c.is_new;
    EXPECT_EQ(exempt->mv_unique[0], 1) << c.is_new;
    EXPECT_EQ(exempt->mv_unique[1], 1) << c.is_new;
    StopTimeList_Clear(&BtlState().StopTimeList);
  }
}

// An object that shares the freeze of the object it follows waits while
// that one is frozen by hit stop, and only then.
TEST_F(UpdatePassTest, AnObjectSharingAFrozenFreezeWaitsForIt) {
  constexpr uint32_t kSharesFreeze = 0x00020000u;
  const struct {
    bool shares;
    int32_t parent_hit_stop;
    int32_t updates;
  } cases[] = {{true, 5, 0}, {true, 0, 1}, {false, 5, 1}, {false, 0, 1}};
  for (const auto& c : cases) {
    SetUp();
    a_->hit_stop = c.parent_hit_stop;
    PL_EFFECT* e = Effect(0);
    if (c.shares) e->object_flags |= kSharesFreeze;
    Btl_UpdateCharas();
    EXPECT_EQ(e->mv_unique[0], c.updates) << c.shares << " " << c.parent_hit_stop;
    EXPECT_EQ(e->mv_unique[1], 1) << "its end pass runs either way";
  }
}

TEST_F(UpdatePassTest, GuardRecordsHoldThenFallOffEveryStep) {
  BtlGuardRec& rec = BtlState().BtlSideBlock[1].guard;
  GuardRec_Init(&rec);
  EXPECT_EQ(rec.hold, 60);
  EXPECT_EQ(rec.fall, 100);
  EXPECT_EQ(rec.limit, 10);
  rec.counter = 2;
  rec.value = 250;
  const int32_t values[] = {250, 150, 50, 0, 0};
  for (int32_t v : values) {
    Btl_UpdateCharas();
    EXPECT_EQ(rec.value, v);
  }
  EXPECT_EQ(rec.counter, 0);
}

TEST_F(UpdatePassTest, AGuardWearsTheRecordAndScalesTheChip) {
  struct Case {
    int32_t percent, value, chip;
  };
  // Limit 10: the value never passes 9000.
  const Case cases[] = {{50, 5000, 50}, {0, 9000, 10}, {100, 0, 100}, {150, 0, 100}};
  for (const Case& c : cases) {
    BtlGuardRec rec;
    GuardRec_AddGuard(&rec, c.percent);
    EXPECT_EQ(rec.value, c.value) << c.percent;
    EXPECT_EQ(GuardRec_ScaleChip(&rec, 100), c.chip) << c.percent;
  }
  BtlGuardRec rec;
  rec.value = 4321;
  rec.counter = 7;
  uint8_t block[20];
  ASSERT_EQ(GuardRec_Save(&rec, block), 20);
  BtlGuardRec back;
  ASSERT_EQ(GuardRec_Load(&back, block), 20);
  EXPECT_EQ(back.value, 4321);
  EXPECT_EQ(back.counter, 7);
  GuardRec_Clear(&back);
  EXPECT_EQ(back.value, 0);
  EXPECT_EQ(back.counter, 0);
  EXPECT_EQ(back.hold, 60);
}

TEST_F(UpdatePassTest, TrainingCountersCountDownToZero) {
  BtlState().BtlTrainingCounters.reaction[0] = 2;
  BtlState().BtlTrainingCounters.other[4] = 1;
  BtlState().BtlTrainingCounters.other[2] = -3;
  for (int i = 0; i < 3; ++i) Btl_UpdateCharas();
  EXPECT_EQ(BtlState().BtlTrainingCounters.reaction[0], 0);
  EXPECT_EQ(BtlState().BtlTrainingCounters.other[4], 0);
  EXPECT_EQ(BtlState().BtlTrainingCounters.other[2], -3);
}

TEST_F(UpdatePassTest, TheLifeGaugeFollowsASettledActiveFighter) {
  CHARA_STATUS status;
  status.words[CHARA_STATUS::kLifeBase] = 1000;
  for (int i = 0; i < 4; ++i) status.words[CHARA_STATUS::kLifeBands + i] = 0;
  for (int i = 0; i < 4; ++i) status.words[CHARA_STATUS::kLifeWeights + i] = 0;
  status.words[CHARA_STATUS::kLifeWeights + 3] = 100;  // one band of all the life
  // The fighter's own record (a demo battle may have loaded one) comes back
  // afterwards: it is owned by the fighter.
  CHARA_STATUS* const loaded = a_->status;
  a_->status = &status;
  a_->hp = 400;
  BtlState().BtlActiveFighter[0] = a_;
  BtlState().BtlLifeGauge[0].ratio = 1.0f;
  // Knocked about: the gauge waits.
  a_->guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 2;
  Btl_UpdateCharas();
  EXPECT_FLOAT_EQ(BtlState().BtlLifeGauge[0].ratio, 1.0f);
  // A guard reaction does not hold it.
  a_->guard_state = 1;
  Btl_UpdateCharas();
  EXPECT_FLOAT_EQ(BtlState().BtlLifeGauge[0].ratio, 0.4f);
  a_->status = loaded;
}

TEST_F(UpdatePassTest, AnAuraPulsesOverItsPeriodAndEndsWithItsTime) {
  PcAuraEffect aura;
  aura.Reset();
  aura.type = 1;
  aura.delay = 4;
  aura.time = 5;
  aura.power = 2.0f;
  aura.colour[0] = aura.colour[1] = 1.0f;  // opaque red
  aura.colour_b[0] = aura.colour_b[1] = 0.0f;
  a_->aura = &aura;
  struct Frame {
    float power;
    uint32_t colour;
  };
  // Counts 0 to 4: the pulse 1, 0.5, 0, 0.5, 1.
  const Frame frames[] = {{2.0f, 0x00000000u}, {1.0f, 0x7F800000u}, {0.0f, 0xFFFF0000u}, {1.0f, 0x7F800000u},
                          {2.0f, 0x00000000u}};
  for (const Frame& f : frames) {
    Btl_UpdateCharas();
    EXPECT_FLOAT_EQ(aura.current_power, f.power);
    EXPECT_EQ(aura.current_colour, f.colour);
  }
  EXPECT_EQ(aura.count, 5);
  Btl_UpdateCharas();
  EXPECT_EQ(aura.type, -1);
  // A steady type keeps its power.
  aura.type = 2;
  aura.time = 0;
  aura.count = 2;
  PcAuraEffect_Update(&aura);
  EXPECT_FLOAT_EQ(aura.current_power, 2.0f);
  a_->aura = nullptr;
}

// Every sixth count a particle rises from the top of the owner's push box,
// with the battle generator's draws; a box that does not reach above the
// ground sends none.
TEST_F(UpdatePassTest, AnAuraSendsUpAParticleEverySixthCount) {
  PcAuraEffect aura;
  aura.Reset();
  aura.type = 2;
  aura.owner = a_;
  Mrv6HitRect box;
  box.left = -14;
  box.top = -116;
  box.right = 14;
  box.bottom = 0;
  Mrv6Frame frame;
  frame.body_rects = {&box};
  a_->frame = &frame;
  a_->pos_x = 1000 * 128;
  const auto particles = [&] {
    std::vector<const PL_EFFECT*> out;
    for (const PL_EFFECT& e : BtlState().PlEffect)
      if (e.exist != 0 && e.owner == a_) out.push_back(&e);
    return out;
  };
  MasterRandSeed(5);
  for (int i = 0; i < 13; ++i) PcAuraEffect_Update(&aura);
  const std::vector<const PL_EFFECT*> made = particles();
  ASSERT_EQ(made.size(), 3u);  // counts 0, 6 and 12
  for (const PL_EFFECT* p : made) {
    EXPECT_EQ(p->object_flags & 0x400040u, 0x400040u);  // through stop time and the ground
    EXPECT_LE(p->vec.words[2], -200);
    EXPECT_GE(p->vec.words[2], -799);
    const int32_t x = p->ofs_x + p->pos_x - a_->pos_x;
    EXPECT_GE(x, -14 * 128);
    EXPECT_LT(x, 14 * 128);
    EXPECT_LE(p->ofs_y + p->pos_y, -100 * 128);
    EXPECT_GE(p->ofs_y + p->pos_y, -116 * 128);
  }
  for (PL_EFFECT& e : BtlState().PlEffect)
    if (e.exist != 0) Chara_EndObject(&e);
  // A push box at or below the ground sends nothing.
  box.top = 0;
  box.bottom = 20;
  aura.count = 0;
  PcAuraEffect_Update(&aura);
  EXPECT_TRUE(particles().empty());
  a_->frame = nullptr;
}

class CountingTrail : public CBtlLinePrim {
 public:
  void Update(int32_t x, int32_t y, int32_t z) override {
    last_x = x;
    last_y = y;
    last_z = z;
    ++points;
  }
  void StepAndMeasure() override { ++steps; }
  int32_t last_x = 0, last_y = 0, last_z = -1, points = 0, steps = 0;
};

TEST_F(UpdatePassTest, ALineTrailIsFedTheWorldPositionUnlessTheObjectShakes) {
  CountingTrail trail;
  a_->line_prim = &trail;
  a_->ofs_x = 1000;
  a_->pos_x = 24;
  a_->pos_y = -300;
  a_->hit_stop_state = 1;
  Chara_FeedLineTrail(a_);
  EXPECT_EQ(trail.points, 1);
  EXPECT_EQ(trail.steps, 1);
  EXPECT_EQ(trail.last_x, 1024);
  EXPECT_EQ(trail.last_y, -300);
  EXPECT_EQ(trail.last_z, 0);
  a_->hit_stop_state = 255;
  Chara_FeedLineTrail(a_);
  EXPECT_EQ(trail.points, 1);
  a_->line_prim = nullptr;
}

}  // namespace
