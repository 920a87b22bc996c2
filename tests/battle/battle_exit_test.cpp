// The battle's exit requests: the word in the state image, and what each
// code does at the end of an updating frame: the route marked finished or
// moved on, the scene the battle leaves for, the round that wraps, the
// modes that leave by their own flow and the attract loop's way back.
#include "battle/battle_exit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/battle_proc.h"
#include "battle/battle_setup.h"
#include "battle/battle_start_setup.h"
#include "battle/battle_state.h"
#include "battle/battle_words.h"
#include "battle/headless_hosts.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "support/use_host.h"

using namespace battle;
using namespace core;

namespace {

class RecordingSceneHost : public HeadlessSceneHost {
 public:
  void ChangeScene(int32_t scene, int32_t entry_code) override { changes.push_back({scene, entry_code}); }
  bool LeavesFinishedMatch() override { return leaves; }
  std::vector<std::pair<int32_t, int32_t>> changes;
  bool leaves = true;
};

class BattleExitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_info_ = BtlState().BtlPcInfo[0];
    saved_setting_ = g_BtlSetting;
    test_support::UseHost(&battle::BtlHosts::scene, &host_);
    BtlProc_ClearLog();
    g_BtlSceneWords = BtlSceneWords{};
    g_BtlSetting.SetMode(0, kSinglePlayNormal);
    g_BtlSetting.demo_battle = 0;
    CBtlStageTable& route = BtlState().BtlPcInfo[0].stage_route;
    route.loaded = 1;
    route.count = 3;
    BtlState().BtlPcInfo[0].route_index = 1;
    SceneEntryCode = 0;
  }
  void TearDown() override {
    BtlExitRequest_Clear();
    test_support::UseHost(&battle::BtlHosts::scene, nullptr);
    BtlState().BtlPcInfo[0] = saved_info_;
    g_BtlSetting = saved_setting_;
    SceneEntryCode = 0;
    BtlState().BtlRoundRecord = BtlRoundRecord{};
  }
  static bool Logged(const std::string& text) {
    const std::vector<std::string>& lines = BtlProc_LogLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  RecordingSceneHost host_;
  CBtlPcInfo saved_info_;
  CBtlSetting saved_setting_;
};

TEST_F(BattleExitTest, TheWordTravelsInTheStateImageAsFourBigEndianBytes) {
  BtlExitRequest_Set(0x01020304);
  uint8_t block[4] = {};
  EXPECT_EQ(BtlExitRequest_Save(block), 4);
  EXPECT_EQ(std::vector<uint8_t>(block, block + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(*BtlExitRequest_Clear(), 0);
  EXPECT_EQ(BtlExitRequest_Load(block), 4);
  EXPECT_EQ(BtlState().BtlExitRequest, 0x01020304);
}

TEST_F(BattleExitTest, NoRequestDoesNothing) {
  EXPECT_EQ(BtlExitRequest_Process(), 0);
  EXPECT_TRUE(host_.changes.empty());
  EXPECT_EQ(SceneEntryCode, 0);
}

// The leaves of a battle played for a route, by code.
TEST_F(BattleExitTest, EachLeaveGoesToItsSceneWithTheRouteAsTheNextSceneNeedsIt) {
  struct Case {
    int32_t code, scene, route_index;
  };
  const Case cases[] = {
      {kBtlExitWinDemoRouteDone, kBtlExitSceneWinDemo, 3},  // the last battle: the route run to its end
      {kBtlExitNextBattle, kBtlExitScenePrep, 2},           // the route moves on
      {kBtlExitEnding, kBtlExitSceneEnding, 3},
      {1, kBtlExitSceneWinDemo, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    host_.changes.clear();
    BtlExitRequest_Set(c.code);
    EXPECT_EQ(BtlExitRequest_Process(), 1) << c.code;
    ASSERT_EQ(host_.changes.size(), 1u) << c.code;
    EXPECT_EQ(host_.changes[0], std::make_pair(c.scene, 1)) << c.code;
    EXPECT_EQ(SceneEntryCode, 1) << c.code;
    EXPECT_EQ(BtlState().BtlPcInfo[0].route_index, c.route_index) << c.code;
    EXPECT_EQ(BtlState().BtlExitRequest, 0) << c.code;
    EXPECT_TRUE(Logged("DemoBattle DemoOut")) << c.code;
  }
}

TEST_F(BattleExitTest, TheNextRoundWrapsAfterTheTenthAndKeepsTheBattle) {
  g_BtlSetting.SetMode(1, kSinglePlayNone);
  BtlState().BtlRoundRecord.round = 10;
  BtlExitRequest_Set(kBtlExitNextRound);
  EXPECT_EQ(BtlExitRequest_Process(), 0);
  EXPECT_EQ(BtlState().BtlRoundRecord.round, 1);
  EXPECT_TRUE(host_.changes.empty());
  EXPECT_EQ(BtlState().BtlExitRequest, 0);
  // The timed training's rounds go on by its own flow.
  g_BtlSetting.SetMode(0, kSinglePlayTrainingAC);
  BtlState().BtlRoundRecord.round = 4;
  BtlExitRequest_Set(kBtlExitNextRound);
  EXPECT_EQ(BtlExitRequest_Process(), 0);
  EXPECT_EQ(BtlState().BtlRoundRecord.round, 4);
}

TEST_F(BattleExitTest, ARewindOutsideAReplayOnlyEndsTheRequest) {
  BtlExitRequest_Set(kBtlExitReplayRewind);
  EXPECT_EQ(BtlExitRequest_Process(), 0);
  EXPECT_EQ(BtlState().BtlExitRequest, 0);
  EXPECT_EQ(SceneEntryCode, 1);
  EXPECT_TRUE(host_.changes.empty());
  EXPECT_EQ(BtlState().BtlPcInfo[0].route_index, 1);
}

// Training and the lessons leave by their own flow; the attract loop's
// battle goes back to the title on 100, to the logos otherwise.
TEST_F(BattleExitTest, SpecialModesStayAndTheAttractLoopGoesToTheTitleOrTheLogos) {
  g_BtlSetting.SetMode(3, kSinglePlayNone);
  BtlExitRequest_Set(kBtlExitWinDemoRouteDone);
  EXPECT_EQ(BtlExitRequest_Process(), 0);
  EXPECT_TRUE(host_.changes.empty());
  EXPECT_EQ(BtlState().BtlPcInfo[0].route_index, 1);
  g_BtlSetting.SetMode(1, kSinglePlayNone);
  g_BtlSetting.demo_battle = 1;
  BtlExitRequest_Set(kBtlExitAttractTitle);
  EXPECT_EQ(BtlExitRequest_Process(), 1);
  BtlExitRequest_Set(1);
  EXPECT_EQ(BtlExitRequest_Process(), 1);
  ASSERT_EQ(host_.changes.size(), 2u);
  EXPECT_EQ(host_.changes[0].first, kBtlExitSceneTitle);
  EXPECT_EQ(host_.changes[1].first, kBtlExitSceneLogos);
}

// A match's end asks for the win demo in single play and versus; the
// modes with a flow of their own, a replay played back and a battle whose
// host keeps its finished matches stay; a request of the same frame holds.
TEST_F(BattleExitTest, AMatchEndAsksForTheWinDemoWhereTheSceneFlowGoesOn) {
  struct Case {
    const char* what;
    int32_t mode, kind;
    bool demo, playback, host_leaves;
    int32_t earlier, want;
  };
  const Case cases[] = {
      {"versus", 1, kSinglePlayNone, false, false, true, 0, kBtlExitWinDemo},
      {"versus the computer", 2, kSinglePlayNone, false, false, true, 0, kBtlExitWinDemo},
      {"arcade", 0, kSinglePlayNormal, false, false, true, 0, kBtlExitWinDemo},
      {"training", 3, kSinglePlayNone, false, false, true, 0, 0},
      {"a lesson", 4, kSinglePlayNone, false, false, true, 0, 0},
      {"the attract loop", 1, kSinglePlayNone, true, false, true, 0, 0},
      {"a replay played back", 1, kSinglePlayNone, false, true, true, 0, 0},
      {"a run that keeps its battle", 1, kSinglePlayNone, false, false, false, 0, 0},
      {"the ending asked first", 0, kSinglePlayNormal, false, false, true, kBtlExitEnding, kBtlExitEnding},
  };
  for (const Case& c : cases) {
    SetUp();
    g_BtlSetting.SetMode(c.mode, c.kind);
    g_BtlSetting.demo_battle = c.demo ? 1 : 0;
    BtlState().BtlSessionWords.replay_mode = c.playback ? kReplayModePlayback : 0;
    host_.leaves = c.host_leaves;
    BtlExitRequest_Set(c.earlier);
    BtlExitRequest_AskMatchEnd();
    EXPECT_EQ(BtlState().BtlExitRequest, c.want) << c.what;
  }
  BtlState().BtlSessionWords.replay_mode = 0;
  host_.leaves = true;
  // The stored request leaves for the win demo with the battle kept under it.
  g_BtlSetting.SetMode(1, kSinglePlayNone);
  g_BtlSetting.demo_battle = 0;
  BtlExitRequest_Clear();
  host_.changes.clear();
  BtlExitRequest_AskMatchEnd();
  EXPECT_EQ(BtlExitRequest_Process(), 1);
  EXPECT_EQ(host_.changes, (std::vector<std::pair<int32_t, int32_t>>{{kBtlExitSceneWinDemo, 1}}));
  EXPECT_EQ(BtlState().BtlExitRequest, kBtlExitNone);
}

}  // namespace
