// The replay menu's frames hand their scene change back: start opens the
// replay files in the viewer, entered as from the menu; the menu never
// stores the scene number itself.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "core/mode_words.h"
#include "input/pad_input.h"
#include "replay/replay_menu.h"
#include "scene/scene_control.h"
#include "scene/scene_step.h"
#include "fake_replay_host.h"
#include "support/temp_save_root.h"

namespace {

TEST(ReplayMenuScene, StartHandsBackTheViewerEnteredFromTheMenu) {
  TempSaveRoot save("replay_menu_scene");
  ASSERT_FALSE(save.root().empty());
  input::ResetPadInputState();
  scene::ResetSceneGlobals();
  FakeReplayHost host;
  const std::unique_ptr<scene::InputScene> menu = replay::MakeReplayMenuScene(host);
  scene::g_SceneControl.scene_no = scene::scene_no::kReplayMenu;
  core::SceneEntryCode = 1;
  scene::SceneChange change;
  for (int frame = 0; frame < 3000 && change.Stays(); ++frame) {
    input::SetScriptedPad(0, 5, frame % 2 == 1 ? 1u << input::kPadStart : 0u);
    input::UpdatePadInputsStep(1);
    change = menu->Step(scene::MenuInput{});
    ASSERT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kReplayMenu);
    ASSERT_EQ(core::SceneEntryCode, 0);
    if (change.Stays()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(change, scene::SceneChange::EnterReplayViewerFromMenu());
  EXPECT_EQ(scene::g_SceneWords.replay_viewer_from_menu, 0) << "the word is set when the change is stored";
  menu->Release();
  input::ClearScriptedPads();
  input::ResetPadInputState();
  scene::ResetSceneGlobals();
}

}  // namespace
