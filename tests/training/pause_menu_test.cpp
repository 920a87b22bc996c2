// The pause menu and the modes' host: which items a mode offers, how the
// player's decision becomes the battle's request code, and the decisions
// the modes carry out (replay rounds, the replay take-over's log, the
// tutorial's way out).
#include "training/pause_menu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "battle/replay_seek.h"
#include "battle/headless_hosts.h"
#include "battle/battle_mode.h"
#include "battle/battle_proc.h"
#include "battle/battle_slots.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/data/chara_table.h"
#include "battle/records/input_log.h"
#include "core/byte_order.h"
#include "core/mode_words.h"
#include "replay/replay_hud.h"
#include "training/pause_menu_host.h"
#include "training/training_host.h"
#include "tutorial/lesson_host.h"
#include "training/training.h"
#include "battle/battle_state.h"
#include "battle/view.h"
#include "battle_view/mode_overlays.h"
#include "core/game_file.h"
#include "gfx/draw_list.h"
#include "input/keyboard_bindings.h"
#include "input/pad_input.h"
#include "save/sys_save_data.h"
#include "save/sysdata_image.h"
#include "platform/input_devices.h"
#include "menus/command_list.h"
#include "scene/system_strings.h"
#include "training/command_view.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/message_text.h"
#include "tutorial/tutorial_menu.h"
#include "support/battle_host_set.h"
#include "support/sys_data.h"
#include "support/use_host.h"

using namespace core;
using namespace battle;

namespace {

// The battle the menus are shown over: the process's own.
battle::BattleView ShownBattle() { return battle::BattleView(battle::BtlState()); }

using training::PauseMenuInput;

// A pad's frame: its direction (5 neutral) and the buttons it holds.
struct PadFrame {
  uint8_t dir = 5;
  std::initializer_list<int> buttons = {};
};
constexpr int kDecide = input::kPadFaceA, kCancel = input::kPadFaceB, kStart = input::kPadStart;

class PauseMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataRoot(GAME_DATA_ROOT);
    training::PauseMenu_FreeText();
    // The replay's take-over offers the sides whose fighters can be played.
    BtlCharaTbl_Init();
    scene::LoadSystemStringTable();
    input::ResetPadInputState();
    input::SetButtonRole(1);
    input::SetPlayerPad(0, 0);
    Clean();
  }
  void TearDown() override {
    Clean();
    test_support::UseHost(&battle::BtlHosts::scene, nullptr);
    input::SetPlayerPad(0, -1);
    input::ResetPadInputState();
    scene::SystemStringTable_FreeAll();
    SetDataRoot("");
  }
  static void Clean() {
    training::BtlPauseMenu_CloseGlobal();
    training::BtlPauseMenu_ClearRequest();
    training::PauseMenu_Options() = training::PauseMenuOptions{};
    BtlState().TrainingRec = TrainingRecorder{};
    InputLog_Clear(kInputLogAssist);
    ReplaySegmentList_Clear();
    BtlState().ReplayInput = ReplayInputData{};
    BtlState().BtlSessionWords.replay_mode = 0;
    BtlState().BtlReplaySeek = BtlReplaySeekWords{};
    SceneEntryCode = 0;
    Btl_SetEndRequest(0);
  }
  static std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (const training::PauseMenuItem& item : training::BtlPauseMenu_Items()) {
      keys.push_back(std::string(item.key) + (item.enabled ? "" : " (off)"));
    }
    return keys;
  }
  static void Open(int32_t mode, uint32_t flags = 0, int32_t is_pause = 1,
                   save::sysdata::SysSaveData& sysdata = test_support::TestSysData()) {
    training::PauseRequest request = training::PauseRequest_Init();
    request.mode = mode;
    request.flags = flags;
    request.is_pause = is_pause;
    for (int32_t side = 0; side < 2; ++side) request.battle_chara[side] = BtlState().BtlPcInfo[side].chara_no;
    training::BtlPauseMenu_Open(sysdata, 0, request, nullptr);
  }
  // Frames with no input, then one with `in`; the host's step each frame.
  static void Frames(int32_t n, const PauseMenuInput& in = {}) {
    for (int32_t i = 0; i < n; ++i) training::BtlPauseMenu_StepWithInput(PauseMenuInput{});
    training::BtlPauseMenu_StepWithInput(in);
  }
  // One frame of the battle's pause as the player's pad 0 holds `f`: the
  // menu, its confirmation and its settings screens all read the pad.
  static void PadStep(const PadFrame& f) {
    input::PadRecord raw;
    raw.raw_dir = input::MakeDirWord(f.dir, 0xFF, 0xFF);
    raw.raw_device_dir = raw.raw_dir;
    for (int b : f.buttons) raw.raw_buttons[b] = 1;
    input::MainPadInput().SetRawRecord(0, raw);
    input::MainPadInput().UpdateLogicalStates();
    test_support::PauseMenuHost().UpdatePauseMenu();
  }
  // A press and its release, then `idle` still frames.
  static void Press(const PadFrame& f, int idle = 1) {
    PadStep(f);
    for (int i = 0; i < idle; ++i) PadStep({});
  }
  static void Idle(int n) {
    for (int i = 0; i < n; ++i) PadStep({});
  }
  // Runs the menu to its end as the battle's mode flow does and returns
  // the request code (-1 when none was made).
  static int32_t Finish() {
    for (int32_t i = 0; i < 40 && training::BtlPauseMenu_IsOpen(); ++i) test_support::PauseMenuHost().UpdatePauseMenu();
    return test_support::PauseMenuHost().PauseMenuDecided() ? test_support::PauseMenuHost().PauseMenuDecision() : -1;
  }
};

TEST_F(PauseMenuTest, EachModeOffersItsItemsInTheirOrder) {
  using Keys_ = std::vector<std::string>;
  Open(1);
  EXPECT_EQ(Keys(), (Keys_{"ID_CONTINUE", "ID_COMMAND_LIST", "ID_SOUND_SETTING", "ID_BUTTON_SETTING",
                           "ID_KEYBOARD_SETTING", "ID_RESTART", "ID_SINGLE_PLAY_MENU", "ID_EXIT"}));
  EXPECT_EQ(training::BtlPauseMenu_Items()[0].label, "Continue") << "the labels come from the text file";
  Open(2, training::kPauseFlagNoNextRound);
  EXPECT_EQ(Keys(), (Keys_{"ID_CONTINUE", "ID_REPLAY_PREVROUND", "ID_REPLAY_NEXTROUND (off)", "ID_FRAMEINFODISP",
                           "ID_TOREPLAYASSIST", "ID_REPMENU"}));
  Open(0);
  EXPECT_EQ(Keys(), (Keys_{"ID_CONTINUE", "ID_COMMAND_LIST", "ID_SOUND_SETTING", "ID_BUTTON_SETTING",
                           "ID_KEYBOARD_SETTING", "ID_CHARACTERSELECT", "ID_EXIT"}));
  // An end-of-play menu offers neither continue nor the settings.
  Open(5, training::kPauseFlagNoRetry, 0);
  EXPECT_EQ(Keys(), (Keys_{"ID_NEXTCHALLENGE", "ID_RETRY (off)", "ID_CHALLENGESELECT", "ID_INPUTDISP", "ID_EXIT"}));
  // A spectator's menu over a take-over: its extended mode, once started,
  // offers its own end and retry in place of the plain retry and its start.
  Open(7);
  EXPECT_EQ(Keys(), (Keys_{"ID_CONTINUE", "ID_FRAMEINFODISP", "ID_REPLAYASSIST_END", "ID_REPLAYASSIST_RETRY",
                           "ID_REPLAYASSISTPLUS_START", "ID_BUTTON_SETTING", "ID_REPMENU"}));
  // A take-over needs a replay playing back.
  BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
  BtlState().ReplayInput.rounds.resize(1);
  test_support::PauseMenuHost().CarryOutMenuResult(ShownBattle(), training::kMenuCodeTakeOverStart);
  test_support::PauseMenuHost().CarryOutMenuResult(ShownBattle(), training::kMenuCodeTakeOverPlusStart);
  Open(8);
  EXPECT_EQ(Keys(), (Keys_{"ID_CONTINUE", "ID_FRAMEINFODISP", "ID_REPLAYASSIST_END", "ID_REPLAYASSISTPLUS_END",
                           "ID_REPLAYASSISTPLUS_RETRY", "ID_BUTTON_SETTING", "ID_NETEXIT"}));
  test_support::PauseMenuHost().CarryOutMenuResult(ShownBattle(), training::kMenuCodeTakeOverEnd);
  Open(8);
  EXPECT_EQ(Keys()[3], "ID_REPLAYASSIST_RETRY") << "the take-over's end ends its extended mode";
  ReplaySeek_ResetControl();
  BtlState().BtlSessionWords.replay_mode = 0;
  BtlState().ReplayInput = ReplayInputData{};
}

TEST_F(PauseMenuTest, TheTakeOversPlusModeNeedsAFighterToPlayOnTheOtherSide) {
  const int32_t kept[2] = {BtlState().BtlPcInfo[0].chara_no, BtlState().BtlPcInfo[1].chara_no};
  ASSERT_EQ(training::PauseMenu_TakeOverSide(), 0);
  BtlState().BtlPcInfo[1].chara_no = 999;
  Open(7);
  EXPECT_EQ(Keys()[4], "ID_REPLAYASSISTPLUS_START (off)");
  // The side taken over may be one no one could pick: the player plays the other.
  BtlState().BtlPcInfo[1].chara_no = kept[1];
  BtlState().BtlPcInfo[0].chara_no = 999;
  Open(7);
  EXPECT_EQ(Keys()[4], "ID_REPLAYASSISTPLUS_START");
  BtlState().BtlPcInfo[0].chara_no = kept[0];
}

// Every way out of the menu, chosen with the pad as a player would: the
// leaving items ask first (accept/cancel starts on cancel, so up then
// decide accepts; the select's yes/no starts on yes).
TEST_F(PauseMenuTest, ADecisionBecomesTheBattlesRequestCode) {
  struct Case {
    const char* what;
    int32_t mode;
    std::vector<PadFrame> presses;
    int32_t code;
  };
  const PadFrame up{8}, down{2}, right{6}, decide{5, {kDecide}}, cancel{5, {kCancel}}, start{5, {kStart}};
  const Case cases[] = {
      {"continue", 1, {decide}, 0},
      {"cancel continues", 1, {down, cancel}, 0},
      {"the pause button continues", 1, {down, down, start}, 0},
      // Up from the first item wraps to the last: exit, result 2.
      {"exit", 1, {up, decide, up, decide}, 4},
      {"restart", 1, {up, up, up, decide, up, decide}, 6},
      {"single play menu", 1, {up, up, decide, up, decide}, 5},
      {"character select", 0, {up, up, decide, decide}, 3},
      {"a refused confirmation goes back to the items", 1, {up, decide, cancel, down, decide}, 0},
      {"next replay round", 2, {down, down, decide}, 18},
      {"previous replay round", 2, {down, decide}, 19},
      {"take over the replay", 2, {up, up, decide}, 20},
      {"replay menu", 2, {up, decide, up, decide}, 4},
      // A changed lesson speed turns continue into a retry of the lesson.
      {"the lesson's speed changed", 5, {down, down, down, down, down, down, down, right, up, up, up, up, up, up, up, decide}, 7},
      {"next lesson", 5, {down, decide}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clean();
    tutorial::TutorialManager().Round().speed_level = 0;
    Open(c.mode);
    Idle(training::kPauseMenuOpenFrames);
    ASSERT_EQ(training::BtlPauseMenu_State(), training::kPauseMenuActive);
    // A confirmation opens and closes over 8 frames each.
    for (const PadFrame& f : c.presses) Press(f, 10);
    if (training::BtlPauseMenu_ConfirmText() == 0 && training::BtlPauseMenu_IsOpen()) {
      EXPECT_NE(training::BtlPauseMenu_State(), training::kPauseMenuActive) << "the choice closes the menu";
    }
    EXPECT_EQ(Finish(), c.code);
    EXPECT_FALSE(training::BtlPauseMenu_IsOpen());
  }
  tutorial::TutorialManager().Round().speed_level = 0;
  // With no menu the battle's step counts as continue.
  Clean();
  test_support::PauseMenuHost().UpdatePauseMenu();
  EXPECT_TRUE(test_support::PauseMenuHost().PauseMenuDecided());
  EXPECT_EQ(test_support::PauseMenuHost().PauseMenuDecision(), 0);
  test_support::PauseMenuHost().ClosePauseMenu();
  EXPECT_FALSE(test_support::PauseMenuHost().PauseMenuDecided()) << "a carried-out decision is not carried out again";
}

TEST_F(PauseMenuTest, TheConfirmationAsksWithItsTextAndCancelAnswersOnlyIt) {
  Open(1);
  Idle(training::kPauseMenuOpenFrames);
  Press({8});
  Press({5, {kDecide}});
  EXPECT_EQ(training::BtlPauseMenu_ConfirmText(), 15u);
  Idle(10);
  Press({5, {kCancel}}, 10);
  EXPECT_EQ(training::BtlPauseMenu_ConfirmText(), 0u);
  EXPECT_EQ(training::BtlPauseMenu_State(), training::kPauseMenuActive) << "cancel answers the question only";
  EXPECT_EQ(training::BtlPauseMenu_Cursor(), 7) << "back on the item asked about";
  // A disabled item does nothing.
  Clean();
  Open(2, training::kPauseFlagNoNextRound);
  Idle(training::kPauseMenuOpenFrames);
  Press({2});
  Press({2});
  Press({5, {kDecide}});
  EXPECT_EQ(training::BtlPauseMenu_State(), training::kPauseMenuActive);
  // Cancel in an end-of-play menu does nothing either.
  Clean();
  Open(5, 0, 0);
  Idle(training::kPauseMenuOpenFrames);
  Press({5, {kCancel}});
  Press({5, {kStart}});
  EXPECT_EQ(training::BtlPauseMenu_State(), training::kPauseMenuActive);
}

// The settings items open their screens over the battle: the menu hides
// and takes no input until the screen is left, then comes back.
TEST_F(PauseMenuTest, TheSettingsScreensOpenOverTheMenuAndComeBack) {
  struct Case {
    int32_t downs;
    int32_t screen;
  };
  for (const Case& c : {Case{1, training::kPauseCommandList}, Case{2, training::kPauseSoundSetting},
                        Case{3, training::kPauseButtonSetting}, Case{4, training::kPauseKeyboardSetting}}) {
    SCOPED_TRACE(c.screen);
    Clean();
    Open(1);
    Idle(training::kPauseMenuOpenFrames + 10);
    for (int i = 0; i < c.downs; ++i) Press({2});
    Press({5, {kDecide}});
    ASSERT_EQ(training::BtlPauseMenu_OpenSubScreen(), c.screen);
    // The pad and key screens load their cursor on a thread of their own.
    for (int i = 0; i < 5000 && !training::BtlPauseMenu_SubScreenReady(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Idle(1);
    }
    ASSERT_TRUE(training::BtlPauseMenu_SubScreenReady());
    Idle(20);
    EXPECT_EQ(training::BtlPauseMenu_View()->dim_alpha, 0) << "the menu's window is hidden";
    EXPECT_EQ(training::BtlPauseMenu_View()->input_on, 0);
    // Leaving the screen: cancel on the sound page and the move list; start
    // on the button page (the pad has joined its panel already) and on the
    // key page.
    if (c.screen == training::kPauseButtonSetting || c.screen == training::kPauseKeyboardSetting) {
      Press({5, {kStart}}, 10);
    } else {
      Press({5, {kCancel}}, 10);
    }
    for (int i = 0; i < 60 && training::BtlPauseMenu_OpenSubScreen() >= 0; ++i) Idle(1);
    EXPECT_EQ(training::BtlPauseMenu_OpenSubScreen(), -1);
    Idle(10);
    EXPECT_EQ(training::BtlPauseMenu_View()->dim_alpha, 255);
    EXPECT_EQ(training::BtlPauseMenu_State(), training::kPauseMenuActive) << "the screen's exit did not close the menu";
    EXPECT_EQ(training::BtlPauseMenu_Cursor(), c.downs);
  }
}

// The move list opens on the pausing player's fighter's moves (the shared
// controls and the other side's fighter are its other pages) and gives the
// menu back when it closes.
TEST_F(PauseMenuTest, TheMoveListShowsTheFightersMovesThenTheSharedOnes) {
  menus::ReadCommandListFiles();
  menus::LoadCommandLists();
  const int32_t kept = BtlState().BtlPcInfo[0].chara_no;
  BtlState().BtlPcInfo[0].chara_no = 0;  // demo_a
  Open(0);
  Idle(training::kPauseMenuOpenFrames);
  Press({2});
  Press({5, {kDecide}});
  const training::CCommandView* list = training::BtlPauseMenu_MoveList();
  ASSERT_NE(list, nullptr);
  Idle(training::CCommandView::kFadeFrames + 1);
  ASSERT_EQ(list->state, training::CCommandView::kOpen);
  EXPECT_FALSE(list->IsBasicPage()) << "it opens on the pausing player's fighter";
  std::vector<std::string> texts;
  for (int32_t r = 0; r < list->RowCount(); ++r) texts.push_back(list->RowText(r) + " " + list->RowCommand(r));
  ASSERT_EQ(texts.size(), 10u) << "demo_a's ten commands";
  EXPECT_EQ(texts[0], "Lunge @236A");
  EXPECT_EQ(list->RowInfo(0), "A quarter circle forward, then A.");
  Press({8});
  EXPECT_EQ(list->cursor, 9) << "up from the first row wraps";
  Press({5, {kCancel}});
  Idle(training::CCommandView::kFadeFrames + 2);
  EXPECT_EQ(training::BtlPauseMenu_MoveList(), nullptr);
  EXPECT_EQ(training::BtlPauseMenu_State(), training::kPauseMenuActive) << "the cancel closed the list only";
  EXPECT_EQ(training::BtlPauseMenu_Cursor(), 1);
  BtlState().BtlPcInfo[0].chara_no = kept;
  menus::ReleaseCommandLists();
}

// The cursor wraps, and the window scrolls to keep it among the 17 rows
// shown: the mission's pause menu has 18 items.
TEST_F(PauseMenuTest, TheCursorWrapsAndTheWindowScrollsPastSeventeenRows) {
  Open(6);
  ASSERT_EQ(training::BtlPauseMenu_Items().size(), 18u);
  Idle(training::kPauseMenuOpenFrames);
  Press({8});
  EXPECT_EQ(training::BtlPauseMenu_Cursor(), 17) << "up from the first selects the last";
  EXPECT_EQ(training::BtlPauseMenu_ScrollTop(), 1) << "and shows the last 17";
  Press({2});
  EXPECT_EQ(training::BtlPauseMenu_Cursor(), 0);
  EXPECT_EQ(training::BtlPauseMenu_ScrollTop(), 0);
  for (int i = 0; i < 16; ++i) Press({2});
  EXPECT_EQ(training::BtlPauseMenu_ScrollTop(), 0) << "the 17th row is still shown";
  Press({2});
  EXPECT_EQ(training::BtlPauseMenu_ScrollTop(), 1);
  // A list item's value wraps too.
  Clean();
  Open(2);
  Idle(training::kPauseMenuOpenFrames);
  Press({2});
  Press({2});
  Press({2});
  ASSERT_EQ(std::string(training::BtlPauseMenu_Items()[3].key), "ID_FRAMEINFODISP");
  Press({4});
  EXPECT_EQ(training::BtlPauseMenu_Items()[3].value, 1) << "left on the first value goes to the last";
  Press({5, {kDecide}});
  Press({5, {kCancel}});
  Finish();
  EXPECT_EQ(training::PauseMenu_Options().frame_info, 1) << "the close stores the list's value";
}

// The lesson items' stored options live in the system data's tutorial
// block (challenge restart, mission assist, input display: its first three
// values), so a choice outlives the run: the menu opens on the stored
// value, a changed one is stored at its place of the save image and asks
// for the save, an unchanged close asks for nothing.
TEST_F(PauseMenuTest, TheLessonItemsStoredOptionsAreKeptInTheSystemData) {
  const std::unique_ptr<save::sysdata::SysSaveData> record = save::sysdata::NewRecord();
  save::sysdata::SysSaveData& data = *record;
  data.tutorial[0] = 1;
  data.tutorial[1] = 1;
  data.tutorial[2] = 0;
  EXPECT_EQ(training::PauseMenu_StoredOption(data, training::kPauseChallengeRestart), 1);
  EXPECT_EQ(training::PauseMenu_StoredOption(data, training::kPauseMissionAssistOn), 1);
  save::sysdata::ClearSavePending();
  const auto row_of = [](const char* key) {
    const std::vector<training::PauseMenuItem>& items = training::BtlPauseMenu_Items();
    size_t i = 0;
    while (i < items.size() && std::string(items[i].key) != key) ++i;
    return i;
  };
  Open(5, 0, 1, data);
  const size_t row = row_of("ID_INPUTDISP");
  ASSERT_LT(row, training::BtlPauseMenu_Items().size()) << ::testing::PrintToString(Keys());
  Idle(training::kPauseMenuOpenFrames);
  EXPECT_EQ(training::BtlPauseMenu_Items()[row].value, 0) << "opened on the stored value";
  for (size_t i = 0; i < row; ++i) Press({2});
  Press({6});
  const int32_t chosen = training::BtlPauseMenu_Items()[row].value;
  ASSERT_NE(chosen, 0);
  Press({5, {kCancel}});
  Finish();
  ASSERT_FALSE(training::BtlPauseMenu_IsOpen());
  EXPECT_EQ(data.tutorial[2], chosen);
  EXPECT_EQ(training::PauseMenu_StoredOption(data, training::kPauseInputDisplay), chosen);
  EXPECT_EQ(test_support::TestSysData().tutorial[2], 0) << "only the handed record is edited";
  EXPECT_TRUE(save::sysdata::SavePending());
  EXPECT_EQ(data.tutorial[0], 1) << "the other stored options stay";
  std::vector<uint8_t> image(514053);
  ASSERT_TRUE(save::SerializeSysDataRecord(data, image.data(), image.size()));
  EXPECT_EQ(core::GetBe32(image.data() + save::sysimage::kTutorial + 8), static_cast<uint32_t>(chosen));
  EXPECT_EQ(core::GetBe32(image.data() + save::sysimage::kTutorial), 1u);
  // The next menu opens on it; a close that changes nothing asks for no
  // save.
  save::sysdata::ClearSavePending();
  Open(5, 0, 1, data);
  Idle(training::kPauseMenuOpenFrames);
  EXPECT_EQ(training::BtlPauseMenu_Items()[row_of("ID_INPUTDISP")].value, chosen);
  Press({5, {kCancel}});
  Finish();
  EXPECT_FALSE(save::sysdata::SavePending());
  save::sysdata::ClearSavePending();
}

// The keyboard reaches the menu through the pad it folds into: the arrows
// move, X decides, and the key bound to the pad's start button (none by
// default: here Enter) closes the menu as the pad's start does.
TEST_F(PauseMenuTest, TheKeyboardPlayerDrivesTheMenu) {
  vrk::InputDeviceManager::Instance().CreateKeyboard();
  input::ResetKeyboardContext();
  // The key rows after the attack buttons feed the pad's upper buttons;
  // the third of them is the start button.
  constexpr int kStartRow = 10, kEnter = 0x0D, kUp = 0x26, kDecideKey = 'X';
  input::KeyboardBindings(0)[kStartRow] = kEnter;
  const auto keys = [](std::initializer_list<int> down) {
    uint8_t bytes[256] = {};
    for (int k : down) bytes[k & 0xFF] = 0x80;
    vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
    input::UpdatePadInputsStep(1);
    test_support::PauseMenuHost().UpdatePauseMenu();
  };
  const auto tap = [&](int key) {
    keys({key});
    for (int i = 0; i < 10; ++i) keys({});
  };
  Open(0);
  for (int i = 0; i < training::kPauseMenuOpenFrames; ++i) keys({});
  tap(kUp);
  EXPECT_EQ(training::BtlPauseMenu_Cursor(), 6) << "up wraps to the main menu";
  tap(kDecideKey);
  EXPECT_EQ(training::BtlPauseMenu_ConfirmText(), 15u);
  tap(kUp);
  tap(kDecideKey);
  EXPECT_EQ(Finish(), 4) << "accepted from the keyboard";
  Clean();
  Open(0);
  for (int i = 0; i < training::kPauseMenuOpenFrames; ++i) keys({});
  tap(kEnter);
  EXPECT_EQ(Finish(), 0) << "the start key continues";
  input::ResetKeyboardContext();
  keys({});
}

// Without its text file the menu cannot show anything: the battle goes on.
TEST_F(PauseMenuTest, AMissingTextFileGivesContinue) {
  SetDataRoot(testing::TempDir());
  training::PauseMenu_FreeText();
  testing::internal::CaptureStderr();
  Open(1);
  const int32_t code = Finish();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 0);
  EXPECT_NE(err.find("pausemenu.ini cannot be read"), std::string::npos) << err;
}

// Every result the menu can close with and the battle's code for it; any
// other result asks nothing.
TEST(PauseMenuCodes, EachResultHasItsRequestCode) {
  const std::pair<int32_t, int32_t> table[] = {
      {1, 0},     {2, 4},     {3, 3},     {4, 5},     {10, 6},    {101, 7},   {102, 8},   {103, 9},   {104, 10},
      {105, 12},  {106, 13},  {107, 11},  {110, 15},  {200, 26},  {201, 27},  {202, 16},  {203, 14},  {204, 17},
      {205, 18},  {206, 19},  {210, 20},  {211, 21},  {212, 22},  {213, 23},  {214, 24},  {215, 25},  {0, -1},
      {5, -1},    {216, -1},
  };
  for (const auto& [result, code] : table) EXPECT_EQ(training::PauseMenu_RequestCodeFor(result), code) << result;
}

TEST_F(PauseMenuTest, APresetMenuClosesAtOnceWithItsResult) {
  Open(5, training::kPauseFlagPresetRetry, 0);
  EXPECT_EQ(Finish(), 7);
  Open(5, training::kPauseFlagPresetTraining, 0);
  EXPECT_EQ(Finish(), 8);
  Open(8, training::kPauseFlagSpectator);
  EXPECT_EQ(Finish(), 22);
  // Several presets at once: the first in the order 0x100, 0x800000,
  // 0x1000000, 0x4000000, 0x8000000 wins.
  using namespace training;
  struct Case {
    uint32_t flags;
    int32_t code;
  };
  const Case cases[] = {
      {kPauseFlagSpectator | kPauseFlagPresetEnd, 22},
      {kPauseFlagPresetEnd | kPauseFlagPresetTraining, 15},
      {kPauseFlagPresetTraining | kPauseFlagPresetRetry, 8},
      {kPauseFlagPresetRetry | kPauseFlagPresetDemo, 7},
      {kPauseFlagPresetEnd | kPauseFlagPresetDemo, 15},
  };
  for (const Case& c : cases) {
    Open(5, c.flags, 0);
    EXPECT_EQ(Finish(), c.code) << std::hex << c.flags;
  }
}

class SceneLog : public HeadlessSceneHost {
 public:
  void ChangeScene(int32_t scene, int32_t code) override { changes.emplace_back(scene, code); }
  std::vector<std::pair<int32_t, int32_t>> changes;
};

TEST_F(PauseMenuTest, TheModesCarryOutTheReplayAndTutorialDecisions) {
  SceneLog scenes;
  test_support::UseHost(&battle::BtlHosts::scene, &scenes);
  training::PauseMenuBattleHost& host = test_support::PauseMenuHost();
  BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
  BtlState().ReplayInput.rounds.resize(2);
  BtlState().ReplayInput.rounds[1].streams[0].read_index = 3;
  // The next round: the battle sets itself up again for it.
  host.CarryOutMenuResult(ShownBattle(), training::kMenuCodeNextReplayRound);
  EXPECT_EQ(BtlState().ReplayInput.current_round, 1);
  EXPECT_EQ(BtlState().ReplayInput.rounds[1].streams[0].read_index, 0);
  EXPECT_EQ(SceneEntryCode, 1);
  SceneEntryCode = 0;
  host.CarryOutMenuResult(ShownBattle(), training::kMenuCodeNextReplayRound);
  EXPECT_EQ(BtlState().ReplayInput.current_round, 1) << "no round after the last";
  EXPECT_EQ(SceneEntryCode, 0);
  host.CarryOutMenuResult(ShownBattle(), training::kMenuCodePrevReplayRound);
  EXPECT_EQ(BtlState().ReplayInput.current_round, 0);
  host.CarryOutMenuResult(ShownBattle(), training::kMenuCodePrevReplayRound);
  EXPECT_EQ(Btl_GetEndRequest(), kBtlEndRequestRecorderReset) << "without a round before: the recorder's reset";
  // The take-over starts its countdown at the frame it was asked on (the
  // seek tests play it through); its plus mode, retry and end follow it.
  host.CarryOutMenuResult(ShownBattle(), training::kMenuCodeTakeOverRetry);
  EXPECT_FALSE(ReplayAssist_IsActive()) << "no retry without a take-over";
  host.CarryOutMenuResult(ShownBattle(), training::kMenuCodeTakeOverStart);
  EXPECT_TRUE(ReplayAssist_IsActive());
  EXPECT_EQ(ReplayAssist_CountdownLeft(), kReplayAssistCountdown);
  host.CarryOutMenuResult(ShownBattle(), training::kMenuCodeTakeOverPlusStart);
  EXPECT_TRUE(ReplayAssist_IsPlus());
  host.CarryOutMenuResult(ShownBattle(), training::kMenuCodeTakeOverEnd);
  EXPECT_FALSE(ReplayAssist_IsActive());
  EXPECT_EQ(BtlState().TrainingRec.slot_state[0], kInputLogOff);
  EXPECT_EQ(InputLog_Get(kInputLogAssist).count, 0);
  ReplaySeek_ResetControl();
  // Leaving a playback for the title hands the player back to the replay at
  // its place; for the character select the next playback starts at the
  // start, and so does any later one after a way to the title from outside
  // a playback.
  BtlState().ReplayInput.current_round = 1;
  host.CarryOutMenuResult(ShownBattle(), kMenuResultTitle);
  EXPECT_EQ(BtlState().ReplayInput.current_round, 1);
  host.CarryOutMenuResult(ShownBattle(), kMenuResultCharaSelect);
  EXPECT_EQ(BtlState().ReplayInput.current_round, 0);
  BtlState().ReplayInput.current_round = 1;
  BtlState().BtlSessionWords.replay_mode = 0;
  host.CarryOutMenuResult(ShownBattle(), kMenuResultTitle);
  EXPECT_EQ(BtlState().ReplayInput.current_round, 0);
  BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
  // The tutorial's way out to training and to its menu.
  host.CarryOutMenuResult(ShownBattle(), training::kMenuCodeLeaveTutorial);
  host.CarryOutMenuResult(ShownBattle(), training::kMenuCodeTutorialMenu);
  EXPECT_EQ(scenes.changes, (std::vector<std::pair<int32_t, int32_t>>{{training::kSceneBattlePrep, 1},
                                                                       {training::kSceneTutorialMenu, 1}}));
}

// The training's hosts work on the battle they are built for, whichever
// battle the process runs: the dummy's reaction word, the kept position and
// the take-over's end reach that battle and leave the other alone.
TEST_F(PauseMenuTest, TheTrainingHostsWorkOnTheBattleTheyAreBuiltFor) {
  const auto own = std::make_unique<BattleState>(HeadlessHosts());
  training::TrainingBattleHost training_host(*own, test_support::LessonSelection(), test_support::TestSysData());
  replay::ReplayHud replay_hud;
  training::PauseMenuBattleHost pause_host(*own, test_support::LessonSelection(), test_support::StagePanel(),
                                           replay_hud, test_support::TestSysData());
  const int32_t process_word = BtlState().training_dummy.reaction_word;
  training_host.SetDummyReactionWord(process_word + 7);
  EXPECT_EQ(own->training_dummy.reaction_word, process_word + 7);
  EXPECT_EQ(training_host.DummyReactionWord(), process_word + 7);
  EXPECT_EQ(BtlState().training_dummy.reaction_word, process_word) << "the process's battle is not the host's";

  training::Training_ClearStateRequest();
  const int32_t process_slot = BtlState().BtlTrainingSlot.has_data;
  BtlState().BtlTrainingSlot.has_data = 1;
  EXPECT_FALSE(training_host.TrainingForcedAction()) << "the position kept is the other battle's";
  own->BtlTrainingSlot.has_data = 1;
  EXPECT_TRUE(training_host.TrainingForcedAction());
  BtlState().BtlTrainingSlot.has_data = process_slot;

  own->TrainingRec.slot_state[0] = kInputLogPlaying;
  BtlState().TrainingRec.slot_state[0] = kInputLogPlaying;
  pause_host.CarryOutMenuResult(BattleView(*own), training::kMenuCodeTakeOverEnd);
  EXPECT_EQ(own->TrainingRec.slot_state[0], kInputLogOff);
  EXPECT_EQ(BtlState().TrainingRec.slot_state[0], kInputLogPlaying);
  BtlState().TrainingRec.slot_state[0] = kInputLogOff;
}

// Who controls the training fighters: the player's side, the dummy by the
// computer, unless the dummy is left to a pad; while the dummy's log
// records, the player controls the dummy.
TEST_F(PauseMenuTest, TheTrainingDummyIsTheComputersUnlessAPadDrivesIt) {
  training::TrainingBattleHost& host = test_support::TrainingHost();
  training::TrainingSettingsBlock& settings = training::TrainingSetting().block;
  const training::TrainingSettingsBlock saved = settings;
  PLAYER_DATA* const kept[2] = {BtlState().BtlActiveFighter[0], BtlState().BtlActiveFighter[1]};
  PLAYER_DATA* const fighters = BtlState().PlayerData;
  const uint8_t kept_kinds[2] = {fighters[0].control_kind, fighters[1].control_kind};
  BtlState().BtlActiveFighter[0] = &fighters[0];
  BtlState().BtlActiveFighter[1] = &fighters[1];
  struct Case {
    const char* what;
    int32_t status, player_side, side;
    uint8_t want[2];
  };
  const Case cases[] = {
      {"the dummy stands for the computer", 0, 0, 0, {0, 1}},
      {"the player on the right", 0, 1, 1, {1, 0}},
      {"a pad drives the dummy", 4, 0, 0, {0, 0}},
      {"both players, the dummy's side taken", 5, 0, 1, {0, 0}},
      {"both players, the player's side taken", 5, 0, 0, {0, 1}},
  };
  for (const Case& c : cases) {
    settings.dummyStatus = c.status;
    fighters[0].control_kind = fighters[1].control_kind = 7;
    host.SetTrainingControlledSide(c.player_side, c.side);
    EXPECT_EQ(fighters[0].control_kind, c.want[0]) << c.what;
    EXPECT_EQ(fighters[1].control_kind, c.want[1]) << c.what;
  }
  settings.dummyStatus = 0;
  BtlState().TrainingRec.slot_state[1] = kInputLogRecording;
  host.ApplyTrainingRoundSettings(0, 0);
  EXPECT_EQ(fighters[0].control_kind, 1) << "recording the dummy: the player's fighter waits";
  EXPECT_EQ(fighters[1].control_kind, 0);
  EXPECT_FALSE(battle::BtlTraining_DummyReplays());
  BtlState().TrainingRec.slot_state[1] = kInputLogPlaying;
  EXPECT_TRUE(battle::BtlTraining_DummyReplays());
  BtlState().BtlActiveFighter[0] = kept[0];
  BtlState().BtlActiveFighter[1] = kept[1];
  fighters[0].control_kind = kept_kinds[0];
  fighters[1].control_kind = kept_kinds[1];
  settings = saved;
}

}  // namespace

namespace {

// The item window's geometry: 17 rows at most, 28 pixels apart once open,
// folded onto the centre line while closed; a tall window's centre moves up.
TEST(PauseMenuDrawing, TheWindowShowsSeventeenRowsAndOpensFromItsCentre) {
  const battle_view::PauseMenuLayout open = battle_view::PauseMenu_Layout(20, 255);
  EXPECT_EQ(open.rows, 17);
  EXPECT_EQ(open.height, 17 * 28 + 128);
  EXPECT_EQ(open.centre, 641 - open.height / 2);
  EXPECT_EQ(open.shown_height, open.height);
  EXPECT_EQ(battle_view::PauseMenu_RowY(open, 1) - battle_view::PauseMenu_RowY(open, 0), 28);
  EXPECT_EQ(battle_view::PauseMenu_RowY(open, 0), open.top + 76 - 12);
  const battle_view::PauseMenuLayout closed = battle_view::PauseMenu_Layout(20, 0);
  EXPECT_EQ(closed.shown_height, 0);
  EXPECT_EQ(battle_view::PauseMenu_RowY(closed, 0), closed.centre - 12);
  EXPECT_EQ(battle_view::PauseMenu_RowY(closed, 16), closed.centre - 12);
  EXPECT_EQ(battle_view::PauseMenu_Layout(8, 255).centre, 360) << "a short window sits on the screen's middle";
}

// Past 17 items the window shows its scroll bar at x 1180 (the mission's
// menu has 18); the versus menu's 7 fit and show none.
TEST_F(PauseMenuTest, TheScrollBarShowsOnlyPastSeventeenItems) {
  for (const auto& [mode, bar] : {std::pair{6, true}, std::pair{0, false}}) {
    Open(mode);
    Idle(training::kPauseMenuOpenFrames + 10);
    ASSERT_EQ(training::BtlPauseMenu_View()->dim_alpha, 255) << mode;
    // The menu draws at priority 921 and up.
    gfx::CDrawList::Create(gfx::GetDefaultDrawList(), 2048, 1024);
    battle_view::BtlResult_DrawChoiceWindow(tutorial::ScreenMessageTextOps());
    int32_t at_bar = 0;
    gfx::GetDefaultDrawList()->ForEachCommand([&](gfx::CDrawCmd* c) {
      if (c->kind == gfx::kCmdQuad2D && static_cast<int32_t>(c->quad2d.v[0].x) == 1180) ++at_bar;
    });
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    // The knob, its track and their outline.
    EXPECT_EQ(at_bar, bar ? 3 : 0) << mode;
    Clean();
  }
}

TEST(PauseMenuDrawing, ALongHelpLineIsSqueezedAndTheGuideNamesTheWayBack) {
  EXPECT_EQ(battle_view::PauseMenu_HelpScale(2200), 50);
  EXPECT_EQ(battle_view::PauseMenu_HelpScale(1100), 100);
  scene::LoadSystemStringTableFromText("[STRINGTABLE]\r\nACCEPT=Accept\r\nSELECT=Select\r\nRET_BATTLE=Back\r\n");
  EXPECT_EQ(battle_view::PauseMenu_GuideText(true), "%DPAD_V%Select %OK%Accept %CANCEL%or%START%Back");
  EXPECT_EQ(battle_view::PauseMenu_GuideText(false), "%DPAD_V%Select %OK%Accept");
  scene::SystemStringTable_FreeAll();
}

}  // namespace

namespace {

// The lesson menu's set: two lessons of one group.
tutorial::CTutorialChara& PauseLessonSet() {
  static tutorial::CTutorialChara set;
  tutorial::CTutorialInfo& info = set.Info();
  info = tutorial::CTutorialInfo{};
  info.menus = {{1, "Group", ""}};
  for (int32_t i = 0; i < 2; ++i) {
    tutorial::CTutorialInfo_Item lesson;
    lesson.title = "Lesson";
    lesson.category = 1;
    info.lessons.push_back(lesson);
  }
  return set;
}

int32_t ItemIndex(const char* key) {
  const std::vector<training::PauseMenuItem>& items = training::BtlPauseMenu_Items();
  for (size_t i = 0; i < items.size(); ++i)
    if (std::string(items[i].key) == key) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

// In a lesson the menu's lesson list opens over the battle: left, the menu
// comes back; a lesson chosen there closes the menu for it (code 9).
TEST_F(PauseMenuTest, TheLessonListOpensFromTheMenuAndItsChoiceClosesIt) {
  tutorial::TutorialManager().Reset(&PauseLessonSet(), tutorial::kLessonKindTutorial);
  tutorial::TutorialManager().SetLesson(0, 1);
  Open(5);
  Idle(training::kPauseMenuOpenFrames);
  const int32_t select = ItemIndex("ID_CHALLENGESELECT");
  ASSERT_GE(select, 0);
  for (int32_t i = 0; i < select; ++i) Press({2});
  Press({5, {kDecide}});
  Idle(11);
  ASSERT_EQ(tutorial::TutorialMenu().state, tutorial::kMenuOpen);
  Press({5, {kCancel}}, 11);
  EXPECT_EQ(training::BtlPauseMenu_State(), training::kPauseMenuActive);
  EXPECT_EQ(tutorial::TutorialMenu().closed, 1);
  Press({5, {kDecide}});
  Idle(11);
  // The list opens on the running lesson; the next one is chosen.
  EXPECT_EQ(tutorial::TutorialMenu().CursorValue(), 0);
  Press({2});
  Press({5, {kDecide}});
  Idle(11);
  EXPECT_EQ(Finish(), 9);
  EXPECT_EQ(tutorial::TutorialMenu_GetChosenLesson(), 1);
  tutorial::TutorialManager().Reset();
  tutorial::TutorialMenu_Bind(nullptr);
}
