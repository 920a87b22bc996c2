// The single-player menu (scene 47) and the episode start (scene 48) driven
// frame by frame with scripted pads, without a device (the pictures are
// missing; the tables come from a scratch data folder): the pages, the
// mode hand-overs, the colour select, the story episode list, the entry
// codes that reopen the menu where the player left it, and the episode
// whose script cannot be set up.
#include "menus/single_menu_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include <string>
#include <vector>

#include "support/lesson_selection.h"
#include "audio/sound_call_log.h"
#include "support/temp_game_folder.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "core/mode_words.h"
#include "input/pad_input.h"
#include "platform/input_devices.h"
#include "options/option_pages.h"
#include "options/option_texts.h"
#include "options/options_scene.h"
#include "save/sys_save_data.h"
#include "scene/color_fade.h"
#include "scene/not_built.h"
#include "scene/scene_control.h"
#include "scene/system_strings.h"
#include "menus/single_chara_voice.h"
#include "save/player_result.h"
#include "tutorial/lesson_results.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_menu.h"
#include "tutorial/message_text.h"
#include "tutorial/tutorial_menu_lesson.h"
#include "talk/talk.h"
#include "talk/talk_controller.h"
#include "support/scene_context_fixture.h"
#include "support/talk_system.h"

using namespace menus;
using namespace scene;

namespace {

constexpr uint32_t kA = 1u << input::kPadFaceA, kB = 1u << input::kPadFaceB, kStart = 1u << input::kPadStart;

// demo_a's story: one battle against demo_b on stage 2.
constexpr const char* kStoryRouteTable =
    "CsStory_Table <- { List = [ { InvalidCharaList = [], StageTable = [ { enemy = \"demo_b\", bg = 2 } ] } ] }\n";

class SingleMenuSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSceneGlobals();
    ResetNotBuiltReports();
    input::ResetPadInputState();
    save::sysdata::Reset();
    ScreenFade_Reset();
    options::COptionCS::Release();
    tutorial::LessonLauncher().Reset();
    std::vector<battle::CBtlCharaTableEntry> entries(2);
    const char* names[] = {"demo_a", "demo_b"};
    for (int32_t i = 0; i < 2; ++i) {
      entries[i].in_use = entries[i].valid = 1;
      entries[i].name_short = names[i];
      entries[i].name_long = names[i];
      entries[i].chara_no = i;
    }
    battle::BtlCharaTable().entries = entries;
    battle::BtlCharaTable().display_order = {0, 1};
    std::string text;
    for (int r = 0; r < 44; ++r) text += "text" + std::to_string(r) + "\r\n";
    folder_.Put("System/str_jp/SingleModeText.csv", text);
    folder_.Put("System/str_jp/SingleMenuCSText.csv",
                "h\r\na,0,1,0,0\r\nb,1,1,1,0\r\nc,2,1,2,0\r\nd,3,1,3,0\r\ne,4,1,4,0\r\nf,5,1,5,0\r\n");
    folder_.Put("System/str_jp/SingleModeMemoryEpisode.csv",
                "h\r\n0,_01,First,2,0,1\r\n0,_02,Locked,0,3,1\r\n1,_01,Other,2,0,1\r\n0,../x,Outside,2,0,1\r\n");
    folder_.Put("System/str_jp/CharaUnlockCondition.csv", "h\r\n");
    // The mode pages' rows: start, the sub-page items, the profile item.
    std::vector<std::string> rows(64);
    rows[0] = "Defaults";
    rows[1] = "Back";
    rows[2] = "Start";
    rows[12] = "Difficulty,1,2,3,4,5";
    rows[13] = "Rounds,1,2,3";
    rows[15] = "Time,45,80,99,120,none";
    rows[41] = "Sound";
    rows[43] = "Controller";
    rows[44] = "Messages";
    rows[45] = "Profile";
    rows[63] = "Keyboard";
    std::string option_text;
    for (const std::string& r : rows) option_text += r + "\r\n";
    folder_.Put("System/str_jp/OptionCSText.csv", option_text);
    options::ReleaseOptionTexts();
  }
  void TearDown() override {
    SingleMenu_Shutdown();
    options::COptionCS::Release();
    options::ReleaseOptionTexts();
    ResetSceneGlobals();
  }
  // One frame with these buttons and direction on pad 0.
  void Frame(uint32_t buttons = 0, int32_t dir = 5) {
    input::SetScriptedPad(0, dir, buttons);
    input::SetScriptedPad(1, 5, 0);
    input::UpdatePadInputsStep(1);
    if (g_SceneControl.scene_no == scene_no::kSingleBattleStart) {
      scene::ApplySceneChange(episode_start_.Step(scene::MenuInput{}));
    } else {
      scene::ApplySceneChange(SingleMenuScene_Update(single_, test_support::UnbrokenSession(), data_, test_support::StagePanel(),
                                                     tutorial::ScreenMessageTextOps(), voice_loader_, battle::BtlState()));
    }
    SettleVoiceLoader();
  }
  // The select lines load on the menu's loader thread: a frame waits for
  // a load it handed over (and for the loader to start), so that the
  // frames count as they would with files that load at once.
  void SettleVoiceLoader() {
    const CSingleMenu* m = SingleMenu_Current();
    if (m == nullptr || m->state < kSingleStateLoaded) return;
    for (int i = 0; i < 5000 && (m->voice.LoadRunning() || m->voice.LoadWord() == CSingleCharaVoice::kLoadNone); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A press: pushed on one frame, released on the next.
  void Press(uint32_t buttons, int32_t dir = 5) {
    Frame(buttons, dir);
    Frame();
  }
  void Idle(int frames) {
    for (int i = 0; i < frames; ++i) Frame();
  }
  void Enter(int32_t code) {
    g_SceneControl.scene_no = scene_no::kSingleMenu;
    core::SceneEntryCode = code;
    Idle(20);  // loads, then the 12-frame fade-in
    ASSERT_NE(SingleMenu_Current(), nullptr);
    ASSERT_EQ(SingleMenu_Current()->state, kSingleStateRun);
  }
  // From the grid: picks the cursor character and waits for the mode list.
  void PickCharacter() {
    Press(kA);
    Idle(70);
    ASSERT_EQ(SingleMenu_Current()->page, kSinglePageModes);
    ASSERT_EQ(SingleMenu_Current()->transition, kSingleIdle);
  }
  // Frames until the scene number is no longer 47.
  int FramesUntilLeaving(int max_frames = 40) {
    for (int f = 1; f <= max_frames; ++f) {
      Frame();
      if (g_SceneControl.scene_no != scene_no::kSingleMenu) return f;
    }
    return -1;
  }
  TempGameFolder folder_;
  // The grid's select lines: the game's loader (silent without a sound
  // device) unless a test hands in its own.
  SingleVoiceLoader voice_loader_ = &LoadSelectLineSound;
  // The session's words the menu, its episode start and the light select
  // share.
  scene::SingleMenuSession single_;
  SingleBattleStartScene episode_start_{single_, test_support::TestTalk()};
  // The record the rule pages it opens edit.
  std::unique_ptr<save::sysdata::SysSaveData> record_ = save::sysdata::NewRecord();
  save::sysdata::SysSaveData& data_ = *record_;
};

TEST_F(SingleMenuSceneTest, FromTheMainMenuTheGridOpensAndCancelLeavesAfterTheFade) {
  single_.memory.episode_row = 3;
  single_.memory.episode_scroll = 2;
  Enter(1);
  CSingleMenu& m = *SingleMenu_Current();
  EXPECT_EQ(m.page, kSinglePageGrid);
  EXPECT_EQ(m.grid, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(single_.memory.episode_row, 0);
  EXPECT_EQ(single_.memory.episode_scroll, 0);
  Press(0, 6);
  EXPECT_EQ(m.CursorChara(), 1);
  Press(0, 6);
  EXPECT_EQ(m.CursorChara(), 0);
  Frame(kB);
  // The fade to black takes its twelve frames before the main menu.
  EXPECT_EQ(FramesUntilLeaving(), 13);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kMainMenu);
  EXPECT_EQ(core::SceneEntryCode, 1);
  EXPECT_EQ(SingleMenu_Current(), nullptr);
}

// The menu is the player's who chose single play: another pad moves
// nothing; with no pad known (a mouse choice) every pad answers. Its key
// opens the keyboard settings over the grid.
TEST_F(SingleMenuSceneTest, ThePadThatChoseSinglePlayDrivesTheGridAndItsKeyOpensTheKeyboardSettings) {
  const auto other_pad = [&](int32_t dir) {
    for (int32_t held : {dir, 5}) {
      input::SetScriptedPad(0, 5, 0);
      input::SetScriptedPad(1, held, 0);
      input::UpdatePadInputsStep(1);
      scene::ApplySceneChange(
          SingleMenuScene_Update(single_, test_support::UnbrokenSession(), data_, test_support::StagePanel(),
                                 tutorial::ScreenMessageTextOps(), voice_loader_, battle::BtlState()));
      SettleVoiceLoader();
    }
  };
  const int32_t kept = input::GetPlayerPad(0);
  input::SetPlayerPad(0, 0);
  Enter(1);
  CSingleMenu& m = *SingleMenu_Current();
  other_pad(6);
  EXPECT_EQ(m.CursorChara(), 0) << "the second pad is not the player's";
  Press(0, 6);
  EXPECT_EQ(m.CursorChara(), 1);
  input::SetPlayerPad(0, -1);
  other_pad(6);
  EXPECT_EQ(m.CursorChara(), 0) << "no pad known: any pad answers";
  input::SetPlayerPad(0, kept);
  vrk::InputDeviceManager::Instance().CreateKeyboard();
  uint8_t keys[256] = {};
  keys[73] = 0x80;
  vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, keys);
  Frame();
  keys[73] = 0;
  vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, keys);
  EXPECT_EQ(m.page, kSinglePageSettings);
  EXPECT_NE(m.keyboard_settings, nullptr);
  EXPECT_EQ(m.pad_settings, nullptr);
}

// The menu's own music (40) opens as it is entered; on the grid a move
// says 150, the pad settings and the colour select open with 151, a pick
// says 156 and leaving 143; in the colour select a step says 152.
TEST_F(SingleMenuSceneTest, TheMenusMusicAndTheGridsSounds) {
  struct Case {
    uint32_t buttons;
    int32_t dir;
    int32_t sound;
  };
  const Case cases[] = {{0, 6, 150},
                        {1u << input::kPadFaceY, 5, 151},
                        {kStart, 5, 151},
                        {kA, 5, 156},
                        {kB, 5, 143}};
  for (const Case& c : cases) {
    SetUp();
    audio::SoundCallLog sounds;
    Enter(1);
    const std::vector<int32_t> opened = sounds.Elements(audio::SoundCall::kOpenMusic, "");
    EXPECT_NE(std::find(opened.begin(), opened.end(), 40), opened.end()) << "the menu's music";
    sounds.Clear();
    Frame(c.buttons, c.dir);
    EXPECT_EQ(sounds.Elements(audio::SoundCall::kStartAtOnce), std::vector<int32_t>{c.sound}) << c.sound;
    if (c.buttons == kStart) {
      sounds.Clear();
      Frame();
      Frame(0, 6);
      EXPECT_EQ(sounds.Elements(audio::SoundCall::kStartAtOnce), std::vector<int32_t>{152}) << "a colour step";
    }
    TearDown();
  }
}

TEST_F(SingleMenuSceneTest, EachModeStartsThroughTheLightSelectWithItsKind) {
  for (int32_t mode = 0; mode < 4; ++mode) {
    SetUp();
    Enter(1);
    Press(0, 6);  // demo_b
    PickCharacter();
    for (int32_t i = 0; i < mode; ++i) Press(0, 2);
    EXPECT_EQ(SingleMenu_Current()->mode_cursor, mode);
    Press(kA);
    // The option page of the mode waits for its start item (the first),
    // once its opening zoom is over.
    EXPECT_EQ(options::COptionCS::GetOpenPage(), mode == 0 ? options::kOptionPageArcade : options::kOptionPageSingle);
    Idle(4);
    Press(kA);
    EXPECT_GT(FramesUntilLeaving(), 0) << mode;
    EXPECT_EQ(g_SceneControl.scene_no, scene_no::kLightCharaSelect) << mode;
    EXPECT_EQ(single_.light_select.kind, mode);
    EXPECT_EQ(single_.light_select.chara, 1);
    EXPECT_EQ(single_.memory.mode_cursor, mode);
    EXPECT_EQ(single_.memory.character, 1);
    TearDown();
  }
}

// The mode list's record panel shows the player's own bests and the
// character's cleared lessons out of its lessons.
TEST_F(SingleMenuSceneTest, TheRecordPanelShowsTheKeptBestAndTheClearedLessons) {
  CPlayerResult& own = PlayerResult_GetLocal();
  const CPlayerResult kept = own;
  own.Reset(0, 1);
  own.active = 1;
  own.UpdateBestScore(1, 517800);
  own.UpdateBestCount(1, 5);
  // The wins' word is the system text's, as every screen words it.
  scene::LoadSystemStringTableFromText("[STRINGTABLE]\r\nEN_WIN=win\r\nEN_WINS=victories\r\n");
  tutorial::CTutorialManager& lessons = tutorial::TutorialManager();
  const int32_t kept_count = lessons.charaLessonCount[1];
  lessons.charaLessonCount[1] = 3;
  uint8_t& cleared = lessons.ProgressBlock()[tutorial::kProgressCharaBase + tutorial::kProgressCharaStride + 1023];
  const uint8_t kept_cleared = cleared;
  cleared = 2;
  Enter(1);
  Press(0, 6);  // demo_b
  PickCharacter();
  const CSingleMenu& m = *SingleMenu_Current();
  EXPECT_EQ(m.record_lines[1], "text37 517,800");
  EXPECT_EQ(m.record_lines[3], "text37 5 victories");
  EXPECT_EQ(m.record_lines[4], "2/3(66%)");
  scene::SystemStringTable_FreeAll();
  cleared = kept_cleared;
  lessons.charaLessonCount[1] = kept_count;
  own = kept;
}

// A secret character (secret number 2) is on the grid, but arcade is
// refused to it with the cancel sound while its secret is closed: the mode
// list stays, no option page opens and arcade's line is not shown; the
// other modes go on. Once the open byte of its number is set, arcade opens.
TEST_F(SingleMenuSceneTest, ASecretStillClosedCannotPlayArcade) {
  struct Case {
    bool open;
    int32_t mode;
    bool goes_on;
  };
  const Case cases[] = {{false, 0, false}, {false, 1, true}, {true, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.open << " mode " << c.mode);
    SetUp();
    battle::BtlCharaTable().entries[1].hide = 2;
    save::sysdata::UnlockFlag(2)[0] = c.open ? 1 : 0;
    Enter(1);
    Press(0, 6);  // the secret character
    PickCharacter();
    for (int32_t i = 0; i < c.mode; ++i) Press(0, 2);
    EXPECT_EQ(SingleMenu_Current()->ModeText() != nullptr, c.goes_on);
    Press(kA);
    EXPECT_EQ(options::COptionCS::GetOpenPage() != -1, c.goes_on);
    EXPECT_EQ(SingleMenu_Current()->page, c.goes_on ? kSinglePageOption : kSinglePageModes);
    options::COptionCS::Release();
    TearDown();
  }
}

TEST_F(SingleMenuSceneTest, TheLessonsWaitForTheLauncherAndComeBackWhenItIsLeft) {
  Enter(1);
  PickCharacter();
  for (int i = 0; i < 4; ++i) Press(0, 2);
  ASSERT_EQ(SingleMenu_Current()->mode_cursor, 4);
  Press(kA);
  EXPECT_EQ(SingleMenu_Current()->page, kSinglePageLessons);
  EXPECT_EQ(tutorial::LessonLauncher().lesson_set, 0);
  // The character's challenges load on the launcher's thread, then the
  // lesson menu opens (ten frames of its cover).
  for (int i = 0; i < 2000 && tutorial::LessonLauncher().state != tutorial::kLauncherMenu; ++i) {
    Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Idle(12);
  EXPECT_EQ(SingleMenu_Current()->page, kSinglePageLessons);
  EXPECT_EQ(tutorial::TutorialMenu().state, tutorial::kMenuOpen);
  // A character's challenges are left without a question.
  Press(kB);
  Idle(12);
  EXPECT_EQ(SingleMenu_Current()->page, kSinglePageModes);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kSingleMenu);
}

TEST_F(SingleMenuSceneTest, BackAndCancelOnTheModeListReturnToTheGrid) {
  Enter(1);
  PickCharacter();
  Press(0, 8);  // wraps to back
  EXPECT_EQ(SingleMenu_Current()->mode_cursor, 5);
  Press(kA);
  EXPECT_EQ(SingleMenu_Current()->page, kSinglePageGrid);
  Idle(20);
  EXPECT_EQ(SingleMenu_Current()->transition, kSingleIdle);
  PickCharacter();
  Press(kB);
  EXPECT_EQ(SingleMenu_Current()->page, kSinglePageGrid);
  EXPECT_EQ(SingleMenu_Current()->colour_chara, -1);
}

// Each mode row has its cursor part at its band, 130 pixels left of it:
// the mode cursor's row plays the active loop, the others stand dim; a
// decide flashes over the chosen row.
TEST_F(SingleMenuSceneTest, TheModeRowsCursorFollowsTheModeCursorAndADecideFlashesOverItsRow) {
  std::ifstream in(std::string(GAME_DATA_ROOT) + "/grpdat/System/cursor_ef00.pat", std::ios::binary);
  const std::string cut((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(cut.empty()) << "the demo data's cursor sheet";
  folder_.Put("grpdat/System/cursor_ef00.pat", cut);
  Enter(1);
  PickCharacter();
  CSingleMenu& m = *SingleMenu_Current();
  ASSERT_EQ(m.mode_cursors.Count(), 7u);
  const auto looping = [&](int32_t row) { return m.mode_cursors.At(static_cast<size_t>(row))->FindTag("Loop") >= 0; };
  for (int32_t row = 0; row < 6; ++row) {
    const scene::CPaniData_Anime* part = m.mode_cursors.At(static_cast<size_t>(row));
    EXPECT_EQ(part->GetView(), 1) << row;
    EXPECT_EQ(part->position_x, 0) << row;
    EXPECT_EQ(part->position_y, 152 + 50 * row) << row;
    EXPECT_EQ(looping(row), row == 0) << row;
  }
  Press(0, 2);
  EXPECT_EQ(m.mode_cursor, 1);
  EXPECT_TRUE(looping(1));
  EXPECT_FALSE(looping(0));
  const scene::CPaniData_Anime* flash = m.mode_cursors.At(6);
  EXPECT_EQ(flash->GetView(), 0);
  Press(kA);
  EXPECT_EQ(flash->GetView(), 1);
  EXPECT_EQ(flash->position_y, 152 + 50 * 1);
}

TEST_F(SingleMenuSceneTest, TheColourSelectStepsAndCancelPutsTheOpeningColourBack) {
  Enter(1);
  CSingleMenu& m = *SingleMenu_Current();
  Press(kStart);
  ASSERT_EQ(m.page, kSinglePageColour);
  EXPECT_EQ(m.colour, 0);
  Press(0, 4);
  EXPECT_EQ(m.colour, 46);
  Press(0, 2);
  EXPECT_EQ(m.colour, 9);
  Press(kB);
  EXPECT_EQ(m.page, kSinglePageGrid);
  EXPECT_EQ(m.colour, 0);
  // A colour the profile has not unlocked for the character is put back
  // to 0 at decide; a basic colour stays.
  Press(kStart);
  Press(0, 2);
  Press(0, 2);
  EXPECT_EQ(m.colour, 20);
  Press(kA);
  EXPECT_EQ(m.colour, 0);
  Press(kStart);
  Press(0, 6);
  Press(0, 6);
  Press(kA);
  EXPECT_EQ(m.colour, 2);
}

TEST_F(SingleMenuSceneTest, AnEpisodesRouteIsTheStorysThenTheArcadesThenOneDefaultBattle) {
  struct Case {
    const char* table;  // nullptr: no battle table
    int32_t chara;
    int32_t count, enemy, bg;
  };
  const Case cases[] = {
      {kStoryRouteTable, 0, 1, 1, 2},
      {"Stage_Table <- { List = [ { InvalidCharaList = [], StageTable = [ { enemy = \"demo_a\", bg = 3 }, {enemy = 1} ] } ] }\n", 0,
       2, 0, 3},
      {nullptr, 0, 1, 0, 0},
      {kStoryRouteTable, -1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    TempGameFolder folder;
    if (c.table != nullptr) folder.Put("BattleRes/BattleTable/battle_table_demo_a.txt", c.table);
    battle::CBtlPcInfo info;
    info.chara_no = c.chara;
    info.stage_route.entries[0].enemy = 7;  // another game's opponent
    info.route_index = 3;
    SingleMenu_LoadEpisodeRoute(info);
    EXPECT_EQ(info.stage_route.loaded, 1) << c.count;
    EXPECT_EQ(info.stage_route.count, c.count);
    EXPECT_EQ(info.stage_route.entries[0].enemy, c.enemy);
    EXPECT_EQ(info.stage_route.entries[0].bg, c.bg);
    EXPECT_EQ(info.route_index, 0);
  }
}

// An episode of flag 0 waits for the gate: character 6's clear word of 2
// or more, whatever the episode's own character has done.
TEST_F(SingleMenuSceneTest, AFlagZeroEpisodeWaitsForCharacterSixsClear) {
  for (const int32_t clear : {1, 2}) {
    SetUp();
    folder_.Put("System/str_jp/SingleModeMemoryEpisode.csv", "h\r\n0,_01,Gated,0,0,0\r\n");
    save::sysdata::Chara(6)->clear_record[0] = clear;
    Enter(1);
    PickCharacter();
    Press(kA);
    Idle(4);
    for (int i = 0; i < 8; ++i) Press(0, 2);
    Press(kA);
    CSingleMenu& m = *SingleMenu_Current();
    ASSERT_EQ(m.page, kSinglePageEpisodes);
    ASSERT_GE(m.episode_list.Count(), 1);
    EXPECT_EQ(m.episode_list.items[0].enabled, clear >= 2) << clear;
    TearDown();
  }
}

TEST_F(SingleMenuSceneTest, AnEpisodeFromTheProfileItemGoesToTheEpisodeStart) {
  Enter(1);
  PickCharacter();
  Press(kA);  // arcade: its option page
  Idle(4);
  for (int i = 0; i < 8; ++i) Press(0, 2);
  Press(kA);  // the profile item
  CSingleMenu& m = *SingleMenu_Current();
  ASSERT_EQ(m.page, kSinglePageEpisodes);
  // Two episodes of demo_a, the one outside its folder, and the back item.
  ASSERT_EQ(m.episode_list.Count(), 4);
  EXPECT_TRUE(m.episode_list.items[0].enabled);
  EXPECT_FALSE(m.episode_list.items[1].enabled);
  Idle(12);
  EXPECT_EQ(m.episode_list.state, 2);
  // The row cursor stands on the cursor row, the header's light over the
  // title once the list is in.
  EXPECT_EQ(m.episode_list.cursor.kind, 1);
  EXPECT_EQ(m.episode_list.cursor.visible, 1);
  EXPECT_EQ(m.episode_list.cursor.y, 269);
  EXPECT_EQ(m.episode_list.cursor.alpha, 255);
  EXPECT_EQ(m.episode_list.cursor.priority, 160);
  // A locked episode only plays the decide sound.
  Press(0, 2);
  EXPECT_EQ(m.episode_list.cursor.y, 269 + 40);
  Press(kA);
  EXPECT_EQ(m.episode_list.state, 2);
  // A suffix that leaves the character's folder starts nothing.
  Press(0, 2);
  Press(kA);
  EXPECT_EQ(m.episode_list.state, 2);
  EXPECT_EQ(single_.episode.script, "");
  Press(0, 8);
  Press(0, 8);
  // The episode's battle names its opponent from the story route, not from
  // what another game left on the other side.
  folder_.Put("BattleRes/BattleTable/battle_table_demo_a.txt", kStoryRouteTable);
  battle::BtlState().BtlPcInfo[0].ClearMatchRecord();
  Press(kA);
  EXPECT_EQ(single_.episode.script, "BattleRes/talk/script/chr000/talk_chr000_01.txt");
  EXPECT_GT(FramesUntilLeaving(), 0);
  const battle::CBtlStageTable& route = battle::BtlState().BtlPcInfo[0].stage_route;
  ASSERT_EQ(route.loaded, 1);
  EXPECT_EQ(route.entries[0].enemy, 1);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kSingleBattleStart);
  // The script is not in the scratch folder: a dark green screen, and on
  // the 182nd frame the episode list again.
  int frames = 0;
  while (g_SceneControl.scene_no == scene_no::kSingleBattleStart && frames < 300) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 182);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kSingleMenu);
  EXPECT_EQ(core::SceneEntryCode, 0x101);
}

// The episode's value reaches its talk: a branch that asks for it (the
// script's branch override 0 and end flag 0x200) takes it over its
// default; a talk started afterwards has none.
TEST_F(SingleMenuSceneTest, TheEpisodesValueDecidesItsTalksBranches) {
  const std::string path = "BattleRes/talk/script/chr000/talk_chr000_01.txt";
  folder_.Put(path, "demo_a\nThe harbour.\n");
  single_.episode.script = path;
  single_.episode.value = 1;
  g_SceneControl.scene_no = scene_no::kSingleBattleStart;
  core::SceneEntryCode = 1;
  scene::ApplySceneChange(episode_start_.Step(scene::MenuInput{}));
  talk::CTalkController* c = test_support::TestTalk().Controller();
  ASSERT_NE(c, nullptr);
  c->endFlags = 0x200;
  c->SetBranchOverride(0);
  EXPECT_EQ(c->ResolveModeSetting(0), 1);
  EXPECT_EQ(test_support::TestTalk().StartTalkFromFile(talk::GetSceneStateClass(), path), 1);
  test_support::TestTalk().Controller()->endFlags = 0x200;
  test_support::TestTalk().Controller()->SetBranchOverride(0);
  EXPECT_EQ(test_support::TestTalk().Controller()->ResolveModeSetting(0), 0) << "another talk keeps its own default";
  test_support::TestTalk().Release();
}

TEST_F(SingleMenuSceneTest, EntryCodesReopenTheModeListOrTheEpisodeList) {
  single_.memory.character = 1;
  single_.memory.screen_cursor = {1, 4, 0, 0};
  single_.memory.mode_cursor = 2;
  Enter(0x11);
  EXPECT_EQ(SingleMenu_Current()->page, kSinglePageModes);
  EXPECT_EQ(SingleMenu_Current()->menu_chara, 1);
  EXPECT_EQ(SingleMenu_Current()->mode_cursor, 2);
  EXPECT_EQ(SingleMenu_Current()->CursorChara(), 1);
  SingleMenu_Shutdown();
  options::COptionCS::Release();

  std::string episodes = "h\r\n";
  for (int i = 0; i < 8; ++i) episodes += "0,_0" + std::to_string(i) + ",E" + std::to_string(i) + ",2,0,1\r\n";
  folder_.Put("System/str_jp/SingleModeMemoryEpisode.csv", episodes);
  single_.memory.character = 0;
  single_.memory.screen_cursor = {0, 0, 0, 0};
  single_.memory.episode_row = 5;
  single_.memory.episode_scroll = 2;
  Enter(0x101);
  CSingleMenu& m = *SingleMenu_Current();
  EXPECT_EQ(m.page, kSinglePageEpisodes);
  EXPECT_EQ(m.episode_list.Count(), 9);
  EXPECT_EQ(m.episode_list.row, 5);
  EXPECT_EQ(m.episode_list.scroll, 2);
  // Leaving the list goes back to the arcade option page.
  Idle(12);
  Press(kB);
  Idle(12);
  EXPECT_EQ(m.page, kSinglePageOption);
}

// What the grid's voice asked for, in order ("load <path>", "play <path>").
std::vector<std::string> g_voice_calls;
class NotedLine : public SingleVoiceLine {
 public:
  explicit NotedLine(std::string path) : path_(std::move(path)) {}
  void PlayFromStart() override { g_voice_calls.push_back("play " + path_); }
  void StopAndRewind() override {}
  bool IsPlaying() const override { return false; }

 private:
  std::string path_;
};
std::unique_ptr<SingleVoiceLine> LoadNoted(const std::string& path) {
  g_voice_calls.push_back("load " + path);
  return std::make_unique<NotedLine>(path);
}

TEST_F(SingleMenuSceneTest, TheCharacterUnderTheCursorSpeaksAfterRestingAndWhenPicked) {
  g_voice_calls.clear();
  voice_loader_ = &LoadNoted;
  Enter(1);
  // Moving on before the rest is over keeps demo_a silent.
  Idle(200);
  Press(0, 6);
  const auto played = [] {
    std::vector<std::string> p;
    for (const std::string& c : g_voice_calls)
      if (c.rfind("play ", 0) == 0) p.push_back(c.substr(5));
    return p;
  };
  EXPECT_TRUE(played().empty());
  Idle(298);
  EXPECT_TRUE(played().empty());
  Idle(2);
  EXPECT_EQ(played(), (std::vector<std::string>{SingleCharaVoicePath("demo_b", 0)}));
  // A pick plays the decide line of the picked character at once.
  Press(kA);
  EXPECT_EQ(played().back(), SingleCharaVoicePath("demo_b", 2));
  // The mode list does not move the grid's cursor: nothing more is said.
  Idle(700);
  EXPECT_EQ(played().size(), 2u);
}

}  // namespace
