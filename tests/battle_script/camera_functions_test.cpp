// The effect table's camera and stage requests driven through the battle VM
// as scripts call them, checked against the battle camera and the stage's
// words they change.
#include <gtest/gtest.h>

#include <string>

#include "battle/objects/battle_camera.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/cutin_blackout.h"
#include "battle/data/stage_list.h"
#include "battle/stage_colours.h"
#include "battle_script/battle_script.h"
#include "script_eval.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace {

// A bare character with fixed answers for its two overrides, so the tests can set position, side
// and facing on it directly and run scripts as it.
struct CameraChara : CHARA_DATA {
  uint8_t GetExist() const override { return 1; }
  int32_t CheckEraseByEvent(battle::BtlObjectsState&, battle::CharaEraseEvent*) override { return 0; }
};

class CameraFunctionsTest : public ::testing::Test {
 protected:
  // The battle state is global, so the camera is reset and its framing points emptied before each
  // test. Positions are in 1/128 pixel with y growing downward: 100 * 128 = 12800 and -20 * 128 =
  // -2560. The offset cases in the position and rect test rely on these two numbers.
  void SetUp() override {
    StartBoundBattleVm();
    CBtlCamera_Element::Reset(&BtlState().BtlCamera);
    BtlState().BtlCamera.points.clear();
    me_.pos_x = 12800;  // 100 pixels right of the centre
    me_.pos_y = -2560;  // 20 pixels up
  }
  // The stack, camera, stage colours and the three stage priority words all outlive the fixture,
  // so they are put back here. Later tests start by expecting an unset colour (-1) and no stage
  // priority.
  void TearDown() override {
    BtlState().BtlStatusStack.Clear();
    CBtlCamera_Element::Reset(&BtlState().BtlCamera);
    BtlBg_ResetColours();
    for (int32_t i = 0; i < 3; ++i) BtlCutIn_SetStagePriorityWord(i, 0);
    BattleScript_Release();
  }
  // Evaluates with me_ as the current character. EvalBattleScript runs without one, and the tests
  // use the pair to show which calls need a character.
  int32_t As(const std::string& expr) { return EvalBattleScriptAs(&me_, expr); }
  CameraChara me_;
};

TEST_F(CameraFunctionsTest, QuakeClearsAndStarts) {
  // The table's time, type and value end up as frames, kind and strength.
  EXPECT_EQ(EvalBattleScript("BMvEff.SetCamera_Quake({ time = 20, type = 1, value = 50 })"), 1)
      << "needs no character";
  EXPECT_EQ(BtlState().BtlCamera.quakes[1].frames, 20);
  EXPECT_EQ(BtlState().BtlCamera.quakes[1].kind, 1);
  EXPECT_EQ(BtlState().BtlCamera.quakes[1].strength, 50);
  // clear 1 with time 0 only clears.
  EXPECT_EQ(As("BMvEff.SetCamera_Quake({ clear = 1 })"), 1);
  // The clear names no type, yet it empties all the slots.
  for (const BtlQuakeSlot& s : BtlState().BtlCamera.quakes) EXPECT_EQ(s.frames, 0);
  // clear with a time: emptied first, then the new one takes slot 1.
  As("BMvEff.SetCamera_Quake({ time = 9, type = 0 })");
  As("BMvEff.SetCamera_Quake({ time = 5, type = 2 })");
  // The slot does not follow the type: this type 2 quake lands in slot 1, where the type 1 quake
  // went earlier. The two quakes started just before give the clear something to remove, so an
  // empty slot 2 shows they are gone.
  As("BMvEff.SetCamera_Quake({ clear = 1, time = 7, type = 2 })");
  EXPECT_EQ(BtlState().BtlCamera.quakes[1].frames, 7);
  EXPECT_EQ(BtlState().BtlCamera.quakes[2].frames, 0);
}

TEST_F(CameraFunctionsTest, FocusRequestFromTheTable) {
  EXPECT_EQ(EvalBattleScript("BMvEff.SetCamera_Focus({ x = 5 })"), 0) << "no current character";
  // Values unlike the ones passed below. The omitted x must come back as 777, while the explicit y
  // of -100 must win over -333.
  BtlState().BtlCamera.display.x = 777;
  BtlState().BtlCamera.display.y = -333;
  // num picks the focus slot. The time array is read in the order in, hold, out, so [10, null, 30,
  // 40] gives 10, 0 and 30.
  EXPECT_EQ(As("BMvEff.SetCamera_Focus({ num = 1, y = -100, type_in = 1, type_out = 2, zoom = 1.5, "
               "time = [10, null, 30, 40] })"),
            1);
  const CBtlFocusCamera_Element& f = BtlState().BtlCamera.focus[1];
  // The call only files the request: the slot is left in its start state and no easing has run
  // yet.
  EXPECT_EQ(f.state, CBtlFocusCamera_Element::kStart);
  EXPECT_EQ(f.x, 777) << "a missing x is the display camera's";
  EXPECT_EQ(f.y, -100);
  EXPECT_EQ(f.in_kind, 1);
  EXPECT_EQ(f.out_kind, 2);
  EXPECT_FLOAT_EQ(f.zoom, 1.5f);
  EXPECT_EQ(f.in_frames, 10);
  EXPECT_EQ(f.hold_frames, 0) << "a null time is 0";
  EXPECT_EQ(f.out_frames, 30);
  EXPECT_EQ(f.object, nullptr);

  // Without num the request goes to slot 0. charapos = 1 stores the character itself in the slot,
  // where the request above left the object null.
  As("BMvEff.SetCamera_Focus({ charapos = 1, time = 5 })");
  const CBtlFocusCamera_Element& g = BtlState().BtlCamera.focus[0];
  EXPECT_EQ(g.object, &me_);
  EXPECT_EQ(g.in_frames + g.hold_frames + g.out_frames, 0) << "a time that is not an array gives 0";

  // Keep: the hold frames, and the counter of a holding slot.
  BtlState().BtlCamera.focus[0].state = CBtlFocusCamera_Element::kHold;
  // 3 differs from the 45 passed next, so the check can tell a rewritten counter from an untouched
  // one.
  BtlState().BtlCamera.focus[0].counter = 3;
  As("BMvEff.SetCamera_FocusKeep(45)");
  EXPECT_EQ(BtlState().BtlCamera.focus[0].hold_frames, 45);
  EXPECT_EQ(BtlState().BtlCamera.focus[0].counter, 45);
  BtlState().BtlCamera.focus[0].state = CBtlFocusCamera_Element::kEaseIn;
  // While easing in, the counter does not belong to the hold, so a keep request must leave it at
  // 3. Overwriting it with 12 would change the length of the ease.
  BtlState().BtlCamera.focus[0].counter = 3;
  As("BMvEff.SetCamera_FocusKeep(12)");
  EXPECT_EQ(BtlState().BtlCamera.focus[0].counter, 3);
}

TEST_F(CameraFunctionsTest, ClippingLocksSnapAndReset) {
  // Clipping is already on here because SetUp resets the camera.
  EXPECT_EQ(EvalBattleScript("BMvEff.GetCamera_Clipping()"), 1);
  EvalBattleScript("BMvEff.SetCamera_Clipping(0)");
  EXPECT_EQ(EvalBattleScript("BMvEff.GetCamera_Clipping()"), 0);
  // The two lock flags are separate bits that combine to 3, and the frame count of -1 is stored as
  // given.
  EvalBattleScript("BMvEff.SetCamera_UpdateFlag(_CamUpdateFlag_NoX | _CamUpdateFlag_NoY, -1)");
  EXPECT_EQ(BtlState().BtlCamera.lock_flags, 3);
  EXPECT_EQ(BtlState().BtlCamera.lock_frames, -1);

  BtlState().BtlCamera.view.x = 4000;
  BtlState().BtlCamera.view.y = -500;
  BtlState().BtlCamera.view.zoom = 0.8f;
  // Copies the view camera's position and zoom into the smoothed camera, so the smoothed one takes
  // the values set by hand above at once.
  EvalBattleScript("BMvEff.ResetViewCamera()");
  EXPECT_EQ(BtlState().BtlCamera.smoothed.x, 4000);
  EXPECT_EQ(BtlState().BtlCamera.smoothed.y, -500);
  EXPECT_FLOAT_EQ(BtlState().BtlCamera.smoothed.zoom, 0.8f);

  // Undoes what the earlier steps left behind: clipping off, both locks set and the smoothed x at
  // 4000.
  EvalBattleScript("BMvEff.ResetCamera()");
  EXPECT_EQ(BtlState().BtlCamera.clipping, 1);
  EXPECT_EQ(BtlState().BtlCamera.lock_flags, 0);
  EXPECT_EQ(BtlState().BtlCamera.smoothed.x, 0);
}

TEST_F(CameraFunctionsTest, UpdateCameraFramesTheLiveFightersUnlessHeld) {
  // No fighters on the update list: the framing keeps its points empty and
  // the matrices are rebuilt.
  BtlState().BtlCamera.points.push_back({1, 2});
  BtlState().BtlHoldWords.pause_state = 1;
  EvalBattleScript("BMvEff.UpdateCamera()");
  EXPECT_EQ(BtlState().BtlCamera.points.size(), 1u) << "paused: nothing";
  BtlState().BtlHoldWords.pause_state = 0;
  EvalBattleScript("BMvEff.UpdateCamera()");
  EXPECT_TRUE(BtlState().BtlCamera.points.empty());
}

TEST_F(CameraFunctionsTest, CameraShift) {
  // me_ faces the default way here and no flags are given, so both values are stored unchanged.
  As("BMvEff.CameraShift_Set({ x = 300, y = -40 })");
  EXPECT_EQ(me_.cam_shift_x, 300);
  EXPECT_EQ(me_.cam_shift_y, -40);
  me_.muki = 1;
  // Flag 4 makes the shift relative to the facing, so with muki at 1 the x of 300 is stored as
  // -300.
  As("BMvEff.CameraShift_Set({ x = 300, flags = 4 })");
  EXPECT_EQ(me_.cam_shift_x, -300) << "mirrored for a character facing left";
  EXPECT_EQ(me_.cam_shift_y, -40) << "a missing y keeps the shift";
  // The kept x must not be mirrored a second time, which would turn -300 back into 300.
  As("BMvEff.CameraShift_Set({ flags = 4 })");
  EXPECT_EQ(me_.cam_shift_x, -300) << "a missing x keeps it too";
  As("BMvEff.CameraShift_Clear()");
  EXPECT_EQ(me_.cam_shift_x, 0);
  EXPECT_EQ(me_.cam_shift_y, 0);
}

TEST_F(CameraFunctionsTest, PositionAndRectWithTheResultFlags) {
  // Each camera gets its own x, so the number returned tells which of them was read: 1280
  // smoothed, 2560 view, 3840 display.
  BtlState().BtlCamera.smoothed.x = 1280;
  BtlState().BtlCamera.smoothed.y = 0;
  BtlState().BtlCamera.view.x = 2560;
  BtlState().BtlCamera.display.x = 3840;
  BtlState().BtlCamera.display.y = -1280;
  struct Case {
    const char* expr;
    int32_t x, y;
  };
  // The expected value sits in the x column whichever field the expression picks, so the rows
  // ending in .y use it too. _GetPos_Offset subtracts the character's position: 3840 - 12800 =
  // -8960 for x and -1280 + 2560 = 1280 for y.
  const Case cases[] = {
      {"GetCameraPosition({}).x", 1280, 0},                                      // the true camera
      {"GetCameraPosition({ flags = _GetPos_ViewCamera | _GetPos_DispCamera }).x", 2560, 0},  // 2 first
      {"GetCameraPosition({ flags = _GetPos_DispCamera, x = 100 }).x", 3940, 0},
      {"GetCameraPosition({ flags = _GetPos_DispCamera }).y", -1280, 0},
      {"GetCameraPosition({ flags = _GetPos_DispCamera | _GetPos_Offset }).x", 3840 - 12800, 0},
      {"GetCameraPosition({ flags = _GetPos_DispCamera | _GetPos_Offset }).y", -1280 + 2560, 0},
      // Relative, in pixels: (3840 - 12800) >> 7 = -70.
      {"GetCameraPosition({ flags = _GetPos_DispCamera | _GetPos_ToolOffset }).x", -70, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(As(std::string("BMvEff.") + c.expr), c.x) << c.expr;
  me_.muki = 1;
  EXPECT_EQ(As("BMvEff.GetCameraPosition({ flags = _GetPos_DispCamera | _GetPos_ToolOffset }).x"), 70)
      << "negated for a character facing left";
  EXPECT_EQ(As("BMvEff.GetCameraPosition({ flags = _GetPos_DispCamera | _GetPos_NoMuki }).x"), 3840)
      << "no mirror without the offset";
  me_.muki = 0;

  // The true camera at zoom 1: 640 pixels either side, 80 below.
  EXPECT_EQ(As("BMvEff.GetCameraRect({}).sx"), 1280 - 81920);
  EXPECT_EQ(As("BMvEff.GetCameraRect({}).ex"), 1280 + 81920);
  EXPECT_EQ(As("BMvEff.GetCameraRect({}).ey"), 10240);
  EXPECT_EQ(As("BMvEff.GetCameraRect({ flags = _GetPos_TypeWall }).ey"), 0) << "clamped to the ground";
  // Far enough left to cross the wall: -150000 - 81920 = -231920, past the stage edge at -(2560 /
  // 2) * 128 = -163840, so sx stops at the edge.
  BtlState().BtlCamera.smoothed.x = -150000;
  EXPECT_EQ(As("BMvEff.GetCameraRect({ flags = _GetPos_TypeWall }).sx"), -(2560 / 2) * 128);
  // No wall flag here, so ey is not clamped. It is measured from the character 20 pixels up:
  // (10240 + 2560) >> 7 = 100 pixels.
  EXPECT_EQ(As("BMvEff.GetCameraRect({ flags = _GetPos_ToolOffset }).ey"), (10240 + 2560) >> 7);
  EXPECT_EQ(EvalBattleScript("BMvEff.GetCameraRect({}).ex"), 0) << "no character: zeros";
  EXPECT_EQ(EvalBattleScript("BMvEff.GetCameraPosition({ flags = 4 }).x"), 0);
}

TEST_F(CameraFunctionsTest, StageColoursPriorityAndNumber) {
  BtlBg_SetSelected(7);
  EXPECT_EQ(EvalBattleScript("BMvEff.BG_GetNum()"), 7);
  EvalBattleScript("BMvEff.SetBgColor({ color = 0x336699 })");
  // The call without a character must leave the colour at -1, the value it has when none is set.
  EXPECT_EQ(BtlBg_GetBgColor(), -1) << "needs a current character";
  As("BMvEff.SetBgColor({ color = 0x336699 })");
  EXPECT_EQ(BtlBg_GetBgColor(), 0x336699);
  As("BMvEff.SetBgSpeculer({ color = 0xFF8000 })");
  EXPECT_EQ(BtlBg_GetBgSpecular(), 0xFF8000);

  EXPECT_FALSE(BtlCutIn_HasStagePriority());
  // Without a type the word is picked by the current character's side, so side 1 writes word 1.
  me_.side = 1;
  As("BMvEff.SetBgPrioEx({ val = 5 })");
  EXPECT_EQ(BtlState().BtlCutIn.stage_prio[1], 5);
  EXPECT_TRUE(BtlCutIn_HasStagePriority());
  // type = 1 writes word 2, which belongs to neither side, so this call works without a character.
  EvalBattleScript("BMvEff.SetBgPrioEx({ val = 9, type = 1 })");
  EXPECT_EQ(BtlState().BtlCutIn.stage_prio[2], 9);
  EvalBattleScript("BMvEff.SetBgPrioEx({ val = 4 })");
  EXPECT_EQ(BtlState().BtlCutIn.stage_prio[0], 0) << "a side's word needs a character";
}

}  // namespace
