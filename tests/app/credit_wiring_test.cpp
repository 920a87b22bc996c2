// What the shell connects the credit service to: a leaving side gives up its
// pad and stops its play time, a modal screen's input level holds the
// service's pad reads back, and the status lines go into the notice layer.
#include <gtest/gtest.h>

#include "app/text_services.h"
#include "core/perf_timer.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "scene/credit_service.h"

using namespace input;
using namespace core;
using namespace scene;

// The shell under test.
using namespace app;

namespace {

class CreditWiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
    }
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
  const CreditServiceHooks& hooks = GetCreditServiceHooks();
  ASSERT_TRUE(static_cast<bool>(hooks.IsPadInputLocked));
  EXPECT_FALSE(hooks.IsPadInputLocked());
  ASSERT_TRUE(PushInputLock(1));
  EXPECT_TRUE(hooks.IsPadInputLocked());
  ASSERT_TRUE(PopInputLock(1));
  EXPECT_FALSE(hooks.IsPadInputLocked());
}

TEST_F(CreditWiringTest, EveryPadCallIsConnected) {
  const CreditServiceHooks& hooks = GetCreditServiceHooks();
  EXPECT_TRUE(static_cast<bool>(hooks.IsStartPushed));
  EXPECT_TRUE(static_cast<bool>(hooks.IsDecidePushed));
  EXPECT_TRUE(static_cast<bool>(hooks.UpdatePlayTimeRecord));
  EXPECT_TRUE(static_cast<bool>(hooks.ClearPadAssignment));
  EXPECT_TRUE(static_cast<bool>(hooks.NameEntry_UpdatePlayer));
  EXPECT_TRUE(static_cast<bool>(hooks.NameEntry_IsRunning));
  EXPECT_TRUE(static_cast<bool>(hooks.NameEntry_DrawForPlayer));
  // No pad is pushed in a test process.
  EXPECT_FALSE(hooks.IsStartPushed(0));
  EXPECT_FALSE(hooks.IsDecidePushed(1));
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

TEST_F(CreditWiringTest, StatusLinesDrawIntoTheNoticeLayer) {
  CAppCredit& credit = GetAppCredit();
  credit.status_list = gfx::GetDefaultDrawList();
  DrawCreditStatus();
  EXPECT_EQ(credit.status_list, gfx::GetNoticeDrawList());
}

}  // namespace
