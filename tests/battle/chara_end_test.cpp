// Linked objects (following, turning, ending by kind), the end of an effect
// object, and the wall bounce.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/objects/battle_camera.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_end.h"
#include "battle/objects/chara_motion.h"
#include "battle/objects/update_list.h"
#include "battle/data/vector_table.h"
#include "core/script_host.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace {

class LinkedObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (PLAYER_DATA& p : BtlState().PlayerData) p.Reset(0);
    for (int i = 0; i < 4; ++i) BtlState().PlEffect[i].Reset(battle::BtlState(), 0);
    UpdateList_Clear();
    body_ = &BtlState().PlayerData[0];
    body_->exist = 1;
    UpdateList_AddChara(body_, false);
  }
  void TearDown() override {
    for (int i = 0; i < 4; ++i) BtlState().PlEffect[i].Reset(battle::BtlState(), 0);
    for (PLAYER_DATA& p : BtlState().PlayerData) p.Reset(0);
    UpdateList_Clear();
  }
  // A live effect object following `parent` at offset (x, y).
  PL_EFFECT* Follower(int i, CHARA_DATA* parent, int32_t x, int32_t y, uint32_t flags) {
    PL_EFFECT* e = &BtlState().PlEffect[i];
    e->exist = 1;
    e->object_no = 240 + i;
    e->owner = body_;
    e->object_flags = flags | 0x04;
    e->ofs_x = parent->ofs_x + parent->pos_x;
    e->ofs_y = parent->ofs_y + parent->pos_y;
    e->pos_x = x;
    e->pos_y = y;
    e->parent = parent;
    ObjectList_Add(parent, e);
    UpdateList_AddChara(e, false);
    return e;
  }
  PLAYER_DATA* body_ = nullptr;
};

TEST_F(LinkedObjectTest, FollowersMoveAndTurnWithTheirObject) {
  body_->pos_x = 1000;
  PL_EFFECT* mirrored = Follower(0, body_, 300, -50, 0x1000 | 0x2000);
  PL_EFFECT* opposite = Follower(1, body_, 100, 0, 0x1000 | 0x0800);
  PL_EFFECT* grandchild = Follower(2, mirrored, 10, 0, 0x1000);
  body_->pos_x = 2000;
  Chara_SyncFollowers(body_);
  EXPECT_EQ(mirrored->ofs_x + mirrored->pos_x, 2300);
  EXPECT_EQ(grandchild->ofs_x + grandchild->pos_x, 2310);
  body_->muki = 1;
  Chara_TurnFollowers(body_);
  EXPECT_EQ(mirrored->muki, 1);
  EXPECT_EQ(mirrored->pos_x, -300);
  EXPECT_EQ(mirrored->ofs_x + mirrored->pos_x, 1700);
  EXPECT_EQ(grandchild->ofs_x + grandchild->pos_x, 1710);  // re-placed, its own offset kept
  EXPECT_EQ(grandchild->muki, 1);
  EXPECT_EQ(opposite->muki, 0);
  EXPECT_EQ(opposite->pos_x, 100);  // turns, but does not mirror without 0x2000
}

// Followers alone, a held object alone, or both: each is placed at the
// object's world position; a hold without its flag places nothing.
TEST_F(LinkedObjectTest, FollowersAndAHeldObjectArePlacedEachAlone) {
  body_->pos_x = 1000;
  PL_EFFECT* follower = Follower(0, body_, 300, -50, 0);
  body_->pos_x = 2000;
  Chara_SyncFollowersAndCapture(body_);
  EXPECT_EQ(follower->ofs_x + follower->pos_x, 2300) << "followers alone";

  PLAYER_DATA* holder = &BtlState().PlayerData[1];
  PLAYER_DATA* held = &BtlState().PlayerData[2];
  holder->exist = held->exist = 1;
  holder->pos_x = 500;
  holder->pos_y = -64;
  holder->capture_chara = held;
  holder->capture_flag = 0;
  Chara_SyncFollowersAndCapture(holder);
  EXPECT_EQ(held->ofs_x, 0) << "no hold without its flag";
  holder->capture_flag = 1;
  Chara_SyncFollowersAndCapture(holder);
  EXPECT_EQ(held->ofs_x, 500) << "a held object alone";
  EXPECT_EQ(held->ofs_y, -64);

  body_->capture_chara = held;
  body_->capture_flag = 1;
  body_->pos_x = 3000;
  Chara_SyncFollowersAndCapture(body_);
  EXPECT_EQ(held->ofs_x, 3000) << "both";
  EXPECT_EQ(follower->ofs_x + follower->pos_x, 3300);
  body_->capture_chara = holder->capture_chara = nullptr;
  Chara_SyncFollowersAndCapture(nullptr);
}

TEST_F(LinkedObjectTest, LinkedObjectsEndByKind) {
  PL_EFFECT* pattern_bound = Follower(0, body_, 0, 0, 0x20);
  PL_EFFECT* landing_proof = Follower(1, body_, 0, 0, 0x4000 | 0x20);
  PL_EFFECT* unrelated = Follower(2, body_, 0, 0, 0);
  Chara_ProcessLinkedObjects(body_, 0x4020, 0);
  EXPECT_EQ(pattern_bound->exist, 0);
  EXPECT_EQ(landing_proof->exist, 1);
  EXPECT_EQ(unrelated->exist, 1);
  // A pattern change ends the landing-proof one too.
  Chara_ProcessLinkedObjects(body_, 0x20, 0);
  EXPECT_EQ(landing_proof->exist, 0);
  EXPECT_EQ(unrelated->exist, 1);
  EXPECT_EQ(body_->my_object_count, 1);
}

TEST_F(LinkedObjectTest, EndingAnEffectHandsItsFollowersOnAndForgetsIt) {
  body_->pos_x = 500;
  PL_EFFECT* middle = Follower(0, body_, 200, 0, 0);
  PL_EFFECT* stays = Follower(1, middle, 30, 40, 0);
  stays->proc_flags = 0x01;
  PL_EFFECT* handed_on = Follower(2, middle, -30, 0, 0);
  middle->tobi_end = 23;  // counts 3 in the owner's kind counter 2
  body_->work_byte_15[2] = 2;
  body_->last_damage_chara = middle;
  BtlState().PlayerData[1].exist = 1;
  BtlState().PlayerData[1].last_hit_chara = middle;
  UpdateList_AddChara(&BtlState().PlayerData[1], false);

  Chara_EndObject(middle);
  EXPECT_EQ(middle->exist, 0);
  EXPECT_EQ(body_->work_byte_15[2], 0);  // not below 0
  EXPECT_EQ(body_->last_damage_chara, nullptr);
  EXPECT_EQ(BtlState().PlayerData[1].last_hit_chara, nullptr);
  // The one marked to stay stops following where it is.
  EXPECT_EQ(stays->parent, nullptr);
  EXPECT_EQ(stays->object_flags & 0x04, 0u);
  EXPECT_EQ(stays->pos_x, 730);
  EXPECT_EQ(stays->pos_y, 40);
  EXPECT_EQ(stays->ofs_x, 0);
  // The other follows what the ended one followed, at the same place.
  EXPECT_EQ(handed_on->parent, body_);
  EXPECT_EQ(handed_on->ofs_x + handed_on->pos_x, 670);
  // The ended object is out of its parent's list and its entry is marked.
  EXPECT_EQ(std::count(body_->my_objects.begin(), body_->my_objects.end(), middle), 0);
  for (int32_t i = 0; i < BtlState().BtlUpdateList.count; ++i) {
    if (BtlState().BtlUpdateList.entries[i].object == middle) {
      EXPECT_NE(BtlState().BtlUpdateList.entries[i].flags & kUpdateEntryRemoved, 0);
    }
  }
  // A fighter's body is never ended.
  Chara_EndObject(body_);
  EXPECT_EQ(body_->exist, 1);
}

class WallBoundTest : public LinkedObjectTest {
 protected:
  void SetUp() override {
    LinkedObjectTest::SetUp();
    saved_ = BtlVectorTable();
    ASSERT_TRUE(table_.ReadText(&vm_, R"(VectorList <- { Tbl = [], SetTbl = [
      { number = 0, name = "none" },
      { number = 1, name = "pushed", wallbound_vector = 2, tbl = [ { flag_boundwall = true } ] },
      { number = 2, name = "off the wall", tbl = [ { vector_type = 1, hit_pattern = 7 } ] },
      { number = 3, name = "no wall vector", tbl = [ { flag_boundwall = true } ] } ] })"));
    BtlVectorTable() = &table_;
    BtlState().BtlCamera = CBtlCamera{};
    body_->guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 2;
    body_->guard_rec.words[6] = 1;  // vector
    body_->guard_rec.words[7] = 0;  // step
  }
  void TearDown() override {
    BtlVectorTable() = saved_;
    LinkedObjectTest::TearDown();
  }
  CBtlVectorTable* saved_ = nullptr;
  CSquirrel vm_{1024};
  CBtlVectorTable table_;
};

TEST_F(WallBoundTest, ABounceOffTheLeftWallPutsTheObjectBackAndFreezesIt) {
  BtlRect view;
  CBtlCamera_Element::GetBaseViewRangeX(&BtlState().BtlCamera, &view);
  body_->pos_x = view.left;
  body_->vec_b.words[0] = -500;
  Chara_CheckWallBound(body_);
  EXPECT_EQ(body_->pos_x, view.left + 64);
  EXPECT_EQ(body_->hit_stop, 10);
  EXPECT_EQ(body_->hit_shake, 1);
  // The camera shakes for 16 frames, sideways.
  EXPECT_EQ(BtlState().BtlCamera.quakes[1].frames, 16);
  EXPECT_EQ(BtlState().BtlCamera.quakes[1].kind, 1);
  EXPECT_EQ(body_->next_move.name, "Mv_Bound");
  EXPECT_EQ(body_->capture_rec.words[6], 2);
  EXPECT_EQ(body_->capture_rec.words[8], 7);
  EXPECT_EQ(body_->capture_rec.words[11], 0);  // the left wall
  EXPECT_EQ(body_->capture_rec.words[CHARA_STATUS_REC::kBoundKind], 2);
  EXPECT_EQ(body_->wall_count, 1);
  // Frozen, it does not bounce again.
  body_->pos_x = view.left;
  Chara_CheckWallBound(body_);
  EXPECT_EQ(body_->pos_x, view.left);
}

TEST_F(WallBoundTest, TheWallsAreTheShownViewsThenWhereTheCameraHeads) {
  BtlRect shown;
  CBtlCamera_Element::GetBaseViewRangeX(&BtlState().BtlCamera, &shown);
  // The camera heads right: its right wall is further on, its left one
  // closer in than the shown view's.
  BtlState().BtlCamera.view.x = 128 * 200;
  BtlRect heading;
  CBtlCamera_Element::GetViewRangeX(&BtlState().BtlCamera, &heading);
  ASSERT_GT(heading.left, shown.left);
  body_->pos_x = heading.left;
  body_->vec_b.words[0] = -500;
  Chara_CheckWallBound(body_);
  EXPECT_EQ(body_->pos_x, heading.left + 64);
  // The stage's own edges for a stage that says so: none of the views'.
  body_->hit_stop = 0;
  body_->next_move.Clear();
  ASSERT_TRUE(table_.ReadText(&vm_, R"(VectorList <- { Tbl = [], SetTbl = [
      { number = 1, name = "stage side", wallbound_vector = 2, tbl = [ { flag_boundwall = true, flag_boundwall_stageside = true } ] },
      { number = 2, name = "off the wall", tbl = [ { vector_type = 1, hit_pattern = 7 } ] } ] })"));
  body_->pos_x = shown.left;
  Chara_CheckWallBound(body_);
  EXPECT_EQ(body_->pos_x, shown.left);
  const int32_t stage_left = -BtlState().BtlCamera.stage_width / 2 * 128;
  body_->pos_x = stage_left;
  Chara_CheckWallBound(body_);
  EXPECT_EQ(body_->pos_x, stage_left + 64);
}

TEST_F(WallBoundTest, NoBounceAwayFromTheWallOrWithoutAWallVector) {
  BtlRect view;
  CBtlCamera_Element::GetBaseViewRangeX(&BtlState().BtlCamera, &view);
  // Moving away from the right wall: nothing.
  body_->pos_x = view.right;
  body_->vec_b.words[0] = -500;
  Chara_CheckWallBound(body_);
  EXPECT_EQ(body_->pos_x, view.right);
  EXPECT_TRUE(body_->next_move.name.empty());
  // A vector without a wall-bound vector asks for the bound move only.
  body_->guard_rec.words[6] = 3;
  body_->vec_b.words[0] = 500;
  Chara_CheckWallBound(body_);
  EXPECT_EQ(body_->next_move.name, "Mv_Bound");
  EXPECT_EQ(body_->pos_x, view.right);
  EXPECT_EQ(body_->hit_stop, 0);
  EXPECT_EQ(body_->capture_rec.words[6], 0);
}

// Knocked into the corner early in its knock-back, a fighter pushes the one
// that hit it away by its own knock-back speed times the step's push rate,
// only while the step's push time lasts, and never past the view's edge.
TEST_F(WallBoundTest, ACornerPushMovesTheAttackerAwayByTheKnockBack) {
  ASSERT_TRUE(table_.ReadText(&vm_, R"(VectorList <- { Tbl = [], SetTbl = [
      { number = 4, name = "pushes back", tbl = [ { vector_type = 1, vector_returntime = 10, vector_returnvalue = 50 } ] } ] })"));
  PLAYER_DATA* attacker = &BtlState().PlayerData[1];
  attacker->exist = 1;
  BtlRect view;
  CBtlCamera_Element::GetViewRangeX(&BtlState().BtlCamera, &view);
  struct Case {
    const char* name;
    int32_t frames_in_bound, attacker_x, pushed;
  };
  const Case cases[] = {
      {"pushed by half the knock-back", 3, 0, 250},
      {"the push time is over", 10, 0, 0},
      {"an attacker outside the view", 3, view.right + 128, 0},
      // 500 to the right would pass the right edge: only up to it.
      {"no farther than the view", 3, view.right - 200, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    body_->guard_rec.words[CHARA_STATUS_REC::kBoundKind] = 2;
    body_->guard_rec.words[6] = 4;
    body_->guard_rec.words[7] = 0;
    body_->guard_rec.words[CHARA_STATUS_REC::kCountNow] = c.frames_in_bound;
    body_->work_word_1 = -500;  // knocked to the left
    body_->last_damage_chara = attacker;
    body_->pos_x = view.left - 1000;
    attacker->pos_x = c.attacker_x;
    attacker->work_word_2 = 0;
    Chara_ClampToScreen(body_, 0);
    EXPECT_EQ(attacker->work_word_2, c.pushed);
  }
  // In the right corner the push goes left, and stops at the left edge.
  body_->work_word_1 = 500;
  body_->pos_x = view.right + 1000;
  attacker->pos_x = view.left + 200;
  attacker->work_word_2 = 0;
  body_->guard_rec.words[CHARA_STATUS_REC::kCountNow] = 3;
  Chara_ClampToScreen(body_, 0);
  EXPECT_EQ(attacker->work_word_2, -100);
  // Unclamped, nobody is pushed.
  body_->guard_rec.words[CHARA_STATUS_REC::kCountNow] = 3;
  attacker->pos_x = 0;
  attacker->work_word_2 = 0;
  body_->pos_x = 0;
  Chara_ClampToScreen(body_, 0);
  EXPECT_EQ(attacker->work_word_2, 0);
  attacker->exist = 0;
}

}  // namespace
