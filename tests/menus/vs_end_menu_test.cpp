// The menus after a versus match: the fight record text's layout and ratio,
// the end-of-match menu's choices and its leave question, and the
// replay-save menu's save into the replay store.
#include "menus/vs_end_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "battle/base/replay_file.h"
#include "battle/battle_state.h"
#include "battle/headless_hosts.h"
#include "battle/replay_recorder.h"
#include "core/game_file.h"
#include "core/save_file.h"
#include "gfx/bmfont.h"
#include "input/pad_input.h"
#include "menus/vs_record_text.h"
#include "menus/vs_end_flow.h"
#include "menus/vs_rep_save_menu.h"
#include "core/settings.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"
#include "save/replay_store.h"
#include "save/replay_store_flow.h"
#include "scene/scene_dlg.h"
#include "scene/system_strings.h"

#include "support/gfx_fixture.h"
#include "support/reference_image.h"
#include "support/temp_save_root.h"
#include "scene/sys_window.h"

using namespace menus;

namespace {

// Every character of "0123456789WL%()/" 10 pixels wide; nothing else.
gfx::CBMFont* MakeRecordFont() {
  gfx::BMFontFileData f;
  f.font_size = 20;
  f.font_name = "record";
  f.line_height = 24;
  f.base = 18;
  f.scale_w = f.scale_h = 64;
  f.pages = {"record_0.png"};
  for (const char* c = "0123456789WL%()/"; *c; ++c) {
    gfx::BMFontCharRecord r;
    r.id = static_cast<uint32_t>(*c);
    r.width = r.height = 8;
    r.xadvance = 10;
    f.chars.push_back(r);
  }
  const std::vector<uint8_t> bytes = gfx::WriteBMFontFile(f);
  auto* font = new gfx::CBMFont();
  font->kind_ = 5;
  if (font->LoadFromMemory(bytes.data(), bytes.size(), "", false) != 1) {
    delete font;
    return nullptr;
  }
  return font;
}

class VsRecordText : public ::testing::Test {
 protected:
  void SetUp() override {
    scene::LoadSystemStringTableFromText(
        "[STRINGTABLE]\r\nVS_WIN_SHORT=W\r\nVS_LOSE_SHORT=L\r\nCARD_WINRATE_PERCENT=%\r\n");
    font_ = MakeRecordFont();
    ASSERT_NE(font_, nullptr);
    old_ = gfx::BMFontTable(gfx::DefaultFontSlot);
    gfx::BMFontTable(gfx::DefaultFontSlot) = font_;
  }
  void TearDown() override {
    gfx::BMFontTable(gfx::DefaultFontSlot) = old_;
    delete font_;
    scene::SystemStringTable_FreeAll();
  }
  gfx::CBMFont* font_ = nullptr;
  gfx::CBMFont* old_ = nullptr;
};

TEST_F(VsRecordText, TheWinsBlockEndsWhereTheWidestCountSaysWhateverItsOwnCount) {
  // 12 wins: "12" + 8 + "W" = 38 wide; 99 wins the same.
  const VsRecordLineLayout a = VsRecord_LayoutLine(0, 300, 12, 3);
  const VsRecordLineLayout b = VsRecord_LayoutLine(0, 300, 99, 3);
  EXPECT_EQ(a.wins_x + VsRecord_WinsWidth(12), b.wins_x + VsRecord_WinsWidth(99));
  // The column: the wins block ends 8 pixels before a losses block as wide
  // as the widest count's.
  EXPECT_EQ(a.wins_x + VsRecord_WinsWidth(12), 300 - 8 - VsRecord_LossesWidth(99));
  // The losses block ends at the line's end.
  EXPECT_EQ(a.losses_x + VsRecord_LossesWidth(3), 300);
  EXPECT_EQ(VsRecord_Column(), 99);
}

TEST_F(VsRecordText, CountsAreShownAtMost9999) {
  const VsRecordLineLayout big = VsRecord_LayoutLine(0, 300, 123456, 0);
  const VsRecordLineLayout cap = VsRecord_LayoutLine(0, 300, 9999, 0);
  EXPECT_EQ(big.wins_x, cap.wins_x);
  EXPECT_EQ(VsRecord_Column(), 9999);
  EXPECT_EQ(VsRecord_ClampCount(999999u), 999999u);
  EXPECT_EQ(VsRecord_ClampCount(1000000u), 999999u);
  EXPECT_EQ(VsRecord_ClampCount(12u), 12u);
}

TEST_F(VsRecordText, RatioTruncatesAndNoGamesIsZero) {
  struct Case {
    uint32_t total, wins;
    uint64_t percent;
  };
  for (const Case& c : {Case{3, 2, 66}, Case{0, 0, 0}, Case{1, 1, 100}, Case{7, 1, 14}}) {
    EXPECT_EQ(VsRecord_RatioPercent(c.total, c.wins), c.percent) << c.total << " " << c.wins;
  }
  char text[32];
  VsRecord_FormatRatio(text, sizeof text, 3, 2);
  EXPECT_STREQ(text, "66");
  // "(0/0)" ends at the line's end; "0" and "%" stand before it, 8 pixels
  // apart.
  const VsRecordRatioLayout at = VsRecord_LayoutRatio(100, 200, 0, 0);
  const int32_t zero = static_cast<int32_t>(font_->GetTextWidth("0"));
  EXPECT_EQ(at.counts_x, 300 - static_cast<int32_t>(font_->GetTextWidth("(0/0)")));
  EXPECT_EQ(at.word_x, at.number_x + zero + 8);
  EXPECT_EQ(at.number_x + VsRecord_RatioWidth("0"), at.counts_x);
  // The bracketed counts are shown at most 9999 each.
  const VsRecordRatioLayout big = VsRecord_LayoutRatio(100, 200, 123456, 54321);
  EXPECT_EQ(big.counts_x, 300 - static_cast<int32_t>(font_->GetTextWidth("(9999/9999)")));
}

// ---- the end-of-match menu ----------------------------------------------------

class VsEndMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input::ResetPadInputState();
    input::SetButtonRole(1);
    input::SetPlayerPad(0, 0);
    input::SetPlayerPad(1, 1);
    // The second pad counts as plugged in (the frames below set its state).
    input::SetScriptedPad(1, 5, 0);
    scene::LoadSystemStringTableFromText(
        "[STRINGTABLE]\r\nVS_ONCEAGAIN=Once again\r\nVS_RET_CHARASEL=Select\r\nVS_RET_MAINMENU=Menu\r\n"
        "RET_MAINMENU=Leave?\r\n");
  }
  void TearDown() override {
    scene::SystemStringTable_FreeAll();
    input::SetPlayerPad(0, -1);
    input::SetPlayerPad(1, -1);
    input::ClearScriptedPads();
    input::ResetPadInputState();
  }
  // One frame: each pad holds its direction (5 neutral) and buttons.
  static void Pads(uint8_t dir0, std::initializer_list<int> buttons0, uint8_t dir1 = 5,
                   std::initializer_list<int> buttons1 = {}) {
    for (int pad = 0; pad < 2; ++pad) {
      input::PadRecord raw;
      raw.raw_dir = input::MakeDirWord(pad == 0 ? dir0 : dir1, 0xFF, 0xFF);
      raw.raw_device_dir = raw.raw_dir;
      for (int b : pad == 0 ? buttons0 : buttons1) raw.raw_buttons[b] = 1;
      input::MainPadInput().SetRawRecord(pad, raw);
    }
    input::MainPadInput().UpdateLogicalStates();
  }
  static void Frame(CVsEndMenu& m, uint8_t dir0 = 5, std::initializer_list<int> b0 = {}, uint8_t dir1 = 5,
                    std::initializer_list<int> b1 = {}) {
    Pads(dir0, b0, dir1, b1);
    m.Update();
  }
  static void Idle(CVsEndMenu& m, int n) {
    for (int i = 0; i < n; ++i) Frame(m);
  }
  // Opened offline, through the opening and the 30 frames input waits.
  static void OpenOffline(CVsEndMenu& m) {
    m.Init(kVsEndKindOffline);
    m.Open();
    Idle(m, 8 + 31);
  }
  static constexpr int kDecide = input::kPadFaceA;
  // The system data and the replay store the flows are handed.
  const std::unique_ptr<save::sysdata::SysSaveData> sysdata_ = save::sysdata::NewRecord();
  save::ReplayStoreFlow replay_store_;
};

TEST_F(VsEndMenuTest, OfflineOffersOnceAgainSelectAndTheMainMenu) {
  CVsEndMenu m;
  m.Init(kVsEndKindOffline);
  m.Open();
  ASSERT_EQ(m.ItemCount(), 3);
  EXPECT_EQ(m.ItemId(0), kVsEndOnceAgain);
  EXPECT_EQ(m.ItemId(1), kVsEndCharaSelect);
  EXPECT_EQ(m.ItemId(2), kVsEndLeave);
  EXPECT_EQ(m.Side(0).cursor, 0);
}

TEST_F(VsEndMenuTest, InputInTheFirst30FramesOfTheSelectionIsIgnored) {
  CVsEndMenu m;
  m.Init(kVsEndKindOffline);
  m.Open();
  Idle(m, 8);  // opened: selecting from here
  Frame(m, 5, {kDecide}, 5, {kDecide});
  EXPECT_EQ(m.Side(0).decided, 0);
  EXPECT_EQ(m.Side(1).decided, 0);
  Idle(m, 30);
  Frame(m, 5, {kDecide}, 5, {kDecide});
  EXPECT_EQ(m.Side(0).decided, 1);
  EXPECT_EQ(m.Side(1).decided, 1);
  // The edge: a press on the selection's 30th frame is ignored, one on its
  // 31st counts.
  for (const int frame : {30, 31}) {
    CVsEndMenu edge;
    edge.Init(kVsEndKindOffline);
    edge.Open();
    Idle(edge, 8 + frame - 1);
    Frame(edge, 5, {kDecide});
    EXPECT_EQ(edge.Side(0).decided, frame > 30 ? 1 : 0) << "a press on frame " << frame;
  }
}

TEST_F(VsEndMenuTest, BothSidesDecideAndTheLargerChoiceHolds) {
  CVsEndMenu m;
  OpenOffline(m);
  Frame(m, 5, {}, 2, {});  // player 2 moves down to the select
  Frame(m);
  Frame(m, 5, {kDecide}, 5, {});
  EXPECT_EQ(m.GetDecision(), -1) << "player 2 has not decided yet";
  Frame(m, 5, {}, 5, {kDecide});
  EXPECT_EQ(m.GetDecision(), kVsEndCharaSelect);
  Idle(m, 10);
  EXPECT_TRUE(m.IsFinished());
  EXPECT_EQ(m.GetFinalResult(), kVsEndCharaSelect + 1);
}

TEST_F(VsEndMenuTest, ASideTheComputerPlayedTakesNoPart) {
  CVsEndMenu m;
  m.Init(kVsEndKindOffline);
  m.SetNoPart(1);
  m.Open();
  Idle(m, 8 + 31);
  Frame(m, 5, {kDecide});
  Idle(m, 10);
  EXPECT_TRUE(m.IsFinished());
  EXPECT_EQ(m.GetFinalResult(), kVsEndOnceAgain + 1);
}

TEST_F(VsEndMenuTest, WithoutARematchTheCursorStartsOnSelectAndOnceAgainIsRefused) {
  CVsEndMenu m;
  m.no_rematch = 1;
  OpenOffline(m);
  EXPECT_EQ(m.Side(0).cursor, 1);
  Frame(m, 8, {});  // up to once again
  Frame(m);
  ASSERT_EQ(m.Side(0).cursor, 0);
  Frame(m, 5, {kDecide});
  EXPECT_EQ(m.Side(0).decided, 0);
}

TEST_F(VsEndMenuTest, LeavingIsAskedOnceMoreAndOnlyTheLeavingSideAnswers) {
  CVsEndMenu m;
  OpenOffline(m);
  Frame(m, 8, {});  // up: wraps to the main menu
  Frame(m);
  ASSERT_EQ(m.ItemId(m.Side(0).cursor), kVsEndLeave);
  Frame(m, 5, {kDecide});
  EXPECT_EQ(m.GetDecision(), kVsEndLeave) << "a leave is answered at once offline";
  Frame(m);
  ASSERT_TRUE(m.ConfirmationOpen());
  EXPECT_EQ(m.Confirmation()->pad_mask, 1) << "only player 1's pad answers";
  // No: both sides choose again.
  m.AnswerConfirmation(scene::kDlgResultNegative);
  Frame(m);
  EXPECT_FALSE(m.ConfirmationOpen());
  EXPECT_EQ(m.Side(0).decided, 0);
  EXPECT_EQ(m.Side(0).state, 3);
  EXPECT_EQ(m.input_enabled, 1);
  // Again, and yes: the menu closes with the leave.
  Idle(m, 31);
  Frame(m, 5, {kDecide});
  Frame(m);
  ASSERT_TRUE(m.ConfirmationOpen());
  m.AnswerConfirmation(scene::kDlgResultPositive);
  Idle(m, 10);
  EXPECT_TRUE(m.IsFinished());
  EXPECT_EQ(m.GetFinalResult(), 3);
}

// The options' "keep offline matches": the replay-save menu opens by
// itself once the menu shows; without it, only Start opens it.
TEST_F(VsEndMenuTest, KeepingOfflineMatchesSavesWithoutAPress) {
  TempSaveRoot save_root{"keep_offline"};
  uint32_t& option = sysdata_->replay_option_value;
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    option = keep ? 1u : 0u;
    CVsEndFlow flow(battle::BtlState(), replay_store_, *sysdata_);
    flow.Begin(VsEndFlowStart{});
    int frame = 0;
    for (; frame < 80 && flow.RepSaveMenu() == nullptr; ++frame) {
      Pads(5, {});
      flow.Step();
    }
    EXPECT_EQ(flow.RepSaveMenu() != nullptr, keep) << "after " << frame << " frames";
    EXPECT_EQ(flow.ReplayPromptArmed(), !keep);
  }
}

// One player's answer leaves the save offer up while the other still
// chooses: Start then keeps the match all the same.
TEST_F(VsEndMenuTest, TheSaveOfferStaysWhileTheOtherPlayerChooses) {
  TempSaveRoot save_root{"offer_stays"};
  sysdata_->replay_option_value = 0;
  CVsEndFlow flow(battle::BtlState(), replay_store_, *sysdata_);
  flow.Begin(VsEndFlowStart{});
  for (int frame = 0; frame < 60; ++frame) {
    Pads(5, {});
    flow.Step();
  }
  Pads(5, {kDecide});  // player 1 decides: once again
  flow.Step();
  for (int frame = 0; frame < 10; ++frame) {
    Pads(5, {});
    flow.Step();
  }
  EXPECT_TRUE(flow.ReplayPromptArmed());
  Pads(5, {input::kPadStart});
  flow.Step();
  EXPECT_NE(flow.RepSaveMenu(), nullptr);
}

// A menu that ends with no choice (nobody takes part) changes nothing on
// its frame; the next frame, with the menu gone, takes the character
// select: never the leave for the main menu.
TEST_F(VsEndMenuTest, AMenuThatEndsWithoutAChoiceGoesBackToTheCharacterSelect) {
  TempSaveRoot save_root{"no_choice"};
  CVsEndFlow flow(battle::BtlState(), replay_store_, *sysdata_);
  VsEndFlowStart start;
  start.computer[0] = start.computer[1] = true;
  start.can_save = false;
  flow.Begin(start);
  Pads(5, {});
  EXPECT_EQ(flow.Step(), kVsExitRunning) << "no choice decides nothing on its own frame";
  EXPECT_EQ(flow.EndMenu(), nullptr);
  Pads(5, {});
  EXPECT_EQ(flow.Step(), kVsExitCharaSelect);
}

// When the versus win limit is set and a side's streak has reached it, both
// streaks start afresh once the menu has ended; below it, or without a
// limit, they are kept.
TEST_F(VsEndMenuTest, TheStreaksStartAfreshWhenTheWinLimitIsReached) {
  TempSaveRoot save_root{"win_limit"};
  struct Case {
    uint8_t limit;
    int32_t streak;
    bool cleared;
  };
  const int32_t saved_type = core::GetSystemSettings().Battle.VsWinLimit;
  core::GetSystemSettings().Battle.VsWinLimit = 0;
  for (const Case& c : {Case{3, 3, true}, Case{3, 2, false}, Case{0, 5, false}}) {
    sysdata_->settings[save::sysdata::kSetVersusWinLimit] = c.limit;
    battle::BtlState().BtlPcInfo[0].vs_streak = c.streak;
    battle::BtlState().BtlPcInfo[1].vs_streak = 1;
    CVsEndFlow flow(battle::BtlState(), replay_store_, *sysdata_);
    VsEndFlowStart start;
    start.computer[0] = start.computer[1] = true;
    start.can_save = false;
    flow.Begin(start);
    for (int i = 0; i < 3 && flow.Step() == kVsExitRunning; ++i) Pads(5, {});
    EXPECT_EQ(battle::BtlState().BtlPcInfo[0].vs_streak == 0, c.cleared) << int{c.limit} << " " << c.streak;
    EXPECT_EQ(battle::BtlState().BtlPcInfo[1].vs_streak == 0, c.cleared) << int{c.limit} << " " << c.streak;
  }
  // The streaks are the ones of the battle the flow is handed: another
  // record's start afresh, the current one's stay.
  {
    sysdata_->settings[save::sysdata::kSetVersusWinLimit] = 3;
    auto other = std::make_unique<battle::BattleState>(battle::HeadlessHosts());
    other->BtlPcInfo[0].vs_streak = 3;
    battle::BtlState().BtlPcInfo[0].vs_streak = 3;
    CVsEndFlow flow(*other, replay_store_, *sysdata_);
    VsEndFlowStart start;
    start.computer[0] = start.computer[1] = true;
    start.can_save = false;
    flow.Begin(start);
    for (int i = 0; i < 3 && flow.Step() == kVsExitRunning; ++i) Pads(5, {});
    EXPECT_EQ(other->BtlPcInfo[0].vs_streak, 0);
    EXPECT_EQ(battle::BtlState().BtlPcInfo[0].vs_streak, 3);
  }
  for (battle::CBtlPcInfo& info : battle::BtlState().BtlPcInfo) info.vs_streak = 0;
  core::GetSystemSettings().Battle.VsWinLimit = saved_type;
}

// ---- the replay-save menu -------------------------------------------------------

class VsRepSaveMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    battle::CReplayRecorder::Reset();
    battle::CReplayRecorder::StartRecording();
  }
  void TearDown() override {
    battle::CReplayRecorder::Reset();
  }
  TempSaveRoot save_{"rep_save"};
  // The store the replay-save menus are handed.
  save::ReplayStoreFlow replay_store_;
  std::string root_ = save_.root();
};

// Runs the menu until it reports, answering the store's notice as a
// player would; the frames it took and the dialog kinds it showed.
int RunRepSaveMenu(CVsRepSaveMenu* menu, save::ReplayStoreFlow& store, std::vector<int32_t>* kinds) {
  int frames = 0;
  for (; menu->result == 0 && frames < 300; ++frames) {
    scene::CSceneMessageDlg* dlg = store.Dialog();
    if (dlg != nullptr && !dlg->IsIdle()) {
      if (kinds->empty() || kinds->back() != dlg->kind) kinds->push_back(dlg->kind);
      if (dlg->kind == scene::kDlgOk && dlg->state == scene::kDlgOpen) {
        dlg->answer = 2;
        dlg->Finish();
      }
    }
    menu->Update();
  }
  return frames;
}

TEST_F(VsRepSaveMenuTest, SavesThroughTheStoresMessagesThenFadesOutWithResultOne) {
  CVsRepSaveMenu menu(replay_store_);
  menu.state = kRepSaveBuild;
  menu.pad_mask = 3;
  std::vector<int32_t> kinds;
  const int frames = RunRepSaveMenu(&menu, replay_store_, &kinds);
  EXPECT_EQ(menu.result, 1);
  EXPECT_TRUE(menu.stored) << menu.message;
  EXPECT_EQ(menu.slot, 0);
  EXPECT_EQ(kinds, (std::vector<int32_t>{scene::kDlgMessageOnly})) << "the saving messages, no question";
  EXPECT_GT(frames, 8) << "the messages are shown before the fade";
  // The stored replay is in the store the replay menu lists.
  std::vector<uint8_t> image;
  std::string why;
  ASSERT_EQ(save::RepData_ReadStore(&image, &why), save::RepDataRead::kLoaded) << why;
  EXPECT_TRUE(save::RepDataSlot_IsUsed(image.data()));
}

TEST_F(VsRepSaveMenuTest, AStoreThatDoesNotReadWholeIsNotWrittenOver) {
  const std::string path = core::ResolveSavePath(save::RepData_FileName());
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a store", f);
    std::fclose(f);
  }
  CVsRepSaveMenu menu(replay_store_);
  menu.state = kRepSaveBuild;
  std::vector<int32_t> kinds;
  ::testing::internal::CaptureStderr();
  RunRepSaveMenu(&menu, replay_store_, &kinds);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(menu.result, 1) << "the menu ends as after a save";
  EXPECT_FALSE(menu.stored);
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), scene::kDlgOk), kinds.end()) << "the refusal is told";
  EXPECT_NE(menu.message.find("REP-DATA"), std::string::npos) << menu.message;
  EXPECT_EQ(std::filesystem::file_size(path), 11u);
}

TEST_F(VsRepSaveMenuTest, AnIdleMenuAskedToCloseEndsWithResultTwo) {
  CVsRepSaveMenu menu(replay_store_);
  menu.state = kRepSaveWaitDecide;
  menu.RequestClose();
  EXPECT_EQ(menu.state, kRepSaveFadeClosed);
  for (int i = 0; i < 20 && menu.result == 0; ++i) menu.Update();
  EXPECT_EQ(menu.result, 2);
}

}  // namespace

namespace vs_win_limit_test {

// The options' win count, when set, is the limit as chosen; otherwise the
// system settings' mode type gives it; a byte past 10 is no choice at all.
TEST(VsEndFlowWinLimit, TheOptionsCountHoldsOverTheModeType) {
  struct Case {
    uint8_t options_byte;
    int32_t mode_type;
    int32_t want;
  };
  const Case cases[] = {{0, 0, 0}, {0, 2, 3}, {0, 5, 10}, {1, 0, 1}, {4, 0, 4}, {4, 5, 4}, {10, 2, 10}, {11, 3, 5}};
  const int32_t saved_type = core::GetSystemSettings().Battle.VsWinLimit;
  const std::unique_ptr<save::sysdata::SysSaveData> data = save::sysdata::NewRecord();
  for (const Case& c : cases) {
    data->settings[save::sysdata::kSetVersusWinLimit] = c.options_byte;
    core::GetSystemSettings().Battle.VsWinLimit = c.mode_type;
    EXPECT_EQ(menus::VsEndFlow_WinLimit(*data), c.want) << int{c.options_byte} << " / " << c.mode_type;
  }
  core::GetSystemSettings().Battle.VsWinLimit = saved_type;
}

// The end-of-match screen of a match the computer fought against itself
// (nothing to choose): the band, the title banner and, with the winner
// known, each side's mark with its win or lose mark, drawn from the demo
// data's sheets. It must match the reference beside this test (quarter
// size). After a meant change, rewrite it and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/menus/menus_tests --gtest_filter='EndMenuPicture*'
class EndMenuPicture : public gfx::GfxDeviceTest {};

TEST_F(EndMenuPicture, TheComputersOwnMatchShowsTheBannerAndTheWinAndLoseMarks) {
  gfx::DemoDataRoot demo;
  ASSERT_EQ(scene::SysWindowTextures_Load(), 1);
  CVsEndMenu menu;
  menu.Init(kVsEndKindNoChoice);
  menu.winner = 1;
  menu.LoadResultPicture();
  menu.Open();
  // Through the opening and the alpha's rise.
  for (int i = 0; i < 20; ++i) menu.Update();
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  menu.Draw();
  const std::vector<uint32_t> screen = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                      std::string(GAME_SOURCE_DIR) + "/tests/menus/data/end_menu_computer_match.png"),
            0);
  menu.Close();
  menu.FreeResultPicture();
  scene::SysWindowTextures_Release();
}

}  // namespace vs_win_limit_test
