// The character update's own rules: hit stop and timed overrides counting
// down, facing, draw priority, frame entry and cancels, the animation loop
// with its runaway limits, and a landing played in the step it happens.
#include <gtest/gtest.h>

#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "battle/objects/battle_stop.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/objects/chara_motion.h"
#include "battle/objects/chara_timers.h"
#include "battle/chara_update.h"
#include "battle/objects/pair_switch.h"
#include "battle/objects/update_list.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"

using namespace chardata;
using namespace battle;

namespace {

// A pattern table built in memory: frames of (duration, end action, jump
// target), with optional state blocks.
class UpdatePatterns {
 public:
  Mrv6Pattern* Add(int32_t slot) {
    if (static_cast<size_t>(slot) >= list_.patterns.size()) list_.patterns.resize(static_cast<size_t>(slot) + 1);
    Mrv6Pattern* p = &store_.emplace_back();
    list_.patterns[static_cast<size_t>(slot)] = p;
    return p;
  }
  static Mrv6Frame* Frame(Mrv6Pattern* p, uint16_t duration, uint8_t end, int16_t jump) {
    Mrv6Frame* f = &p->frame_store.emplace_back();
    f->image.duration = duration;
    f->image.end_action = end;
    f->image.jump_target = jump;
    f->state = &p->states.emplace_back();
    p->frames.push_back(f);
    return f;
  }
  const Mrv6DataList* list() const { return &list_; }

 private:
  Mrv6DataList list_;
  std::deque<Mrv6Pattern> store_;
};

class CharaUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (PLAYER_DATA& p : BtlState().PlayerData) p.Reset(0);
    UpdateList_Clear();
    StopTimeList_Clear(&BtlState().StopTimeList);
    a_ = &BtlState().PlayerData[0];
    b_ = &BtlState().PlayerData[1];
    a_->exist = 1;
    a_->player_no = 0;
    b_->player_no = 1;
    b_->side = 1;
  }
  void TearDown() override {
    for (PLAYER_DATA& p : BtlState().PlayerData) p.Reset(0);
    UpdateList_Clear();
  }
  void Play(CHARA_DATA* o, const UpdatePatterns& pats, int32_t pattern) {
    o->anim.patterns = pats.list();
    o->pattern_data = pats.list();
    Chara_SetPattern(o, pattern, 0);
  }
  PLAYER_DATA* a_ = nullptr;
  PLAYER_DATA* b_ = nullptr;
};

TEST_F(CharaUpdateTest, HitStopWithALeadCounterAnimatesThenFreezes) {
  struct Case { int16_t stop, shake; std::vector<uint8_t> states; };
  const Case cases[] = {
      {3, 2, {255, 255, 0, 0, 1, 1}},
      {2, -1, {0, 0, 1, 1}},
      {0, 5, {1}},
  };
  for (const Case& c : cases) {
    a_->hit_stop = c.stop;
    a_->hit_shake = c.shake;
    std::vector<uint8_t> got;
    for (size_t i = 0; i < c.states.size(); ++i) got.push_back(Chara_StepHitStopState(a_));
    EXPECT_EQ(got, c.states) << c.stop << " " << c.shake;
    EXPECT_EQ(a_->hit_shake, 0);
    EXPECT_EQ(a_->hit_stop, 0);
  }
}

TEST_F(CharaUpdateTest, TimedOverridesCountDownOrWaitForTheirEvent) {
  // Waiting for a pattern change: never counts down, ends with the change.
  a_->moveable = CHARA_TIMED_FLAG{1, 0, kTimedEndPatternChange, kTimedUntilEvent};
  // No ending event: 9999 is just a long time.
  a_->as_flags = CHARA_TIMED_FLAG{7, 0, 0x08, kTimedUntilEvent};
  a_->super_armor = CHARA_TIMED_FLAG{1, 2, 0, 3};
  for (int i = 0; i < 3; ++i) Chara_StepTimedFlags(a_);
  EXPECT_FALSE(a_->super_armor.IsActive());
  EXPECT_EQ(a_->super_armor.value2, 0);
  for (int i = 3; i < kTimedUntilEvent - 1; ++i) Chara_StepTimedFlags(a_);
  EXPECT_EQ(a_->as_flags.time, 1);
  Chara_StepTimedFlags(a_);
  EXPECT_FALSE(a_->as_flags.IsActive());
  EXPECT_EQ(a_->as_flags.value, 0);
  EXPECT_EQ(a_->moveable.time, kTimedUntilEvent);
  Chara_ClearTimersByMask(a_, kTimedEndNewFrame);
  EXPECT_TRUE(a_->moveable.IsActive());
  Chara_ClearTimersByMask(a_, kTimedEndPatternChange);
  EXPECT_FALSE(a_->moveable.IsActive());
  // Ending the counter-hit override forgets the counter-hit kind; a move
  // change also ends the gravity limit.
  a_->counter_hit_flag = CHARA_TIMED_FLAG{2, 0, kTimedEndHit, 5};
  a_->counter_hit = 2;
  a_->grv_limit = 1;
  Chara_ClearTimersByMask(a_, kTimedEndHit | kTimedEndMoveChange);
  EXPECT_EQ(a_->counter_hit, 0);
  EXPECT_EQ(a_->grv_limit, 0);
  // The attack-catch request counts like the others.
  a_->atk_catch.kind = 3;
  a_->atk_catch.time = 1;
  Chara_StepTimedFlags(a_);
  EXPECT_EQ(a_->atk_catch.kind, 0);
}

// Each override alone, with one frame left, runs out at the next step, and
// one waiting for its event stays: none is passed over, whichever runs.
TEST_F(CharaUpdateTest, EveryOverrideAloneRunsOutAtItsTime) {
  CHARA_TIMED_FLAG CHARA_DATA::*const overrides[] = {
      &CHARA_DATA::moveable,         &CHARA_DATA::moveable_ex,       &CHARA_DATA::as_status,
      &CHARA_DATA::as_pos_status,    &CHARA_DATA::as_flags,          &CHARA_DATA::atk_guard_flag,
      &CHARA_DATA::hit_check_flag,   &CHARA_DATA::hit_check_flag2,   &CHARA_DATA::capture_hit_flag,
      &CHARA_DATA::no_hosei_flag,    &CHARA_DATA::no_hosei_hit_flag, &CHARA_DATA::no_ukemi_time_limit,
      &CHARA_DATA::hp_source_dam_mode, &CHARA_DATA::virtual_guard,   &CHARA_DATA::alive_flag,
      &CHARA_DATA::counter_hit_flag, &CHARA_DATA::partner_flag,      &CHARA_DATA::force_ukemi_time_limit,
      &CHARA_DATA::super_armor,      &CHARA_DATA::chip_dam_status,   &CHARA_DATA::no_bound_correct,
      &CHARA_DATA::kasanari_value,   &CHARA_DATA::draw_alpha,        &CHARA_DATA::vs_value,
      &CHARA_DATA::vs_atk_value,     &CHARA_DATA::vs_def_value,      &CHARA_DATA::inv_atk_flag,
      &CHARA_DATA::inv_def_flag,     &CHARA_DATA::sousai_flag};
  for (size_t i = 0; i < std::size(overrides); ++i) {
    CHARA_TIMED_FLAG& running = a_->*overrides[i];
    running = CHARA_TIMED_FLAG{5, 6, 0, 1};
    Chara_StepTimedFlags(a_);
    EXPECT_FALSE(running.IsActive()) << "override " << i;
    EXPECT_EQ(running.value, 0) << "override " << i;
    running = CHARA_TIMED_FLAG{5, 6, kTimedEndHit, kTimedUntilEvent};
    Chara_StepTimedFlags(a_);
    EXPECT_EQ(running.time, kTimedUntilEvent) << "override " << i;
    // Beside one that never runs (time -1, the sign of any sum or mix of
    // the times), it still runs out.
    CHARA_TIMED_FLAG& never = a_->*overrides[(i + 1) % std::size(overrides)];
    never = CHARA_TIMED_FLAG{1, 0, 0, -1};
    running = CHARA_TIMED_FLAG{5, 6, 0, 2};
    Chara_StepTimedFlags(a_);
    Chara_StepTimedFlags(a_);
    EXPECT_FALSE(running.IsActive()) << "override " << i << " beside one never running";
    EXPECT_EQ(never.time, -1) << "override " << i;
    never.Clear();
    running.Clear();
  }
}

TEST_F(CharaUpdateTest, SettingAnOverrideForUntilItsEvent) {
  // Time -1 with an ending event: until the pattern changes.
  Chara_SetTimedFlag(&a_->moveable, 1, 0, kTimedEndPatternChange, -1);
  EXPECT_EQ(a_->moveable.time, kTimedUntilEvent);
  for (int i = 0; i < 20000; ++i) Chara_StepTimedFlags(a_);
  EXPECT_TRUE(a_->moveable.IsActive());
  Chara_ClearTimersByMask(a_, kTimedEndPatternChange);
  EXPECT_FALSE(a_->moveable.IsActive());
  // Time -1 without one: stored as -1, never running.
  Chara_SetTimedFlag(&a_->moveable, 1, 0, 0, -1);
  EXPECT_EQ(a_->moveable.time, -1);
  EXPECT_FALSE(a_->moveable.IsActive());
  // A kept record is not replaced while it runs, and is once it has run out.
  Chara_SetTimedFlag(&a_->as_flags, 5, 0, kTimedKeepWhileRunning, 2);
  Chara_SetTimedFlag(&a_->as_flags, 9, 0, 0, 50);
  EXPECT_EQ(a_->as_flags.value, 5);
  Chara_StepTimedFlags(a_);
  Chara_StepTimedFlags(a_);
  Chara_SetTimedFlag(&a_->as_flags, 9, 0, 0, 50);
  EXPECT_EQ(a_->as_flags.value, 9);
  EXPECT_EQ(a_->as_flags.time, 50);
}

TEST_F(CharaUpdateTest, InvulnerabilityBytesAndCommandDelays) {
  // Each byte counts down alone, the others at zero.
  uint8_t CHARA_DATA::*const bytes[] = {&CHARA_DATA::muteki_dage, &CHARA_DATA::muteki_nage,
                                        &CHARA_DATA::muteki_dageX, &CHARA_DATA::muteki_nageX};
  for (size_t i = 0; i < std::size(bytes); ++i) {
    for (uint8_t CHARA_DATA::*other : bytes) a_->*other = 0;
    a_->*bytes[i] = 2;
    Chara_StepHitStop(a_);
    EXPECT_EQ(a_->*bytes[i], 1) << "byte " << i;
  }
  for (uint8_t CHARA_DATA::*other : bytes) a_->*other = 0;
  a_->muteki_dage = 255;
  a_->muteki_nage = 3;
  a_->cmd_short_delay = 2;
  a_->cmd_long_delay = 9;
  a_->vguard_time = 1;
  for (int i = 0; i < 3; ++i) Chara_StepHitStop(a_);
  EXPECT_EQ(a_->muteki_dage, 255);
  EXPECT_EQ(a_->muteki_nage, 0);
  EXPECT_EQ(a_->cmd_short_delay, 0);
  EXPECT_EQ(a_->cmd_long_delay, 0);
  EXPECT_EQ(a_->vguard_time, 0);
}

TEST_F(CharaUpdateTest, FacingFollowsTheNearestOpponent) {
  // The side order as a battle starts it (a battle run before moves it).
  Btl_ResetPositionOrder();
  b_->exist = 1;
  UpdateList_AddChara(a_, false);
  UpdateList_AddChara(b_, false);
  struct Case { int32_t ax, bx; uint8_t muki; int32_t pending; uint8_t req, stick; };
  const Case cases[] = {
      {0, 100, 0, 0, 0, 0},   // opponent to the right, facing right
      {0, -100, 0, 1, 1, 1},  // opponent to the left: a turn is pending
      {0, 100, 1, 1, 0, 0},
      {50, 50, 1, 1, 0, 0},   // same x: the lower slot takes the right facing
  };
  for (const Case& c : cases) {
    a_->pos_x = c.ax;
    b_->pos_x = c.bx;
    a_->muki = a_->muki_req = c.muki;
    EXPECT_EQ(Chara_UpdateFacing(a_), c.pending) << c.ax << " " << c.bx;
    EXPECT_EQ(a_->muki, c.muki);
    EXPECT_EQ(a_->muki_req, c.req);
    EXPECT_EQ(a_->last_stick, c.stick);
  }
  b_->muki = 1;
  EXPECT_EQ(Chara_UpdateFacing(b_), 0);  // the higher slot faces left
  a_->muki = a_->muki_req = 0;
  a_->turn_wait = 5;
  Chara_SetFacingNow(a_, -1);
  EXPECT_EQ(a_->muki, 1);
  EXPECT_EQ(a_->turn_wait, 0);
}

// Within a run of facing updates (a step's walks) the fighters found stay
// found, and one whose entry moves to the end of the list (a throw puts its
// target back there) is found again at its new place.
TEST_F(CharaUpdateTest, FacingFindsAnOpponentWhoseEntryMovedDuringTheRun) {
  b_->exist = 1;
  UpdateList_AddChara(a_, false);
  UpdateList_AddChara(b_, false);
  const FacingSearchRun run(BtlState());
  b_->pos_x = -100;
  Chara_UpdateFacing(a_);
  EXPECT_EQ(a_->last_stick, 1);
  UpdateList_AddChara(b_, true);
  b_->pos_x = 100;
  Chara_UpdateFacing(a_);
  EXPECT_EQ(a_->last_stick, 0);
  EXPECT_EQ(a_->muki_req, 0);
}

// While the fighters are fixed (the hit-stop and facing walk), each side's
// opponents are found once; the answers are those of the search made for
// every object: the nearest live body of the other side, a standby partner
// and the asker's own side left out, the first in list order on a tie.
TEST_F(CharaUpdateTest, FixedOpponentsGiveTheSameFacingAsTheFullSearch) {
  PLAYER_DATA* c = &BtlState().PlayerData[2];
  PLAYER_DATA* d = &BtlState().PlayerData[3];
  b_->exist = c->exist = d->exist = 1;
  c->player_no = 2;
  c->side = 1;
  d->player_no = 3;
  d->side = 1;
  d->player_flags |= kPairStandbyBit;
  PL_EFFECT* left = &BtlState().PlEffect[0];
  PL_EFFECT* right = &BtlState().PlEffect[1];
  for (PL_EFFECT* e : {left, right}) {
    e->exist = 1;
    e->object_no = 240;
  }
  right->side = 1;
  for (CHARA_DATA* o : std::initializer_list<CHARA_DATA*>{a_, b_, c, d, left, right}) UpdateList_AddChara(o, false);
  struct Case { int32_t a, b, c, d, left, right; };
  const Case cases[] = {
      {0, 100, -50, 10, 20, 30},    // the effect of side 0 faces c, nearer than b; d stands by
      {0, 100, 300, 90, 150, -40},  // b is nearer; the effect of side 1 faces a
      {0, 100, 100, 0, 100, 0},     // a tie: b, first in the list
      {0, -100, 200, 0, 50, 500},
  };
  for (const Case& k : cases) {
    a_->pos_x = k.a;
    b_->pos_x = k.b;
    c->pos_x = k.c;
    d->pos_x = k.d;
    left->pos_x = k.left;
    right->pos_x = k.right;
    const std::initializer_list<CHARA_DATA*> askers{a_, b_, c, left, right};
    std::vector<int32_t> searched, fixed;
    for (CHARA_DATA* o : askers) {
      o->muki = o->muki_req = 0;
      searched.push_back(Chara_UpdateFacing(o) * 100 + o->muki_req * 10 + o->last_stick);
    }
    {
      const FacingSearchRun run(BtlState());
      const FacingOpponentsFixed still(BtlState());
      for (CHARA_DATA* o : askers) {
        o->muki = o->muki_req = 0;
        fixed.push_back(Chara_UpdateFacing(o) * 100 + o->muki_req * 10 + o->last_stick);
      }
    }
    EXPECT_EQ(fixed, searched) << k.left << " " << k.right;
  }
  for (PL_EFFECT* e : {left, right}) {
    e->exist = 0;
    e->object_no = 0;
    e->side = 0;
    e->pos_x = 0;
  }
}

TEST_F(CharaUpdateTest, DrawPriorityBands) {
  PLAYER_DATA& c = BtlState().PlayerData[2];
  b_->exist = c.exist = 1;
  a_->sp_prio = 101;
  b_->sp_prio = 101;
  c.sp_prio = 120;
  Chara_SetDrawPriority(1, a_, 0);
  EXPECT_EQ(a_->sp_prio, 131);
  EXPECT_EQ(b_->sp_prio, 101);  // 7 down, but never below 101
  EXPECT_EQ(c.sp_prio, 113);
  Chara_SetDrawPriority(2, a_, 0);
  EXPECT_EQ(a_->sp_prio, 98);
  EXPECT_EQ(b_->sp_prio, 108);
  EXPECT_EQ(c.sp_prio, 120);
  EXPECT_EQ(a_->work_short_2, 2);

  PL_EFFECT e;
  e.object_no = 240;
  struct Case { int32_t kind, add, want; };
  for (const Case& k : {Case{5, 0, 144}, Case{5, -200, 0}, Case{1, 0, 147}, Case{15, 3, 88}, Case{27, 0, 460}}) {
    Chara_SetDrawPriority(k.kind, &e, k.add);
    EXPECT_EQ(e.sp_prio, k.want) << k.kind;
  }
  e.parent = b_;
  Chara_SetDrawPriority(24, &e, 0);
  EXPECT_EQ(e.sp_prio, 107);
}

TEST_F(CharaUpdateTest, SetPatternEntersThePatternAndTheFrame) {
  UpdatePatterns pats;
  Mrv6Pattern* two = pats.Add(2);
  for (int i = 0; i < 8; ++i) UpdatePatterns::Frame(two, 5, 1, 0);
  two->frames[3]->image.afpr = 1;
  two->frames[3]->state->asaa = 2;
  Mrv6Pattern* five = pats.Add(5);
  UpdatePatterns::Frame(five, 5, 1, 0);
  Play(a_, pats, 2);
  a_->anim.frame = 7;
  const uint32_t serial = BtlState().PatternSerial;
  Chara_SetPattern(a_, 5, -1);
  EXPECT_EQ(a_->anim.pattern, 5);
  EXPECT_EQ(a_->anim.frame, 0);
  EXPECT_EQ(static_cast<uint32_t>(a_->anim.stamp), serial + 1);
  EXPECT_EQ(a_->work_byte_6, 2);
  EXPECT_EQ(a_->frame, five->frames[0]);
  // A frame only: no new serial, the frame's data applied.
  Chara_SetPattern(a_, 2, -1);
  a_->work_byte_6 = 0;
  Chara_SetPattern(a_, -1, 3);
  EXPECT_EQ(a_->anim.frame, 3);
  EXPECT_EQ(BtlState().PatternSerial, serial + 2);
  EXPECT_EQ(a_->work_byte_6, 1);
  EXPECT_EQ(a_->sp_prio, 131);
  EXPECT_EQ(a_->attack_active, 2);
  // A frame past the last one falls back to frame 0.
  Chara_SetPattern(a_, -1, 12);
  EXPECT_EQ(a_->anim.frame, 0);
  // A missing pattern plays pattern 0 frame 0 (nothing there: no frame).
  Chara_SetPattern(a_, 40, -1);
  EXPECT_EQ(a_->anim.pattern, 0);
  EXPECT_EQ(a_->frame, nullptr);
}

TEST_F(CharaUpdateTest, CancelKindsAgainstTheHitState) {
  UpdatePatterns pats;
  Mrv6Frame* f = UpdatePatterns::Frame(pats.Add(0), 5, 2, 0);
  Play(a_, pats, 0);
  struct Case { uint8_t normal; uint32_t hit_status; int32_t want; };
  const Case cases[] = {
      {3, 0x02, 1}, {3, 0x01, 0}, {1, 0x01, 1}, {1, 0, 0}, {2, 0, 1}, {4, 0x02, 0},
  };
  for (const Case& c : cases) {
    f->state->ascn = c.normal;
    a_->hit_status = c.hit_status;
    EXPECT_EQ(Chara_CheckCancel(a_, 1), c.want) << int{c.normal} << " " << c.hit_status;
  }
  // A running override takes over the normal kind; a frame that can act
  // answers 255 whatever the mask.
  a_->as_status = CHARA_TIMED_FLAG{2, 0, 0, 5};
  a_->hit_status = 0;
  f->state->ascn = 0;
  EXPECT_EQ(Chara_CheckCancel(a_, 1), 1);
  f->state->asmv = 1;
  EXPECT_EQ(Chara_CheckCancel(a_, 8), 255);
  // Guard bits come from the frame unless as_flags runs.
  f->state->asf0 = 0x300 | kFrameAttrCancelA;
  EXPECT_EQ(Chara_GetGuardBits(a_), 0x300);
  a_->as_flags = CHARA_TIMED_FLAG{0x40 | 0x04, 0, 0, 5};
  EXPECT_EQ(Chara_GetGuardBits(a_), 0x400);
  EXPECT_EQ(Chara_ResolveSideFlag(a_, 1), 0);
}

TEST_F(CharaUpdateTest, EachFramePlaysForItsDuration) {
  // Frames of 3 and 2 steps, looping.
  UpdatePatterns pats;
  Mrv6Pattern* p = pats.Add(0);
  UpdatePatterns::Frame(p, 3, 1, 0);
  UpdatePatterns::Frame(p, 2, 2, 0);
  Play(a_, pats, 0);
  std::string seen;
  for (int i = 0; i < 10; ++i) {
    Chara_FrameUpdate(a_);
    seen += std::to_string(a_->anim.frame);
  }
  EXPECT_EQ(seen, "0001100011");
  EXPECT_EQ(a_->mv_unique[0], 10);
}

TEST_F(CharaUpdateTest, AFrameChangeOnEveryStepStopsAt32) {
  // A frame of no duration that loops on itself changes frame on every
  // animation step.
  UpdatePatterns pats;
  UpdatePatterns::Frame(pats.Add(0), 0, 2, 0);
  Play(a_, pats, 0);
  testing::internal::CaptureStderr();
  Chara_FrameUpdate(a_);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(">>>> Chara_FrameUpdate_CountPlus() が無限ループしてそうです : [0-0]"), std::string::npos) << err;
  EXPECT_EQ(a_->frame_step_count, kMoveLoopLimit);
  // A body that did not land is sent back to neutral.
  EXPECT_EQ(a_->next_move.name, "Mv_Neutral");
}

TEST_F(CharaUpdateTest, ALandingPlaysItsLandingPatternInTheSameStep) {
  // Pattern 0 falls; touching the ground jumps to pattern 1, whose frame
  // stops both axes.
  UpdatePatterns pats;
  Mrv6Frame* fall = UpdatePatterns::Frame(pats.Add(0), 6, 2, 0);
  fall->image.flags_ex = _FrameFlagEx_ChakutiEnd;
  fall->image.landing_target = 1;
  Mrv6Frame* land = UpdatePatterns::Frame(pats.Add(1), 4, 2, 0);
  land->state->movement = Mrv6Movement{0x11, {}};
  Play(a_, pats, 0);
  a_->hit_stop_state = kHitStopNormal;
  a_->pos_y = -100;
  a_->vec.words[0] = 90;   // x speed
  a_->vec.words[2] = 300;  // y speed
  a_->vec.words[3] = 40;   // gravity
  UpdateCharaData_Func(a_);
  EXPECT_EQ(a_->pos_x, 30);
  EXPECT_EQ(a_->pos_y, 0);
  EXPECT_EQ(a_->anim.pattern, 1);
  EXPECT_EQ(a_->work_byte_17, 0);
  EXPECT_EQ(a_->work_byte_18, 0);
  EXPECT_EQ(a_->vec.words[2], 0);
  EXPECT_EQ(a_->vec.words[3], 0);
  EXPECT_EQ(a_->work_word_3, 0);
}

TEST_F(CharaUpdateTest, FrameMotionAndOscillation) {
  UpdatePatterns pats;
  Mrv6Frame* f = UpdatePatterns::Frame(pats.Add(0), 9, 2, 0);
  f->state->movement = Mrv6Movement{0x11, {200, -300, 10, 20}};
  f->state->asmx = 400;
  f->state->extra = Mrv6StateExtra{0x10, {4, 8, 0, 0}, {0.0f, 0.0f}};
  a_->muki = 1;  // facing left: forward is negative x
  Play(a_, pats, 0);
  EXPECT_EQ(a_->vec.words[0], -200);
  EXPECT_EQ(a_->vec.words[1], -10);
  EXPECT_EQ(a_->vector_max_x, -400);
  EXPECT_EQ(a_->vec.words[2], -300);
  EXPECT_EQ(a_->vec.words[3], 20);
  // The oscillation's deltas over a whole period add up to nothing.
  int32_t sum = 0;
  for (int i = 0; i < 8; ++i) {
    Chara_ApplyMotion(a_);
    sum += a_->bound_rec_a.words[3];
  }
  EXPECT_EQ(sum, 0);
  // A period of 1 has no half period: it gives no movement.
  CHARA_BOUND_REC r;
  Chara_StartOscillation(&r, 1, 50, 1, 0.0f);
  EXPECT_EQ(r.words[3], 0);
  // Nothing at all starts when inactive.
  CHARA_BOUND_REC off;
  Chara_StartOscillation(&off, 0, 50, 8, 0.5f);
  EXPECT_EQ(off.words[2], 0);
}

TEST_F(CharaUpdateTest, CompactPutsBodiesFirstInTheirOrder) {
  b_->exist = 1;
  PL_EFFECT& e = BtlState().PlEffect[0];
  e.exist = 1;
  e.object_no = 240;
  UpdateList_AddChara(&e, false);
  UpdateList_AddChara(b_, false);
  UpdateList_AddChara(&BtlState().PlayerData[5], false);  // gone
  UpdateList_AddChara(a_, false);
  UpdateList_Compact();
  ASSERT_EQ(BtlState().BtlUpdateList.count, 3);
  EXPECT_EQ(BtlState().BtlUpdateList.entries[0].object, b_);
  EXPECT_EQ(BtlState().BtlUpdateList.entries[1].object, a_);
  EXPECT_EQ(BtlState().BtlUpdateList.entries[2].object, &e);
  e.exist = 0;
}

}  // namespace
