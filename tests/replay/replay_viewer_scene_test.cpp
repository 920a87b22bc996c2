// The replay viewer's frames hand their scene change back: leaving without
// a choice goes back to the replay menu, a chosen file that is set up for
// playback goes on to the VS screen, one that is not back to the menu; the
// scene number is never stored by the viewer itself.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "battle/base/replay_file.h"
#include "core/mode_words.h"
#include "input/pad_input.h"
#include "replay/replay_menu.h"
#include "replay/replay_viewer.h"
#include "scene/scene_control.h"
#include "scene/scene_step.h"
#include "fake_replay_host.h"
#include "support/temp_save_root.h"

namespace {

class ReplayViewerSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(save_.root().empty());
    std::filesystem::create_directories(save_.root() + "/Replay");
    input::ResetPadInputState();
    scene::ResetSceneGlobals();
  }
  void TearDown() override {
    input::ClearScriptedPads();
    input::ResetPadInputState();
    scene::ResetSceneGlobals();
  }
  void Replay(const std::string& name) {
    battle::ReplayHeader header;
    header.players[0].chara = 0;
    header.players[1].chara = 1;
    const std::vector<uint8_t> bytes = battle::ReplayFile_Serialize(header, battle::ReplayInputData{});
    std::ofstream(save_.root() + "/Replay/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Enters the viewer and runs its frames with `button` pushed afresh every
  // other frame until it hands a change back.
  static scene::SceneChange RunPushing(FakeReplayHost& host, scene::ReplaySession& session, uint32_t button) {
    const std::unique_ptr<scene::InputScene> viewer = replay::MakeReplayViewerScene(host, session);
    scene::g_SceneControl.scene_no = scene::scene_no::kReplayViewer;
    core::SceneEntryCode = 1;
    scene::SceneChange change;
    for (int frame = 0; frame < 3000 && change.Stays(); ++frame) {
      input::SetScriptedPad(0, 5, frame % 2 == 1 ? button : 0u);
      input::UpdatePadInputsStep(1);
      change = viewer->Step(scene::MenuInput{});
      EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kReplayViewer);
      EXPECT_EQ(core::SceneEntryCode, 0);
      if (change.Stays()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    viewer->Release();
    return change;
  }

  TempSaveRoot save_{"replay_viewer_scene"};
};

constexpr uint32_t kDecide = 1u << input::kPadFaceA;
constexpr uint32_t kCancel = 1u << input::kPadFaceB;

TEST_F(ReplayViewerSceneTest, EachEndOfTheViewerHandsBackItsScene) {
  Replay("a.rep");
  struct Case {
    const char* what;
    uint32_t button;
    bool set_up;
    int32_t next;
    const char* notice;  // left for the replay menu in the session
  };
  const Case cases[] = {
      {"left without a choice", kCancel, true, scene::scene_no::kReplayMenu, ""},
      {"a file set up for playback", kDecide, true, scene::scene_no::kVsScreen, ""},
      {"a file the set-up refuses", kDecide, false, scene::scene_no::kReplayMenu,
       "This replay file cannot be played: refused here."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeReplayHost host;
    host.set_up = c.set_up;
    scene::ReplaySession session;
    EXPECT_EQ(RunPushing(host, session, c.button), scene::SceneChange::Enter(c.next, 1));
    EXPECT_EQ(host.set_ups, c.button == kDecide ? 1 : 0);
    EXPECT_EQ(session.pending_notice, c.notice);
  }
}

// The viewer's pads: the direction of the first pad holding one, and of
// cancel and decide the one the lowest pad pushes.
TEST_F(ReplayViewerSceneTest, TheLowestPadDecidesTheActionAndTheFirstDirectionCounts) {
  struct Case {
    int32_t dir0;
    uint32_t buttons0;
    int32_t dir1;
    uint32_t buttons1;
    int32_t direction, button;
  };
  const Case cases[] = {
      {5, kCancel, 5, kDecide, 0, 2}, {5, kDecide, 5, kCancel, 0, 1}, {5, 0, 5, kCancel, 0, 2},
      {5, 0, 6, 0, 6, 0},             {2, 0, 6, 0, 2, 0},            {5, 0, 5, 0, 0, 0},
  };
  for (const Case& c : cases) {
    input::ResetPadInputState();
    input::SetScriptedPad(0, 5, 0);
    input::SetScriptedPad(1, 5, 0);
    input::UpdatePadInputsStep(1);
    input::SetScriptedPad(0, c.dir0, c.buttons0);
    input::SetScriptedPad(1, c.dir1, c.buttons1);
    input::UpdatePadInputsStep(1);
    int32_t direction = -1, button = -1;
    replay::ReplayViewer_ReadPads(&direction, &button);
    EXPECT_EQ(direction, c.direction) << c.dir0 << " " << c.dir1;
    EXPECT_EQ(button, c.button) << c.buttons0 << " " << c.buttons1;
  }
  input::ClearScriptedPads();
}

}  // namespace
