// The character select: the grid's cursor and random draws, the colour
// rules, the control types, and the scene driven frame by frame with
// scripted pads (timer, routing by mode, lending a pad, the leave fade and
// the exit confirmation).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/battle_choices.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/data/stage_table.h"
#include "battle/data/stage_list.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "core/random.h"
#include "core/settings.h"
#include "input/keyboard_bindings.h"
#include "input/pad_input.h"
#include "platform/input_devices.h"
#include "save/sys_save_data.h"
#include "save/sysdata_save_flow.h"
#include "scene/scene_control.h"
#include "scene/scene_dlg.h"
#include "scene/scene_step.h"
#include "select/battle_slot_list.h"
#include "select/chara_select.h"
#include "select/select_resources.h"
#include "select/net_vs_picks.h"
#include "select/control_type.h"
#include "select/remembered_picks.h"
#include "select/select_colors.h"
#include "select/select_grid.h"
#include "select/select_setting_window.h"
#include "support/select_rules.h"
#include "support/temp_game_folder.h"
#include "tutorial/select_lessons.h"

using namespace selection;
using namespace battle;

namespace {

// A stage select that decides at once on the first stage a select offers.
class PlainStageSelect : public StageSelectPanel {
 public:
  void Start(int32_t /*chara*/) override {}
  int32_t Step(int32_t /*direction*/, bool /*decide*/, bool /*cancel*/, int32_t* stage) override {
    const int32_t first = BtlBg_GetSelectCount() > 1 ? BtlBg_GetSelectIndex(1) : 1;
    *stage = first >= 0 ? first : 1;
    return 1;
  }
  void Draw() override {}
};

// A lesson select that chooses on its second step; it keeps the fighter it
// was started with and counts its draws.
class PlainLessonSelect : public tutorial::SelectLessons {
 public:
  void Start(int32_t chara) override {
    started_with = chara;
    steps = 0;
  }
  int32_t Step() override { return ++steps > 1 ? kChosen : kRunning; }
  void Draw() override { ++draws; }
  int32_t started_with = -1;
  int32_t steps = 0;
  int32_t draws = 0;
};

using PlainColours = test_support::PlainColourProfiles;

// A select built as the shell builds one: with a match link, a stage
// select and colour profiles (offline, the plain stage select and plain
// profiles unless the test gives its own).
class TestSelect {
 public:
  explicit TestSelect(online::SelectMatchLink* match = nullptr, StageSelectPanel* stage = nullptr,
                      SelectColorProfiles* colours = nullptr, online::SelectSearchLine* search = nullptr,
                      save::SysDataSaveFlow* save_flow = nullptr)
      : select({match != nullptr ? *match : offline_, stage != nullptr ? *stage : plain_, lessons_,
                colours != nullptr ? *colours : colours_, search != nullptr ? *search : no_search_,
                battle::BattleView(battle::BtlState()), battle::BtlState(), *record_, save_flow}) {}

 private:
  std::unique_ptr<save::sysdata::SysSaveData> record_ = save::sysdata::NewRecord();
  online::SelectMatchLinkNotBuilt offline_;
  online::NoSearchUnderSelect no_search_;
  PlainStageSelect plain_;
  PlainColours colours_;

 public:
  PlainLessonSelect lessons_;
  CharaSelect select;
};

// Characters 0-5 selectable; 6 not alive; 7 marked unselect.
void MakeTable(const std::vector<std::vector<int32_t>>& grid) {
  BtlCharaTable() = CBtlCharaTable{};
  for (int32_t i = 0; i < 8; ++i) {
    CBtlCharaTable::Entry e;
    e.in_use = 1;
    e.valid = 1;
    e.chara_no = i;
    e.name_short = "chara" + std::to_string(i);
    if (i == 6) e.alive = 0;
    if (i == 7) e.unselect = 1;
    BtlCharaTable().entries.push_back(e);
  }
  BtlCharaTable().select_grid = grid;
  BtlCharaTable().select_columns = static_cast<int32_t>(grid.front().size());
  BtlCharaTable().select_rows = static_cast<int32_t>(grid.size());
}

// ---- grid ----

struct MoveCase {
  const char* what;
  std::vector<std::vector<int32_t>> grid;
  int32_t start;
  int32_t direction;
  int32_t expected;
  bool moved;
};

class SelectGridTest : public ::testing::TestWithParam<MoveCase> {
 protected:
  void TearDown() override { BtlCharaTable() = CBtlCharaTable{}; }
};

TEST_P(SelectGridTest, MovesTheCursor) {
  const MoveCase& c = GetParam();
  MakeTable(c.grid);
  int32_t cursor = c.start;
  EXPECT_EQ(CharaSelect_MoveCursor(c.direction, &cursor), c.moved) << c.what;
  EXPECT_EQ(cursor, c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectGridTest,
    ::testing::Values(
        MoveCase{"right from the last column wraps to column 0", {{0, 1, 2}, {3, 4, 5}}, 5, 6, 3, true},
        MoveCase{"left from column 0 wraps to the last column", {{0, 1, 2}, {3, 4, 5}}, 0, 4, 2, true},
        MoveCase{"up from row 0 goes to the last row", {{0, 1}, {2, 3}, {4, 5}}, 1, 8, 5, true},
        MoveCase{"a dead and an unselectable cell are passed over", {{0, 6, 7, 1}}, 0, 6, 3, true},
        MoveCase{"an empty cell is passed over", {{0, -1, 1}}, 0, 6, 2, true},
        MoveCase{"from random, the adjacent random cell is jumped", {{99, 99, 1, 2}}, 0, 6, 2, true},
        MoveCase{"three random cells in a row: the cursor stays", {{99, 99, 99, 1}}, 0, 6, 0, false},
        MoveCase{"onto the random cell from a fighter", {{0, 99, 1}}, 0, 6, 1, true},
        MoveCase{"a line with nothing else to stand on ends", {{0, 6, 7, -1}}, 0, 6, 0, false},
        MoveCase{"a direction that is no move", {{0, 1, 2}}, 1, 3, 1, false}));

class SelectGridDrawTest : public ::testing::Test {
 protected:
  void TearDown() override { BtlCharaTable() = CBtlCharaTable{}; }
};

TEST_F(SelectGridDrawTest, RandomDrawsAreGridCandidatesAndExcludedOneIsNeverDrawn) {
  MakeTable({{0, 99, 1, 6, 7}});
  core::RandGen_Seed(core::GetMasterRandGen(), 5);
  for (int32_t i = 0; i < 50; ++i) EXPECT_EQ(PickRandomCharaFromGrid(0), 1);
  // With every candidate left out there is no draw and the answer is 0.
  MakeTable({{1, 99, 6}});
  const core::RandGenState before = *core::GetMasterRandGen();
  EXPECT_EQ(PickRandomCharaFromGrid(1), 0);
  EXPECT_EQ(core::GetMasterRandGen()->stepCount, before.stepCount);
}

TEST_F(SelectGridDrawTest, ACursorForACharacterNotOnTheGridFallsBackBySide) {
  MakeTable({{2, 99, 1, 0}});
  int32_t placed = -1;
  EXPECT_EQ(CharaSelect_PlaceCursor(0, 5, &placed), 3);
  EXPECT_EQ(placed, 0);
  EXPECT_EQ(CharaSelect_PlaceCursor(1, 6, &placed), 2);
  EXPECT_EQ(placed, 1);
  EXPECT_EQ(CharaSelect_PlaceCursor(0, 2, &placed), 0);
  EXPECT_EQ(placed, 2);
}

// ---- colours ----

class SelectColorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeTable({{0, 99, 1}});
    plain_.select.ResetAll();
  }
  void TearDown() override {
    plain_.select.ResetAll();
    BtlCharaTable() = CBtlCharaTable{};
  }
  SelectRules& Rules() { return plain_.select.Rules(); }
  TestSelect plain_;
};

TEST_F(SelectColorTest, TheSecondOnTheSameFighterMovesToTheFirstFreeColour) {
  struct Case {
    std::vector<int32_t> taken;  // colours already locked on character 0
    int32_t wanted;
    int32_t expected;
  };
  const Case cases[] = {
      {{3}, 3, 0},
      {{3, 0}, 3, 1},
      {{3, 0, 1, 2}, 3, 4},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 0},  // all taken: the tenth step's colour, unchecked
      {{3}, 4, 4},
      // Without custom colours of their own every custom slot shows the
      // first region's colour 0: the search goes on into the own colours.
      {{42}, 42, 1},
  };
  for (const Case& c : cases) {
    std::vector<TakenColor> taken;
    for (int32_t color : c.taken) taken.push_back({0, color});
    EXPECT_EQ(Rules().ResolveFreeColor(taken.data(), static_cast<int32_t>(taken.size()), 0, c.wanted), c.expected)
        << "wanted " << c.wanted << " with " << c.taken.size() << " taken";
  }
  // Another fighter keeps its colour.
  const TakenColor other[] = {{1, 3}};
  EXPECT_EQ(Rules().ResolveFreeColor(other, 1, 0, 3), 3);
}

TEST_F(SelectColorTest, ACustomColourClashesThroughItsFirstRegion) {
  PlainColours custom;
  custom.custom_first = [](int32_t slot) { return slot == 2 ? 5 : 0; };
  TestSelect built(nullptr, nullptr, &custom);
  SelectRules& rules = built.select.Rules();
  const TakenColor taken[] = {{0, 5}};
  EXPECT_FALSE(rules.IsColorFree(taken, 1, 0, 44));
  EXPECT_TRUE(rules.IsColorFree(taken, 1, 1, 44));
  // PickFreeColor sees only locked sides.
  g_CharaSelectPlayer[0] = CharaSelectPlayer{};
  g_CharaSelectPlayer[0].chara = 0;
  g_CharaSelectPlayer[0].color = 3;
  g_CharaSelectPlayer[1].chara = 0;
  EXPECT_EQ(rules.PickFreeColor(1, 3), 3);
  g_CharaSelectPlayer[0].locked = 1;
  EXPECT_EQ(rules.PickFreeColor(1, 3), 0);
}

TEST_F(SelectColorTest, StepsWrapInTheListAndDisallowedColoursBecomeZero) {
  int32_t list[kOfferedColorRange];
  for (int32_t i = 0; i < 15; ++i) list[i] = i < 10 ? i : 42 + (i - 10);
  EXPECT_EQ(CharaSelect_StepInList(list, 15, list[5], -10), list[10]);
  EXPECT_EQ(CharaSelect_StepInList(list, 15, list[8], 10), list[3]);
  EXPECT_EQ(CharaSelect_StepInList(list, 15, list[14], 1), list[0]);
  EXPECT_EQ(Rules().BuildColorList(0, list), 15);
  g_CharaSelectPlayer[0].chara = 0;
  for (const auto& [color, expected] : std::vector<std::pair<int32_t, int32_t>>{{47, 0}, {12, 0}, {9, 9}, {46, 46}}) {
    g_CharaSelectPlayer[0].color = color;
    Rules().ValidateColor(0);
    EXPECT_EQ(g_CharaSelectPlayer[0].color, expected) << color;
  }
}

// Two selects alive at once (the offline one and a network menu's) each
// answer the match they were built with, never the other's.
TEST(CharaSelectProvidersTest, EachSelectAsksTheMatchItWasBuiltWith) {
  struct Online : online::SelectMatchLinkNotBuilt {
    bool IsOnline() override { return true; }
    int32_t NetworkMode() override { return 1; }
    int32_t LocalMemberSide() override { return 1; }
  } online;
  const int32_t saved_mode = core::g_BtlSetting.GetGameMode();
  core::g_BtlSetting.SetMode(1, 8);
  TestSelect networked(&online);
  TestSelect offline;
  EXPECT_TRUE(networked.select.Rules().IsOnline());
  EXPECT_TRUE(networked.select.Rules().IsOnlineVersus());
  EXPECT_EQ(networked.select.Rules().LocalMemberSide(), 1);
  EXPECT_FALSE(networked.select.Rules().IsLocalSide(0)) << "the peer's side";
  EXPECT_TRUE(networked.select.Rules().IsLocalSide(1));
  EXPECT_FALSE(offline.select.Rules().IsOnline());
  EXPECT_TRUE(offline.select.Rules().IsLocalSide(0)) << "offline every side is this machine's";
  EXPECT_EQ(offline.select.Rules().LocalMemberSide(), -1);
  core::g_BtlSetting.SetMode(saved_mode, 8);
}

TEST_F(SelectColorTest, OnlineOutsideTheNetworkModesTheSameColourMayBeTakenTwice) {
  struct Online : online::SelectMatchLinkNotBuilt {
    bool IsOnline() override { return true; }
    int32_t NetworkMode() override { return mode; }
    int32_t mode = 3;
  } online;
  TestSelect built(&online);
  SelectRules& rules = built.select.Rules();
  const TakenColor taken[] = {{0, 3}};
  EXPECT_EQ(rules.ResolveFreeColor(taken, 1, 0, 3), 3);
  online.mode = 1;
  EXPECT_EQ(rules.ResolveFreeColor(taken, 1, 0, 3), 0);
}

// ---- control types ----

TEST(ControlTypeTest, LayoutsMapTheLogicalButtons) {
  struct Case {
    int32_t type;
    uint32_t logical, pad;
  };
  const Case cases[] = {{3, 0xF, 0xF}, {3, 8, 1}, {3, 1, 2}, {0, 8, 8}, {7, 8, 8}, {0, 0x30, 0}};
  for (const Case& c : cases) EXPECT_EQ(ControlType_MapButtons(c.type, c.logical), c.pad) << c.type << " " << c.logical;
  int32_t type = 7;
  ControlType_Clamp(&type);
  EXPECT_EQ(type, 0);
  ControlTypeWindow* pair = ControlTypeWindows_Create();
  pair[0].controlType = 2;
  ControlTypeWindow_Reset(&pair[0]);
  EXPECT_FALSE(ControlTypeWindow_IsRunning(&pair[0]));
  ControlTypeSelect_Advance(pair);
  EXPECT_TRUE(ControlTypeWindow_IsRunning(&pair[0]));
  EXPECT_EQ(pair[0].controlType, 0);
  EXPECT_EQ(pair[0].frames, 1);
  ControlTypeSelect_Advance(pair);
  EXPECT_EQ(pair[0].frames, 2);
  ControlTypeWindows_Free();
}

// ---- the scene ----

class CharaSelectSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeTable({{0, 99, 1}});
    BtlCharaTable().select_default = {0, 1};
    Use(nullptr);
    core::g_BtlSetting.SetMode(1, 8);
    core::g_BtlSceneWords.active_player = 0;
    scene::AutoCvcFlag = 0;
    input::ClearScriptedPads();
    input::SetPlayerPad(0, 0);
    input::SetPlayerPad(1, 1);
    core::RandGen_Seed(core::GetMasterRandGen(), 77);
    for (int32_t s = 0; s < kSelectSlotCount; ++s) CharaSelectSlot_Reset(s);
    // The scene counts its frames from the end of loading, which a loader
    // thread ends when it will: here it loads at once, as a scripted run does.
    CharaSelect_SetSynchronousLoads(true);
  }
  void TearDown() override {
    CharaSelect_SetSynchronousLoads(false);
    Sel().ResetAll();
    built_.reset();
    input::ClearScriptedPads();
    input::UpdatePadInputsStep(1);
    core::g_BtlSetting.SetMode(0, 0);
    scene::g_SceneControl.scene_no = 1;
    core::SceneEntryCode = 0;
    BtlCharaTable() = CBtlCharaTable{};
  }
  // The select the frames step, built with this match (null: offline) and
  // stage select (null: the plain one).
  void Use(online::SelectMatchLink* match, StageSelectPanel* stage = nullptr, online::SelectSearchLine* search = nullptr) {
    if (built_) built_->select.ResetAll();
    built_ = std::make_unique<TestSelect>(match, stage, nullptr, search);
    Sel().ResetAll();
  }
  CharaSelect& Sel() { return built_->select; }
  CharaSelectScene& Record() { return built_->select.Record(); }
  // Enters the scene as the menu does.
  void Enter() {
    scene::g_SceneControl.ChangeTo(scene::scene_no::kCharaSelect);
    core::SceneEntryCode = 1;
  }
  // One frame with these pads: direction and held pad buttons per side.
  void Frame(int32_t d0 = 5, uint32_t b0 = 0, int32_t d1 = 5, uint32_t b1 = 0) {
    input::SetScriptedPad(0, d0, b0);
    input::SetScriptedPad(1, d1, b1);
    input::UpdatePadInputsStep(1);
    // The change the frame hands back is stored as the dispatcher does.
    last_change = Sel().Step();
    scene::ApplySceneChange(last_change);
  }
  scene::SceneChange last_change;
  void Idle(int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) Frame();
  }
  // A press of one side's button (or a direction), then let go for long
  // enough that a decision's hold-off has passed.
  void Press(int32_t side, int32_t direction, uint32_t buttons) {
    if (side == 0) Frame(direction, buttons, 5, 0);
    else Frame(5, 0, direction, buttons);
    Idle(5);
  }
  void Decide(int32_t side) { Press(side, 5, kDecideButton); }
  void Cancel(int32_t side) { Press(side, 5, kCancelButton); }
  // Until input is read.
  void EnterAndWait() {
    Enter();
    Idle(kSelInputEnabledFrame + 4);
  }
  static constexpr uint32_t kDecideButton = 1u << input::kPadFaceA;
  static constexpr uint32_t kCancelButton = 1u << input::kPadFaceB;
  std::unique_ptr<TestSelect> built_;
};

TEST_F(CharaSelectSceneTest, InputWaitsFor120FramesAndTheTimeShowsFrom90) {
  Enter();
  int32_t first_input = -1, first_shown = -1;
  for (int32_t frame = 0; frame < 130; ++frame) {
    Frame(6, 0, 5, 0);
    Frame(5, 0, 5, 0);
    if (first_shown < 0 && Record().timerShown != 0) first_shown = Record().frameCount;
    if (first_input < 0 && g_CharaSelectPlayer[0].cursor != 0) first_input = Record().frameCount;
  }
  EXPECT_EQ(first_shown, kSelTimerShownFrame + 1);
  EXPECT_GT(first_input, kSelInputEnabledFrame);
  EXPECT_LE(first_input, kSelInputEnabledFrame + 3);
  // Offline the time never runs.
  EXPECT_FLOAT_EQ(Record().timeLeft, -100.0f);
  EXPECT_LT(Sel().ShownTime(), kSelNoLimit);
}

TEST_F(CharaSelectSceneTest, BackOpensThePadSettingsAndTheSidesWaitUntilTheyClose) {
  EnterAndWait();
  ASSERT_FALSE(Sel().SettingWindow().IsOpen());
  Frame(5, 0, 5, 1u << input::kPadBack);
  ASSERT_TRUE(Sel().SettingWindow().IsOpen());
  // While the window is open the select reads nobody.
  input::SetScriptedPad(0, 6, 0);
  input::UpdatePadInputsStep(1);
  Sel().ReadInput();
  EXPECT_EQ(Sel().Input(0).direction, 0);
  Sel().Release();
  EXPECT_FALSE(Sel().SettingWindow().IsOpen());
  Sel().ReadInput();
  EXPECT_EQ(Sel().Input(0).direction, 6);
}

struct OnlineHost : online::SelectMatchLinkNotBuilt {
  bool IsOnline() override { return true; }
  int32_t NetworkMode() override { return 2; }
  int32_t LocalMemberSide() override { return 0; }
  int32_t SelectTimeSetting() override { return 3; }
  NetVsPick RemotePick(int32_t) override { return remote; }
  NetVsPick remote;
};

TEST_F(CharaSelectSceneTest, OnlineTheTimeRunsAndALateDecisionGetsTime) {
  OnlineHost host;
  Use(&host);
  EnterAndWait();
  const float after_wait = Record().timeLeft;
  EXPECT_LT(after_wait, 30.0f);
  EXPECT_GT(after_wait, 29.8f);
  // Two seconds left at the decision: eight.
  Record().timeLeft = 2.0f;
  Decide(0);
  EXPECT_EQ(g_CharaSelectPlayer[0].state, 3);
  // Eight, less the six frames the press and its release took.
  EXPECT_NEAR(Record().timeLeft, 8.0f - 6.0f / 60.0f, 0.01f);
  // Time up: the side in the lower state is decided for; the colour goes
  // through and the time comes back to ten.
  Record().timeLeft = 0.01f;
  Frame();
  EXPECT_EQ(Record().timeUp, 1);
  EXPECT_FLOAT_EQ(Sel().TimeLeft(), 0.0f);
  Idle(2);
  EXPECT_EQ(g_CharaSelectPlayer[0].state, 4);
}

TEST_F(CharaSelectSceneTest, OnlineTheRemoteSideDecidingSecondOnTheSameColourIsParted) {
  OnlineHost host;
  Use(&host);
  EnterAndWait();
  Decide(0);
  const int32_t colour = g_CharaSelectPlayer[0].color;
  Decide(0);
  ASSERT_EQ(g_NetVsPicks[0].decided, 1);
  EXPECT_EQ(g_NetVsPicks[0].chara, g_CharaSelectPlayer[0].chara);
  EXPECT_EQ(g_NetVsPicks[0].color, colour);
  // The peer decides the same fighter in the same colour afterwards.
  host.remote = NetVsPick{g_CharaSelectPlayer[0].chara, colour, 1};
  Idle(3);
  EXPECT_EQ(g_CharaSelectPlayer[0].color, colour);
  EXPECT_EQ(g_CharaSelectPlayer[1].color, colour == 0 ? 1 : 0);
  EXPECT_EQ(g_NetVsPicks[1].color, colour == 0 ? 1 : 0);
}

// A direct match's select both machines share: this machine holds side 1.
struct SharedSelectHost : online::SelectMatchLinkNotBuilt {
  bool IsOnline() override { return true; }
  int32_t NetworkMode() override { return 1; }
  int32_t LocalMemberSide() override { return 1; }
  int32_t SelectTimeSetting() override { return 2; }
  NetVsPick RemotePick(int32_t side) override { return side == 0 ? remote : NetVsPick{}; }
  void PublishPick(int32_t side, int32_t chara, int32_t color, int32_t decided) override {
    published.push_back({side, chara, color, decided});
  }
  NetVsPick StartPick(int32_t side) override { return start[side & 1]; }
  bool IsNetworkSessionBroken() override { return broken; }
  void LeaveBrokenNetworkSession() override { ++left; }
  bool GiveAgreedPicks(const NetVsPick (&by_side)[2]) override {
    agreed[0] = by_side[0];
    agreed[1] = by_side[1];
    ++given;
    return fights;
  }
  struct Published {
    int32_t side, chara, color, decided;
  };
  NetVsPick remote{1, 3, 0};
  NetVsPick start[2] = {{1, 3, 0}, {0, 2, 0}};
  std::vector<Published> published;
  bool broken = false;
  int32_t left = 0;
  NetVsPick agreed[2];
  int32_t given = 0;
  bool fights = true;
};

// The grid is {0, random, 1}. This machine's player holds side 1 with its
// first pad; the peer's side 0 holds no pad here and follows the peer.
TEST_F(CharaSelectSceneTest, ASharedSelectPlaysThisMachinesSideWithItsFirstPadAndFollowsThePeer) {
  SharedSelectHost host;
  Use(&host);
  EnterAndWait();
  EXPECT_EQ(g_CharaSelectPlayer[1].controller, 0);
  EXPECT_EQ(g_CharaSelectPlayer[0].controller, kControllerLent);
  // Each cursor starts on the fighter its player brought to the match.
  EXPECT_EQ(g_CharaSelectPlayer[1].cursor, 0);
  EXPECT_EQ(g_CharaSelectPlayer[1].color, 2);
  EXPECT_EQ(g_CharaSelectPlayer[0].cursor, 2);
  EXPECT_EQ(g_CharaSelectPlayer[0].color, 3);
  // The time is the shared setting's: 20 seconds.
  EXPECT_GT(Record().timeLeft, 19.0f);
  EXPECT_LT(Record().timeLeft, 20.0f);
  // The first pad moves this side; the second pad moves nobody.
  Press(0, 6, 0);
  EXPECT_EQ(g_CharaSelectPlayer[1].cursor, 1);
  Press(1, 4, 0);
  EXPECT_EQ(g_CharaSelectPlayer[0].cursor, 2);
  ASSERT_FALSE(host.published.empty());
  EXPECT_EQ(host.published.back().side, 1);
  EXPECT_EQ(host.published.back().chara, kRandomCell);
  EXPECT_EQ(host.published.back().decided, 0);
  for (const SharedSelectHost::Published& p : host.published) EXPECT_EQ(p.side, 1) << "only this machine's side";
  // Nobody backs out of a shared select.
  Cancel(0);
  EXPECT_FALSE(Sel().ExitOpen());
  // The peer moves onto fighter 0 in colour 5.
  host.remote = NetVsPick{0, 5, 0};
  Idle(2);
  EXPECT_EQ(g_CharaSelectPlayer[0].cursor, 0);
  EXPECT_EQ(g_CharaSelectPlayer[0].color, 5);
  // This side decides fighter 0: final only once its colour is.
  Press(0, 4, 0);
  Decide(0);
  EXPECT_EQ(host.published.back().chara, 0);
  EXPECT_EQ(host.published.back().decided, 0) << "the colour is still chosen";
  const int32_t colour = g_CharaSelectPlayer[1].color;
  Decide(0);
  Idle(2);
  EXPECT_EQ(host.published.back().decided, 1);
  EXPECT_EQ(host.published.back().chara, 0);
  EXPECT_EQ(host.published.back().color, colour);
  // The peer decides the same fighter in the same colour: side 1 is
  // parted, as on the peer's machine.
  host.remote = NetVsPick{0, colour, 1};
  for (int32_t i = 0; i < 300 && last_change.Stays(); ++i) Frame();
  EXPECT_NE(Record().state, kSelStateStageSelect);
  EXPECT_EQ(last_change, scene::SceneChange::EnterVsScreen(0, 0));
  ASSERT_EQ(host.given, 1);
  EXPECT_EQ(host.agreed[0].chara, 0);
  EXPECT_EQ(host.agreed[0].color, colour);
  EXPECT_EQ(host.agreed[1].chara, 0);
  EXPECT_EQ(host.agreed[1].color, colour == 0 ? 1 : 0);
  EXPECT_EQ(host.agreed[0].decided, 1);
  EXPECT_EQ(host.agreed[1].decided, 1);
}

// Picks no battle can be made of, and a link that breaks, lead back to
// the network menu.
TEST_F(CharaSelectSceneTest, ASharedSelectGoesBackToTheMenuWhenItsLinkBreaksOrNoBattleIsMade) {
  SharedSelectHost host;
  Use(&host);
  EnterAndWait();
  host.broken = true;
  Frame();
  EXPECT_EQ(last_change, scene::SceneChange::EnterNetworkMenu());
  EXPECT_EQ(host.left, 1);
  EXPECT_EQ(host.given, 0);

  SharedSelectHost refused;
  refused.fights = false;
  refused.remote = NetVsPick{1, 4, 1};
  Use(&refused);
  EnterAndWait();
  Decide(0);
  Decide(0);
  for (int32_t i = 0; i < 300 && last_change.Stays(); ++i) Frame();
  EXPECT_EQ(refused.given, 1);
  EXPECT_EQ(last_change, scene::SceneChange::EnterNetworkMenu());
}

// A room's select: the room's owner parts two picks that clash as it
// takes them, so the select parts nothing itself; its end hands the picks
// to the room once and holds its last frame, for the room leads the scene
// on to the battle.
TEST_F(CharaSelectSceneTest, ARoomsSelectHandsOverOnceAndHoldsWithoutPartingColoursItself) {
  struct RoomSelectHost : SharedSelectHost {
    int32_t NetworkMode() override { return 2; }
    bool IsRoomMatch() override { return true; }
  };
  RoomSelectHost host;
  Use(&host);
  EnterAndWait();
  Decide(0);
  const int32_t colour = g_CharaSelectPlayer[1].color;
  Decide(0);
  host.remote = NetVsPick{0, colour, 1};
  for (int32_t i = 0; i < 300 && host.given == 0; ++i) Frame();
  ASSERT_EQ(host.given, 1);
  EXPECT_EQ(host.agreed[0].chara, 0);
  EXPECT_EQ(host.agreed[1].chara, 0);
  EXPECT_EQ(host.agreed[0].color, colour);
  EXPECT_EQ(host.agreed[1].color, colour) << "the room's owner parts them, not the select";
  Idle(60);
  EXPECT_EQ(host.given, 1) << "handed over once";
  EXPECT_TRUE(last_change.Stays());
  EXPECT_EQ(host.left, 0);
}

TEST_F(CharaSelectSceneTest, AfterTimeUpAForcedCharacterDecisionGivesTenSeconds) {
  OnlineHost host;
  Use(&host);
  EnterAndWait();
  Record().timeLeft = 0.01f;
  Frame();
  Frame();
  EXPECT_EQ(g_CharaSelectPlayer[0].state, 3);
  EXPECT_EQ(Record().timeUp, 0);
  EXPECT_NEAR(Record().timeLeft, 10.0f, 0.05f);
}

TEST_F(CharaSelectSceneTest, RoutesByGameModeAfterBothSidesFinish) {
  struct Case {
    int32_t mode;
    int32_t via;    // the state between choosing and decided
    int32_t stage;  // the battle stage it leaves set
  };
  // Single play goes straight on; versus through the stage select (the plain
  // one decides the first stage at once); the lessons through their select,
  // on stage 90.
  const Case cases[] = {{0, kSelStateDecided, -1}, {1, kSelStateStageSelect, 1}, {4, kSelStateLessonSelect, 90}};
  for (const Case& c : cases) {
    Sel().ResetAll();
    BtlBg_SetSelected(-1);
    core::g_BtlSetting.SetMode(c.mode, 8);
    EnterAndWait();
    Decide(0);
    Decide(0);
    if (c.mode == 1) {
      Decide(1);
      Decide(1);
    }
    for (int32_t i = 0; i < 60 && Record().state == kSelStateChoosing; ++i) Frame();
    EXPECT_EQ(Record().state, c.via) << "mode " << c.mode;
    Frame();
    if (c.via == kSelStateLessonSelect) {
      // The lesson select runs over the select with the fighter chosen.
      EXPECT_EQ(built_->lessons_.started_with, 0);
      EXPECT_GE(built_->lessons_.draws, 1);
      Frame();
    }
    EXPECT_EQ(Record().state, kSelStateDecided) << "mode " << c.mode;
    EXPECT_EQ(BtlBg_GetSelected(), c.stage) << "mode " << c.mode;
    EXPECT_EQ(CharaSelectSlot_GetChara(0), 0) << "mode " << c.mode;
  }
}

// The challenges' select saves what waits to be saved before it loads, its
// save dialog polled to the end; the other modes load at once and leave
// the save waiting.
TEST_F(CharaSelectSceneTest, TheChallengesSelectSavesWhatIsWaitingBeforeItLoads) {
  for (const int32_t mode : {5, 1}) {
    SCOPED_TRACE(mode);
    const TempGameFolder folder;
    const std::unique_ptr<save::sysdata::SysSaveData> record = save::sysdata::NewRecord();
    save::sysdata::InitNew(record.get(), 1);
    save::SysDataSaveFlow flow(save::SaveBlockHosts{}, *record);
    built_ = std::make_unique<TestSelect>(nullptr, nullptr, nullptr, nullptr, &flow);
    Sel().ResetAll();
    core::g_BtlSetting.SetMode(mode, 8);
    save::sysdata::MarkSavePending();
    Enter();
    Frame();
    EXPECT_EQ(Record().state == kSelStateSaving, mode == 5);
    int32_t frames = 0;
    while (Record().state == kSelStateSaving && frames < 600) {
      Frame();
      ++frames;
    }
    EXPECT_NE(Record().state, kSelStateSaving) << "the save ends";
    EXPECT_EQ(flow.LastResult(), mode == 5 ? 1 : 0);
    EXPECT_EQ(save::sysdata::SavePending(), mode == 5 ? 0 : 1);
    EXPECT_EQ(std::filesystem::exists(folder.root() + "/Save/{0}/SYS-DATA"), mode == 5);
    Idle(kSelInputEnabledFrame + 4);
    EXPECT_EQ(Record().state, kSelStateChoosing) << "then the select loads and is chosen on";
    Sel().ResetAll();
    built_.reset();
    save::sysdata::ClearSavePending();
    scene::DeleteSaveDialog();
  }
  Use(nullptr);
}

// A stage select that decides stage 7 at once.
struct SeventhStageSelect : StageSelectPanel {
  void Start(int32_t) override {}
  int32_t Step(int32_t, bool, bool, int32_t* stage) override {
    *stage = 7;
    return 1;
  }
  void Draw() override {}
};

// A match of the network menu asks for its fighter: that visit has the
// active side choose its stage too (the stage select's decision is the
// battle's stage when the pick is handed over), hands the pick back and
// goes back to the menu; the ask is taken, so the next visit leaves as its
// mode says (single play: no stage select).
TEST_F(CharaSelectSceneTest, ANetworkMenusMatchTakesTheActiveSidesPickBackToTheMenu) {
  struct MenuMatch : online::SelectMatchLinkNotBuilt {
    bool TakeMenuMatchAsk() override { return asks-- > 0; }
    void GiveMenuMatchPick(int32_t chara, int32_t color) override {
      given.push_back({chara, color, BtlBg_GetSelected()});
    }
    int32_t asks = 1;
    std::vector<std::vector<int32_t>> given;
  } menu;
  SeventhStageSelect stage;
  Use(&menu, &stage);
  bool stage_select = false;
  const auto visit = [&] {
    Sel().ResetAll();
    BtlBg_SetSelected(-1);
    core::g_BtlSetting.SetMode(0, 8);
    EnterAndWait();
    Press(0, 6, 0);
    Press(0, 6, 0);  // onto character 1
    Decide(0);
    Decide(0);
    stage_select = false;
    for (int32_t i = 0; i < 300 && last_change.Stays(); ++i) {
      Frame();
      stage_select = stage_select || Record().state == kSelStateStageSelect;
    }
  };
  visit();
  EXPECT_EQ(last_change, scene::SceneChange::EnterNetworkMenu());
  EXPECT_TRUE(stage_select) << "the match's stage is chosen too";
  ASSERT_EQ(menu.given.size(), 1u);
  EXPECT_EQ(menu.given[0][0], 1) << "the fighter the player decided";
  EXPECT_EQ(menu.given[0][1], CharaSelectSlot_GetColor(0));
  EXPECT_EQ(menu.given[0][2], 7) << "the stage the player decided";
  last_change = scene::SceneChange::Stay();
  visit();
  EXPECT_FALSE(last_change.Stays());
  EXPECT_NE(last_change.Scene(), scene::scene_no::kNetworkMenu) << "nobody asked this visit";
  EXPECT_FALSE(stage_select) << "single play has no stage select";
  EXPECT_EQ(menu.given.size(), 1u);
}

// A search running under the select shows its line over every frame the
// select draws, the stage select's included.
TEST_F(CharaSelectSceneTest, TheSearchLineIsDrawnOverEveryFrameOfTheSelect) {
  struct Line : online::SelectSearchLine {
    void DrawOverSelect() override { ++drawn; }
    int32_t drawn = 0;
  } line;
  struct MenuMatch : online::SelectMatchLinkNotBuilt {
    bool TakeMenuMatchAsk() override { return asks-- > 0; }
    int32_t asks = 1;
  } menu;
  SeventhStageSelect stage;
  Use(&menu, &stage, &line);
  core::g_BtlSetting.SetMode(0, 8);
  EnterAndWait();
  const int32_t before = line.drawn;
  EXPECT_GT(before, 0) << "drawn from the select's first frame on";
  Idle(5);
  EXPECT_EQ(line.drawn, before + 5);
  Press(0, 6, 0);
  Decide(0);
  Decide(0);
  int32_t stage_frames = 0, drawn_then = 0;
  for (int32_t i = 0; i < 300 && last_change.Stays(); ++i) {
    const int32_t was = line.drawn;
    Frame();
    if (Record().state == kSelStateStageSelect) {
      ++stage_frames;
      drawn_then += line.drawn - was;
    }
  }
  EXPECT_GT(stage_frames, 0);
  EXPECT_EQ(drawn_then, stage_frames) << "over the stage select too";
}

struct CancellingStageSelect : StageSelectPanel {
  void Start(int32_t) override {}
  int32_t Step(int32_t, bool, bool, int32_t*) override { return ++calls == 2 ? -1 : 0; }
  void Draw() override {}
  int32_t calls = 0;
};

TEST_F(CharaSelectSceneTest, CancellingTheStageSelectChoosesAgainOnThePicks) {
  CancellingStageSelect stage;
  online::SelectMatchLinkNotBuilt offline;
  Use(&offline, &stage);
  EnterAndWait();
  Press(0, 6, 0);
  Press(0, 6, 0);  // onto character 1
  Decide(0);
  Decide(0);
  Decide(1);
  Decide(1);
  for (int32_t i = 0; i < 60 && Record().state == kSelStateChoosing; ++i) Frame();
  ASSERT_EQ(Record().state, kSelStateStageSelect);
  Frame();
  Frame();
  EXPECT_EQ(Record().state, kSelStateChoosing);
  EXPECT_EQ(g_CharaSelectPlayer[0].chara, 1);
  EXPECT_EQ(g_CharaSelectPlayer[0].state, 0);
  EXPECT_EQ(SelectGrid_CellValue(g_CharaSelectPlayer[0].cursor), 1);
}

TEST_F(CharaSelectSceneTest, TheRouletteShowsANewFaceEveryEightFrames) {
  EnterAndWait();
  Press(0, 6, 0);
  ASSERT_EQ(g_CharaSelectPlayer[0].chara, kRandomCell);
  std::vector<int32_t> change_frames;
  int32_t shown = g_CharaSelectPlayer[0].chara;
  for (int32_t i = 0; i < 40; ++i) {
    Frame();
    if (g_CharaSelectPlayer[0].chara != shown) {
      change_frames.push_back(g_CharaSelectPlayer[0].roulette);
      shown = g_CharaSelectPlayer[0].chara;
    }
  }
  ASSERT_GE(change_frames.size(), 3u);
  for (int32_t r : change_frames) EXPECT_EQ(r % kSelRouletteFrames, 0);
  // A decision draws a real fighter.
  Decide(0);
  EXPECT_NE(g_CharaSelectPlayer[0].chara, kRandomCell);
  EXPECT_EQ(CharaSelectSlot_GetChara(0), g_CharaSelectPlayer[0].chara);
}

TEST_F(CharaSelectSceneTest, AgainstTheComputerOnePadPicksBothAndCancelGivesItBack) {
  core::g_BtlSetting.SetMode(2, 8);
  EnterAndWait();
  EXPECT_EQ(g_CharaSelectPlayer[1].controller, kControllerNone);
  Decide(0);  // character 0
  Decide(0);  // colour 0
  for (int32_t i = 0; i < 60 && g_CharaSelectPlayer[0].state != 7; ++i) Frame();
  ASSERT_EQ(g_CharaSelectPlayer[0].state, 7);
  EXPECT_EQ(g_CharaSelectPlayer[0].controller, kControllerLent);
  Idle(4);
  EXPECT_EQ(g_CharaSelectPlayer[1].controller, 0);
  EXPECT_EQ(g_CharaSelectPlayer[1].state, 0);
  // Side 1's cursor follows pad 0; pad 1 moves nothing.
  Press(1, 4, 0);
  EXPECT_EQ(SelectGrid_CellValue(g_CharaSelectPlayer[1].cursor), 1);
  Press(0, 4, 0);
  EXPECT_EQ(SelectGrid_CellValue(g_CharaSelectPlayer[1].cursor), 99);
  // Cancel: the pad goes back to side 0, which chooses again after 3 frames.
  Cancel(0);
  EXPECT_EQ(g_CharaSelectPlayer[0].controller, 0);
  EXPECT_EQ(g_CharaSelectPlayer[1].controller, kControllerNone);
  EXPECT_FALSE(Sel().ExitOpen());
  Idle(3);
  EXPECT_EQ(g_CharaSelectPlayer[0].state, 0);
  EXPECT_EQ(g_CharaSelectPlayer[0].locked, 0);
}

// A confirmed colour holds the side's input off for 30 frames after the
// frame it enters on (the fighter flashing for 16): a press in that time
// does nothing; then the side goes on to the control type.
TEST_F(CharaSelectSceneTest, AConfirmedColourHoldsTheSideThirtyFramesBeforeTheControlType) {
  core::g_BtlSetting.SetMode(1, 8);
  EnterAndWait();
  Decide(0);  // character 0
  ASSERT_EQ(g_CharaSelectPlayer[0].state, 3) << "the colour";
  Frame(5, kDecideButton, 5, 0);  // its colour
  ASSERT_EQ(g_CharaSelectPlayer[0].state, 4) << "the colour confirmed";
  int32_t frames = 0;
  for (; frames < 100 && g_CharaSelectPlayer[0].state == 4; ++frames) {
    // A cancel now and then: the held-off side does not hear it.
    Frame(5, frames % 2 == 0 ? kCancelButton : 0, 5, 0);
    if (frames == 0) {
      EXPECT_EQ(CharaSelStatus_GetSlot(0)->flashLength, 16);
    }
  }
  EXPECT_EQ(frames, 31) << "the entry frame, then the 30 held off";
  EXPECT_EQ(g_CharaSelectPlayer[0].state, 1) << "the control type";
}

// A keyboard player alone passes the select in every mode that opens it:
// the pads leave the keyboard's attack keys and directions out on this
// scene, so the select reads the menu keys of the side's keyboard itself.
TEST_F(CharaSelectSceneTest, TheKeyboardAloneMovesDecidesAndCancelsInEveryMode) {
  input::SetPadSceneSource([] { return static_cast<int32_t>(scene::scene_no::kCharaSelect); });
  vrk::InputDeviceManager::Instance().CreateKeyboard();
  input::ResetKeyboardBindings();
  const int32_t* keys = input::KeyboardBindings(0);
  const int32_t right = keys[1], cancel = keys[4], decide = keys[5];
  const auto key_frame = [&](int32_t key) {
    uint8_t bytes[256] = {};
    if (key != 0) bytes[key & 0xFF] = 0x80;
    vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
    input::UpdatePadInputsStep(1);
    scene::ApplySceneChange(Sel().Step());
  };
  const auto tap = [&](int32_t key) {
    key_frame(key);
    for (int32_t i = 0; i < 5; ++i) key_frame(0);
  };
  for (const int32_t mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    Sel().ResetAll();
    core::g_BtlSetting.SetMode(mode, 8);
    input::ClearScriptedPads();
    Enter();
    for (int32_t i = 0; i < kSelInputEnabledFrame + 4; ++i) key_frame(0);
    CharaSelectPlayer& p = g_CharaSelectPlayer[0];
    const int32_t start = p.cursor;
    tap(right);
    EXPECT_NE(p.cursor, start);
    tap(decide);
    EXPECT_EQ(p.state, 3);  // the colour
    tap(cancel);
    EXPECT_EQ(p.state, 0);
    tap(decide);
    tap(decide);
    EXPECT_EQ(p.state, 4);  // the colour confirmed
    Sel().Release();
  }
  // Cancel on the grid asks whether to leave; the question reads the pads,
  // so the keyboard's keys go into them while it is open.
  Sel().ResetAll();
  core::g_BtlSetting.SetMode(1, 8);
  Enter();
  for (int32_t i = 0; i < kSelInputEnabledFrame + 4; ++i) key_frame(0);
  EXPECT_FALSE(input::SelectPassesKeyboardKeys());
  tap(cancel);
  ASSERT_TRUE(Sel().ExitOpen());
  EXPECT_TRUE(input::SelectPassesKeyboardKeys());
  Sel().Release();
  EXPECT_FALSE(input::SelectPassesKeyboardKeys());
  input::SetPadSceneSource(nullptr);
  uint8_t none[256] = {};
  vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, none);
}

TEST_F(CharaSelectSceneTest, TheSecondSideOnTheSameFighterAndColourIsMoved) {
  EnterAndWait();
  Press(1, 4, 0);
  Press(1, 4, 0);  // side 1 onto character 0 too
  ASSERT_EQ(g_CharaSelectPlayer[1].chara, 0);
  Decide(0);
  for (int32_t i = 0; i < 3; ++i) Press(0, 6, 0);  // colour 3
  Decide(0);
  Decide(1);
  for (int32_t i = 0; i < 3; ++i) Press(1, 6, 0);
  Decide(1);
  EXPECT_EQ(g_CharaSelectPlayer[0].color, 3);
  EXPECT_EQ(g_CharaSelectPlayer[1].color, 0);
}

TEST_F(CharaSelectSceneTest, TheLeaveFadeHoldsFortyFramesThenDarkens) {
  core::g_BtlSetting.SetMode(0, 8);
  EnterAndWait();
  Decide(0);
  Decide(0);
  for (int32_t i = 0; i < 60 && Record().state != kSelStateDecided; ++i) Frame();
  ASSERT_EQ(Record().state, kSelStateDecided);
  int32_t still = 0;
  while (Record().fadeLevel == 0 && still < 100) {
    Frame();
    ++still;
  }
  EXPECT_EQ(still, kSelFadeStillFrames + 1);
  EXPECT_EQ(Record().fadeLevel, kSelFadeStep);
  int32_t frames = 1;
  while (scene::g_SceneControl.scene_no == scene::scene_no::kCharaSelect && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 21);
  EXPECT_EQ(last_change, scene::SceneChange::EnterVsScreen(0, 0));
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kVsScreen);
  // The picks were handed over.
  EXPECT_EQ(CharaSelectSlot_GetChara(0), 0);
  EXPECT_EQ(CharaSelectSlot_GetKind(1), 1);
}

TEST_F(CharaSelectSceneTest, CancelAsksFirstAndOnlyALeaveAnswerGoesToTheTitle) {
  EnterAndWait();
  Cancel(0);
  ASSERT_TRUE(Sel().ExitOpen());
  Sel().AnswerExit(1);
  Frame();
  EXPECT_FALSE(Sel().ExitOpen());
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kCharaSelect);
  Cancel(0);
  ASSERT_TRUE(Sel().ExitOpen());
  scene::g_SceneControl.title_return = 1;
  Sel().AnswerExit(2);
  Frame();
  EXPECT_FALSE(Sel().ExitOpen());
  EXPECT_EQ(last_change, scene::SceneChange::EnterTitle(1));
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kTitle);
}

TEST(CharaSelectBannerTest, NamesTheWinLimitOrTheEventMode) {
  struct Case {
    int32_t setting;
    bool event;
    std::string text;
  };
  const Case cases[] = {{3, false, "VS 5WINS LIMIT"}, {0, true, "EVENT MODE"}, {0, false, ""}, {5, false, "VS 10WINS LIMIT"}};
  struct EventHost : online::SelectMatchLinkNotBuilt {
    bool EventMode() override { return on; }
    bool on = false;
  } host;
  TestSelect built(&host);
  const int32_t saved = core::GetSystemSettings().Battle.VsWinLimit;
  for (const Case& c : cases) {
    core::GetSystemSettings().Battle.VsWinLimit = c.setting;
    host.on = c.event;
    char out[32];
    EXPECT_EQ(std::string(built.select.LimitBanner(out)), c.text) << c.setting;
  }
  core::GetSystemSettings().Battle.VsWinLimit = saved;
}

}  // namespace

namespace {

// ---- random stage ----

TEST(RandomStageTest, FiltersKeepStagesOutAndNothingAllowedLeavesStageOne) {
  BtlBg_FreeList();
  BgList_LoadText(
      "BgList <- { Bg_001 = { RandomDisable = 1 }, Bg_005 = { VsDisable = 1 }, Bg_022 = {}, Bg_090 = {},"
      " Bg_030 = { SelectDisable = 1 } };");
  auto seen = [](int32_t filter) {
    std::set<int32_t> picks;
    for (int32_t seed = 1; seed < 200; ++seed) {
      core::RandGen_Seed(core::GetMasterRandGen(), seed);
      const int32_t stage = PickRandomBattleStage(filter, &BtlState().BtlChoices);
      EXPECT_EQ(BtlBg_GetSelected(), stage);
      picks.insert(stage);
    }
    return picks;
  };
  for (int32_t filter = 0; filter <= 4; ++filter) {
    const std::set<int32_t> picks = seen(filter);
    EXPECT_EQ(picks.count(0), 0u) << "stage 0 is never drawn, filter " << filter;
    EXPECT_EQ(picks.count(1) != 0, filter == 2 || filter == 3) << "random-disabled stage 1, filter " << filter;
    EXPECT_EQ(picks.count(5) != 0, filter == 0 || filter == 3 || filter == 4) << "versus-disabled 5, filter " << filter;
    EXPECT_EQ(picks.count(30) != 0, filter != 3) << "select-disabled 30, filter " << filter;
    EXPECT_EQ(picks.count(22) != 0, filter != 4) << filter;
    EXPECT_EQ(picks.count(90) != 0, filter != 4) << filter;
  }
  // A filter that allows nothing: stage 1 and no draw.
  BtlBg_SetSelected(7);
  core::RandGen_Seed(core::GetMasterRandGen(), 9);
  const int32_t steps = core::GetMasterRandGen()->stepCount;
  EXPECT_EQ(PickRandomBattleStage(5, &BtlState().BtlChoices), 1);
  EXPECT_EQ(BtlBg_GetSelected(), 1);
  EXPECT_EQ(core::GetMasterRandGen()->stepCount, steps);
  // Offline the draw plays music 1; an online match keeps the music its
  // players agreed.
  BtlState().BtlChoices.select_bgm = 7;
  PickRandomBattleStage(0, nullptr);
  EXPECT_EQ(BtlState().BtlChoices.select_bgm, 7);
  PickRandomBattleStage(0, &BtlState().BtlChoices);
  EXPECT_EQ(BtlState().BtlChoices.select_bgm, 1);
  BtlBg_FreeList();
}

}  // namespace

namespace {

TEST(CharaSelectRememberTest, AVisitOpensOnTheRememberedPicks) {
  MakeTable({{0, 99, 1, 2}});
  BtlCharaTable().select_default = {0, 1};
  TestSelect built;
  built.select.ResetAll();
  core::g_BtlSetting.SetMode(1, 8);
  RememberedPicks_Reset();
  RememberedPicks_InitDefaults();
  RememberedPicks_SetChara(0, 2);
  RememberedPicks_SetChara(1, 6);  // not alive any more: the side's fallback
  built.select.Begin(true, true);
  EXPECT_EQ(g_CharaSelectPlayer[0].chara, 2);
  EXPECT_EQ(SelectGrid_CellValue(g_CharaSelectPlayer[0].cursor), 2);
  EXPECT_EQ(g_CharaSelectPlayer[1].chara, 1);
  RememberedPicks_Reset();
  built.select.ResetAll();
  core::g_BtlSetting.SetMode(0, 0);
  BtlCharaTable() = CBtlCharaTable{};
}

}  // namespace
