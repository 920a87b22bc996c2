// Online battle hooks: the room-listing search, the end-of-battle room reset,
// the hold request, the session transfer decisions, seeding, rollback timing,
// the turn notice's drawing, win-count placement and the side predicates.
// The hooks that drive the network menus' widgets (netmenu/battle_overlays.h)
// and the training's input display and waiting session
// (training/net_training_wait.h) are tested here with them, against those
// subsystems' own code.
#include "battle/battle_proc.h"
#include "battle/battle_setup.h"
#include "battle/battle_slots.h"
#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "online/online_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_game_folder.h"
#include "gfx/draw_list.h"
#include "gfx/gfx_frame.h"
#include "netmenu/battle_overlays.h"
#include "netmenu/net_menu.h"
#include "online/match_flow.h"
#include "online/online_state.h"
#include "save/sys_save_data.h"
#include "scene/color_fade.h"
#include "scene/scene_control.h"
#include "training/net_training_wait.h"
#include "battle/battle_state.h"
#include "battle/view.h"

using namespace online;
using namespace netmenu;
using namespace training;
using namespace core;
using namespace scene;
using namespace battle;

namespace {

class OnlineHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetNetOnlineState();
    ResetOnlineHooks();
    ResetBattleOverlays();
    ResetNetTrainingWait();
    save::Options() = save::OptionWords{};
    BtlState().BtlTrainingSlot.slot_load = 0;
    ResetSceneGlobals();
    gfx::StartUpCreateDefaultDrawList();
    BtlState().BtlHoldWords = BtlHoldWords{};
    BtlState().BtlSessionWords = BtlSessionWords{};
    g_BtlSetting = CBtlSetting{};
  }
  void TearDown() override {
    ResetOnlineHooks();
    ResetBattleOverlays();
    ResetNetTrainingWait();
    save::Options() = save::OptionWords{};
    BtlState().BtlTrainingSlot.slot_load = 0;
    ResetNetOnlineState();
    ResetSceneGlobals();
    BtlState().BtlHoldWords = BtlHoldWords{};
    BtlState().BtlSessionWords = BtlSessionWords{};
    g_BtlSetting = CBtlSetting{};
  }
  // The battle words that give hold kind 100 (paused), 10 (network hold),
  // 1 (replay seek) or 0.
  static void SetHoldKind(int32_t kind) {
    BtlState().BtlHoldWords = BtlHoldWords{};
    if (kind == 100) BtlState().BtlHoldWords.pause_state = 1;
    if (kind == 10) BtlState().BtlHoldWords.net_hold = 1;
    if (kind == 1) BtlState().BtlHoldWords.replay_seek = 1;
    ASSERT_EQ(Btl_GetHoldKind(), kind);
  }
};

TEST_F(OnlineHooksTest, SelfListedOnlyAtPlacesTwoToEight) {
  struct Case {
    int32_t scene_kind;
    std::vector<uint16_t> ids;
    uint16_t length;
    bool want;
  };
  const Case cases[] = {
      {24, {5, 6, 7}, 3, true},                      // index 2
      {24, {7, 6, 5}, 3, false},                     // index 0
      {24, {5, 7, 6}, 3, false},                     // index 1
      {24, {1, 2, 3, 4, 5, 6, 7, 8, 7}, 9, true},    // the first match, at 6
      {24, {1, 2, 3, 4, 5, 6, 8, 9, 0, 7}, 10, false},  // index 9
      {24, {1, 2, 7}, 2, false},                     // beyond the list's length
      {24, {1, 7}, 1, false},                        // length 1 searches two entries: index 1
      {24, {1, 2}, 1, false},
      {23, {5, 6, 7}, 3, false},                     // not the online battle
      {24, {1, 2, 3, 4, 5, 6, 8, 9, 0, 1, 2, 3, 4, 5, 6, 8}, 60000, false},  // a wild length stays in the list
  };
  for (const Case& c : cases) {
    SetUp();
    NetSceneKind = c.scene_kind;
    std::copy(c.ids.begin(), c.ids.end(), g_NetRoom.member_ids);
    g_NetRoom.member_count = c.length;
    g_NetRoom.local_member_id = 7;
    EXPECT_EQ(NetRoom_IsSelfListed(), c.want) << c.ids.size() << " " << c.length;
  }
}

TEST_F(OnlineHooksTest, InputDisplayFollowsTheListingAndWatchMode) {
  NetOnlineMode = 2;
  NetSceneKind = 24;
  g_NetRoom.member_ids[2] = 7;
  g_NetRoom.member_count = 3;
  g_NetRoom.local_member_id = 8;
  NetRoomBattle_InitInputDisplay();
  EXPECT_EQ(NetRoomBattle_UpdateInputDisplay(true, true), 0);
  EXPECT_EQ(InputDisplay().active, 0);  // not listed: the display is left alone
  g_NetRoom.local_member_id = 7;
  NetRoomBattle_InitInputDisplay();
  EXPECT_EQ(InputDisplay().active, 1);
  EXPECT_EQ(InputDisplay().room_records, 1);
  EXPECT_EQ(NetRoomBattle_UpdateInputDisplay(true, false), 1);  // the display's step
  g_NetRoom.watch_mode = 2;
  EXPECT_EQ(NetRoomBattle_UpdateInputDisplay(true, true), 2);
  g_NetRoom.watch_mode = 3;
  EXPECT_EQ(NetRoomBattle_UpdateInputDisplay(false, true), 3);  // switch off
  GetMatchWindowSet().input_display = 1;
  EXPECT_EQ(NetRoomBattle_UpdateInputDisplay(false, true), InputDisplay_GetActive());
  EXPECT_EQ(InputDisplay_GetActive(), 1);
}

TEST_F(OnlineHooksTest, RoomBattleEndResetsTheRoomForTheNextMatch) {
  struct Case {
    int32_t mode, session, kind, end_flag, worker, pending;
    bool requested;
    bool acts, reports;
  };
  const Case cases[] = {
      {2, 1, 19, 1, 1, 0, false, true, true},  {2, 1, 20, 1, 3, 0, true, true, true},
      {2, 1, 26, 1, 2, 0, false, true, false}, {2, 1, 26, 1, 2, 1, false, true, true},
      {2, 1, 24, 1, 5, 0, false, false, false}, {2, 0, 19, 1, 1, 0, false, false, false},
      {1, 1, 19, 1, 1, 0, false, false, false}, {2, 1, 19, 0, 1, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SetUp();
    g_NetRoom.battle_requested = c.requested ? 1 : 0;
    NetOnlineMode = c.mode;
    NetRoomSessionActive = c.session;
    NetSceneKind = c.kind;
    g_NetRoom.battle_end_flag = c.end_flag;
    g_NetStatusWorker.state = c.worker;
    g_NetStatusWorker.pending = static_cast<uint8_t>(c.pending);
    g_NetRoom.request_kind = 3;
    g_NetRoom.waiting_flags[1] = 1;
    g_NetRoom.scene_sub_state = 5;
    NetRoomBattleEnd_Check();
    EXPECT_EQ(g_NetStatusWorker.reported_status, c.reports ? 4 : 0) << c.kind << " " << c.worker;
    if (!c.acts) {
      EXPECT_EQ(NetSceneKind, c.kind);
      continue;
    }
    EXPECT_EQ(g_NetRoom.battle_end_flag, 0);
    EXPECT_EQ(NetSceneKind, 7);
    EXPECT_EQ(g_NetRoom.scene_sub_state, 0);
    EXPECT_EQ(g_NetRoom.state_pair[0], 4);
    EXPECT_EQ(g_NetRoom.state_pair[1], 1);
    for (int32_t r : g_NetRoom.ready) EXPECT_EQ(r, 1);
    EXPECT_EQ(g_NetRoom.request_flags[0], c.requested ? 1 : 0);
    EXPECT_EQ(g_NetRoom.request_flags[1], c.requested ? 1 : 0);
    EXPECT_EQ(g_NetRoom.request_kind, c.requested ? 3 : 0);
    EXPECT_EQ(g_NetRoom.waiting_flags[1], 0);
  }
}

TEST_F(OnlineHooksTest, OverlayFlagByBattleRoomOrTrainingWait) {
  struct Case {
    int32_t online, leave, session, window, menu, wait_on, wait_state, want;
  };
  const Case cases[] = {
      {1, 0, 1, 3, 1, 1, 2, 0}, {1, 11, 0, 0, 0, 0, 0, 1}, {0, 11, 1, 0, 0, 1, 2, 0}, {0, 0, 1, 9, 0, 0, 0, 0},
      {0, 0, 1, 4, 0, 0, 0, 1}, {0, 0, 1, 0, 1, 0, 0, 1}, {0, 0, 0, 4, 1, 1, 2, 1},  {0, 0, 0, 0, 0, 1, 1, 0},
      {0, 0, 0, 0, 0, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    NetOnlineFlag = c.online;
    NetRoomSessionActive = c.session;
    g_NetRoom.window_state = c.window;
    g_NetRoom.extra_menu_open = static_cast<uint8_t>(c.menu);
    g_NetTrainingWait.on = c.wait_on;
    g_NetTrainingWait.state = c.wait_state;
    EXPECT_EQ(NetOverlayHolds(c.leave) ? 1 : 0, c.want) << c.online << c.leave << c.session << c.window << c.menu;
  }
}

TEST_F(OnlineHooksTest, SessionTransferDecisionTable) {
  struct Case {
    int32_t hold_kind, wait_block, dlg_kind, dlg_sub;
    uint32_t dlg_flags;
    bool slot_load, broken;
    int32_t entry_code, scene, session_state;
    // expected
    int32_t enter;  // -1: NetSession_EnterState not called
    int32_t request_after, hold_flag;
  };
  const Case cases[] = {
      // Not held: the session follows whether it broke.
      {0, 0, 0, 0, 0, false, false, 0, 1, 7, 1, 1, 0},
      {0, 0, 0, 0, 0, false, false, 0, 1, 6, -1, 1, 0},
      {0, 0, 0, 0, 0, false, true, 0, 1, 6, 0, 1, 0},
      {0, 0, 0, 0, 0, false, true, 0, 1, 8, -1, 1, 0},  // ended: never moved
      // The training menu blocks the wait: request 1 becomes 2, session off.
      {0, 1, 0, 0, 0, false, false, 0, 1, 2, 0, 2, 0},
      // Paused in a waiting dialog state: as the block.
      {100, 0, 5, 94, 0, false, false, 0, 1, 6, 0, 2, 1},
      {100, 0, 7, 100, 0x1000000, false, false, 0, 1, 6, 0, 2, 0},
      {1, 0, 4, 9, 0, true, false, 0, 1, 6, 0, 2, 0},
      // Paused elsewhere: stays on, unless a scene change to another scene is pending.
      {100, 0, 3, 94, 0, false, false, 0, 1, 7, 1, 1, 1},
      {100, 0, 5, 11, 0, false, false, 1, 24, 6, 0, 1, 1},
      {100, 0, 5, 11, 0, false, false, 1, 1, 6, -1, 1, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    SetHoldKind(c.hold_kind);
    WaitWords().menu_wait_block = c.wait_block;
    WaitWords().dialog_kind = c.dlg_kind;
    WaitWords().dialog_sub_state = c.dlg_sub;
    WaitWords().dialog_flags = c.dlg_flags;
    BtlState().BtlTrainingSlot.slot_load = c.slot_load ? 1 : 0;
    NetSessionBroken = c.broken ? 1 : 0;
    g_NetTrainingWait.on = 1;
    g_NetTrainingWait.request_word = 1;
    g_NetTrainingWait.session_state = c.session_state;
    SceneEntryCode = c.entry_code;
    g_SceneControl.scene_no = c.scene;
    NetSession_UpdateTransfer(battle::BtlState());
    // Entering state 1 moves the session to 6, state 0 to 7.
    const int32_t want_state = c.enter < 0 ? c.session_state : (c.enter == 1 ? 6 : 7);
    EXPECT_EQ(g_NetTrainingWait.session_state, want_state)
        << c.hold_kind << " " << c.dlg_kind << " " << c.dlg_sub << " " << c.session_state;
    EXPECT_EQ(g_NetTrainingWait.request_word, c.request_after) << c.hold_kind << " " << c.dlg_sub;
    EXPECT_EQ(g_NetTrainingWait.hold_flag, c.hold_flag) << c.hold_kind << " " << c.dlg_sub;
  }
  // Nothing at all without the training wait, under a network hold, or in a network battle.
  for (int variant = 0; variant < 3; ++variant) {
    SetUp();
    SetHoldKind(variant == 1 ? 10 : 0);
    g_NetTrainingWait.on = variant == 0 ? 0 : 1;
    NetOnlineFlag = variant == 2 ? 1 : 0;
    g_NetTrainingWait.hold_flag = 5;
    g_NetTrainingWait.session_state = 7;  // idle while the wish would be active
    NetSession_UpdateTransfer(battle::BtlState());
    EXPECT_EQ(g_NetTrainingWait.session_state, 7);
    EXPECT_EQ(g_NetTrainingWait.hold_flag, 5);
  }
}

TEST_F(OnlineHooksTest, SeedingIsOnlineOnlyAndRepeatsAcrossRuns) {
  NetBattle_SeedRandom();
  EXPECT_EQ(NetBattleSeedCounter(), 0);
  NetOnlineFlag = 1;
  std::vector<int32_t> first;
  for (int i = 0; i < 3; ++i) {
    NetBattle_SeedRandom();
    first.push_back(RandGen_Step(NetBattleRandGen()));
  }
  EXPECT_EQ(NetBattleSeedCounter(), 3);
  EXPECT_NE(first[0], first[1]);
  ResetOnlineHooks();
  for (int i = 0; i < 3; ++i) {
    NetBattle_SeedRandom();
    EXPECT_EQ(RandGen_Step(NetBattleRandGen()), first[static_cast<size_t>(i)]);
  }
}

TEST_F(OnlineHooksTest, RollbackTimingAveragesAndRestartsEverySixtyPasses) {
  NetRollbackTiming& t = GetNetRollbackTiming();
  t.sample_count = 4;
  t.sample_sum = 100;
  EXPECT_EQ(NetRollbackTiming_Tick(), 0);  // offline: nothing moves
  EXPECT_EQ(t.pass_index, 0);
  NetOnlineFlag = 1;
  EXPECT_EQ(NetRollbackTiming_Tick(), 1);  // pass 0: the window restarts from the average
  EXPECT_EQ(t.average, 25u);
  EXPECT_EQ(t.sample_count, 1u);
  EXPECT_EQ(t.sample_sum, 25u);
  t.sample_count = 2;
  t.sample_sum = 85;
  EXPECT_EQ(NetRollbackTiming_Tick(), 2);
  EXPECT_EQ(t.average, 42u);
  EXPECT_EQ(t.sample_count, 2u);
  for (int i = 2; i < 59; ++i) NetRollbackTiming_Tick();
  EXPECT_EQ(NetRollbackTiming_Tick(), 0);
  EXPECT_EQ(t.pass_index, 60);
  NetRollbackTiming_Tick();
  EXPECT_EQ(t.sample_count, 1u);
  EXPECT_EQ(t.sample_sum, 42u);
  t.sample_count = 0;
  t.average = 7;
  NetRollbackTiming_Tick();
  EXPECT_EQ(t.average, 7u);  // no samples: the average stays
}

TEST_F(OnlineHooksTest, TurnNoticeDrawsByState) {
  std::vector<std::string> log;
  // The colour fade and the now-loading overlay's cover both queue a
  // screen quad in the default draw list: the cover's is opaque black, the
  // fade's here a half-white. The message window's own drawing is the
  // network menus' (nothing to see until they are built).
  ScreenColorFade.colour = 0x80FFFFFFu;
  const auto run = [&] {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    RoomTurnNotice_RunInBattle();
    int32_t covers = 0, fades = 0;
    gfx::GetDefaultDrawList()->ForEachCommand([&](gfx::CDrawCmd* c) {
      if (c->kind != gfx::kCmdQuad2D) return;
      (c->quad2d.v[0].diffuse == 0xFF000000u ? covers : fades) += 1;
    });
    if (covers > 0) log.push_back("loading");
    if (fades > 0) log.push_back("fade");
  };
  MessageWindow() = NetMessageWindow{1, 2};
  run();  // no room session: nothing, the window stays open
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(MessageWindow_IsOpen());
  NetRoomSessionActive = 1;
  run();  // first use: window reset, timer, state 1 draws nothing
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(MessageWindow_IsOpen());
  EXPECT_EQ(GetRoomTurnNotice().timer, 900);
  EXPECT_EQ(GetRoomTurnNotice().state, 1);
  struct Case {
    int32_t state;
    uint8_t fade_flag;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {4, 0, {}},           {6, 0, {}},
      {11, 0, {"fade"}},    {12, 0, {"loading", "fade"}},
      {5, 0, {"loading"}},  {9, 0, {"loading"}},
      {13, 0, {}},          {13, 1, {"fade"}},
      {2, 0, {}},           {3, 0, {}}, {7, 0, {}}, {8, 0, {}}, {10, 0, {}},
      {1, 0, {}},           {14, 0, {}},       {0, 0, {}},
  };
  for (const Case& c : cases) {
    log.clear();
    GetRoomTurnNotice().state = c.state;
    GetRoomTurnNotice().fade_flag = c.fade_flag;
    MessageWindow() = NetMessageWindow{1, 2};
    run();
    EXPECT_EQ(log, c.want) << c.state;
    // The notice is idle until the network menus run it: its window is
    // reset after every step.
    EXPECT_FALSE(MessageWindow_IsOpen()) << c.state;
    EXPECT_EQ(MessageWindow_Kind(), 0) << c.state;
  }
  GetRoomTurnNotice().state = 2;
  EXPECT_TRUE(RoomTurnNotice_IsWaiting());
  NetRoomSessionActive = 0;
  EXPECT_FALSE(RoomTurnNotice_IsWaiting());
  MessageWindow() = NetMessageWindow{1, 3};
  RoomTurnNotice_Reset();
  EXPECT_FALSE(MessageWindow_IsOpen());
  EXPECT_EQ(GetRoomTurnNotice().word_a, 0xFFFF);
  EXPECT_EQ(GetRoomTurnNotice().word_b, -1);
  EXPECT_EQ(GetRoomTurnNotice().state, 0);
  ScreenColorFade = ScreenColorFadeRecord{};
}

TEST_F(OnlineHooksTest, WinCountsArePlacedBySide) {
  EXPECT_EQ(NetWinCountX(0, 70), 580 - 70);
  EXPECT_EQ(NetWinCountX(0, 900), 580 - 570) << "measured against 570";
  EXPECT_EQ(NetWinCountX(1, 70), 710);
  // No series is kept yet: the texts are empty and draw nothing, in every mode.
  EXPECT_EQ(FormatNetWinCountText(0), "");
  for (const auto& [mode, sub_mode] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 0}}) {
    NetOnlineMode = mode;
    NetOnlineSubMode = sub_mode;
    const auto count = [] {
      int32_t commands = 0;
      gfx::GetDefaultDrawList()->ForEachCommand([&](gfx::CDrawCmd*) { ++commands; });
      return commands;
    };
    const int32_t before = count();
    NetBattle_DrawWinCount(0, 40, 0xFFFFFFFFu);
    NetBattle_DrawWinCount(1, 40, 0xFF00FF00u);
    EXPECT_EQ(count(), before) << mode << " " << sub_mode;
  }
}

// One meaning of the matchmaking sub-kind: the online layer, the play
// records and the battle's finish (rating banner, rank points) all call
// sub-kind 1 the ranked match and 2 the casual one.
TEST_F(OnlineHooksTest, TheBattleAndTheOnlineLayerAgreeWhichMatchIsRanked) {
  const BtlSessionWords session = BtlState().BtlSessionWords;
  const BtlMatchWords match = BtlState().BtlMatchWords;
  for (const int32_t sub_kind : {0, kNetMatchRanked, kNetMatchCasual}) {
    NetOnlineFlag = 1;
    NetOnlineMode = 1;
    NetOnlineSubMode = sub_kind;
    BtlState().BtlSessionWords.online = 1;
    BtlState().BtlSessionWords.network_kind = 1;
    BtlState().BtlMatchWords.network_sub_kind = sub_kind;
    EXPECT_EQ(NetIsRankedMatch(), sub_kind == 1) << sub_kind;
    EXPECT_EQ(Net_IsRankMatch(), NetIsRankedMatch()) << sub_kind;
    EXPECT_EQ(Net_IsCasualMatch(), sub_kind == 2) << sub_kind;
  }
  BtlState().BtlSessionWords = session;
  BtlState().BtlMatchWords = match;
}

TEST_F(OnlineHooksTest, SidePredicatesAndTheDisplayTable) {
  int32_t& source = BtlState().BtlSessionWords.replay_mode;
  int32_t& demo = g_BtlSetting.demo_battle;
  EXPECT_FALSE(NetIsOnline());
  EXPECT_FALSE(NetIsRemoteOrWatching(1));
  EXPECT_FALSE(ResultsNotRecorded(BattleView(BtlState())));
  NetOnlineFlag = 1;
  NetRemoteSide = 1;
  EXPECT_TRUE(NetIsRemoteOrWatching(1));
  EXPECT_FALSE(NetIsRemoteOrWatching(0));
  NetLocalSide = -1;
  EXPECT_TRUE(NetIsRemoteOrWatching(0));
  EXPECT_TRUE(NetIsWatching());
  EXPECT_TRUE(ResultsNotRecorded(BattleView(BtlState())));
  NetLocalSide = 0;
  source = 2;
  EXPECT_TRUE(IsReplayInput(BattleView(BtlState())));
  EXPECT_TRUE(ResultsNotRecorded(BattleView(BtlState())));
  source = 0;
  demo = 1;
  EXPECT_TRUE(ResultsNotRecorded(BattleView(BtlState())));
  NetOnlineMode = 1;
  NetOnlineSubMode = 1;
  EXPECT_TRUE(NetIsRankedMatch());
  NetOnlineFlag = 0;
  EXPECT_FALSE(NetIsRankedMatch());
  NetDisplayTable_Set(1, 40, 77);
  NetDisplayTable_Set(2, 0, 5);
  NetDisplayTable_Set(0, 41, 5);
  EXPECT_EQ(NetDisplayTable_Get(1, 40), 77);
  EXPECT_EQ(NetDisplayTable_Get(2, 0), 0);
  EXPECT_EQ(NetDisplayTable_Get(0, 41), 0);
  EXPECT_EQ(NetDisplayTable_Get(-1, 0), 0);
}

TEST_F(OnlineHooksTest, OnlyASpectatorPreparesTheMatchWindowsAndOnlyOnce) {
  TempGameFolder folder;
  for (int32_t flag = 0; flag < save::sysdata::kUnlockFlagCount; ++flag) *save::sysdata::UnlockFlag(flag) = 1;
  NetOnlineMode = 2;
  g_NetRoom.match_window_flag = 1;
  g_NetRoom.input_display_off = 1;
  NetLocalSide = 0;  // a player
  NetMatchWindow_Prepare();
  EXPECT_EQ(GetMatchWindowSet().prepared, 0);
  NetLocalSide = -1;
  NetMatchWindow_Prepare();
  CPaniData* first = GetMatchWindowSet().cut_data;
  NetMatchWindow_Prepare();
  EXPECT_EQ(GetMatchWindowSet().cut_data, first) << "loaded once";
  EXPECT_EQ(GetMatchWindowSet().loaded, 1);
  EXPECT_EQ(GetMatchWindowSet().prepared, 1);
  EXPECT_EQ(GetMatchWindowSet().input_display, 0);
  // The windows are shown by unlock flag 12, which the save data's eight
  // unlock flags do not hold (all set above): the shown flag keeps its value.
  EXPECT_FALSE(NetMatchWindow_IsShown());
  save::sysdata::Reset();
  EXPECT_NE(GetMatchWindowSet().windows[0], nullptr);
  EXPECT_NE(GetMatchWindowSet().windows[1], nullptr);
  NetLocalSide = 0;
  NetMatchWindow_Release();  // a player has nothing to release
  EXPECT_NE(GetMatchWindowSet().cut_data, nullptr);
  NetLocalSide = -1;
  NetMatchWindow_Release();
  EXPECT_EQ(GetMatchWindowSet().windows[0], nullptr);
  EXPECT_EQ(GetMatchWindowSet().cut_data, nullptr);
}

TEST_F(OnlineHooksTest, RoomHooksActOnlyInARoomMatch) {
  struct Case {
    int32_t mode;
    bool acts;
  };
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, false}}) {
    SCOPED_TRACE(c.mode);
    SetUp();
    TempGameFolder folder;
    NetOnlineFlag = 1;
    NetOnlineMode = c.mode;
    // Listed at place 2 of the room, and only watching.
    NetSceneKind = 24;
    g_NetRoom.member_ids[2] = 7;
    g_NetRoom.member_count = 3;
    g_NetRoom.local_member_id = 7;
    NetLocalSide = -1;
    g_NetRoom.match_window_flag = 1;
    EXPECT_TRUE(NetRoom_IsSelfListed());  // the search itself asks for no mode
    NetRoomBattle_InitInputDisplay();
    EXPECT_EQ(InputDisplay().active, c.acts ? 1 : 0);
    EXPECT_EQ(NetRoomBattle_UpdateInputDisplay(true, false), c.acts ? 1 : 0);
    NetMatchWindow_Prepare();
    EXPECT_EQ(GetMatchWindowSet().prepared, c.acts ? 1 : 0);
    EXPECT_EQ(GetMatchWindowSet().loaded, c.acts ? 1 : 0);
    EXPECT_EQ(GetMatchWindowSet().cut_data != nullptr, c.acts);
    NetRoomBattleNotice_Step();
    NetMatchWindow_Release();
    EXPECT_EQ(GetMatchWindowSet().cut_data, nullptr);
    ResetOnlineHooks();
  }
}

TEST_F(OnlineHooksTest, PopupAndExtraMenuOnlyInRooms) {
  NetSessionPopup_Step();
  EXPECT_EQ(NetSessionPopup().stepped, 0);
  NetRoom_SetExtraMenuPriorities();
  EXPECT_EQ(g_NetRoom.extra_menu_priorities[0], 0);
  NetOnlineMode = 2;
  NetSessionPopup_Step();
  EXPECT_EQ(NetSessionPopup().stepped, 1);
  EXPECT_EQ(NetSessionPopup().hold_frames, 1);
  save::Options().popup_hold = 1;
  g_NetRoom.extra_menu_open = 1;
  NetOnlineMode = 1;
  NetRoomSessionActive = 1;
  NetSessionPopup_Step();
  EXPECT_EQ(NetSessionPopup().hold_frames, 20);
  NetSessionPopup_Close();
  EXPECT_EQ(NetSessionPopup().stepped, 0);
  NetOnlineMode = 2;
  g_NetRoom.extra_menu_page = 3;
  NetRoom_SetExtraMenuPriorities();
  EXPECT_EQ(g_NetRoom.extra_menu_priorities[0], 1106);
  EXPECT_EQ(g_NetRoom.extra_menu_priorities[1], 1116);
  EXPECT_EQ(g_NetRoom.extra_menu_page, 0);
}

// The words an online battle begins with, by the battle this machine
// plays, and what the hooks make of them: the ranked match is only a
// matchmaking one of its kind, a watcher controls no side and records
// nothing, the peer's side is the other one, and the room's hooks (its
// pop-up, its extra menu) act only in a room's battle. Once the battle is
// over every word is offline again.
TEST_F(OnlineHooksTest, EachOnlineBattleBeginsWithItsWordsAndEndsOffline) {
  struct Case {
    const char* battle;
    int32_t mode, sub_mode, side;
    int32_t remote;
    bool ranked, watching, room;
  };
  const Case cases[] = {
      {"ranked, player 1", 1, kNetMatchRanked, 0, 1, true, false, false},
      {"ranked, player 2", 1, kNetMatchRanked, 1, 0, true, false, false},
      {"casual (or direct), player 2", 1, kNetMatchCasual, 1, 0, false, false, false},
      {"room, player 1", 2, 0, 0, 1, false, false, true},
      {"room, player 2", 2, kNetMatchRanked, 1, 0, false, false, true},
      {"room, watching", 2, 0, -1, -1, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.battle);
    SetUp();
    NetOnline_BeginBattle(c.mode, c.sub_mode, c.side);
    EXPECT_TRUE(NetIsOnline());
    EXPECT_EQ(NetOnlineMode, c.mode);
    EXPECT_EQ(NetOnlineSubMode, c.mode == 1 ? c.sub_mode : 0) << "a room has no matchmaking kind";
    EXPECT_EQ(NetLocalSide, c.side);
    EXPECT_EQ(NetRemoteSide, c.remote);
    EXPECT_EQ(NetIsRankedMatch(), c.ranked);
    EXPECT_EQ(NetIsWatching(), c.watching);
    EXPECT_EQ(ResultsNotRecorded(BattleView(BtlState())), c.watching);
    for (int32_t side = 0; side < 2; ++side) {
      EXPECT_EQ(NetIsRemoteOrWatching(side), c.watching || side != c.side) << side;
    }
    NetSessionPopup_Step();
    EXPECT_EQ(NetSessionPopup().stepped, c.room ? 1 : 0);
    NetRoom_SetExtraMenuPriorities();
    EXPECT_EQ(g_NetRoom.extra_menu_priorities[0], c.room ? 1106 : 0);
    NetOnline_EndBattle();
    EXPECT_FALSE(NetIsOnline());
    EXPECT_EQ(NetOnlineMode, 0);
    EXPECT_EQ(NetOnlineSubMode, 0);
    EXPECT_EQ(NetLocalSide, 0);
    EXPECT_EQ(NetRemoteSide, 1);
    EXPECT_FALSE(NetIsRankedMatch());
    EXPECT_FALSE(NetIsRemoteOrWatching(1)) << "offline both sides are this machine's";
  }
}

// Every machine of an online battle seeds the battle's network generator
// alike: the counter comes from the battle's agreed set-up, not from how
// many online battles each machine has fought before (a room's member who
// watched two battles and one who just came in seed the same).
TEST_F(OnlineHooksTest, MachinesThatFoughtDifferentlyBeforeSeedAlikeFromTheSetUp) {
  NetOnline_BeginBattle(2, 0, -1);
  for (int i = 0; i < 2; ++i) NetBattle_SeedRandom();  // the watcher's earlier battles
  NetBattle_SetSeedCounter(4711);
  NetBattle_SeedRandom();
  const int32_t watcher = RandGen_Step(NetBattleRandGen());
  ResetOnlineHooks();
  NetOnline_BeginBattle(2, 0, 0);
  NetBattle_SetSeedCounter(4711);
  NetBattle_SeedRandom();
  EXPECT_EQ(RandGen_Step(NetBattleRandGen()), watcher);
  EXPECT_EQ(NetBattleSeedCounter(), 4712);
  // Offline nothing is seeded, whatever the counter says.
  NetOnline_EndBattle();
  NetBattle_SeedRandom();
  EXPECT_EQ(NetBattleSeedCounter(), 4712);
}

}  // namespace
