// The option pages and the options scene without a window: the page base's
// input rules, pages storing into the save data's options block, the
// options taking hold in the game (the next battle's rules, the volumes),
// the list's cursor and the direct mode the main menu uses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "audio/sound_call_log.h"
#include "audio/sound_volumes.h"
#include "battle/battle_start.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "core/settings.h"
#include "gfx/draw_list.h"
#include "input/keyboard_bindings.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "options/option_pages.h"
#include "options/option_texts.h"
#include "options/options_scene.h"
#include "platform/input_devices.h"
#include "save/sys_save_data.h"
#include "save/sysdata_image.h"
#include "save/sysdata_save_request.h"
#include "save/sysdata_settings.h"
#include "scene/scene_control.h"
#include "scene/sys_window.h"
#include "storefront/storefront.h"
#include "support/temp_save_root.h"

using namespace options;

namespace {

namespace sd = save::sysdata;

const std::filesystem::path kRoot =
    std::filesystem::temp_directory_path() / ("options_tests_" + std::to_string(::getpid()));

// The texts the pages read: the rows and help lines they use, CR LF.
void WriteTexts() {
  const std::filesystem::path dir = kRoot / "System/str_jp";
  std::filesystem::create_directories(dir);
  std::vector<std::string> rows(80);
  rows[0] = "Defaults";
  rows[1] = "Back";
  rows[2] = "Start";
  rows[5] = "Autosave,Off,On";
  rows[6] = "Save now";
  rows[7] = "Load";
  rows[10] = "VS offline,Show,Skip";
  rows[11] = "VS online,Show,Skip";
  rows[12] = "Difficulty,1,2,3,4,5";
  rows[13] = "Rounds,1,2,3";
  rows[14] = "Rounds VS,1,2,3";
  rows[15] = "Time,45,80,99,120,none";
  rows[16] = "Time VS,45,80,99,120,none";
  rows[17] = "Pause,Press,Hold";
  rows[18] = "Delay,0,1,2,3,4";
  rows[19] = "Switch,Off,On";
  rows[20] = "Flag 1,Off,On";
  rows[21] = "Flag 2,Off,On";
  rows[22] = "Win limit,0,1,2,3,4,5,6,7,8,9,10";
  rows[32] = "Advance,Auto,Key";
  rows[33] = "Reveal,Slow,At once";
  rows[41] = "Sound";
  rows[43] = "Controller";
  rows[44] = "Message";
  rows[45] = "Profile";
  for (int r = 54; r <= 58; ++r) rows[r] = "Replay " + std::to_string(r) + ",Off,On";
  rows[60] = "Key guide,a,b,c";
  rows[63] = "Keyboard";
  rows[68] = "Keyboard 2,Off,On";
  rows[72] = "Glyphs,a,b";
  rows[52] = "Language,ja,en,zh,zhs,ko,fr,it,de,es";
  rows[59] = "Start-up,Title,Menu,Training,Network";
  rows[23] = "Master";
  rows[24] = "Music";
  rows[25] = "Effects";
  rows[26] = "Voices";
  rows[53] = "VSync,Off,On";
  rows[65] = "Size";
  rows[66] = "Mode,Window,Full,Borderless";
  rows[71] = "AA,Off,2,4";
  rows[73] = "Brightness,1,2,3,4,5,6,7,8,9,10";
  rows[74] = "Aspect,a,b,c,d";
  rows[75] = "Quality,Normal,High";
  std::ofstream text(dir / "OptionCSText.csv", std::ios::binary);
  for (const std::string& r : rows) text << r << "\r\n";
  std::ofstream help(dir / "OptionCSHelp.csv", std::ios::binary);
  for (int i = 0; i < 67; ++i) help << "help " << i << "\r\n";
}

struct RootCleanup {
  ~RootCleanup() {
    std::error_code ec;
    std::filesystem::remove_all(kRoot, ec);
  }
} g_cleanup;

constexpr int kUp = 0x26, kRight = 0x27, kDown = 0x28, kLeft = 0x25;
constexpr int kDecide = 'X', kCancel = 'Z';

class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    input::ResetPadInputState();
    input::ResetKeyboardContext();
    vrk::InputDeviceManager::Instance().CreateKeyboard();
    for (int i = 0; i < 4; ++i) input::GetPadConfig(i).ResetToDefaults();
    input::GetSystemPadConfig().ResetToDefaults();
    WriteTexts();
    core::SetDataRoot(kRoot.string());
    ReleaseOptionTexts();
    EnsureOptionTexts();
    sd::ClearSavePending();
    core::GetSystemSettings().SetDefaults();
    log_ = std::make_unique<audio::SoundCallLog>();
  }
  void TearDown() override {
    COptionCS::Release();
    log_.reset();
    input::ResetKeyboardContext();
  }

  // One frame with exactly these keys down.
  static void Frame(std::initializer_list<int> keys) {
    uint8_t bytes[256] = {};
    for (int k : keys) bytes[k & 0xFF] = 0x80;
    vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
    input::UpdatePadInputsStep(1);
  }
  // A key down for one frame and up for the next, the page stepped after
  // each; the first frame's result.
  static int32_t Tap(COptionCSComponent& page, int key) {
    Frame({key});
    const int32_t r = page.Update();
    Frame({});
    if (r == kPageStay) page.Update();
    return r;
  }
  std::unique_ptr<COptionCSComponent> Open(int32_t kind) {
    std::unique_ptr<COptionCSComponent> page = CreateOptionPage(kind, data_, &save_flow_);
    page->BuildItems();
    page->ResetZoomKind(0, 1);
    return page;
  }
  std::vector<int32_t> Sounds() const { return log_->Elements(audio::SoundCall::kStartAtOnce); }

  std::unique_ptr<audio::SoundCallLog> log_;
  // The record the pages are handed (new data), which the flow saves.
  std::unique_ptr<sd::SysSaveData> record_ = sd::NewRecord();
  sd::SysSaveData& data_ = *record_;
  save::SysDataSaveFlow save_flow_{save::SaveBlockHosts{}, data_};
};

TEST_F(Options, TheGamePageShowsNewDataAsItsDefaultsAndStopsAtItsEnds) {
  std::unique_ptr<COptionCSComponent> page = Open(4);
  // New data holds 3, 2, 2, 2, 2, 0 and 2, the play switch 0 and the two
  // online bytes 0 and 1: every item on its default.
  const std::vector<int32_t> defaults = {2, 1, 1, 2, 2, 0, 2, 0, 0, 1};
  for (int32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(page->Choice(i), defaults[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(page->GetItemColor(i, page->Choice(i), 0xFFFFFFFFu), 0xFFFFFFFFu) << i;
  }
  EXPECT_EQ(Tap(*page, kRight), kPageStay);
  EXPECT_EQ(Tap(*page, kRight), kPageStay);
  EXPECT_EQ(data_.settings[6], 5) << "the fifth difficulty is stored as 5";
  EXPECT_EQ(sd::SavePending(), 1);
  EXPECT_EQ(page->GetItemColor(0, page->Choice(0), 0xFFFFFFFFu), kOptionChangedColour);
  const size_t sounds = Sounds().size();
  // Right on the last choice: nothing, and silent.
  EXPECT_EQ(Tap(*page, kRight), kPageStay);
  EXPECT_EQ(page->Choice(0), 4);
  EXPECT_EQ(Sounds().size(), sounds);
  COptionCS::ApplySettings(data_);
  EXPECT_EQ(core::GetSystemSettings().Battle.CpuLevel, 4);
  // Up from the first item wraps to the last (back), then the defaults.
  Tap(*page, kUp);
  EXPECT_EQ(page->Cursor(), page->ItemCount() - 1);
  Tap(*page, kUp);
  EXPECT_EQ(Tap(*page, kDecide), kPageStay) << "the defaults leave the page open";
  EXPECT_EQ(data_.settings[6], 3);
  EXPECT_EQ(Sounds().back(), kSeDecide);
}

TEST_F(Options, TheGamePagesLastSwitchesAndTheVersusWinLimitAreStored) {
  std::unique_ptr<COptionCSComponent> game = Open(4);
  for (int32_t i = 0; i < 7; ++i) Tap(*game, kDown);
  Tap(*game, kRight);
  Tap(*game, kDown);
  Tap(*game, kRight);
  Tap(*game, kDown);
  Tap(*game, kLeft);
  EXPECT_EQ(data_.settings[sd::kSetPlaySwitch], 1);
  EXPECT_EQ(data_.option_b, 1);
  EXPECT_EQ(data_.option_c, 0);
  // The versus page's win limit: the count as chosen, at block byte 12.
  std::unique_ptr<COptionCSComponent> versus = Open(10);
  for (int32_t i = 0; i < 4; ++i) Tap(*versus, kDown);
  for (int32_t i = 0; i < 4; ++i) Tap(*versus, kRight);
  EXPECT_EQ(data_.settings[sd::kSetVersusWinLimit], 4);
  // A stored count past 10 loads as no limit.
  data_.settings[sd::kSetVersusWinLimit] = 40;
  versus->LoadSettings();
  EXPECT_EQ(versus->Choice(4), 0);
}

TEST_F(Options, TheSystemPagesStartUpAndLanguageItems) {
  // Leaving through the language writes the settings file.
  const TempSaveRoot save_root("options_language");
  core::GetSystemSettings().Language = 1;
  data_.option_a = 7;  // past the choices: the title
  std::unique_ptr<COptionCSComponent> page = Open(0);
  constexpr int32_t kStartUp = 7, kLanguage = 8;
  EXPECT_EQ(page->Choice(kStartUp), 0);
  EXPECT_EQ(page->Choice(kLanguage), 1);
  for (int32_t i = 0; i < kStartUp; ++i) Tap(*page, kDown);
  Tap(*page, kRight);
  EXPECT_EQ(data_.option_a, 1);
  save::SceneSaveData save_data(data_);  // the record the options page writes
  EXPECT_EQ(save_data.StartUpOptionByte(), 1) << "the start-up goes on to the main menu";
  data_.option_a = 9;
  EXPECT_EQ(save_data.StartUpOptionByte(), 0);
  data_.option_a = 1;
  // Decide on the language leaves the options, changed or not.
  Tap(*page, kDown);
  EXPECT_EQ(Tap(*page, kDecide), kPageLeaveOptions);
  // A change takes hold at once; back then leaves for the reload too.
  std::unique_ptr<COptionCSComponent> again = Open(0);
  for (int32_t i = 0; i < kLanguage; ++i) Tap(*again, kDown);
  Tap(*again, kRight);
  EXPECT_EQ(CurrentLanguage(), 2);
  EXPECT_EQ(data_.settings[sd::kSetLanguage], 2);
  EXPECT_EQ(Tap(*again, kCancel), kPageLeaveOptions);
  core::GetSystemSettings().Language = 1;
}

TEST_F(Options, TheDisplayPageAppliesOnlyOnDecide) {
  std::vector<std::vector<int32_t>> display_requests;
  core::CSystemSettings& s = core::GetSystemSettings();
  s.ResolutionType = 5;
  s.Brightness = 12;  // edited by hand past the last choice
  std::unique_ptr<COptionCSComponent> page = Open(2);
  auto* display = dynamic_cast<COptionDisplay*>(page.get());
  ASSERT_NE(display, nullptr);
  // A press, and what the page hands back after it.
  const auto press = [&](auto key) {
    const int32_t result = Tap(*page, key);
    int32_t r[4];
    if (display->TakeRequest(r)) display_requests.push_back({r[0], r[1], r[2], r[3]});
    return result;
  };
  EXPECT_EQ(page->ChoiceCount(0), 9);
  EXPECT_EQ(page->Choice(0), 5);
  EXPECT_EQ(page->Choice(4), 4) << "out of range shows the default";
  // Moving values and going back applies nothing.
  press(kRight);
  press(kDown);
  press(kRight);
  EXPECT_EQ(page->Choice(0), 6);
  EXPECT_EQ(page->Choice(1), 1);
  EXPECT_TRUE(display_requests.empty());
  EXPECT_EQ(s.ResolutionType, 5);
  EXPECT_EQ(s.FullScreen, 0);
  // Decide on the brightness sends the window's four values with it.
  for (int i = 0; i < 3; ++i) press(kDown);
  press(kLeft);
  EXPECT_EQ(press(kDecide), kPageStay);
  ASSERT_EQ(display_requests.size(), 1u);
  EXPECT_EQ(display_requests[0], (std::vector<int32_t>{1, 6, 1, 0}));
  EXPECT_EQ(s.Brightness, 3);
  // The defaults item puts all seven back and applies them at once.
  for (int i = 0; i < 3; ++i) press(kDown);
  EXPECT_EQ(press(kDecide), kPageStay);
  ASSERT_EQ(display_requests.size(), 2u);
  EXPECT_EQ(display_requests[1], (std::vector<int32_t>{0, 0, 1, 0}));
  EXPECT_EQ(s.Brightness, 4);
  EXPECT_EQ(s.CharacterQualityUp, 1);
  // Back closes without another request.
  press(kDown);
  EXPECT_EQ(press(kDecide), kPageClose);
  EXPECT_EQ(display_requests.size(), 2u);
}

// A page opened by another screen hands its window request over through
// the options once, for the frame loop to give to the window.
TEST_F(Options, TheOptionsHandTheDisplayRequestOverOnce) {
  core::GetSystemSettings().ResolutionType = 5;
  COptionCS::Init(2, 100, data_);
  ASSERT_NE(dynamic_cast<COptionDisplay*>(COptionCS::Page()), nullptr);
  int32_t request[4];
  for (int i = 0; i < 40; ++i) {
    Frame({});
    COptionCS::Update();
  }
  EXPECT_FALSE(COptionCS::TakeDisplayRequest(request));
  Frame({kDecide});
  COptionCS::Update();
  ASSERT_TRUE(COptionCS::TakeDisplayRequest(request));
  EXPECT_EQ(std::vector<int32_t>(request, request + 4), (std::vector<int32_t>{0, 5, 1, 0}));
  EXPECT_FALSE(COptionCS::TakeDisplayRequest(request)) << "handed over once";
  Frame({});
  COptionCS::Update();
  EXPECT_FALSE(COptionCS::TakeDisplayRequest(request));
}

TEST_F(Options, StoredValuesTheGameNeverWritesLoadAsTheDefaults) {
  data_.settings[6] = 0;
  data_.settings[8] = 9;
  data_.settings[10] = 200;
  std::unique_ptr<COptionCSComponent> page = Open(4);
  EXPECT_EQ(page->Choice(0), 2);
  EXPECT_EQ(page->Choice(2), 1);
  EXPECT_EQ(page->Choice(4), 2);
  // Applied as they are stored: a 0 difficulty is the easiest, not -1.
  data_.settings[6] = 0;
  COptionCS::ApplySettings(data_);
  EXPECT_EQ(core::GetSystemSettings().Battle.CpuLevel, 0);
  EXPECT_EQ(core::GetSystemSettings().Battle.VsRounds, 2);
  EXPECT_EQ(core::GetSystemSettings().Battle.VsRoundTime, 2);
}

TEST_F(Options, VersusRulesFromTheirPageAreTheNextVersusBattlesRules) {
  std::unique_ptr<COptionCSComponent> page = Open(10);
  Tap(*page, kDown);
  Tap(*page, kLeft);  // one round to win
  Tap(*page, kDown);
  Tap(*page, kLeft);
  Tap(*page, kLeft);  // 45 seconds
  const size_t sounds = Sounds().size();
  Tap(*page, kLeft);  // the first choice: left does nothing, silently
  EXPECT_EQ(page->Choice(2), 0);
  EXPECT_EQ(Sounds().size(), sounds);
  Tap(*page, kUp);
  Tap(*page, kUp);
  EXPECT_EQ(Tap(*page, kDecide), kPageClose);
  EXPECT_TRUE(page->IsApplied());
  COptionCS::ApplySettings(data_);
  core::g_BtlSetting.ResetAll();
  core::g_BtlSetting.SetGameMode(1);
  battle::BtlSetup_MakeStartParam();
  EXPECT_EQ(battle::StartParam_Get().rounds_to_win, 1);
  EXPECT_EQ(battle::StartParam_Get().round_time, 0) << "the round timer's 45 seconds";
}

TEST_F(Options, CancelAndBackCloseThePageAndOnlyTheConfirmItemApplies) {
  std::unique_ptr<COptionCSComponent> page = Open(11);
  EXPECT_EQ(Tap(*page, kCancel), kPageClose);
  EXPECT_EQ(Sounds().back(), kSeCancel);
  EXPECT_FALSE(page->IsApplied());
  page = Open(11);
  Tap(*page, kUp);  // back
  EXPECT_EQ(Tap(*page, kDecide), kPageClose);
  EXPECT_EQ(Sounds().back(), kSeDecide);
  EXPECT_FALSE(page->IsApplied());
}

// Start takes a page through its confirm item; a page without one ignores
// it.
TEST_F(Options, StartConfirmsOnlyWhereAPageHasAConfirmItem) {
  // The pad's start button for one frame, then none.
  const auto start = [](COptionCSComponent& page) {
    input::SetScriptedPad(0, 5, 1u << input::kPadStart);
    input::UpdatePadInputsStep(1);
    const int32_t r = page.Update();
    input::SetScriptedPad(0, 5, 0);
    input::UpdatePadInputsStep(1);
    if (r == kPageStay) page.Update();
    input::ClearScriptedPads();
    return r;
  };
  std::unique_ptr<COptionCSComponent> game = Open(4);
  EXPECT_EQ(start(*game), kPageStay);
  EXPECT_FALSE(game->IsApplied());
  std::unique_ptr<COptionCSComponent> versus = Open(10);
  EXPECT_EQ(start(*versus), kPageClose);
  EXPECT_TRUE(versus->IsApplied());
}

// Holding right on a volume repeats at the sound page's faster pace (every
// fourth frame after 20, every second after 80 more); once the page is gone
// the menus repeat at their own pace again (every fourth frame after 20).
TEST_F(Options, HoldingAVolumeRepeatsFasterOnTheSoundPage) {
  const auto hold_right = [](COptionCSComponent& page, int32_t frames) {
    for (int32_t f = 0; f < frames; ++f) {
      Frame({kRight});
      page.Update();
    }
    Frame({});
    page.Update();
  };
  int32_t sound_steps = 0;
  {
    std::unique_ptr<COptionCSComponent> sound = Open(1);
    Tap(*sound, kDown);  // the music volume, 25
    hold_right(*sound, 140);
    sound_steps = sound->Choice(1) - 25;
  }
  for (int32_t pad = 0; pad < 4; ++pad) {
    const input::PadRecord& r = input::MainPadInput().Pad(pad);
    EXPECT_EQ((std::vector<int32_t>{r.repeat_delays[0], r.repeat_delays[1], r.repeat_delays[2], r.repeat_intervals[0],
                                    r.repeat_intervals[1], r.repeat_intervals[2]}),
              (std::vector<int32_t>{20, 20, 20, 4, 4, 4}))
        << "pad " << pad << "'s repeat after the sound page";
  }
  std::unique_ptr<COptionCSComponent> versus = Open(10);
  Tap(*versus, kDown);
  Tap(*versus, kDown);
  Tap(*versus, kDown);
  Tap(*versus, kDown);  // the win limit, 0 to 10
  ASSERT_EQ(versus->Cursor(), 4);
  hold_right(*versus, 40);
  EXPECT_EQ(versus->Choice(4), 1 + 5) << "the first press, then every fourth frame after 20";
  EXPECT_EQ(sound_steps, 1 + 15 + 30) << "the first press, 15 repeats to frame 80, then one every second frame";
}

// While the page zooms open (four frames) no key is read.
TEST_F(Options, NoKeyIsReadWhileThePageZoomsOpen) {
  std::unique_ptr<COptionCSComponent> page = CreateOptionPage(11, data_, &save_flow_);
  page->BuildItems();
  page->ResetZoomKind(4, 1);
  EXPECT_EQ(Tap(*page, kCancel), kPageStay);
  Tap(*page, kDown);
  EXPECT_EQ(page->Cursor(), 0);
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(Tap(*page, kCancel), kPageClose) << "the fifth frame reads the pads";
}

// Back, like cancel, leaves the options once the language has changed
// since the page opened.
TEST_F(Options, BackAfterALanguageChangeLeavesTheOptions) {
  core::GetSystemSettings().Language = 1;
  std::unique_ptr<COptionCSComponent> system = Open(0);
  for (int32_t i = 0; i < 8; ++i) Tap(*system, kDown);
  ASSERT_EQ(system->Cursor(), 8);
  Tap(*system, kRight);
  ASSERT_EQ(CurrentLanguage(), 2);
  Tap(*system, kDown);
  Tap(*system, kDown);
  ASSERT_EQ(system->Cursor(), 10);
  EXPECT_EQ(Tap(*system, kDecide), kPageLeaveOptions);
  core::GetSystemSettings().Language = 1;
}

TEST_F(Options, TheVolumesTakeHoldThroughTheMasterVolume) {
  data_.master_volume = 50;
  data_.settings[sd::kSetVolumeA] = 80;
  COptionCS::ApplySettings(data_);
  EXPECT_EQ(audio::GetMusicVolume(), 4000);
  EXPECT_EQ(audio::GetChannelVolume(0), audio::SoundVolumeOf(50, 25));
  // The sound page stores its items at once: the master volume down by one.
  std::unique_ptr<COptionCSComponent> page = Open(1);
  EXPECT_EQ(page->Choice(0), 50);
  Tap(*page, kLeft);
  EXPECT_EQ(data_.master_volume, 49);
  audio::SetSoundOptionPercents(audio::SoundOptionPercents{});
}

// The scene takes up what its pages change every frame it runs, so a
// volume moved on the sound page reaches the music already playing, not
// only the next piece.
TEST_F(Options, TheScenesFramesCarryAVolumeChangeToTheMusicPlaying) {
  data_.master_volume = 100;
  data_.settings[sd::kSetVolumeA] = 100;
  COptionCS::ApplySettings(data_);
  ASSERT_EQ(audio::GetBgmVolumeValue(), 10000);
  scene::g_SceneControl.scene_no = scene::scene_no::kOptions;
  COptionsScene options(save_flow_, data_);
  options.Enter();
  Frame({});
  ASSERT_TRUE(options.Step(scene::MenuInput{}).Stays());
  // As the sound page stores its music item.
  data_.settings[sd::kSetVolumeA] = 0;
  Frame({});
  ASSERT_TRUE(options.Step(scene::MenuInput{}).Stays());
  EXPECT_EQ(audio::GetBgmVolumeValue(), 0);
  data_.settings[sd::kSetVolumeA] = 40;
  Frame({});
  options.Step(scene::MenuInput{});
  EXPECT_EQ(audio::GetBgmVolumeValue(), 4000);
  options.Release();
  audio::SetSoundOptionPercents(audio::SoundOptionPercents{});
}

TEST_F(Options, TheListWrapsAndCarriesOutAPushMadeDuringASlide) {
  COptionCS::Enter(save_flow_, data_);
  for (int i = 0; i < 40 && COptionCS::State() != 3; ++i) {
    Frame({});
    COptionCS::Update();
  }
  ASSERT_EQ(COptionCS::State(), 3);
  EXPECT_EQ(COptionCS::ListCursor(), 0);
  Frame({kUp});
  COptionCS::Update();
  EXPECT_EQ(COptionCS::ListCursor(), 9);
  Frame({});
  COptionCS::Update();
  Frame({kDown});
  COptionCS::Update();
  EXPECT_EQ(COptionCS::ListCursor(), 9) << "the entry still slides";
  for (int i = 0; i < 8; ++i) {
    Frame({});
    COptionCS::Update();
  }
  EXPECT_EQ(COptionCS::ListCursor(), 0);
  Frame({kCancel});
  int32_t r = COptionCS::Update();
  for (int i = 0; i < 30 && r == 0; ++i) {
    Frame({});
    r = COptionCS::Update();
  }
  EXPECT_EQ(r, -1);
  EXPECT_TRUE(COptionCS::IsFinished());
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kMainMenu);
}

// The scene's step hands back where the options leave to and stores no
// scene number: the main menu, or the language reload when the language
// changed while the options were open (no save left pending then).
TEST_F(Options, TheStepHandsBackTheMainMenuOrTheLanguageReload) {
  struct Case {
    bool language_changed;
    scene::SceneChange change;
    int32_t save_pending;
  };
  const Case cases[] = {
      {false, scene::SceneChange::Enter(scene::scene_no::kMainMenu, 1), 1},
      {true, scene::SceneChange::Enter(scene::scene_no::kLanguageReload, 1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language_changed);
    core::GetSystemSettings().Language = 1;
    scene::g_SceneControl.scene_no = scene::scene_no::kOptions;
    COptionsScene options(save_flow_, data_);
    options.Enter();
    scene::SceneChange change;
    for (int i = 0; i < 40 && COptionCS::State() != 3; ++i) {
      Frame({});
      ASSERT_TRUE(options.Step(scene::MenuInput{}).Stays());
    }
    ASSERT_EQ(COptionCS::State(), 3);
    if (c.language_changed) core::GetSystemSettings().Language = 2;
    sd::MarkSavePending();
    Frame({kCancel});
    change = options.Step(scene::MenuInput{});
    for (int i = 0; i < 30 && change.Stays(); ++i) {
      Frame({});
      change = options.Step(scene::MenuInput{});
    }
    EXPECT_EQ(change, c.change);
    EXPECT_TRUE(COptionCS::IsFinished());
    EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kOptions);
    EXPECT_EQ(sd::SavePending(), c.save_pending);
    options.Release();
  }
  core::GetSystemSettings().Language = 1;
}

TEST_F(Options, ADirectPageClosesIntoTheFinishedStateUntilReleased) {
  COptionCS::Init(11, 50, data_);
  ASSERT_NE(COptionCS::Page(), nullptr);
  // No input while the page zooms open.
  for (int i = 0; i < 4; ++i) {
    Frame({});
    COptionCS::Update();
  }
  Frame({kUp});
  COptionCS::Update();
  Frame({kDecide});
  COptionCS::Update();
  for (int i = 0; i < 6; ++i) {
    Frame({});
    COptionCS::Update();
  }
  EXPECT_TRUE(COptionCS::IsFinished());
  EXPECT_FALSE(COptionCS::IsApplied());
  EXPECT_EQ(COptionCS::State(), 7);
  EXPECT_EQ(COptionCS::GetOpenPage(), 11);
  COptionCS::Release();
  EXPECT_FALSE(COptionCS::IsFinished());
  EXPECT_EQ(COptionCS::GetOpenPage(), -1);
}

TEST_F(Options, TheLicencePageScrollsWithinItsLinesAndClosesOnDecide) {
  const auto write_lines = [](int n) {
    std::ofstream out(kRoot / "System/str_jp/LicenseTxt.csv", std::ios::binary);
    for (int i = 0; i < n; ++i) out << "line " << i << "\r\n";
  };
  write_lines(100);
  LoadLicenceText();
  std::unique_ptr<COptionCSComponent> page = Open(8);
  auto& licence = static_cast<COptionLicense&>(*page);
  EXPECT_EQ(COptionLicense::LastFirstLine(), 71);
  Tap(*page, kRight);
  Tap(*page, kRight);
  EXPECT_EQ(licence.FirstLine(), 58);
  Tap(*page, kRight);
  EXPECT_EQ(licence.FirstLine(), 71) << "a page forward stops at the last page";
  const size_t sounds = Sounds().size();
  Tap(*page, kRight);
  Tap(*page, kDown);
  EXPECT_EQ(licence.FirstLine(), 71);
  EXPECT_EQ(Sounds().size(), sounds) << "a move that does not happen is silent";
  Tap(*page, kUp);
  Tap(*page, kLeft);
  EXPECT_EQ(licence.FirstLine(), 41);
  EXPECT_EQ(Tap(*page, kDecide), kPageClose);
  EXPECT_EQ(Sounds().back(), kSeCancel);
  // Twenty lines fit: nothing scrolls.
  write_lines(20);
  LoadLicenceText();
  page = Open(8);
  Tap(*page, kDown);
  Tap(*page, kRight);
  EXPECT_EQ(static_cast<COptionLicense&>(*page).FirstLine(), 0);
  ReleaseLicenceText();
}

// Without its text file the licence page draws nothing at all (no window,
// no dimming) and still closes on decide.
TEST_F(Options, TheLicencePageWithoutItsTextDrawsNothingAndCloses) {
  std::filesystem::remove(kRoot / "System/str_jp/LicenseTxt.csv");
  LoadLicenceText();
  ASSERT_EQ(LicenceLineCount(), 0);
  gfx::CDrawList* list = gfx::GetDefaultDrawList();
  const bool made = !list->HasBuckets();
  if (made) gfx::CDrawList::Create(list, 1600, 64);
  gfx::CDrawList::Reset(list);
  std::unique_ptr<COptionCSComponent> page = Open(8);
  for (int f = 0; f < 12; ++f) {
    Frame({});
    page->Update();
    page->Draw();
  }
  EXPECT_EQ(list->Cursor(), 0u) << "something was drawn";
  EXPECT_EQ(Tap(*page, kDecide), kPageClose);
  gfx::CDrawList::Reset(list);
  if (made) gfx::CDrawList::Release(list);
}

// Each page against its table: the window's height, and every item's place
// and help line. Over a rule page (input mode 2) the sound and game pages'
// back item tells that it goes back there.
TEST_F(Options, EveryPageHasItsItemsInPlaceWithTheirHelpLines) {
  struct Case {
    const char* page;
    std::function<std::unique_ptr<COptionCSComponent>()> make;
    int32_t height;
    std::vector<std::pair<int32_t, int32_t>> items;  // y, help line
  };
  const auto kind = [this](int32_t k, int32_t mode) {
    return [this, k, mode] {
      std::unique_ptr<COptionCSComponent> page = CreateOptionPage(k, data_, &save_flow_);
      if (mode >= 0) page->SetInputMode(mode);
      return page;
    };
  };
  const Case cases[] = {
      {"system", kind(0, -1), 544,
       {{0, 2}, {32, 50}, {64, 62}, {96, 58}, {128, 3}, {160, 6}, {192, 7}, {224, 49}, {256, 9}, {320, 10}, {352, 11}}},
      {"versus", kind(10, -1), 416, {{0, 35}, {32, 24}, {64, 26}, {96, 27}, {128, 32}, {192, 33}, {224, 34}}},
      {"versus CPU", kind(11, -1), 448,
       {{0, 35}, {32, 22}, {64, 24}, {96, 26}, {128, 27}, {160, 32}, {224, 33}, {256, 34}}},
      {"watch", kind(12, -1), 416, {{0, 35}, {32, 22}, {64, 24}, {96, 26}, {128, 27}, {192, 33}, {224, 34}}},
      {"game", kind(4, -1), 576,
       {{0, 22}, {32, 23}, {64, 24}, {96, 25}, {128, 26}, {160, 27}, {192, 28}, {224, 29}, {256, 30}, {288, 31},
        {352, 33}, {384, 34}}},
      {"game over a rule page", kind(4, 2), 576,
       {{0, 22}, {32, 23}, {64, 24}, {96, 25}, {128, 26}, {160, 27}, {192, 28}, {224, 29}, {256, 30}, {288, 31},
        {352, 33}, {384, 48}}},
      {"sound", kind(1, -1), 384, {{0, 12}, {32, 13}, {64, 14}, {96, 15}, {160, 17}, {192, 18}}},
      {"sound over a rule page", [this] { return std::make_unique<COptionSound>(data_, 2); }, 384,
       {{0, 12}, {32, 13}, {64, 14}, {96, 15}, {160, 17}, {192, 48}}},
      {"replay", kind(7, -1), 416, {{0, 36}, {32, 37}, {64, 38}, {96, 39}, {128, 40}, {192, 17}, {224, 18}}},
      {"message", kind(15, -1), 320, {{0, 45}, {32, 46}, {96, 47}, {128, 48}}},
      {"arcade", kind(13, -1), 544,
       {{0, 35}, {32, 22}, {64, 23}, {96, 25}, {144, 42}, {176, 66}, {208, 41}, {240, 43}, {288, 44}, {320, 33},
        {352, 34}}},
      {"single", kind(14, -1), 352, {{0, 35}, {48, 42}, {80, 66}, {112, 41}, {144, 34}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    std::unique_ptr<COptionCSComponent> page = c.make();
    page->BuildItems();
    EXPECT_EQ(page->Height(), c.height);
    ASSERT_EQ(page->ItemCount(), static_cast<int32_t>(c.items.size()));
    for (int32_t i = 0; i < page->ItemCount(); ++i) {
      EXPECT_EQ(page->Item(i)->y, c.items[static_cast<size_t>(i)].first) << "item " << i;
      EXPECT_EQ(page->Item(i)->help, "help " + std::to_string(c.items[static_cast<size_t>(i)].second)) << "item " << i;
    }
  }
}

// What the pages edit, as one list: the options block's bytes, then the
// option, talk and replay fields and the master volume.
std::vector<int64_t> EditedFields(const sd::SysSaveData& d) {
  std::vector<int64_t> f(d.settings, d.settings + sd::kSettingsBytes);
  for (int64_t v : {int64_t{d.option_a}, int64_t{d.option_b}, int64_t{d.option_c}, int64_t{d.talk_a},
                    int64_t{d.talk_b}, int64_t{d.replay_option_value}, int64_t{d.replay_option_byte},
                    int64_t{d.master_volume}})
    f.push_back(v);
  return f;
}
constexpr size_t kOptionA = sd::kSettingsBytes, kOptionB = kOptionA + 1, kOptionC = kOptionA + 2,
                 kTalkA = kOptionA + 3, kTalkB = kOptionA + 4, kReplayWord = kOptionA + 5,
                 kReplayByte = kOptionA + 6, kMasterVolume = kOptionA + 7;

// Every setting a page edits lands at its own place and nowhere else, and a
// restart (the system data written and read back) shows the same choice.
TEST_F(Options, EverySettingIsStoredAtItsOwnPlaceAndReadBackAfterARestart) {
  struct Case {
    int32_t kind, item, choice;
    size_t field;     // the one place that changes
    int64_t stored;   // what it holds then
  };
  const Case cases[] = {
      // The game page.
      {4, 0, 4, 6, 5}, {4, 1, 2, 7, 3}, {4, 2, 0, 8, 1}, {4, 3, 4, 9, 4}, {4, 4, 0, 10, 0}, {4, 5, 1, 11, 1},
      {4, 6, 4, 13, 4}, {4, 7, 1, sd::kSetPlaySwitch, 1}, {4, 8, 1, kOptionB, 1}, {4, 9, 0, kOptionC, 0},
      // Versus, versus against the computer, watching.
      {10, 1, 2, 8, 3}, {10, 2, 4, 10, 4}, {10, 3, 1, 11, 1}, {10, 4, 7, 12, 7},
      {11, 1, 0, 6, 1}, {11, 2, 2, 8, 3}, {11, 3, 3, 10, 3}, {11, 4, 1, 11, 1}, {11, 5, 10, 12, 10},
      {12, 1, 4, 6, 5}, {12, 2, 0, 8, 1}, {12, 3, 0, 10, 0}, {12, 4, 1, 11, 1},
      // The replay switches: four bytes of one word, then a byte of its own.
      {7, 0, 1, kReplayWord, 0x1}, {7, 1, 1, kReplayWord, 0x100}, {7, 2, 1, kReplayWord, 0x10000},
      {7, 3, 1, kReplayWord, 0x1000000}, {7, 4, 1, kReplayByte, 1},
      // The message page.
      {15, 0, 0, kTalkA, 0}, {15, 1, 1, kTalkB, 1},
      // The sound page: the master volume, then music, effects and voices.
      {1, 0, 50, kMasterVolume, 50}, {1, 1, 80, sd::kSetVolumeA, 80}, {1, 2, 0, sd::kSetVolumeB, 0},
      {1, 3, 100, sd::kSetVolumeC, 100},
      // The system page: autosave, the two VS switches, the language byte,
      // the boot mode (the words at 127, 131 and 135 are read back below).
      {0, 0, 0, sd::kSetAutoSave, 0}, {0, 5, 1, sd::kSetVsSkipOffline, 1}, {0, 6, 1, sd::kSetVsSkipOnline, 1},
      {0, 7, 3, kOptionA, 3}, {0, 1, 2, sd::kSetSystemValue, 2}, {0, 2, 1, sd::kSetPadValue, 1},
      {0, 3, 1, sd::kSetSecondRowInUse, 1},
  };
  std::vector<uint8_t> image(save::sysimage::kEnd);
  for (const Case& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.kind) + " item " + std::to_string(c.item));
    sd::InitNew(&data_, 1);
    core::GetSystemSettings().Language = 1;
    std::unique_ptr<COptionCSComponent> page = Open(c.kind);
    page->SetDefaults();
    const std::vector<int64_t> before = EditedFields(data_);
    ASSERT_NE(page->Choice(c.item), c.choice) << "the case must change something";
    page->SetChoice(c.item, c.choice);
    page->StoreSettings();
    std::vector<int64_t> want = before;
    want[c.field] = c.stored;
    EXPECT_EQ(EditedFields(data_), want);
    // The restart: the record written whole and read into fresh data.
    ASSERT_TRUE(save::SerializeSysDataRecord(data_, image.data(), image.size()));
    sd::InitNew(&data_, 1);
    ASSERT_EQ(save::DeserializeSysData(image.data(), image.size(), &data_), save::SysDataRead::kOk);
    page = Open(c.kind);
    EXPECT_EQ(page->Choice(c.item), c.choice);
  }
}

// The system page's defaults: autosave on, and the other switches (the
// start-up value, the pad value, the second row, the two VS skips and the
// boot mode) back to their first choices.
TEST_F(Options, TheSystemPagesDefaults) {
  std::unique_ptr<COptionCSComponent> system = Open(0);
  const int32_t items[] = {1, 2, 3, 5, 6, 7};
  system->SetChoice(0, 0);
  for (const int32_t item : items) system->SetChoice(item, 1);
  system->StoreSettings();
  system->SetDefaults();
  EXPECT_EQ(system->Choice(0), 1);
  for (const int32_t item : items) EXPECT_EQ(system->Choice(item), 0) << item;
}

// The defaults the pages restore: the versus-CPU page's rules, the system
// page's language from the storefront; with saving switched off for the
// run, autosave is out of reach and keeps its value.
TEST_F(Options, TheDefaultsAndTheSwitchedOffAutosave) {
  std::unique_ptr<COptionCSComponent> cpu = Open(11);
  for (int32_t i = 1; i <= 5; ++i) cpu->SetChoice(i, 0);
  cpu->SetChoice(1, 4);
  cpu->StoreSettings();
  Tap(*cpu, kUp);
  Tap(*cpu, kUp);  // the defaults item
  EXPECT_EQ(Tap(*cpu, kDecide), kPageStay);
  const uint8_t* b = data_.settings;
  EXPECT_EQ((std::vector<int32_t>{b[6], b[8], b[10], b[11], b[12]}), (std::vector<int32_t>{3, 2, 2, 0, 0}));

  // A player whose storefront reads in Italian gets Italian (index 6),
  // whatever the page showed.
  const TempSaveRoot save_root("options_defaults");
  const char* locale = std::getenv("LC_ALL");
  const std::string kept = locale != nullptr ? locale : "";
  setenv("LC_ALL", "it_IT.UTF-8", 1);
  ASSERT_TRUE(storefront::Init(storefront::Config{}));
  core::GetSystemSettings().Language = 7;
  std::unique_ptr<COptionCSComponent> system = Open(0);
  system->SetDefaults();
  EXPECT_EQ(CurrentLanguage(), 6);
  EXPECT_EQ(data_.settings[sd::kSetLanguage], 6);
  // The language's plain colour is on that default, not on English.
  EXPECT_EQ(system->GetItemColor(8, 6, 0xFFFFFFFFu), 0xFFFFFFFFu);
  EXPECT_EQ(system->GetItemColor(8, 1, 0xFFFFFFFFu), kOptionChangedColour);
  storefront::Shutdown();
  if (locale != nullptr) {
    setenv("LC_ALL", kept.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  core::GetSystemSettings().Language = 1;

  data_.settings[sd::kSetAutoSave] = 1;
  save_flow_.SetRunAutoSave(false);
  system = Open(0);
  EXPECT_TRUE(system->IsDisabled(0));
  Tap(*system, kRight);
  system->SetDefaults();
  EXPECT_EQ(data_.settings[sd::kSetAutoSave], 1);
  data_.settings[sd::kSetAutoSave] = 0;
  system = Open(0);
  system->SetDefaults();
  EXPECT_EQ(data_.settings[sd::kSetAutoSave], 0) << "the defaults leave a switched-off autosave alone";
  save_flow_.SetRunAutoSave(true);
  system = Open(0);
  EXPECT_FALSE(system->IsDisabled(0));
}

// The effects volume is heard while it is chosen: the test effect once in
// 60 frames, stopped in the frame the cursor leaves, even when the count
// has just come round.
TEST_F(Options, TheSoundPagesTestEffectRepeatsAndStopsAsTheCursorLeaves) {
  std::unique_ptr<COptionCSComponent> page = Open(1);
  const auto effects = [this](audio::SoundCall::Kind kind) {
    const std::vector<int32_t> all = log_->Elements(kind);
    return std::count(all.begin(), all.end(), 6);
  };
  Tap(*page, kDown);
  EXPECT_EQ(effects(audio::SoundCall::kStartAtOnce), 0);
  Tap(*page, kDown);  // onto the effects: two frames there
  ASSERT_EQ(page->Cursor(), 2);
  EXPECT_EQ(effects(audio::SoundCall::kStartAtOnce), 1);
  log_->Clear();
  for (int32_t f = 0; f < 57; ++f) page->Update();
  EXPECT_EQ(effects(audio::SoundCall::kStartAtOnce), 0) << "not again within 60 frames";
  page->Update();
  page->Update();
  EXPECT_EQ(effects(audio::SoundCall::kStartAtOnce), 1) << "again in the 61st frame";
  for (int32_t f = 0; f < 59; ++f) page->Update();
  EXPECT_EQ(effects(audio::SoundCall::kStartAtOnce), 1);
  EXPECT_EQ(effects(audio::SoundCall::kStopElement), 0);
  Frame({kDown});
  page->Update();
  ASSERT_EQ(page->Cursor(), 3);
  EXPECT_EQ(effects(audio::SoundCall::kStopElement), 1) << "stopped as the cursor leaves";
  EXPECT_EQ(effects(audio::SoundCall::kStartAtOnce), 1);
}

// The arcade page's profile item asks the single-player menu for its
// profile view and leaves the page open.
TEST_F(Options, TheArcadeProfileItemAsksForTheProfileView) {
  std::unique_ptr<COptionCSComponent> arcade = Open(13);
  auto* hub = dynamic_cast<COptionHub*>(arcade.get());
  ASSERT_NE(hub, nullptr);
  EXPECT_FALSE(hub->ProfileViewRequested());
  for (int32_t i = 0; i < 8; ++i) Tap(*arcade, kDown);
  ASSERT_EQ(arcade->Cursor(), 8);
  EXPECT_EQ(Tap(*arcade, kDecide), kPageStay);
  EXPECT_TRUE(hub->ProfileViewRequested());
  EXPECT_EQ(Sounds().back(), kSeDecide);
  hub->ClearProfileViewRequest();
  EXPECT_FALSE(hub->ProfileViewRequested());
}

}  // namespace

// Each list entry's page is handed the title sheet its entry names: the
// display page the steam-styled sheet, the replay page the second sheet,
// the rest the first.
TEST(OptionTitleSheets, EachPageGetsItsEntrysSheet) {
  for (int32_t kind = 0; kind <= 15; ++kind) {
    const int32_t want = kind == 2 ? scene::kSysSheetTitle3 : kind == 7 ? scene::kSysSheetTitle1 : scene::kSysSheetTitle0;
    EXPECT_EQ(options::OptionTitleSheetFor(kind), want) << kind;
  }
}

// A page read in input mode 0 (a pause menu's) answers only the pad of the
// active player; any other mode answers every pad.
TEST_F(Options, InputModeZeroReadsOnlyTheActivePlayersPad) {
  const int32_t pad = input::GetPlayerPad(1);
  input::SetPlayerPad(1, 2);
  auto right_on = [](COptionCSComponent& page, int32_t p) {
    for (int32_t dir : {6, 5}) {
      input::SetScriptedPad(p, dir, 0);
      input::UpdatePadInputsStep(1);
      page.Update();
    }
  };
  for (const int32_t mode : {0, 1}) {
    sd::InitNew(&data_, 1);
    std::unique_ptr<COptionCSComponent> page = Open(4);
    page->SetInputMode(mode);
    page->SetActivePlayer(1);
    const int32_t start = page->Choice(0);
    right_on(*page, 0);
    EXPECT_EQ(page->Choice(0), mode == 0 ? start : start + 1) << mode;
    right_on(*page, 2);
    EXPECT_EQ(page->Choice(0), mode == 0 ? start + 1 : start + 2) << mode;
  }
  input::ClearScriptedPads();
  input::SetPlayerPad(1, pad);
}
