#include "battle/headless_hosts.h"
#include "battle/battle_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "battle/records/battle_flags.h"
#include "battle/battle_proc.h"
#include "battle/battle_result.h"
#include "battle/battle_round.h"
#include "battle/battle_setup.h"
#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "battle/input/chara_input.h"
#include "battle/records/frame_input.h"
#include "battle/battle_exit.h"
#include "battle/records/input_log.h"
#include "battle/records/round_timer.h"
#include "battle/side_timer.h"
#include "battle_view/battle_pads.h"
#include "core/mode_words.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "battle/battle_state.h"
#include "battle/view.h"
#include "support/use_host.h"

using namespace input;
using namespace core;
using namespace battle;

namespace {

// Records what the mode flow asks the presentation to draw.
class NoticeRecorder : public HeadlessPresenter {
 public:
  void DrawPauseNotice(int32_t player, int32_t count, int32_t total) override {
    notices.push_back({player, count, total});
  }
  void DrawLeaveFade() override { ++fades; }
  void FreePlateTextures(int32_t player) override { freed_plates.push_back(player); }
  std::vector<BtlPauseNotice> notices;
  int32_t fades = 0;
  std::vector<int32_t> freed_plates;
};

class BattleModeTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override {
    Clean();
    test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
  }
  static void Clean() {
    ResetPadInputState();
    SetPlayerPad(0, 0);
    SetPlayerPad(1, 1);
    SetSecondKeyboardPad(1);  // the second pad answers without a device
    g_BtlSetting.SetMode(0, 0);
    BtlExitRequest_Clear();
    BtlState().BtlHoldWords = BtlHoldWords{};
    BtlState().BtlSessionWords = BtlSessionWords{};
    Btl_SetHoldToPauseOption(0);
    Btl_SetTrainingSpeed(0);
    Btl_SetReplayFlagWord(0);
    BtlMode_ResetAll();
    BtlState().BtlRoundFlow = BtlRoundFlow{};
    // The pause rules read the finish state: a match an earlier test played
    // to its end would otherwise refuse every pause here.
    BtlResult_Reset();
    Btl_SetFrameInput(battle_view::ReadBattlePads());
  }
  // One frame: the pads of both players (start held or not), then the mode
  // flow's two steps.
  static void Frame(bool start0, bool start1 = false, uint8_t dir0 = 5) {
    for (int32_t pad = 0; pad < 2; ++pad) {
      PadRecord raw;
      raw.raw_dir = MakeDirWord(pad == 0 ? dir0 : 5, 0, 0);
      if (pad == 0 ? start0 : start1) raw.raw_buttons[kPadStart] = 1;
      MainPadInput().SetRawRecord(pad, raw);
    }
    MainPadInput().UpdateLogicalStates();
    Btl_SetFrameInput(battle_view::ReadBattlePads());
    BtlMode_Step();
    BtlMode_PostStep();
  }
  static bool Held() { return Btl_GetHoldKind() != 0; }
};

TEST_F(BattleModeTest, APushPausesAndTheNextPushResumesWithEveryWordAtRest) {
  std::vector<uint8_t> rest(kPauseStateImageSize), after(kPauseStateImageSize);
  PauseState_SaveState(rest.data());
  Frame(false);
  Frame(true);
  EXPECT_EQ(Btl_GetHoldKind(), 100);
  EXPECT_EQ(Btl_GetPausingPlayer(), 0);
  for (int i = 0; i < 5; ++i) Frame(i < 3);  // still held down, then let go
  EXPECT_TRUE(Held()) << "holding the button down does not resume";
  Frame(true);
  EXPECT_TRUE(Held()) << "the resuming press is the last paused frame";
  Frame(false);
  EXPECT_FALSE(Held());
  PauseState_SaveState(after.data());
  EXPECT_EQ(after, rest);
}

TEST_F(BattleModeTest, OnlyTheLocalPlayerPausesSinglePlay) {
  Frame(false, true);
  EXPECT_FALSE(Held());
  g_BtlSetting.game_mode = 1;
  Frame(false, false);
  Frame(false, true);
  EXPECT_TRUE(Held());
  EXPECT_EQ(Btl_GetPausingPlayer(), 1);
}

TEST_F(BattleModeTest, NoPauseOnline) {
  g_BtlSetting.game_mode = 1;
  BtlState().BtlSessionWords.online = 1;
  Frame(true);
  EXPECT_FALSE(Held());
}

// The finish states that close the sequence (the flag table's ones) refuse
// a pause; the other states from 200 on and the fighting state take one.
TEST_F(BattleModeTest, TheClosingFinishStatesTakeNoPause) {
  struct Case {
    int32_t finish;
    bool pauses;
  };
  const Case cases[] = {{0, true},    {2, false},   {200, false}, {201, true},  {208, true},
                        {209, false}, {210, true},  {252, true},  {253, false}, {254, false},
                        {255, false}, {256, true}};
  for (const Case& c : cases) {
    Clean();
    BtlResult_Reset();
    g_BtlSetting.game_mode = 1;
    BtlResult_Get().finish_state = c.finish;
    Frame(false);
    Frame(true);
    EXPECT_EQ(Held(), c.pauses) << "finish state " << c.finish;
  }
  BtlResult_Reset();
  EXPECT_EQ(CharaFlagTable_IsNotOne(-1), 1);
  EXPECT_EQ(CharaFlagTable_IsNotOne(56), 1);
  EXPECT_EQ(CharaFlagTable_IsNotOne(9), 0);
}

TEST_F(BattleModeTest, HoldToPauseTakesTwentyFramesAndFadesItsNoticeIn) {
  NoticeRecorder rec;
  test_support::UseHost(&battle::BtlHosts::presenter, &rec);
  g_BtlSetting.game_mode = 2;
  Btl_SetHoldToPauseOption(1);
  Frame(true);  // the push: player 0 starts holding
  for (int i = 1; i < kHoldToPauseFrames; ++i) {
    Frame(true);
    ASSERT_FALSE(Held()) << "after " << i << " frames held";
  }
  Frame(true);
  EXPECT_TRUE(Held());
  EXPECT_EQ(Btl_GetPausingPlayer(), 0);
  ASSERT_FALSE(rec.notices.empty());
  EXPECT_EQ(rec.notices.front().count, 0);
  EXPECT_EQ(rec.notices.back().count, kHoldToPauseFrames);
  EXPECT_EQ(rec.notices.back().total, kHoldToPauseFrames);
}

TEST_F(BattleModeTest, ATapOrAShortHoldDoesNotPause) {
  g_BtlSetting.game_mode = 1;
  Btl_SetHoldToPauseOption(1);
  Frame(false, true);
  Frame(false, false);
  EXPECT_FALSE(Held()) << "a tap";
  for (int i = 0; i < 15; ++i) Frame(false, true);
  Frame(false, false);
  EXPECT_EQ(Btl_GetPauseNotice().player, -1);
  for (int i = 0; i < 15; ++i) Frame(false, true);
  EXPECT_FALSE(Held()) << "the count began again after the release";
  for (int i = 0; i < 6; ++i) Frame(false, true);
  EXPECT_TRUE(Held());
  EXPECT_EQ(Btl_GetPausingPlayer(), 1);
}

TEST_F(BattleModeTest, SpeedKindsSkipTheirShareOfFrames) {
  g_BtlSetting.game_mode = 3;
  BtlState().BtlRoundFlow.round_state = 1;  // the speed control runs while a round does
  struct Case {
    int32_t kind;
    const char* pattern;  // from the first frame: . simulated, x skipped
  };
  for (const Case& c : {Case{5, "..x.x.x.x.x."}, Case{2, ".....x....x....x"}, Case{0, "........"}}) {
    BtlMode_ResetAll();
    Btl_SetTrainingSpeed(c.kind);
    std::string seen;
    for (size_t i = 0; c.pattern[i] != '\0'; ++i) {
      Frame(false);
      seen += BtlMode_IsFrameSkipped() != 0 ? 'x' : '.';
    }
    EXPECT_EQ(seen, c.pattern) << "kind " << c.kind;
  }
}

TEST_F(BattleModeTest, FastKindsAskForTheirFactors) {
  const int32_t factors[4] = {2, 3, 4, 9};
  for (int32_t kind : {6, 7, 8, 9}) {
    Btl_StepBattleSpeed(kind);
    EXPECT_EQ(BtlMode_GetFastForwardFactor(), factors[kind - 6]);
  }
  Btl_StepBattleSpeed(0);
  EXPECT_EQ(BtlMode_GetFastForwardFactor(), 0);
  Btl_StepBattleSpeed(-1);
  EXPECT_EQ(BtlMode_GetSecondSpeedRequest(), 2);
}

TEST_F(BattleModeTest, LeaveFadeEndsTheBattleAfter150Frames) {
  NoticeRecorder rec;
  test_support::UseHost(&battle::BtlHosts::presenter, &rec);
  Btl_SetReplayFlagWord(-2);
  Btl_SetPauseRequest(1);
  for (int i = 1; i < kLeaveFadeFrames; ++i) {
    Frame(false);
    ASSERT_EQ(Btl_GetEndRequest(), 0) << "frame " << i;
  }
  Frame(false);
  EXPECT_EQ(Btl_GetEndRequest(), 254);
  EXPECT_EQ(rec.fades, kLeaveFadeFrames);
}

TEST_F(BattleModeTest, PauseWordsImageIsSixWords) {
  Btl_RequestPause(1);
  Btl_SetTutorialHold(1);
  std::vector<uint8_t> a(kPauseStateImageSize + 4, 0xEE), b(kPauseStateImageSize);
  ASSERT_EQ(PauseState_SaveState(a.data()), 24);
  EXPECT_EQ(a[24], 0xEE);
  const std::vector<uint8_t> want = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.begin() + 24), want);
  Btl_ResetPauseState();
  ASSERT_EQ(PauseState_LoadState(a.data()), 24);
  PauseState_SaveState(b.data());
  EXPECT_TRUE(std::equal(b.begin(), b.end(), a.begin()));
  EXPECT_EQ(Btl_GetHoldKind(), 100);
}

TEST_F(BattleModeTest, TutorialModesRunTheirFlowBeforeTheStateSlots) {
  g_BtlSetting.game_mode = 4;
  Frame(true);
  EXPECT_FALSE(Held()) << "the frame's mode step leaves the tutorial modes alone";
  Frame(false);
  Frame(true);
  BtlMode_PreStep();
  EXPECT_TRUE(Held());
}

TEST_F(BattleModeTest, FastForwardShowsOneFrameInFactor) {
  g_BtlSetting.game_mode = 3;
  BtlState().BtlRoundFlow.round_state = 1;
  Btl_SetTrainingSpeed(7);  // three times as fast
  std::string shown;
  for (int i = 0; i < 9; ++i) {
    battle::SetFrameFastForward(0);
    Frame(false);
    shown += battle::FrameFastForward() != 0 ? '-' : 'o';
    EXPECT_EQ(BtlMode_IsFrameSkipped(), 0) << "no simulation frame is skipped";
  }
  EXPECT_EQ(shown, "--o--o--o");
  battle::SetFrameFastForward(0);
}

}  // namespace

namespace {

// A pause menu that decides at once, and a dispatcher that records the
// scene changes and the credit flag the battle asks for.
class DecidingMenu : public NoPauseMenu, public NoTraining, public NoSelect {
 public:
  bool OpenPauseMenu(const BattleView&, int32_t, int32_t kind, uint32_t flags, const BtlFrameInput&) override {
    open = true;
    kinds.push_back(kind);
    menu_flags.push_back(flags);
    return true;
  }
  bool NetTrainingWaitForbidsPause() override { return wait_forbids; }
  std::vector<uint32_t> menu_flags;
  bool wait_forbids = false;
  bool PauseMenuOpen() override { return open; }
  int32_t PauseMenuDecision() override { return open ? decision : 0; }
  void ClosePauseMenu() override { open = false; }
  void CarryOutMenuResult(const BattleView&, int32_t code) override { carried.push_back(code); }
  void ApplyCharaSelectPick(int32_t player) override { picks.push_back(player); }
  void EnterLastCharacter(int32_t side) override { entered.push_back(side); }
  std::vector<int32_t> picks;
  std::vector<int32_t> entered;
  bool open = false;
  int32_t decision = 0;
  std::vector<int32_t> kinds;
  std::vector<int32_t> carried;
};

class SceneRecorder : public HeadlessSceneHost {
 public:
  int32_t CurrentScene() override { return scene; }
  void ChangeScene(int32_t s, int32_t code) override { changes.push_back({s, code}); }
  void SetCreditFlag(int32_t value) override { credit.push_back(value); }
  BtlNetMenuView NetMenu() override { return net; }
  BtlNetMenuView net;
  int32_t scene = 1;
  std::vector<std::pair<int32_t, int32_t>> changes;
  std::vector<int32_t> credit;
};

class BattleModeDecisionTest : public BattleModeTest {
 protected:
  void SetUp() override {
    BattleModeTest::SetUp();
    test_support::UseHost(&battle::BtlHosts::pause_menu, &menu);
    test_support::UseHost(&battle::BtlHosts::training, &menu);
    test_support::UseHost(&battle::BtlHosts::select, &menu);
    test_support::UseHost(&battle::BtlHosts::scene, &scenes);
    for (CBtlPcInfo& info : BtlState().BtlPcInfo) info = CBtlPcInfo{};
  }
  void TearDown() override {
    test_support::UseHost(&battle::BtlHosts::pause_menu, nullptr);
    test_support::UseHost(&battle::BtlHosts::training, nullptr);
    test_support::UseHost(&battle::BtlHosts::select, nullptr);
    test_support::UseHost(&battle::BtlHosts::scene, nullptr);
    g_BtlSetting.SetMode(0, 0);
    BattleModeTest::TearDown();
  }
  DecidingMenu menu;
  SceneRecorder scenes;
};

TEST_F(BattleModeDecisionTest, TheMenusDecisionChangesSceneOnceAndHandsTheCreditBack) {
  struct Case {
    const char* what;
    int32_t mode, kind;
    bool playback;
    int32_t code;
    std::vector<std::pair<int32_t, int32_t>> scenes;
    std::vector<int32_t> credit;
    int32_t end_request;
  };
  using Changes = std::vector<std::pair<int32_t, int32_t>>;
  const Case cases[] = {
      {"versus: character select", 1, 0, false, 3, Changes{{24, 1}}, {}, 0},
      {"versus: title", 1, 0, false, 4, Changes{{3, 1}}, {}, 0},
      {"replay: title from the replay", 1, 0, true, 4, Changes{{3, 100}}, {}, 0},
      {"single play: its menu keeps the credit", 0, 0, false, 5, Changes{{3, 10000}}, {1}, 0},
      {"single play: leaving gives the credit back", 0, 0, false, 6, Changes{{42, 1}}, {1, 0}, 0},
      {"story: restart prepares its battle again", 0, 5, false, 6, Changes{{15, 1}}, {1}, 0},
      {"single play: the scene again", 0, 0, false, 16, Changes{{1, 1}}, {1, 0}, 0},
      {"score attack keeps the credit", 0, 2, false, 16, Changes{{1, 1}}, {1}, 0},
      {"recorder reset ends the battle", 1, 0, false, 17, Changes{}, {}, 200},
      {"a replay round is the mode's", 1, 0, false, 18, Changes{}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BattleModeTest::Clean();
    Btl_SetEndRequest(0);
    menu = DecidingMenu{};
    scenes = SceneRecorder{};
    g_BtlSetting.SetMode(c.mode, c.kind);
    if (c.playback) BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
    BtlState().BtlPcInfo[0].round_total = 7;
    menu.decision = c.code;
    Frame(true);
    Frame(false);
    Frame(false);
    EXPECT_EQ(menu.carried, std::vector<int32_t>{c.code}) << "carried out once";
    EXPECT_EQ(scenes.changes, c.scenes);
    EXPECT_EQ(scenes.credit, c.credit);
    EXPECT_EQ(Btl_GetEndRequest(), c.end_request);
    EXPECT_FALSE(menu.open);
    EXPECT_FALSE(Held()) << "the pause ends with the decision";
    EXPECT_EQ(BtlState().BtlPcInfo[0].round_total, c.code == 3 ? 0 : 7) << "the round folds into the match";
  }
}

// The pause menu's end requests are the battle's exit word: the end of the
// frame acts on them. A recorder reset plays the round again where it is
// (the battle sets itself up anew, no scene change); the leave fade hands
// the battle to a versus challenger, who meets the players in versus mode
// at the character select.
TEST_F(BattleModeDecisionTest, EndRequestsReachTheBattleThroughItsExitWord) {
  g_BtlSetting.SetMode(1, kSinglePlayNone);
  menu.decision = kMenuResultRecorderReset;
  Frame(true);
  Frame(false);
  Frame(false);
  ASSERT_EQ(BtlState().BtlExitRequest, kBtlExitReplayRewind);
  SceneEntryCode = 0;
  EXPECT_EQ(BtlExitRequest_Process(), 0);
  EXPECT_EQ(SceneEntryCode, 1) << "the battle sets itself up again";
  EXPECT_TRUE(scenes.changes.empty());
  EXPECT_EQ(BtlState().BtlExitRequest, kBtlExitNone);

  Clean();
  SceneEntryCode = 0;
  g_BtlSetting.SetMode(0, kSinglePlayNormal);
  Btl_SetReplayFlagWord(-2);
  Btl_SetPauseRequest(1);
  for (int32_t i = 0; i < kLeaveFadeFrames; ++i) Frame(false);
  ASSERT_EQ(BtlState().BtlExitRequest, kBtlExitChallenge);
  EXPECT_EQ(BtlExitRequest_Process(), 0);
  EXPECT_EQ(scenes.changes, (std::vector<std::pair<int32_t, int32_t>>{{24, 1}}));
  EXPECT_EQ(g_BtlSetting.GetGameMode(), 1) << "the challenger plays versus";
  EXPECT_EQ(BtlState().BtlExitRequest, kBtlExitNone);
  SceneEntryCode = 0;
}

TEST_F(BattleModeDecisionTest, CreditFlagByMode) {
  struct Case {
    int32_t mode, kind, want;
  };
  const Case cases[] = {{0, 0, 0}, {0, 1, 0}, {0, 2, 1}, {0, 3, 1}, {0, 4, 1}, {0, 5, 1}, {0, 8, 0},
                        {1, 2, 0}, {3, 0, 0}, {4, 0, 1}, {5, 0, 1}, {6, 0, 0}};
  for (const Case& c : cases) {
    scenes.credit.clear();
    g_BtlSetting.SetMode(c.mode, c.kind);
    GameMode_UpdateCreditFlag();
    EXPECT_EQ(scenes.credit, std::vector<int32_t>{c.want}) << c.mode << "/" << c.kind;
  }
  scenes.credit.clear();
  Btl_SetCreditFlagFromArg(nullptr);
  Btl_SetCreditFlagFromArg(&scenes);
  Btl_SetCreditFlagOn();
  EXPECT_EQ(scenes.credit, (std::vector<int32_t>{1, 0, 1}));
}

TEST_F(BattleModeDecisionTest, AChallengerStartsVersusThroughTheCharacterSelect) {
  g_BtlSetting.SetMode(0, 0);
  BtlState().BtlPcInfo[0].route_index = 3;
  GameMode_StartVersusChallenge();
  EXPECT_EQ(g_BtlSetting.GetGameMode(), 1);
  EXPECT_EQ(Btl_GetReplayFlagWord(), 2);
  EXPECT_EQ(scenes.changes, (std::vector<std::pair<int32_t, int32_t>>{{24, 1}}));
  EXPECT_EQ(BtlState().BtlPcInfo[0].route_index, 0) << "the local player's route starts again";
  // The flag outlives the reset of the interrupted battle: the versus pause
  // menu of the challenge is the single-play kind.
  BtlMode_ResetAll();
  EXPECT_EQ(Btl_GetReplayFlagWord(), 2);
  BtlState().BtlRoundFlow.round_state = 1;
  Frame(true);
  EXPECT_EQ(menu.kinds, std::vector<int32_t>{1});
  // Already in the character select: the scene is left alone.
  scenes.changes.clear();
  scenes.scene = 24;
  GameMode_StartVersusChallenge();
  EXPECT_TRUE(scenes.changes.empty());
}

// Skill training's way back to the character select hands each battle
// player its pick again; the other modes leave the battle's as they are.
TEST_F(BattleModeDecisionTest, SkillTrainingTakesThePicksBackOnItsWayToTheSelect) {
  for (int32_t mode : {5, 4, 1}) {
    menu = DecidingMenu{};
    scenes = SceneRecorder{};
    g_BtlSetting.SetMode(mode, 0);
    BtlMode_ExecuteMenuResult(kMenuResultCharaSelect);
    EXPECT_EQ(menu.picks, mode == 5 ? (std::vector<int32_t>{0, 1}) : std::vector<int32_t>{}) << mode;
    EXPECT_EQ(scenes.changes, (std::vector<std::pair<int32_t, int32_t>>{{24, 1}})) << mode;
  }
}

// A challenger out of the arcade-style training: the local player's
// character is entered in the select again; out of other single play not.
TEST_F(BattleModeDecisionTest, AChallengerMeetsTheTrainedCharacter) {
  for (int32_t side : {0, 1}) {
    menu = DecidingMenu{};
    g_BtlSetting.SetMode(0, kSinglePlayTrainingAC);
    g_BtlSetting.main_side = side;
    GameMode_StartVersusChallenge();
    EXPECT_EQ(menu.entered, std::vector<int32_t>{side});
  }
  g_BtlSetting.main_side = 0;
  menu = DecidingMenu{};
  g_BtlSetting.SetMode(0, kSinglePlayNormal);
  GameMode_StartVersusChallenge();
  EXPECT_TRUE(menu.entered.empty());
  scenes.scene = 24;
  g_BtlSetting.SetMode(0, kSinglePlayTrainingAC);
  GameMode_StartVersusChallenge();
  EXPECT_TRUE(menu.entered.empty()) << "already in the select: nothing is entered";
  Btl_SetReplayFlagWord(0);
}

// A spectator of an online versus match: watching live it keeps pace with
// the players and takes no pause; behind the match it sees it at half speed
// (no frame skipped during a replay seek) and its pause key opens the
// spectator's menu, of the watched match's kind.
TEST_F(BattleModeDecisionTest, ASpectatorBehindTheMatchWatchesAtHalfSpeed) {
  BtlState().BtlRoundFlow.round_state = 1;
  g_BtlSetting.SetMode(1, 0);
  BtlState().BtlSessionWords.online = 1;
  BtlState().BtlMatchWords.spectator = 1;
  auto pattern = [](int32_t frames) {
    std::string seen;
    for (int32_t i = 0; i < frames; ++i) {
      Frame(false);
      seen += BtlMode_IsFrameSkipped() != 0 ? 'x' : '.';
    }
    return seen;
  };
  EXPECT_EQ(pattern(6), "......") << "live";
  Frame(true);
  EXPECT_FALSE(Held()) << "a live spectator takes no pause";
  Btl_SetSpectatedMatchLive(0);
  BtlMode_ResetAll();
  EXPECT_EQ(pattern(7), "..x.x.x") << "behind the match";
  BtlState().BtlHoldWords.replay_seek = 1;
  BtlMode_ResetAll();
  EXPECT_EQ(pattern(4), "....") << "a replay seek runs at its own pace";
  BtlState().BtlHoldWords.replay_seek = 0;
  for (int32_t network_kind : {1, 2}) {
    BtlMode_ResetAll();
    menu = DecidingMenu{};
    BtlState().BtlSessionWords.network_kind = network_kind;
    Frame(false);
    Frame(true);
    EXPECT_TRUE(Held());
    EXPECT_EQ(menu.kinds, std::vector<int32_t>{network_kind == 2 ? 8 : 7});
    EXPECT_EQ(menu.menu_flags, std::vector<uint32_t>{0x100u});
  }
  BtlMode_ResetAll();
  Btl_SetSpectatedMatchLive(1);
  BtlState().BtlMatchWords = BtlMatchWords{};
}

// Training: a press during the dummy's playback pauses only with the pad's
// direction off the four straight ones, during its recording off the two
// sideways ones; without the dummy's log any direction pauses.
TEST_F(BattleModeDecisionTest, TheDummysLogKeepsItsDirectionsFromThePause) {
  struct Case {
    int32_t log;
    uint8_t dir;
    bool pauses;
  };
  const Case cases[] = {{kInputLogOff, 6, true},         {kInputLogPlaying, 2, false}, {kInputLogPlaying, 8, false},
                        {kInputLogPlaying, 4, false},    {kInputLogPlaying, 3, true},  {kInputLogPlaying, 5, true},
                        {kInputLogRecording, 4, false},  {kInputLogRecording, 6, false},
                        {kInputLogRecording, 2, true},   {kInputLogRecording, 5, true}};
  for (const Case& c : cases) {
    BattleModeTest::Clean();
    g_BtlSetting.SetMode(3, 0);
    BtlState().TrainingRec.slot_state[kInputLogDummy] = c.log;
    Frame(false, false, c.dir);
    Frame(true, false, c.dir);
    EXPECT_EQ(Held(), c.pauses) << "log " << c.log << " direction " << int{c.dir};
  }
  BtlState().TrainingRec.slot_state[kInputLogDummy] = kInputLogOff;
}

// Training while waiting for an online match: no pause while the wait takes
// the player to the match.
TEST_F(BattleModeDecisionTest, TheNetworkWaitTakesThePauseAwayFromTraining) {
  g_BtlSetting.SetMode(3, 0);
  menu.wait_forbids = true;
  Frame(false);
  Frame(true);
  EXPECT_FALSE(Held());
  menu.wait_forbids = false;
  Frame(false);
  Frame(true);
  EXPECT_TRUE(Held());
}

// The leave fade out of training sets the player's side timer back to the
// round's time setting.
TEST_F(BattleModeTest, TheLeaveFadeOutOfTrainingSetsTheSideTimerAgain) {
  struct Case {
    int32_t setting;
    int32_t frames_left;
    int32_t want_frames;
  };
  // A 600-second timer: 80 s setting with 1000 frames left gives 16 s;
  // no limit and no time left give nothing (the timer's least).
  for (const Case& c : {Case{1, 1000, 16 * 60}, Case{kRoundTimerNoLimit, -1, 0}, Case{1, 0, 0}}) {
    Clean();
    g_BtlSetting.SetMode(3, 0);
    SideTimer& timer = BtlState().BtlPcInfo[0].timer;
    SideTimer_Start(&timer, 600);
    RoundTimer_SetSetting(c.setting);
    RoundTimer_Get().framesLeft = c.frames_left;
    Btl_SetReplayFlagWord(-2);
    Btl_SetPauseRequest(1);
    for (int i = 0; i < kLeaveFadeFrames; ++i) Frame(false);
    EXPECT_EQ(Btl_GetEndRequest(), 254);
    EXPECT_EQ(timer.framesLeft, c.want_frames) << "setting " << c.setting;
  }
  Btl_SetEndRequest(0);
  RoundTimer_Init();
  BtlState().BtlPcInfo[0].timer = SideTimer{};
}

// The way back to the character select frees both plates' textures.
TEST_F(BattleModeDecisionTest, TheWayToTheSelectFreesThePlates) {
  NoticeRecorder rec;
  test_support::UseHost(&battle::BtlHosts::presenter, &rec);
  BtlMode_ExecuteMenuResult(kMenuResultCharaSelect);
  EXPECT_EQ(rec.freed_plates, (std::vector<int32_t>{0, 1}));
  rec.freed_plates.clear();
  BtlMode_ExecuteMenuResult(kMenuResultTitle);
  EXPECT_TRUE(rec.freed_plates.empty());
}

// Single play under the network menu keeps the credit in its matching state
// for a room, its states 14 and 21, and with a menu open outside 22 and 23.
TEST_F(BattleModeDecisionTest, TheNetworkMenusStatesKeepTheCredit) {
  struct Case {
    int32_t mode;
    bool exists;
    int32_t state;
    bool room, open;
    int32_t want;
  };
  const Case cases[] = {{0, true, 13, true, false, 1},  {0, true, 13, false, false, 0}, {0, true, 14, false, false, 1},
                        {0, true, 21, false, false, 1}, {0, true, 22, false, true, 0},  {0, true, 23, false, true, 0},
                        {0, true, 5, false, true, 1},   {0, true, 5, false, false, 0},  {0, false, 14, true, true, 0},
                        {1, true, 14, true, true, 0}};
  for (const Case& c : cases) {
    scenes.credit.clear();
    g_BtlSetting.SetMode(c.mode, 0);
    scenes.net = BtlNetMenuView{c.exists, c.state, c.room, c.open};
    GameMode_UpdateCreditFlag();
    EXPECT_EQ(scenes.credit, std::vector<int32_t>{c.want}) << c.state << " room " << c.room << " open " << c.open;
  }
}

}  // namespace

namespace {

// The local player's pad this frame: a direction and one pad button held
// (-1 none); the logical states take it after a frame without it.
void PadFrame(uint8_t dir, int32_t button) {
  PadRecord raw;
  raw.raw_dir = MakeDirWord(dir, 0, 0);
  if (button >= 0) raw.raw_buttons[button] = 1;
  MainPadInput().SetRawRecord(0, raw);
  MainPadInput().SetRawRecord(1, PadRecord{});
  MainPadInput().UpdateLogicalStates();
  Btl_SetFrameInput(battle_view::ReadBattlePads());
}

}  // namespace

// The training reset key: the pause button or the configured reset button,
// pushed with up or down held; nothing during a replay seek's second state
// or while a special battle state holds.
TEST_F(BattleModeTest, TheTrainingResetKeyNeedsUpOrDownWithItsButton) {
  constexpr int32_t kResetEntry = 9;
  CPadConfigSys& config = GetPadConfig(GetPlayerPad(0));
  const int32_t kept = config.Assignment(kResetEntry);
  config.SetAssignment(kResetEntry, kPadBack);
  // The settings reach the battle with the frame's input.
  Btl_SetFrameInput(battle_view::ReadBattlePads());
  ASSERT_EQ(Btl_GetTrainingResetButton(0), kPadBack);
  struct Case {
    uint8_t dir;
    int32_t button;
    uint8_t seek;
    int32_t finish;
    int32_t want;
  };
  const Case cases[] = {
      {2, kPadStart, 0, 0, 1},  {8, kPadStart, 0, 0, 1}, {2, kPadBack, 0, 0, 2},  {8, kPadBack, 0, 0, 2},
      {5, kPadStart, 0, 0, 0},  {6, kPadBack, 0, 0, 0},  {1, kPadStart, 0, 0, 0}, {2, -1, 0, 0, 0},
      {2, kPadFaceA, 0, 0, 0},  {2, kPadStart, 2, 0, 0}, {2, kPadStart, 1, 0, 1}, {8, kPadBack, 0, 201, 0},
  };
  for (const Case& c : cases) {
    Clean();
    BtlResult_Reset();
    g_BtlSetting.SetMode(3, 0);
    BtlState().BtlHoldWords.replay_seek = c.seek;
    BtlResult_Get().finish_state = c.finish;
    PadFrame(c.dir, -1);
    PadFrame(c.dir, c.button);
    EXPECT_EQ(Btl_CheckTrainingResetKey(), c.want)
        << "direction " << int{c.dir} << " button " << c.button << " seek " << int{c.seek};
    // Held on, the button is no longer pushed.
    PadFrame(c.dir, c.button);
    EXPECT_EQ(Btl_CheckTrainingResetKey(), 0);
  }
  BtlResult_Reset();
  config.SetAssignment(kResetEntry, kept);
}

// The pause menu offers the replay's next round only in a playback with a
// round after the one on screen (flag 0x40 takes it away otherwise).
TEST_F(BattleModeDecisionTest, TheMenuOffersTheNextReplayRoundOnlyWhenThereIsOne) {
  struct Case {
    int32_t replay_mode;
    int32_t rounds;
    int32_t current;
    bool offered;
  };
  const Case cases[] = {{0, 0, 0, false}, {0, 3, 0, false}, {kReplayModePlayback, 3, 0, true},
                        {kReplayModePlayback, 3, 1, true}, {kReplayModePlayback, 3, 2, false},
                        {kReplayModePlayback, 1, 0, false}, {kReplayModePlayback, 0, 0, false}};
  const ReplayInputData kept = BtlState().ReplayInput;
  for (const Case& c : cases) {
    BattleModeTest::Clean();
    menu.open = false;
    menu.menu_flags.clear();
    g_BtlSetting.SetMode(1, 0);
    BtlState().BtlSessionWords.replay_mode = c.replay_mode;
    BtlState().ReplayInput.rounds.assign(static_cast<size_t>(c.rounds), ReplayRound{});
    BtlState().ReplayInput.current_round = c.current;
    Frame(false);
    Frame(true);
    ASSERT_EQ(menu.menu_flags.size(), 1u) << "replay mode " << c.replay_mode;
    EXPECT_EQ((menu.menu_flags[0] & 0x40u) == 0, c.offered)
        << "replay mode " << c.replay_mode << " rounds " << c.rounds << " current " << c.current;
  }
  BtlState().ReplayInput = kept;
  BtlState().BtlSessionWords = BtlSessionWords{};
}
