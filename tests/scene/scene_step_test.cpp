// Scene changes as values: a stepped scene gets the frame's menu input as a
// value, and the dispatcher stores the change it hands back after the step,
// nothing when it stays.
#include <gtest/gtest.h>

#include <initializer_list>

#include "core/mode_words.h"
#include "input/pad_input.h"
#include "scene/scene_control.h"
#include "scene/scene_step.h"
#include "support/input_fixture.h"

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

}  // namespace
