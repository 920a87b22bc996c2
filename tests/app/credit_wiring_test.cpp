// What the credit service is connected to in the running game: a leaving
// side gives up its pad, stops its play time and has its battle information
// reset, a modal screen's input level holds the service's pad reads back,
// and the status lines go into the notice layer.
#include <gtest/gtest.h>

#include <initializer_list>

#include "app/text_services.h"
#include "battle/battle_setup.h"
#include "core/perf_timer.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "save/sys_save_data.h"
#include "scene/credit_service.h"
#include "scene/point_gain_notice.h"
#include "scene/scene_dlg.h"
#include "battle/battle_state.h"

using namespace input;
using namespace core;
using namespace scene;

// The shell under test.
using namespace app;

namespace {

class CreditWiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_info_[0] = battle::BtlState().BtlPcInfo[0];
    saved_info_[1] = battle::BtlState().BtlPcInfo[1];
    ResetPadInputState();
    ResetAppCreditState();
    ResetPlayTimeTimers();
    PlayTimeRecord() = PlayTimeFields{};
    ClearInputLocks();
    InstallCreditServices();
  }
  void TearDown() override {
    GetCreditServiceHooks() = CreditServiceHooks{};
    ResetAppCreditState();
    ResetPlayTimeTimers();
    PlayTimeRecord() = PlayTimeFields{};
    ClearInputLocks();
    for (int side = 0; side < 2; ++side) {
      SetPlayerPad(side, side);
      SetPlayerPadFlag(side, 0);
      battle::BtlState().BtlPcInfo[side] = saved_info_[side];
    }
    ResetPadInputState();
  }
  battle::CBtlPcInfo saved_info_[2];
  // One frame in which the given pads have start freshly pushed.
  static void PushStart(std::initializer_list<int> pads) {
    for (int pad = 0; pad < 2; ++pad) SetScriptedPad(pad, 5, 0);
    UpdatePadInputsStep(1);
    for (int pad : pads) SetScriptedPad(pad, 5, 1u << kPadStart);
    UpdatePadInputsStep(1);
  }
};

TEST_F(CreditWiringTest, ALeavingSideGivesUpItsPadAndCountsItsPlay) {
  SetPlayerPad(1, 3);
  SetPlayerPadFlag(1, 1);
  SetPlayerPad(0, 2);
  SetPlayerPadFlag(0, 1);
  StartPlayTimeCount(1);
  ASSERT_TRUE(PlayTimeStopwatchRunning(1));

  CAppCredit& credit = GetAppCredit();
  credit.LeavePlayer(1, 0);
  credit.players[1].countdown_remaining = 1;
  credit.Update();

  EXPECT_EQ(credit.players[1].state, 0);
  EXPECT_EQ(GetPlayerPad(1), -1);
  EXPECT_EQ(GetPlayerPadFlag(1), 0);
  EXPECT_FALSE(PlayTimeStopwatchRunning(1));
  EXPECT_EQ(PlayTimeRecord().play_count, 1);
  // The other side keeps its pad.
  EXPECT_EQ(GetPlayerPad(0), 2);
  EXPECT_EQ(GetPlayerPadFlag(0), 1);
}

TEST_F(CreditWiringTest, AModalInputLevelLocksThePads) {
  CAppCredit& credit = GetAppCredit();
  auto locked = [&] {
    PushStart({0});
    credit.Update();
    return credit.players[0].start_pushed == 0;
  };
  EXPECT_FALSE(locked());
  ASSERT_TRUE(PushInputLock(1));
  EXPECT_TRUE(locked());
  ASSERT_TRUE(PopInputLock(1));
  EXPECT_FALSE(locked());
}

TEST_F(CreditWiringTest, EveryPadCallIsConnected) {
  const CreditServiceHooks& hooks = GetCreditServiceHooks();
  EXPECT_TRUE(static_cast<bool>(hooks.NameEntry_UpdatePlayer));
  EXPECT_TRUE(static_cast<bool>(hooks.NameEntry_IsRunning));
  EXPECT_TRUE(static_cast<bool>(hooks.NameEntry_DrawForPlayer));
  EXPECT_TRUE(static_cast<bool>(hooks.ResetBattleInfo));
  // No pad is pushed in a test process.
  CAppCredit& credit = GetAppCredit();
  credit.Update();
  EXPECT_FALSE(credit.IsStartPushed());
  credit.StartPlayerMessage(1);
  credit.players[1].countdown_remaining = 400;
  credit.Update();
  EXPECT_EQ(credit.players[1].countdown_remaining, 399) << "decide not pushed";
}

TEST_F(CreditWiringTest, ALeavingSideHasItsBattleInformationReset) {
  battle::CBtlPcInfo& leaving = battle::BtlState().BtlPcInfo[1];
  leaving.chara_no = 7;
  leaving.win_count = 3;
  leaving.bonus_score = 1200;
  battle::BtlState().BtlPcInfo[0].chara_no = 4;
  CAppCredit& credit = GetAppCredit();
  credit.LeavePlayer(1, 0);
  credit.Update();
  EXPECT_EQ(leaving.chara_no, 7) << "not before the side has gone";
  credit.players[1].countdown_remaining = 1;
  credit.Update();
  ASSERT_EQ(credit.players[1].state, 0);
  EXPECT_EQ(leaving.chara_no, -1);
  EXPECT_EQ(leaving.win_count, 0);
  EXPECT_EQ(leaving.bonus_score, 0);
  // The other side keeps its own.
  EXPECT_EQ(battle::BtlState().BtlPcInfo[0].chara_no, 4);
}

// The profile calls reach the save data; no profile is kept yet, so a side
// that finishes saves nothing and still gives up its pad.
TEST_F(CreditWiringTest, TheProfileCallsReachTheSaveData) {
  const CreditServiceHooks& hooks = GetCreditServiceHooks();
  ASSERT_TRUE(static_cast<bool>(hooks.UsesPlayerResults));
  ASSERT_TRUE(static_cast<bool>(hooks.SavePlayerResult));
  EXPECT_FALSE(hooks.UsesPlayerResults());
  SetPlayerPad(0, 2);
  CAppCredit& credit = GetAppCredit();
  credit.StartLongCountdown(0);
  EXPECT_EQ(credit.players[0].state, 3);
  credit.players[0].Finish();
  EXPECT_EQ(GetPlayerPad(0), -1);
}

// With no letter grid yet a side sent to name entry leaves at once instead
// of sitting in name entry for ever.
TEST_F(CreditWiringTest, ASideInNameEntryLeavesWhenNoEntryRuns) {
  CAppCredit& credit = GetAppCredit();
  credit.players[0].state = 4;
  credit.Update();
  EXPECT_EQ(credit.players[0].state, 5);
}

TEST(PointGainWiring, TheNoticeShowsAndClearsTheSavedPlayPoints) {
  InstallPointGainTotal();
  save::sysdata::Get().play_point_bonus_total = 1500;
  ShowPointGainDialog();
  EXPECT_STREQ(GetPointGainMessage(), "Gained 1,500.");
  EXPECT_EQ(save::sysdata::Get().play_point_bonus_total, 0u);
  GetPointGainDialog().Close(true);
  GetPointGainDialog().Reset();
  PointGain_SetTotalAccess(nullptr);
}

TEST_F(CreditWiringTest, StatusLinesDrawIntoTheNoticeLayer) {
  CAppCredit& credit = GetAppCredit();
  credit.status_list = gfx::GetDefaultDrawList();
  DrawCreditStatus();
  EXPECT_EQ(credit.status_list, gfx::GetNoticeDrawList());
}

// The save-failure notice is drawn with the status lines, in the notice
// layer: the frame's default list has already been drawn when the credit
// service draws, and what goes into it then is never seen.
TEST_F(CreditWiringTest, TheSaveFailureNoticeDrawsIntoTheNoticeLayer) {
  gfx::CDrawList::Create(gfx::GetDefaultDrawList(), 1600, 1000);
  gfx::CDrawList::Create(gfx::GetNoticeDrawList(), 4, 200);
  const auto quads = [](gfx::CDrawList* list) {
    int n = 0;
    list->ForEachCommand([&](gfx::CDrawCmd* c) { n += c->kind == gfx::kCmdQuad2D; });
    return n;
  };
  GetAppCredit().notice_counter = 5;
  DrawCreditStatus();
  EXPECT_GT(quads(gfx::GetNoticeDrawList()), 0);
  EXPECT_EQ(quads(gfx::GetDefaultDrawList()), 0);
  gfx::CDrawList::Release(gfx::GetNoticeDrawList());
  gfx::CDrawList::Release(gfx::GetDefaultDrawList());
}

}  // namespace
