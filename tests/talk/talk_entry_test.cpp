// The talk's entry points and its scenes: which script a start finds, what
// follows a talk, the exit requests and a talk scene run to its end.
#include <gtest/gtest.h>

#include <string>

#include "battle/battle_hosts.h"
#include "battle/battle_state.h"
#include "battle/game_mode_query.h"
#include "core/battle_setting.h"
#include "core/main_script_vm.h"
#include "core/mode_words.h"
#include "gfx/draw_list.h"
#include "gfx/gfx_frame.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "talk/talk.h"
#include "talk/talk_controller.h"
#include "talk_fixture.h"
#include "support/scene_context_fixture.h"
#include "support/queued_quads.h"
#include "support/talk_system.h"

namespace {

using namespace talk;
using talktest::RunFrames;

class TalkEntryTest : public talktest::TalkDataTest {
 protected:
  void SetUp() override {
    TalkDataTest::SetUp();
    core::BattleScript_CreateVM();
    WriteTalkBasics();
    scene::g_SceneControl.Reset();
    core::SceneEntryCode = 0;
    test_support::TestTalk().SetTalkKind(kTalkKindNoChange);
    SetTalkSetting(test_support::TestSysData(), 1, 1);
  }
  void TearDown() override {
    test_support::TestTalk().Release();
    SetTalkSetting(test_support::TestSysData(), 1, 0);
    scene::ClearRegisteredScenes();
    TalkDataTest::TearDown();
  }
  talktest::CharaTableScope chara_{"xyz"};
};

TEST_F(TalkEntryTest, PreBattleTakesTheFirstCodeThatHasAFile) {
  Write("BattleRes/talk/script/xyz/talk_xyz_41_05.txt", "41\n\\e");
  ASSERT_EQ(test_support::TestTalk().StartPreBattleTalkFor(0, 0, 0, 1, 5, -1), 1);
  ASSERT_NE(test_support::TestTalk().Controller(), nullptr);
  EXPECT_EQ(test_support::TestTalk().Controller()->scriptPath, "BattleRes/talk/script/xyz/talk_xyz_41_05.txt");
  EXPECT_EQ(test_support::TestTalk().Controller()->endFlags, 16);
  EXPECT_EQ(test_support::TestTalk().Controller()->state, kStateStart);
  Write("BattleRes/talk/script/xyz/talk_xyz_40_01.txt", "40\n\\e");
  ASSERT_EQ(test_support::TestTalk().StartPreBattleTalkFor(0, 0, 0, 1, 5, -1), 1);
  EXPECT_EQ(test_support::TestTalk().Controller()->scriptPath, "BattleRes/talk/script/xyz/talk_xyz_40_01.txt");
  // None: the start fails and the talk system is gone.
  EXPECT_EQ(test_support::TestTalk().StartPreBattleTalkFor(0, 0, 0, 2, 6, -1), 0);
  EXPECT_EQ(test_support::TestTalk().Controller(), nullptr);
  // The story kind builds no path, so its talks never start here.
  EXPECT_EQ(test_support::TestTalk().StartModeTalkFor(0, 5, 0, -1), 0);
  EXPECT_EQ(test_support::TestTalk().Controller(), nullptr);
}

TEST_F(TalkEntryTest, PostBattleAndModeTalksUseTheirCodes) {
  Write("BattleRes/talk/script/xyz/talk_xyz_60_02.txt", "60\n\\e");
  Write("BattleRes/talk/script/xyz/talk_xyz_00.txt", "00\n\\e");
  Write("BattleRes/talk/script/xyz_03/talk_xyz_03_00.txt", "00 v3\n\\e");
  ASSERT_EQ(test_support::TestTalk().StartPostBattleTalkFor(0, 0, 0, 2, -1, -1), 1);
  EXPECT_EQ(test_support::TestTalk().Controller()->endFlags, 32);
  ASSERT_EQ(test_support::TestTalk().StartModeTalkFor(1, 0, 0, -1), 1);
  EXPECT_EQ(test_support::TestTalk().Controller()->scriptPath, "BattleRes/talk/script/xyz/talk_xyz_00.txt");
  EXPECT_EQ(test_support::TestTalk().Controller()->sceneClass, 1);
  ASSERT_EQ(test_support::TestTalk().StartModeTalkFor(0, 0, 0, 3), 1);
  EXPECT_EQ(test_support::TestTalk().Controller()->scriptPath, "BattleRes/talk/script/xyz_03/talk_xyz_03_00.txt");
}

TEST_F(TalkEntryTest, WhatFollowsATalk) {
  // The request hands back the battle preparation with its now-loading word
  // and stores no scene itself.
  scene::g_SceneControl.scene_no = 6;
  EXPECT_EQ(test_support::TestTalk().RequestTalkSceneIndexed(1), scene::SceneChange::EnterVsScreen(1, 0));
  EXPECT_EQ(test_support::TestTalk().GetTalkKind(), 258);
  EXPECT_EQ(scene::g_SceneControl.scene_no, 6);
  // The index is taken as a byte.
  test_support::TestTalk().RequestTalkSceneIndexed(257);
  EXPECT_EQ(test_support::TestTalk().GetTalkKind(), 258);
  // What follows is handed back too: the ending with its kind word.
  EXPECT_EQ(test_support::TestTalk().TalkKind_NextScene(), scene::SceneChange::EnterEnding(1));
  EXPECT_EQ(scene::g_SceneControl.scene_no, 6);
  EXPECT_EQ(test_support::TestTalk().TalkKind_NextScene(), scene::SceneChange::Stay());  // consumed
  test_support::TestTalk().RequestTalkScene();
  scene::g_SceneControl.scene_no = 26;
  EXPECT_EQ(test_support::TestTalk().TalkKind_NextScene(), scene::SceneChange::EnterVsScreen(1, 0));
  EXPECT_EQ(scene::g_SceneControl.scene_no, 26);
}

// A talk covers what lies behind it with black, except the arcade's stage
// talk and a named file's talk without an ending mark.
TEST_F(TalkEntryTest, ATalkCoversWhatLiesBehindItUnlessItIsAStageTalk) {
  gfx::StartUpCreateDefaultDrawList();
  Write("BattleRes/talk/script/ep.txt", "One\n\\e");
  struct Case {
    int32_t flags;
    bool covered;
  };
  const Case cases[] = {{1, true},      {16, true},     {32, true}, {0x204, true},
                        {0x10208, true}, {2, false},    {0x200, false}};
  for (const Case& k : cases) {
    ASSERT_EQ(test_support::TestTalk().StartTalkFromFile(0, "BattleRes/talk/script/ep.txt"), 1);
    test_support::TestTalk().Controller()->endFlags = k.flags;
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    test_support::TestTalk().DrawOverlay();
    bool covered = false;
    for (const quads_test::QueuedQuad& q : quads_test::QueuedQuads())
      covered = covered || (q.colour == 0xFF000000u && q.x == 0 && q.y == 0 && q.w == 1280 && q.h == 720);
    EXPECT_EQ(covered, k.covered) << k.flags;
  }
}

// A request whose kind follows no talk leads nowhere and is still consumed.
TEST_F(TalkEntryTest, AKindThatFollowsNoTalkLeadsNowhere) {
  for (const int32_t kind : {0, 1, 254, 260, 300}) {
    SCOPED_TRACE(kind);
    test_support::TestTalk().RequestTalkScene();
    test_support::TestTalk().SetTalkKind(kind);
    scene::g_SceneControl.scene_no = 26;
    EXPECT_EQ(test_support::TestTalk().TalkKind_NextScene(), scene::SceneChange::Stay());
    EXPECT_EQ(scene::g_SceneControl.scene_no, 26);
    EXPECT_FALSE(test_support::TestTalk().IsTalkSceneRequested());
  }
}

// The battle's talk host leads a talk pass on by its kind once the talk is
// over: the last talk after a battle to the ending, game clear after it;
// the request and the talk go with it.
TEST_F(TalkEntryTest, TheBattlesTalkLeadsOnByItsKind) {
  test_support::TestTalk().Create(0);
  test_support::TestTalk().RequestTalkSceneIndexed(1);
  const std::unique_ptr<battle::BtlTalkHost> made = talk::MakeBattleTalkHost(test_support::TestTalk());
  battle::BtlTalkHost& host = *made;
  EXPECT_EQ(host.TalkPassKind(), 258);
  EXPECT_TRUE(host.FinishTalk());
  EXPECT_EQ(scene::g_SceneControl.scene_no, 11);
  EXPECT_EQ(scene::g_SceneWords.ending_kind, 19);
  EXPECT_EQ(host.TalkPassKind(), 0);
  EXPECT_EQ(test_support::TestTalk().Controller(), nullptr);
}

// A talk that asked for the title goes there whatever its pass was for.
TEST_F(TalkEntryTest, TheBattlesTalkThatAskedForTheTitleGoesThere) {
  test_support::TestTalk().Create(0);
  test_support::TestTalk().RequestTalkSceneIndexed(1);
  test_support::TestTalk().Controller()->endCode = 7;
  scene::g_SceneControl.scene_no = scene::scene_no::kBattle;
  const std::unique_ptr<battle::BtlTalkHost> made = talk::MakeBattleTalkHost(test_support::TestTalk());
  EXPECT_TRUE(made->FinishTalk());
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kTitle);
  EXPECT_EQ(core::SceneEntryCode, 10000);
  EXPECT_FALSE(test_support::TestTalk().IsTalkSceneRequested());
  EXPECT_EQ(test_support::TestTalk().Controller(), nullptr);
}

TEST_F(TalkEntryTest, ExitRequestsLeadToTheTitleOnlyForTheirCodes) {
  Write("BattleRes/talk/script/x.txt", "x\n\\e");
  ASSERT_EQ(test_support::TestTalk().StartTalkFromFile(0, "BattleRes/talk/script/x.txt"), 1);
  struct Case {
    int32_t code;
    scene::SceneChange change;
    int32_t kind;
  };
  const Case cases[] = {{7, scene::SceneChange::EnterTitle(1, 10000), 1},
                        {8, scene::SceneChange::EnterTitle(1, 1), 2},
                        {6, scene::SceneChange::Stay(), 3},
                        {0, scene::SceneChange::Stay(), 0}};
  for (const Case& k : cases) {
    scene::g_SceneControl.scene_no = 26;
    core::SceneEntryCode = 0;
    test_support::TestTalk().Controller()->endCode = k.code;
    EXPECT_EQ(test_support::TestTalk().ExitKind(), k.kind) << k.code;
    EXPECT_EQ(test_support::TestTalk().ExitRequest(), k.change) << k.code;
    // The request is handed back; the scene is not changed by asking.
    EXPECT_EQ(scene::g_SceneControl.scene_no, 26) << k.code;
    EXPECT_EQ(core::SceneEntryCode, 0) << k.code;
  }
  EXPECT_TRUE(test_support::TestTalk().IsExitToStory() == false);
}

TEST_F(TalkEntryTest, SceneClasses) {
  const std::pair<int32_t, int32_t> cases[] = {{20, -1}, {26, 0}, {43, 1}, {47, 1}, {48, 1},
                                               {55, 1},  {56, 0}, {57, 1}, {1, 0}};
  for (const auto& [scene_no, expected] : cases) {
    scene::g_SceneControl.scene_no = scene_no;
    EXPECT_EQ(GetSceneStateClass(), expected) << scene_no;
  }
}

TEST_F(TalkEntryTest, AModeTalkSceneRunsToTheBattlePreparation) {
  Write("BattleRes/talk/script/xyz/talk_xyz_00.txt", "Off we go.\n\\e");
  core::g_BtlSetting.SetMode(0, 0);
  static TalkScene talk_scene(test_support::UnbrokenSession(), test_support::TestTalk());
  talk_scene.Register();
  ASSERT_NE(scene::RegisteredScene(26), nullptr);
  test_support::TestTalk().SetTalkKind(kTalkKindDefault);
  scene::g_SceneControl.ChangeTo(26);
  battle::BtlState().BtlPcInfo[0].opening_talk_done = 0;
  battle::BtlState().BtlPcInfo[1].opening_talk_done = 0;
  // Entering the scene clears what the sides' status lines said.
  for (battle::BtlSideInfo& side : battle::BtlState().BtlSideInfo) side.text = "Waiting";
  // The active player's character is the table's first; the talk ends by
  // itself (no key wait), fades out and hands over to scene 15, the run's
  // opening marked as told.
  for (int frame = 0; frame < 200 && scene::g_SceneControl.scene_no == 26; ++frame) {
    scene::ApplySceneChange(test_support::TestTalk().SceneStep(test_support::UnbrokenSession()));
    talktest::WaitForLoader(test_support::TestTalk().Controller());
  }
  EXPECT_EQ(scene::g_SceneControl.scene_no, 15);
  EXPECT_EQ(core::SceneEntryCode, 1);
  EXPECT_EQ(test_support::TestTalk().Controller(), nullptr);
  EXPECT_TRUE(battle::GameMode_OpeningTalkDone());
  for (const battle::BtlSideInfo& side : battle::BtlState().BtlSideInfo) EXPECT_EQ(side.text, "");
}

// What the talk scene hands on once its talk ends, by the talk kind: the
// battle preparation without the now-loading overlay after a battle's
// talk, the title (in its returning form) for a kind that follows none.
TEST_F(TalkEntryTest, TheTalkSceneHandsOnByTheTalkKind) {
  Write("BattleRes/talk/script/xyz/talk_xyz_00.txt", "Off we go.\n\\e");
  core::g_BtlSetting.SetMode(0, 0);
  static TalkScene talk_scene(test_support::UnbrokenSession(), test_support::TestTalk());
  talk_scene.Register();
  const struct {
    int32_t kind;
    scene::SceneChange then;
  } cases[] = {{kTalkKindPostBattle, scene::SceneChange::EnterVsScreen(0, 0)},
               {kTalkKindPostBattle + 1, scene::SceneChange::EnterTitle(1)}};
  for (const auto& k : cases) {
    test_support::TestTalk().SetTalkKind(k.kind);
    scene::g_SceneControl.ChangeTo(26);
    scene::SceneChange last = scene::SceneChange::Stay();
    for (int frame = 0; frame < 200 && scene::g_SceneControl.scene_no == 26; ++frame) {
      const scene::SceneChange change = test_support::TestTalk().SceneStep(test_support::UnbrokenSession());
      if (!change.Stays()) last = change;
      scene::ApplySceneChange(change);
      talktest::WaitForLoader(test_support::TestTalk().Controller());
    }
    EXPECT_EQ(last, k.then) << k.kind;
  }
}

// A memory episode ends as its talk ends: on to its battle; leaving the
// story goes back to the single-player menu's episode list in the arcade's
// default mode; the title's two ways out stay the title's.
TEST_F(TalkEntryTest, AnEpisodeLeftFromItsStoryGoesBackToTheEpisodeList) {
  Write("BattleRes/talk/script/ep.txt", "One\n\nTwo\n\n\\e");
  struct Case {
    int32_t code, scene, entry;
  };
  const Case cases[] = {{0, 15, 1}, {6, 47, 0x101}, {7, 3, 10000}, {8, 3, 1}};
  for (const Case& k : cases) {
    core::g_BtlSetting.SetMode(0, core::kSinglePlayCsStory);
    scene::g_SceneControl.scene_no = 26;
    core::SceneEntryCode = 0;
    ASSERT_EQ(test_support::TestTalk().StartTalkFromFile(GetSceneStateClass(), "BattleRes/talk/script/ep.txt"), 1);
    test_support::TestTalk().SetTalkKind(kTalkKindEpisode);
    for (int frame = 0; frame < 200 && test_support::TestTalk().Controller()->state != kStateKeyWait; ++frame) {
      scene::ApplySceneChange(test_support::TestTalk().SceneStep(test_support::UnbrokenSession()));
      talktest::WaitForLoader(test_support::TestTalk().Controller());
    }
    ASSERT_EQ(test_support::TestTalk().Controller()->state, kStateKeyWait) << k.code;
    if (k.code != 0) {
      test_support::TestTalk().Controller()->endCode = k.code;
      test_support::TestTalk().Controller()->BeginEnd();
    } else {
      // Read on through the two pages to the script's end.
      bool decide[CTalkKeyState::kEntries] = {};
      decide[kKeyDecide] = true;
      for (int page = 0; page < 2 && test_support::TestTalk().Controller() != nullptr && test_support::TestTalk().Controller()->state == kStateKeyWait; ++page) {
        test_support::TestTalk().Controller()->UpdateWithKeys(decide);
        for (int frame = 0; frame < 50 && test_support::TestTalk().Controller() != nullptr && test_support::TestTalk().Controller()->state != kStateKeyWait;
             ++frame)
          scene::ApplySceneChange(test_support::TestTalk().SceneStep(test_support::UnbrokenSession()));
      }
    }
    for (int frame = 0; frame < 300 && scene::g_SceneControl.scene_no == 26; ++frame) scene::ApplySceneChange(test_support::TestTalk().SceneStep(test_support::UnbrokenSession()));
    EXPECT_EQ(scene::g_SceneControl.scene_no, k.scene) << k.code;
    EXPECT_EQ(core::SceneEntryCode, k.entry) << k.code;
    EXPECT_EQ(test_support::TestTalk().Controller(), nullptr) << k.code;
    if (k.code == 6) {
      EXPECT_EQ(core::g_BtlSetting.GetSinglePlayKind(), core::kSinglePlayNone);
    }
  }
}

TEST_F(TalkEntryTest, AFailedLoadGoesOnInsteadOfEndingTheGame) {
  Write("BattleRes/talk/script/xyz/talk_xyz_00.txt", "Never shown.\n\\e");
  Remove("BattleRes/talk/script/sub.txt");
  core::g_BtlSetting.SetMode(0, 0);
  test_support::TestTalk().SetTalkKind(kTalkKindDefault);
  scene::g_SceneControl.ChangeTo(26);
  for (int frame = 0; frame < 200 && scene::g_SceneControl.scene_no == 26; ++frame) {
    scene::ApplySceneChange(test_support::TestTalk().SceneStep(test_support::UnbrokenSession()));
    talktest::WaitForLoader(test_support::TestTalk().Controller());
  }
  EXPECT_EQ(scene::g_SceneControl.scene_no, 15);
  EXPECT_EQ(test_support::TestTalk().Controller(), nullptr);
}

TEST_F(TalkEntryTest, AStoryScenePlaysInTheTalkSceneAndLeadsToTheBattle) {
  EXPECT_EQ(StoryTalkPath(0, 1), "BattleRes/talk/script/story/xyz/st_xyz_01.txt");
  EXPECT_EQ(StoryTalkPath(5, 1), "");
  scene::g_SceneControl.scene_no = 47;
  EXPECT_TRUE(test_support::TestTalk().StartStoryTalkScene(0, 1).Stays());  // no such scene yet
  EXPECT_EQ(scene::g_SceneControl.scene_no, 47);
  Write("BattleRes/talk/script/story/xyz/st_xyz_01.txt", "chr_a\nThe first scene.\n\n\\e");
  Write("BattleRes/talk/script/story/xyz/st_xyz_01_sq.txt", "Talk <- { started = 1 }\n");
  const scene::SceneChange to_talk = test_support::TestTalk().StartStoryTalkScene(0, 1);
  ASSERT_EQ(to_talk, scene::SceneChange::Enter(26, 0));
  EXPECT_EQ(scene::g_SceneControl.scene_no, 47) << "the dispatcher stores the change";
  scene::ApplySceneChange(to_talk);
  EXPECT_EQ(scene::g_SceneControl.scene_no, 26);
  EXPECT_EQ(core::SceneEntryCode, 0);
  EXPECT_EQ(test_support::TestTalk().Controller()->endFlags, 0x200);
  for (int frame = 0; frame < 500 && test_support::TestTalk().Controller()->state != kStateKeyWait; ++frame) {
    scene::ApplySceneChange(test_support::TestTalk().SceneStep(test_support::UnbrokenSession()));
    talktest::WaitForLoader(test_support::TestTalk().Controller());
  }
  ASSERT_EQ(test_support::TestTalk().Controller()->state, kStateKeyWait);
  EXPECT_EQ(test_support::TestTalk().Controller()->messageText, "The first scene.");
  EXPECT_EQ(test_support::TestTalk().Controller()->speakerName, "Ardo");
  // The page waits for its key; the end fades out and hands over.
  bool decide[CTalkKeyState::kEntries] = {};
  decide[kKeyDecide] = true;
  test_support::TestTalk().Controller()->UpdateWithKeys(decide);
  for (int frame = 0; frame < 100 && scene::g_SceneControl.scene_no == 26; ++frame) scene::ApplySceneChange(test_support::TestTalk().SceneStep(test_support::UnbrokenSession()));
  EXPECT_EQ(scene::g_SceneControl.scene_no, 15);
  EXPECT_EQ(test_support::TestTalk().Controller(), nullptr);
}

}  // namespace
