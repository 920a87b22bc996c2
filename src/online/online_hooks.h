// Public header of src/online (namespace online).
// Small operations the battle process and the battle scene call at fixed
// points (set-up, every frame, drawing, end of battle) so that the battle
// needs no knowledge of the online flows: room-match notices and windows over
// a running battle, matchmaking win counts, the session pop-up, a room's turn
// notice, per-match random seeding, and predicates that tell battle code
// whether a side is controlled on this machine. Most act only in one online
// mode and do nothing otherwise. They read the shared online state of
// online/online_state.h; the windows, notices and sessions they drive belong to
// the online subsystems and are reached through OnlineHookSeams.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/random.h"
#include "scene/part_anime_manager.h"

class CPaniData;

namespace online {

struct OnlineHookSeams {
  // Room protocol and session (the online match flow).
  std::function<void()> FinishNetworkBattle;
  std::function<void(int32_t status)> ReportMatchStatus;
  std::function<bool()> NetRoom_IsBattleRequested;
  std::function<void(int32_t flag)> NetSession_EnterState;
  std::function<bool()> IsNetworkSessionBroken;
  std::function<void(int32_t a, int32_t b, int32_t hold, int32_t d)> UpdateNetSessionPopup;
  std::function<void()> CloseNetSessionPopup;
  std::function<void()> DrawMatchingWindow;
  std::function<void(int32_t flag)> DrawNetTrainingWaitOverlay;
  std::function<void()> SubmitPlayerBoardRequests;
  // Network menus and their widgets.
  std::function<void()> UpdateNetRoomBattleNotice;
  std::function<void()> DrawNetRoomBattleNotice;
  std::function<void()> NetRoomBattleNotice_Release;
  std::function<void()> NetRoomBattleNotice_Reset;
  std::function<std::string(int32_t side)> FormatNetWinCountText;
  std::function<void()> PlayerMatchExtraMenu_Draw;
  std::function<void()> DrawBattleStateMessage;
  std::function<void()> BattleStateAnimes_Update;
  std::function<int32_t()> ConnectDialog_State;
  std::function<void()> ConnectDialog_Update;
  std::function<void()> ConnectDialog_Draw;
  // The room turn notice's message window and its steps.
  std::function<bool()> RoomTurnNotice_Update;  // false once the notice is idle
  std::function<void()> MessageWindow_Reset;
  std::function<void()> MessageWindow_Release;
  std::function<bool()> MessageWindow_IsOpen;
  std::function<int32_t()> MessageWindow_Kind;
  std::function<void()> MessageWindow_DrawSlideText;
  std::function<void()> DrawNetMessageOverlay;
  // Drawing: the system graphic font, and the overlays shared with menus.
  std::function<int32_t(const std::string& text, int32_t max_width)> SysGrpFont_Measure;
  std::function<void(int32_t x, int32_t y, uint32_t colour, const std::string& text)> SysGrpFont_DrawString;
  std::function<void()> DrawColorFade;   // default: the screen colour fade
  std::function<void()> NowLoading_Draw; // default: the scene services' overlay
  // Training facts.
  std::function<int32_t()> TrainingMenuWaitBlock;
  std::function<int32_t()> InBattleDialogKind;
  std::function<int32_t()> InBattleDialogSubState;
  std::function<uint32_t()> InBattleDialogFlags;
  std::function<bool()> SlotLoadFlag;
  std::function<bool()> PopupHoldOption;
  std::function<bool(int32_t flag)> SaveUnlockFlag;
  // The training input display.
  std::function<void()> InputDisplay_Clear;
  std::function<void()> InputDisplay_Activate;  // active, side entries on the room's records
  std::function<int32_t()> InputDisplay_Update;
  std::function<int32_t()> InputDisplay_GetActive;
};
OnlineHookSeams& GetOnlineHookSeams();
void ResetOnlineHookSeams();

// ---- room match ----
// All but NetRoom_IsSelfListed do nothing outside a room match
// (NetOnlineMode 2).
bool NetRoom_IsSelfListed();
void NetRoomBattle_InitInputDisplay();
int32_t NetRoomBattle_UpdateInputDisplay(bool update, bool ask);
void NetMatchWindow_Release();
void NetMatchWindow_Prepare();
bool NetMatchWindow_IsShown();
void NetRoomBattleNotice_Step();
void NetRoomBattleEnd_Check();
void NetRoom_SetExtraMenuPriorities();

struct MatchWindowSet {
  CPaniData* cut_data = nullptr;  // "grpdat/Network/new/network00.pat"
  CPaniData_AnimeManager anime;
  CPaniData_Anime* windows[2] = {nullptr, nullptr};  // left, right
  uint8_t loaded = 0;
  uint8_t prepared = 0;
  uint8_t input_display = 0;
  uint8_t shown = 0;
};
MatchWindowSet& GetMatchWindowSet();

// ---- matchmaking ----
// Draws the side's win count: side 0 ends at x 580, side 1 starts at x 710.
void NetBattle_DrawWinCount(int32_t side, int32_t y, uint32_t colour);

// ---- session and overlays ----
void NetSessionPopup_Step();
void NetSessionPopup_Close();
void NetBattleState_Draw();
void NetConnectDialog_Step();
void NetMatchingWindow_Draw();
void NetTrainingWait_Draw(int32_t a);
void NetPlayerBoards_Submit();
void UpdateNetOverlayFlag();
void NetSession_UpdateTransfer();
void NetTrainingWait_ClearWord();
void NetBattle_SeedRandom();
// The generator NetBattle_SeedRandom seeds and the number of seeds so far.
RandGenState* NetBattleRandGen();
int32_t NetBattleSeedCounter();

struct NetRollbackTiming {
  uint32_t sample_count = 0;
  uint32_t sample_sum = 0;
  uint32_t average = 0;
  int32_t pass_index = 0;
};
NetRollbackTiming& GetNetRollbackTiming();
int32_t NetRollbackTiming_Tick();

// ---- room turn notice ----
struct RoomTurnNoticeState {
  int32_t state = 0;  // 0 idle, 1 to 13
  int32_t timer = 0;
  uint8_t started = 0;
  uint8_t fade_flag = 0;
  int32_t word_a = 0xFFFF;
  int32_t word_b = -1;
};
RoomTurnNoticeState& GetRoomTurnNotice();
void RoomTurnNotice_Reset();
bool RoomTurnNotice_IsWaiting();
void RoomTurnNotice_RunInBattle();

// ---- side predicates ----
// Replay playback and demo battles are the battle's own words
// (battle/battle_words.h, battle/battle_setup.h).
bool NetIsRemoteOrWatching(int32_t side);
bool NetIsWatching();
bool NetIsOnline();
bool IsReplayInput();
bool IsDemoBattle();
bool ResultsNotRecorded();
bool NetIsRankedMatch();

inline constexpr int32_t kNetDisplayEntries = 41;
void NetDisplayTable_Set(int32_t side, int32_t entry, int32_t value);
int32_t NetDisplayTable_Get(int32_t side, int32_t entry);

// Tests: back to the state at load.
void ResetOnlineHooks();

}  // namespace online
