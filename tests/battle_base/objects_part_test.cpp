// The objects' part of the record with no battle above it: a move change
// asks the battle what it needs through the host its part is handed, and
// two parts keep their own pools, lists and serials.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/objects/effect_object.h"
#include "battle/objects/move_phase.h"
#include "battle/objects/script_call.h"
#include "battle/objects/objects_state.h"
#include "records_part.h"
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
  PLAYER_DATA& fighter = f.part->PlayerData[1];
  fighter.side = 1;
  // A move that has hit: a move change lists its name only while the
  // side's combo runs, which the battle answers.
  fighter.mv_unique[2] = 1;
  ASSERT_EQ(Chara_ReserveMove(&fighter, "Mv_Test", 1), 1);
  EXPECT_EQ(Chara_CallLastUpdate(*f.part, &fighter, 1), 1);
  EXPECT_EQ(f.host.asked_combo, std::vector<int32_t>{1});
  EXPECT_EQ(f.host.settled, std::vector<CHARA_DATA*>{&fighter});
  // The move's status the scripts read takes the battle's answers.
  EXPECT_EQ(fighter.mv_status_bf.CharaNo, 23);
  EXPECT_EQ(fighter.mv_status_bf.isUpdate, 1);
  EXPECT_EQ(fighter.move.name, "Mv_Test");
  EXPECT_EQ(Chara_GetMoveSerial(&fighter), 1u);

  f.host.active = false;
  ASSERT_EQ(Chara_ReserveMove(&fighter, "Mv_Next", 1), 1);
  EXPECT_EQ(Chara_CallLastUpdate(*f.part, &fighter, 1), 1);
  EXPECT_EQ(fighter.mv_status_bf.isUpdate, 0);
  EXPECT_EQ(Chara_GetMoveSerial(&fighter), 2u);
}

TEST(ObjectsPartTest, TwoPartsKeepTheirOwnPoolsListsAndSerials) {
  ObjectsPartFixture a;
  ObjectsPartFixture b;
  PL_EFFECT* in_a = nullptr;
  {
    in_a = PlEffect_Allocate(*a.part);
    ASSERT_EQ(in_a, &a.part->PlEffect[0]);
    in_a->exist = 1;
    ASSERT_TRUE(UpdateList_AddChara(*a.part, &a.part->PlayerData[0], false));
    ASSERT_EQ(Chara_ReserveMove(&a.part->PlayerData[0], "Mv_Test", 1), 1);
    ASSERT_EQ(Chara_CallLastUpdate(*a.part, &a.part->PlayerData[0], 1), 1);
  }
  {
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
  EXPECT_EQ(PlEffect_Allocate(*a.part), &a.part->PlEffect[1]);
}

TEST(ObjectsPartTest, ThePoolTheListAndTheMoveCallAreThoseOfThePartHandedIn) {
  // b beside the binary's long-lived part.
  ObjectsPartFixture b;
  const int32_t current_count = BinaryPart().BtlUpdateList.count;
  // b's first slot is taken, the binary part's is free.
  b.part->PlEffect[0].exist = 1;
  PL_EFFECT* next = PlEffect_Allocate(*b.part);
  ASSERT_EQ(next, &b.part->PlEffect[1]);
  next->exist = 1;
  EXPECT_EQ(PlEffect_Allocate(*b.part), &b.part->PlEffect[2]);
  PLAYER_DATA& fighter = b.part->PlayerData[0];
  ASSERT_TRUE(UpdateList_AddChara(*b.part, &fighter, false));
  EXPECT_EQ(b.part->BtlUpdateList.count, 1);
  EXPECT_EQ(BinaryPart().BtlUpdateList.count, current_count);
  fighter.mv_unique[2] = 1;
  ASSERT_EQ(Chara_ReserveMove(&fighter, "Mv_Test", 1), 1);
  EXPECT_EQ(Chara_CallLastUpdate(*b.part, &fighter, 1), 1);
  EXPECT_EQ(b.host.asked_combo, std::vector<int32_t>{0});
  EXPECT_EQ(b.part->MoveSerialCounter, 1u);
}

// What a step of one battle's objects counts, frees and keeps is counted,
// freed and kept in the part it is handed, never in another battle's.
TEST(ObjectsPartTest, SerialsPoolMarksAndScriptBudgetsAreThoseOfThePartHandedIn) {
  ObjectsPartFixture a;
  ObjectsPartFixture b;
  const uint32_t binary_serial = BinaryPart().PatternSerial;
  Chara_EnterPattern(*b.part, &b.part->PlayerData[0]);
  Chara_EnterPattern(*b.part, &b.part->PlayerData[0]);
  EXPECT_EQ(b.part->PatternSerial, 2u);
  EXPECT_EQ(b.part->PlayerData[0].anim.stamp, 2);
  EXPECT_EQ(a.part->PatternSerial, 0u);
  EXPECT_EQ(BinaryPart().PatternSerial, binary_serial);

  // A full pool in both; the slot freed in b clears only b's mark, and its
  // list loses the link while a's keeps its own.
  a.part->PlEffectPoolFull = b.part->PlEffectPoolFull = true;
  PL_EFFECT& in_b = b.part->PlEffect[3];
  in_b.exist = 1;
  b.part->EffectList.links[0] = &in_b;
  b.part->EffectList.count = 1;
  a.part->EffectList.links[0] = &a.part->PlEffect[3];
  a.part->EffectList.count = 1;
  in_b.Reset(*b.part, kEffectResetKind);
  EXPECT_EQ(in_b.exist, 0);
  EXPECT_FALSE(b.part->PlEffectPoolFull);
  EXPECT_TRUE(a.part->PlEffectPoolFull);
  EXPECT_EQ(b.part->EffectList.links[0], nullptr);
  EXPECT_EQ(a.part->EffectList.links[0], &a.part->PlEffect[3]);

  // A script budget is kept in the part it is counted in.
  squirrel::HSQUIRRELVM vm = squirrel::sq_open(1024);
  {
    ScriptBudgetScope budget(*b.part, vm);
    EXPECT_EQ(b.part->budgeted_vms, std::vector<squirrel::HSQUIRRELVM>{vm});
    EXPECT_TRUE(a.part->budgeted_vms.empty());
    ScriptBudgetScope nested(*b.part, vm);
    EXPECT_EQ(b.part->budgeted_vms.size(), 1u);
  }
  EXPECT_TRUE(b.part->budgeted_vms.empty());
  squirrel::sq_close(vm);
}

}  // namespace
