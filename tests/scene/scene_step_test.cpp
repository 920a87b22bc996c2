// Scene changes as values: a stepped scene gets the frame's menu input as a
// value, and the dispatcher stores the change it hands back after the step,
// nothing when it stays.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/mode_words.h"
#include "input/pad_input.h"
#include "scene/scene_control.h"
#include "scene/scene_step.h"
#include "support/input_fixture.h"
#include "support/scene_stepper.h"

namespace {

using scene::SceneChange;

// Answers what it is told and notes what it saw while it ran.
class RecordingStepScene : public scene::InputScene {
 public:
  SceneChange answer;
  int32_t scene_seen = 0;
  int32_t code_seen = 0;
  scene::MenuInput input_seen;
  SceneChange Step(const scene::MenuInput& frame) override {
    scene_seen = scene::g_SceneControl.scene_no;
    code_seen = core::SceneEntryCode;
    input_seen = frame;
    return answer;
  }
};

class SceneStepTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    scene::ResetSceneGlobals();
    scene::g_SceneControl.scene_no = scene::scene_no::kRanking;
    core::SceneEntryCode = 0;
  }
  void TearDown() override {
    scene::ResetSceneGlobals();
    core::SceneEntryCode = 0;
    InputTest::TearDown();
  }
};

TEST(SceneChangeValue, StayIsNoChangeAndAnEntryTakesCodeOneUnlessTold) {
  EXPECT_TRUE(SceneChange::Stay().Stays());
  EXPECT_TRUE(SceneChange().Stays());
  EXPECT_FALSE(SceneChange::Enter(scene::scene_no::kTitle).Stays());
  EXPECT_EQ(SceneChange::Enter(scene::scene_no::kTitle).EntryCode(), 1);
  EXPECT_EQ(SceneChange::Enter(scene::scene_no::kTitle, 65537).EntryCode(), 65537);
  EXPECT_EQ(SceneChange::Enter(scene::scene_no::kTitle), SceneChange::Enter(scene::scene_no::kTitle, 1));
  EXPECT_FALSE(SceneChange::Enter(scene::scene_no::kTitle) == SceneChange::Stay());
}

TEST_F(SceneStepTest, TheChangeAStepHandsBackIsStoredAfterTheStep) {
  const struct {
    SceneChange answer;
    int32_t scene, code;
  } cases[] = {
      {SceneChange::Stay(), scene::scene_no::kRanking, 0},
      {SceneChange::Enter(scene::scene_no::kBootSequence), scene::scene_no::kBootSequence, 1},
      // A scene that names itself starts again from its set-up.
      {SceneChange::Enter(scene::scene_no::kRanking), scene::scene_no::kRanking, 1},
      {SceneChange::Enter(scene::scene_no::kLanguageReload, 65537), scene::scene_no::kLanguageReload, 65537},
  };
  for (const auto& c : cases) {
    scene::g_SceneControl.scene_no = scene::scene_no::kRanking;
    core::SceneEntryCode = 0;
    RecordingStepScene stepped;
    stepped.answer = c.answer;
    EXPECT_EQ(stepped.Update(), 1);
    // While the scene ran nothing had changed yet.
    EXPECT_EQ(stepped.scene_seen, scene::scene_no::kRanking);
    EXPECT_EQ(stepped.code_seen, 0);
    EXPECT_EQ(scene::g_SceneControl.scene_no, c.scene) << c.answer.Scene();
    EXPECT_EQ(core::SceneEntryCode, c.code) << c.answer.Scene();
  }
}

// The replay viewer entered from the replay menu is stored as its change
// operation stores it, the word that says so included; a plain entry of
// the viewer leaves that word alone.
TEST_F(SceneStepTest, TheViewerFromTheMenuSetsItsSceneWordAsTheChangeOperationDoes) {
  scene::g_SceneControl.ChangeToReplayViewer();
  const int32_t scene_by_operation = scene::g_SceneControl.scene_no;
  const int32_t code_by_operation = core::SceneEntryCode;
  ASSERT_EQ(scene::g_SceneWords.replay_viewer_from_menu, 1);
  scene::ResetSceneGlobals();
  core::SceneEntryCode = 0;
  scene::ApplySceneChange(SceneChange::Enter(scene::scene_no::kReplayViewer));
  EXPECT_EQ(scene::g_SceneWords.replay_viewer_from_menu, 0);
  EXPECT_FALSE(SceneChange::Enter(scene::scene_no::kReplayViewer) == SceneChange::EnterReplayViewerFromMenu());
  scene::ApplySceneChange(SceneChange::EnterReplayViewerFromMenu());
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene_by_operation);
  EXPECT_EQ(core::SceneEntryCode, code_by_operation);
  EXPECT_EQ(scene::g_SceneWords.replay_viewer_from_menu, 1);
}

// Every change that sets its scene's words leaves the scene record, the
// entry code and the scene words as the change operation of the same name
// does, from a record whose words are all set beforehand (so a word the
// change forgets to clear, or clears when it should keep it, shows).
TEST_F(SceneStepTest, EachChangeWithWordsStoresWhatItsChangeOperationStores) {
  struct Case {
    const char* what;
    void (*operation)();
    SceneChange change;
  };
  const Case cases[] = {
      {"customize", [] { scene::g_SceneControl.ChangeToCustomize(3); }, SceneChange::EnterCustomize(3)},
      {"ranking", [] { scene::g_SceneControl.ChangeToRanking(1); }, SceneChange::EnterRankingFromMenu()},
      {"title", [] { scene::g_SceneControl.ChangeToTitle(0, 1); }, SceneChange::EnterTitle(0, 1)},
      {"title 10000", [] { scene::g_SceneControl.ChangeToTitle(7, 10000); }, SceneChange::EnterTitle(7, 10000)},
      {"story select", [] { scene::g_SceneControl.ChangeToStorySelect(2, true, 9); },
       SceneChange::EnterStorySelect(2, true, 9)},
      {"viewer", [] { scene::g_SceneControl.ChangeToReplayViewer(); }, SceneChange::EnterReplayViewerFromMenu()},
      {"single menu", [] { scene::g_SceneControl.ChangeToSingleMenu(0); },
       SceneChange::Enter(scene::scene_no::kSingleMenu)},
      {"network menu keeping its kind", [] { scene::g_SceneControl.ChangeToNetworkMenu(-1); },
       SceneChange::Enter(scene::scene_no::kNetworkMenu)},
      {"network menu by value", [] { scene::g_SceneControl.ChangeToNetworkMenu(-1); },
       SceneChange::EnterNetworkMenu()},
      {"network menu of a kind", [] { scene::g_SceneControl.ChangeToNetworkMenu(2); },
       SceneChange::EnterNetworkMenu(2)},
      {"single menu from an episode", [] { scene::g_SceneControl.ChangeToSingleMenu(16); },
       SceneChange::EnterSingleMenu(16)},
      {"demonstration", [] { scene::g_SceneControl.ChangeToDemoVsScreen(); }, SceneChange::EnterDemoVsScreen()},
      {"game clear", [] { scene::g_SceneControl.ChangeToGameClear(2); }, SceneChange::EnterGameClear(2)},
  };
  const auto prime = [] {
    scene::ResetSceneGlobals();
    scene::g_SceneControl.title_return = 5;
    scene::g_SceneWords.title_menu_words[0] = scene::g_SceneWords.title_menu_words[1] = 4;
    scene::g_SceneWords.customize_page = 6;
    scene::g_SceneWords.ranking_from_menu = 0;
    scene::g_SceneWords.replay_viewer_from_menu = 0;
    scene::g_SceneWords.net_menu_entry_kind = 8;
    for (int32_t& w : scene::g_SceneWords.story_select_start) w = 11;
    scene::g_SceneWords.vs_start_words[0] = scene::g_SceneWords.vs_start_words[1] = 3;
    scene::g_SceneWords.game_clear_skip = 1;
    scene::g_SceneWords.game_clear_kind = 5;
    core::SceneEntryCode = 0;
  };
  // The words a change operation may write.
  const auto words = [] {
    const scene::SceneControl& sc = scene::g_SceneControl;
    const scene::SceneWords& w = scene::g_SceneWords;
    return std::vector<int32_t>{sc.scene_no, core::SceneEntryCode, sc.attract_flag, sc.startup_option,
                                sc.title_return, w.title_menu_words[0], w.title_menu_words[1], w.customize_page,
                                w.ranking_from_menu, w.replay_viewer_from_menu, w.net_menu_entry_kind,
                                w.story_select_start[0], w.story_select_start[1], w.story_select_start[2],
                                w.boot_return_from_menu, w.vs_start_words[0], w.vs_start_words[1],
                                w.game_clear_skip, w.game_clear_kind};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prime();
    c.operation();
    const std::vector<int32_t> by_operation = words();
    prime();
    scene::ApplySceneChange(c.change);
    EXPECT_EQ(words(), by_operation);
  }
}

// What a scene read from the pads itself is what the step gets, pad by pad,
// frame after frame (held, entered, released, decide and cancel).
TEST_F(SceneStepTest, TheStepGetsEachPadAsThePadsOwnPlainReadGivesIt) {
  const std::initializer_list<int> frames[] = {
      {}, {kRight}, {kRight}, {kRight, kKeyB}, {kKeyB}, {kKeyA}, {}, {kLeft, kKeyA, kKeyB}, {kUp}, {}};
  RecordingStepScene stepped;
  for (const auto& keys : frames) {
    Frame(keys);
    stepped.Update();
    for (int32_t pad = 0; pad < scene::kMenuPads; ++pad) {
      input::CPadSnapshot s;
      s.ReadPadPlain(pad);
      const scene::MenuPad& got = stepped.input_seen.pad[pad];
      EXPECT_EQ(got.direction, input::DirByte(s.dir, 0)) << pad;
      EXPECT_EQ(got.entered, input::DirByte(s.dir, 1)) << pad;
      EXPECT_EQ(got.decide, s.IsDecidePushed(1)) << pad;
      EXPECT_EQ(got.cancel, s.IsCancelPushed(1)) << pad;
    }
    input::CPadSnapshot all;
    all.ReadAllPads();
    EXPECT_EQ(stepped.input_seen.all.entered, input::DirByte(all.dir, 1));
    EXPECT_EQ(stepped.input_seen.all.decide, all.IsDecidePushed(1));
    EXPECT_EQ(stepped.input_seen.all.cancel, all.IsCancelPushed(1));
    int32_t deciding = -1;
    for (int32_t pad = 3; pad >= 0; --pad)
      if (input::IsPadDecidePushed(pad)) deciding = pad;
    EXPECT_EQ(stepped.input_seen.deciding_pad, deciding);
    EXPECT_EQ(stepped.input_seen.first_button_pad, input::FindPadWithButton0Pushed());
  }
}

TEST_F(SceneStepTest, ADirectionEnteredAndTheButtonsPushedReachTheStep) {
  RecordingStepScene stepped;
  Frame({});
  Frame({kRight, kKeyB});
  stepped.Update();
  EXPECT_EQ(stepped.input_seen.pad[0].entered, 6);
  EXPECT_TRUE(stepped.input_seen.pad[0].decide);
  EXPECT_FALSE(stepped.input_seen.pad[0].cancel);
  Frame({});
  Frame({kLeft, kKeyA});
  stepped.Update();
  EXPECT_EQ(stepped.input_seen.pad[0].entered, 4);
  EXPECT_FALSE(stepped.input_seen.pad[0].decide);
  EXPECT_TRUE(stepped.input_seen.pad[0].cancel);
}

TEST_F(SceneStepTest, AnInputLockEmptiesTheMenuInput) {
  Frame({});
  Frame({kLeft, kKeyB});
  ASSERT_TRUE(input::PushInputLock(1));
  RecordingStepScene stepped;
  stepped.Update();
  input::ClearInputLocks();
  const scene::MenuPad empty;
  EXPECT_EQ(stepped.input_seen.pad[0].direction, empty.direction);
  EXPECT_EQ(stepped.input_seen.pad[0].entered, empty.entered);
  EXPECT_FALSE(stepped.input_seen.pad[0].decide);
  EXPECT_FALSE(stepped.input_seen.pad[0].cancel);
}

// A small menu: decide on any pad (after a fade of three frames) enters the
// title, cancel on pad 1 the main menu; counts the frames it ran.
class TinyMenuScene : public scene::InputScene {
 public:
  int32_t frames = 0;
  SceneChange Step(const scene::MenuInput& frame) override {
    if (++frames <= 3) return SceneChange::Stay();
    if (frame.all.decide) return SceneChange::Enter(scene::scene_no::kTitle);
    if (frame.pad[1].cancel) return SceneChange::Enter(scene::scene_no::kMainMenu);
    return SceneChange::Stay();
  }
};

// A scene that still stores the scene number itself.
class StoringScene : public scene::InputScene {
 public:
  SceneChange Step(const scene::MenuInput&) override {
    scene::g_SceneControl.scene_no = scene::scene_no::kTitle;
    return SceneChange::Stay();
  }
};

TEST_F(SceneStepTest, TheStepperRunsAScenesFramesFromHeldPadsAsTheDispatcherDoes) {
  TinyMenuScene menu;
  test_support::SceneStepper run(menu);
  EXPECT_EQ(run.Idle(10), SceneChange::Stay());
  EXPECT_EQ(run.frames(), 10);
  // A held button is pushed once: held on, it decides nothing more.
  EXPECT_EQ(run.Frame({{0, 5, test_support::kCancel}}), SceneChange::Stay());
  EXPECT_EQ(run.Tap(1, test_support::kCancel), SceneChange::Enter(scene::scene_no::kMainMenu));
  EXPECT_EQ(run.Frame({{2, 5, test_support::kDecide}}), SceneChange::Enter(scene::scene_no::kTitle));
  EXPECT_EQ(run.Frame({{2, 5, test_support::kDecide}}), SceneChange::Stay());
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kRanking) << "only the dispatcher stores the change";
}

TEST_F(SceneStepTest, TheStepperTakesBuiltValuesAndEndsATapThatNeverLands) {
  TinyMenuScene menu;
  test_support::SceneStepper run(menu);
  EXPECT_EQ(run.Frame(test_support::MenuDecide(3)), SceneChange::Stay()) << "still fading in";
  run.Idle(2);
  EXPECT_EQ(run.Frame(test_support::MenuCancel(0)), SceneChange::Stay());
  EXPECT_EQ(run.Frame(test_support::MenuEnter(1, 6)), SceneChange::Stay());
  EXPECT_EQ(run.Frame(test_support::MenuCancel(1)), SceneChange::Enter(scene::scene_no::kMainMenu));
  EXPECT_EQ(run.Frame(test_support::MenuDecide(3)), SceneChange::Enter(scene::scene_no::kTitle));
  const int32_t before = run.frames();
  EXPECT_EQ(run.Tap(0, test_support::kCancel, 20), SceneChange::Stay()) << "pad 0's cancel leads nowhere";
  EXPECT_EQ(run.frames(), before + 20);
}

TEST_F(SceneStepTest, TheStepperFailsASceneThatStoresTheSceneNumberItself) {
  StoringScene scene_that_stores;
  EXPECT_NONFATAL_FAILURE(
      {
        test_support::SceneStepper run(scene_that_stores);
        run.Frame();
      },
      "itself instead of handing its change back");
}

}  // namespace
