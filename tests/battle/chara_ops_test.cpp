// Member operations of the battle objects.
#include "battle/objects/chara_ops.h"
#include "battle/input/chara_input.h"
#include "battle/battle_state.h"
#include "battle/input/cmd_recognizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace chardata;
using namespace battle;

namespace {

// A battle object that can be built on the stack, outside the global slots: it reports that it
// exists and answers 0 to erase events.
struct LiveChara : CHARA_DATA {
  uint8_t GetExist() const override { return 1; }
  int32_t CheckEraseByEvent(battle::BtlObjectsState&, battle::CharaEraseEvent*) override { return 0; }
};

// Resets the globals these tests share. The serial starts at 1 because the serial test checks
// exact numbers from the first use on.
class CharaOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BtlState().AttackSerial = 1;
    BtlState().BtlRunMode = 0;
    BtlState().BtlActiveFighter[0] = BtlState().BtlActiveFighter[1] = nullptr;
  }
  // Runs the same reset afterwards, so that the active-fighter entries do not keep pointing at a
  // fighter that lived on a test's stack.
  void TearDown() override { SetUp(); }
};

TEST_F(CharaOpsTest, SetHitStop) {
  // With keep_larger the longer of the old and new stop wins, so 20 survives a request for 10.
  // Without it the new value replaces the old, and a negative request becomes 0.
  struct Case { int16_t before; int32_t frames; bool keep_larger; int16_t want; };
  const Case cases[] = {{0, 10, false, 10}, {20, 10, false, 10}, {20, 10, true, 20},
                        {5, 10, true, 10},  {7, -5, false, 0},   {7, -5, true, 7}};
  for (const Case& c : cases) {
    LiveChara o;
    o.hit_stop = c.before;
    o.hit_shake = 3;
    o.grv_limit2 = 1;
    Chara_SetHitStop(&o, c.frames, c.keep_larger);
    EXPECT_EQ(o.hit_stop, c.want) << c.before << " " << c.frames;
    // Shake and the second gravity limit go when the hit stop is over.
    EXPECT_EQ(o.hit_shake, c.want == 0 ? 0 : 3);
    EXPECT_EQ(o.grv_limit2, c.want == 0 ? 0 : 1);
  }
}

TEST_F(CharaOpsTest, HitStopAndShakePassToTheParentOnTheSameSide) {
  struct Case { int32_t object_no; uint32_t flags; uint8_t parent_side; bool passes; };
  // Passing on needs an object number of at least 240, flag 0x80000 and a parent on the same side.
  // Each failing row breaks one of these, with 239 just under the number limit.
  const Case cases[] = {{240, 0x80000, 0, true}, {239, 0x80000, 0, false}, {240, 0, 0, false}, {300, 0x80000, 1, false}};
  for (const Case& c : cases) {
    LiveChara parent, fx;
    parent.side = c.parent_side;
    fx.parent = &parent;
    fx.object_no = c.object_no;
    fx.object_flags = c.flags;
    fx.hit_shake = 2;
    Chara_SetHitStop(&fx, 12, false);
    Chara_SetHitShake(&fx, 4);
    EXPECT_EQ(parent.hit_stop, c.passes ? 12 : 0) << c.object_no;
    // The stop moves to the parent instead of being shared: when it passes, the effect itself
    // stays at 0.
    EXPECT_EQ(fx.hit_stop, c.passes ? 0 : 12) << c.object_no;
    EXPECT_EQ(parent.shake_level, c.passes ? 4 : 0);
    EXPECT_EQ(fx.shake_level, c.passes ? 0 : 4);
  }
  LiveChara o;
  Chara_SetHitShake(&o, -3);
  EXPECT_EQ(o.shake_level, 0);
}

TEST_F(CharaOpsTest, AttackSerialSkipsZeroAfter65535Uses) {
  LiveChara o;
  Chara_SetAttackActive(&o, 0);
  EXPECT_EQ(BtlState().AttackSerial, 1);  // no attack, no serial used
  EXPECT_EQ(o.attack_serial, 0);
  std::vector<int16_t> seen;
  // One round more than the 65535 usable serials, so the last use shows the counter starting over.
  for (int i = 0; i < 65536; ++i) {
    Chara_SetAttackActive(&o, 3);
    ASSERT_NE(o.attack_serial, 0);
    // Samples the turning points of a 16-bit counter kept in a signed field: the first use, 32767
    // and the step to -32768, then -1 (65535) and the step that passes over 0 to 1.
    if (i == 0 || i == 32766 || i == 32767 || i == 65534 || i == 65535) seen.push_back(o.attack_serial);
  }
  EXPECT_EQ(seen, (std::vector<int16_t>{1, 32767, -32768, -1, 1}));
  EXPECT_EQ(o.attack_active, 3);
  EXPECT_EQ(o.attack_active3, 3);
  // The countdown lowers attack_active alone. attack_active2 keeps the starting value, and a count
  // already at 0 stays there.
  Chara_CountDownAttack(&o);
  EXPECT_EQ(o.attack_active, 2);
  EXPECT_EQ(o.attack_active2, 3);
  o.attack_active = 0;
  Chara_CountDownAttack(&o);
  EXPECT_EQ(o.attack_active, 0);
}

TEST_F(CharaOpsTest, SetMuki) {
  LiveChara o;
  o.input_a[0] = 9;
  // A request of -1 turns the object round from whatever way it faces. The turn also resets the
  // input record, where entry 11 rests at 255 instead of 0.
  EXPECT_EQ(Chara_SetMuki(&o, -1, false), 1);
  EXPECT_EQ(o.muki, 1);
  EXPECT_EQ(o.muki_req, 1);
  EXPECT_EQ(o.turn_wait, 200);
  EXPECT_EQ(o.input_a[0], 0);
  EXPECT_EQ(o.input_a[11], 255);
  // The last argument decides the wait after a turn: false sets 200 frames, true sets 0.
  EXPECT_EQ(Chara_SetMuki(&o, -1, true), 1);
  EXPECT_EQ(o.muki, 0);
  EXPECT_EQ(o.turn_wait, 0);
  o.turn_wait = 50;
  o.input_b[3] = 4;
  // Asking for the facing it already has returns 0 and leaves both the wait and the inputs as they
  // were.
  EXPECT_EQ(Chara_SetMuki(&o, 0, true), 0);
  EXPECT_EQ(o.turn_wait, 50);
  EXPECT_EQ(o.input_b[3], 4);
}

TEST_F(CharaOpsTest, CmdUniqueIdSkipsZero) {
  struct Case { int32_t before, want; };
  // Adding 1 to -1 would give 0, so the id goes on to 1. Past the largest value it wraps to the
  // smallest, which is a valid id because it is not 0.
  for (const Case& c : {Case{0, 1}, Case{-1, 1}, Case{41, 42},
                        Case{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}}) {
    LiveChara o;
    o.cmd_unique_id = c.before;
    EXPECT_EQ(Chara_NextCmdUniqueId(&o), c.want);
    EXPECT_EQ(o.cmd_unique_id, c.want);
  }
}

TEST_F(CharaOpsTest, SetHitStatus) {
  struct Case { int32_t kind; uint32_t flags; bool attacker_moves; bool attacker_bound_end; uint32_t want; };
  // Without flags, kinds 0 and 2 give 0x10 and kind 1 gives 0x20; flag 0x4 with kind 3 gives
  // neither. An attacker able to move adds 0x1000, and one whose bound has ended adds 0x100. The
  // 0x800 stored beforehand is gone from each result, so the status is replaced and not merged.
  const Case cases[] = {
      {0, 0, false, false, 0x2010}, {2, 0, false, false, 0x2010},  {1, 0, false, false, 0x2020},
      {3, 0x4, false, false, 0x2004}, {1, 0, true, false, 0x3020}, {0, 0, false, true, 0x2110},
  };
  // The attacker can act through a running moveable override on a frame.
  static Mrv6Frame frame;
  for (const Case& c : cases) {
    LiveChara o, atk;
    o.hit_status = 0x800;
    o.work_short_1 = 9;
    atk.frame = &frame;
    // The first number is the flag's value and the last its remaining time; here the time runs in
    // each case and only the value switches.
    atk.moveable = CHARA_TIMED_FLAG{c.attacker_moves ? 1 : 0, 0, 0, 10};
    if (c.attacker_bound_end) {
      atk.guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 1;
      atk.guard_rec.words[CHARA_STATUS_REC::kBoundEnd] = 1;
    }
    Chara_SetHitStatus(&o, &atk, c.kind, c.flags);
    EXPECT_EQ(o.hit_status, c.want) << c.kind << " " << c.flags;
    EXPECT_EQ(o.work_short_1, 0);
  }
  // An object in a bound takes nothing.
  LiveChara bound;
  // Bound kind 2 without a bound end: the call returns before writing, so even the explicit flag
  // 0x2 does not appear in the status.
  bound.guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 2;
  Chara_SetHitStatus(&bound, nullptr, 0, 0x2);
  EXPECT_EQ(bound.hit_status, 0u);
  // Flag 0x2 records the attacker.
  LiveChara o, atk;
  Chara_SetHitStatus(&o, &atk, 0, 0x2);
  EXPECT_EQ(o.last_hit_chara, &atk);
}

TEST_F(CharaOpsTest, EffectHitStatusReachesItsOwner) {
  LiveChara owner, fx, atk;
  fx.object_no = 240;
  fx.owner = &owner;
  fx.object_flags = 0x40000;
  // With flag 0x40000 set, entry 4 of the effect matching entry 3 of the owner is what makes the
  // effect a chain member of its owner.
  fx.mv_unique[4] = 77;
  owner.mv_unique[3] = 77;
  owner.hit_status = 0x1;
  Chara_SetHitStatus(&fx, &atk, 1, 0x2 | 0x40);
  // The owner gets the two results differently: the effect's whole status is copied to
  // hit_status_last, while hit_status keeps its own 0x1 and gains only the flags passed in, 0x42,
  // making 0x43.
  EXPECT_EQ(owner.hit_status_last, fx.hit_status);
  EXPECT_EQ(owner.hit_status, 0x1u | 0x2u | 0x40u);
  EXPECT_EQ(owner.last_hit_chara, &atk);
  // Another side: nothing reaches the owner.
  LiveChara owner2, fx2;
  fx2.object_no = 240;
  fx2.owner = &owner2;
  // The effect is now on side 1 and its owner on side 0, which stops both the status and the
  // attacker from being handed over.
  fx2.side = 1;
  Chara_SetHitStatus(&fx2, &atk, 1, 0x2);
  EXPECT_EQ(owner2.hit_status_last, 0u);
  EXPECT_EQ(owner2.last_hit_chara, nullptr);
}

TEST_F(CharaOpsTest, ChainMemberWalksAtMostNineParents) {
  LiveChara chain[12];
  for (int i = 0; i + 1 < 12; ++i) chain[i].parent = &chain[i + 1];
  LiveChara other;
  other.mv_unique[3] = 5;
  chain[0].object_flags = 0x40000;
  struct Case { int holder; bool want; };
  // The walk looks at nine objects counting the starting one, so a match at index 8 is found and
  // one at index 9 is not. The limit also ends the walk if parents were linked in a ring.
  for (const Case& c : {Case{0, true}, Case{8, true}, Case{9, false}, Case{11, false}}) {
    // Wiped each round so that exactly one object in the chain holds the matching id.
    for (auto& o : chain) o.mv_unique[4] = 0;
    chain[c.holder].mv_unique[4] = 5;
    EXPECT_EQ(Chara_IsChainMember(&chain[0], &other), c.want) << c.holder;
  }
  chain[0].object_flags = 0;
  EXPECT_FALSE(Chara_IsChainMember(&chain[0], &other));
  EXPECT_FALSE(Chara_IsChainMember(&chain[0], nullptr));
}

TEST_F(CharaOpsTest, LifeRatioPerMille) {
  CHARA_STATUS even, weighted;
  CharaStatus_InitDefaults(&even);
  CharaStatus_InitDefaults(&weighted);
  for (int i = 0; i < 4; ++i) {
    even.words[CHARA_STATUS::kLifeBands + i] = 1000;
    even.words[CHARA_STATUS::kLifeWeights + i] = 25;
  }
  // The base life widens the last band, which is the first to fill from 0: 500 + 400 gives 900
  // points worth 40 percent.
  weighted.words[CHARA_STATUS::kLifeBase] = 500;
  const int32_t bands[4] = {100, 200, 300, 400}, weights[4] = {10, 20, 30, 40};
  for (int i = 0; i < 4; ++i) {
    weighted.words[CHARA_STATUS::kLifeBands + i] = bands[i];
    weighted.words[CHARA_STATUS::kLifeWeights + i] = weights[i];
  }
  struct Case { CHARA_STATUS* s; int32_t life; int32_t want; };
  // Life fills the bands from the last to the first. For the weighted table 450 is half of the
  // 900-point band, so half of 400 per mille, 200. At 1000 the next band adds 100 of its 300
  // points; exact arithmetic gives 500, and the expected 499 shows the fraction being cut off. A
  // life of 1 in the even table is worth 0.25 but reads 1, so a living fighter does not show as
  // empty.
  const Case cases[] = {{&even, 4000, 1000}, {&even, 5000, 1000}, {&even, 0, 0},    {&even, 1, 1},
                        {&even, 500, 125},   {&even, 1000, 250},  {&even, 1500, 375}, {&even, 3999, 999},
                        {&even, -20, 0},     {&weighted, 450, 200}, {&weighted, 900, 400},
                        {&weighted, 1000, 499}};
  PLAYER_DATA fighter;
  LiveChara body;
  body.player = &fighter;
  for (const Case& c : cases) {
    fighter.status = c.s;
    EXPECT_EQ(Chara_GetLifeRatio(&body, c.life), c.want) << c.life;
  }
  // The defaults leave no life to divide by, and the answer is then 0, the same as for a fighter
  // without a status.
  CHARA_STATUS none;
  CharaStatus_InitDefaults(&none);
  fighter.status = &none;
  EXPECT_EQ(Chara_GetLifeRatio(&body, 10), 0);
  fighter.status = nullptr;
  EXPECT_EQ(Chara_GetLifeRatio(&body, 10), 0);
  EXPECT_EQ(CharaStatus_GetLifeTotal(&weighted), 1500);
  // The float version ignores the weights: it is life over the total of 500 + 100 + 200 + 300 +
  // 400 = 1500, held at 1.
  EXPECT_FLOAT_EQ(CharaStatus_GetLifeRatioF(&weighted, 750), 0.5f);
  EXPECT_FLOAT_EQ(CharaStatus_GetLifeRatioF(&weighted, 2000), 1.0f);
  EXPECT_FLOAT_EQ(CharaStatus_GetLifeRatioF(&none, 5), 0.0f);
}

TEST_F(CharaOpsTest, LowLifeFlag) {
  CHARA_STATUS s;
  CharaStatus_InitDefaults(&s);
  s.words[CHARA_STATUS::kLifeBands] = 1000;
  s.words[CHARA_STATUS::kLifeWeights] = 100;
  PLAYER_DATA fighter;
  fighter.status = &s;
  LiveChara body;
  body.player = &fighter;
  struct Case { int32_t hp; uint8_t before; bool clear; int32_t ko; int32_t ret; uint8_t after; };
  // Low means 300 per mille or less, and 1 is returned just when the flag goes from off to on.
  // Above the limit the flag stays set unless clearing is asked for. While ko_state is set nothing
  // changes and the present flag comes back.
  const Case cases[] = {{300, 0, false, 0, 1, 1}, {300, 1, false, 0, 0, 1}, {301, 1, false, 0, 0, 1},
                        {301, 1, true, 0, 0, 0},  {100, 0, false, 1, 0, 0}, {100, 1, true, 1, 1, 1}};
  for (const Case& c : cases) {
    body.hp = c.hp;
    body.low_life = c.before;
    fighter.ko_state[0] = c.ko;
    EXPECT_EQ(Chara_UpdateLowLifeFlag(&body, c.clear), c.ret) << c.hp;
    EXPECT_EQ(body.low_life, c.after) << c.hp;
  }
  fighter.status = nullptr;
  // A body without a fighter has no status to measure against and gets 0.
  LiveChara lone;
  EXPECT_EQ(Chara_UpdateLowLifeFlag(&lone, true), 0);
}

TEST_F(CharaOpsTest, ReverseCorrection) {
  PLAYER_DATA p;
  // The correction is held between 0 and 10000. The answers 0 and then 5 match the hold before
  // each call, and the later, shorter hold of 3 does not replace the 5.
  EXPECT_EQ(ReverseCorrect_Add(&p, 12000, 5), 0);
  EXPECT_EQ(p.reverse_correct, 10000);
  EXPECT_EQ(ReverseCorrect_Add(&p, -20000, 3), 5);
  EXPECT_EQ(p.reverse_correct, 0);
  EXPECT_EQ(p.reverse_hold, 5);
  struct ApplyCase { int32_t rc; int32_t value; int32_t want; };
  // A full correction takes 5500 parts of 10000 away, leaving 450 of 1000. At 5000 the cut is 27
  // whole percent, so 200 loses 54 and 146 remain. A correction as small as 100 still takes one
  // point off 500.
  for (const ApplyCase& c : {ApplyCase{0, 1000, 1000}, ApplyCase{10000, 1000, 450}, ApplyCase{10000, 0, 0},
                             ApplyCase{100, 500, 499}, ApplyCase{5000, 200, 146}}) {
    p.reverse_correct = c.rc;
    EXPECT_EQ(ReverseCorrect_Apply(&p, c.value), c.want) << c.rc << " " << c.value;
  }
  p.reverse_correct = 10000;
  EXPECT_EQ(ReverseCorrect_GetRate(&p), 5500);
  struct StepCase { int32_t v; int32_t hold; int32_t want_v; int32_t want_hold; };
  // The lower the correction, the faster it fades: 25 a step above 9000, growing to 70 at 1000 and
  // below. An exact thousand belongs to the band beneath it, so 9000 loses 32 where 9001 loses 25.
  // The result stops at 0, as 50 shows.
  const StepCase steps[] = {{9001, 0, 8976, 0}, {9000, 0, 8968, 0}, {8001, 0, 7969, 0}, {7001, 0, 6966, 0},
                            {6001, 0, 5963, 0}, {5001, 0, 4961, 0}, {4001, 0, 3959, 0}, {3001, 0, 2956, 0},
                            {2001, 0, 1946, 0}, {1001, 0, 941, 0},  {1000, 0, 930, 0},  {50, 0, 0, 0},
                            {5000, 3, 5000, 2}, {5000, 1, 4958, 0}, {5000, -4, 4958, 0}, {0, 0, 0, 0}};
  for (const StepCase& c : steps) {
    p.reverse_correct = c.v;
    p.reverse_hold = c.hold;
    ReverseCorrect_Step(&p);
    EXPECT_EQ(p.reverse_correct, c.want_v) << c.v << " hold " << c.hold;
    EXPECT_EQ(p.reverse_hold, c.want_hold) << c.v << " hold " << c.hold;
  }
  ReverseCorrect_Clear(&p);
  EXPECT_EQ(p.reverse_correct, 0);
}

TEST_F(CharaOpsTest, MessageQueueHoldsTwoShortTexts) {
  PLAYER_DATA p;
  MessageQueue_Push(&p, "first");
  // Empty and null texts take no place in the queue, so the long text still gets the second one
  // and "third" is dropped because both are in use.
  MessageQueue_Push(&p, "");
  MessageQueue_Push(&p, nullptr);
  MessageQueue_Push(&p, std::string(100, 'x').c_str());
  MessageQueue_Push(&p, "third");
  EXPECT_EQ(p.message_count, 2);
  EXPECT_STREQ(MessageQueue_Get(&p, 0), "first");
  // Long texts are cut to 63 characters, with the terminator on top of that.
  EXPECT_EQ(std::strlen(MessageQueue_Get(&p, 1)), 63u);
  EXPECT_EQ(MessageQueue_Get(&p, 2), nullptr);
  EXPECT_EQ(MessageQueue_Get(&p, -1), nullptr);
  p.move.name = "Mv_Neutral";
  std::vector<std::string> names;
  // The running move's name comes first and the queued messages follow in order, which makes three
  // entries here.
  Chara_GetMoveName(&p, &names);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "Mv_Neutral");
  EXPECT_EQ(names[1], "first");
  MessageQueue_Pop(&p);
  EXPECT_EQ(p.message_count, 1);
  MessageQueue_Clear(&p);
  // Popping an empty queue leaves the count at 0 and does not run below it.
  MessageQueue_Pop(&p);
  EXPECT_EQ(p.message_count, 0);
  EXPECT_EQ(p.message_texts[0][0], '\0');
}

TEST_F(CharaOpsTest, StepTables) {
  const StatusTable t = {{10, 5}, {20, -1}, {30, 7}, {0, 9}};
  struct Case { int32_t a; int32_t lookup; int32_t at_least; };
  // Lookup takes the first row whose limit is not below the number, so 25 uses the row for 30. The
  // row for 0 serves numbers past the last limit, and also 15, whose own row holds -1.
  // LookupAtLeast takes the first row whose limit the number has reached: 15 has reached 10 and
  // gives 5, while 5 reaches only the row for 0.
  for (const Case& c : {Case{5, 5, 9}, Case{10, 5, 5}, Case{15, 9, 5}, Case{25, 7, 5}, Case{40, 9, 5}}) {
    EXPECT_EQ(StatusTable_Lookup(t, c.a, 100), c.lookup) << c.a;
    EXPECT_EQ(StatusTable_LookupAtLeast(t, c.a, 100), c.at_least) << c.a;
  }
  EXPECT_EQ(StatusTable_Lookup({}, 3, 100), 100);
  EXPECT_EQ(StatusTable_Lookup({{0, -5}}, 3, 100), 0);  // never below 0
  const std::vector<std::pair<int32_t, int32_t>> steps = {{3, 90}, {6, 80}, {0, 1}, {9, 50}};
  struct StepCase { int32_t n; int32_t want; };
  // A rate holds while n is below its step, so 1 gives 90 and 3 already gives 80. The row for 0
  // ends the table: the 50 behind it is not reached, and large counts keep 80. A count of 0 is
  // always the full 100.
  for (const StepCase& c : {StepCase{0, 100}, StepCase{1, 90}, StepCase{3, 80}, StepCase{6, 80}, StepCase{100, 80}}) {
    EXPECT_EQ(RateSteps_Lookup(steps, c.n), c.want) << c.n;
  }
  EXPECT_EQ(RateSteps_Lookup({}, 5), 100);
}

TEST_F(CharaOpsTest, PostureAndFrames) {
  Mrv6Frame stand, air, crouch;
  Mrv6StateBlock air_state, crouch_state;
  air_state.posture = _Status_Air;
  crouch_state.posture = _Status_Crouch;
  stand.image.afid = 10;
  air.image.afid = 11;
  air.state = &air_state;
  crouch.image.afid = 12;
  crouch.state = &crouch_state;
  Mrv6Pattern p0, p1;
  p0.name = "Mv_Stand";
  p0.frames = {&stand, &air};
  p1.name = "Mv_Crouch";
  // The empty frame slot here and the empty pattern slot below make the searches step over null
  // entries while still counting them in the index.
  p1.frames = {nullptr, &crouch};
  Mrv6DataList data;
  data.patterns = {&p0, nullptr, &p1};
  LiveChara o;
  EXPECT_TRUE(o.IsPosStateStand());  // no frame
  EXPECT_FALSE(o.IsPosStateAir());
  o.anim.patterns = &data;
  o.pattern_data = &data;
  struct Case { int32_t pattern, frame; int override_posture; bool air, stand, crouch; };
  // The last two posture rows set a timed override, which wins over the frame's own posture: the
  // standing frame reads as air, the air frame as crouching.
  const Case cases[] = {{0, 0, -1, false, true, false}, {0, 1, -1, true, false, false},
                        {2, 1, -1, false, false, true}, {0, 0, 1, true, false, false},
                        {0, 1, 2, false, false, true}};
  for (const Case& c : cases) {
    o.anim.pattern = c.pattern;
    o.anim.frame = c.frame;
    // -1 in the table means no override; an empty timed flag leaves the decision to the frame.
    o.as_pos_status = c.override_posture < 0 ? CHARA_TIMED_FLAG{} : CHARA_TIMED_FLAG{c.override_posture, 0, 0, 5};
    EXPECT_EQ(o.IsPosStateAir(), c.air);
    EXPECT_EQ(o.IsPosStateStand(), c.stand);
    EXPECT_EQ(o.IsPosStateCrouch(), c.crouch);
  }
  EXPECT_EQ(o.FindPatternIndex("Mv_Crouch", -1), 2);
  // The second argument is only where to look first. A wrong guess, or one outside the list such
  // as 77, falls back to a search of the names.
  EXPECT_EQ(o.FindPatternIndex("Mv_Crouch", 0), 2);
  EXPECT_EQ(o.FindPatternIndex("Mv_Stand", 2), 0);
  EXPECT_EQ(o.FindPatternIndex("Mv_Stand", 77), 0);
  EXPECT_EQ(o.FindPatternIndex("", 0), -1);
  EXPECT_EQ(o.FindPatternIndex(nullptr, 0), -1);
  EXPECT_EQ(o.FindPatternIndex("Mv_None", 0), -1);
  o.anim.pattern = 2;
  // Pattern -1 stands for the object's current pattern, set to 2 just above. The answer is the
  // frame's index in its pattern, not its id.
  EXPECT_EQ(Chara_FindFrameId(&o, -1, 12), 1);
  EXPECT_EQ(Chara_FindFrameId(&o, 0, 11), 1);
  EXPECT_EQ(Chara_FindFrameId(&o, 0, 12), -1);
  // Pattern 1 is an empty slot and 9 is past the end; both answer -1, the same as an id that is
  // not found.
  EXPECT_EQ(Chara_FindFrameId(&o, 1, 12), -1);
  EXPECT_EQ(Chara_FindFrameId(&o, 9, 12), -1);
  EXPECT_EQ(Chara_GetFrame(&o, 0, 1), &air);
  EXPECT_EQ(Chara_GetFrame(&o, 0, 2), nullptr);
  EXPECT_EQ(Chara_GetFrame(&o, 3, 0), nullptr);
  EXPECT_EQ(Chara_GetFrame(&o, -1, 0), nullptr);
  LiveChara none;
  EXPECT_EQ(none.FindPatternIndex("Mv_Stand", 0), -1);
  EXPECT_EQ(Chara_FindFrameId(&none, 0, 10), -1);
}

TEST_F(CharaOpsTest, SmallQueries) {
  LiveChara o;
  // Out of the fight.
  o.out_flag = 1;
  EXPECT_TRUE(Chara_IsOut(&o));
  // A running alive flag overrides out_flag. Its value counts as well as its time, so setting the
  // value to 0 makes the object out again.
  o.alive_flag = CHARA_TIMED_FLAG{1, 0, 0, 3};
  EXPECT_FALSE(Chara_IsOut(&o));
  o.alive_flag.value = 0;
  EXPECT_TRUE(Chara_IsOut(&o));
  // Counter hit kind.
  EXPECT_EQ(Chara_GetCounterHitKind(&o), -1);
  o.counter_hit_flag = CHARA_TIMED_FLAG{3, 0, 0, 1};
  EXPECT_EQ(Chara_GetCounterHitKind(&o), 3);
  // Guard sp kinds.
  struct GuardCase { uint8_t sp; bool two, three, any, two_or_three; };
  for (const GuardCase& c : {GuardCase{0, false, false, false, false}, GuardCase{2, true, false, true, true},
                             GuardCase{3, false, true, true, true}, GuardCase{1, false, false, true, false}}) {
    o.guard_sp = c.sp;
    EXPECT_EQ(Chara_IsGuardSp2(&o), c.two);
    EXPECT_EQ(Chara_IsGuardSp3(&o), c.three);
    EXPECT_EQ(Chara_IsGuardSpAny(&o), c.any);
    EXPECT_EQ(Chara_IsGuardSp2or3(&o), c.two_or_three);
  }
  // Hosei minimum reads 0 as 100.
  EXPECT_EQ(Chara_GetHoseiMinValue(&o), 100);
  o.hosei_min = 40;
  EXPECT_EQ(Chara_GetHoseiMinValue(&o), 40);
  // Draw colour word.
  struct ColorCase { uint8_t byte1, player_no; uint32_t want; };
  // The first byte goes to the top eight bits. The player number goes into the eight below them
  // only from 4 to 10; the rows for 3 and 11 lie just outside and leave those bits 0.
  for (const ColorCase& c : {ColorCase{0x12, 3, 0x12000000u}, ColorCase{0x12, 4, 0x12040000u},
                             ColorCase{0, 10, 0x000A0000u}, ColorCase{1, 11, 0x01000000u}}) {
    o.work_byte_1 = c.byte1;
    o.player_no = c.player_no;
    EXPECT_EQ(Chara_GetDrawColorWord(&o), c.want);
  }
  // Key checks.
  EXPECT_TRUE(Chara_IsKeyCheckOn(&o));
  // The setter tells whether the check really changed, so switching on what is already on gives
  // false.
  EXPECT_FALSE(Chara_SetKeyCheck(&o, true));
  EXPECT_TRUE(Chara_SetKeyCheck(&o, false));
  EXPECT_FALSE(Chara_IsKeyCheckOn(&o));
  EXPECT_TRUE(Chara_SetKeyCheck(&o, true));
  // Run mode 2 switches key checks off whatever the object's own setting, which is why switching
  // off now changes nothing.
  BtlState().BtlRunMode = 2;
  EXPECT_FALSE(Chara_IsKeyCheckOn(&o));
  EXPECT_FALSE(Chara_SetKeyCheck(&o, false));  // was already off
}

TEST_F(CharaOpsTest, SuperArmorAndPartnerLinks) {
  PLAYER_DATA fighter;
  fighter.object_no = 0;
  struct Case { int32_t object_no; uint8_t value; int32_t time; uint8_t armor_off; bool want; };
  // Armor needs a non-zero value, time left, armor_off at 0 and a fighter's object number. Each
  // row after the first breaks one of these.
  for (const Case& c : {Case{0, 1, 5, 0, true}, Case{0, 0, 5, 0, false}, Case{0, 1, 0, 0, false},
                        Case{0, 1, 5, 1, false}, Case{240, 1, 5, 0, false}}) {
    fighter.object_no = c.object_no;
    fighter.super_armor = CHARA_TIMED_FLAG{c.value, 0, 0, c.time};
    fighter.armor_off = c.armor_off;
    EXPECT_EQ(Chara_IsSuperArmor(&fighter), c.want);
  }
  // The loop ended with number 240, so the fighter's number is put back before the partner checks.
  fighter.object_no = 0;
  fighter.player_flags = 0x4;
  fighter.partner_flag = CHARA_TIMED_FLAG{2, 0, 0, 1};
  // A link needs player flag 0x4 and a running partner flag whose value equals the kind asked for.
  EXPECT_TRUE(Chara_IsPartnerLinked(&fighter, 2));
  EXPECT_FALSE(Chara_IsPartnerLinked(&fighter, 1));
  fighter.player_flags = 0;
  EXPECT_FALSE(Chara_IsPartnerLinked(&fighter, 2));
  // A linked body's shake also goes to the side's active fighter.
  PLAYER_DATA partner;
  fighter.player_flags = 0x4;
  BtlState().BtlActiveFighter[0] = &partner;
  Chara_SetHitShake(&fighter, 6);
  EXPECT_EQ(partner.shake_level, 6);
  // Shake was handed over under link kind 2; the hit status goes over under kind 1.
  fighter.partner_flag.value = 1;
  Chara_SetHitStatus(&fighter, nullptr, 0, 0x8);
  EXPECT_EQ(partner.hit_status, 0x8u);
  EXPECT_EQ(partner.hit_status_last, fighter.hit_status);
}

TEST_F(CharaOpsTest, SpecialGaugeLimitsAndGains) {
  LiveChara owner, fx;
  fx.owner = &owner;
  // The effect has no gauge in use here: limits and gains land on its owner. The negative time is
  // stored as 0.
  Chara_SetSpLimitBound(&fx, 500, -3);
  EXPECT_EQ(owner.sp_gauge.bound_limit, 500);
  EXPECT_EQ(owner.sp_gauge.bound_limit_time, 0);
  Chara_SetSpLimitBound(&fx, 800, 10);  // the stored limit caps it
  EXPECT_EQ(owner.sp_gauge.bound_limit, 500);
  Chara_SetSpLimitCombo(&owner, -5, 7);
  EXPECT_EQ(owner.sp_gauge.combo_limit, 0);
  EXPECT_EQ(owner.sp_gauge.combo_limit_time, 7);
  EXPECT_EQ(Chara_AddSpGauge(&fx, 3000, false, 0), 3000);
  // The change asked for comes back; the value stays inside 0..10000.
  EXPECT_EQ(Chara_AddSpGauge(&fx, 9000, false, 0), 9000);
  EXPECT_EQ(owner.sp_gauge.value, 10000);
  // The true argument turns the amount into a loss. The full -12000 comes back although only 10000
  // were there to take.
  EXPECT_EQ(Chara_AddSpGauge(&fx, 12000, true, 0), -12000);
  EXPECT_EQ(owner.sp_gauge.value, 0);
}

TEST_F(CharaOpsTest, CancelCacheAndHoldDetectors) {
  // A frame that cannot act but allows a special cancel at any time: the
  // special-cancel masks (2 and 6) cache 1, the others 0, and the can-act
  // entry (mask 0 and unknown masks) 0; once the frame can act, every entry
  // caches 255.
  Mrv6StateBlock state;
  state.ascs = 2;
  Mrv6Frame frame;
  frame.state = &state;
  LiveChara o;
  o.frame = &frame;
  Chara_CacheCancelTests(&o);
  struct Case { int32_t mask; uint8_t want; };
  for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{4, 0}, Case{8, 0}, Case{6, 1}, Case{0, 0}, Case{3, 0}}) {
    EXPECT_EQ(Chara_GetCachedCancel(&o, c.mask), c.want) << c.mask;
  }
  // The cached answers belong to the moment of the call, so after the frame data changes the cache
  // has to be filled again.
  state.asmv = 1;
  Chara_CacheCancelTests(&o);
  for (int32_t mask : {0, 1, 2, 4, 8, 6}) EXPECT_EQ(Chara_GetCachedCancel(&o, mask), 0xFF) << mask;
  // Detector A starts on "2+A+B" and stays while A or B is held; the
  // detectors read the fighter's own input history.
  PLAYER_DATA p;
  // The history needs its entries before the first push.
  p.input_history.entries.resize(InputHistory::kEntries);
  // Writes one frame of input to the fighter and pushes it, as the detectors look at the history
  // and not at input_a alone. Button bits 1, 2 and 4 are A, B and C.
  auto input = [&p](int dir, uint32_t buttons) {
    InputRecord_SetDirection(p.input_a, dir);
    InputRecord_SetButtons(p.input_a, buttons);
    InputHistory_Push(&p, 0);
  };
  // A run of neutral frames puts a clear start before the press.
  for (int i = 0; i < 10; ++i) input(5, 0);
  input(2, 1 | 2);
  Chara_UpdateHoldCombos(&p);
  EXPECT_EQ(p.hold_combo_a, 1);
  EXPECT_EQ(p.hold_combo_b, 0);
  input(5, 2);  // B still held: A stays, the last answer is detector B's
  EXPECT_EQ(Chara_UpdateHoldCombos(&p), 0);
  EXPECT_EQ(p.hold_combo_a, 1);
  input(5, 0);
  Chara_UpdateHoldCombos(&p);
  EXPECT_EQ(p.hold_combo_a, 0);
  // Detector B likewise on "B+C", held by C.
  input(5, 2 | 4);
  EXPECT_EQ(Chara_UpdateHoldCombos(&p), 1);
  EXPECT_EQ(p.hold_combo_b, 1);
  input(5, 4);
  EXPECT_EQ(Chara_UpdateHoldCombos(&p), 1);
}

TEST_F(CharaOpsTest, FindObjectSkipsEmptySlotsAndStopsAtTheCount) {
  // The filter is the spawn value the spawn request gave each object (the
  // scripts find their own projectiles by it); passed-over objects still
  // count towards the list's count.
  LiveChara owner, a, b, c;
  a.spawn_value = 1;
  b.spawn_value = 2;
  c.spawn_value = 1;
  struct Case { int32_t count; int32_t filter; std::vector<CHARA_DATA*> want; };
  // The row with count 2 and filter 1 finds only a: b is passed over but uses up the second place,
  // so c is not reached. A null slot uses up none. A count of 9 ends at the end of the list.
  const Case cases[] = {{3, -1, {&a, &b, &c}}, {3, 1, {&a, &c}}, {3, 2, {&b}}, {1, -1, {&a}},
                        {2, 1, {&a}},          {9, -1, {&a, &b, &c}}, {0, -1, {}}, {3, 7, {}}};
  for (const Case& k : cases) {
    owner.my_objects = {&a, nullptr, &b, &c};
    owner.my_object_count = k.count;
    CFindObject f;
    f.owner = &owner;
    f.SetFirst();
    std::vector<CHARA_DATA*> got;
    while (CHARA_DATA* o = f.GetNext(k.filter)) got.push_back(o);
    EXPECT_EQ(got, k.want) << k.count << " " << k.filter;
    // Once finished the walk keeps answering null and holds done at 1 until SetFirst starts it
    // again.
    EXPECT_EQ(f.GetNext(k.filter), nullptr);
    EXPECT_EQ(f.done, 1);
    // Starting again walks the same objects.
    f.SetFirst();
    got.clear();
    while (CHARA_DATA* o = f.GetNext(k.filter)) got.push_back(o);
    EXPECT_EQ(got, k.want) << "again: " << k.count << " " << k.filter;
  }
  // a, b and c are destroyed before owner, so the list is emptied while they still exist.
  owner.my_objects.clear();
  CFindObject none;
  EXPECT_EQ(none.GetNext(-1), nullptr) << "no owner";
}

TEST_F(CharaOpsTest, DrawTransform) {
  auto identity = [](float m[4][4]) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
  };
  LiveChara o;
  o.scale_x = 2.0f;
  o.scale_y = 3.0f;
  o.angle = 2500;  // a quarter turn
  float m[4][4];
  identity(m);
  o.ApplyDrawTransform(m);
  // Scale comes first, then the turn, with 10000 as a full circle. The x row (2, 0) turns into (0,
  // 2) and the y row (0, 3) into (-3, 0).
  EXPECT_NEAR(m[0][0], 0.0f, 1e-5);
  EXPECT_NEAR(m[0][1], 2.0f, 1e-5);
  EXPECT_NEAR(m[1][0], -3.0f, 1e-5);
  EXPECT_NEAR(m[1][1], 0.0f, 1e-5);
  EXPECT_EQ(m[2][2], 1.0f);

  LiveChara q;
  q.scale_x = 2.0f;
  q.scale_y = 2.0f;
  q.rot_cx = 10;
  q.rot_cy = 20;
  identity(m);
  q.ApplyDrawTransform(m);
  // The centre is moved to the origin, scaled and moved back: x gives 10 * 2 - 10 = 10 and y gives
  // -20 * 2 + 20 = -20. The point that stays in place is (-10, 20), so rot_cx counts against x.
  EXPECT_FLOAT_EQ(m[3][0], 10.0f);
  EXPECT_FLOAT_EQ(m[3][1], -20.0f);
  EXPECT_FLOAT_EQ(m[0][0], 2.0f);

  // With the centre at 0 only the signs of the scale remain to be checked.
  q.rot_cx = q.rot_cy = 0;
  q.muki = 1;
  identity(m);
  q.ApplyScreenTransform(battle::BtlState(), m);
  // Facing 1 mirrors x, and the screen transform turns y over as well, so both scales come out as
  // -2.
  EXPECT_FLOAT_EQ(m[0][0], -2.0f);
  EXPECT_FLOAT_EQ(m[1][1], -2.0f);
}

}  // namespace
