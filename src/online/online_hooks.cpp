#include "online/online_hooks.h"

#include <algorithm>

#include "battle/battle_proc.h"
#include "battle/battle_setup.h"
#include "battle/battle_words.h"
#include "online/online_state.h"
#include "gfx/sys_font.h"
#include "scene/color_fade.h"
#include "scene/part_anime.h"
#include "scene/now_loading.h"
#include "scene/scene_control.h"

namespace online {

namespace {

constexpr int32_t kOnlineBattleSceneKind = 24;
constexpr const char* kMatchWindowPath = "grpdat/Network/new/network00.pat";
constexpr int32_t kMatchWindowUnlockFlag = 12;
constexpr int32_t kWinCountRightEdge = 580;
constexpr int32_t kWinCountMeasureWidth = 570;
constexpr int32_t kWinCountLeftEdge = 710;
constexpr int32_t kTurnNoticeTimer = 900;

MatchFlowHost g_default_match_flow;
NetMenuHost g_default_net_menu;
TrainingHost g_default_training;
SaveDataHost g_default_save_data;
MatchFlowHost* g_match_flow = &g_default_match_flow;
NetMenuHost* g_net_menu = &g_default_net_menu;
TrainingHost* g_training = &g_default_training;
SaveDataHost* g_save_data = &g_default_save_data;
MatchWindowSet g_match_window;
RoomTurnNoticeState g_notice;
NetRollbackTiming g_timing;
RandGenState g_net_rand;
int32_t g_seed_counter = 0;
int32_t g_display[2][kNetDisplayEntries] = {};

MatchFlowHost& MatchFlow() { return *g_match_flow; }
NetMenuHost& NetMenu() { return *g_net_menu; }
TrainingHost& Training() { return *g_training; }
SaveDataHost& SaveData() { return *g_save_data; }

// Every room-match hook but the listing search acts only in a room match.
bool RoomMatch() { return NetOnlineMode == 2; }
int32_t InputSource() { return g_BtlSessionWords.replay_mode; }

void DrawNowLoading() { GetNowLoading().Draw(); }

}  // namespace

void SetMatchFlowHost(MatchFlowHost* host) { g_match_flow = host != nullptr ? host : &g_default_match_flow; }
void SetNetMenuHost(NetMenuHost* host) { g_net_menu = host != nullptr ? host : &g_default_net_menu; }
void SetTrainingHost(TrainingHost* host) { g_training = host != nullptr ? host : &g_default_training; }
void SetSaveDataHost(SaveDataHost* host) { g_save_data = host != nullptr ? host : &g_default_save_data; }

bool NetRoom_IsSelfListed() {
  if (NetSceneKind != kOnlineBattleSceneKind) return false;
  int32_t n = g_NetRoom.member_count == 1 ? 2 : g_NetRoom.member_count;
  // The length comes from the room's data: never search past the list.
  n = std::min(n, NetRoomState::kMemberIdCapacity);
  for (int32_t i = 0; i < n; ++i) {
    if (g_NetRoom.member_ids[i] == g_NetRoom.local_member_id) return i >= 2 && i <= 8;
  }
  return false;
}

void NetRoomBattle_InitInputDisplay() {
  if (!RoomMatch() || !NetRoom_IsSelfListed()) return;
  Training().InputDisplay_Clear();
  Training().InputDisplay_Clear();
  Training().InputDisplay_Activate();
}

int32_t NetRoomBattle_UpdateInputDisplay(bool update, bool ask) {
  if (!RoomMatch() || !NetRoom_IsSelfListed()) return 0;
  int32_t value = 0;
  if (update) value = Training().InputDisplay_Update();
  if (ask) {
    if (g_NetRoom.watch_mode == 3 && g_match_window.input_display != 0) {
      return Training().InputDisplay_GetActive();
    }
    return g_NetRoom.watch_mode;
  }
  return value;
}

MatchWindowSet& GetMatchWindowSet() { return g_match_window; }

void NetMatchWindow_Release() {
  if (!RoomMatch() || NetLocalSide >= 0) return;
  delete g_match_window.cut_data;
  g_match_window.cut_data = nullptr;
  g_match_window.anime.Finalize();
  g_match_window.windows[0] = nullptr;
  g_match_window.windows[1] = nullptr;
  NetMenu().NetRoomBattleNotice_Release();
  NetMenu().NetRoomBattleNotice_Reset();
}

void NetMatchWindow_Prepare() {
  MatchWindowSet& m = g_match_window;
  if (!RoomMatch() || NetLocalSide >= 0 || m.prepared != 0) return;
  if (g_NetRoom.match_window_flag != 0 && m.loaded == 0) {
    m.loaded = 1;
    if (SaveData().SaveUnlockFlag(kMatchWindowUnlockFlag)) m.shown = 1;
    delete m.cut_data;
    m.cut_data = new CPaniData();
    m.cut_data->Load(kMatchWindowPath);
    for (int32_t side = 0; side < 2; ++side) {
      m.windows[side] = AddNamedAnime(&m.anime, m.cut_data, "Window", 1);
      if (m.windows[side] != nullptr) AddAnimeFramesByFormat(m.windows[side], "network_matchwin%03d", side, 1, 1);
    }
  }
  m.prepared = 1;
  m.input_display = g_NetRoom.input_display_off != 0 ? 0 : 1;
}

bool NetMatchWindow_IsShown() { return g_match_window.shown != 0; }

void NetRoomBattleNotice_Step() {
  if (!RoomMatch() || NetLocalSide >= 0) return;
  NetMenu().UpdateNetRoomBattleNotice();
  NetMenu().DrawNetRoomBattleNotice();
}

void NetRoomBattleEnd_Check() {
  if (!RoomMatch() || NetRoomSessionActive == 0) return;
  if (NetSceneKind != 19 && NetSceneKind != 20 && NetSceneKind != 26) return;
  if (g_NetRoom.battle_end_flag != 1) return;
  NetRoomState& room = g_NetRoom;
  MatchFlow().FinishNetworkBattle();
  room.battle_end_flag = 0;
  NetSceneKind = 6;
  room.state_pair[0] = 0;
  room.state_pair[1] = -1;
  const int32_t w = g_NetStatusWorker.state;
  if (w == 1 || w == 3 || w == 5 || g_NetStatusWorker.pending != 0) MatchFlow().ReportMatchStatus(4);
  room.state_pair[0] = 4;
  room.state_pair[1] = 1;
  std::fill(std::begin(room.ready), std::end(room.ready), 1);
  if (MatchFlow().NetRoom_IsBattleRequested()) {
    room.request_flags[0] = room.request_flags[1] = 1;
  } else {
    room.request_flags[0] = room.request_flags[1] = 0;
    room.request_kind = 0;
  }
  room.waiting_flags[0] = room.waiting_flags[1] = 0;
  NetSceneKind = 7;
  room.scene_sub_state = 0;
}

void NetRoom_SetExtraMenuPriorities() {
  if (!RoomMatch()) return;
  g_NetRoom.extra_menu_priorities[0] = 1106;
  g_NetRoom.extra_menu_priorities[1] = 1116;
  g_NetRoom.extra_menu_page = 0;
}

int32_t NetWinCountX(int32_t side, int32_t text_width) {
  if (side != 0) return kWinCountLeftEdge;
  return kWinCountRightEdge - std::min(text_width, kWinCountMeasureWidth);
}

void NetBattle_DrawWinCount(int32_t side, int32_t y, uint32_t colour) {
  if (NetOnlineMode != 1 || NetOnlineSubMode == kNetMatchCasual) return;
  const std::string text = NetMenu().FormatNetWinCountText(side);
  // The system graphic font's first grid font.
  gfx::SysGrpFontEntry& font = gfx::GetSysGrpFont().Entry(0);
  const int32_t x = NetWinCountX(side, font.GetStringWidth(text.c_str()));
  font.DrawString(nullptr, x, y, text.c_str(), -1, -1, colour, 0);
}

void NetSessionPopup_Step() {
  if (!RoomMatch() && NetRoomSessionActive == 0) return;
  const int32_t hold = SaveData().PopupHoldOption() ? 20 : 1;
  MatchFlow().UpdateNetSessionPopup(0, 1, hold, 1);
  if (g_NetRoom.extra_menu_open != 0) NetMenu().PlayerMatchExtraMenu_Draw();
}

void NetSessionPopup_Close() { MatchFlow().CloseNetSessionPopup(); }

void NetBattleState_Draw() {
  if (NetOnlineFlag == 0 && ((NetOnlineSubMode == kNetMatchRanked && g_NetTrainingWait.on != 0) ||
                             (NetRoomSessionActive != 0 && g_NetRoom.notice_hold_flag == 0))) {
    NetMenu().BattleStateAnimes_Update();
  }
  NetMenu().DrawBattleStateMessage();
}

void NetConnectDialog_Step() {
  const int32_t state = NetMenu().ConnectDialog_State();
  if ((state == 0 || state == 1) && InputSource() == 2) {
    NetMenu().ConnectDialog_Update();
    NetMenu().ConnectDialog_Draw();
  }
}

void NetMatchingWindow_Draw() { MatchFlow().DrawMatchingWindow(); }
void NetTrainingWait_Draw(int32_t a) { MatchFlow().DrawNetTrainingWaitOverlay(a); }
void NetPlayerBoards_Submit() { MatchFlow().SubmitPlayerBoardRequests(); }

void UpdateNetOverlayFlag() {
  if (NetOnlineFlag != 0) {
    g_BtlHoldWords.net_hold_request = g_BtlProc.leave_reason != 0 ? 1 : 0;
  } else if (NetRoomSessionActive != 0) {
    const int32_t w = g_NetRoom.window_state;
    g_BtlHoldWords.net_hold_request = ((w != 0 && w != 9) || g_NetRoom.extra_menu_open != 0) ? 1 : 0;
  } else {
    g_BtlHoldWords.net_hold_request = (g_NetTrainingWait.on != 0 && g_NetTrainingWait.state == 2) ? 1 : 0;
  }
}

void NetSession_UpdateTransfer() {
  NetTrainingWaitState& wait = g_NetTrainingWait;
  const int32_t hold_kind = Btl_GetHoldKind();
  if (wait.on == 0 || hold_kind == 10 || NetOnlineFlag != 0) return;
  const bool held = hold_kind != 0;
  // 1 to 4: whether the waiting session should be active.
  int32_t wish = 1;
  auto block = [&] {
    if (wait.request_word == 1) wait.request_word = 2;
    wish = 0;
  };
  if (Training().TrainingMenuWaitBlock() == 1) {
    block();
  } else if (held) {
    const int32_t kind = Training().InBattleDialogKind();
    const int32_t sub = Training().InBattleDialogSubState();
    const bool dialog_kind = kind == 4 || kind == 5 || kind == 7;
    const bool dialog_sub = sub == 9 || sub == 10 || (sub >= 93 && sub <= 96) || sub == 100;
    if (dialog_kind && dialog_sub) {
      block();
    } else if (SceneEntryCode != 0 && g_SceneControl.scene_no != scene_no::kBattle) {
      wish = 0;
    }
  } else {
    wish = MatchFlow().IsNetworkSessionBroken() ? 0 : 1;
  }
  // 5: the hold flag.
  const bool dialog_flags = (Training().InBattleDialogFlags() & 0x3000000u) != 0;
  wait.hold_flag = (held && !dialog_flags && !Training().SlotLoadFlag()) ? 1 : 0;
  // 6: move the session when its activity differs from the wish.
  if (wait.session_state == 8) return;
  const int32_t activity = (wait.session_state == 2 || wait.session_state == 6) ? 1 : 0;
  if (activity != wish) MatchFlow().NetSession_EnterState(wish);
}

void NetTrainingWait_ClearWord() { g_NetTrainingWait.spare_word = 0; }

void NetBattle_SeedRandom() {
  if (NetOnlineFlag == 0) return;
  RandGen_Seed(&g_net_rand, g_seed_counter);
  ++g_seed_counter;
}

RandGenState* NetBattleRandGen() { return &g_net_rand; }
int32_t NetBattleSeedCounter() { return g_seed_counter; }

NetRollbackTiming& GetNetRollbackTiming() { return g_timing; }

int32_t NetRollbackTiming_Tick() {
  NetRollbackTiming& t = g_timing;
  if (NetOnlineFlag != 0) {
    if (t.sample_count != 0) t.average = t.sample_sum / t.sample_count;
    if (t.pass_index % 60 == 0 && t.sample_count != 0) {
      t.sample_count = 1;
      t.sample_sum = t.average;
    }
    ++t.pass_index;
  }
  return t.pass_index % 60;
}

RoomTurnNoticeState& GetRoomTurnNotice() { return g_notice; }

void RoomTurnNotice_Reset() {
  NetMenu().MessageWindow_Release();
  NetMenu().MessageWindow_Reset();
  g_notice = RoomTurnNoticeState{};
}

bool RoomTurnNotice_IsWaiting() { return NetRoomSessionActive != 0 && g_notice.state == 2; }

void RoomTurnNotice_RunInBattle() {
  if (NetRoomSessionActive == 0) return;
  if (g_notice.started == 0) {
    NetMenu().MessageWindow_Reset();
    g_notice.started = 1;
    g_notice.timer = kTurnNoticeTimer;
    g_notice.state = 1;
  }
  const bool busy = NetMenu().RoomTurnNotice_Update();
  switch (g_notice.state) {
    case 4:
    case 6: NetMenu().DrawNetMessageOverlay(); break;
    case 11:
      NetMenu().DrawNetMessageOverlay();
      DrawColorFade();
      break;
    case 12:
      DrawColorFade();
      [[fallthrough]];
    case 5:
    case 9:
      NetMenu().DrawNetMessageOverlay();
      DrawNowLoading();
      break;
    case 13:
      if (g_notice.fade_flag != 0) DrawColorFade();
      break;
    case 2:
    case 3:
    case 7:
    case 8:
    case 10: {
      const int32_t kind = NetMenu().MessageWindow_Kind();
      if (NetMenu().MessageWindow_IsOpen() && kind >= 1 && kind <= 3) {
        NetMenu().MessageWindow_DrawSlideText();
      }
      break;
    }
    default: break;  // 1 and anything outside 1 to 13 draw nothing
  }
  if (!busy) NetMenu().MessageWindow_Reset();
}

bool NetIsRemoteOrWatching(int32_t side) {
  return NetOnlineFlag != 0 && (NetLocalSide < 0 || side == NetRemoteSide);
}
bool NetIsWatching() { return NetOnlineFlag != 0 && NetLocalSide < 0; }
bool NetIsOnline() { return NetOnlineFlag != 0; }
bool IsReplayInput() { return InputSource() == kReplayModePlayback; }
bool IsDemoBattle() { return g_BtlSetting.IsDemo(); }
bool ResultsNotRecorded() { return IsDemoBattle() || IsReplayInput() || NetIsWatching(); }
bool NetIsRankedMatch() { return NetOnlineMode == 1 && NetOnlineSubMode == kNetMatchRanked && NetOnlineFlag != 0; }

void NetDisplayTable_Set(int32_t side, int32_t entry, int32_t value) {
  if (side < 0 || side > 1 || entry < 0 || entry >= kNetDisplayEntries) return;
  g_display[side][entry] = value;
}

int32_t NetDisplayTable_Get(int32_t side, int32_t entry) {
  if (side < 0 || side > 1 || entry < 0 || entry >= kNetDisplayEntries) return 0;
  return g_display[side][entry];
}

void ResetOnlineHooks() {
  SetMatchFlowHost(nullptr);
  SetNetMenuHost(nullptr);
  SetTrainingHost(nullptr);
  SetSaveDataHost(nullptr);
  g_match_window.anime.Finalize();
  delete g_match_window.cut_data;
  g_match_window.cut_data = nullptr;
  g_match_window.windows[0] = g_match_window.windows[1] = nullptr;
  g_match_window.loaded = g_match_window.prepared = g_match_window.input_display = g_match_window.shown = 0;
  g_notice = RoomTurnNoticeState{};
  g_timing = NetRollbackTiming{};
  g_net_rand = RandGenState{};
  g_seed_counter = 0;
  for (auto& row : g_display) std::fill(std::begin(row), std::end(row), 0);
}

}  // namespace online
