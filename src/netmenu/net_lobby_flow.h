// Public header of src/netmenu (namespace netmenu): the lobby match flow,
// which takes the player from the root menu's casual or ranked row into an
// online match through the service's lobbies.
//
// It asks on the lobby select panel where to go (the lobby list, a room,
// a direct match), joins the lobby through the session tasks, runs the
// matching search, and finishes with one of four codes: 0 back to the
// menu, 1 a match was made (the network session is in session), 2 a direct
// match (and any failure while the direct-match flag is set), 3 after an
// error dialog. Every failure ends in the shared network dialog with the
// message its kind names (`LobbyFailureMessage`). The pieces it reads of
// the player's data (the counter test, the character rating) are pure
// functions here.
//
// Back from the lobby's battle the flow resumes (`ResumeAfterBattle`): the
// battle entry notice settles how the battle ended; a battle played out
// offers the next opponent of the same lobby (the player may back out to
// the panel; after a room's battle the room choice lists the rooms
// again), a battle that broke off says so and returns to the panel, a
// lost session ends the flow. A failed search of a known kind (a decline,
// an opponent gone before the start) resumes the same way after its
// dialog. When the lobby's music is not the one playing, it is loaded
// first, the panel waiting for it.
//
// A direct match (the panel's third option) has its fighter picked on the
// character select while it searches: when the link holds no fresh pick
// the flow starts the lobby search and `Step` returns false with
// `leaves_for_pick` set (the owner leaves for the select); stepped from
// under the select (`StepUnderPick`) it searches and joins or makes the
// lobby, and there waits for the pick, since the matching carries it. The
// owner resumes it once the select is back (`ResumeAfterPick`), and the
// matching begins. With a fresh pick it searches at once,
// without the lobby list, its curtain or a dialog, and once the opponent is known
// shows the name view before the matching screen; any failure finishes at once with
// code 2 and its owner says why; back from its battle it fades out and
// finishes with code 2, and a session lost on the way back is torn down
// whole before it does.
//
// The panel's room choice lists the lobby kind's rooms on the lobby member
// screen (`LobbyRoomSearch`); the room picked is joined and searched in as
// a lobby list's would be; leaving the list opens the panel again.
//
// What the flow drives of the online side is its `NetLobbyLink`, handed in
// at construction. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "netmenu/net_match_condition_menu.h"
#include "netmenu/net_root_menu.h"
#include "netwidgets/list_cursor.h"
#include "scene/scene_step.h"

namespace online {
class CNetworkCommonDialog;
class NetBattleEntry;
}  // namespace online

namespace netmenu {

class LobbyMatchUp;
class LobbyRoomLink;
class LobbyRoomSearch;
class MatchingScreen;
class NetworkSubScreenSwitch;

// ---- the set-up records

// The counter test of the room set-up: x and y the player's two counters.
// False when x is 0; for y of 100 or more true when x >= 2 (y / 10), below
// 100 true when x >= 20.
bool LobbyCounterTest(uint64_t x, uint64_t y);
// The character's rating shown for the player: -1 with fewer than 8 rated
// battles, or for the random character (39) whose own rating field is
// negative; otherwise the rating.
inline constexpr int32_t kLobbyRandomCharacter = 39;
inline constexpr int32_t kLobbyRatedBattlesNeeded = 8;
int32_t LobbyCharacterRating(int32_t rated_battles, int32_t character, int32_t random_rating_field, int32_t rating);
// The lobby select menu index's room match value (0 .. 4 -> 0, 4, 3, 2, 1;
// 0 outside).
int32_t LobbyRoomMatchValue(int32_t index);

// ---- the lobby select menu

// The panel's menu kind: kinds 0 .. 7 and 9 are kept, any other is 8.
struct MemberMenuKind {
  bool valid = false;
  int32_t kind = -1;
  void Set(int32_t value);
};

// The words of the online side the menu reads each frame.
struct LobbySelectWorld {
  bool join_pending = false;          // a lobby join asked from outside
  bool battle_begun_with_side = false; // an online battle began with a side
  int32_t online_match_kind = 0;       // 1 lobby match, 2 room match
};

// The panel's options (the condition menu's "match with" row).
enum : int32_t { kLobbyOptionList = 0, kLobbyOptionRoom = 1, kLobbyOptionDirect = 2 };

// What the player asked of the search on the panel, with the level the
// first online entry stored (0 any grade, 2 near the own grade, 4 the own
// grade only). Grades are the link's (0 no points yet, then upward); the
// grade rows' choices are grades too (9: no upper limit).
struct LobbyConditions {
  int32_t match_with = kLobbyOptionList;
  int32_t rounds = 0;
  int32_t lowest_grade = 0;
  int32_t highest_grade = 9;
  int32_t connection = 0;  // 0 any, 1 .. 4 bars at least
  int32_t same_character = 0;
  int32_t ranked_only = 0;
  int32_t level = 0;
  int32_t own_grade = 0;
};
// The conditions of a finished condition menu's result record.
LobbyConditions LobbyConditionsOfRecord(const int32_t record[kConditionRecordWords]);
// The grades a player of own_grade lets in by level and the grade rows:
// level 0 every grade, 2 one grade either side, 4 the own grade; then
// narrowed to the rows' range. Always holds the own grade.
struct GradeWindow {
  int32_t low = 0;
  int32_t high = 9;
};
GradeWindow LobbyGradeWindow(const LobbyConditions& c);

class CLobbySelectMenu {
 public:
  enum MenuState : int32_t { kOff = 0, kRunning = 1, kLeavingForJoin = 2, kClosedByProcess = 3, kDone = 4 };
  enum Result : int32_t {
    kNone = 0, kOpen = 1, kFirstChoice = 2, kSecondChoice = 3, kLeftForJoin = 4, kProcessClosed = 5, kCancelled = 6,
  };

  // The panel is the condition menu: its "match with" row is the option,
  // its start row answers, cancel goes back, an abort cancels. Its
  // choices are remembered in look.conditions (null: for the run only).
  CLobbySelectMenu(const NetRootMenuLook& look, netwidgets::MenuSounds& sounds)
      : look_(look),
        panel_(ConditionMenuLook{look.text, look.cells, look.sheets, look.resources}, look.conditions != nullptr ? *look.conditions : own_saved_,
               sounds) {}

  // Opens the panel for the setting value (its menu kind) in mode
  // (value != 0), for a player of own_grade (1 .. 9; else none).
  void Open(int32_t value, int32_t setting_value, int32_t own_grade = -1);
  // One frame; the world's join_pending is cleared through *drop_join
  // when the menu goes on regardless.
  void Step(const scene::MenuInput& input, const LobbySelectWorld& world, bool* drop_join);
  void SetClosedByProcess() { closed_by_process_ = true; }
  void Draw() const;
  void Reset();

  int32_t state() const { return state_; }
  int32_t result() const { return result_; }
  bool done() const { return state_ == kDone; }
  // The option the panel was answered with (0 lobby list, 1 room, 2 direct).
  int32_t option() const { return option_; }
  // The panel's result record once it has answered.
  const int32_t* record() const { return panel_.record(); }
  const MatchConditionMenu& panel() const { return panel_; }
  const MemberMenuKind& kind() const { return kind_; }

 private:
  // The panel's answer: 2 an option confirmed, 3 back, 4 cancelled; 0 none.
  int32_t StepPanel(const scene::MenuInput& input);
  void Finish(bool use_choice);

  NetRootMenuLook look_;
  save::CSaveDataNetwork own_saved_;
  MatchConditionMenu panel_;
  MemberMenuKind kind_;
  int32_t value_ = -1;
  int32_t mode_ = -1;
  int32_t state_ = kOff;
  int32_t part_state_ = 0;  // 0 closed, 1 running, 2 answered
  int32_t choice_ = -1;     // 0 first, 1 second, -1 cancel
  int32_t result_ = kNone;
  int32_t pending_result_ = kNone;
  int32_t option_ = 0;
  bool closed_by_process_ = false;
};

// ---- the flow

// What the matching search reads of the matching state machine.
struct LobbyMatchingView {
  int32_t state = 0;   // 9 and 10 are results
  int32_t result = 0;  // state 10's result
  int32_t error = 0;   // nonzero: the search failed with this code
};

// The online side as the flow drives it.
class NetLobbyLink {
 public:
  virtual ~NetLobbyLink() = default;
  virtual online::CNetworkCommonDialog& Dialog() = 0;
  // The online words the select menu reads, and the outside join dropped.
  virtual LobbySelectWorld World() = 0;
  virtual void DropLobbyJoin() = 0;
  // The match setting value the panel's menu kind comes from.
  virtual int32_t MatchSettingValue() = 0;
  // The lobby join sequence for match kind option (0 casual, 1 ranked):
  // started, then stepped (true while busy); whether it failed.
  virtual void StartLobbyJoin(int32_t option) = 0;
  virtual bool UpdateLobbyJoin() = 0;
  virtual bool LobbyJoinFailed() = 0;
  // The matching search (restart: a search again after a first one).
  virtual void BeginMatchingSearch(bool restart) = 0;
  virtual LobbyMatchingView Matching() = 0;
  // The session: any network task busy; the session's tables reset; the
  // lobby left in the background.
  virtual bool IsNetworkTaskBusy() = 0;
  virtual void ResetNetworkSession() = 0;
  virtual void LeaveNetworkSession() = 0;
  // The notice shown when the flow resumes after a battle or a failed
  // match; its host (the link's) reads how the battle ended.
  virtual online::NetBattleEntry& BattleEntry() = 0;
  // An online battle began since the lobby was joined.
  virtual bool OnlineBattleBegun() = 0;
  // The player's point grade (0 none yet), which the panel's grade rows
  // keep inside their range.
  virtual int32_t OwnGrade() = 0;
  // What the panel answered, before the lobby is joined: the lobby made
  // or looked for follows it.
  virtual void SetMatchConditions(const LobbyConditions& conditions) = 0;
  // The fighter of a direct match: true (once) when the character select
  // picked one since the last take; false sends the player to the select
  // first.
  virtual bool TakeDirectMatchPick() = 0;
};

// The lobby's music: whether it must change from what plays, its load
// started, then polled (true while it runs).
class LobbyMusic {
 public:
  virtual ~LobbyMusic() = default;
  virtual bool MustChange() = 0;
  virtual bool Start() = 0;
  virtual bool Poll() = 0;
};

// The shared dialog's message for a failure kind (searchError for kind 3;
// option nonzero for the ranked lobby).
int32_t LobbyFailureMessage(int32_t fail_kind, int32_t search_error, int32_t option);

inline constexpr int32_t kLobbyDialogLayer = 200;
// Search errors of the matching state's results 2 .. 6, and the others.
inline constexpr int32_t kSearchErrorFirst = -995;
inline constexpr int32_t kSearchErrorLast = -991;
inline constexpr int32_t kSearchErrorDirect = -990;
inline constexpr int32_t kSearchErrorJoin = -997;
inline constexpr int32_t kSearchErrorOther = -996;

// The player's wish to train while the matching search waits: asked each
// searching frame until nobody is met yet.
class SearchTrainingLink {
 public:
  virtual ~SearchTrainingLink() = default;
  // The training button was pushed this frame.
  virtual bool TrainingAsked() = 0;
};

class NetLobbyFlow {
 public:
  enum State : int32_t {
    kIdle = 0,
    kLoadMusic = 1,
    kOpenSelect = 2,
    kSelect = 3,
    kRoomSearch = 4,
    kRoomJoining = 9,
    kJoining = 10,
    kRejoining = 11,
    kDialogResult = 12,
    kSearch = 13,
    kBackToRoom = 14,
    kBackToList = 15,
    kLeaving = 16,
    kEntryWait = 17,
    kSessionReset = 18,
    kBattleEntry = 19,
    kErrorDialog = 20,
    kFade = 21,
    kFinished = 22,
  };

  // match_up (may be null: a match starts as soon as the session agrees)
  // asks the player on the matching screen during the search; training
  // (may be null: no training from the search) lets the player leave the
  // menu for a training battle while the search goes on; music (may be
  // null: the lobby plays what plays) is loaded first when it must change.
  // sub_screens (may be null: none) is the menu's sub-screen switch, whose
  // curtain the lobby list keeps up and fades when a match is made.
  // rooms (may be null: the room choice says it is not built and comes
  // back) lists the lobby kind's rooms for the panel's room choice.
  NetLobbyFlow(NetLobbyLink& link, const NetRootMenuLook& look, netwidgets::MenuSounds& sounds,
               LobbyMatchUp* match_up = nullptr, SearchTrainingLink* training = nullptr, LobbyMusic* music = nullptr,
               NetworkSubScreenSwitch* sub_screens = nullptr, LobbyRoomLink* rooms = nullptr);
  ~NetLobbyFlow();

  // The lobby for option 0 (casual) or 1 (ranked): the select panel.
  void BeginLobby(int32_t option);
  // Back from the lobby's battle (or after a failed search): the battle
  // entry notice of entry kind `kind` (0 after a battle) decides where the
  // flow goes; the lobby's kind stays. keep_slot: a room keeps its slot.
  void ResumeAfterBattle(int32_t kind, bool keep_slot = true);
  // The session broke: everything of it reset and left, then code 2.
  void RestartSession();
  // The direct match left for its fighter's pick: the select comes first
  // (the owner leaves for it) while the flow searches under it.
  bool leaves_for_pick() const { return leaves_for_pick_; }
  // Still searching for the lobby or waiting in it for the pick.
  bool searches_under_pick() const { return leaves_for_pick_ && state_ == kJoining; }
  // One frame from under the select (no menu input): false when the flow
  // does not search under it.
  bool StepUnderPick();
  // Back from the select: with the pick taken the direct match goes on
  // searching, or finished meanwhile with its failure (true); without one
  // (the select was left another way) the search is given up and torn
  // down, and the flow answers false.
  bool ResumeAfterPick();
  // One frame: false once finished (state 22) and outside 0 .. 21.
  bool Step(const scene::MenuInput& input);
  void Draw() const;
  void Reset();

  int32_t state() const { return state_; }
  int32_t finish_code() const { return finish_code_; }
  int32_t fail_kind() const { return fail_kind_; }
  int32_t select_kind() const { return select_kind_; }
  int32_t search_step() const { return search_step_; }
  int32_t search_error() const { return search_error_; }
  int32_t option() const { return option_; }
  int32_t dialog_result() const { return dialog_result_; }
  // Any failure finishes at once with code 2 while it is set.
  void set_direct_match(bool on) { direct_match_ = on; }
  bool direct_match() const { return direct_match_; }
  CLobbySelectMenu& select_menu() { return select_; }
  // The room choice (null without a room link).
  LobbyRoomSearch* room_search() { return room_search_.get(); }

  // Small steps, reachable for the owner's own rules.
  void EnterError(int32_t kind);
  void StartSearch(bool restart);

  // The player asked to train while the search waits: `Step` returned
  // false with the flow still searching, and goes on searching when it is
  // stepped again (from under the training battle).
  bool training_asked() const { return training_asked_; }
  // The search joined again after it was stopped (a training paused, a
  // search that came back empty): the lobby join, then the search; false
  // while the flow is in the middle of something else.
  bool RejoinSearch();
  // The matching screen of the match-up put back to rest.
  void ResetMatchingScreen() { ResetMatchUp(); }
  // The match-up's matching screen (null without a match-up), for a
  // training battle to draw over itself.
  MatchingScreen* matching_screen();
  // The search given up under a training (the session torn down by the
  // owner): the flow rests, its lobby kind and the ask kept, until
  // `RejoinSearch`.
  void StopSearch();

 private:
  void OpenLobbySelect();
  // The panel's answer with the first entry's level, to the link.
  void HandOverConditions();
  void EnterLobbyList();
  void EnterDirectSearch();
  void ReturnToLobbyList();
  void Finish(int32_t code);
  void StepSearch();
  bool DialogOpen();
  void OnBattleEntryResult(int32_t kind);
  void ReturnToRoom();
  void WaitDialog(int32_t result);
  void StepDialogResult(const scene::MenuInput& input);
  void StartRejoin();
  void StartFade();

  void ResetMatchUp();
  // The lobby list's curtain: raised when it is not up, stepped, drawn;
  // true once it has faded after a match (at once without one).
  void RaiseCurtain();
  void StepCurtain();
  bool CurtainFaded();

  NetLobbyLink& link_;
  CLobbySelectMenu select_;
  FirstEntryLevel* first_entry_;
  LobbyMatchUp* match_up_;
  SearchTrainingLink* training_;
  bool training_asked_ = false;
  LobbyMusic* music_;
  int32_t state_ = kIdle;
  int32_t option_ = 0;
  int32_t frame_ = 0;
  int32_t select_kind_ = 0;
  int32_t fail_kind_ = 0;
  int32_t finish_code_ = 0;
  int32_t search_step_ = 0;
  int32_t search_counter_ = 0;
  int32_t search_error_ = 0;
  int32_t dialog_result_ = 0;
  bool direct_match_ = false;
  bool leaves_for_pick_ = false;
  bool searched_once_ = false;
  NetworkSubScreenSwitch* sub_screens_;
  bool curtain_armed_ = false;
  LobbyRoomLink* rooms_;
  std::unique_ptr<LobbyRoomSearch> room_search_;
  netwidgets::CNoticeBar* notice_;
};

}  // namespace netmenu
