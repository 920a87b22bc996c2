// The menu that follows a matchmaking set a player left: its items, the
// training item offered only for fighters that can be played offline, the
// local side's pad alone answering, and the request it leaves for the
// network menu; then the win demo's phase that shows it.
#include "menus/vs_net_exit_menu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/battle_words.h"
#include "battle/data/chara_table.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "input/pad_input.h"
#include "menus/framework_scenes.h"
#include "menus/win_demo_scene.h"
#include "online/online_state.h"
#include "save/sys_save_data.h"
#include "scene/credit_service.h"
#include "scene/scene_control.h"
#include "scene/system_strings.h"
#include "menus_null_hosts.h"

using namespace menus;

namespace {

// The decide button of a scripted pad.
constexpr uint32_t kDecide = 1u << input::kPadFaceA;

class VsNetExitMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input::ResetPadInputState();
    input::SetButtonRole(1);
    input::SetPlayerPad(0, 0);
    input::SetPlayerPad(1, 1);
    ResetNetExitRecords();
    save::sysdata::Reset();
    scene::LoadSystemStringTableFromText(
        "[STRINGTABLE]\r\nVS_EXIT_RETURN=Wait\r\nVS_EXIT_REPLAY=Replays\r\nVS_EXIT_TRAINING=Training\r\n"
        "VS_EXIT_END_RANKED_MATCH=End ranked\r\nVS_EXIT_END_CASUAL_MATCH=End casual\r\n");
    saved_table_ = battle::BtlCharaTable().entries;
    // Fighter 0 needs no unlock; fighter 1 is unlocked by slot 2.
    std::vector<battle::CBtlCharaTableEntry> entries(2);
    for (int32_t i = 0; i < 2; ++i) {
      entries[i].in_use = entries[i].valid = entries[i].alive = 1;
      entries[i].chara_no = i;
      entries[i].hide = i == 1 ? 2 : -1;
    }
    battle::BtlCharaTable().entries = entries;
  }
  void TearDown() override {
    battle::BtlCharaTable().entries = saved_table_;
    scene::SystemStringTable_FreeAll();
    input::SetPlayerPad(0, -1);
    input::SetPlayerPad(1, -1);
    input::ClearScriptedPads();
    input::ResetPadInputState();
    ResetNetExitRecords();
    online::ResetNetOnlineState();
    save::sysdata::Reset();
  }
  // One frame: pad `pad` pushes its direction and buttons, the other rests.
  static void Push(int32_t pad, uint8_t dir, uint32_t buttons) {
    input::SetScriptedPad(0, 5, 0);
    input::SetScriptedPad(1, 5, 0);
    input::UpdatePadInputsStep(1);
    if (pad >= 0) {
      input::SetScriptedPad(pad, dir, buttons);
      input::UpdatePadInputsStep(1);
    }
  }
  static void Step(CVsNetExitMenu& m, int32_t pad = -1, uint8_t dir = 5, uint32_t buttons = 0) {
    Push(pad, dir, buttons);
    m.Step();
  }
  static void OpenFor(CVsNetExitMenu& m, bool ranked, int32_t side) {
    m.BuildItems(ranked);
    m.Start(side);
    for (int i = 0; i < 9; ++i) Step(m);
    ASSERT_EQ(m.state, CVsNetExitMenu::kSelecting);
  }
  static void HandOver(int32_t a, int32_t b) {
    NetTrainingHandOver& t = NetExitTraining();
    t.valid = 1;
    t.chara[0] = a;
    t.chara[1] = b;
  }
  std::vector<battle::CBtlCharaTableEntry> saved_table_;
};

TEST_F(VsNetExitMenuTest, TheLastItemNamesTheRankedOrTheCasualMatches) {
  for (bool ranked : {true, false}) {
    CVsNetExitMenu m;
    m.BuildItems(ranked);
    ASSERT_EQ(m.items.Count(), 4);
    EXPECT_STREQ(m.items.At(0)->GetText(), "Wait");
    EXPECT_STREQ(m.items.At(2)->GetText(), "Training");
    EXPECT_STREQ(m.items.At(3)->GetText(), ranked ? "End ranked" : "End casual");
    EXPECT_EQ(m.items.At(3)->GetId(), kNetExitItemEnd);
  }
}

TEST_F(VsNetExitMenuTest, TrainingIsOfferedOnlyForFightersPlayableOffline) {
  struct Case {
    const char* name;
    int32_t a, b;
    bool unlocked, valid, want;
  };
  const Case cases[] = {
      {"both free", 0, 0, false, true, true},
      {"a locked fighter", 0, 1, false, true, false},
      {"unlocked since", 1, 0, true, true, true},
      {"not in the table", 0, 7, true, true, false},
      {"no hand-over", 0, 0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetNetExitRecords();
    if (c.valid) HandOver(c.a, c.b);
    *save::sysdata::UnlockFlag(2) = c.unlocked ? 1 : 0;
    CVsNetExitMenu m;
    m.BuildItems(true);
    EXPECT_EQ(m.IsItemEnabled(kNetExitItemTraining), c.want);
    for (int32_t item : {kNetExitItemReturn, kNetExitItemReplay, kNetExitItemEnd}) EXPECT_TRUE(m.IsItemEnabled(item));
  }
}

TEST_F(VsNetExitMenuTest, TheLocalPadChoosesAndTheRequestWaitsForTheNetworkMenu) {
  HandOver(0, 1);  // fighter 1 locked: training cannot be chosen
  CVsNetExitMenu m;
  OpenFor(m, false, 1);
  Step(m, 0, 2, 0);  // the other side's pad moves nothing
  EXPECT_EQ(m.cursor_index, 0);
  Step(m, 1, 8, 0);  // up wraps to the last item
  EXPECT_EQ(m.cursor_index, 3);
  Step(m, 1, 8, 0);
  EXPECT_EQ(m.cursor_index, 2);
  Step(m, 1, 5, kDecide);  // training refused
  EXPECT_EQ(m.state, CVsNetExitMenu::kSelecting);
  Step(m, 1, 2, 0);
  Step(m, 1, 5, kDecide);
  EXPECT_EQ(m.state, CVsNetExitMenu::kFadingOut);
  EXPECT_EQ(NetExitReturn().pending, 0);
  int frames = 0;
  while (m.state != CVsNetExitMenu::kDone && frames < 20) {
    Step(m);
    ++frames;
  }
  EXPECT_EQ(frames, 9);  // 255 down by 31 a frame
  EXPECT_EQ(NetExitReturn().pending, 1);
  EXPECT_EQ(NetExitReturn().kind, kNetExitItemEnd);
  EXPECT_EQ(NetExitReturn().word_a, -1);
  EXPECT_EQ(NetExitReturn().word_b, 0);
  EXPECT_EQ(NetExitReturn().ranked, 0);
}

// The win demo's phase 50: the match's fighters handed over (the local
// side first), the menu answered, then the scene leaves as for "leave".
TEST_F(VsNetExitMenuTest, TheWinDemoShowsTheMenuAndLeavesOnceItIsAnswered) {
  scene::ResetSceneGlobals();
  ResetFrameworkSceneState();
  ResetWinDemoScene();
  scene::ResetAppCreditState();
  battle::BtlResult_Get() = battle::BtlResultRecord{};
  battle::BtlState().BtlPcInfo[0].chara_no = 1;
  battle::BtlState().BtlPcInfo[1].chara_no = 0;
  online::NetOnlineFlag = 1;
  online::NetOnlineMode = 1;
  online::NetOnlineSubMode = battle::kNetMatchRanked;
  online::NetLocalSide = 1;
  core::g_BtlSetting.SetMode(1, 8);
  battle::BtlResult_Get().winner = -1;
  battle::BtlResult_Get().result_code = battle::kResultNoDecision;
  scene::g_SceneControl.scene_no = 12;
  core::SceneEntryCode = 1;
  auto frame = [](int32_t pad, uint32_t buttons) {
    Push(pad, 5, buttons);
    scene::ApplySceneChange(WinDemoScene_Run(menus_test::NullWinDemo()));
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  };
  for (int f = 0; f < 5000 && WinDemoScene().phase != kWinDemoPhaseEndMenu; ++f) frame(-1, 0);
  ASSERT_EQ(WinDemoScene().phase, kWinDemoPhaseEndMenu);
  // The end menu's leave, as its flow answers it.
  WinDemoScene().phase = kWinDemoPhaseNetExit;
  WinDemoScene().entered = 1;
  frame(-1, 0);
  ASSERT_NE(WinDemoScene_NetExitMenu(), nullptr);
  EXPECT_EQ(NetExitTraining().chara[0], 0);  // the local side's fighter first
  EXPECT_EQ(NetExitTraining().chara[1], 1);
  EXPECT_STREQ(WinDemoScene_NetExitMenu()->items.At(3)->GetText(), "End ranked");
  for (int f = 0; f < 10; ++f) frame(0, kDecide);  // side 0's pad is not the local one
  EXPECT_EQ(WinDemoScene_NetExitMenu()->state, CVsNetExitMenu::kSelecting);
  frame(1, kDecide);
  for (int f = 0; f < 60 && scene::g_SceneControl.scene_no == 12; ++f) frame(-1, 0);
  EXPECT_EQ(NetExitReturn().kind, kNetExitItemReturn);
  EXPECT_EQ(NetExitReturn().ranked, 1);
  EXPECT_EQ(WinDemoScene().exit_code, kWinDemoExitTitle);
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kMainMenu);
  EXPECT_EQ(WinDemoScene_NetExitMenu(), nullptr);
  ResetWinDemoScene();
  ResetFrameworkSceneState();
  core::g_BtlSetting.SetMode(0, 0);
  scene::ResetSceneGlobals();
}

}  // namespace
