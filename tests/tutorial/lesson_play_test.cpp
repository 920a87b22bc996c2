// The demo data set's lessons played in a headless lesson battle of the
// demo fighters, with scripted pads: each is cleared by one input and
// failed by another, and the battle ends the way the lesson says.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_proc.h"
#include "battle/battle_result.h"
#include "battle/battle_slots.h"
#include "battle/battle_state_image.h"
#include "battle/net_battle.h"
#include "battle/battle_state.h"
#include "battle/frame_input.h"
#include "battle/runner_input.h"
#include "battle_script/battle_script.h"
#include "battle_view/battle_pads.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "core/main_script_vm.h"
#include "core/mode_words.h"
#include "input/pad_input.h"
#include "rollback/sync_test_backend.h"
#include "select/fighter_load.h"
#include "training/battle_mode_host.h"
#include "training/pause_menu.h"
#include "tutorial/lesson_results.h"
#include "tutorial/lesson_set.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_menu.h"

using namespace core;
using namespace battle;
using namespace tutorial;

namespace {

// Runs of one player's input: frames, then the input ("5", "6", "236A").
using Script = std::vector<std::pair<int32_t, const char*>>;

class LessonPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataRoot(GAME_DATA_ROOT);
    BattleScript_Release();
    BattleScript_CreateVM();
    battle_script::BattleScript_LoadAll();
    battle_script::BattleScript_RegisterVConst();
    BtlCharaTable().entries.clear();
    for (const char* name : {"demo_a", "demo_b"}) {
      CBtlCharaTable::Entry e;
      e.in_use = 1;
      e.valid = 1;
      e.name_short = name;
      BtlCharaTable().entries.push_back(e);
    }
    ASSERT_TRUE(selection::LoadQuickBattleFighters("demo_a", "demo_b"));
    ASSERT_TRUE(set_.Load(Tutorial_MakeFolderPath(-1, "")));
    BtlProc_SetTrainingHost(&training::ModeHost());
    BtlProc_SetTutorialHost(&training::ModeHost());
    BtlProc_SetPauseMenuHost(&training::ModeHost());
    TutorialMenu() = CTutorialMenu{};
    // The cleared marks are the save data's: each test starts with none.
    std::fill_n(TutorialManager().ProgressBlock(), kProgressBlockBytes, 0);
  }
  void TearDown() override {
    training::BtlPauseMenu_CloseGlobal();
    training::BtlPauseMenu_ClearRequest();
    TutorialManager().Reset();
    TutorialMenu() = CTutorialMenu{};
    BtlProc_SetTrainingHost(nullptr);
    BtlProc_SetTutorialHost(nullptr);
    BtlProc_SetPauseMenuHost(nullptr);
    BtlSlots_FreeTutorial();
    selection::ReleaseLoadedFighters();
    BattleScript_Release();
    BtlCharaTable().entries.clear();
    g_BtlSetting.game_mode = 0;
    SceneEntryCode = 0;
    SetDataRoot("");
  }
  void StartLesson(int32_t index) {
    g_BtlSetting.game_mode = 4;
    TutorialManager().Reset(&set_, kLessonKindTutorial);
    TutorialManager().BindProgressBlock(-1);
    TutorialManager().SelectLessonTalk(0, index);
    SceneEntryCode = 1;
    Step(FrameInput{});
    ASSERT_EQ(SceneEntryCode, 0);
  }
  static void Step(const FrameInput& input) {
    battle_view::FeedFrameInput(input);
    input::UpdatePadInputsStep(1);
    Btl_SetFrameInput(battle_view::ReadBattlePads());
    BattleScene_Update();
  }
  // Plays the player's script, then neutral until the lesson has a result
  // or `limit` frames have passed; the lesson's result.
  static int32_t Play(const Script& script, int32_t limit = 900) {
    int32_t frames = 0;
    const TutorialRoundState& r = TutorialManager().Round();
    for (const auto& [n, text] : script) {
      FrameInput in;
      std::string reason;
      EXPECT_TRUE(ParsePlayerInput(text, &in.players[0], &reason)) << reason;
      for (int32_t i = 0; i < n && r.lesson_result == 0; ++i, ++frames) Step(in);
    }
    for (; frames < limit && r.lesson_result == 0; ++frames) Step(FrameInput{});
    return r.lesson_result;
  }
  CTutorialChara set_;
};

TEST_F(LessonPlayTest, MovingIsClearedByAWalkAndAJump) {
  StartLesson(0);
  EXPECT_EQ(Play({{60, "5"}, {25, "6"}, {5, "8"}}), 1);
  // The round ends on the lesson's success, its end talk, and the lesson's
  // end for the battle flow.
  for (int32_t i = 0; i < 400 && BtlResult_Get().finish_state != 206; ++i) Step(FrameInput{});
  EXPECT_EQ(BtlResult_Get().finish_state, 206);
  EXPECT_EQ(BtlResult_Get().winner, 0);
  EXPECT_EQ(TutorialManager().GetLessonStatus(0), 1);
}

TEST_F(LessonPlayTest, TheFireballLessonIsClearedByAHit) {
  StartLesson(1);
  EXPECT_EQ(Play({{60, "5"}, {1, "2"}, {1, "3"}, {1, "6B"}}), 1);
}

TEST_F(LessonPlayTest, TheFireballLessonIsFailedByTheClock) {
  StartLesson(1);
  EXPECT_EQ(Play({}, 700), 2) << "600 frames without a fireball";
  for (int32_t i = 0; i < 400 && BtlResult_Get().finish_state != 206; ++i) Step(FrameInput{});
  EXPECT_EQ(BtlResult_Get().winner, 1) << "the player's side lost the lesson";
  EXPECT_EQ(TutorialManager().GetLessonStatus(1), 0);
}

// The rollback self-test over a lesson battle: every few frames the session
// loads a state of a few frames back and steps again, and each frame must
// come out as it did, the lesson's steps, its judgement and its end
// included.
TEST_F(LessonPlayTest, ALessonBattleKeepsItsLessonUnderTheRollbackSelfTest) {
  ASSERT_TRUE(BtlState_SetHostBlock(kBtlBlockTutorialManager, {TutorialManager_SaveState, TutorialManager_LoadState,
                                                               TutorialManager_CheckState}));
  StartLesson(0);
  NetBattleStartOptions options;
  options.check_distance = 4;
  options.both_sides_local = true;
  rollback::RollbackPlayer players[2];
  for (int32_t i = 0; i < 2; ++i) {
    players[i].type = i == 0 ? rollback::kPlayerLocal : rollback::kPlayerRemote;
    players[i].player_num = i + 1;
  }
  ASSERT_TRUE(StartRollbackSession(0, players, 0, true, 0, options));
  const Script script = {{60, "5"}, {25, "6"}, {5, "8"}, {150, "5"}};
  int32_t result = 0;
  int32_t frames = 0;
  for (const auto& [n, text] : script) {
    FrameInput in;
    std::string reason;
    ASSERT_TRUE(ParsePlayerInput(text, &in.players[0], &reason));
    for (int32_t i = 0; i < n && result == 0; ++i, ++frames) {
      battle_view::FeedFrameInput(in);
      input::UpdatePadInputsStep(1);
      Btl_SetFrameInput(battle_view::ReadBattlePads());
      NetBattle_Idle();
      result = NetBattle_AddAndSyncInput();
    }
  }
  const std::string error = NetBattle_SyncError();
  const auto* self_test = dynamic_cast<rollback::SyncTestBackend*>(NetBattle_Session());
  const int32_t verified = self_test != nullptr ? self_test->frames_verified() : 0;
  CloseRollbackSession();
  BtlState_SetHostBlock(kBtlBlockTutorialManager, {});
  EXPECT_EQ(result, 0) << "frame " << frames << ": " << error;
  EXPECT_EQ(TutorialManager().Round().lesson_result, 1) << "the lesson was cleared under the self-test";
  EXPECT_NE(BtlResult_Get().finish_state, 0) << "and the round ended on it";
  EXPECT_GT(verified, frames - 2 * options.check_distance);
}

}  // namespace
