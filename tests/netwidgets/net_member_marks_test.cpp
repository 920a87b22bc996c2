// The win and lose marks over a room's player slots, built from the demo
// set's part data: nothing before the part data is loaded, 80 frames of
// play and then held (a finished win mark still runs its animation, a
// lose mark does not), a set per slot, and each built set holding one
// animation however often it is built. The picture shows both marks held
// on their last cell over the slots, the left slot tagged "Ready", the
// two members' name plates (Aki on the left, Bruno on the right), and
// must match its reference beside this test (quarter size). After a meant
// change, rewrite it and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/netwidgets/netwidgets_tests --gtest_filter='MemberMarks*'
#include "netwidgets/net_member_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "netwidgets/net_slot_tags.h"
#include "netwidgets/net_widget_set.h"
#include "support/gfx_fixture.h"
#include "support/net_menu_fakes.h"
#include "support/reference_image.h"

namespace netwidgets {
namespace {

class MemberMarks : public gfx::GfxDeviceTest {
 protected:
  void SetUp() override {
    gfx::GfxDeviceTest::SetUp();
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  }
  void TearDown() override {
    set_.resources.ResetAll();
    gfx::GfxDeviceTest::TearDown();
  }
  void LoadParts() {
    set_.resources.StepList() = {15};
    set_.resources.LoadInCaller(false, false);
  }
  NetMemberMarkSets& sets() { return set_.resources.MemberMarks(); }

  gfx::DemoDataRoot demo_;
  net_menu_fakes::NoMusic music_;
  PlainNetMenuResourceHost host_;
  GfxPictureSource pictures_;
  NetworkWidgetSet set_{music_, host_, pictures_};
};

TEST_F(MemberMarks, NothingBeforeThePartDataThenPlayedAndHeld) {
  RoomMemberMark early(sets());
  early.Set(1, 0, kMarkSlotX[0]);
  EXPECT_EQ(early.win.state, MemberRowMark::kIdle) << "started before the sets are built";
  EXPECT_FALSE(early.Update());

  LoadParts();
  ASSERT_TRUE(sets().Loaded(true));
  ASSERT_TRUE(sets().Loaded(false));
  sets().Build(&set_.resources.PatternSet(1).Data());  // again: the earlier animations go first
  for (bool win : {true, false})
    for (int32_t slot : {0, 1}) EXPECT_EQ(sets().Set(win, slot).Count(), 1u) << win << slot;

  RoomMemberMark left(sets()), right(sets());
  left.Set(1, 0, kMarkSlotX[0]);
  right.Set(2, 1, kMarkSlotX[1]);
  EXPECT_EQ(left.win.life, kMarkLife);
  EXPECT_EQ(left.win.y, kMarkY);
  EXPECT_EQ(left.win.layer, kMarkLayer);
  // One set a slot: both play at once, each where its slot is.
  EXPECT_EQ(sets().Set(true, 0).FindByName("Main")->position_x, kMarkSlotX[0]);
  EXPECT_EQ(sets().Set(false, 1).FindByName("Main")->position_x, kMarkSlotX[1]);
  for (int i = 0; i < kMarkLife - 1; ++i) {
    EXPECT_TRUE(left.Update());
    EXPECT_TRUE(right.Update());
  }
  EXPECT_EQ(left.win.state, MemberRowMark::kPlaying) << "one frame of life left";
  EXPECT_TRUE(left.Update());
  EXPECT_TRUE(right.Update());
  EXPECT_EQ(left.win.state, MemberRowMark::kFinished);
  EXPECT_EQ(right.lose.state, MemberRowMark::kFinished);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(left.Update());
    EXPECT_FALSE(right.Update());
  }
  EXPECT_EQ(left.win.life, -5) << "the finished win mark still runs";
  EXPECT_EQ(right.lose.life, 0) << "the finished lose mark is frozen";

  // Other kinds leave a cleared record.
  for (int32_t kind : {0, 3}) {
    RoomMemberMark none(sets());
    none.Set(kind, 0, kMarkSlotX[0]);
    EXPECT_EQ(none.win.state, MemberRowMark::kIdle) << kind;
    EXPECT_EQ(none.lose.state, MemberRowMark::kIdle) << kind;
    EXPECT_FALSE(none.Update()) << kind;
  }

  // Hiding a slot's mark hides its animation; an unload ends them all.
  left.Hide(1, 0);
  EXPECT_EQ(sets().Set(true, 0).FindByName("Main")->GetView(), 0);
  set_.resources.Unload(1, false);
  EXPECT_FALSE(sets().Loaded(true));
  EXPECT_FALSE(left.Update());
}

TEST_F(MemberMarks, BothMarksHeldAndATagOverTheSlots) {
  ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_30.fnt", 0, 0, 0), 1);
  set_.resources.StepList() = {1, 2, 3, 15, 20};
  set_.resources.LoadInCaller(false, false);
  RoomSlotTagEntries tags;
  tags.slots[0].kind = 1;
  CMoverPair tag;
  tag.Start();
  struct PlateNames final : NetPersonaNames {
    std::string PersonaName(uint64_t id) override { return id == 101 ? "Aki" : "Bruno"; }
  } persona;
  NetNameDrawer names(set_.text, set_.sheets, persona);
  SlotNamePlate plates[2];
  SlotPlateMember members[2];
  for (int32_t side : {0, 1}) {
    plates[side].Open(side);
    members[side].valid = true;
    members[side].userId = 101 + static_cast<uint64_t>(side);
  }
  RoomMemberMark left(sets()), right(sets());
  left.Set(1, 0, kMarkSlotX[0]);
  right.Set(2, 1, kMarkSlotX[1]);
  for (int i = 0; i < kMarkLife + 10; ++i) {
    left.Update();
    right.Update();
    tag.StepSlide(0, tags);
    for (int32_t side : {0, 1}) plates[side].Update(members[side]);
  }
  ASSERT_EQ(plates[1].GetState(), SlotNamePlate::kShown);
  ASSERT_EQ(tag.GetState(), CMoverPair::kShown);
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF304060u, 0xFF304060u, 0xFF506070u, 0xFF506070u, 0, 0);
  left.Draw();
  right.Draw();
  tag.Draw(set_.text, set_.textCells, tags, 300);
  for (int32_t side : {0, 1}) plates[side].Draw(names, kMarkSlotX[side], 2 + side, 1);
  const std::vector<uint32_t> screen = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                      std::string(GAME_SOURCE_DIR) + "/tests/netwidgets/data/net_room_slots.png"),
            0);
  gfx::UnloadAllBMFonts();
}

}  // namespace
}  // namespace netwidgets
