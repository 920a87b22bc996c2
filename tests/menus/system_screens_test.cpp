// The system settings screen (scene 21) and the language reload (scene 41)
// without a window: pads driven frame by frame, the records in a scratch
// save folder, the language tables from small files.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_game_folder.h"
#include "support/scene_context_fixture.h"
#include "audio/bgm_player.h"
#include "audio/sound_call_log.h"
#include "battle/battle_state.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "menus/framework_scenes.h"
#include "menus/language_reload_scene.h"
#include "menus/main_menu.h"
#include "menus/system_setting_scene.h"
#include "options/option_texts.h"
#include "options/options_scene.h"
#include "save/save_data_files.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "scene/update_scene.h"

using namespace menus;

namespace {

namespace sd = save::sysdata;

constexpr uint8_t kNeutral = 0, kDown = 2, kLeft = 4, kRight = 6, kUp = 8;

class SystemSettingScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TempGameFolder>();
    input::ResetPadInputState();
    input::SetButtonRole(1);
    save::GetSaveDataFiles().Reset();
    ASSERT_TRUE(save::GetSaveDataFiles().LoadGameSettings());
    ASSERT_TRUE(save::GetSaveDataFiles().LoadSoundSetting());
    scene::g_SceneWords.sys_setting_state[0] = 0;
    scene::g_SceneWords.sys_setting_state[1] = 0;
  }
  void TearDown() override {
    audio::SetSoundInAttractSetting(1);
    scene::g_SceneControl.attract_flag = 0;
    save::GetSaveDataFiles().Reset();
    folder_.reset();
  }
  // One frame of the screen with pad 0 holding a direction and buttons;
  // then a neutral frame so that the next press is a new one.
  int32_t Frame(uint8_t dir, std::initializer_list<int> buttons = {}) {
    Pads(dir, buttons);
    const int32_t r = settings_.Update();
    Pads(kNeutral, {});
    settings_.Update();
    return r;
  }
  static void Pads(uint8_t dir, std::initializer_list<int> buttons) {
    input::PadRecord raw;
    raw.raw_dir = input::MakeDirWord(dir, 0xFF, 0xFF);
    raw.raw_device_dir = raw.raw_dir;
    for (int b : buttons) raw.raw_buttons[b] = 1;
    input::MainPadInput().SetRawRecord(0, raw);
    input::MainPadInput().UpdateLogicalStates();
  }
  static void To(int32_t item) {
    scene::g_SceneWords.sys_setting_state[0] = item;
  }
  bool FileWritten(save::RecordKind kind) const {
    return std::filesystem::exists(core::ResolveSavePath(save::GetSaveDataFiles().Record(kind).FileName()));
  }

  std::unique_ptr<TempGameFolder> folder_;
  // The record the screen is handed (new data).
  std::unique_ptr<sd::SysSaveData> record_ = sd::NewRecord();
  sd::SysSaveData& data_ = *record_;
  CSystemSettingScene settings_{data_};
};

TEST_F(SystemSettingScreen, ValuesStopAtTheEndsOfTheirRanges) {
  struct Case {
    int32_t item;
    int32_t presses;
    uint8_t dir;
    const char* shown;
  };
  const Case cases[] = {
      {2, 3, kLeft, "1"},           // WinCount stays 1
      {4, 5, kRight, "Fastest"},    // TimeSpeed stays at its last
      {5, 9, kLeft, "Infinity"},    // CharaSelectTime's first entry
      {10, 9, kRight, "Limit 10 Win"},
      {16, 12, kRight, "DESKTOP"},
      {12, 12, kRight, "1800 sec."},
      {11, 1, kLeft, "OFF"},        // DemoSound toggles whatever the direction
      {11, 1, kLeft, "ON"},
  };
  for (const Case& c : cases) {
    To(c.item);
    for (int i = 0; i < c.presses; ++i) Frame(c.dir);
    EXPECT_EQ(SystemSettingValueText(data_, c.item), c.shown) << SystemSettingLabel(c.item);
  }
}

TEST_F(SystemSettingScreen, EffectVolumesStepByTenUpToAHundred) {
  data_.settings[sd::kSetVolumeB] = 95;
  To(8);
  Frame(kRight);
  EXPECT_EQ(SystemSettingValueText(data_, 8), "100");
  Frame(kRight);
  EXPECT_EQ(SystemSettingValueText(data_, 8), "100");
  Frame(kLeft);
  EXPECT_EQ(SystemSettingValueText(data_, 8), "90");
  // The sound record follows the options' copy.
  EXPECT_EQ(save::GetSaveDataFiles().Record(save::kRecordSoundSetting).Int(save::kSsCategories), 90);
}

// Arriving on the effects volume plays the sample of effect 2 with the
// move's sound; arriving on the voices plays only the move's.
TEST_F(SystemSettingScreen, ArrivingOnTheEffectsVolumePlaysItsSample) {
  const auto sounds = [](const audio::SoundCallLog& log) { return log.Elements(audio::SoundCall::kStartAtOnce); };
  {
    audio::SoundCallLog log;
    To(7);
    Frame(kDown);
    ASSERT_EQ(scene::g_SceneWords.sys_setting_state[0], 8);
    EXPECT_EQ(sounds(log), (std::vector<int32_t>{152, 2}));
  }
  {
    audio::SoundCallLog log;
    Frame(kDown);
    ASSERT_EQ(scene::g_SceneWords.sys_setting_state[0], 9);
    EXPECT_EQ(sounds(log), (std::vector<int32_t>{152}));
  }
}

// The screen filter and the aspect ratio are written to the setting files
// as they change; the other values wait for Exit or Default.
TEST_F(SystemSettingScreen, TheDisplaySwitchesAreWrittenAtOnce) {
  To(0);
  Frame(kRight);
  EXPECT_FALSE(FileWritten(save::kRecordGameSetting));
  To(16);
  Frame(kRight);
  EXPECT_TRUE(FileWritten(save::kRecordGameSetting)) << "the aspect ratio";
  EXPECT_EQ(save::GetSaveDataFiles().Record(save::kRecordGameSetting).Int(save::kGsAspectRatio), 1);
}

TEST_F(SystemSettingScreen, TheCursorWrapsBothWays) {
  Frame(kUp);
  EXPECT_EQ(scene::g_SceneWords.sys_setting_state[0], kSystemSettingItems - 1) << "up from Difficulty: Exit";
  Frame(kDown);
  EXPECT_EQ(scene::g_SceneWords.sys_setting_state[0], 0) << "down from Exit: Difficulty";
}

TEST_F(SystemSettingScreen, CancelKeepsAChangeInMemoryWithoutWritingAndExitWrites) {
  const int32_t before = save::GetSaveDataFiles().Record(save::kRecordGameSetting).Int(save::kGsDifficulty);
  Frame(kRight);
  const int32_t after = save::GetSaveDataFiles().Record(save::kRecordGameSetting).Int(save::kGsDifficulty);
  EXPECT_EQ(after, std::min(before + 1, 4));
  // The options' copy and the live rules follow.
  EXPECT_EQ(data_.settings[6], after + 1);
  EXPECT_EQ(core::GetSystemSettings().Battle.CpuLevel, after);
  EXPECT_EQ(Frame(kNeutral, {input::kPadFaceB}), -1);
  EXPECT_FALSE(FileWritten(save::kRecordGameSetting));
  To(kSystemSettingItems - 1);
  EXPECT_EQ(Frame(kNeutral, {input::kPadFaceA}), -1);
  EXPECT_TRUE(FileWritten(save::kRecordGameSetting));
  EXPECT_TRUE(FileWritten(save::kRecordSoundSetting));
}

TEST_F(SystemSettingScreen, ExitTakesUpEditedBattleRulesAndABrokenFileKeepsThoseInForce) {
  battle::BattleInfo& info = battle::BtlState().BattleInfo;
  const battle::BattleInfo before = info;
  folder_->Put("data/BattleInfo.txt", "BattleInfo <- { DamageVal_Ground = 77 };\n");
  To(kSystemSettingItems - 1);
  ASSERT_EQ(Frame(kNeutral, {input::kPadFaceA}), -1);
  EXPECT_EQ(info.damage_val_ground, 77);
  EXPECT_EQ(info.loaded, 1);
  // Broken on disk now: the rules read last stay, and battles still run.
  folder_->Put("data/BattleInfo.txt", "BattleInfo <- {\n");
  ASSERT_EQ(Frame(kNeutral, {input::kPadFaceA}), -1);
  EXPECT_EQ(info.damage_val_ground, 77);
  EXPECT_EQ(info.loaded, 1);
  info = before;
}

TEST_F(SystemSettingScreen, DefaultRestoresTheRulesAndWritesThemAndTheScreenStays) {
  To(5);
  Frame(kLeft);
  ASSERT_EQ(SystemSettingValueText(data_, 5), "30");
  To(kSystemSettingItems - 2);
  EXPECT_EQ(Frame(kNeutral, {input::kPadFaceA}), 0);
  EXPECT_EQ(SystemSettingValueText(data_, 5), "40");
  EXPECT_EQ(SystemSettingValueText(data_, 0), "3");
  EXPECT_EQ(SystemSettingValueText(data_, 11), "ON");
  EXPECT_EQ(SystemSettingValueText(data_, 12), "600 sec.");
  EXPECT_TRUE(FileWritten(save::kRecordGameSetting));
}

// Demo sound off silences the title's demonstration only: the switch
// reaches the sound layer, and a mode the player starts from the title
// leaves the title's flag behind, so its battle is heard.
TEST_F(SystemSettingScreen, DemoSoundOffMutesTheTitleButNotTheModeStartedFromIt) {
  struct Case {
    int32_t mode, kind;
  };
  const Case cases[] = {{0, core::kSinglePlayNormal}, {0, core::kSinglePlayCsStory}, {1, 8}, {3, 8}, {4, 8}, {6, 8}};
  // The sound layer reads the flag from the scene record, as the shell
  // hands it.
  audio::SetSoundAttractSource([] { return scene::g_SceneControl.attract_flag; });
  To(11);
  Frame(kLeft);
  ASSERT_EQ(SystemSettingValueText(data_, 11), "OFF");
  EXPECT_EQ(audio::GetSoundInAttractSetting(), 0);
  for (const Case& c : cases) {
    scene::g_SceneControl.attract_flag = 1;
    EXPECT_FALSE(audio::IsSoundAudible()) << "the title's demonstration is silent";
    SetupGameMode(0, c.mode, -1, c.kind, 1, -1, 0);
    EXPECT_EQ(scene::g_SceneControl.attract_flag, 0) << c.mode;
    EXPECT_TRUE(audio::IsSoundAudible()) << c.mode;
  }
  // The decision is a value: the flag goes down when the change is stored,
  // also for a set-up that keeps the scene.
  scene::g_SceneControl.attract_flag = 1;
  const scene::SceneChange change = SetupGameModeChange(0, 1, -1, 8, 1, -1, 0);
  EXPECT_EQ(scene::g_SceneControl.attract_flag, 1) << "nothing stored before the dispatcher stores the change";
  EXPECT_TRUE(change.EndsDemonstration());
  scene::ApplySceneChange(change);
  EXPECT_EQ(scene::g_SceneControl.attract_flag, 0);
  scene::g_SceneControl.attract_flag = 1;
  SetupGameMode(0, 0, -1, core::kSinglePlayNormal, 0, -1, 0);
  EXPECT_EQ(scene::g_SceneControl.attract_flag, 0) << "a set-up that stays";
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kCharaSelect) << "the stay changed no scene";
  // On again, the demonstration is heard too.
  To(11);
  Frame(kLeft);
  scene::g_SceneControl.attract_flag = 1;
  EXPECT_EQ(audio::GetSoundInAttractSetting(), 1);
  EXPECT_TRUE(audio::IsSoundAudible());
  scene::g_SceneControl.attract_flag = 0;
  audio::SetSoundAttractSource(nullptr);
}

// The switch read back from the record at start-up reaches the sound layer
// before any menu (the options' apply runs then).
TEST_F(SystemSettingScreen, TheStoredDemoSoundSwitchIsAppliedWithTheOptions) {
  for (const int32_t stored : {0, 1, 0}) {
    save::GetSaveDataFiles().Record(save::kRecordGameSetting).SetInt(save::kGsDemoSound, stored);
    options::COptionCS::ApplySettings(data_);
    EXPECT_EQ(audio::GetSoundInAttractSetting(), stored);
  }
}

// The main menu screen hands "Option" to the mode dispatch, which opens the
// screen at once; a dispatch entered without a hand-over still waits.
TEST(ModeDispatchHandOver, AHandedOverModeIsActedOnOnceOnEntry) {
  ResetMainMenu();
  MainMenu_HandOver("Option", 0);
  scene::g_SceneControl.scene_no = 4;
  core::SceneEntryCode = 1;
  scene::ApplySceneChange(SceneProc_ModeDispatch(test_support::UnbrokenSession()));
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kSystemSettings);
  EXPECT_EQ(core::SceneEntryCode, 1);
  scene::g_SceneControl.scene_no = 4;
  core::SceneEntryCode = 1;
  scene::ApplySceneChange(SceneProc_ModeDispatch(test_support::UnbrokenSession()));
  scene::ApplySceneChange(SceneProc_ModeDispatch(test_support::UnbrokenSession()));
  EXPECT_EQ(scene::g_SceneControl.scene_no, 4) << "the hand-over is used once";
  ResetMainMenu();
}

// Scene 41 through the dispatcher: the search path first, then the tables;
// a language whose folder lacks a file reads the base folder's, and a file
// missing everywhere keeps the words read before.
class LanguageReload : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TempGameFolder>();
    scene::ClearRegisteredScenes();
    options::ReleaseOptionTexts();
    core::GetSystemSettings().Language = 1;
  }
  void TearDown() override {
    options::ReleaseOptionTexts();
    scene::ClearRegisteredScenes();
    core::GetSystemSettings().Language = 1;
    folder_.reset();
  }
  static std::string OptionText(const char* title) {
    return std::string("\"") + title + "\"\r\n";
  }
  // The steps of the scene under test: the search path it was given, then
  // the option texts read again.
  static LanguageReloadSteps Steps(std::string* path_seen) {
    LanguageReloadSteps steps;
    steps.enter = [path_seen](int32_t language) { *path_seen = language == 7 ? "lang_de/" : ""; };
    steps.run = [path_seen](int32_t) {
      core::SetSearchPath(1, path_seen->c_str());
      return options::ReloadOptionTexts();
    };
    return steps;
  }
  // Runs scene 41 from its entry until it hands over; the frames it took.
  int32_t Run(int32_t entry_code) {
    scene::RegisterScene(scene::scene_no::kLanguageReload, &reload_);
    scene::g_SceneControl.scene_no = scene::scene_no::kLanguageReload;
    core::SceneEntryCode = entry_code;
    int32_t frames = 0;
    while (scene::g_SceneControl.scene_no == scene::scene_no::kLanguageReload && frames < 10) {
      screens_.dispatcher.Update(1);
      ++frames;
    }
    return frames;
  }

  test_support::SceneContextFixture screens_;
  std::unique_ptr<TempGameFolder> folder_;
  std::string path_;
  CLanguageReloadScene reload_{Steps(&path_)};
};

TEST_F(LanguageReload, TheNewLanguagesTextsReplaceTheOldAndTheTitleFollows) {
  folder_->Put("System/str_jp/OptionCSText.csv", OptionText("Defaults"));
  folder_->Put("System/str_jp/OptionCSHelp.csv", OptionText("Help"));
  folder_->Put("lang_de/System/str_jp/OptionCSText.csv", OptionText("Standard"));
  options::EnsureOptionTexts();
  ASSERT_STREQ(options::OptionText(0, 0), "Defaults");
  core::GetSystemSettings().Language = 7;
  EXPECT_LE(Run(1), 3);
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kTitle);
  EXPECT_EQ(core::SceneEntryCode, 1);
  EXPECT_EQ(reload_.Finishes(), reload_.Runs());
  EXPECT_STREQ(options::OptionText(0, 0), "Standard");
  // The help the language lacks comes from the base folder.
  EXPECT_STREQ(options::OptionHelp(0), "Help");
  core::SetSearchPath(1, "");
}

TEST_F(LanguageReload, AFileMissingEverywhereKeepsTheOldWords) {
  folder_->Put("System/str_jp/OptionCSText.csv", OptionText("Defaults"));
  options::EnsureOptionTexts();
  std::filesystem::remove(std::filesystem::path(folder_->root()) / "System/str_jp/OptionCSText.csv");
  Run(1);
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kTitle);
  EXPECT_STREQ(options::OptionText(0, 0), "Defaults");
}

// The start-up's reload (the settings name another language than the
// storefront) reads the settings' language and goes on to the boot
// sequence; the options' reload after it goes to the title again.
TEST_F(LanguageReload, AStartUpReloadReadsTheLanguageThenTheBootAndTheNextReloadTheTitle) {
  folder_->Put("System/str_jp/OptionCSText.csv", OptionText("Defaults"));
  folder_->Put("lang_de/System/str_jp/OptionCSText.csv", OptionText("Standard"));
  options::EnsureOptionTexts();
  core::GetSystemSettings().Language = 7;
  const int32_t runs = reload_.Runs();
  Run(scene::kEntryBootAfterwards | 1);
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kBootSequence);
  EXPECT_EQ(path_, "lang_de/");
  EXPECT_EQ(reload_.Runs(), runs + 1);
  EXPECT_STREQ(options::OptionText(0, 0), "Standard");
  Run(1);
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kTitle);
  EXPECT_EQ(reload_.Runs(), runs + 2);
  core::SetSearchPath(1, "");
}

}  // namespace
