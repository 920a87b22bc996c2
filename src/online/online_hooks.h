// Public header of src/online (namespace online).
// Small operations the battle process and the battle scene call at fixed
// points (set-up, every frame, drawing, end of battle) so that the battle
// needs no knowledge of the online flows: room-match notices and windows over
// a running battle, matchmaking win counts, the session pop-up, a room's turn
// notice, per-match random seeding, and predicates that tell battle code
// whether a side is controlled on this machine. Most act only in one online
// mode and do nothing otherwise. They read the shared online state of
// online/online_state.h; the windows, notices and sessions they drive belong to
// the subsystems above and are reached through the hosts below, which the
// shell hands in.
#pragma once

#include <cstdint>
#include <string>

#include "core/random.h"
#include "scene/part_anime_manager.h"

class CPaniData;

namespace online {

// What the hooks ask of the subsystems above the online layer. Each
// interface is owned here and implemented by its subsystem once built; the
// shell hands the implementations in at start-up. Null puts the default
// back, which answers as if nothing of that subsystem were open.

// The online match flow: the room protocol and session workers, the
// session pop-up, the matching and training-wait windows, player boards.
class MatchFlowHost {
 public:
  virtual ~MatchFlowHost() = default;
  virtual void FinishNetworkBattle() {}
  virtual void ReportMatchStatus(int32_t /*status*/) {}
  virtual bool NetRoom_IsBattleRequested() { return false; }
  virtual void NetSession_EnterState(int32_t /*flag*/) {}
  virtual bool IsNetworkSessionBroken() { return false; }
  virtual void UpdateNetSessionPopup(int32_t /*a*/, int32_t /*b*/, int32_t /*hold*/, int32_t /*d*/) {}
  virtual void CloseNetSessionPopup() {}
  virtual void DrawMatchingWindow() {}
  virtual void DrawNetTrainingWaitOverlay(int32_t /*flag*/) {}
  virtual void SubmitPlayerBoardRequests() {}
};
void SetMatchFlowHost(MatchFlowHost* host);

// The network menus' widgets shown over a battle: the room battle notice,
// win-count texts, the in-room extra menu, the battle-state message, the
// connect dialog, and the room turn notice with its message window.
class NetMenuHost {
 public:
  virtual ~NetMenuHost() = default;
  virtual void UpdateNetRoomBattleNotice() {}
  virtual void DrawNetRoomBattleNotice() {}
  virtual void NetRoomBattleNotice_Release() {}
  virtual void NetRoomBattleNotice_Reset() {}
  virtual std::string FormatNetWinCountText(int32_t /*side*/) { return {}; }
  virtual void PlayerMatchExtraMenu_Draw() {}
  virtual void DrawBattleStateMessage() {}
  virtual void BattleStateAnimes_Update() {}
  virtual int32_t ConnectDialog_State() { return -1; }
  virtual void ConnectDialog_Update() {}
  virtual void ConnectDialog_Draw() {}
  // False once the notice is idle.
  virtual bool RoomTurnNotice_Update() { return false; }
  virtual void MessageWindow_Reset() {}
  virtual void MessageWindow_Release() {}
  virtual bool MessageWindow_IsOpen() { return false; }
  virtual int32_t MessageWindow_Kind() { return 0; }
  virtual void MessageWindow_DrawSlideText() {}
  virtual void DrawNetMessageOverlay() {}
};
void SetNetMenuHost(NetMenuHost* host);

// The training mode: its menu and in-battle dialog, the state slots and
// the input display a room match shows.
class TrainingHost {
 public:
  virtual ~TrainingHost() = default;
  virtual int32_t TrainingMenuWaitBlock() { return 0; }
  virtual int32_t InBattleDialogKind() { return 0; }
  virtual int32_t InBattleDialogSubState() { return 0; }
  virtual uint32_t InBattleDialogFlags() { return 0; }
  virtual bool SlotLoadFlag() { return false; }
  virtual void InputDisplay_Clear() {}
  // Active, side entries on the room's records.
  virtual void InputDisplay_Activate() {}
  virtual int32_t InputDisplay_Update() { return 0; }
  virtual int32_t InputDisplay_GetActive() { return 0; }
};
void SetTrainingHost(TrainingHost* host);

// What the saved settings and unlocks say.
class SaveDataHost {
 public:
  virtual ~SaveDataHost() = default;
  // The option that holds the session pop-up open longer.
  virtual bool PopupHoldOption() { return false; }
  virtual bool SaveUnlockFlag(int32_t /*flag*/) { return false; }
};
void SetSaveDataHost(SaveDataHost* host);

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
// Draws the side's win count with the system graphic font: side 0 ends at
// x 580 (its width counted up to 570), side 1 starts at x 710.
void NetBattle_DrawWinCount(int32_t side, int32_t y, uint32_t colour);
int32_t NetWinCountX(int32_t side, int32_t text_width);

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

// Tests: back to the state at load (the hosts too).
void ResetOnlineHooks();

}  // namespace online
