// The main menu (scene 5): its table, its cursor, and what each mode id
// does when it is decided and when the fade-out has ended. No device: the
// screen's pictures are missing and only its table and motions run.
#include "menus/main_menu_scene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/scene_context_fixture.h"
#include "support/temp_game_folder.h"
#include "audio/se_manager.h"
#include "audio/sound_device.h"
#include "battle/battle_setup.h"
#include "battle/battle_words.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "input/pad_input.h"
#include "menus/framework_scenes.h"
#include "menus/main_menu.h"
#include "menus/main_menu_screen.h"
#include "scene/color_fade.h"
#include "scene/not_built.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "scene/scene_step.h"
#include "save/sys_save_data.h"
#include "save/sysdata_save_flow.h"
#include "save/sysdata_save_request.h"
#include "save/sysdata_settings.h"

using namespace menus;
using namespace scene;
using namespace core;

namespace {

// The character table of two fighters, for the navigator.
void SetTwoFighterTable() {
  std::vector<battle::CBtlCharaTableEntry> entries(2);
  const char* names[] = {"demo_a", "demo_b"};
  for (int32_t i = 0; i < 2; ++i) {
    entries[i].in_use = entries[i].valid = 1;
    entries[i].name_short = names[i];
    entries[i].chara_no = i;
  }
  battle::BtlCharaTable().entries = entries;
}

// A short silent wave file (mono, 16-bit, 8 kHz).
std::string SilentWave() {
  const uint32_t samples = 800, data = samples * 2;
  std::string w = "RIFF";
  const auto le = [&w](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) w += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  le(36 + data, 4);
  w += "WAVEfmt ";
  le(16, 4), le(1, 2), le(1, 2), le(8000, 4), le(16000, 4), le(2, 2), le(16, 2);
  w += "data";
  le(data, 4);
  w += std::string(data, '\0');
  return w;
}

// The demo menu's shape: 20 rows after the header, the last one hidden;
// rows 1 and 7 own three sub-entries each.
std::string TwentyRowTable() {
  std::string t = "Help,Code,Label,Voice\r\n";
  const int codes[20] = {0, 1, 100, 101, 102, 2, 3, 4, 400, 401, 402, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  for (int i = 0; i < 20; ++i)
    t += "help " + std::to_string(i) + "," + std::to_string(codes[i]) + "," + std::to_string(i) + "," +
         (i == 6 ? std::string() : std::to_string(i)) + "\r\n";
  return t;
}

TEST(MainMenuTable, TwentyRowsGiveIdsZeroToEighteenAndHideTheLast) {
  const MainMenuTable t = ReadMainMenuTable(TwentyRowTable(), "t.csv");
  EXPECT_EQ(t.entry_count, 19);
  EXPECT_EQ(t.top_count, 13);
  EXPECT_EQ(t.sub_total, 6);
  EXPECT_EQ(t.SubCount(1), 3);
  EXPECT_EQ(t.SubCount(3), 0);
  EXPECT_EQ(t.SubCount(4), 3);
  EXPECT_EQ(t.sub_ids[1][2], 4);
  EXPECT_EQ(t.sub_ids[4][0], 8);
  EXPECT_EQ(t.top_ids[12], 18);
  EXPECT_EQ(t.top_ids[13], -1);  // the hidden last row
  EXPECT_EQ(t.FindEntryByCode(401), 9);
  EXPECT_EQ(t.FindEntryByCode(13), -1);
  EXPECT_EQ(t.IdAtCursor(101), 3);
  EXPECT_EQ(t.voice_numbers[5], 5);
  EXPECT_EQ(t.voice_numbers[6], -1);  // no voice cell
  EXPECT_EQ(t.help_texts[2], "help 2");
}

TEST(MainMenuTable, AMisfitRowEndsTheMenuWithTheRowsBeforeIt) {
  struct Case {
    const char* name;
    std::string rows;
    int32_t entries, tops;
  };
  std::string eight_subs = "a,0,0\r\n";
  for (int k = 0; k < 8; ++k) eight_subs += "s," + std::to_string(100 + k) + ",1\r\n";
  std::string fifteen_tops;
  for (int i = 0; i < 16; ++i) fifteen_tops += "t," + std::to_string(i) + ",0\r\n";
  const Case cases[] = {
      {"no label", "a,0,0\r\nb,1,1\r\nc,2\r\nd,3,3\r\n", 1, 1},
      {"no code", "a,0,0\r\nb\r\nc,2,2\r\n", 0, 0},
      {"sub first", "s,100,0\r\na,0,0\r\n", 0, 0},
      {"eighth sub", eight_subs + "z,1,2\r\n", 8, 1},
      {"fifteenth top", fifteen_tops, 13, 13},
      {"blank help ends", "a,0,0\r\nb,1,1\r\n,2,2\r\nc,3,3\r\n", 1, 1},
  };
  for (const Case& c : cases) {
    const MainMenuTable t = ReadMainMenuTable("header\r\n" + c.rows, "t.csv");
    EXPECT_EQ(t.entry_count, c.entries) << c.name;
    EXPECT_EQ(t.top_count, c.tops) << c.name;
  }
}

TEST(MainMenuCursor, StepsWrapInTheirListAndTheMarkerFollows) {
  const MainMenuTable t = ReadMainMenuTable(TwentyRowTable(), "t.csv");
  struct Case {
    int32_t from, step, to;
  };
  const Case cases[] = {{100, -1, 102}, {102, +1, 100}, {101, +1, 102}, {0, -1, 12},
                        {12, +1, 0},    {3, +1, 4},     {400, -1, 402}};
  for (const Case& c : cases) EXPECT_EQ(StepMainMenuCursor(t, c.from, c.step), c.to) << c.from << " " << c.step;
  int32_t x = 0, y = 0;
  MainMenuMarkerTarget(102, &x, &y);
  EXPECT_EQ(x, 406);
  EXPECT_EQ(y, 232);
}

TEST(MainMenuNavigator, UpperCaseFirstLetterIsLookedUpInLowerCase) {
  EXPECT_EQ(NavigatorCutPath("Abc"), "./grpdat/MainMenuCS/menucha/menucha_abc.pat");
  EXPECT_EQ(NavigatorCutPath("demo_a"), "./grpdat/MainMenuCS/menucha/menucha_demo_a.pat");
  EXPECT_EQ(NavigatorCutPath("1st"), "./grpdat/MainMenuCS/menucha/menucha_1st.pat");
}

class MainMenuSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSceneGlobals();
    ResetNotBuiltReports();
    input::ResetPadInputState();
    scene_.session.menus.cursor = 0;
    g_BtlSceneWords = BtlSceneWords{};
    g_BtlSetting.SetMode(0, 0);
    // No save pending from before: the menu would save before taking input.
    save::sysdata::Reset();
    save::sysdata::ClearSavePending();
    folder_.Put("System/str_jp/MainMenuCSText.csv", TwentyRowTable());
    folder_.Put("System/str_jp/MainMenuCSHelpText.csv", "%OK%Decide\r\n");
    ScreenFade_Reset();
  }
  void TearDown() override {
    menu_.Release();
    ResetSceneGlobals();
  }
  // Enters the scene and runs it up to its input state.
  void EnterMenu() {
    g_SceneControl.ChangeTo(scene_no::kMainMenu);
    SceneEntryCode = 0;
    menu_.Enter();
    for (int i = 0; i < 40 && menu_.Cs().state != kMainMenuInput; ++i) ASSERT_EQ(menu_.Update(), 0);
    ASSERT_EQ(menu_.Cs().state, kMainMenuInput);
  }
  // Frames until the scene asks to be torn down (-1 when it never does).
  int RunUntilTornDown(int max_frames = 40) {
    for (int f = 1; f <= max_frames; ++f)
      if (menu_.Update() == -1) return f;
    return -1;
  }
  TempGameFolder folder_;
  test_support::SceneContextFixture scene_;
  save::SysDataSaveFlow& save_flow_ = scene_.save_flow;
  screens::CPadJoinCheck join_check_;
  MainMenuScene menu_{scene_.context, join_check_};
};

TEST_F(MainMenuSceneTest, EnteringReadsTheTableAndReopensOnTheParentRow) {
  scene_.session.menus.cursor = 302;
  EnterMenu();
  EXPECT_EQ(scene_.session.menus.cursor, 3);
  const CMainMenuScreen& s = *menu_.Cs().screen;
  EXPECT_EQ(s.sub_open, 0);
  EXPECT_EQ(s.table.entry_count, 19);
  EXPECT_EQ(s.guide_line, "%OK%Decide");
  EXPECT_EQ(menu_.Cs().forced_choice, kMainMenuNoForcedChoice);
}

// The pad join check the menu is built with is the one it sets: entering
// asks for one pad at least, whatever a mode asked for before.
TEST_F(MainMenuSceneTest, EnteringAsksTheHandedJoinCheckForOnePadAtLeast) {
  join_check_.mode = 1;
  screens::CPadJoinCheck other;
  other.mode = 1;
  EnterMenu();
  EXPECT_EQ(join_check_.mode, 0);
  EXPECT_EQ(other.mode, 1);
}

TEST_F(MainMenuSceneTest, AMissingTableLeavesAMenuWithNothingToChoose) {
  std::filesystem::remove(folder_.root() + "/System/str_jp/MainMenuCSText.csv");
  EnterMenu();
  EXPECT_EQ(menu_.Cs().screen->table.entry_count, 0);
  menu_.Decide(menu_.Cs().screen->FindEntryByCode(scene_.session.menus.cursor), scene::ReadMenuInput());
  EXPECT_EQ(menu_.Cs().state, kMainMenuInput);
}

TEST_F(MainMenuSceneTest, DecidedModesHandOverAfterTheTwelveFrameFade) {
  struct Case {
    int32_t id;
    int32_t scene, code;
  };
  const Case cases[] = {
      {0, scene_no::kSingleMenu, 1}, {5, scene_no::kReplayMenu, 1}, {6, scene_no::kNetworkMenu, 1},
      {11, scene_no::kCustomize, 1}, {12, scene_no::kGallery, 1},   {13, scene_no::kOptions, 1},
      {14, scene_no::kTitle, 1},     {15, scene_no::kRanking, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    EnterMenu();
    menu_.Decide(c.id, scene::ReadMenuInput());
    EXPECT_EQ(menu_.Cs().state, kMainMenuDispatch) << c.id;
    EXPECT_EQ(RunUntilTornDown(), 13) << c.id;
    EXPECT_EQ(g_SceneControl.scene_no, c.scene) << c.id;
    EXPECT_EQ(SceneEntryCode, c.code) << c.id;
    menu_.Release();
  }
}

TEST_F(MainMenuSceneTest, CancelAtTheTopGoesBackToTheTitleAndInASubMenuClosesIt) {
  EnterMenu();
  scene_.session.menus.cursor = 1;
  menu_.Decide(1, scene::ReadMenuInput());
  EXPECT_EQ(scene_.session.menus.cursor, 100);
  EXPECT_EQ(menu_.Cs().screen->sub_open, 1);
  menu_.Cs().screen->CloseSubMenu();
  EXPECT_EQ(scene_.session.menus.cursor, 1);
  EXPECT_EQ(menu_.Cs().screen->sub_open, 0);
  menu_.Cs().screen->chosen_id = kMainMenuIdReturnTitle;
  StartColorFade(12);
  menu_.Cs().state = kMainMenuDispatch;
  EXPECT_EQ(RunUntilTornDown(), 13);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kTitle);
  EXPECT_EQ(SceneEntryCode, 1);
}

TEST_F(MainMenuSceneTest, IdsWithoutAModeAreRefusedAndTheMenuStays) {
  EnterMenu();
  for (int32_t id : {-1, 19, 23}) {
    menu_.Decide(id, scene::ReadMenuInput());
    EXPECT_EQ(menu_.Cs().state, kMainMenuInput) << id;
    EXPECT_EQ(RunUntilTornDown(20), -1) << id;
    EXPECT_EQ(g_SceneControl.scene_no, scene_no::kMainMenu) << id;
  }
}

TEST_F(MainMenuSceneTest, HandOversStartTheirModes) {
  struct Case {
    int32_t id;
    int32_t scene, code, game_mode, kind;
    int32_t select_flag;
  };
  const Case cases[] = {
      {2, scene_no::kCharaSelect, 1, 2, -2, 1},  // one side with a pad: versus the CPU
      {3, scene_no::kCharaSelect, 1, 2, -2, 1},  {4, scene_no::kCharaSelect, 1, 1, -2, 0},
      {9, 40, 1, 4, -2, 0},                       {10, scene_no::kCharaSelect, 1, 5, -2, 1},
      {16, scene_no::kCharaSelect, 1, 0, kSinglePlaySurvival, 1},
      {17, scene_no::kCharaSelect, 1, 0, kSinglePlayTimeAttack, 1},
      {18, scene_no::kCharaSelect, 1, 0, kSinglePlayScoreAttack, 1},
      {8, scene_no::kCharaSelect, 1, 3, -2, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    EnterMenu();
    input::SetPlayerPad(1, -1);
    scene_.session.menus.chara_select_flag = 0;
    AutoCvcFlag = 0;
    ApplySceneChange(menu_.HandOver(c.id));
    EXPECT_EQ(g_SceneControl.scene_no, c.scene) << c.id;
    EXPECT_EQ(SceneEntryCode, c.code) << c.id;
    EXPECT_EQ(g_BtlSetting.GetGameMode(), c.game_mode) << c.id;
    if (c.kind != -2) {
      EXPECT_EQ(g_BtlSetting.remembered_kind, c.kind) << c.id;
    }
    EXPECT_EQ(scene_.session.menus.chara_select_flag, c.select_flag) << c.id;
    EXPECT_EQ(AutoCvcFlag, c.id == 4 ? 1 : 0) << c.id;
    menu_.Release();
  }
}

// The pad that decided is what the replay menu and the training shortcut
// answer to: it is kept in the session record the scene was built with,
// and a menu built on another record leaves this one alone.
TEST_F(MainMenuSceneTest, TheDecidingPadIsKeptInTheSessionRecord) {
  EnterMenu();
  ASSERT_EQ(scene_.session.menus.active_pad, -1);
  scene::MenuInput input;
  input.all.decide = true;
  input.deciding_pad = 2;
  menu_.Decide(5, input);
  EXPECT_EQ(scene_.session.menus.active_pad, 2);
  EXPECT_EQ(menu_.HandOver(5), scene::SceneChange::Enter(scene_no::kReplayMenu));
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kMainMenu) << "the change is the dispatcher's to store";
  EXPECT_EQ(scene_.session.menus.active_pad, 2);
  menu_.Release();
  test_support::SceneContextFixture other;
  MainMenuScene other_menu(other.context, join_check_);
  g_SceneControl.ChangeTo(scene_no::kMainMenu);
  other_menu.Enter();
  for (int i = 0; i < 40 && other_menu.Cs().state != kMainMenuInput; ++i) ASSERT_EQ(other_menu.Update(), 0);
  input.deciding_pad = 1;
  other_menu.Decide(5, input);
  EXPECT_EQ(other.session.menus.active_pad, 1);
  EXPECT_EQ(scene_.session.menus.active_pad, 2);
  other_menu.Release();
}

// A decision as values end to end: the frame's input names the deciding
// pad, the steps after it hand the scene change back once the fade is
// over, and only storing that change moves the game on.
TEST_F(MainMenuSceneTest, ADecisionReachesTheSceneChangeAsValues) {
  EnterMenu();
  scene::MenuInput decided;
  decided.all.decide = true;
  decided.deciding_pad = 3;
  menu_.Decide(13, decided);
  MainMenuFrame frame;
  int frames = 0;
  for (; frames < 40 && !frame.leave; ++frames) {
    frame = menu_.Step(scene::MenuInput{});
    ASSERT_EQ(g_SceneControl.scene_no, scene_no::kMainMenu);
  }
  EXPECT_EQ(frames, 13);
  EXPECT_EQ(frame.change, scene::SceneChange::Enter(scene_no::kOptions));
  EXPECT_EQ(scene_.session.menus.active_pad, 3);
  ApplySceneChange(frame.change);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kOptions);
  EXPECT_EQ(SceneEntryCode, 1);
}

TEST_F(MainMenuSceneTest, TheQuickTrainingChoiceEntersTheSelectWithCodeNinety) {
  EnterMenu();
  menu_.Cs().forced_choice = kMainMenuIdQuickTraining;
  menu_.Cs().screen->chosen_id = 0;
  StartColorFade(4);
  menu_.Cs().state = kMainMenuDispatch;
  EXPECT_EQ(RunUntilTornDown(), 5);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kCharaSelect);
  EXPECT_EQ(SceneEntryCode, 90);
  EXPECT_EQ(g_BtlSetting.GetGameMode(), 3);
}

TEST_F(MainMenuSceneTest, AnUpPressWhileTheLabelSlidesWaitsForItToStop) {
  EnterMenu();
  CMainMenuScreen& s = *menu_.Cs().screen;
  // Let the opening slide end, then start one and ask for up meanwhile.
  for (int i = 0; i < 8; ++i) s.StepParts();
  scene_.session.menus.cursor = 2;
  s.EnterCursorRow();
  ASSERT_NE(s.LookedAtLabel()->state, MainMenuLabelMover::kIdle);
  s.pending_dir = 0;
  menu_.Input(scene::ReadMenuInput());
  EXPECT_EQ(scene_.session.menus.cursor, 2);
  for (int i = 0; i < 5; ++i) s.StepParts();
  menu_.Input(scene::ReadMenuInput());
  EXPECT_EQ(scene_.session.menus.cursor, 1);
  EXPECT_EQ(s.pending_dir, 3);
}

TEST_F(MainMenuSceneTest, TheNavigatorIsTheSystemVoiceAndARandomOneComesFromTheVoicePool) {
  SetTwoFighterTable();
  struct Case {
    uint8_t setting;     // 1: a random voice
    uint8_t chosen;      // the entry the options chose
    int32_t pooled;      // the one entry in the random pool, -1 none
    const char* folder;  // the navigator
  };
  const Case cases[] = {
      {0, 1, -1, "demo_b"},  // the chosen voice stays
      {0, 7, -1, ""},        // an entry without a character: no navigator
      {1, 0, 1, "demo_b"},   // random: the only pooled entry with a character
      {1, 1, 5, "demo_a"},   // random with nothing to pick: entry 0
  };
  const std::unique_ptr<save::sysdata::SysSaveData> record = save::sysdata::NewRecord();
  save::sysdata::SysSaveData& d = *record;
  for (const Case& c : cases) {
    save::sysdata::InitNew(&d, 1);
    d.settings[save::sysdata::kSetSystemVoice] = c.setting;
    d.system_voice = c.chosen;
    std::memset(d.voice_flags, 1, 64);
    if (c.pooled >= 0) d.voice_flags[c.pooled] = 0;
    EXPECT_EQ(PickMainMenuNavigator(d), c.folder) << int(c.setting) << " " << int(c.chosen);
  }
  battle::BtlCharaTable().entries.clear();
}

TEST_F(MainMenuSceneTest, EachEntrySpeaksItsOwnVoiceAndAMissingFileLeavesItSilent) {
  ASSERT_TRUE(audio::CreateSoundDevice(vrk::SoundOutput::kLoopback));
  SetTwoFighterTable();
  // The navigator speaks with the voice of the system data the menu was
  // built with.
  scene_.sysdata.settings[save::sysdata::kSetSystemVoice] = 0;
  scene_.sysdata.system_voice = 1;
  // Rows 0 and 5 have their files; row 1's is missing; row 6 has no number.
  for (int32_t n : {0, 5, 6}) folder_.Put(MainMenuVoicePath("demo_b", n) + ".wav", SilentWave());
  EXPECT_EQ(MainMenuVoicePath("demo_b", 5), "se/mainmenu_se/demo_b/sys_010_s_0705");
  EnterMenu();
  EXPECT_EQ(menu_.Cs().screen->navigator_folder, "demo_b");
  EXPECT_TRUE(MainMenuVoices_Has(0));
  EXPECT_FALSE(MainMenuVoices_Has(1));
  EXPECT_TRUE(MainMenuVoices_Has(5));
  EXPECT_FALSE(MainMenuVoices_Has(6));
  EXPECT_EQ(MainMenuVoices_Current(), -1);
  menu_.Decide(5, scene::ReadMenuInput());
  EXPECT_EQ(MainMenuVoices_Current(), 5);
  // An entry without a voice stops nothing.
  menu_.Cs().state = kMainMenuInput;
  scene_.session.menus.cursor = 1;
  menu_.Decide(1, scene::ReadMenuInput());
  EXPECT_EQ(MainMenuVoices_Current(), 5);
  // The voice carries on past the menu; the next visit starts silent.
  menu_.Release();
  EXPECT_TRUE(MainMenuVoices_Has(5));
  scene_.session.menus.cursor = 0;
  EnterMenu();
  EXPECT_EQ(MainMenuVoices_Current(), -1);
  menu_.Release();
  MainMenuVoices_Release();
  EXPECT_FALSE(MainMenuVoices_Has(0));
  audio::ReleaseSoundDevice();
  battle::BtlCharaTable().entries.clear();
}

TEST_F(MainMenuSceneTest, ALanguageChangeIsSavedWhenTheMenuIsBack) {
  save_flow_.Reset();
  save::sysdata::SetAutoSave(scene_.sysdata, 1);
  save::sysdata::ClearSavePending();
  EnterMenu();
  g_SceneControl.ChangeTo(scene_no::kLanguageReload);
  EXPECT_EQ(menu_.Update(), -1);
  EXPECT_EQ(save::sysdata::SavePending(), 1);
  menu_.Release();
  // Back in the menu, the save runs (state 6) before it takes input.
  g_SceneControl.ChangeTo(scene_no::kMainMenu);
  menu_.Enter();
  int frames = 0;
  while (menu_.Cs().state != kMainMenuSave && frames < 40) {
    menu_.Update();
    ++frames;
  }
  EXPECT_EQ(menu_.Cs().state, kMainMenuSave);
  for (int f = 0; f < 200 && menu_.Cs().state == kMainMenuSave; ++f) menu_.Update();
  EXPECT_EQ(menu_.Cs().state, kMainMenuInput);
  EXPECT_EQ(save::sysdata::SavePending(), 0);
  EXPECT_EQ(save_flow_.LastResult(), 1);
  save_flow_.Reset();
}

}  // namespace
