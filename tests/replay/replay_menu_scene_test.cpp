// The replay menu's frames hand their scene change back: start opens the
// replay files in the viewer, entered as from the menu; the menu never
// stores the scene number itself. The replay of an online match asks to
// go online first: yes signs in through the host, and once online the
// replay plays; a sign-in that ends without it leaves the player on the
// list; an offline match's replay plays without asking.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "battle/base/replay_file.h"
#include "battle/base/replay_input.h"
#include "core/mode_words.h"
#include "input/pad_input.h"
#include "replay/replay_menu.h"
#include "save/replay_players.h"
#include "save/replay_store.h"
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
  scene::ReplaySession session;
  const std::unique_ptr<scene::InputScene> menu = replay::MakeReplayMenuScene(host, session);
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

// A store of one replay of match kind `kind`.
void StoreOneReplay(uint8_t kind) {
  battle::ReplayHeader h;
  h.players[1].chara = 1;
  h.stage = 2;
  battle::ReplayInputData d;
  d.rounds.resize(1);
  for (int32_t e = 0; e < 8; ++e) battle::InputRle_Push(&d.rounds[0].streams[0], static_cast<uint8_t>(e % 2 + 1));
  save::RepDataTime t;
  t.words[0] = 2026;
  std::string message;
  int32_t slot = -1;
  ASSERT_TRUE(save::RepData_SaveReplay(h, d, false, t, &message, &slot)) << message;
  std::vector<uint8_t> image;
  ASSERT_EQ(save::RepData_ReadStore(&image, &message), save::RepDataRead::kLoaded) << message;
  image[static_cast<size_t>(slot) * save::kRepDataSlotBytes + save::kRepDataMatchKindAt] = kind;
  ASSERT_TRUE(save::RepData_WriteStore(image, &message)) << message;
}

struct ConnectRun {
  scene::SceneChange change;
  int32_t frames = 0;
};

// A pad of one frame: its direction and buttons.
struct Press {
  int32_t dir = 5;
  uint32_t buttons = 0;
};
constexpr uint32_t kA = 1u << input::kPadFaceA;

// Deciding, moving up (a question starts on "no") and deciding again in
// turn.
Press Deciding(int32_t frame) {
  const int32_t beat = frame % 6;
  return Press{beat == 2 ? 8 : 5, beat == 0 || beat == 4 ? kA : 0u};
}

// The menu on its store, the pad as `pads` says each frame, until the menu
// leaves or `stop` holds.
template <typename Stop, typename Pads>
ConnectRun RunMenu(FakeReplayHost& host, Stop stop, Pads pads) {
  // The first pad chose the menu: its questions answer to it.
  host.menu_pad = 0;
  input::ResetPadInputState();
  scene::ResetSceneGlobals();
  scene::ReplaySession session;
  const std::unique_ptr<scene::InputScene> menu = replay::MakeReplayMenuScene(host, session);
  scene::g_SceneControl.scene_no = scene::scene_no::kReplayMenu;
  core::SceneEntryCode = 1;
  ConnectRun run;
  for (; run.frames < 3000 && run.change.Stays() && !stop(); ++run.frames) {
    const Press press = pads(run.frames);
    input::SetScriptedPad(0, press.dir, press.buttons);
    input::UpdatePadInputsStep(1);
    run.change = menu->Step(scene::MenuInput{});
    if (run.change.Stays()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  menu->Release();
  input::ClearScriptedPads();
  input::ResetPadInputState();
  scene::ResetSceneGlobals();
  return run;
}

template <typename Stop>
ConnectRun RunDeciding(FakeReplayHost& host, Stop stop) {
  return RunMenu(host, stop, Deciding);
}

TEST(ReplayMenuScene, AnOnlineMatchsReplayGoesOnlineFirstThenPlays) {
  TempSaveRoot save("replay_menu_online");
  ASSERT_FALSE(save.root().empty());
  StoreOneReplay(100);
  FakeReplayHost host;
  const ConnectRun run = RunDeciding(host, [] { return false; });
  EXPECT_EQ(run.change, scene::SceneChange::Enter(scene::scene_no::kVsScreen)) << run.frames;
  EXPECT_EQ(host.connects, 1);
  EXPECT_EQ(host.connect_steps, host.connect_frames);
  EXPECT_GE(host.connect_draws, host.connect_frames - 1) << "its messages are drawn while it signs in";
  EXPECT_EQ(host.set_ups, 1);
  EXPECT_EQ(host.ends, 0) << "the playback's battle goes on watching the connection";
  EXPECT_EQ(save::GetReplayPlaybackKind(), save::kReplayPlaybackLocalOnline);
}

// Online already (a playback came back to the menu): leaving the menu
// (start: the replay files) ends online play first.
TEST(ReplayMenuScene, LeavingWhileOnlineEndsOnlinePlayFirst) {
  TempSaveRoot save("replay_menu_leave_online");
  ASSERT_FALSE(save.root().empty());
  StoreOneReplay(0);
  FakeReplayHost host;
  host.online = true;
  host.phase = FakeReplayHost::kOnline;
  int32_t ending_frames = 0;
  const ConnectRun run = RunMenu(
      host, [] { return false; },
      [&](int32_t frame) {
        if (host.phase == FakeReplayHost::kEnding) ++ending_frames;
        return Press{5, frame % 2 == 1 ? 1u << input::kPadStart : 0u};
      });
  EXPECT_EQ(run.change, scene::SceneChange::EnterReplayViewerFromMenu()) << run.frames;
  EXPECT_EQ(host.ends, 1);
  EXPECT_EQ(host.phase, FakeReplayHost::kAtRest) << "the menu left once online play had ended";
  EXPECT_EQ(ending_frames, host.end_frames);
  EXPECT_EQ(host.connects, 0);
}

TEST(ReplayMenuScene, ASignInThatEndsWithoutGoingOnlineLeavesThePlayerOnTheList) {
  TempSaveRoot save("replay_menu_offline");
  ASSERT_FALSE(save.root().empty());
  StoreOneReplay(101);
  FakeReplayHost host;
  host.connect_result = -1;
  // Stopped once the player has been asked a second time.
  const ConnectRun run = RunDeciding(host, [&] { return host.connects == 2; });
  EXPECT_TRUE(run.change.Stays());
  EXPECT_EQ(host.connects, 2) << "asked again from the list";
  EXPECT_EQ(host.checks, 0);
  EXPECT_EQ(host.set_ups, 0);
}

// The second face button ("D") protects the replay under the cursor, the
// first ("C") only marks the winners; leaving writes the protection back.
TEST(ReplayMenuScene, TheSecondFaceButtonProtectsAndTheStoreKeepsIt) {
  TempSaveRoot save("replay_menu_protect");
  ASSERT_FALSE(save.root().empty());
  StoreOneReplay(0);
  for (const int32_t button : {input::kPadFaceX, input::kPadFaceY}) {
    SCOPED_TRACE(button == input::kPadFaceX ? "the first face button" : "the second face button");
    FakeReplayHost host;
    int32_t shown_at = -1;
    const ConnectRun run = RunMenu(
        host, [] { return false; },
        [&](int32_t frame) {
          if (shown_at < 0 && host.online_asks > 0) shown_at = frame;
          if (shown_at < 0) return Press{};
          const int32_t t = frame - shown_at;
          if (t == 20) return Press{5, 1u << button};
          if (t == 28) return Press{5, 1u << input::kPadFaceB};
          if (t < 40) return Press{};
          return Deciding(t - 40 + 1);
        });
    EXPECT_EQ(run.change, scene::SceneChange::Enter(scene::scene_no::kMainMenu)) << run.frames;
    std::vector<uint8_t> image;
    std::string message;
    ASSERT_EQ(save::RepData_ReadStore(&image, &message), save::RepDataRead::kLoaded) << message;
    EXPECT_EQ(save::RepDataSlot_IsProtected(image.data()), button == input::kPadFaceY);
    EXPECT_EQ(host.set_ups, 0);
  }
}

TEST(ReplayMenuScene, AnOfflineMatchsReplayPlaysWithoutAsking) {
  TempSaveRoot save("replay_menu_local");
  ASSERT_FALSE(save.root().empty());
  StoreOneReplay(0);
  FakeReplayHost host;
  const ConnectRun run = RunDeciding(host, [] { return false; });
  EXPECT_EQ(run.change, scene::SceneChange::Enter(scene::scene_no::kVsScreen));
  EXPECT_EQ(host.connects, 0);
  EXPECT_EQ(host.set_ups, 1);
  EXPECT_EQ(save::GetReplayPlaybackKind(), save::kReplayPlaybackLocal);
}

}  // namespace
