// Public header of src/netmenu (namespace netmenu): the room list, the
// spine of the player-match rooms: from the create menu it makes a room on
// the service and enters it as its owner; from the search menu it searches
// the service's rooms with the menu's conditions, shows what it found on
// the room list page and, once the player picks a room, joins it and
// enters it as a guest. Every wait shows its message in the shared dialog;
// a cancel there (the pad's cancel) closes the dialog first and then
// leaves what was begun. A failure shows its message, leaves the session
// and goes back to the menu it came from, or ends the list.
//
// What the service is asked goes through `RoomListLink`, which the game
// builds over its session tasks, room search and room layer. In the room
// the list keeps the player there until the room ends or the player
// leaves it, with cancel or through the room's pop-up menu (the start
// button calls it up; its questions open in the shared dialog); the
// room's own screen draws it. Back from a room's battle the result window
// asks whether to keep the battle as a replay (its first line keeps it;
// the second, a cancel or the time run out keep nothing) and the player
// is in the room again. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "netmenu/net_battle_room.h"
#include "netmenu/net_menu_panel.h"
#include "netmenu/net_mode_switch.h"
#include "netmenu/net_result_window.h"
#include "online/room_search_task.h"
#include "online/session_tasks.h"
#include "scene/scene_step.h"

namespace online {
class CNetworkCommonDialog;
}
namespace netwidgets {
class MenuSounds;
struct NetworkWidgetSet;
}

namespace netmenu {

class BoardButtonSource;
class PlayerMatchCreateFlowStep;
class PlayerMatchSearchFlowStep;
class RoomExtraDialogs;
class RoomSessionPopup;
struct RoomPopupInput;
class RoomScreen;
class RoomScreenLink;
struct NetworkMenuTables;

// ---- what a room publishes and what a search asks

// The create menu's value indices by row (kCreateRows of them) and the
// search's conditions (the search result record's eleven values, rows 3
// to 9, then 0, 1, 0, then row 1) with the keyword.
inline constexpr int32_t kRoomKeyValues = 16;

// The room of the create menu's choices as the service publishes it: the
// member limit (row 3, from 2), search attribute 7 the version's key,
// 8 the member band (1: two, 2: three to five, 3: six to nine), 9 and 10
// the lowest and highest grade the room lets in (rows 6 and 7), 11 the
// owner's level, 12 the rounds (row 5: standard 0, 1 to 4 as 4 to 1),
// string attribute 27 the comment, and the room information with the
// room's name. A search finds it when its conditions let those through
// (online::RoomSearchGlobals::BuildFilters, over PlayerMatchSearch).
online::SessionPublication PlayerMatchRoom(const int32_t values[kRoomKeyValues], const std::string& name,
                                           const std::string& comment, int32_t level, int32_t version);
// The search conditions of the search menu's decided conditions, the
// player's level and the network version: the search's rule words in
// their order (full rooms, lowest and highest grade, the level, the
// rounds and spectators mapped 0, 4, 3, 2, 1, the member band, 5, 0, 1,
// the connection, the room kind, 0), the version's key and the keyword.
online::MatchSearchConditions PlayerMatchSearch(const int32_t conditions[11], const std::string& keyword,
                                                int32_t level, int32_t version);
// Whether a room's attributes pass one search's filters, as the service
// decides it (for the tests and the list's own check).
bool RoomPassesFilters(const online::IntAttributes& ints, const online::MatchSearchConditions& search);

// ---- the online side

// What the room screen opens with: the fighters the player may pick from,
// the one picked first and its colour.
struct RoomScreenStart {
  std::vector<int32_t> fighters;
  int32_t first_pick = -1;
  int32_t colour = 0;
};

// One room of the last search as the list shows it.
struct RoomListEntry {
  int32_t index = -1;  // the search result's index
  std::string name;
  std::string owner;
  int32_t members = 0;
  int32_t capacity = 0;
  // The owner's ping in ms (0 not measured, -1 failed) and whether the
  // room is full, locked or does not let the player in after all.
  int32_t ping_ms = 0;
  bool unavailable = false;
};

class RoomListLink {
 public:
  virtual ~RoomListLink() = default;
  // The network version and the player's level, as the keys use them.
  virtual int32_t Version() = 0;
  virtual int32_t Level() = 0;
  // The tasks, one at a time: make a room of `slots` members and open it
  // as its owner; search with the conditions; join search result `index`
  // and ask its owner for a slot. Each is then stepped once a frame (true
  // while it runs) and read (0 done, else the failure's code: a join's
  // codes are the session tasks' join codes).
  virtual void StartCreate(const online::SessionPublication& room, int32_t slots) = 0;
  virtual void StartSearch(const online::MatchSearchConditions& conditions) = 0;
  virtual void StartJoin(int32_t index) = 0;
  // The lobby chosen from outside the game (an invitation, "+connect_lobby")
  // joined and its owner asked for a slot, as a picked room is.
  virtual void StartPendingJoin() = 0;
  // The lobby chosen from outside the game is dropped (a join that found
  // its room full).
  virtual void DropPendingJoin() = 0;
  // The online battle just played, its two players and who owns its
  // session: false when no battle's players are known.
  virtual bool BattlePlayers(BattleRoomPlayers* out) = 0;
  // The room of that battle entered over its session, as its owner (it
  // opens the room) or as the owner's guest (it asks the owner for a
  // slot).
  virtual void StartBattleRoom(const BattleRoom& room) = 0;
  virtual bool StepTask() = 0;
  virtual int32_t TaskResult() = 0;
  // The rooms the last search found, the player's own left out.
  virtual std::vector<RoomListEntry> Rooms() = 0;
  // The room's phase once entered (online::RoomLayer's) and how many
  // members it holds.
  virtual int32_t RoomPhase() = 0;
  // The room's error code once it failed (its phase -2; a join the room
  // refused ends so too), 0 otherwise.
  virtual int32_t RoomError() = 0;
  virtual int32_t RoomMembers() = 0;
  // The room's screen once entered, over the room the link joined (null:
  // the room shows no screen and holds no battle), and what it opens with
  // (false: the game has no fighter to take into the room).
  virtual RoomScreenLink* ScreenLink() = 0;
  virtual bool ScreenStart(bool owner, RoomScreenStart* out) = 0;
  // The battle the room has just fought kept as a replay (in the replay
  // store and as a file in ./Replay), as the result window's first line
  // asks for: true when it was kept; `said` what was written, or why
  // nothing was.
  virtual bool KeepBattleReplay(std::string* said) = 0;
  // Leaves what was begun (the room, the session, a running task).
  virtual void Leave() = 0;
  // Back from a battle the player stood out of: the room's owner is told
  // the player withdrew (an owner hears it from itself).
  virtual void WithdrawFromBattle() = 0;
  // A network task still runs (a leave above all).
  virtual bool Busy() = 0;
  // Whether the room's last battle was played out (its way back is then
  // through the result window) or broke off.
  virtual bool BattlePlayedOut() = 0;
  // Back from a battle that broke off: the room takes the member back as
  // after an abort, its notice kind 6 up.
  virtual void ReturnAfterBrokenBattle() = 0;
  // The room's notice for this member (0 none, 1 to 9: online::RoomLayer's
  // kinds), a new one (0 takes it down), and the player's answer to it.
  virtual int32_t RoomNotice() = 0;
  virtual void SetRoomNotice(int32_t kind) = 0;
  virtual void AnswerRoomNotice(int32_t answer) = 0;
};

// ---- the room list page

// The rooms found, one row each (row r centred at y 60r + 192 on a plate
// 830 by 56 at x 225), with a cursor: up and down move (held: on the
// first frame, the 24th and every fourth after, never wrapping; a fresh
// press wraps), decide picks the row's room (a room the player cannot
// enter is drawn grey and ignores decide, without a sound), cancel goes
// back, the search
// button (the pad's button 8) asks for a new search. A page without a room
// says so (message 78) and goes back once answered, or searches again on
// the search button (cue 156).
//
// The page is also the search's result screen the list talks to through
// the result switch: the room it picks goes to the list as "room chosen"
// (with the row's cursor), and once the list says the room is being
// entered the page closes its rows and answers "closed, entered".
class RoomListPage {
 public:
  enum Result : int32_t { kNone = 0, kJoin = 1, kBack = 2, kSearchAgain = 3 };
  // The pad button that searches again.
  static constexpr int32_t kSearchButton = 8;
  static constexpr int32_t kRows = 8;

  // events: the switch to the list (null: the page tells nobody).
  RoomListPage(online::CNetworkCommonDialog& dialog, netwidgets::MenuSounds& sounds, const MenuPanelLook& look,
               CPlayerMatchSearchResultSwitch* events = nullptr)
      : dialog_(dialog), sounds_(sounds), look_(look), events_(events) {}
  void Open(std::vector<RoomListEntry> rooms);
  // The rows as the room list now gives them (each frame while the list
  // is shown: a room that became showable is added, a ping measured again
  // or a room found closed shows); the cursor stays on its room, or on
  // the last row when that room went. Whether the rooms listed, their
  // order or their availability changed (a ping alone does not count).
  // Nothing while the page is closed or says it found no room.
  bool Refresh(std::vector<RoomListEntry> rooms);
  // One frame: the result (0 while it runs); search: the search button was
  // pushed this frame.
  int32_t Update(const scene::MenuInput& input, bool search = false);
  // The result screen's own frame while the list joins the picked room:
  // what the list sent is read, and "entered" closes the rows and is
  // answered.
  void StepScreen();
  // The rows are shown (false once the page closed for a join).
  bool shown() const { return shown_; }
  void Draw();
  int32_t cursor() const { return cursor_; }
  int32_t top() const { return top_; }
  const std::vector<RoomListEntry>& rooms() const { return rooms_; }
  // The highlighted room (null without one).
  const RoomListEntry* Highlighted() const;
  // The highlighted room is gone: it can no longer be picked.
  void MarkHighlightedGone();

 private:
  void Move(int32_t step, bool fresh);

  online::CNetworkCommonDialog& dialog_;
  netwidgets::MenuSounds& sounds_;
  MenuPanelLook look_;
  std::vector<RoomListEntry> rooms_;
  int32_t cursor_ = 0;
  int32_t top_ = 0;
  int32_t held_ = 0;
  int32_t held_dir_ = 0;
  bool empty_notice_ = false;
  CPlayerMatchSearchResultSwitch* events_;
  bool shown_ = false;
};

// ---- the process

class RoomListProcess {
 public:
  enum State : int32_t {
    kIdle = 0,
    kCreateFlow = 4,
    kSearchFlow = 6,
    kCreating = 10,
    kSearching = 13,
    kJoining = 15,
    // Entering the room of the battle just played.
    kEnteringBattleRoom = 17,
    kInRoom = 18,
    kList = 19,
    // A room picked: the list waits for the result screen to say it has
    // closed for the join.
    kJoinHandshake = 20,
    kLeaving = 24,
    kFailure = 25,
    kFinished = 26,
    // Back from a battle: the result window is up.
    kResultWindow = 30,
  };
  // What the player was doing: where a leave returns to (a refused entry
  // ends the list backed out; a failure the service said in its own
  // words opens the menu the player came from again).
  enum Activity : int32_t {
    kNothing = 0,
    kMaking = 1,
    kFinding = 2,
    kRefusedEntry = 4,
    kMustEnd = 5,
    kServiceFailure = 6,
  };
  // The results once finished: 1 backed out, 2 ended after a failure, 5
  // the room ended, 7 the room's battle is due (the flow launches it and
  // comes back through ReturnFromBattle), 8 the player trains while the
  // room waits (the flow leaves for the training, under which the room
  // goes on through StepUnderTraining until its battle is due).
  enum Result : int32_t { kBackedOut = 1, kFailedOut = 2, kRoomEnded = 5, kBattleDue = 7, kTrainingDue = 8 };
  // Messages: the waits, the failures by kind.
  static constexpr int32_t kMsgSearching = 27;
  static constexpr int32_t kMsgMaking = 29;
  static constexpr int32_t kMsgJoining = 30;
  static constexpr int32_t kMsgOwnRoomGone = 41;
  static constexpr int32_t kMsgRoomGone = 42;
  static constexpr int32_t kDialogLayer = 200;

  // The pad button that calls up the room's pop-up menu.
  static constexpr int32_t kMenuButton = 8;
  // In the room: the fixed chat's window, and the log in the member
  // list's place.
  static constexpr int32_t kChatButton = 0;
  static constexpr int32_t kLogButton = 1;
  // The ask to train while the room waits.
  static constexpr int32_t kTrainingButton = 6;

  // widgets: the kit the room's screen draws with (null: it draws nothing);
  // buttons: the pad's buttons beyond decide and cancel (null: the list
  // offers no new search and the room no pop-up menu); tables: the menu's
  // texts (null: its rows are empty).
  RoomListProcess(RoomListLink& link, online::CNetworkCommonDialog& dialog, netwidgets::MenuSounds& sounds,
                  const MenuPanelLook& look, PlayerMatchCreateFlowStep& create, PlayerMatchSearchFlowStep& search,
                  netwidgets::NetworkWidgetSet* widgets = nullptr, BoardButtonSource* buttons = nullptr,
                  const NetworkMenuTables* tables = nullptr);
  ~RoomListProcess();
  RoomListProcess(const RoomListProcess&) = delete;
  RoomListProcess& operator=(const RoomListProcess&) = delete;

  // Mode 0 the search menu, 1 the create menu, 3 the lobby chosen from
  // outside the game (its leave goes back to the root menu).
  void Start(int32_t mode);
  // An entry the player was refused: its message (170), then the list
  // ends backed out once it has been answered.
  void StartRefused();
  // The room of the online battle just played, built from its two
  // players and entered over its session: the one who made the session
  // owns it, the other joins it. A leave or a failure goes back to the
  // create menu (the owner) or the search menu.
  void BeginBattleRoom();
  // Back from a room's battle, by the way it came back: 0 into the room
  // (the result window first), 18 into the room after a battle that broke
  // off (its notice says so, no window asks), 1 to 3 the battle's network, storefront or
  // session lost (messages 68, 67, 69), 5 and 6 the room gone (41 or 42 by
  // whether the player owned it, 44; the room cannot be picked again from
  // the list), 7 a room that broke off (45), 16 and 17 the room's own
  // failures (49, 43), 13, 14 and 21 into the room without the window, 8,
  // 9 and 20 out of the room; any other kind fails with message 40.
  void ReturnFromBattle(int32_t kind);
  // The way back the room's last battle takes: 0 played out, 18 broke off
  // (or never began: its versus select broke first).
  int32_t BattleReturnKind();
  // The room notice's dialogs (the shared dialog, over the room's screen).
  static constexpr int32_t kNoticeLayer = 900;
  // The message a notice kind shows (kind 1: the owner's question, or a
  // guest's); 0 for a kind that opens none.
  static int32_t NoticeMessage(int32_t kind, bool owner);
  // A notice's dialog is up over the room.
  bool notice_shown() const { return notice_dialog_; }
  // The player is in a room (entering, in it, or on its way back).
  bool InRoom();
  // The room's battle has the player (the list finished for it, the room
  // and its screen kept for the way back).
  bool BattleAway() const;
  // The room's pop-up menu over the scenes of its battle, where names the
  // scene for the log: one frame (the menu button held for hold_frames
  // calls it up, with restrict_to_sides as the popup takes it), and its
  // drawing. A leave chosen there is carried out on the way back from the
  // battle: the player leaves the room instead of seeing the result window.
  void StepPopupOverScene(const char* where, int32_t hold_frames, bool restrict_to_sides,
                          const RoomPopupInput& input);
  void DrawPopupOverScene();
  // The menu is up over the battle's scenes.
  bool popup_shown() const { return popup_shown_; }
  // Takes the menu down (a scene of the battle ended).
  void ClosePopup();
  // The player trains while the room waits (the list finished for it, the
  // room and its screen kept).
  bool TrainingAway() const;
  // One frame of the room under the training: its entry notice takes the
  // pad (the menu button's push), the room's pop-up menu is stepped as
  // over the battle's scenes. kTrainingGoesOn while the player trains;
  // kTrainingBattleDue on the frame the room's battle is due (the list is
  // then away for the battle as after a room screen's); kTrainingRoomGone
  // once the room failed or ended under the training (it is left).
  enum TrainingStep : int32_t { kTrainingGoesOn = 0, kTrainingBattleDue = 1, kTrainingRoomGone = 2 };
  int32_t StepUnderTraining(const scene::MenuInput& input, bool menu_pushed);
  void DrawUnderTraining();
  // The room's versus select has the player (the list finished for it as
  // for the room's battle, which follows it; the room and its screen
  // kept). A training the select ends leads there too.
  bool SelectAway() const;
  // One frame of the room under the select: its screen goes on with no
  // pad. kTrainingBattleDue on the frame the room hands its battle over
  // (the list is then away for the battle); kTrainingRoomGone once the
  // room failed or ended under the select (the way back into the menu
  // finds it gone); kTrainingGoesOn otherwise, and whenever the list is
  // not away for a select.
  int32_t StepUnderSelect();
  // One frame: false once finished (state 26).
  bool Update(const scene::MenuInput& input);
  void Draw();
  // The online session broke: the menus still up cancel.
  void RequestAbort() { abort_ = true; }
  // The online side is gone under the list: the room's screen goes and
  // what was begun is left, without a message (the network menu says what
  // was lost).
  void Abandon();

  int32_t state() const { return state_; }
  int32_t result() const { return result_; }
  int32_t activity() const { return activity_; }
  int32_t failure_kind() const { return failure_kind_; }
  bool owner() const { return owner_; }
  // The members the idle room was last said to hold (0 before).
  int32_t members_said() const { return said_members_; }
  RoomListPage& page() { return page_; }
  CPlayerMatchSearchResultSwitch& result_switch() { return switch_; }
  // The search result index of the room picked from the list (-1 none).
  int32_t chosen() const { return chosen_; }
  NetResultWindow& result_window() { return result_window_; }
  // The room's screen while in a room (null without one).
  RoomScreen* screen() { return screen_.get(); }
  // The texts the result window shows: cells 12 to 15 of the root menu's
  // table and the guide line of the key table's row 20.
  NetResultTexts ResultTexts() const;

  // The message of a failure kind (the table of failures: 1 the search
  // refused, 3 the room not made, 5 the search failed, 6 the join failed,
  // 8 to 11 the join's refusals, 20 the room's version, 14 and 22 to 28
  // the room's own errors, 32 a refused entry, 2 anything else). Kinds 17
  // to 19 say the service's own words instead (SystemMessageOf).
  static int32_t FailureMessage(int32_t kind);
  // The system message a failure kind shows (17: 0, the connection lost;
  // 18 and 19: 3, the room full), -1 for a kind of the dialog table's.
  static int32_t SystemMessageOf(int32_t kind);
  // The failure kind of a join's failure code.
  static int32_t JoinFailureKind(int32_t code);
  // The failure kind of the room's error code (a room that refused the
  // player, lost its owner, took the player out, lost the service ...): 12
  // for a code the list does not know.
  static int32_t RoomFailureKind(int32_t code);
  // A room's error when the service behind it went.
  static constexpr int32_t kRoomErrorServiceLost = -993;
  // The shared dialog's key guide for the service's own words.
  static constexpr int32_t kSystemMessageKeys = 4;

 private:
  void StartCreate();
  void StartSearch();
  // The same search again from the room list (its conditions kept).
  void RestartSearch();
  void StartJoin(int32_t index);
  // The list's pick handed to the result screen; the join follows its
  // answer.
  void PickRoom();
  void StepJoinHandshake();
  void StartPendingJoin();
  void EnterRoom(bool owner);
  void OpenScreen(bool owner);
  // The rows listed, said on stdout after the head.
  void SayRows(const char* head) const;
  void CloseScreen();
  // The local member is ready on its seat (cancel then takes the ready
  // mark back rather than leaving).
  bool LocalReady() const;
  // The room's pop-up menu is up (opening, open or closing).
  bool MenuUp() const;
  // The room's notice, once a frame in the room: its dialog opened once
  // for each notice set, and answered.
  void StepRoomNotice();
  void Fail(int32_t kind);
  void Cancel();
  void Resume();
  void Finish(int32_t result);
  // The pad's cancel during a wait: the dialog closes, then what was
  // begun is left. True when it acted.
  bool CheckCancel(const scene::MenuInput& input);
  void Say(const char* what);
  // The room's phase, said on stdout whenever it differs from the last said.
  int32_t SayPhase();
  // Every entry starts from a process that holds nothing of the last one.
  void BeginEntry(int32_t mode);
  // The failure's words in the shared dialog: the dialog table's message,
  // or the service's own (the first system message when the one asked for
  // is missing; message 40 when the game has none).
  void OpenFailureMessage(int32_t kind);
  // The result window's first line: the room's battle kept as a replay.
  void KeepReplay();

  RoomListLink& link_;
  online::CNetworkCommonDialog& dialog_;
  netwidgets::MenuSounds& sounds_;
  PlayerMatchCreateFlowStep& create_;
  PlayerMatchSearchFlowStep& search_;
  // The way between the list and its result screen (the page).
  CPlayerMatchSearchResultSwitch switch_;
  RoomListPage page_;
  MenuPanelLook look_;
  NetResultWindow result_window_;
  netwidgets::NetworkWidgetSet* widgets_;
  BoardButtonSource* buttons_;
  const NetworkMenuTables* tables_;
  // The room's screen over the link's room, its cues played through the
  // menu's sounds; its pop-up menu asks through the shared dialog.
  std::unique_ptr<RoomExtraDialogs> room_dialogs_;
  std::unique_ptr<RoomScreenLink> screen_link_;
  std::unique_ptr<RoomScreen> screen_;
  // The same menu over the battle's scenes, and a leave chosen there.
  std::unique_ptr<RoomSessionPopup> popup_;
  bool popup_shown_ = false;
  // Finished for the room's versus select, not yet for its battle.
  bool select_away_ = false;
  bool leave_after_battle_ = false;
  // The room's name as the list or the create menu gave it, and the
  // create menu's choices its set rules come of (the owner's).
  std::string room_name_;
  int32_t made_values_[kRoomKeyValues] = {};
  int32_t state_ = kIdle;
  int32_t result_ = 0;
  int32_t mode_ = 0;
  int32_t activity_ = kNothing;
  int32_t failure_kind_ = 0;
  int32_t frames_ = 0;
  bool abort_ = false;
  bool owner_ = false;
  bool closing_create_ = false;
  int32_t said_phase_ = 0;
  int32_t said_members_ = 0;
  int32_t chosen_ = -1;
  // The room notice as last seen, whether its dialog was opened, and
  // whether it is up.
  int32_t notice_kind_ = 0;
  bool notice_opened_ = false;
  bool notice_dialog_ = false;
  // The search asked for.
  online::MatchSearchConditions conditions_;
};

}  // namespace netmenu
