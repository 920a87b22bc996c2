// The ending (scene 11) as the dispatcher runs it: the placeholder when a
// run has no ending talk, the demo fighter's ending played through its roll
// and last pictures, and what the clear leaves in the save data.
#include "menus/ending_scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/view.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "core/mode_words.h"
#include "gfx/dx_texture.h"
#include "input/pad_input.h"
#include "save/sys_save_data.h"
#include "save/sysdata_image.h"
#include "scene/credit_service.h"
#include "scene/scene_control.h"
#include "talk/talk.h"
#include "talk/talk_controller.h"
#include "talk/talk_ending.h"
#include "talk/talk_picture.h"
#include "support/scene_context_fixture.h"
#include "support/sys_data.h"
#include "support/talk_system.h"

using namespace menus;

namespace {

// Pictures without a device: a texture of the size of the kind named.
gfx::DxTexHandle SizedPicture(const char* base) {
  const std::string name(base);
  if (!core::FileExists((name + ".png").c_str())) return nullptr;
  if (name.find("credit") != std::string::npos) return gfx::CreateDxTexture(nullptr, 560, 200);
  if (name.find("_ed001") != std::string::npos) return gfx::CreateDxTexture(nullptr, 640, 720);
  return gfx::CreateDxTexture(nullptr, 1280, 720);
}

class EndingSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_root_ = core::GetDataRoot();
    core::SetDataRoot(GAME_DATA_ROOT);
    scene::ResetSceneGlobals();
    scene::ResetAppCreditState();
    input::ResetPadInputState();
    ResetEndingScene();
    talk::SetTalkPictureLoader(&SizedPicture);
    saved_table_ = battle::BtlCharaTable().entries;
    battle::BtlCharaTable().entries.clear();
    for (const char* name : {"demo_a", "demo_b"}) {
      battle::CBtlCharaTableEntry e;
      e.valid = e.alive = e.in_use = 1;
      e.name_short = name;
      battle::BtlCharaTable().entries.push_back(e);
    }
    save::sysdata::InitNew(&test_support::TestSysData(), 1);
    talk::SetTalkSetting(test_support::TestSysData(), 1, 1);
    save::sysdata::ClearSavePending();
    core::g_BtlSetting.SetMode(0, 0);
    for (battle::CBtlPcInfo& info : battle::BtlState().BtlPcInfo) info.Reset(1);
  }
  void TearDown() override {
    test_support::TestTalk().Release();
    talk::SetTalkPictureLoader(nullptr);
    talk::SetTalkSetting(test_support::TestSysData(), 1, 0);
    battle::BtlCharaTable().entries = saved_table_;
    input::ClearScriptedPads();
    input::ResetPadInputState();
    for (battle::CBtlPcInfo& info : battle::BtlState().BtlPcInfo) info.Reset(1);
    talk::ResetTalkEndingInfo();
    save::sysdata::InitNew(&test_support::TestSysData(), 1);
    core::g_BtlSetting.arcade_variant[0] = core::g_BtlSetting.arcade_variant[1] = 0;
    scene::ResetSceneGlobals();
    core::SetDataRoot(old_root_);
  }
  // The run's fighter cleared the route: the win demo hands over.
  static void Clear(int32_t chara) {
    battle::BtlState().BtlPcInfo[0].chara_no = chara;
    scene::g_SceneControl.ChangeToEnding(1);
  }
  // One frame with pad 0's decide held when asked (pushed afresh every
  // other frame).
  static void Frame(bool decide, int i) {
    input::SetScriptedPad(0, 5, decide && i % 2 == 0 ? 1u << input::kPadFaceA : 0u);
    input::UpdatePadInputsStep(1);
    EndingScene_Update(test_support::UnbrokenSession(), battle::BattleView(battle::BtlState()), test_support::TestTalk(),
                       test_support::TestSysData());
    // A load takes a frame of its own, however busy the machine.
    const talk::CTalkController* c = test_support::TestTalk().Controller();
    for (int spin = 0; c != nullptr && spin < 5000 && c->state == talk::kStateLoading &&
                       c->loaderThread.Result() == talk::kLoadRunning && c->loadThreadPending == 0;
         ++spin)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::string old_root_;
  std::vector<battle::CBtlCharaTableEntry> saved_table_;
};

TEST_F(EndingSceneTest, WithoutAnEndingTalkThePlaceholderStandsFor182Frames) {
  Clear(1);  // demo_b's ending talk is taken away below
  // A run whose mode has no ending talk: the story kind builds no path.
  core::g_BtlSetting.SetMode(0, core::kSinglePlayCsStory);
  int frames = 0;
  while (scene::g_SceneControl.scene_no == scene::scene_no::kEnding && frames < 400) {
    Frame(false, frames);
    ++frames;
    if (frames == 1) {
      EXPECT_EQ(EndingScene().talkRunning, 0);
      EXPECT_EQ(EndingScene().frames, 1u);
    }
  }
  EXPECT_EQ(frames, 182);
  EXPECT_EQ(EndingScene().frames, 182u);
  EXPECT_EQ(scene::g_SceneControl.scene_no, 19);  // the game clear follows
  EXPECT_EQ(core::SceneEntryCode, 1);
}

TEST_F(EndingSceneTest, TheDemoFightersEndingPlaysItsTalkRollAndLastPicturesThenTheGameClear) {
  talk::LoadEndingCgInfo();
  ASSERT_TRUE(talk::LoadTalkEndingInfo());
  Clear(0);
  bool rolled = false, pictures = false;
  int frames = 0;
  for (; frames < 6000 && scene::g_SceneControl.scene_no == scene::scene_no::kEnding; ++frames) {
    Frame(true, frames);
    if (frames == 0) {
      ASSERT_EQ(EndingScene().talkRunning, 1);
    }
    if (const talk::CTalkController* c = test_support::TestTalk().Controller()) {
      if (frames < 2) {
        EXPECT_EQ(c->endingBgm, 40) << "the demo table's music";
      }
      rolled = rolled || c->state == talk::kStateStaffRoll;
      pictures = pictures || c->state == talk::kStateLastPictures;
    }
  }
  EXPECT_TRUE(rolled);
  EXPECT_TRUE(pictures);
  EXPECT_EQ(scene::g_SceneControl.scene_no, 19);
  EXPECT_EQ(test_support::TestTalk().Controller(), nullptr);  // released with the scene
  // The clear was counted for the fighter.
  EXPECT_EQ(save::sysdata::Chara(test_support::TestSysData(), 0)->arcade_clear_count, 1u);
}

TEST_F(EndingSceneTest, TheSecondClearOfCharacterSixMarksTheRepeatEndingAndTheSaveOnce) {
  save::sysdata::Chara(test_support::TestSysData(), 6)->clear_record[0] = 1;
  Clear(6);  // no table entry: the placeholder runs
  for (int i = 0; i < 400 && scene::g_SceneControl.scene_no == scene::scene_no::kEnding; ++i) Frame(false, i);
  EXPECT_EQ(test_support::TestSysData().repeat_clear_ending, 1);
  EXPECT_EQ(save::sysdata::SavePending(), 1);
  // The flag goes into the save image and comes back with it; a later run
  // (of a game that read that save) leaves the save flag alone.
  std::vector<uint8_t> image(save::sysimage::kEnd);
  ASSERT_TRUE(save::SerializeSysDataRecord(test_support::TestSysData(), image.data(), image.size()));
  save::sysdata::InitNew(&test_support::TestSysData(), 1);
  ASSERT_EQ(test_support::TestSysData().repeat_clear_ending, 0);
  ASSERT_EQ(save::DeserializeSysData(image.data(), image.size(), &test_support::TestSysData()), save::SysDataRead::kOk);
  EXPECT_EQ(test_support::TestSysData().repeat_clear_ending, 1);
  save::sysdata::ClearSavePending();
  ResetEndingScene();
  Clear(6);
  for (int i = 0; i < 400 && scene::g_SceneControl.scene_no == scene::scene_no::kEnding; ++i) Frame(false, i);
  EXPECT_EQ(test_support::TestSysData().repeat_clear_ending, 1);
  EXPECT_EQ(save::sysdata::SavePending(), 0);
  // Another fighter's clears never mark it.
  test_support::TestSysData().repeat_clear_ending = 0;
  save::sysdata::Chara(test_support::TestSysData(), 1)->clear_record[0] = 5;
  Clear(1);
  core::g_BtlSetting.SetMode(0, core::kSinglePlayCsStory);
  for (int i = 0; i < 400 && scene::g_SceneControl.scene_no == scene::scene_no::kEnding; ++i) Frame(false, i);
  EXPECT_EQ(test_support::TestSysData().repeat_clear_ending, 0);
}

// The step hands the following scene back and stores none: the scene
// number stays the ending's until the dispatcher stores the change.
TEST_F(EndingSceneTest, TheStepHandsBackTheSceneTheRunNamesAndStoresNone) {
  struct Case {
    int32_t ending_kind;
    int32_t next;
  };
  for (const Case c : {Case{0, 19}, Case{19, 19}, Case{21, 21}}) {
    SCOPED_TRACE(c.ending_kind);
    ResetEndingScene();
    scene::g_SceneControl.ChangeToEnding(0);
    scene::g_SceneWords.ending_kind = c.ending_kind;
    core::g_BtlSetting.SetMode(0, core::kSinglePlayCsStory);  // no ending talk: the placeholder
    scene::SceneChange change;
    int frames = 0;
    for (; frames < 400 && change.Stays(); ++frames) {
      input::UpdatePadInputsStep(1);
      change = EndingScene_Step(test_support::UnbrokenSession(), battle::BattleView(battle::BtlState()), test_support::TestTalk(),
                                test_support::TestSysData());
      ASSERT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kEnding);
      ASSERT_EQ(core::SceneEntryCode, 0);
    }
    EXPECT_EQ(frames, 182);
    EXPECT_EQ(change, scene::SceneChange::Enter(c.next, 1));
  }
}

// A boss rush ends with its own ending talk (situation 80), unless the win
// demo tried the talk after its last battle: then the ending goes on with
// the talk that follows it (90), told once, and the word is used up.
TEST_F(EndingSceneTest, ABossRushEndsWithItsOwnTalkUnlessTheTalkAfterTheLastBattleWasTried) {
  struct Case {
    bool tried;
    const char* script;
  };
  for (const Case c : {Case{false, "/98br/demo_a/br_talk_demo_a_80.txt"}, Case{true, "/98br/demo_a/br_talk_demo_a_90.txt"}}) {
    SCOPED_TRACE(c.tried);
    ResetEndingScene();
    core::g_BtlSetting.SetMode(0, 0);
    core::g_BtlSetting.arcade_variant[0] = 1;
    EndingScene_NotePostBattleTalk(c.tried);
    Clear(0);
    Frame(false, 0);
    EXPECT_EQ(EndingScene().talkRunning, 1);
    EXPECT_EQ(EndingScene().postBattleTalkStarted, 0);
    const talk::CTalkController* controller = test_support::TestTalk().Controller();
    ASSERT_NE(controller, nullptr);
    const std::string& path = controller->scriptPath;
    const std::string want(c.script);
    EXPECT_TRUE(path.size() >= want.size() && path.compare(path.size() - want.size(), want.size(), want) == 0) << path;
    for (int i = 1; i < 6000 && scene::g_SceneControl.scene_no == scene::scene_no::kEnding; ++i) Frame(true, i);
    EXPECT_EQ(scene::g_SceneControl.scene_no, 19);
    core::g_BtlSetting.arcade_variant[0] = 0;
    test_support::TestTalk().Release();
  }
}

// The second boss rush has no ending scripts of its own: its ending is the
// placeholder, whatever the first rush's fighter has.
TEST_F(EndingSceneTest, TheSecondBossRushEndsOnThePlaceholder) {
  core::g_BtlSetting.SetMode(0, 0);
  core::g_BtlSetting.arcade_variant[1] = 1;
  Clear(0);
  int frames = 0;
  for (; frames < 400 && scene::g_SceneControl.scene_no == scene::scene_no::kEnding; ++frames) {
    Frame(false, frames);
    if (frames == 0) {
      EXPECT_EQ(EndingScene().talkRunning, 0);
    }
  }
  EXPECT_EQ(frames, 182);
}

}  // namespace
