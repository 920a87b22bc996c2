// The start-up scene (scene 2): its steps from the first frame to the boot
// sequence (or the language reload), the catalogue dialog's frames on the
// way, and a start without loader threads.
#include "menus/wakeup_scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "support/temp_game_folder.h"
#include "support/scene_context_fixture.h"
#include "content/dlc_system.h"
#include "core/mode_words.h"
#include "core/settings.h"
#include "menus/boot_sequence.h"
#include "save/replay_store_flow.h"
#include "scene/credit_service.h"
#include "scene/scene_dlg.h"
#include "scene/scene_control.h"
#include "scene/scene_loader.h"
#include "scene/scene_object.h"
#include "scene/scene_step.h"
#include "scene/update_scene.h"

using namespace menus;
using namespace scene;
using namespace core;

namespace {

// Counts the start's follow-up above the menus.
class CountingWakeupHost : public WakeupSceneHost {
 public:
  void FinishFirstLoad() override { ++finishes; }
  int32_t finishes = 0;
};

class WakeupSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSceneGlobals();
    RegisterScene(scene_no::kStartUp, start_.get());
    folder_.Put("grpdat/BootLogo/boot_logo.csv", "lang,picture\r\njp,grpdat/BootLogo/logo00,150,20,65565,-1\r\n,-1\r\n");
    folder_.Put("DLC/DLC_0001.csv", "COLOR_SET,40\r\n");
    folder_.Put(content::kDlcTextPath, "Checking\r\n");
    saved_language_ = GetSystemSettings().Language;
    content::DLCSystem_ResetTables();
  }
  void TearDown() override {
    WakeupScene_Release();
    content::DLCSystem_Release();
    SceneLoader_SetFailThreadCreation(false);
    GetSystemSettings().Language = saved_language_;
    ResetSceneGlobals();
    ClearRegisteredScenes();
    BootLogoList_Load("grpdat/BootLogo/none.csv");
  }
  // Frames (in real time: the loader is a thread) until scene 2 is left.
  int32_t FramesToLeave() {
    g_SceneControl.ChangeTo(scene_no::kStartUp);
    for (int32_t f = 1; f < 3000; ++f) {
      screens_.dispatcher.Update(1);
      if (g_SceneControl.scene_no != scene_no::kStartUp) return f;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return -1;
  }
  TempGameFolder folder_;
  test_support::SceneContextFixture screens_;
  CountingWakeupHost host_;
  save::ReplayStoreFlow replay_store_;
  std::unique_ptr<InputScene> start_ = MakeWakeupScene(host_, replay_store_);
  uint8_t saved_language_ = 1;
};

// Without a storefront client its language reads as English (1).
TEST_F(WakeupSceneTest, TheStartReadsItsFilesAndLeadsToTheBootSequence) {
  GetSystemSettings().Language = 1;
  const int32_t frames = FramesToLeave();
  // The catalogue's dialog alone holds the start for 90 frames and its fade.
  EXPECT_GE(frames, content::kDlcMinimumFrames + 8);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kBootSequence);
  EXPECT_EQ(SceneEntryCode, 1);
  EXPECT_EQ(g_SceneWords.boot_return_from_menu, 1);
  EXPECT_EQ(g_SceneWords.startup_loader_joined, 1);
  EXPECT_EQ(WakeupScene_IsReleased(), 1);
  EXPECT_EQ(GetWakeupSceneState().load_result, 1);
  EXPECT_STREQ(BootLogoList_Entry(0).name, "grpdat/BootLogo/logo00");
  EXPECT_STREQ(content::DLCSystem().GetMessage(), "Checking");
  EXPECT_EQ(content::DLCTables().color_present[3][40], 1);
}

TEST_F(WakeupSceneTest, AnotherLanguageGoesThroughTheLanguageReload) {
  GetSystemSettings().Language = 0;
  ASSERT_GT(FramesToLeave(), 0);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kLanguageReload);
  EXPECT_EQ(SceneEntryCode, 0x10001);
}

// The scene's step hands its destination back and stores no scene number.
TEST_F(WakeupSceneTest, TheStepHandsBackTheBootSequenceOrTheLanguageReload) {
  struct Case {
    uint8_t language;
    SceneChange change;
  };
  for (const Case& c : {Case{1, SceneChange::Enter(scene_no::kBootSequence, 1)},
                        Case{0, SceneChange::Enter(scene_no::kLanguageReload, 65537)}}) {
    SCOPED_TRACE(c.language);
    GetSystemSettings().Language = c.language;
    InputScene* start = start_.get();
    const int32_t finishes_before = host_.finishes;
    g_SceneControl.ChangeTo(scene_no::kStartUp);
    SceneChange change;
    for (int32_t f = 1; f < 3000 && change.Stays(); ++f) {
      change = start->Step(MenuInput{});
      ASSERT_EQ(g_SceneControl.scene_no, scene_no::kStartUp);
      if (change.Stays()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(change, c.change);
    EXPECT_EQ(SceneEntryCode, 0);
    EXPECT_EQ(WakeupScene_IsReleased(), 1);
    // The follow-up above the menus ran once, through the host the scene
    // was built with.
    EXPECT_EQ(host_.finishes, finishes_before + 1);
  }
}

// A system message shown before the start reaches its last steps (a save
// that could not be read, say) holds the start until the player answers it.
TEST_F(WakeupSceneTest, APendingSystemMessageHoldsTheStartUntilAnswered) {
  GetSystemSettings().Language = 1;
  AppSysMessageState& message = GetAppSysMessageState();
  message = AppSysMessageState{};
  AppSysMessage_Show(3);
  g_SceneControl.ChangeTo(scene_no::kStartUp);
  int32_t frames_at_nine = 0;
  for (int32_t f = 0; f < 3000 && frames_at_nine < 20; ++f) {
    screens_.dispatcher.Update(1);
    if (GetWakeupSceneState().state == 9) ++frames_at_nine;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(frames_at_nine, 20) << "the start never waited for the message";
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kStartUp);
  CSceneMessageDlg& dialog = GetSystemMessageDlg();
  dialog.answer = 2;
  dialog.Finish();
  EXPECT_GT(FramesToLeave(), 0);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kBootSequence);
  EXPECT_EQ(message.pending, 0);
  ReleaseGlobalDialogs();
  message = AppSysMessageState{};
}

// No thread can start: the game thread reads the files itself and the start
// goes on as usual.
TEST_F(WakeupSceneTest, WithoutLoaderThreadsTheGameThreadDoesTheirWork) {
  GetSystemSettings().Language = 1;
  SceneLoader_SetFailThreadCreation(true);
  const int32_t frames = FramesToLeave();
  EXPECT_EQ(frames, 1 + 1 + content::kDlcMinimumFrames + 8 + 5);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kBootSequence);
  EXPECT_EQ(GetWakeupSceneState().load_result, 1);
  EXPECT_STREQ(BootLogoList_Entry(0).name, "grpdat/BootLogo/logo00");
  EXPECT_STREQ(content::DLCSystem().GetMessage(), "Checking");
}

}  // namespace
