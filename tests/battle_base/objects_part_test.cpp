// The objects' part of the record with no battle above it: a move change
// asks the battle what it needs through the host its part is handed, and
// two parts keep their own pools, lists and serials.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/objects/chara_data.h"
#include "battle/objects/effect_object.h"
#include "battle/objects/move_phase.h"
#include "battle/objects/objects_state.h"
#include "battle/objects/update_list.h"

namespace {

using namespace battle;

// Answers as a battle would and notes what it was asked.
class RecordingObjectsHost final : public BtlObjectsHost {
 public:
  bool ComboRunning(int32_t side) const override {
    asked_combo.push_back(side);
    return false;
  }
  void SettleProration(CHARA_DATA* object) const override { settled.push_back(object); }
  int32_t CharaNo(int32_t side) const override { return side == 0 ? 17 : 23; }
  bool UpdateActive(const CHARA_DATA*) const override { return active; }

  mutable std::vector<int32_t> asked_combo;
  mutable std::vector<CHARA_DATA*> settled;
  bool active = true;
};

struct ObjectsPartFixture {
  ObjectsPartFixture() : part(std::make_unique<BtlObjectsState>()) { part->host = &host; }
  RecordingObjectsHost host;
  std::unique_ptr<BtlObjectsState> part;
};

TEST(ObjectsPartTest, AMoveChangeAsksTheBattleThroughItsHost) {
  ObjectsPartFixture f;
  BtlObjectsScope scope(*f.part);
  PLAYER_DATA& fighter = f.part->PlayerData[1];
  fighter.side = 1;
  // A move that has hit: a move change lists its name only while the
  // side's combo runs, which the battle answers.
  fighter.mv_unique[2] = 1;
  ASSERT_EQ(Chara_ReserveMove(&fighter, "Mv_Test", 1), 1);
  EXPECT_EQ(Chara_CallLastUpdate(&fighter, 1), 1);
  EXPECT_EQ(f.host.asked_combo, std::vector<int32_t>{1});
  EXPECT_EQ(f.host.settled, std::vector<CHARA_DATA*>{&fighter});
  // The move's status the scripts read takes the battle's answers.
  EXPECT_EQ(fighter.mv_status_bf.CharaNo, 23);
  EXPECT_EQ(fighter.mv_status_bf.isUpdate, 1);
  EXPECT_EQ(fighter.move.name, "Mv_Test");
  EXPECT_EQ(Chara_GetMoveSerial(&fighter), 1u);

  f.host.active = false;
  ASSERT_EQ(Chara_ReserveMove(&fighter, "Mv_Next", 1), 1);
  EXPECT_EQ(Chara_CallLastUpdate(&fighter, 1), 1);
  EXPECT_EQ(fighter.mv_status_bf.isUpdate, 0);
  EXPECT_EQ(Chara_GetMoveSerial(&fighter), 2u);
}

TEST(ObjectsPartTest, TwoPartsKeepTheirOwnPoolsListsAndSerials) {
  ObjectsPartFixture a;
  ObjectsPartFixture b;
  PL_EFFECT* in_a = nullptr;
  {
    BtlObjectsScope scope(*a.part);
    in_a = PlEffect_Allocate(*a.part);
    ASSERT_EQ(in_a, &a.part->PlEffect[0]);
    in_a->exist = 1;
    ASSERT_TRUE(UpdateList_AddChara(*a.part, &a.part->PlayerData[0], false));
    ASSERT_EQ(Chara_ReserveMove(&a.part->PlayerData[0], "Mv_Test", 1), 1);
    ASSERT_EQ(Chara_CallLastUpdate(&a.part->PlayerData[0], 1), 1);
  }
  {
    BtlObjectsScope scope(*b.part);
    // The first slot of b's pool is free although a's is taken.
    EXPECT_EQ(PlEffect_Allocate(*b.part), &b.part->PlEffect[0]);
    EXPECT_EQ(b.part->BtlUpdateList.count, 0);
    EXPECT_EQ(b.part->MoveSerialCounter, 0u);
    EXPECT_TRUE(b.host.settled.empty());
  }
  EXPECT_EQ(a.part->BtlUpdateList.count, 1);
  EXPECT_EQ(a.part->MoveSerialCounter, 1u);
  EXPECT_EQ(a.host.settled.size(), 1u);
  // Back in a, its pool still has the first slot taken.
  BtlObjectsScope scope(*a.part);
  EXPECT_EQ(PlEffect_Allocate(*a.part), &a.part->PlEffect[1]);
}

TEST(ObjectsPartTest, ThePoolTheListAndTheMoveCallAreThoseOfThePartHandedIn) {
  // Nothing makes b current: the binary's own part stays current.
  ObjectsPartFixture b;
  const int32_t current_count = BtlObjects().BtlUpdateList.count;
  // b's first slot is taken, the current part's is free.
  b.part->PlEffect[0].exist = 1;
  PL_EFFECT* next = PlEffect_Allocate(*b.part);
  ASSERT_EQ(next, &b.part->PlEffect[1]);
  next->exist = 1;
  EXPECT_EQ(PlEffect_Allocate(*b.part), &b.part->PlEffect[2]);
  PLAYER_DATA& fighter = b.part->PlayerData[0];
  ASSERT_TRUE(UpdateList_AddChara(*b.part, &fighter, false));
  EXPECT_EQ(b.part->BtlUpdateList.count, 1);
  EXPECT_EQ(BtlObjects().BtlUpdateList.count, current_count);
  fighter.mv_unique[2] = 1;
  ASSERT_EQ(Chara_ReserveMove(&fighter, "Mv_Test", 1), 1);
  EXPECT_EQ(Chara_CallLastUpdate(*b.part, &fighter, 1), 1);
  EXPECT_EQ(b.host.asked_combo, std::vector<int32_t>{0});
  EXPECT_EQ(b.part->MoveSerialCounter, 1u);
}

}  // namespace
