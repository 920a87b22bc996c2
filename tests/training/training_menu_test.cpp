// The training menu as a player drives it: its pages from the text file,
// values, pages and the value picker, what it keeps in the training
// settings, the closes that turn into restarts, the quick restart, and the
// move list window's cursor and markup.
#include "training/training_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_mode.h"
#include "battle/battle_words.h"
#include "battle/battle_state.h"
#include "battle/headless_hosts.h"
#include "battle/view.h"
#include "battle/data/chara_table.h"
#include "battle/records/input_log.h"
#include "battle_view/training_menu_view.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "core/system_text.h"
#include "gfx/draw_list.h"
#include "gfx/gfx_frame.h"
#include "input/pad_input.h"
#include "online/online_state.h"
#include "save/sys_save_data.h"
#include "scene/glyph_text.h"
#include "scene/scene_dlg.h"
#include "scene/system_strings.h"
#include "support/lesson_selection.h"
#include "support/sys_data.h"
#include "training/command_view.h"
#include "training/net_training_wait.h"
#include "training/training.h"
#include "training/training_control.h"

using namespace training;

namespace {

// The battle the menus are shown over: the process's own.
battle::BattleView MenuShownBattle() { return battle::BattleView(battle::BtlState()); }

class TrainingMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::SetDataRoot(GAME_DATA_ROOT);
    battle::BtlCharaTbl_Init();
    scene::LoadSystemStringTable();
    Clean();
  }
  void TearDown() override {
    Clean();
    scene::SystemStringTable_FreeAll();
    core::SetDataRoot("");
  }
  static void Clean() {
    Training_ResetControl(battle::BtlState());
    TrainingMenu_FreeText();
    input::ResetPadInputState();
    core::g_BtlSetting.SetMode(3, 0);
    TrainingSetting() = CBtlTrainingSetting{};
    TrainingSetting().block = TrainingSettingsBlock{};
    CommandList() = TrainingCommandList{};
    battle::InputLog_Clear(battle::kInputLogDummy);
    for (int32_t k = 0; k < battle::kInputLogSlots; ++k) battle::InputLog_ClearSlot(battle::kInputLogDummy, k);
    battle::BtlState().BtlTrainingSlot = battle::BtlTrainingSlot{};
    save::sysdata::ClearSavePending();
    ValuePicker().Clear();
    ValuePicker().state = 0;
    ValuePicker().isOpen = 0;
    ValuePicker().resultReady = 0;
  }
  // Opens the menu and lets it fade in.
  void Open(uint32_t flags = 0, bool arcade = false) {
    menu.Open(MenuShownBattle(), 0, flags, arcade);
    for (int32_t f = 0; f < 6 && menu.state == kTmOpening; ++f) menu.UpdateWithPad({});
  }
  void Step(const TrainingMenuPad& pad = {}) { menu.UpdateWithPad(pad); }
  static TrainingMenuPad Dir(int32_t d) {
    TrainingMenuPad p;
    p.direction = d;
    return p;
  }
  // Frames until the menu has a result (at most 40).
  int32_t RunToResult() {
    int32_t frames = 0;
    while (menu.result == kTmResultNone && frames < 40) {
      Step();
      ++frames;
    }
    return frames;
  }
  // The cursor onto the item with that id on the current page.
  bool CursorTo(int32_t id) {
    for (int32_t r = 0; r < menu.RowCount(menu.page); ++r) {
      if (menu.Row(menu.page, r)->id == id) {
        menu.cursor = r;
        return true;
      }
    }
    return false;
  }
  std::vector<int32_t> PageIds(int32_t page) const {
    std::vector<int32_t> ids;
    for (int32_t r = 0; r < menu.RowCount(page); ++r) ids.push_back(menu.Row(page, r)->id);
    return ids;
  }
  CTrainingMenuCS menu{test_support::TestSysData()};
};

TEST_F(TrainingMenuTest, ThePagesComeFromTheTextFileAndTheVisibilityRules) {
  Open();
  ASSERT_EQ(menu.state, kTmOpen);
  EXPECT_EQ(menu.PageCount(), 7);
  // Outside the arcade-style training and a network wait: no quick-restart
  // or round-call switch, no network exits; the fighter's challenges (9)
  // before the character select.
  EXPECT_EQ(PageIds(0), (std::vector<int32_t>{1, 2, 3, 4, 76, 5, 6, 7, 91, 9, 10, 93}));
  EXPECT_EQ(menu.FindItem(kTmQuickRestartSet), nullptr);
  EXPECT_EQ(menu.FindItem(kTmNetExit), nullptr);
  EXPECT_NE(menu.FindItem(kTmInputDelay), nullptr);
  // Page 4: the playback kinds, then one row a dummy slot.
  EXPECT_EQ(menu.RowCount(4), 12);
  // The fighters' items offer every selectable fighter of the table.
  const TrainingMenuRow* chara = menu.FindItem(kTmChara2P);
  ASSERT_NE(chara, nullptr);
  EXPECT_GE(chara->choices.size(), 2u);

  CTrainingMenuCS arcade{test_support::TestSysData()};
  arcade.Open(MenuShownBattle(), 0, 0, true);
  EXPECT_NE(arcade.FindItem(kTmQuickRestartSet), nullptr);
  for (int32_t hidden : {kTmSoundSetting, kTmPadSetting, kTmKeyboardSetting, kTmCharacterSelect, kTmInputDelay, kTmExit}) {
    EXPECT_EQ(arcade.FindItem(hidden), nullptr) << hidden;
  }
  EXPECT_NE(arcade.FindItem(kTmToMission), nullptr);

  // Waiting for a network match: its standby switch, and no way to the
  // title or the challenges.
  online::g_NetTrainingWait.on = 1;
  CTrainingMenuCS waiting{test_support::TestSysData()};
  waiting.Open(MenuShownBattle(), 0, 0, false);
  online::g_NetTrainingWait.on = 0;
  EXPECT_NE(waiting.FindItem(kTmRankStandbyStop), nullptr);
  for (int32_t hidden : {kTmExit, kTmToMission, kTmPlayerMatchExit}) EXPECT_EQ(waiting.FindItem(hidden), nullptr) << hidden;
}

// Waiting for an online match, the first page ends with the search's own
// exit, named by the match searched for: it asks first, and a yes leaves
// the training as the title exit does; a no keeps the menu open.
TEST_F(TrainingMenuTest, ANetworkWaitEndsItsFirstPageWithTheSearchsExit) {
  struct Case {
    int32_t kind;
    int32_t shown, hidden;
    const char* word;
    bool confirm;
  };
  const Case cases[] = {
      {battle::kNetMatchRanked, kTmNetExit, kTmCasualExit, "Stop the match search", true},
      {battle::kNetMatchCasual, kTmCasualExit, kTmNetExit, "Stop the casual search", true},
      {battle::kNetMatchCasual, kTmCasualExit, kTmNetExit, "Stop the casual search", false},
  };
  for (const Case& c : cases) {
    Clean();
    online::g_NetTrainingWait.on = 1;
    WaitWords().match_kind = c.kind;
    CTrainingMenuCS m{test_support::TestSysData()};
    m.Open(MenuShownBattle(), 0, 0, false);
    for (int32_t f = 0; f < 6 && m.state == kTmOpening; ++f) m.UpdateWithPad({});
    online::g_NetTrainingWait.on = 0;
    WaitWords() = TrainingWaitWords{};
    ASSERT_EQ(m.state, kTmOpen) << c.kind;
    std::vector<int32_t> ids;
    for (int32_t r = 0; r < m.RowCount(0); ++r) ids.push_back(m.Row(0, r)->id);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4, 76, 5, 6, 7, 90, 91, 10, c.shown})) << c.kind;
    EXPECT_EQ(m.FindItem(c.hidden), nullptr) << c.kind;
    const TrainingMenuRow* exit = m.FindItem(c.shown);
    ASSERT_NE(exit, nullptr) << c.kind;
    EXPECT_EQ(exit->text, c.word);
    EXPECT_FALSE(exit->info.empty()) << c.kind;

    m.Decide(c.shown, false, false);
    ASSERT_NE(m.Dialog(), nullptr) << "leaving the search asks first";
    EXPECT_EQ(m.pendingAction, kTmExit);
    m.Dialog()->result = c.confirm ? scene::kDlgResultPositive : scene::kDlgResultNegative;
    m.Dialog()->state = scene::kDlgIdle;
    int32_t frames = 0;
    for (; m.result == kTmResultNone && frames < 40; ++frames) m.UpdateWithPad({});
    if (c.confirm) {
      EXPECT_EQ(m.result, kTmResultExit) << c.kind;
    } else {
      EXPECT_EQ(m.result, kTmResultNone);
      EXPECT_EQ(m.state, kTmOpen);
      EXPECT_EQ(m.pendingAction, 0);
    }
  }
}

// A text file of our own: a page without a title cannot be reached, a
// blanked row takes its place and does nothing, a value list's gauge takes
// the value id when the file gives -123456, a number with max 0 stays 0.
// The fighters' items swap in the arcade-style training with its player on
// the right: as the battle the menu is shown over says, whatever the
// menus' words say.
TEST_F(TrainingMenuTest, TheFightersItemsFollowTheSidesOfTheShownBattle) {
  const auto own = std::make_unique<battle::BattleState>(battle::HeadlessHosts());
  own->BtlPcInfo[0].chara_no = 0;
  own->BtlPcInfo[1].chara_no = 1;
  struct Case {
    int32_t kind, main_side;
    bool swapped;
  };
  for (const Case& c : {Case{core::kSinglePlayTrainingAC, 1, true}, Case{core::kSinglePlayTrainingAC, 0, false},
                        Case{core::kSinglePlayNormal, 1, false}}) {
    BtlSetting(*own).SetMode(0, c.kind);
    BtlSetting(*own).main_side = c.main_side;
    core::g_BtlSetting.SetMode(0, c.swapped ? core::kSinglePlayNormal : core::kSinglePlayTrainingAC);
    core::g_BtlSetting.main_side = 1 - c.main_side;
    CTrainingMenuCS shown{test_support::TestSysData()};
    shown.Open(battle::BattleView(*own), 0, 0, c.kind == core::kSinglePlayTrainingAC);
    for (int32_t f = 0; f < 10 && shown.state == kTmOpening; ++f) shown.UpdateWithPad({});
    ASSERT_EQ(shown.state, kTmOpen);
    EXPECT_EQ(shown.GetItemValue(kTmChara1P), c.swapped ? 1 : 0) << c.kind << " " << c.main_side;
    EXPECT_EQ(shown.GetItemValue(kTmChara2P), c.swapped ? 0 : 1) << c.kind << " " << c.main_side;
  }
  core::g_BtlSetting.main_side = 0;
}

TEST_F(TrainingMenuTest, ItemsAreReadAsTheFileWritesThem) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "training_menu_text";
  std::filesystem::create_directories(root / "System" / "str_jp");
  {
    std::ofstream f(root / "System" / "str_jp" / "trainingmenu.ini", std::ios::binary);
    f << "[TITLE01]\r\ntype=-1\r\nword=Main\r\n"
         "[RESTART]\r\ntype=1\r\nword=Restart\r\n[RESTART00]\r\nword=Centre\r\nvalue=0\r\n"
         "[RESTART01]\r\nword=Corner\r\nvalue=1\r\n"
         "[STATESAVE]\r\nword=Save\r\nwithout_win=1\r\n"
         "[TITLE07]\r\ntype=-1\r\nword=Fighters\r\n"
         "[CHARA_GAUGE]\r\nvalue=1\r\n"
         "[CHARA_GAUGE00_]\r\ntype=2\r\nword=Wait\r\nmax=10\r\ncount=2\r\n"
         "word00=Short\r\nvalue00=3\r\ngaugeval00=-123456\r\nword01=Long\r\nvalue01=4\r\ngaugeval01=8\r\n"
         "[INPUTDELAY]\r\ntype=3\r\nword=Delay\r\nmax=0\r\n"
         "[LIFERECOVERY]\r\ntype=1\r\nword=Refill\r\n";
  }
  core::SetDataRoot(root.string());
  Open();
  ASSERT_EQ(menu.state, kTmOpen);
  EXPECT_EQ(menu.PageCount(), 2) << "the gauges' page has no title";
  ASSERT_EQ(menu.RowCount(0), 2);
  EXPECT_EQ(menu.Row(0, 1)->id, -1) << "the blanked row";
  const TrainingMenuRow* gauge = menu.FindItem(kTmGauge);
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->choices[0].gauge, 3);
  EXPECT_EQ(gauge->choices[1].gauge, 8);
  menu.ChangePage(1);
  ASSERT_TRUE(CursorTo(kTmInputDelay));
  Step(Dir(6));
  EXPECT_EQ(menu.GetItemValue(kTmInputDelay), 0);
  menu.ChangePage(1);
  EXPECT_EQ(menu.page, 0) << "the page switch wraps over the pages with titles";
  core::SetDataRoot(GAME_DATA_ROOT);
  std::filesystem::remove_all(root);
}

// A page of more than 12 rows shows 12: the cursor moves freely on the
// 2nd to 11th shown row, the view follows it past either end, and a wrap
// shows the other end of the page.
TEST_F(TrainingMenuTest, ALongPageScrollsToKeepTheCursorShown) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "training_menu_scroll";
  std::filesystem::create_directories(root / "System" / "str_jp");
  {
    std::ofstream f(root / "System" / "str_jp" / "trainingmenu.ini", std::ios::binary);
    f << "[TITLE01]\r\ntype=-1\r\nword=Main\r\n[RESTART]\r\ntype=0\r\nword=Restart\r\n"
         "[TITLE07]\r\ntype=-1\r\nword=Fighters\r\n[CHARA_GAUGE]\r\nvalue=20\r\n";
    for (int32_t i = 0; i < 20; ++i) {
      f << "[CHARA_GAUGE" << (i < 10 ? "0" : "") << i << "_]\r\ntype=3\r\nword=Gauge\r\nmax=3\r\n";
    }
  }
  core::SetDataRoot(root.string());
  Open();
  ASSERT_EQ(menu.state, kTmOpen);
  menu.ChangePage(1);
  ASSERT_EQ(menu.page, 1);
  ASSERT_EQ(menu.RowCount(1), 20);
  ASSERT_EQ(menu.cursor, 0);
  struct Move {
    int32_t step, cursor, scroll;
  };
  const Move moves[] = {
      {1, 1, 0},     // the second shown row: no scroll
      {-1, 0, 0},    // the top row, scrolled to the top
      {-1, 19, 8},   // up from the first row: the last, with the last 12 shown
      {1, 0, 0},     // down from the last: the first, the top shown
  };
  for (const Move& m : moves) {
    menu.MoveCursor(m.step);
    EXPECT_EQ(menu.cursor, m.cursor) << "by " << m.step;
    EXPECT_EQ(menu.scrollTop, m.scroll) << "to " << m.cursor;
  }
  // Down the page: rows 1 to 10 are shown without a scroll; row 11 (the
  // 12th shown) moves the view so that it is the 11th.
  for (int32_t r = 1; r <= 10; ++r) menu.MoveCursor(1);
  EXPECT_EQ(menu.scrollTop, 0);
  menu.MoveCursor(1);
  EXPECT_EQ(menu.cursor, 11);
  EXPECT_EQ(menu.scrollTop, 1);
  for (int32_t r = 0; r < 5; ++r) menu.MoveCursor(1);
  EXPECT_EQ(menu.scrollTop, 6);
  // Back up: the view waits until the cursor is on its top row, then keeps
  // one row above it.
  for (int32_t r = 0; r < 9; ++r) menu.MoveCursor(-1);
  EXPECT_EQ(menu.cursor, 7);
  EXPECT_EQ(menu.scrollTop, 6);
  menu.MoveCursor(-1);
  EXPECT_EQ(menu.cursor, 6);
  EXPECT_EQ(menu.scrollTop, 5);
  core::SetDataRoot(GAME_DATA_ROOT);
  std::filesystem::remove_all(root);
}

TEST_F(TrainingMenuTest, AMissingTextFileClosesTheMenuAsContinue) {
  core::SetDataRoot("/nonexistent");
  testing::internal::CaptureStderr();
  menu.Open(MenuShownBattle(), 0, 0, false);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(menu.state, kTmFailed);
  EXPECT_NE(err.find("trainingmenu.ini cannot be read"), std::string::npos) << err;
  Step();
  EXPECT_EQ(menu.result, kTmResultClosed);
}

// Values change with left and right and wrap; the pages switch with L1 and
// R1 (wrapping), and R1 with L1 held goes back to the first page's cursor.
TEST_F(TrainingMenuTest, ValuesAndPagesMoveAsThePadSays) {
  Open();
  Step(Dir(2));
  Step(Dir(2));
  EXPECT_EQ(menu.cursor, 2);
  TrainingMenuPad l1;
  l1.l1 = true;
  Step(l1);
  EXPECT_EQ(menu.page, 6) << "back from the first page is the last";
  ASSERT_TRUE(CursorTo(kTmInputDisp));
  EXPECT_EQ(menu.GetItemValue(kTmInputDisp), 1);
  Step(Dir(4));
  EXPECT_EQ(menu.GetItemValue(kTmInputDisp), 0);
  Step(Dir(4));
  EXPECT_EQ(menu.GetItemValue(kTmInputDisp), 1) << "left from the first value wraps";
  TrainingMenuPad home;
  home.r1 = true;
  home.l1Held = true;
  Step(home);
  EXPECT_EQ(menu.page, 0);
  EXPECT_EQ(menu.cursor, 2) << "the first page's cursor as it was left";
}

// What the menu shows comes from the settings and goes back when it
// closes, with the save marked; the menu's place is kept for the next open.
TEST_F(TrainingMenuTest, SettingsComeInAtTheOpenAndGoBackAtTheClose) {
  TrainingSettingsBlock& b = TrainingSetting().block;
  b.dummyStatus = 2;
  Open();
  EXPECT_EQ(menu.GetItemValue(kTmEnemyStatus), 2);
  menu.ChangePage(3);
  ASSERT_TRUE(CursorTo(kTmEnemyStatus));
  Step(Dir(6));
  TrainingMenuPad cancel;
  cancel.cancel = true;
  Step(cancel);
  EXPECT_EQ(b.dummyStatus, 2) << "nothing is stored before the menu has faded out";
  RunToResult();
  EXPECT_EQ(menu.result, kTmResultClosed);
  EXPECT_EQ(b.dummyStatus, 3);
  EXPECT_EQ(save::sysdata::SavePending(), 1);
  EXPECT_EQ(TrainingSetting().menuPage, 3);
  CTrainingMenuCS again{test_support::TestSysData()};
  again.Open(MenuShownBattle(), 0, 0, false);
  for (int32_t f = 0; f < 6; ++f) again.UpdateWithPad({});
  EXPECT_EQ(again.page, 3);
  EXPECT_EQ(again.CurrentItem()->id, kTmEnemyStatus);
}

// Viewing the battle shows the display switches at once: they are stored
// as the view begins, before the menu closes.
TEST_F(TrainingMenuTest, ViewingTheBattleStoresTheDisplaySwitchesAtOnce) {
  Open();
  menu.ChangePage(-1);
  ASSERT_TRUE(CursorTo(kTmAttackStatusDisp));
  Step(Dir(4));
  TrainingMenuPad select;
  select.button9 = true;
  Step(select);
  EXPECT_EQ(menu.viewing, 1);
  EXPECT_EQ(TrainingSetting().block.attackStatusDisp, 0);
  for (int32_t f = 0; f < 12; ++f) Step();
  TrainingMenuPad decide;
  decide.decide = true;
  Step(decide);
  EXPECT_EQ(menu.viewing, 0) << "decide comes back to the menu";
  EXPECT_EQ(menu.visible, 1);
}

// Closing with a changed gauge restarts the battle; with a changed stage
// the change is carried out without a question.
TEST_F(TrainingMenuTest, ClosesWithChangedGaugesOrStageBecomeRestarts) {
  struct Case {
    int32_t item;
    int32_t result;
  };
  for (const Case& c : {Case{kTmGauge + 1, kTmResultGaugeRestart}, Case{kTmStage, kTmResultCharaChange}}) {
    Clean();
    CTrainingMenuCS m{test_support::TestSysData()};
    m.Open(MenuShownBattle(), 0, 0, false);
    for (int32_t f = 0; f < 6; ++f) m.UpdateWithPad({});
    TrainingMenuRow* row = m.FindItem(c.item);
    ASSERT_NE(row, nullptr) << c.item;
    if (c.item == kTmStage) row->choices.push_back(TrainingMenuChoice{"another", "", 77, 77});
    row->selected = static_cast<int32_t>(row->choices.size()) - 1;
    ASSERT_NE(row->Value(), c.item == kTmStage ? m.currentStage : 0);
    TrainingMenuPad cancel;
    cancel.cancel = true;
    m.UpdateWithPad(cancel);
    EXPECT_EQ(m.Dialog(), nullptr) << "no question";
    for (int32_t f = 0; f < 20 && m.result == kTmResultNone; ++f) m.UpdateWithPad({});
    EXPECT_EQ(m.result, c.result) << c.item;
  }
  EXPECT_EQ(TrainingSetting().block.changeStage, 77);
}

// The quick restart never shows the pages: the held direction picks the
// start position, and the menu is done in a frame once it has faded in.
TEST_F(TrainingMenuTest, TheQuickRestartTakesTheHeldDirectionsPosition) {
  struct Case {
    uint32_t flags;
    int32_t held;
    int32_t position;
  };
  for (const Case& c : {Case{kTmOpenQuick, 4, 1}, Case{kTmOpenQuick, 8, 5}, Case{kTmOpenQuickZero, 6, 0}}) {
    Clean();
    CTrainingMenuCS m{test_support::TestSysData()};
    m.Open(MenuShownBattle(), 0, c.flags, false);
    EXPECT_EQ(m.itemsBuilt, 0);
    TrainingMenuPad pad;
    pad.held = c.held;
    int32_t opening = 0;
    while (m.state == kTmOpening && opening < 20) {
      m.UpdateWithPad(pad);
      ++opening;
    }
    EXPECT_EQ(opening, 8) << "the quick fade-in";
    int32_t frames = 0;
    while (m.result == kTmResultNone && frames < 20) {
      m.UpdateWithPad(pad);
      ++frames;
    }
    EXPECT_EQ(m.result, kTmResultQuickRestart);
    EXPECT_EQ(frames, 3) << "decided, asked to close, one frame of fade-out";
    EXPECT_EQ(TrainingSetting().block.appliedPosition, c.position);
    EXPECT_EQ(m.visible, 0);
  }
}

// A reaction slot: the first button switches it on and off unless it is
// locked; a locked slot's first left or right only unlocks it; the value
// picker chooses its move, switches it on and unlocks it.
TEST_F(TrainingMenuTest, AReactionSlotsMoveFlagsAndLock) {
  CommandList().entries = {TrainingCommandEntry{0, "nothing", -1, 0}, TrainingCommandEntry{10, "Lunge", -1, 0},
                           TrainingCommandEntry{12, "Kick", 2, 0}};
  Open();
  const TrainingMenuRow* row = menu.FindItem(kTmWakeMove);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->choices.size(), 3u) << "none, then the entries with a command";
  menu.ChangePage(5);
  ASSERT_TRUE(CursorTo(kTmWakeMove));
  RecoverySlotRef slot = TrainingMenu_RecoverySlot(kTmWakeMove);
  TrainingMenuPad square;
  square.button0 = true;
  Step(square);
  EXPECT_EQ(*slot.enable, 1);
  *slot.lock = 1;
  Step(square);
  EXPECT_EQ(*slot.enable, 1) << "locked: no toggle";
  Step(Dir(6));
  EXPECT_EQ(*slot.lock, 0);
  EXPECT_EQ(menu.GetItemValue(kTmWakeMove), 0) << "the first press only unlocked it";
  TrainingMenuPad triangle;
  triangle.button1 = true;
  Step(triangle);
  ASSERT_EQ(ValuePicker().isOpen, 1);
  EXPECT_EQ(ValuePicker().defaultIndex, 0);
  for (int32_t f = 0; f < 8; ++f) Step();
  Step(Dir(2));
  Step(Dir(2));
  TrainingMenuPad decide;
  decide.decide = true;
  Step(decide);
  for (int32_t f = 0; f < 10 && ValuePicker().isOpen != 0; ++f) Step();
  Step();
  EXPECT_EQ(menu.GetItemValue(kTmWakeMove), TrainingCommand_Code(12, 2, 0));
  EXPECT_EQ(*slot.enable, 1);
  // Closed: the move is kept by name, found again in the list.
  TrainingMenuPad cancel;
  cancel.cancel = true;
  Step(cancel);
  RunToResult();
  EXPECT_EQ(TrainingSetting().block.wakeReactionChoice[0], TrainingCommand_Code(12, 2, 0));
  EXPECT_EQ(TrainingSetting().wakeReaction[0].name, "Kick");
  EXPECT_EQ(TrainingSetting().wakeReaction[0].command, 2);
}

// A dummy slot holding a recording is marked for playback with the first
// button; the second asks before it deletes; an empty slot deletes nothing
// and cannot be marked.
TEST_F(TrainingMenuTest, DummySlotsAreMarkedAndDeletedOnlyWithARecording) {
  battle::InputLog_Get(battle::kInputLogDummy).slots[2].length = 4 * 90;
  Open();
  menu.ChangePage(4);
  TrainingMenuPad square;
  square.button0 = true;
  TrainingMenuPad triangle;
  triangle.button1 = true;
  ASSERT_TRUE(CursorTo(kTmDummySlot + 1));
  Step(triangle);
  EXPECT_EQ(TrainingSetting().block.slotEnable[1], 0);
  EXPECT_EQ(menu.Dialog(), nullptr);
  EXPECT_TRUE(menu.IsItemDisabled(kTmDummySlot + 1));
  ASSERT_TRUE(CursorTo(kTmDummySlot + 2));
  Step(square);
  EXPECT_EQ(TrainingSetting().block.slotEnable[2], 1);
  EXPECT_FALSE(menu.IsItemDisabled(kTmDummySlot + 2));
  Step(triangle);
  EXPECT_NE(menu.Dialog(), nullptr) << "deleting asks first";
  EXPECT_EQ(menu.inputEnabled, 0);
}

// A slot marked for playback shows its tick inside its box, an unmarked
// one the empty box: the tick must land over the box it sits in (within a
// priority the quad queued first is drawn on top).
TEST_F(TrainingMenuTest, AMarkedDummySlotShowsItsTickOverItsBox) {
  gfx::StartUpCreateDefaultDrawList();
  battle::InputLog_Get(battle::kInputLogDummy).slots[2].length = 4 * 90;
  battle::InputLog_Get(battle::kInputLogDummy).slots[5].length = 4 * 90;
  TrainingSetting().block.slotEnable[2] = 1;
  battle::Btl_RequestPause(0);
  Training_UpdateMenuState(test_support::LessonSelection(), battle::BtlState(), test_support::TestSysData());
  CTrainingMenuCS* open = Training_MenuForTest();
  ASSERT_NE(open, nullptr);
  for (int32_t f = 0; f < 12; ++f) Training_StepMenuWithPad(test_support::LessonSelection(), battle::BtlState(), {});
  open->ChangePage(4);
  for (int32_t f = 0; f < 12; ++f) Training_StepMenuWithPad(test_support::LessonSelection(), battle::BtlState(), {});
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  battle_view::TrainingMenu_Draw();
  // The box frames (white, 24 wide at x 242) and the ticks (12 wide at
  // x 248) in the order the renderer draws them.
  struct Quad {
    float x, y;
    uint32_t rgb;
  };
  std::vector<Quad> drawn;
  gfx::GetDefaultDrawList()->ForEachCommand([&](gfx::CDrawCmd* c) {
    if (c->kind != gfx::kCmdQuad2D) return;
    const gfx::DrawVertex2D& v = c->quad2d.v[0];
    drawn.push_back({v.x, v.y, v.diffuse & 0xFFFFFFu});
  });
  int32_t ticks = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    if (drawn[i].x != 248.0f || drawn[i].rgb != 0xFFD040u) continue;
    ++ticks;
    bool over_its_box = false, box_found = false;
    for (size_t j = 0; j < drawn.size(); ++j) {
      if (drawn[j].x == 242.0f && drawn[j].y == drawn[i].y - 6.0f && drawn[j].rgb == 0xFFFFFFu) {
        box_found = true;
        over_its_box = j < i;
      }
    }
    EXPECT_TRUE(box_found);
    EXPECT_TRUE(over_its_box) << "the tick at y " << drawn[i].y << " is drawn under its box";
  }
  EXPECT_EQ(ticks, 1) << "only slot 3 is marked";
  Training_CloseMenu();
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
}

// The random choices' rate: decide on an item whose random value is chosen
// opens the rate picker on the current rate; the picked entry is ten
// per cent a step.
TEST_F(TrainingMenuTest, TheRatePickerSetsARandomChoicesRate) {
  TrainingSetting().block.counterHit = 4;
  Open();
  menu.ChangePage(3);
  ASSERT_TRUE(CursorTo(kTmCounterHit));
  ASSERT_TRUE(menu.HasRate(kTmCounterHit));
  TrainingMenuPad decide;
  decide.decide = true;
  Step(decide);
  ASSERT_EQ(ValuePicker().isOpen, 1);
  EXPECT_EQ(ValuePicker().entries.size(), 11u);
  EXPECT_EQ(ValuePicker().cursor, 5) << "50 per cent";
  EXPECT_EQ(ValuePicker().cursorSprite.kind, 1);
  for (int32_t f = 0; f < 8; ++f) Step();
  Step(Dir(2));
  // The picker's own cursor stands on its cursor's row.
  battle_view::ValuePicker_Draw();
  EXPECT_EQ(ValuePicker().cursorSprite.x, 634);
  EXPECT_EQ(ValuePicker().cursorSprite.y, 130 + 36 * (ValuePicker().cursor - ValuePicker().top) + 11);
  EXPECT_EQ(ValuePicker().cursorSprite.visible, 1);
  EXPECT_EQ(ValuePicker().cursorSprite.alpha, 255);
  Step(decide);
  for (int32_t f = 0; f < 10 && ValuePicker().isOpen != 0; ++f) Step();
  Step();
  EXPECT_EQ(TrainingSetting().block.counterHitRate, 60);
}

// Every greying rule of the menu's items, each case from the same plain
// values (dummy as set up, no playback kind, guard on, no gauge hold): the
// values a case names, then whether its item is greyed.
TEST_F(TrainingMenuTest, EachItemGreysOutByItsOwnRule) {
  Open();
  struct Setting {
    int32_t id, value;
  };
  struct Case {
    int32_t id;
    std::vector<Setting> settings;
    bool disabled;
  };
  const Case cases[] = {
      {kTmEnemyStatus, {}, false},
      {kTmEnemyStatus, {{kTmRepType, 1}}, true},
      {kTmAllBoundRecovery, {{kTmRepType, 1}}, true},
      {kTmEnemyDefense, {{kTmEnemyStatus, 3}}, true},
      {kTmEnemyDefense, {{kTmEnemyStatus, 4}}, true},
      {kTmEnemyDefense, {{kTmRepType, 1}}, true},
      {kTmEnemyDefense, {{kTmEnemyStatus, 2}}, false},
      {kTmGuardShieldHit, {{kTmEnemyDefense, 0}}, true},
      {kTmGuardShieldHit, {{kTmEnemyStatus, 3}}, true},
      {kTmGuardShieldHit, {}, false},
      {kTmThrowRecovery, {{kTmEnemyStatus, 4}}, true},
      {kTmThrowRecovery, {{kTmEnemyStatus, 3}}, false},
      {kTmThrowRecovery, {{kTmRepType, 1}}, true},
      {kTmGuardShield, {{kTmEnemyStatus, 4}}, true},
      {kTmGuardShield, {{kTmEnemyStatus, 3}}, false},
      {kTmGuardShield, {{kTmEnemyDefense, 0}}, true},
      {kTmQuickRecovery, {{kTmAllBoundRecovery, 0}}, true},
      {kTmDownRecovery, {{kTmRepType, 1}}, true},
      {kTmCpuLevel, {{kTmEnemyStatus, 3}, {kTmRepType, 1}}, true},
      {kTmFervorMode, {{kTmGrvMode, 2}}, true},
      {kTmFervorMode, {{kTmGrvMode, 3}}, false},
      {kTmGrvStart1P, {{kTmGrvMode, 2}}, true},
      {kTmGrvStart1P, {{kTmGrvMode, 3}}, false},
      {kTmGrvStart2P, {{kTmGrvMode, 3}}, true},
      {kTmGrvStart2P, {{kTmGrvMode, 2}}, false},
      {kTmExmStart1P, {{kTmExmMode, 1}}, true},
      {kTmExmStart2P, {{kTmExmMode, 0}}, false},
      {kTmStateSave, {{kTmGauge + 1, 1}}, true},
      {kTmStateSave, {}, false},
      {kTmRepType, {{kTmRepType, 2}, {kTmGauge + 1, 1}}, true},
      {kTmRepType, {{kTmRepType, 2}}, false},
      {kTmRepType, {{kTmGauge + 1, 1}}, false},
  };
  const Setting plain[] = {{kTmRepType, 0},  {kTmEnemyStatus, 0}, {kTmEnemyDefense, 1}, {kTmAllBoundRecovery, -1},
                           {kTmGrvMode, 0},  {kTmExmMode, 0},     {kTmGauge + 1, 0}};
  for (const Case& c : cases) {
    for (const Setting& p : plain) menu.SetItemValue(p.id, p.value);
    for (const Setting& p : c.settings) {
      menu.SetItemValue(p.id, p.value);
      ASSERT_EQ(menu.GetItemValue(p.id), p.value) << "item " << p.id << " has no value " << p.value;
    }
    EXPECT_EQ(menu.IsItemDisabled(c.id), c.disabled) << "item " << c.id << ", case " << (&c - cases);
  }
}

TEST_F(TrainingMenuTest, ItemsGreyOutByTheOthersValues) {
  Open();
  struct Case {
    int32_t id;
    int32_t other;
    int32_t value;
    bool disabled;
  };
  const Case cases[] = {
      {kTmCpuLevel, kTmEnemyStatus, 3, false}, {kTmCpuLevel, kTmEnemyStatus, 0, true},
      {kTmAirRecovery, kTmAllBoundRecovery, 2, true}, {kTmAirRecovery, kTmAllBoundRecovery, -1, false},
      {kTmEnemyDefType, kTmEnemyDefense, 0, true}, {kTmEnemyDefType, kTmEnemyDefense, 1, false},
  };
  for (const Case& c : cases) {
    menu.SetItemValue(c.other, c.value);
    EXPECT_EQ(menu.IsItemDisabled(c.id), c.disabled) << c.id << " with " << c.other << " = " << c.value;
  }
  EXPECT_TRUE(menu.IsItemDisabled(kTmStateLoad)) << "nothing saved yet";
  ASSERT_TRUE(CursorTo(kTmStateLoad));
  TrainingMenuPad decide;
  decide.decide = true;
  Step(decide);
  EXPECT_EQ(menu.state, kTmOpen) << "a greyed position load does nothing";
}

// Every text the key guide line gives the glyph drawing is glyph tags as
// it reads them and words: a percent sign that starts no tag would reach
// the screen as a raw "%" beside a stray code.
TEST_F(TrainingMenuTest, TheKeyGuideIsGlyphTagsAndWordsOnEveryRow) {
  const auto raw_percent = [](const std::string& text) -> std::string {
    for (size_t i = 0; i < text.size();) {
      if (text[i] != '%') {
        ++i;
        continue;
      }
      size_t length = 0;
      if (scene::ParseGlyphTag(text.c_str() + i, false, &length) < 0 || length == 0) return text.substr(i);
      i += length;
    }
    return "";
  };
  // A random counter-hit choice, so that its rate's picker opens below.
  TrainingSetting().block.counterHit = 4;
  Open();
  ASSERT_EQ(menu.state, kTmOpen);
  menu.cursor = 0;
  // The first row: a list of values that is also an action.
  EXPECT_EQ(battle_view::TrainingMenu_GuideText(menu),
            std::string("%DPAD_V%") + core::GetSystemText(9) + " %DPAD_H%" + core::GetSystemText(10) + " %TRIANGLE%" +
                core::GetSystemText(108) + " %OK%" + core::GetSystemText(2) + " %CANCEL%or%START%" +
                core::GetSystemText(22) + " %SELECT%" + core::GetSystemText(23));
  for (int32_t page = 0; page < menu.PageCount(); ++page) {
    menu.ChangePage(page);
    for (int32_t r = 0; r < menu.RowCount(menu.page); ++r) {
      menu.cursor = r;
      const std::string guide = battle_view::TrainingMenu_GuideText(menu);
      EXPECT_EQ(raw_percent(guide), "") << "page " << page << " row " << r << ": " << guide;
    }
  }
  menu.ChangePage(3);
  ASSERT_TRUE(CursorTo(kTmCounterHit));
  TrainingMenuPad decide;
  decide.decide = true;
  Step(decide);
  ASSERT_EQ(ValuePicker().isOpen, 1);
  const std::string picker = battle_view::TrainingMenu_GuideText(menu);
  EXPECT_EQ(picker.rfind("%DPAD_ON%Select", 0), 0u) << picker;
  EXPECT_EQ(raw_percent(picker), "") << picker;
}

TEST(TrainingMenuMeasures, BarsGaugesAndWideValues) {
  EXPECT_EQ(TrainingMenu_ChoiceSegmentWidth(4), 80);
  EXPECT_EQ(TrainingMenu_ChoiceSegmentWidth(41), 8);
  EXPECT_EQ(TrainingMenu_GaugeWidth(5, 10), 120);
  EXPECT_EQ(TrainingMenu_GaugeWidth(11, 10), 240);
  EXPECT_EQ(TrainingMenu_GaugeWidth(3, 0), 240);
  EXPECT_EQ(TrainingMenu_ValueTextX(560), 624) << "centred on 904";
  EXPECT_EQ(TrainingMenu_ValueTextX(561), 1184 - 561) << "right-aligned to 1184";
}

// ---- the move list window ----

TEST(CommandViewCursor, TenRowJumpsStopAtTheEdgesBeforeTheyWrap) {
  struct Case {
    int32_t from;
    int32_t step;
    int32_t to;
    int32_t scroll;
  };
  const Case cases[] = {{24, 1, 0, 0}, {5, 10, 15, 7}, {20, 10, 24, 15}, {24, 10, 0, 0}, {3, -10, 0, 0},
                        {0, -1, 24, 15}};
  for (const Case& c : cases) {
    CCommandView v;
    v.rowCount = 25;
    v.cursor = c.from;
    v.scrollTop = std::max(0, std::min(c.from - 8, 15));
    v.MoveCursor(c.step);
    EXPECT_EQ(v.cursor, c.to) << c.from << " by " << c.step;
    EXPECT_EQ(v.scrollTop, c.scroll) << c.from << " by " << c.step;
  }
}

TEST(CommandViewText, TheMarkupDrawsGlyphsColoursAndEscapes) {
  auto kinds = [](const std::string& text) {
    std::vector<std::string> out;
    for (const CommandTextOp& op : CommandText_Layout(text, false)) {
      switch (op.kind) {
        case CommandTextOp::kText: out.push_back("t:" + op.text); break;
        case CommandTextOp::kGlyph: out.push_back("g" + std::to_string(op.code)); break;
        case CommandTextOp::kColour: out.push_back("c" + std::to_string(op.code)); break;
        case CommandTextOp::kNewLine: out.push_back("n"); break;
        case CommandTextOp::kPicture: out.push_back("x" + std::to_string(op.code)); break;
        case CommandTextOp::kRuby: out.push_back("r:" + op.text + "|" + op.ruby); break;
        default: out.push_back("?"); break;
      }
    }
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(kinds("@236A"), (V{"g2", "g3", "g6", "g10"}));
  EXPECT_EQ(kinds("@2S*x"), (V{"g2", "g107", "c-1", "t:x"}));
  EXPECT_EQ(kinds("a/lbc"), (V{"t:a/c"})) << "\"/l\" draws a slash and drops the next character";
  EXPECT_EQ(kinds("*2red/nplain"), (V{"c2", "t:red", "n", "t:plain"}));
  EXPECT_EQ(kinds("/x03/<base|ruby>"), (V{"x3", "r:base|ruby"}));
  // Escapes cut short at the end draw nothing and read nothing past it.
  for (const char* cut : {"/", "/s", "/sf1", "/x0", "/<abc", "/<a|b", "*", "@"}) {
    const std::vector<CommandTextOp> ops = CommandText_Layout(cut, false);
    for (const CommandTextOp& op : ops) EXPECT_NE(op.kind, CommandTextOp::kRuby) << cut;
  }
  EXPECT_EQ(CommandGlyphCode('1', true), 3);
  EXPECT_EQ(CommandGlyphCode('5', true), 5);
  EXPECT_EQ(CommandGlyphCode('q', false), -1);
  EXPECT_EQ(CommandText_Lines("a/nb/nc"), 3);
}

// Both sides playing the same fighter: two pages, opened on the fighter's.
TEST(CommandViewPages, TheSameFighterTwiceGivesTwoPages) {
  CCommandView v;
  v.characters[0] = v.characters[1] = 0;
  v.Reset(false);
  v.UpdateWithPad({});
  EXPECT_EQ(v.pageCount, 2);
  EXPECT_EQ(v.pageIndex, 1);
  EXPECT_EQ(v.currentList, 0);
  CCommandView other;
  other.characters[0] = 0;
  other.characters[1] = 1;
  other.firstSide = 1;
  other.Reset(false);
  other.UpdateWithPad({});
  EXPECT_EQ(other.pageCount, 3);
  EXPECT_EQ(other.pageIndex, 2);
  EXPECT_EQ(other.currentList, 1);
}

}  // namespace
