// Public header of src/netmenu (namespace netmenu): the network menu's
// state machine (scene 49) and what it stands on.
//
// The menu waits for its resources, fades in, starts what its entry kind
// asks for, signs the player in through the online mode flow, uploads the
// player's online record, runs the top menu and the online screens it
// starts, and on the way out closes the online session and fades out. Each
// frame's Update returns the scene result (0 stay; 1 or 5 leave for a
// battle; 2 leave for a replay, a board or a room exit; 3 or 4 enter again
// with entry kind 5 or 6; 6 or 7 leave keeping the session; 8 leave for the
// title; -1 failure) with the details in the exit record.
//
// What the menu drives is handed in at construction: the online side
// (NetMenuOnline), the screens (NetMenuScreens) and the resource worker.
// Losing the storefront, the network or the session in a screen that checks
// for it shows its notice (messages 67 to 70) and leaves through the online
// flow's end to the title. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "netmenu/net_menu_records.h"
#include "netmenu/net_menu_worker.h"
#include "online/net_receive_control.h"
#include "scene/now_loading.h"
#include "scene/scene_step.h"

namespace online {
class CNetworkCommonDialog;
}

namespace netmenu {

// The online side as the menu sees it.
class NetMenuOnline {
 public:
  virtual ~NetMenuOnline() = default;
  // The online side's own per-frame step, before the menu reads it.
  virtual void UpdateFrame() = 0;
  // The loss words: the session or the service's servers (target 2), the
  // network (target 1), the storefront's sign-in (target 0).
  virtual bool SessionLost() = 0;
  virtual bool NetworkLost() = 0;
  virtual bool StorefrontLost() = 0;
  // The online mode flow: its state word, the sign-in start, one step
  // (true while it runs), its result (0 online, 4 network unavailable,
  // other values a failure) and the leave.
  virtual int32_t FlowState() = 0;
  virtual void BeginSignIn() = 0;
  virtual bool StepFlow() = 0;
  virtual int32_t FlowResult() = 0;
  virtual void BeginFlowEnd() = 0;
  virtual void DrawFlow() = 0;
  virtual online::CNetworkCommonDialog& Dialog() = 0;
  // The upload of the player's online record to request slot 0: false when
  // it cannot start; then polled (true while it runs), its result read
  // (negative a failure) and the slot ended.
  virtual bool StartRecordUpload() = 0;
  virtual bool PollRecordUpload() = 0;
  virtual int32_t RecordUploadResult() = 0;
  virtual void EndRecordUpload() = 0;
  // The online session: still connecting; reset and left; a network task
  // is busy; the player is in a room.
  virtual bool IsSessionConnecting() = 0;
  virtual void ResetAndLeaveSession() = 0;
  virtual bool IsTaskBusy() = 0;
  virtual bool InRoom() = 0;
  // What a battle left behind when the menu comes back from it: the room
  // protocol's end of the battle (finish) and the battle's rollback
  // session.
  virtual void ClearBattleLeftovers(bool finish) = 0;
  // A lobby chosen from outside the game (an invitation, "+connect_lobby")
  // waits to be joined.
  virtual bool LobbyJoinPending() = 0;
  // The signed-in player's name (empty before the sign-in).
  virtual std::string PlayerName() = 0;
};

// Screens the menu starts.
enum class NetScreen : int32_t {
  kLobby = 0,        // casual (arg 0) or rank (arg 1) matchmaking; exit codes 2 .. 10
  kRoomProcess = 1,  // player-match rooms (arg: the kPlayerMatch modes below); results 2 .. 13
  kRankingBoard = 2, // result 1 back
  kReplayBoard = 3,  // result 1 back
  kReplayMenu = 4,   // result 1 closed, 3 a replay chosen (ScreenData: which)
};
inline constexpr int32_t kNetScreenCount = 5;

// The room process's arguments, the player-match screen's modes (2: back
// into the room list after a room's battle; 3: into the lobby an
// invitation or the command line chose; 4: an entry the player was
// refused; 5: into the room of the online battle just played, its two
// players).
enum : int32_t {
  kPlayerMatchSearch = 0,
  kPlayerMatchCreate = 1,
  kPlayerMatchReturn = 2,
  kPlayerMatchJoinPending = 3,
  kPlayerMatchRefused = 4,
  kPlayerMatchBattleRoom = 5,
};

// The top menu and the online screens, each stepped once a frame while it
// runs and drawn after the step.
class NetMenuScreens {
 public:
  virtual ~NetMenuScreens() = default;
  // The menu is entered: the sub-screens reset and made ready.
  virtual void EnterMenu() = 0;
  // The top menu: open, step (true while it runs, then a choice 2 .. 18 and
  // its data), draw.
  virtual void OpenTopMenu(bool fade) = 0;
  virtual bool UpdateTopMenu(const scene::MenuInput& input) = 0;
  virtual int32_t TopMenuChoice() = 0;
  virtual int32_t TopMenuData() = 0;
  virtual void DrawTopMenu() = 0;
  // Another screen: start with its argument, step (true while it runs),
  // its result and data, draw.
  virtual void StartScreen(NetScreen screen, int32_t arg) = 0;
  virtual bool UpdateScreen(NetScreen screen, const scene::MenuInput& input) = 0;
  virtual int32_t ScreenResult(NetScreen screen) = 0;
  virtual int32_t ScreenData(NetScreen screen) = 0;
  virtual void DrawScreen(NetScreen screen) = 0;
  // The menu's background and header, under every screen once the
  // resources are loaded.
  virtual void DrawCommon() = 0;
};

// Menu states (0, 6 and 14 only wait; a value no state uses fails).
enum : int32_t {
  kMenuFailed = -1,
  kMenuIdle = 0,
  kMenuLoading = 1,
  kMenuFadeIn = 2,
  kMenuConnectionNotice = 3,
  kMenuPadChoice = 4,
  kMenuSignIn = 5,
  kMenuHeld = 6,
  kMenuUpload = 10,
  kMenuTop = 12,
  kMenuFlowEnding = 13,
  kMenuFadeOut = 15,
  kMenuLobby = 16,
  kMenuRoomProcess = 17,
  kMenuBackToTop = 18,
  kMenuRankingBoard = 19,
  kMenuReplayMenu = 20,
  kMenuReplayBoard = 21,
  kMenuLeaveClose = 23,
  kMenuLeaveNotice = 24,
  kMenuLeaveWait = 25,
  kMenuUploadFailed = 27,
};

// Dialog messages the menu opens (rows of the shared dialog table).
enum : int32_t {
  kMsgLeaving = 7,
  kMsgSessionConnecting = 13,
  kMsgStorefrontLost = 67,
  kMsgNetworkLost = 68,
  kMsgSessionLost = 69,
  kMsgRoomNetworkLost = 70,
  kMsgChoosePad = 81,
  kMsgUploading = 125,
  kMsgUploadFailed = 129,
};
inline constexpr int32_t kMenuDialogLayer = 200;
inline constexpr int32_t kMenuFadeFrames = 12;
inline constexpr int32_t kUploadNoticeFrames = 90;
inline constexpr int32_t kEntryKindCount = 14;

struct NetworkMenuState {
  int32_t state = kMenuIdle;
  int32_t padFlags = 0;
  int32_t frameCount = 0;
  int32_t entryKind = 0;
  int32_t entryOption = 0;
  int32_t leaveKind = 0;
  int32_t leaveTarget = -1;
  int32_t skipLoad = 0;
  int32_t fadeSubScreen = 0;
  uint8_t loaded = 0;
  int32_t pendingReturn = 0;
  // The local player's pad chosen in state 4, -1 none.
  int32_t pad = -1;
};

class NetworkMenu {
 public:
  NetworkMenu(NetMenuOnline& online, NetMenuScreens& screens, NetworkMenuWorker& worker);
  NetworkMenu(const NetworkMenu&) = delete;
  NetworkMenu& operator=(const NetworkMenu&) = delete;

  // Records what the menu is entered for and starts the resource load:
  // true when the menu is now loading (state 1). A kind above 13, a menu
  // not idle, or a worker busy or without a thread gives state -1.
  bool Enter(int32_t entry_kind, int32_t entry_option, int32_t pending_return);
  // One frame: the scene result.
  int32_t Update(const scene::MenuInput& input);
  // Queues what the state shows.
  void Draw();
  // Back to idle with every word cleared (a fresh entry from the main menu).
  void Clear();
  // Back to idle keeping the words a re-entry reads (level 2: the boards'
  // lists too).
  void ResetState(int32_t level);

  const NetworkMenuState& state() const { return s_; }
  const NetworkMenuExitRequest& exit() const { return exit_; }
  // The last loss notice shown (0 none yet).
  int32_t loss_message() const { return loss_message_; }
  scene::CNowLoading& now_loading() { return now_loading_; }
  // The words a battle's exit leaves the next entry (and tests) to set.
  online::NetMatchKind& match_kind() { return match_kind_; }
  void set_lobby_return(bool on) { lobby_return_ = on; }
  // How often the top menu has opened since the game started (an entry's
  // reset keeps it): a scripted run waits for the next one.
  int32_t top_menu_opens() const { return top_menu_opens_; }

 private:
  // Entry and the screens it starts.
  void StartEntry();
  void StartSignIn();
  void StartFadeIn();
  void StartPlayerDataUpload();
  void ReturnToTopMenu(bool fade);
  void OpenTopMenu(bool fade);
  void StartLobby(int32_t mode);
  void StartRoomProcess(int32_t mode);
  void OpenBoard(int32_t state, int32_t flag);
  void OpenReplayMenu();
  void ReturnFromNetworkBattle(int32_t target);
  // The ways out.
  bool LossCheck(int32_t kind, bool storefront_in_sign_in);
  void StartLeave(int32_t target, int32_t kind);
  void LeaveSessionAndSwitch(int32_t target);
  void SwitchWithoutSession(int32_t target);
  void EndOnlineFlow();
  // The states' own steps.
  int32_t UpdateLoading();
  void UpdateConnectionNotice();
  void UpdatePadChoice(const scene::MenuInput& input);
  void UpdateSignIn();
  void UpdateUpload();
  int32_t UpdateTopMenu(const scene::MenuInput& input);
  int32_t UpdateLobby(const scene::MenuInput& input);
  int32_t UpdateRoomProcess(const scene::MenuInput& input);
  int32_t UpdateBoard(const scene::MenuInput& input);
  int32_t UpdateReplayMenu(const scene::MenuInput& input);
  void UpdateLeaveClose();
  bool IsPendingReturn() const { return s_.pendingReturn >= 1 && s_.pendingReturn <= 5; }
  void RestartLoadingOverlay(int32_t layer);
  void DrawBackdrop();
  void DrawFade();

  NetMenuOnline& online_;
  NetMenuScreens& screens_;
  NetworkMenuWorker& worker_;
  NetworkMenuState s_;
  NetworkMenuExitRequest exit_;
  online::NetMatchKind match_kind_;
  scene::CNowLoading now_loading_;
  // The worker's options of this entry.
  uint8_t option_a_ = 0;
  uint8_t option_b_ = 0;
  bool lobby_return_ = false;
  bool pending_wait_ = false;
  bool close_asked_ = false;
  bool board_close_asked_ = false;
  NetScreen board_ = NetScreen::kRankingBoard;
  int32_t loss_message_ = 0;
  int32_t room_mode_ = 0;
  int32_t top_menu_opens_ = 0;
};

}  // namespace netmenu
