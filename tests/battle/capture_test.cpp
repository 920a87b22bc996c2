// Releases, reaction requests and the stale-capture watch.
#include <gtest/gtest.h>

#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/battle_words.h"
#include "battle/hits/capture.h"
#include "battle/capture_bound.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/grv_gauge.h"
#include "battle/std_call.h"
#include "battle/objects/update_list.h"
#include "battle/data/vector_table.h"
#include "core/script_host.h"
#include "battle/battle_state.h"

using namespace chardata;
using namespace core;
using namespace battle;

namespace {

using Rec = CHARA_STATUS_REC;

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (PLAYER_DATA& p : BtlState().PlayerData) p.Reset(0);
    UpdateList_Clear();
    a_ = &BtlState().PlayerData[0];
    b_ = &BtlState().PlayerData[1];
    for (PLAYER_DATA* p : {a_, b_}) {
      p->exist = 1;
      p->frame = &free_frame_;
      UpdateList_AddChara(p, false);
    }
    b_->side = 1;
    free_frame_.state = &free_state_;
    free_state_.asmv = 1;
    saved_ = BtlVectorTable();
    ASSERT_TRUE(table_.ReadText(&vm_, R"(VectorList <- { Tbl = [], SetTbl = [
      { number = 12, name = "away", tblcount = 1, tbl = [ { vector_type = 1, vector_time = 18, hit_pattern = 6, flag_down = true } ] },
      { number = 13, name = "short", tblcount = 1, tbl = [ { vector_type = 0, vector_time = 7 } ] } ] })"));
    BtlVectorTable() = &table_;
  }
  void TearDown() override {
    BtlVectorTable() = saved_;
    for (PLAYER_DATA& p : BtlState().PlayerData) p.Reset(0);
    a_->exist = b_->exist = 0;
    a_->frame = b_->frame = nullptr;
    UpdateList_Clear();
  }
  // One step of the watch as the character update runs it: the main pass
  // and the second pass, each over both bodies.
  void WatchStep() {
    for (int pass = 0; pass < 2; ++pass) {
      Chara_WatchStaleCapture(BtlState(), a_);
      Chara_WatchStaleCapture(BtlState(), b_);
    }
  }
  PLAYER_DATA* a_ = nullptr;
  PLAYER_DATA* b_ = nullptr;
  Mrv6Frame free_frame_;
  Mrv6StateBlock free_state_;
  CBtlVectorTable* saved_ = nullptr;
  CSquirrel vm_{1024};
  CBtlVectorTable table_;
};

TEST_F(CaptureTest, AStaleCaptureIsReleasedWithVector12InIts31stStep) {
  // B still links A, but A is free and can act again.
  b_->capture_chara = a_;
  b_->capture_flag = 1;
  a_->ofs_x = 5000;
  a_->pos_x = 300;
  a_->pos_y = 40;
  for (int step = 1; step <= 30; ++step) WatchStep();
  EXPECT_EQ(Chara_GetStaleCaptureCount(b_), 600);
  EXPECT_EQ(b_->capture_chara, a_);
  WatchStep();
  EXPECT_EQ(b_->capture_chara, nullptr);
  EXPECT_EQ(Chara_GetStaleCaptureCount(b_), 0);
  for (PLAYER_DATA* p : {a_, b_}) {
    const Rec& r = p->capture_rec;
    EXPECT_EQ(r.words[Rec::kPending], 1);
    EXPECT_EQ(r.words[Rec::kBoundNumber], 12);
    EXPECT_EQ(r.words[Rec::kPattern], 6);
    EXPECT_EQ(r.words[Rec::kBoundTime], 18);
    EXPECT_EQ(r.words[Rec::kBoundKind], 2);
    EXPECT_EQ(r.words[Rec::kGuardMarker], 0);
  }
  // The released object stands on its own position, not below the ground.
  EXPECT_EQ(a_->ofs_x, 0);
  EXPECT_EQ(a_->pos_x, 5300);
  EXPECT_EQ(a_->pos_y, 0);
}

TEST_F(CaptureTest, AHeldCaptureIsNotStaleAndTheCounterFalls) {
  // A is captured and B, its catcher, is still in its throw.
  a_->obj_flag_byte = 1;
  b_->capture_chara = a_;
  Mrv6Frame busy;
  Mrv6StateBlock busy_state;
  busy.state = &busy_state;
  b_->frame = &busy;
  a_->pwork_6 = 5;
  WatchStep();
  EXPECT_EQ(Chara_GetStaleCaptureCount(a_), 3);
  EXPECT_EQ(Chara_GetStaleCaptureCount(b_), 0);
  // The catcher can act again: A's capture has gone stale.
  b_->frame = &free_frame_;
  WatchStep();
  EXPECT_EQ(Chara_GetStaleCaptureCount(a_), 23);
  b_->frame = nullptr;
}

// A victim still flagged as held after its catcher went back to neutral is
// freed on the 61st watch (the 31st step); one watch that finds the capture
// held again takes 1 off the count, not all of it.
TEST_F(CaptureTest, AStuckVictimIsFreedOnThe61stWatchAndAHeldWatchDrainsOne) {
  a_->obj_flag_byte = 1;
  b_->capture_chara = a_;
  Mrv6Frame busy;
  Mrv6StateBlock busy_state;
  busy.state = &busy_state;
  for (int call = 1; call <= 30; ++call) Chara_WatchStaleCapture(BtlState(), a_);
  EXPECT_EQ(Chara_GetStaleCaptureCount(a_), 300);
  b_->frame = &busy;  // the catcher is in its throw again for one watch
  Chara_WatchStaleCapture(BtlState(), a_);
  EXPECT_EQ(Chara_GetStaleCaptureCount(a_), 299);
  b_->frame = &free_frame_;
  a_->pwork_6 = 0;
  for (int call = 1; call <= 60; ++call) Chara_WatchStaleCapture(BtlState(), a_);
  EXPECT_EQ(a_->obj_flag_byte, 1) << "freed before the 61st watch";
  EXPECT_EQ(Chara_GetStaleCaptureCount(a_), 600);
  Chara_WatchStaleCapture(BtlState(), a_);
  EXPECT_EQ(a_->obj_flag_byte, 0);
  EXPECT_EQ(Chara_GetStaleCaptureCount(a_), 0);
  EXPECT_EQ(a_->capture_rec.words[Rec::kBoundNumber], 12);
  b_->frame = &free_frame_;
}

// An object of kind 240 or more that holds the victim keeps the capture
// held, whatever the bodies do; a lesser object's hold does not count.
TEST_F(CaptureTest, AnObjectOfKind240OrMoreKeepsTheCaptureHeld) {
  a_->obj_flag_byte = 1;
  PL_EFFECT holder;
  holder.exist = 1;
  holder.owner = b_;
  holder.capture_chara = a_;
  ASSERT_TRUE(UpdateList_AddChara(&holder, false));
  for (const auto& [kind, stale] : {std::pair{240, false}, std::pair{255, false}, std::pair{239, true}}) {
    SCOPED_TRACE(kind);
    holder.object_no = kind;
    a_->pwork_6 = 0;
    Chara_WatchStaleCapture(BtlState(), a_);
    EXPECT_EQ(Chara_GetStaleCaptureCount(a_), stale ? 10 : 0);
  }
  UpdateList_Clear();
}

TEST_F(CaptureTest, AReactionRequestCarriesTheVectorsStep) {
  a_->muki = 1;
  a_->muteki_nage = 9;
  a_->work_byte_17 = 1;
  ReactionParams p;
  p.vector = 13;
  p.flags = kThrowRelease_NoVec | kThrowRelease_ReverseVec | kReaction_ShortMinRecover | 0x40;
  EXPECT_EQ(Hit_ApplyVectorFacingAway(p, a_), 1);
  const Rec& r = a_->capture_rec;
  EXPECT_EQ(r.words[Rec::kPending], 1);
  EXPECT_EQ(r.words[Rec::kBoundKind], 1);
  EXPECT_EQ(r.words[Rec::kBoundTime], 7);
  EXPECT_EQ(r.words[Rec::kCountMax], 7);
  EXPECT_EQ(r.words[Rec::kBoundNumber], 13);
  EXPECT_EQ(r.words[Rec::kVectorDirection], 0);  // away from facing left
  EXPECT_EQ(r.words[Rec::kFlags], 0x1 + 0x2 + 0x8000);
  EXPECT_EQ(a_->muteki_nage, 0);
  EXPECT_EQ(a_->work_byte_17, 0);
  // A missing step changes nothing.
  b_->muteki_dage = 4;
  p.index = 3;
  EXPECT_EQ(Hit_ApplyVector(p, b_), 1);
  EXPECT_EQ(b_->capture_rec.words[Rec::kPending], 0);
  EXPECT_EQ(b_->muteki_dage, 4);
}

TEST_F(CaptureTest, ReleaseFlagsTakeRecoveryKindsAway) {
  struct Case {
    uint32_t flags;
    int32_t time;
    int16_t ukemi_time;
    uint8_t bytes[4];  // time correction, recovery, ground, wall
    uint8_t wall_count, blast_ng;
  };
  const Case cases[] = {
      {0, -1, -1, {1, 1, 1, 1}, 0, 0},
      {kThrowRelease_NoWallRecover | kThrowRelease_NoGroundRecover, -1, -1, {1, 1, 0, 0}, 0, 0},
      {kThrowRelease_NoAttackHit | kThrowRelease_NoBurst, -1, -1, {1, 1, 1, 1}, 10, 1},
      {kThrowRelease_NoVecTimeHosei, 30, 30, {0, 1, 1, 1}, 0, 0},
      {0, 0, -1, {1, 0, 1, 1}, 0, 0},
  };
  for (const Case& c : cases) {
    a_->obj_flag_byte = 1;
    a_->wall_count = 0;
    a_->hit_stop = 5;
    b_->capture_chara = a_;
    b_->capture_flag = 1;
    b_->pwork_2[3] = 8;
    ReactionParams p;
    p.flags = c.flags;
    p.time = c.time;
    Capture_Release(p, b_, a_);
    EXPECT_EQ(b_->capture_chara, nullptr);
    EXPECT_EQ(b_->capture_flag, 0);
    EXPECT_EQ(b_->pwork_2[3], 0);
    EXPECT_EQ(a_->obj_flag_byte, 0);
    EXPECT_EQ(a_->hit_stop, 0);
    EXPECT_EQ(a_->ukemi_time, c.ukemi_time);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a_->work_byte_13[i + 1], c.bytes[i]) << c.flags << " byte " << i;
    EXPECT_EQ(a_->wall_count, c.wall_count);
    EXPECT_EQ(a_->blast_ng, c.blast_ng);
  }
}

// The animation check: a frame index that ran past its pattern's last frame
// restarts the same pattern at frame 0; an index into no pattern (or a
// pattern without frames) puts the object at pattern 0, frame 0 with no
// requests pending.
TEST_F(CaptureTest, AnimationIndicesOutOfRangeAreBroughtBack) {
  Mrv6Frame f0, f1;
  Mrv6Pattern two_frames;
  two_frames.frames = {&f0, &f1};
  Mrv6Pattern no_frames;
  Mrv6DataList list;
  list.patterns = {nullptr, &two_frames, &no_frames};
  CMrv6AnimState& a = a_->anim;
  a.patterns = &list;
  struct Case {
    int32_t pattern, frame;
    int32_t want_pattern, want_frame, want_pattern_request, want_frame_request;
  };
  const Case cases[] = {
      {1, 1, 1, 1, 5, 3},    // in range: left alone
      {1, 2, 1, 0, 5, -1},   // past the last frame: frame 0 of the same pattern
      {2, 0, 0, 0, -1, -1},  // a pattern without frames
      {7, 0, 0, 0, -1, -1},  // past the pattern list
      {0, 0, 0, 0, -1, -1},  // an empty slot
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pattern << "/" << c.frame);
    a.pattern = c.pattern;
    a.frame = c.frame;
    a.patternRequest = 5;
    a.frameRequest = 3;
    Chara_ValidateAnimFrame(a_);
    EXPECT_EQ(a.pattern, c.want_pattern);
    EXPECT_EQ(a.frame, c.want_frame);
    EXPECT_EQ(a.patternRequest, c.want_pattern_request);
    EXPECT_EQ(a.frameRequest, c.want_frame_request);
  }
  a.patterns = nullptr;
  a.pattern = 5;
  Chara_ValidateAnimFrame(a_);
  EXPECT_EQ(a.pattern, 0) << "no pattern list";
  a.pattern = a.frame = 0;
}

// A throw release puts the thrower on the side it faces away from in the
// facing tie-break order; swap mode 0 leaves the order alone.
TEST_F(CaptureTest, ThrowReleaseSwapsTheFacingOrder) {
  a_->player_no = 0;
  b_->player_no = 1;
  const struct {
    uint8_t thrower_muki;
    int32_t mode;
    bool swapped;
  } cases[] = {{0, 1, false}, {1, 1, true}, {1, 0, false}, {0, 2, true}, {1, 2, false}};
  for (const auto& c : cases) {
    Btl_ResetPositionOrder();
    a_->muki = c.thrower_muki;
    a_->capture_chara = b_;
    b_->obj_flag_byte = 1;
    ReactionParams record;
    record.vector = 12;
    Throw_Release(a_, b_, record, c.mode);
    EXPECT_EQ(Btl_GetPositionBuffer(0, 0), c.swapped ? 1 : 0) << int(c.thrower_muki) << " " << c.mode;
    EXPECT_EQ(Btl_GetPositionBuffer(0, 1), c.swapped ? 0 : 1) << int(c.thrower_muki) << " " << c.mode;
    EXPECT_EQ(a_->capture_chara, nullptr);
  }
  Btl_ResetPositionOrder();
  uint8_t image[kBtlPositionOrderImageSize];
  Btl_SwapPositionOrder(3, 4);
  ASSERT_EQ(Btl_PositionOrder_Save(image), 48);
  Btl_ResetPositionOrder();
  image[47] = 13;  // no such place (12 is a player not in the fight): refused whole
  EXPECT_EQ(Btl_PositionOrder_Load(image), 0);
  EXPECT_EQ(Btl_GetPositionBuffer(0, 3), 3);
  image[47] = 11;
  EXPECT_EQ(Btl_PositionOrder_Load(image), 48);
  EXPECT_EQ(Btl_GetPositionBuffer(0, 3), 4);
  Btl_ResetPositionOrder();
}

// The bound-capture steering on its own: two active fighters, one held.
class BoundCaptureTest : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    for (int s = 0; s < 2; ++s) saved_active_[s] = BtlState().BtlActiveFighter[s];
    BtlState().BtlActiveFighter[0] = a_;
    BtlState().BtlActiveFighter[1] = b_;
    BoundCapture_Reset();
    BtlState().GrvGaugeState = GrvGaugeState{};
    // The round open, as a battle's start leaves it: a whole battle earlier
    // in this process may have ended in a finish that is still marked, and
    // a finish holds the gauge still.
    BtlResult_Reset();
    BtlState().BtlStateWords.round_call_state = kMoveModeEnable;
  }
  void TearDown() override {
    for (int s = 0; s < 2; ++s) BtlState().BtlActiveFighter[s] = saved_active_[s];
    BoundCapture_Reset();
    BtlState().GrvGaugeState = GrvGaugeState{};
    BtlResult_Reset();
    CaptureTest::TearDown();
  }
  PLAYER_DATA* saved_active_[2] = {};
};

TEST_F(BoundCaptureTest, NothingMovesUnlessTheFighterIsHeldInABoundCapture) {
  BoundCaptureRecord& s = BtlState().BoundCapture[0];
  s.centre_y = kBoundCaptureUnset;
  a_->pos_x = 1000;
  b_->pos_x = 5000;
  EXPECT_EQ(BoundCapture_Update(&s, a_), 0);
  EXPECT_EQ(s.push, 0);
  a_->bound_capture = 1;
  EXPECT_EQ(BoundCapture_Update(&s, a_), 1);
  EXPECT_NE(s.step_x, 0);
}

TEST_F(BoundCaptureTest, ACentreBetweenTheFightersGivesNoStep) {
  BoundCaptureRecord& s = BtlState().BoundCapture[1];
  s.centre_x = 2000;
  s.centre_y = kBoundCaptureUnset;
  s.push = 3;
  b_->bound_capture = 1;
  b_->pos_x = 3000;
  a_->pos_x = 1000;
  EXPECT_EQ(BoundCapture_Update(&s, b_), 1);
  EXPECT_EQ(s.step_x, 0);
  EXPECT_EQ(s.centre_x, 2000);
  EXPECT_EQ(s.push, 0);  // a vector of length 1,024 or less rests the counter
  EXPECT_EQ(s.steer, 0);
}

TEST_F(BoundCaptureTest, ALongPullSteersAndMovesTheGauge) {
  BoundCaptureRecord& s = BtlState().BoundCapture[0];
  s.centre_x = 0;
  s.centre_y = kBoundCaptureUnset;
  a_->bound_capture = 1;
  a_->pos_x = 100000;
  b_->pos_x = 140000;
  CBtlGrvGauge& g = BtlState().GrvGaugeState.gauge[0];
  g.cells = 2;
  int32_t moved = 0;
  for (int i = 0; i < 20; ++i) moved += BoundCapture_Update(&s, a_);
  EXPECT_EQ(moved, 20);
  EXPECT_GT(s.push, 15);
  EXPECT_GT(s.steer, 0);
  EXPECT_LE(s.steer, 100);
  EXPECT_GT(s.centre_x, 0);  // the centre walks towards the pair
  EXPECT_GT(g.cells * 10000 + g.partial, 2 * 10000);
}

TEST_F(BoundCaptureTest, TheSpecialModeResetsTheRecordToTheFightersCentre) {
  BoundCaptureRecord& s = BtlState().BoundCapture[0];
  s = BoundCaptureRecord{5, 6, 7, 8, 9, 10};
  a_->bound_capture = 1;
  a_->pos_x = 1000;
  b_->pos_x = 3001;
  BtlState().BtlStateWords.round_call_state = 1;
  EXPECT_EQ(BoundCapture_Update(&s, a_), 0);
  BtlState().BtlStateWords.round_call_state = 0;
  EXPECT_EQ(s.centre_x, 2000);
  EXPECT_EQ(s.centre_y, kBoundCaptureUnset);
  EXPECT_EQ(s.push, 0);
  EXPECT_EQ(s.steer, 0);
}

TEST_F(BoundCaptureTest, TheBlockIsTwelveBigEndianWords) {
  BtlState().BoundCapture[0] = BoundCaptureRecord{1, -32000, 3, 4, 5, 6};
  BtlState().BoundCapture[1] = BoundCaptureRecord{-1, 2, 0, 0, -45, 100};
  uint8_t image[kBoundCaptureImageSize] = {};
  ASSERT_EQ(BoundCapture_Save(image), 48);
  EXPECT_EQ(image[3], 1);
  EXPECT_EQ(image[24], 0xFF);  // side 1 starts at byte 24
  BoundCapture_Reset();
  ASSERT_EQ(BoundCapture_Load(image), 48);
  EXPECT_EQ(BtlState().BoundCapture[0].centre_y, -32000);
  EXPECT_EQ(BtlState().BoundCapture[1].push, -45);
  BoundCaptureRecord one;
  EXPECT_EQ(BoundCaptureRecord_Load(&one, image + 24), 24);
  EXPECT_EQ(one.steer, 100);
}

}  // namespace
