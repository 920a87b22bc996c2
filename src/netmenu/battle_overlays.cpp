/*
 * Steps and draws the network displays over a battle, choosing from the shared online state which
 * of them act in a frame. The watcher's match windows live in the set from GetMatchWindowSet,
 * which NetMatchWindow_Prepare fills and NetMatchWindow_Release empties. The turn notice lives in
 * g_notice: RoomTurnNotice_RunInBattle starts it, lets RoomTurnNotice_Update advance it and then
 * draws by the state that update left. GetRoomTurnNotice hands out the same record by reference,
 * so a state written through it decides what the next call does.
 */
#include "netmenu/battle_overlays.h"

#include <algorithm>
#include <string>

#include "battle/battle_words.h"
#include "gfx/sys_font.h"
#include "netmenu/net_menu.h"
#include "online/match_flow.h"
#include "online/online_hooks.h"
#include "online/online_state.h"
#include "save/sys_save_data.h"
#include "scene/color_fade.h"
#include "scene/now_loading.h"
#include "scene/part_anime.h"

using namespace scene;
using namespace battle;

namespace netmenu {

namespace {

using online::g_NetRoom;
using online::NetLocalSide;
using online::NetOnlineMode;
using online::NetRoomSessionActive;

constexpr const char* kMatchWindowPath = "grpdat/Network/new/network00.pat";
// The save data keeps eight unlock flags (0 to 7): asked for flag 12, the
// save data has none, so the windows' shown flag keeps its value.
constexpr int32_t kMatchWindowUnlockFlag = 12;
constexpr int32_t kWinCountRightEdge = 580;
constexpr int32_t kWinCountMeasureWidth = 570;
constexpr int32_t kWinCountLeftEdge = 710;
constexpr int32_t kTurnNoticeTimer = 900;
constexpr int32_t kPopupHoldFrames = 20;

RoomTurnNoticeState g_notice;

bool RoomMatch() { return NetOnlineMode == 2; }

// A null pointer from the save data means it has no such flag, and that counts as locked.
bool SaveUnlockFlag(int32_t flag) {
  const uint8_t* set = save::sysdata::UnlockFlag(flag);
  return set != nullptr && *set != 0;
}

}  // namespace

// Acts under the same two conditions as NetMatchWindow_Prepare: a room match and a negative local
// side. The window pointers are cleared once the anime they were added to is finalized, and
// cut_data is nulled so a second call deletes nothing.
void NetMatchWindow_Release() {
  if (!RoomMatch() || NetLocalSide >= 0) return;
  online::MatchWindowSet& m = online::GetMatchWindowSet();
  delete m.cut_data;
  m.cut_data = nullptr;
  m.anime.Finalize();
  m.windows[0] = nullptr;
  m.windows[1] = nullptr;
  NetRoomBattleNotice_Release();
  NetRoomBattleNotice_Reset();
}

// The prepared mark is set even when the room shows no windows, so later calls stop at the first
// test while it stays set. The loaded mark guards the file load alone.
void NetMatchWindow_Prepare() {
  online::MatchWindowSet& m = online::GetMatchWindowSet();
  if (!RoomMatch() || NetLocalSide >= 0 || m.prepared != 0) return;
  if (g_NetRoom.match_window_flag != 0 && m.loaded == 0) {
    m.loaded = 1;
    if (SaveUnlockFlag(kMatchWindowUnlockFlag)) m.shown = 1;
    // Data left from an earlier load is freed before its pointer is overwritten; deleting null is
    // harmless.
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

void NetRoomBattleNotice_Step() {
  if (!RoomMatch() || NetLocalSide >= 0) return;
  UpdateNetRoomBattleNotice();
  DrawNetRoomBattleNotice();
}

// A side 0 text 100 wide starts at 580 - 100 = 480. One 600 wide is counted as 570 and starts at
// 10, so the start never falls below that. Side 1 ignores the width.
int32_t NetWinCountX(int32_t side, int32_t text_width) {
  if (side != 0) return kWinCountLeftEdge;
  return kWinCountRightEdge - std::min(text_width, kWinCountMeasureWidth);
}

void NetBattle_DrawWinCount(int32_t side, int32_t y, uint32_t colour) {
  if (NetOnlineMode != 1 || online::NetOnlineSubMode == kNetMatchCasual) return;
  const std::string text = FormatNetWinCountText(side);
  // The system graphic font's first grid font.
  gfx::SysGrpFontEntry& font = gfx::GetSysGrpFont().Entry(0);
  const int32_t x = NetWinCountX(side, font.GetStringWidth(text.c_str()));
  font.DrawString(nullptr, x, y, text.c_str(), -1, -1, colour, 0);
}

void NetSessionPopup_Step() {
  if (!RoomMatch() && NetRoomSessionActive == 0) return;
  const int32_t hold = save::PopupHoldOption() ? kPopupHoldFrames : 1;
  online::UpdateNetSessionPopup(0, 1, hold, 1);
  if (g_NetRoom.extra_menu_open != 0) PlayerMatchExtraMenu_Draw();
}

// The message is drawn on every call, but the animations advance here only while NetOnlineFlag is
// 0 and either a ranked training wait is on or a room session has no notice hold.
void NetBattleState_Draw() {
  if (online::NetOnlineFlag == 0 &&
      ((online::NetOnlineSubMode == kNetMatchRanked && online::g_NetTrainingWait.on != 0) ||
       (NetRoomSessionActive != 0 && g_NetRoom.notice_hold_flag == 0))) {
    BattleStateAnimes_Update();
  }
  DrawBattleStateMessage();
}

RoomTurnNoticeState& GetRoomTurnNotice() { return g_notice; }

// Putting back the default record clears started, so the next RoomTurnNotice_RunInBattle begins
// again from state 1 with a full timer.
void RoomTurnNotice_Reset() {
  MessageWindow_Release();
  MessageWindow_Reset();
  g_notice = RoomTurnNoticeState{};
}

bool RoomTurnNotice_IsWaiting() { return NetRoomSessionActive != 0 && g_notice.state == 2; }

void RoomTurnNotice_RunInBattle() {
  if (NetRoomSessionActive == 0) return;
  // Runs on the first call after a reset only; started keeps later frames from refilling the
  // timer.
  if (g_notice.started == 0) {
    MessageWindow_Reset();
    g_notice.started = 1;
    g_notice.timer = kTurnNoticeTimer;
    g_notice.state = 1;
  }
  // The update comes before the switch, so a state entered in this frame is also drawn in this
  // frame.
  const bool busy = RoomTurnNotice_Update();
  switch (g_notice.state) {
    case 4:
    case 6: DrawNetMessageOverlay(); break;
    case 11:
      DrawNetMessageOverlay();
      DrawColorFade();
      break;
    // State 12 draws what states 5 and 9 draw, with the colour fade issued before the message;
    // state 11 issues its fade after the message.
    case 12:
      DrawColorFade();
      [[fallthrough]];
    case 5:
    case 9:
      DrawNetMessageOverlay();
      GetNowLoading().Draw();
      break;
    case 13:
      if (g_notice.fade_flag != 0) DrawColorFade();
      break;
    case 2:
    case 3:
    case 7:
    case 8:
    case 10: {
      const int32_t kind = MessageWindow_Kind();
      if (MessageWindow_IsOpen() && kind >= 1 && kind <= 3) MessageWindow_DrawSlideText();
      break;
    }
    default: break;  // 1 and anything outside 1 to 13 draw nothing
  }
  // Comes after the drawing, so the last busy-free frame still sees the window as the update left
  // it.
  if (!busy) MessageWindow_Reset();
}

void ResetBattleOverlays() {
  g_notice = RoomTurnNoticeState{};
  MessageWindow_Reset();
}

}  // namespace netmenu
