// The battle process: creation on the scene's first frame, the order of a
// step, what a pause, a global stop, fast-forward and the skip-draw latch
// change, the online peer-wait time-outs, the demo time-out and the state
// parts of the process.
#include "battle/headless_hosts.h"
#include "battle/battle_proc.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/records/battle_flags.h"
#include "battle/battle_mode.h"
#include "battle/input/chara_input.h"
#include "battle/cutin_blackout.h"
#include "battle/battle_result.h"
#include "battle/battle_round.h"
#include "battle/battle_setup.h"
#include "battle/battle_slots.h"
#include "battle/battle_state_image.h"
#include "battle/battle_fades.h"
#include "battle/replay_seek.h"
#include "battle/view.h"
#include "battle_fixture.h"
#include "battle/battle_state.h"
#include "support/use_host.h"

using namespace core;
using namespace battle;

namespace {

using battle_test::BattleFixture;
using battle_test::g_printed;

const char* const kScript = R"(
TEST_MoveTable <- {
  Mv_Neutral = {
    function Init() { log.append("Init"); }
    function Update() { log.append("Update"); }
    function FrameUpdate() { log.append("FrameUpdate"); }
  }
  Mv_Broken = {
    function Update() { log.append("Broken.Update"); local x = null; x.crash <- 1; }
  }
}
)";

// Records what a step asks of the presentation.
class ProbePresenter : public HeadlessPresenter {
 public:
  void DiscardFrameDrawing() override { calls.push_back("Discard"); }
  void DrawScreenFlash(int32_t alpha, uint32_t color) override {
    calls.push_back("Flash " + std::to_string(alpha) + " " + std::to_string(color));
  }
  void DrawRoundInfo(const BattleView&) override { calls.push_back("RoundInfo"); }
  void DrawObject(const BattleView&, CHARA_DATA* object, bool update, bool draw) override {
    calls.push_back(std::string("Object ") + std::to_string(object->player_no) + (update ? " U" : "") +
                    (draw ? " D" : ""));
  }
  void DrawPanels(const BattleView&, bool, bool full) override { calls.push_back(full ? "Panels" : "Panels (latched)"); }
  void UpdateReplayHud(const BattleView&) override { calls.push_back("ReplayHud"); }
  void DrawReplayHud(const BattleView&) override { calls.push_back("ReplayHud Draw"); }
  void DrawTrainingRecorderInfo(const BattleView&) override { calls.push_back("Recorder"); }
  void StopSoundEffects() override { calls.push_back("StopSe"); }
  void DrawStage(const BattleView&, bool) override { calls.push_back("Stage"); }
  void StopSounds(bool bgm) override { calls.push_back(bgm ? "StopSounds BGM" : "StopSounds"); }
  void ReleaseBattleResources() override { calls.push_back("Release"); }
  void FollowSoundFades(const BtlSoundFades& fades) override { followed.push_back(fades); }
  int Count(const std::string& name) const { return static_cast<int>(std::count(calls.begin(), calls.end(), name)); }
  std::vector<std::string> calls;
  std::vector<BtlSoundFades> followed;
};

class BattleProcTest : public BattleFixture {
 protected:
  const char* Script() const override { return kScript; }
  void SetUp() override {
    BattleFixture::SetUp();
    test_support::UseHost(&battle::BtlHosts::presenter, &presenter_);
    BtlProc_SetTrace(&trace_);
  }
  // The scene has just been entered: the first run creates the battle.
  void Enter() {
    SceneEntryCode = 1;
    BtlProc_Run(1, 1, 1);
    trace_.clear();
    presenter_.calls.clear();
    TakeLog();
  }
  ProbePresenter presenter_;
  std::vector<std::string> trace_;
};

TEST_F(BattleProcTest, TheFirstRunCreatesTheBattleAndEntersTheFighters) {
  SceneEntryCode = 1;
  EXPECT_EQ(BtlProc_Run(1, 1, 1), 0);
  EXPECT_EQ(SceneEntryCode, 0);
  EXPECT_EQ(BtlState().BtlProc.created, 1);
  EXPECT_EQ(BtlState().BtlRoundFlow.round_state, 1);
  EXPECT_EQ(fighter_->move.name, "Mv_Neutral") << "no entrance function: neutral";
  EXPECT_EQ(trace_.front(), "BtlProc_Create");
  // Init at creation, six start-up frames of the characters alone, then
  // the step's own Update and FrameUpdate; the start-up frames count no
  // step.
  std::vector<std::string> phases = {"Init"};
  for (int32_t i = 0; i < kBtlStartFrames + 1; ++i) {
    phases.push_back("Update");
    phases.push_back("FrameUpdate");
  }
  EXPECT_EQ(TakeLog(), phases);
  EXPECT_EQ(std::count(trace_.begin(), trace_.end(), "StartFrame"), kBtlStartFrames);
  EXPECT_EQ(BtlProc_UnheldSteps(), 1u);
  EXPECT_EQ(BtlState().BattleInput.startup_frames, 0);
  const std::vector<std::string>& log = BtlProc_LogLines();
  ASSERT_GE(log.size(), 3u);
  EXPECT_NE(log[0].find("BattleProc Create"), std::string::npos);
  EXPECT_EQ(log[0].front(), '[');
  EXPECT_NE(log[1].find("InitRound"), std::string::npos);
  // A draw-only run never creates.
  SceneEntryCode = 1;
  trace_.clear();
  BtlProc_Run(0, 1, 0);
  EXPECT_EQ(SceneEntryCode, 1);
  EXPECT_TRUE(std::find(trace_.begin(), trace_.end(), "BtlProc_Create") == trace_.end());
}

TEST_F(BattleProcTest, AFrameFollowsTheFixedOrder) {
  Enter();
  Btl_SetRoundCallState(kMoveModeEnable);  // the round call is over
  BtlState().BtlRoundFlow.flash_alpha = 128;
  BtlState().BtlRoundFlow.flash_color = 0xAB112233u;
  BtlProc_Run(1, 1, 1);
  const std::vector<std::string> want = {
      "BtlMode_Step",
      "BtlMode_PostStep",
      "Btl_RefreshPlayerFrameData",
      "Btl_RunPlayerHitInterrupts(3)",
      "PlEffect_RunHitPasses",
      "Btl_ApplyAllHits",
      "Btl_RunHitInterrupts(0)",
      "PlEffect_RunHitInterrupts(0)",
      "CountSteps",
      "SlowMotionList_Step",
      "BtlRound_Update",
      "Btl_UpdateCharas",
      "BtlIntro_Step",
      "Btl_RunBodyBoxPass",
      "Btl_MakeSpPrioList",
      "Chara_RunHitInterrupt(1)",
      "CheckAttackCatch",
      "CheckSousai",
      "Chara_CheckStrikeHits",
      "Chara_CheckCatchHits",
      "DrawScreenFlash",
      "DrawRoundInfo",
      "DrawNetDelayNotice",
      "Btl_RunPlayerStdCalls",
      "PlEffect_RunStdCalls",
      "Btl_UpdateCameraPoints",
      "BtlCutIn_Update",
      "SetupStageMatrices",
      "ObjectPass",
      "UpdateTutorialLesson",
      "Btl_UpdateComboStateAndHitDisp",
      "BtlProc_FeedCockpit",
      "UpdateCockpit",
      "GrvGauge_BattleStep",
      "ReplayHud_Update",
      "ReplayHud_Draw",
      "DrawPanels",
      "DrawStage",
      "DrawWaitOverlays",
      "DemoBattle_Update",
      "RoomInputDisplay",
      "RoomNotices",
      "SessionCheck",
      "NetworkUpkeep",
  };
  EXPECT_EQ(trace_, want);
  EXPECT_EQ(presenter_.calls,
            (std::vector<std::string>{"Flash 128 1122867", "RoundInfo", "Object 0 U D", "ReplayHud",
                                      "ReplayHud Draw", "Panels", "Stage"}));
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Update", "FrameUpdate"}));
  // The creation's step ran while the round call held the fighters: it is
  // unheld, but neither free nor live, and no battle time.
  EXPECT_EQ(BtlProc_UnheldSteps(), 2u);
  EXPECT_EQ(BtlProc_FreeSteps(), 1u);
  EXPECT_EQ(BtlProc_LiveSteps(), 1u);
  EXPECT_TRUE(BtlProc_CountedThisStep());
  EXPECT_EQ(BtlState().BtlSideBlock[0].battle_time, 1u) << "single play counts the local side";
}

TEST_F(BattleProcTest, APausedBattleDrawsButNeitherCountsNorUpdates) {
  Enter();
  // Paused as the dispatcher pauses: through the request the mode flow adopts.
  g_BtlSceneWords.pause_state_request = 1;
  Btl_UpdatePauseState();
  ASSERT_EQ(Btl_GetHoldKind(), 100);
  const uint32_t unheld = BtlProc_UnheldSteps(), free = BtlProc_FreeSteps(), live = BtlProc_LiveSteps();
  const uint32_t time = BtlState().BtlSideBlock[0].battle_time;
  for (int i = 0; i < 3; ++i) BtlProc_Run(1, 1, 1);
  EXPECT_EQ(BtlProc_UnheldSteps(), unheld);
  EXPECT_EQ(BtlProc_FreeSteps(), free);
  EXPECT_EQ(BtlProc_LiveSteps(), live);
  EXPECT_EQ(BtlState().BtlSideBlock[0].battle_time, time);
  EXPECT_TRUE(TakeLog().empty()) << "no character update";
  for (const char* skipped : {"Btl_RunPlayerHitInterrupts(3)", "PlEffect_RunHitPasses", "Btl_ApplyAllHits",
                              "CountSteps", "Btl_UpdateCharas", "Btl_RunBodyBoxPass"}) {
    EXPECT_TRUE(std::find(trace_.begin(), trace_.end(), skipped) == trace_.end()) << skipped;
  }
  EXPECT_EQ(presenter_.Count("Object 0 U D"), 3) << "drawing still runs";
  EXPECT_EQ(presenter_.Count("RoundInfo"), 3);
  EXPECT_EQ(presenter_.Count("Stage"), 3);
  // Unpaused, the battle goes on.
  g_BtlSceneWords.pause_state_request = 0;
  BtlProc_Run(1, 1, 1);
  EXPECT_EQ(BtlProc_UnheldSteps(), unheld + 1);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Update", "FrameUpdate"}));
}

// The battle keeps its scripts' fades and steps them with its own frames (a
// paused battle's fade waits with it); the sounds take each step's fades as
// the frame found them, before the frame's own step of them.
TEST_F(BattleProcTest, TheBattlesFadesStepWithItsFramesAndTheSoundsFollowThem) {
  Enter();
  BtlState().sound_fades.Start(kBtlFadeMusic, 0, 4);
  BtlState().sound_fades.Start(kBtlFadeVoices, 50, 0);
  presenter_.followed.clear();
  auto music = [] { return BtlState().sound_fades.music; };
  BtlProc_Run(1, 1, 1);
  ASSERT_EQ(presenter_.followed.size(), 1u);
  EXPECT_EQ(presenter_.followed[0].music.frames_left, 4);
  EXPECT_EQ(presenter_.followed[0].effects[1].target, 50);
  EXPECT_EQ(music().frames_left, 3);
  BtlProc_Run(1, 1, 1);
  EXPECT_EQ(music().current, 75);
  EXPECT_EQ(BtlState().sound_fades.effects[1].current, 50) << "a fade of no frames lands at once";
  EXPECT_EQ(BtlState().sound_fades.effects[0], core::PercentFade{}) << "the effects are not the voices";

  g_BtlSceneWords.pause_state_request = 1;
  Btl_UpdatePauseState();
  ASSERT_EQ(Btl_GetHoldKind(), 100);
  for (int i = 0; i < 3; ++i) BtlProc_Run(1, 1, 1);
  EXPECT_EQ(music().current, 75);
  EXPECT_EQ(music().frames_left, 2);
  EXPECT_EQ(presenter_.followed.back(), BtlState().sound_fades) << "the held frames' sounds follow too";
  g_BtlSceneWords.pause_state_request = 0;
  BtlProc_Run(1, 1, 1);
  EXPECT_EQ(music().current, 50);
  EXPECT_EQ(presenter_.followed.size(), 6u);
}

TEST_F(BattleProcTest, AGlobalStopKeepsTheCharacterUpdateButSkipsTheBoxPasses) {
  Enter();
  Btl_SetStopTimeAll(&BtlState().StopTimeList, 10);
  BtlProc_Run(1, 1, 1);  // the new entry settles in this step's character update
  trace_.clear();
  BtlProc_Run(1, 1, 1);
  EXPECT_TRUE(std::find(trace_.begin(), trace_.end(), "Btl_UpdateCharas") != trace_.end());
  for (const char* skipped : {"Btl_RunPlayerHitInterrupts(3)", "Btl_ApplyAllHits", "Btl_RunBodyBoxPass",
                              "Btl_MakeSpPrioList", "CheckAttackCatch", "Chara_CheckStrikeHits"}) {
    EXPECT_TRUE(std::find(trace_.begin(), trace_.end(), skipped) == trace_.end()) << skipped;
  }
  EXPECT_TRUE(std::find(trace_.begin(), trace_.end(), "PlEffect_RunHitPasses") != trace_.end())
      << "stop level 1 still runs the effect passes";
}

TEST_F(BattleProcTest, RunsWithoutUpdateOrDrawChangeNoCounter) {
  Enter();
  const uint32_t unheld = BtlProc_UnheldSteps();
  BtlProc_Run(0, 0, 1);
  BtlProc_Run(0, 0, 0);
  EXPECT_EQ(BtlProc_UnheldSteps(), unheld);
  EXPECT_EQ(trace_, (std::vector<std::string>{"SessionCheck"}));
  EXPECT_TRUE(presenter_.calls.empty());
  EXPECT_TRUE(TakeLog().empty());
}

// Clears the fast-forward flag after a number of repeats, as the replay code
// does once its seek target is reached.
class FastForwardPresenter : public ProbePresenter {
 public:
  void DiscardFrameDrawing() override {
    ProbePresenter::DiscardFrameDrawing();
    if (++repeats == stop_after) BtlState().BtlProc.fast_forward = 0;
  }
  int repeats = 0;
  int stop_after = 0;
};

TEST_F(BattleProcTest, FastForwardRunsSeveralStepsInOneRunAndDrawsOnlyTheFirst) {
  Enter();
  FastForwardPresenter ff;
  ff.stop_after = 4;
  test_support::UseHost(&battle::BtlHosts::presenter, &ff);
  BtlState().BtlProc.fast_forward = 1;
  EXPECT_TRUE(BtlProc_IsFastForwarding());
  const uint32_t before = BtlProc_UnheldSteps();
  BtlProc_Run(1, 1, 1);
  EXPECT_EQ(BtlProc_UnheldSteps(), before + 5) << "one step and four repeats";
  EXPECT_EQ(ff.Count("Discard"), 4);
  // The first step draws under the latch as it was; every repeat starts from
  // empty lists with the latch set, so the objects and the stage are not
  // queued again.
  EXPECT_EQ(ff.Count("Object 0 U D"), 1);
  EXPECT_EQ(ff.Count("Stage"), 1);
  EXPECT_EQ(ff.Count("Panels (latched)"), 4);
  EXPECT_EQ(Btl_GetSkipDraw(), 0) << "the latch is restored after the run";
  EXPECT_EQ(TakeLog().size(), 10u);
  // The next frame is a normal one.
  ff.calls.clear();
  BtlProc_Run(1, 1, 1);
  EXPECT_EQ(BtlProc_UnheldSteps(), before + 6);
  EXPECT_EQ(ff.Count("Discard"), 0);
  EXPECT_EQ(ff.Count("Object 0 U D"), 1);
}

TEST_F(BattleProcTest, FastForwardStopsWhileHeldOrWithoutUpdate) {
  Enter();
  BtlState().BtlProc.fast_forward = 1;
  BtlProc_Run(0, 1, 0);
  EXPECT_EQ(presenter_.Count("Discard"), 0);
  BtlState().BtlHoldWords.tutorial_hold = 1;
  EXPECT_FALSE(BtlProc_IsFastForwarding());
  BtlProc_Run(1, 1, 1);
  EXPECT_EQ(presenter_.Count("Discard"), 0);
  BtlProc_StopSounds(0);
  EXPECT_EQ(BtlState().BtlProc.fast_forward, 0);
}

TEST_F(BattleProcTest, AFailingMoveIsReportedOnceAndTheBattleGoesOn) {
  Enter();
  fighter_->move.name = "Mv_Broken";
  const uint32_t before = BtlProc_UnheldSteps();
  for (int i = 0; i < 5; ++i) BtlProc_Run(1, 1, 1);
  EXPECT_EQ(BtlProc_UnheldSteps(), before + 5);
  EXPECT_EQ(fighter_->move.name, "Mv_Broken");
  EXPECT_EQ(TakeLog().size(), 5u);
  const size_t first = g_printed.find("Mv_Broken.Update");
  ASSERT_NE(first, std::string::npos) << g_printed;
  EXPECT_EQ(g_printed.find("Mv_Broken.Update", first + 1), std::string::npos) << g_printed;
  EXPECT_EQ(presenter_.Count("Object 0 U D"), 5);
}

// Records what a step asks of the online flows; its overlay rule asks for
// the network hold while `hold` is set.
class ProbeOnlineHost : public NoOnline {
 public:
  bool NetHoldRequested(const BattleView&) override {
    calls.push_back("Overlay");
    return hold;
  }
  void PrepareBattle() override { calls.push_back("Prepare"); }
  void ClearPingTable() override { calls.push_back("ClearPing"); }
  void DrawPingStatus(const BattleView& view) override {
    calls.push_back("Ping");
    ping_delay = view.InputDelay();
  }
  void DrawDelayNotice(const BattleView& view) override {
    calls.push_back("DelayNotice");
    notice_delay = view.InputDelay();
  }
  void DrawWaitOverlays() override { calls.push_back("WaitOverlays"); }
  void RoomInputDisplay(bool update, bool draw) override {
    calls.push_back(std::string("RoomInput") + (update ? " U" : "") + (draw ? " D" : ""));
  }
  void RoomNotices() override { calls.push_back("RoomNotices"); }
  void NetworkUpkeep() override { calls.push_back("Upkeep"); }
  void LeaveNetworkSession(int32_t reason) override { calls.push_back("Leave " + std::to_string(reason)); }
  std::vector<std::string> calls;
  bool hold = false;
  // The frame delay each drawing was handed with the battle's view.
  int32_t ping_delay = -1;
  int32_t notice_delay = -1;
};

TEST_F(BattleProcTest, TheOnlineFlowsAreAskedAtTheirPointsAndTheirHoldHoldsTheBattle) {
  ProbeOnlineHost host;
  test_support::UseHost(&battle::BtlHosts::online, &host);
  Enter();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"Overlay", "Overlay", "Prepare", "ClearPing", "DelayNotice",
                                                  "WaitOverlays", "RoomInput U D", "RoomNotices", "Upkeep"}));
  host.calls.clear();
  BtlProc_Run(1, 0, 0);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"RoomInput U"})) << "an update-only step draws no overlay";
  host.calls.clear();
  BtlProc_Run(0, 1, 0);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"Overlay", "Overlay", "DelayNotice", "WaitOverlays", "RoomInput D",
                                                  "RoomNotices", "Upkeep"}));
  // A room window opens: the drawing step adopts the request at once and the
  // step is held (hold value 10): no counter moves, drawing goes on.
  host.hold = true;
  const uint32_t unheld = BtlProc_UnheldSteps();
  BtlProc_Run(1, 1, 1);
  EXPECT_EQ(Btl_GetHoldKind(), 10);
  EXPECT_EQ(BtlProc_UnheldSteps(), unheld);
  EXPECT_EQ(presenter_.Count("Stage"), 2);
  host.hold = false;
  BtlProc_Run(1, 1, 1);
  EXPECT_EQ(Btl_GetHoldKind(), 0);
  EXPECT_EQ(BtlProc_UnheldSteps(), unheld + 1);
  test_support::UseHost(&battle::BtlHosts::online, nullptr);
}

TEST_F(BattleProcTest, PeerWaitTimeOuts) {
  struct Case {
    int32_t kind, seat;
    bool seen_first;
    uint32_t fires_at;  // 0: never
    int32_t reason;
    int32_t battle_frame = 1;  // the frames the session has stepped
  } cases[] = {
      {1, 0, false, 360, 11}, {1, 5, true, 360, 11},  {2, -1, false, 600, 16}, {2, 0, false, 600, 16},
      {2, 0, true, 960, 16},  {2, 1, false, 960, 16}, {2, 2, false, 0, 0},
      // A watcher whose player 1 has begun no frame yet: player 1 may still
      // wait for player 2, and the watcher with it.
      {2, -1, false, 0, 0, 0}, {1, 0, false, 360, 11, 0}, {2, 0, false, 600, 16, 0},
  };
  ProbeOnlineHost host;
  test_support::UseHost(&battle::BtlHosts::online, &host);
  for (const Case& c : cases) {
    battle_test::ResetBattleWords();
    host.calls.clear();
    BtlState().BtlSessionWords.online = 1;
    BtlState().BtlSessionWords.network_kind = c.kind;
    BtlState().BtlProc.room_seat = c.seat;
    BtlState().glue.battle_frame = c.battle_frame;
    if (c.seen_first) {
      EXPECT_FALSE(BtlProc_CountPeerWait(0));
    }
    uint32_t fired = 0;
    for (uint32_t frame = 1; frame <= 2000 && fired == 0; ++frame) {
      if (BtlProc_CountPeerWait(kSyncPeerMissing)) fired = frame;
    }
    EXPECT_EQ(fired, c.fires_at) << c.kind << "/" << c.seat << (c.seen_first ? " seen" : "") << " frame "
                                 << c.battle_frame;
    EXPECT_EQ(BtlState().BtlProc.leave_reason, c.reason) << c.kind << "/" << c.seat;
    EXPECT_LE(BtlState().BtlProc.peer_wait, kPeerWaitCap);
    // The session is left once, with the reason.
    const std::vector<std::string> left = c.reason != 0 ? std::vector<std::string>{"Leave " + std::to_string(c.reason)}
                                                        : std::vector<std::string>{};
    EXPECT_EQ(host.calls, left) << c.kind << "/" << c.seat;
  }
  BtlState().glue.battle_frame = -1;
  test_support::UseHost(&battle::BtlHosts::online, nullptr);
  // Input arriving resets the count.
  battle_test::ResetBattleWords();
  BtlState().BtlSessionWords.online = 1;
  BtlState().BtlSessionWords.network_kind = 1;
  for (int i = 0; i < 359; ++i) BtlProc_CountPeerWait(kSyncPeerMissing);
  BtlProc_CountPeerWait(0);
  EXPECT_EQ(BtlState().BtlProc.peer_wait, 0u);
  EXPECT_FALSE(BtlProc_CountPeerWait(kSyncPeerMissing));
  // Offline nothing counts.
  battle_test::ResetBattleWords();
  EXPECT_FALSE(BtlProc_CountPeerWait(kSyncPeerMissing));
  EXPECT_EQ(BtlState().BtlProc.peer_wait, 0u);
}

// A match left because its peer's input stayed away does not reach into
// the next match: that one's creation starts the wait afresh, so neither is
// it held by the overlay rule from its start nor does its own lost peer go
// uncounted.
TEST_F(BattleProcTest, TheNextMatchWaitsForItsPeerAfresh) {
  BtlState().BtlSessionWords.online = 1;
  BtlState().BtlSessionWords.network_kind = 1;
  for (int32_t frame = 0; frame < 400; ++frame) BtlProc_CountPeerWait(kSyncPeerMissing);
  ASSERT_EQ(BtlState().BtlProc.leave_reason, 11);
  ASSERT_EQ(BattleView(BtlState()).LeaveReason(), 11);
  BtlProc_CountPeerWait(0);
  ASSERT_EQ(BtlState().BtlProc.input_seen, 1);
  for (int32_t frame = 0; frame < 5; ++frame) BtlProc_CountPeerWait(kSyncPeerMissing);
  // The next match (made here offline: its creation is the same).
  BtlState().BtlSessionWords = BtlSessionWords{};
  Enter();
  EXPECT_EQ(BattleView(BtlState()).LeaveReason(), 0);
  EXPECT_EQ(BtlState().BtlProc.peer_wait, 0u);
  EXPECT_EQ(BtlState().BtlProc.input_seen, 0);
}

TEST_F(BattleProcTest, ADemoBattleTimesOutAfter3601Steps) {
  g_BtlSetting.demo_battle = 1;
  Enter();  // one step
  // The creation's step ran in the round call, which counts no free step;
  // here the call is over at once.
  Btl_SetRoundCallState(kMoveModeEnable);
  for (uint32_t step = 1; step <= 3601; ++step) BtlProc_Run(1, 1, 1);
  EXPECT_EQ(BtlProc_FreeSteps(), 3601u);
  EXPECT_EQ(BtlState().BtlProc.demo_end, 0) << "checked before each run's step";
  BtlProc_Run(1, 1, 1);
  EXPECT_EQ(BtlState().BtlProc.demo_end, 1);
  ASSERT_FALSE(BtlProc_LogLines().empty());
  EXPECT_NE(BtlProc_LogLines().back().find("DemoBattle TimeOut"), std::string::npos);
  // The battle left for the title: the next demonstration's first frame
  // checks its time before its set-up runs, and must find none of this
  // one's steps.
  Btl_Reset(1, 0);
  Enter();
  EXPECT_EQ(BtlState().BtlProc.demo_end, 0) << "the last demonstration's time-out carried over";
}

TEST_F(BattleProcTest, TheSceneRunsOneStepPerFrameAndClearsTheLatch) {
  test_support::UseHost(&battle::BtlHosts::scene, &battle_test::g_scene_one_host);
  SceneEntryCode = 1;
  Btl_SetSkipDraw(1);
  EXPECT_EQ(BattleScene_Update(BtlFrameInput{}), 1);
  EXPECT_EQ(BtlState().BtlProc.created, 1);
  EXPECT_EQ(presenter_.Count("Object 0 U D"), 1) << "the latch is cleared at the start of the frame";
  EXPECT_EQ(BattleScene_Update(BtlFrameInput{}), 1);
  EXPECT_EQ(BtlProc_UnheldSteps(), 2u);
}

// A fast seek through a versus replay shows one frame in four: the others
// step with the latch set, so no object or stage is queued for them.
TEST_F(BattleProcTest, AReplaysFastSeekDrawsEveryFourthFrame) {
  Enter();
  const CBtlSetting mode = g_BtlSetting;
  g_BtlSetting.game_mode = 2;
  BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
  BtlState().BtlReplaySeek = BtlReplaySeekWords{};
  BtlState().BtlReplaySeek.seek_fast = 1;
  struct Case {
    const char* name;
    int32_t frame;
    uint8_t pause;
    int32_t pending;
    int32_t kind;
    int32_t game_mode;
    bool drawn;
  } cases[] = {
      {"frame 8", 8, 0, 0, 0, 2, true},        {"frame 9", 9, 0, 0, 0, 2, false},
      {"frame 11", 11, 0, 0, 0, 1, false},     {"paused seek", 9, 1, 0, 0, 2, true},
      {"seek pending", 9, 0, 1, 0, 2, true},   {"other playback", 9, 0, 0, 1, 2, true},
      {"not versus", 9, 0, 0, 0, 3, true},
  };
  for (const Case& c : cases) {
    g_BtlSetting.game_mode = c.game_mode;
    BtlState().BtlReplaySeek.frame = c.frame;
    BtlState().BtlReplaySeek.seek_pause = c.pause;
    BtlState().BtlReplaySeek.pending_seeks = c.pending;
    BtlState().BtlReplaySeek.playback_kind = c.kind;
    presenter_.calls.clear();
    const uint32_t unheld = BtlProc_UnheldSteps();
    EXPECT_EQ(BattleScene_Update(BtlFrameInput{}), 1) << c.name;
    EXPECT_EQ(presenter_.Count("Object 0 U D"), c.drawn ? 1 : 0) << c.name;
    EXPECT_EQ(presenter_.Count("Stage"), c.drawn ? 1 : 0) << c.name;
    EXPECT_EQ(BtlProc_UnheldSteps(), unheld + 1) << c.name << ": the battle steps either way";
  }
  g_BtlSetting = mode;
  BtlState().BtlSessionWords.replay_mode = 0;
  BtlState().BtlReplaySeek = BtlReplaySeekWords{};
}

TEST_F(BattleProcTest, ResetEndsTheBattleAndItsRequests) {
  Enter();
  BtlState().BtlProc.fast_forward = 1;
  g_BtlSceneWords.pause_state_request = 1;
  BtlState().BtlHoldWords.pause_state = 1;
  battle::SetSlowDownCountdown(5);
  battle::SetFrameFastForward(2);
  SlowMotionEntry slow;
  slow.frames = 10;
  slow.rate = 5000;
  SlowMotionList_Apply(slow, kSlowMotionKeepAll);
  PL_EFFECT* effect = MakeEffect(9);
  UpdateList_AddChara(effect, false);
  BtlState().BtlHoldWords.replay_seek = 1;
  BtlState().BtlReplaySeek.seek_fast = 1;
  Btl_Reset(1, 1);
  EXPECT_EQ(presenter_.Count("Release"), 1);
  EXPECT_EQ(BtlState().BtlHoldWords.replay_seek, 0);
  EXPECT_EQ(BtlState().BtlReplaySeek.seek_fast, 0);
  EXPECT_EQ(BtlState().BtlRoundFlow.round_state, 0);
  EXPECT_EQ(BtlState().BtlProc.fast_forward, 0);
  EXPECT_EQ(BtlState().BtlHoldWords.pause_state, 0);
  EXPECT_EQ(Btl_GetHoldKind(), 0);
  EXPECT_EQ(battle::SlowDownCountdown(), 0);
  EXPECT_EQ(battle::FrameFastForward(), 0);
  EXPECT_EQ(effect->exist, 0);
  EXPECT_TRUE(BtlState().SlowMotionList.entries.empty() || BtlState().SlowMotionList.entries[0].frames <= 0);
  // Without release the battle's resources stay.
  presenter_.calls.clear();
  Btl_Reset(0, 0);
  EXPECT_EQ(presenter_.Count("Release"), 0);
  // The release stops the sounds, the BGM in mode 1.
  BtlProc_Release(1);
  EXPECT_EQ(presenter_.Count("StopSounds BGM"), 1);
}

// The cut-in blackout's resources (its fade slots) go with a released
// battle; a reset without release keeps them.
TEST_F(BattleProcTest, ReleasedBattleReleasesTheCutInResources) {
  struct Case {
    int32_t release;
    int32_t built;
  };
  for (const Case c : {Case{0, 1}, Case{1, 0}}) {
    Enter();
    BtlCutIn_Setup();
    Btl_Reset(c.release, c.release);
    EXPECT_EQ(BtlState().BtlCutIn.resources_built, c.built) << c.release;
    EXPECT_EQ(BtlState().BtlCutIn.fades_exist, c.built != 0) << c.release;
    EXPECT_EQ(BtlState().BtlCutIn.render_flag, 1) << c.release;  // the blackout is reset either way
  }
}

// A session that breaks while a player has the pause menu open releases the
// battle, and the menu goes with it: no menu is left over a battle that is
// gone.
TEST_F(BattleProcTest, ABrokenSessionReleasesTheBattleAndItsPauseMenu) {
  class OpenMenu : public NoPauseMenu {
   public:
    bool PauseMenuOpen() override { return open; }
    void ClosePauseMenu() override { open = false; }
    bool open = true;
  } menu;
  class BrokenSession : public HeadlessSceneHost {
   public:
    bool BrokenSessionCheck() override { return true; }
  } broken;
  Enter();
  test_support::UseHost(&battle::BtlHosts::pause_menu, &menu);
  test_support::UseHost(&battle::BtlHosts::scene, &broken);
  BtlProc_Run(0, 0, 1);
  test_support::UseHost(&battle::BtlHosts::pause_menu, nullptr);
  test_support::UseHost(&battle::BtlHosts::scene, nullptr);
  EXPECT_FALSE(menu.open);
  EXPECT_EQ(presenter_.Count("Release"), 1);
  EXPECT_EQ(BtlState().BtlRoundFlow.round_state, 0);
}

// Awards still waiting out their delay when the battle is left (the match
// ends, the menu leaves, the session breaks) are given then: every way out
// of the battle gives out what its queue holds.
TEST_F(BattleProcTest, LeavingTheBattleGivesWhatItHeldBack) {
  class HoldingKeeper : public BtlActivityCounters {
   public:
    bool Deferred() override { return true; }
    void BattleStarts() override {}
    void Apply(const BtlAwardChange& change) override { given.push_back(change.achievement_id); }
    std::vector<int32_t> given;
  } keeper;
  Btl_SetActivityCounters(&keeper);
  Enter();
  Btl_ReportAward(BtlAwardChange{BtlAwardChange::kUnlock, 7, 0, 0, 0});
  Btl_Reset(1, 1);
  EXPECT_EQ(keeper.given, std::vector<int32_t>{7}) << "the dispatcher's reset when scene 1 is left";
  Enter();
  Btl_ReportAward(BtlAwardChange{BtlAwardChange::kUnlock, 8, 0, 0, 0});
  BtlProc_Release(1);
  EXPECT_EQ(keeper.given, (std::vector<int32_t>{7, 8})) << "a released battle";
  Btl_SetActivityCounters(nullptr);
}

// Players who leave a decided versus match before the round flow recorded
// it (the menu, a closed window) still find it in their records, once.
TEST_F(BattleProcTest, ResetRecordsADecidedMatchNotRecordedYet) {
  const CBtlSetting mode = g_BtlSetting;
  g_BtlSetting.game_mode = 1;
  BtlResultRecord& r = BtlResult_Get();
  r.finish_state = 1;
  r.result_flag = 1;
  r.winner = 1;
  BtlRound_SetDisplayPhase(1);
  const int32_t won = BtlState().BtlPcInfo[1].vs_won, played = BtlState().BtlPcInfo[0].vs_played;
  BtlMatch_ClearHandOver();
  Btl_Reset(1, 1);
  Btl_Reset(0, 0);
  // The records take it after the step, once.
  EXPECT_TRUE(BtlMatch_TakeHandOver(nullptr));
  EXPECT_FALSE(BtlMatch_TakeHandOver(nullptr));
  EXPECT_EQ(BtlState().BtlPcInfo[1].vs_won, won + 1);
  EXPECT_EQ(BtlState().BtlPcInfo[0].vs_played, played + 1);
  EXPECT_EQ(BtlRound_GetDisplayPhase(), 2);
  BtlRound_SetDisplayPhase(0);
  r = BtlResultRecord{};
  g_BtlSetting = mode;
}

// Each mode draws its own panels before the hit displays and the cockpit:
// training its recorder, every other mode the replay player's HUD, whose
// drawing a latched frame leaves out except in the tutorial whose lesson
// demo plays as a replay.
TEST_F(BattleProcTest, EachModeDrawsItsOwnPanels) {
  Enter();
  struct Case {
    const char* name;
    int32_t mode, kind;
    bool latched;
    std::vector<std::string> want;
  } cases[] = {
      {"single play", 0, 0, false, {"ReplayHud", "ReplayHud Draw", "Panels"}},
      {"single play, latched", 0, 0, true, {"ReplayHud", "Panels (latched)"}},
      {"versus, latched", 1, 0, true, {"ReplayHud", "Panels (latched)"}},
      {"training", 3, 0, false, {"Recorder", "Panels"}},
      {"training from single play", 0, kSinglePlayTrainingAC, true, {"Recorder", "Panels (latched)"}},
      {"tutorial lesson, latched", 5, 0, true, {"ReplayHud", "ReplayHud Draw", "Panels (latched)"}},
  };
  const std::vector<std::string> panels = {"ReplayHud", "ReplayHud Draw", "Recorder", "Panels", "Panels (latched)"};
  for (const Case& c : cases) {
    g_BtlSetting.SetMode(c.mode, c.kind);
    presenter_.calls.clear();
    Btl_SetSkipDraw(c.latched ? 1 : 0);
    BtlProc_Run(0, 1, 0);
    std::vector<std::string> got;
    for (const std::string& call : presenter_.calls) {
      if (std::find(panels.begin(), panels.end(), call) != panels.end()) got.push_back(call);
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
  Btl_SetSkipDraw(0);
  // An update-only step draws no panel.
  presenter_.calls.clear();
  BtlProc_Run(1, 0, 0);
  EXPECT_EQ(presenter_.Count("ReplayHud"), 0);
}

// The online frame asks for the ping status before it syncs, unless this
// machine watches a room match from outside its seats.
TEST_F(BattleProcTest, AnOnlineFrameShowsThePingFromASeat) {
  ProbeOnlineHost host;
  test_support::UseHost(&battle::BtlHosts::online, &host);
  Enter();
  BtlState().glue.session_active = true;
  for (const int32_t seat : {0, 2, -1}) {
    host.calls.clear();
    BtlState().BtlProc.room_seat = seat;
    BattleScene_Update(BtlFrameInput{});
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "Ping"), seat >= 0 ? 1 : 0) << "seat " << seat;
  }
  BtlState().glue.session_active = false;
  host.calls.clear();
  BattleScene_Update(BtlFrameInput{});
  EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "Ping"), 0) << "offline";
  test_support::UseHost(&battle::BtlHosts::online, nullptr);
}

// The online drawings show the frame delay of the battle they are handed,
// a negative one as none.
TEST_F(BattleProcTest, TheOnlineDrawingsShowTheDelayOfTheirBattle) {
  ProbeOnlineHost host;
  test_support::UseHost(&battle::BtlHosts::online, &host);
  Enter();
  BtlState().glue.session_active = true;
  BtlState().BtlProc.room_seat = 0;
  for (const int32_t delay : {4, -2}) {
    BtlState().BattleInput.input_delay = delay;
    BattleScene_Update(BtlFrameInput{});
    EXPECT_EQ(host.ping_delay, std::max(delay, 0)) << delay;
    EXPECT_EQ(host.notice_delay, std::max(delay, 0)) << delay;
  }
  BtlState().glue.session_active = false;
  BtlState().BattleInput.input_delay = 0;
  test_support::UseHost(&battle::BtlHosts::online, nullptr);
}

// A view names one battle: what it reads is that battle's record, whichever
// record is current, and the records it carries are the record's own.
TEST(BattleViewTest, AViewReadsItsOwnBattleWhicheverIsCurrent) {
  auto other = std::make_unique<BattleState>(HeadlessHosts());
  other->BtlPcInfo[1].chara_no = BtlState().BtlPcInfo[1].chara_no + 9;
  other->BtlSessionWords.online = 1;
  other->BtlSessionWords.network_kind = 2;
  other->BtlSessionWords.replay_mode = kReplayModePlayback;
  other->BtlMatchWords.versus_challenge = 1;
  other->BtlSideRating[0].points = 1234;
  other->BattleInput.input_delay = 5;
  const BattleView view(*other);
  EXPECT_EQ(&view.Carried(), static_cast<const BtlCarriedRecords*>(other.get()));
  EXPECT_EQ(view.Carried().BtlPcInfo[1].chara_no, BtlState().BtlPcInfo[1].chara_no + 9);
  EXPECT_TRUE(view.Online());
  EXPECT_EQ(view.NetworkKind(), 2);
  EXPECT_EQ(view.ReplayMode(), kReplayModePlayback);
  EXPECT_TRUE(view.VersusChallenge());
  EXPECT_EQ(view.RatingPoints(0), 1234);
  EXPECT_EQ(view.RatingPoints(2), 0) << "no third side";
  EXPECT_EQ(view.InputDelay(), 5);
  other->BtlSessionWords.online = 0;
  other->BattleInput.input_delay = -3;
  EXPECT_EQ(view.NetworkKind(), 0) << "an offline battle is of no network kind";
  EXPECT_EQ(view.InputDelay(), 0) << "a negative delay is none";
}

// A demo battle that ran out of time hands the screen back to the title
// once, while it keeps stepping until the dispatcher changes scene.
TEST_F(BattleProcTest, ATimedOutDemoBattleReturnsToTheTitleOnce) {
  class Scenes : public battle_test::SceneOneHost {
   public:
    void ChangeScene(int32_t scene, int32_t entry_code) override {
      changes.push_back(std::to_string(scene) + "/" + std::to_string(entry_code));
    }
    std::vector<std::string> changes;
  } scenes;
  Enter();
  test_support::UseHost(&battle::BtlHosts::scene, &scenes);
  BtlProc_Run(1, 1, 1);
  EXPECT_TRUE(scenes.changes.empty()) << "not a demo battle";
  BtlState().BtlProc.demo_end = 1;
  BtlProc_Run(1, 1, 1);
  EXPECT_TRUE(scenes.changes.empty()) << "a normal battle ignores the flag";
  g_BtlSetting.demo_battle = 1;
  BtlState().BtlProc.demo_end = 0;
  BtlProc_Run(1, 1, 1);
  EXPECT_TRUE(scenes.changes.empty()) << "before its time-out";
  BtlState().BtlProc.demo_end = 1;
  for (int i = 0; i < 3; ++i) BtlProc_Run(1, 1, 1);
  EXPECT_EQ(scenes.changes, (std::vector<std::string>{"3/1"}));
  // The next demo battle may end again.
  Btl_Reset(0, 0);
  EXPECT_EQ(BtlState().BtlProc.demo_leaving, 0);
  test_support::UseHost(&battle::BtlHosts::scene, &battle_test::g_scene_one_host);
}

// A coin or a start key during a demo battle ends it at once: the drawing
// step notes the key, the update step hands the screen back, once. Outside
// a demo battle the keys belong to the players.
TEST_F(BattleProcTest, ACoinOrStartEndsADemoBattle) {
  class Scenes : public battle_test::SceneOneHost {
   public:
    void ChangeScene(int32_t scene, int32_t entry_code) override {
      changes.push_back(std::to_string(scene) + "/" + std::to_string(entry_code));
    }
    bool CreditOrStartPushed() override { return start; }
    std::vector<std::string> changes;
    bool start = false;
  } scenes;
  Enter();
  test_support::UseHost(&battle::BtlHosts::scene, &scenes);
  scenes.start = true;
  BtlProc_Run(1, 1, 1);
  EXPECT_EQ(BtlState().BtlProc.demo_quit, 0) << "not a demo battle";
  g_BtlSetting.demo_battle = 1;
  scenes.start = false;
  BtlProc_Run(1, 1, 1);
  EXPECT_TRUE(scenes.changes.empty());
  scenes.start = true;
  BtlProc_Run(0, 1, 0);
  EXPECT_EQ(BtlState().BtlProc.demo_quit, 1);
  EXPECT_TRUE(scenes.changes.empty()) << "the drawing step only notes it";
  for (int i = 0; i < 3; ++i) BtlProc_Run(1, 1, 1);
  EXPECT_EQ(scenes.changes, (std::vector<std::string>{"3/1"}));
  Btl_Reset(0, 0);
  EXPECT_EQ(BtlState().BtlProc.demo_quit, 0);
  test_support::UseHost(&battle::BtlHosts::scene, &battle_test::g_scene_one_host);
}

// Each drawn frame empties the object numbers' request lists; a demo
// battle also shows its logo. Update-only steps do neither.
TEST_F(BattleProcTest, ADemoBattleShowsItsLogoAndDrawnFramesClearTheObjectNumberRequests) {
  class Scenes : public battle_test::SceneOneHost {
   public:
    void ClearObjectNumberRequests() override { ++clears; }
    int32_t clears = 0;
  } scenes;
  class Logo : public HeadlessPresenter {
   public:
    void DrawDemoLogo() override { ++logos; }
    int32_t logos = 0;
  } logo;
  Enter();
  test_support::UseHost(&battle::BtlHosts::scene, &scenes);
  test_support::UseHost(&battle::BtlHosts::presenter, &logo);
  BtlProc_Run(1, 1, 1);
  EXPECT_EQ(scenes.clears, 1);
  EXPECT_EQ(logo.logos, 0) << "not a demo battle";
  g_BtlSetting.demo_battle = 1;
  BtlProc_Run(1, 1, 1);
  BtlProc_Run(1, 0, 0);
  EXPECT_EQ(scenes.clears, 2);
  EXPECT_EQ(logo.logos, 1);
  g_BtlSetting.demo_battle = 0;
  test_support::UseHost(&battle::BtlHosts::presenter, &presenter_);
  test_support::UseHost(&battle::BtlHosts::scene, &battle_test::g_scene_one_host);
}

// Leaving the battle ends the lessons, except for the talk and the battle
// preparation, which keep the lesson; the lesson's state slot is the
// battle's and goes with it whatever follows.
TEST_F(BattleProcTest, ResetEndsTheLessonsUnlessTheTalkOrPreparationFollows) {
  class Lessons : public NoTutorial {
   public:
    void ResetTutorials() override { ++resets; }
    int resets = 0;
  } lessons;
  class NextScene : public HeadlessSceneHost {
   public:
    int32_t CurrentScene() override { return scene; }
    int32_t scene = 3;
  } next;
  test_support::UseHost(&battle::BtlHosts::tutorial, &lessons);
  test_support::UseHost(&battle::BtlHosts::scene, &next);
  struct Case {
    int32_t scene;
    int resets;
  } cases[] = {{3, 1}, {24, 1}, {12, 0}, {15, 0}};
  for (const Case& c : cases) {
    lessons.resets = 0;
    next.scene = c.scene;
    BtlSlots_AllocTutorial();
    BtlState().BtlTutorialSlot.request = kSlotRequestSave;
    Btl_Reset(0, 0);
    EXPECT_EQ(lessons.resets, c.resets) << "scene " << c.scene;
    EXPECT_FALSE(BtlState().BtlTutorialSlot.allocated) << "scene " << c.scene;
    EXPECT_EQ(BtlState().BtlTutorialSlot.request, kSlotRequestNone) << "scene " << c.scene;
    EXPECT_TRUE(BtlState().BtlTutorialSlot.image.empty()) << "scene " << c.scene;
  }
  test_support::UseHost(&battle::BtlHosts::tutorial, nullptr);
  test_support::UseHost(&battle::BtlHosts::scene, &battle_test::g_scene_one_host);
}

// A played-back replay keeps the state of its round's first stepped frame;
// a restart asked for puts the battle back there before the next frame's
// step, once, and the round plays on from there as it did.
TEST_F(BattleProcTest, AReplaysRoundRestartsFromItsFirstFrame) {
  Enter();
  BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
  BtlState().ReplayInput = ReplayInputData{};
  BtlState().ReplayInput.rounds.resize(2);
  BtlState().ReplayInput.current_round = 0;
  BattleScene_Update(BtlFrameInput{});
  const uint32_t first = BtlProc_UnheldSteps();
  ASSERT_EQ(BtlState().BtlReplayRestartPoint.round, 0);
  for (int i = 0; i < 5; ++i) BattleScene_Update(BtlFrameInput{});
  EXPECT_EQ(BtlProc_UnheldSteps(), first + 5);
  // Without a request nothing goes back.
  EXPECT_FALSE(ReplaySeek_ApplyPendingRestart());
  ReplaySeek_RequestRoundRestart();
  BtlState().BtlReplaySeek.pending_seeks = 2;
  presenter_.calls.clear();
  BattleScene_Update(BtlFrameInput{});
  EXPECT_EQ(BtlState().BtlReplaySeek.restart_pending, 0);
  EXPECT_EQ(BtlState().BtlReplaySeek.pending_seeks, 0);
  EXPECT_EQ(presenter_.Count("StopSe"), 1) << "the sounds of the abandoned frames stop";
  EXPECT_EQ(BtlProc_UnheldSteps(), first) << "back at the point, then its step again";
  // The next round has no point yet: its first frame becomes one, and a
  // restart of a round without one keeps playing.
  BtlState().ReplayInput.current_round = 1;
  BtlState().BtlReplayRestartPoint = BtlReplayRestartPoint{};
  ReplaySeek_RequestRoundRestart();
  EXPECT_FALSE(ReplaySeek_ApplyPendingRestart());
  EXPECT_EQ(BtlState().BtlReplaySeek.restart_pending, 0);
  // Outside playback nothing is kept and a request waits for nothing.
  BtlState().BtlSessionWords.replay_mode = 0;
  ReplaySeek_ClearSnapshot();
  BattleScene_Update(BtlFrameInput{});
  EXPECT_TRUE(BtlState().BtlReplayRestartPoint.image.empty());
  ReplaySeek_RequestRoundRestart();
  EXPECT_FALSE(ReplaySeek_ApplyPendingRestart());
  // The battle's reset forgets both.
  BtlState().BtlSessionWords.replay_mode = kReplayModePlayback;
  BtlState().ReplayInput.current_round = 0;
  BattleScene_Update(BtlFrameInput{});
  EXPECT_FALSE(BtlState().BtlReplayRestartPoint.image.empty());
  Btl_Reset(0, 0);
  EXPECT_TRUE(BtlState().BtlReplayRestartPoint.image.empty());
  EXPECT_EQ(BtlState().BtlReplaySeek.restart_pending, 0);
  BtlState().ReplayInput = ReplayInputData{};
  BtlState().BtlSessionWords.replay_mode = 0;
}

// A round that starts while a replay plays back fast (or with seeks asked
// for) is passed through as a seek: its start holds one pass while its
// restart point is kept, then the battle moves on in the same frame. Outside
// fast playback the start raises no hold.
TEST_F(BattleProcTest, ARoundStartedDuringFastPlaybackPassesAsASeek) {
  struct Case {
    int32_t replay_mode;
    uint8_t fast;
    int32_t pending;
    uint8_t want;
  } cases[] = {{kReplayModePlayback, 1, 0, 1},
               {kReplayModePlayback, 0, 2, 1},
               {kReplayModePlayback, 0, 0, 0},
               {0, 1, 0, 0}};
  for (const Case& c : cases) {
    BtlState().BtlSessionWords.replay_mode = c.replay_mode;
    BtlState().ReplayInput = ReplayInputData{};
    BtlState().ReplayInput.rounds.resize(1);
    BtlState().ReplayInput.current_round = 0;
    BtlState().BtlReplaySeek.seek_fast = c.fast;
    BtlState().BtlReplaySeek.pending_seeks = c.pending;
    SceneEntryCode = 1;
    BtlProc_Run(1, 0, 1);
    EXPECT_EQ(BtlState().BtlHoldWords.replay_seek, c.want) << c.replay_mode << " " << int(c.fast) << " " << c.pending;
    EXPECT_EQ(BtlState().BtlReplaySeek.seek_fast, 0) << "the fast and seek states are cleared";
    EXPECT_EQ(BtlState().BtlReplaySeek.pending_seeks, 0);
    const uint32_t steps = BtlProc_UnheldSteps();
    BattleScene_Update(BtlFrameInput{});
    EXPECT_EQ(BtlState().BtlHoldWords.replay_seek, 0) << "the hold ends within the frame";
    EXPECT_EQ(BtlProc_UnheldSteps(), steps + 1) << "and the battle stepped once";
    if (c.replay_mode == kReplayModePlayback) {
      EXPECT_EQ(BtlState().BtlReplayRestartPoint.round, 0);
    }
    Btl_Reset(0, 0);
  }
  BtlState().ReplayInput = ReplayInputData{};
  BtlState().BtlSessionWords.replay_mode = 0;
}

TEST_F(BattleProcTest, TheProcessStatePartRoundTrips) {
  Enter();
  for (int i = 0; i < 4; ++i) BtlProc_Run(1, 1, 1);
  BtlState().BtlProc.fast_forward = 1;
  uint8_t image[kBtlProcStateSize] = {};
  ASSERT_EQ(BtlProc_SaveState(image), kBtlProcStateSize);
  EXPECT_EQ(image[0], 1);
  EXPECT_EQ(image[8], 5) << "unheld steps, big-endian";
  const uint32_t live = BtlProc_LiveSteps();
  for (int i = 0; i < 3; ++i) BtlProc_Run(0, 0, 0);
  BtlState().BtlProc.fast_forward = 0;
  g_BtlSetting.lead[1] = 99;
  ASSERT_EQ(BtlProc_LoadState(image), kBtlProcStateSize);
  EXPECT_EQ(BtlState().BtlProc.fast_forward, 1);
  EXPECT_EQ(BtlProc_UnheldSteps(), 5u);
  EXPECT_EQ(BtlProc_LiveSteps(), live);
  uint8_t again[kBtlProcStateSize] = {};
  BtlProc_SaveState(again);
  EXPECT_TRUE(std::equal(std::begin(image), std::end(image), std::begin(again)));

  uint8_t round[12] = {}, sides[kBtlSideBlockBytes] = {};
  BtlState().BtlRoundFlow.flash_alpha = 40;
  BtlState().BtlSideBlock[1].battle_time = 1234;
  BtlState().BtlSideBlock[1].guard.value = 777;
  ASSERT_EQ(BtlRoundFlow_Save(round), 12);
  ASSERT_EQ(BtlSideBlock_Save(sides), kBtlSideBlockBytes);
  BtlState().BtlRoundFlow = BtlRoundFlow{};
  BtlState().BtlSideBlock[1] = BtlSideBlock{};
  ASSERT_EQ(BtlRoundFlow_Load(round), 12);
  ASSERT_EQ(BtlSideBlock_Load(sides), kBtlSideBlockBytes);
  EXPECT_EQ(BtlState().BtlRoundFlow.round_state, 1);
  EXPECT_EQ(BtlState().BtlRoundFlow.flash_alpha, 40);
  EXPECT_EQ(BtlState().BtlSideBlock[1].battle_time, 1234u);
  EXPECT_EQ(BtlState().BtlSideBlock[1].guard.value, 777);
}

// The log keeps every line; stderr gets the errors, and the notes only when
// the shell asked for them (--verbose).
TEST(BattleLog, StderrGetsErrorsAndNotesOnlyWhenAsked) {
  testing::internal::CaptureStderr();
  WriteLogWithTime("a quiet note");
  WriteLogWithTime("a loud fault", BtlLogKind::kError);
  BtlProc_SetLogEcho(true);
  WriteLogWithTime("an echoed note");
  BtlProc_SetLogEcho(false);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("a quiet note"), std::string::npos) << err;
  EXPECT_NE(err.find("a loud fault"), std::string::npos) << err;
  EXPECT_NE(err.find("an echoed note"), std::string::npos) << err;
  const std::vector<std::string>& log = BtlProc_LogLines();
  ASSERT_GE(log.size(), 3u);
  EXPECT_NE(log[log.size() - 3].find("a quiet note"), std::string::npos);
}

}  // namespace
