// Public header of src/online (namespace online): the session tasks, the
// set-up flow that chains them, the busy check, the lobby connection and
// the room property task.
//
// Creating, joining and leaving a game session are requests of the session
// layer that finish frames later on their workers. A task wraps one such
// operation in a small state machine that a screen starts, steps once a
// frame and reads back as a state, a result and a detail code; the set-up
// flow chains them (host: two placeholder steps, then the create; join:
// the join) and, when a step fails, records which one and leaves whatever
// was set up in the background. `IsNetworkTaskBusy` is the one question the
// menus ask before they leave a screen or start another task.
//
// Codes (result, detail) as the callers see them:
//   create  -1000/0 no rank or player match; -999/-998 a leave is pending;
//           -999/-997 the worker is busy; -999/0 the reused request already
//           carries boolean attribute 26; -998/code the worker ended with a
//           code (-996 a session is held, -995 no request, -994 no context).
//   join    -1000/-998|-997 refused at start; -999/-983, -998/-984, -995/code
//           the game session join failed; -994/code the player session join
//           refused at start; -993/code it failed; -992/0 it ended unjoined;
//           -991/code reading the player session refused; -990/code reading
//           failed; -994 or -989/code the room's network version differs
//           (-994 while the storefront session manager is in a lobby).
//   leave   -999/code the leave ended with a code; -998/0 a state out of
//           range.
// A task that ended keeps its state and codes until it is started again.
//
// Every task is a member of one SessionTasks record over one network
// layer (two players in one test process each have their own). Game thread
// only; the requests run on their own workers and are only polled. The
// session manager's own per-frame step (the player session's worker, run
// by the frame's connection update, NetChannel::UpdateNetworkConnection)
// must run each frame for the player-session route to move on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/game_session_requests.h"
#include "online/room_settings.h"

namespace online {

class CNetwork;

// The online match types a game session is made for.
inline constexpr int32_t kOnlineMatchRank = 1;
inline constexpr int32_t kOnlineMatchPlayer = 2;
// The lobby's room type texts.
inline constexpr const char* kRoomTypeRank = "RANK_MATCH";
inline constexpr const char* kRoomTypePlayer = "PLAYER_MATCH";
// Boolean search attribute 26: false in every session made here, so a
// request that already carries it is one used twice.
inline constexpr int32_t kLockedBoolAttribute = 26;

// Result codes of the tasks.
inline constexpr int32_t kTaskCannotStart = -1000;
inline constexpr int32_t kTaskStartRefused = -999;
inline constexpr int32_t kTaskWorkerCode = -998;
inline constexpr int32_t kTaskJoinFailed84 = -999;
inline constexpr int32_t kTaskJoinFailed88 = -998;
inline constexpr int32_t kTaskJoinFailed = -995;
inline constexpr int32_t kTaskPlayerJoinRefused = -994;
inline constexpr int32_t kTaskPlayerJoinFailed = -993;
inline constexpr int32_t kTaskPlayerNotJoined = -992;
inline constexpr int32_t kTaskReadRefused = -991;
inline constexpr int32_t kTaskReadFailed = -990;
inline constexpr int32_t kTaskVersionMismatch = -989;
inline constexpr int32_t kTaskVersionMismatchInLobby = -994;
inline constexpr int32_t kTaskLeaveFailed = -999;
inline constexpr int32_t kTaskBadState = -998;

struct SessionTaskRecord {
  int32_t state = 0;
  int32_t result = 0;
  int32_t detail = 0;
};

// What a created session publishes: its room type and member limit, the
// integer search attributes 7..16, string attribute 27, and the room
// information (custom data 1, the room information blob, stamped with the
// tasks' network version so that a player of another version is turned
// away) and custom data 2 (empty: not published).
struct SessionPublication {
  int32_t match_type = 0;
  int32_t max_members = 0;
  IntAttributes ints;
  std::string text27;  // string attribute 27 (at most 64 bytes are kept)
  RoomGlobals room_info;
  std::vector<uint8_t> custom2;
};

// The rank match's own keys, published as integer attributes 7..13.
struct RankMatchKeys {
  int32_t room_code = 0;     // 7
  int32_t match_key = 0;     // 8
  int32_t own_rating = 0;    // 9
  int32_t lower_bound = 0;   // 10
  int32_t upper_bound = 0;   // 11
  int32_t mode_value = 0;    // 12 is 6 for mode 0 or 1 with rule 5, else 0
  int32_t rule_value = 0;
  int32_t option_value = 0;  // 13
};
// A rank match: two members, attributes 7..13, string 27 = own id text.
SessionPublication RankMatchPublication(const RankMatchKeys& keys, const std::string& own_id_text,
                                        const RoomGlobals& room_info);
// A player match with the room's own member limit, attributes and text.
SessionPublication PlayerMatchPublication(int32_t max_members, const IntAttributes& ints, const std::string& text27,
                                          const RoomGlobals& room_info, std::vector<uint8_t> custom2 = {});

// What the busy check asks of the screens and tasks built beside these.
class SessionTaskEnvironment {
 public:
  virtual ~SessionTaskEnvironment() = default;
  // The network-off switch: nothing online counts as busy while it is set.
  virtual bool NetworkOff() = 0;
  // One step of the room search; true while it runs.
  virtual bool StepRoomSearch() = 0;
  // True while the ping manager measures.
  virtual bool PingMeasuring() = 0;
  // The room search's and the ping manager's per-frame counters.
  virtual void UpdateSearchFrame() = 0;
  // One step of the room screens' text-entry dialogs; true while one is
  // open.
  virtual bool StepTextEntries() = 0;
};

// The lobby connection: a lobby given by "+connect_lobby" or an invitation
// turned into the lobby id text the player-session route joins.
class LobbyConnect {
 public:
  enum State : int32_t { kNone = 0, kOverlayOpen = 1, kIdReady = 4, kEnded = 5 };
  static constexpr size_t kIdTextBytes = 37;

  explicit LobbyConnect(CNetwork& network) : network_(network) {}
  // Kind 1: the stored lobby id as text at once (state 4), the pending
  // invitation cleared; any other kind opens the storefront overlay and
  // waits for it to close (state 1).
  void Start(int32_t kind);
  void OpenOverlay();
  void TakeStoredLobbyId();
  // One frame: true while the overlay is up and on the frame it closes.
  bool Update();
  void Reset() {
    state_ = kNone;
    text_.clear();
  }
  int32_t state() const { return state_; }
  bool IsLobbyIdReady() const { return state_ == kIdReady; }
  bool IsWaitingForOverlay() const { return state_ == kOverlayOpen; }
  const std::string& lobby_id_text() const { return text_; }

 private:
  CNetwork& network_;
  int32_t state_ = kNone;
  std::string text_;
};

// The owner's room property update: the search attributes (slot 0) and
// the two session properties (slots 1 and 2), side by side.
class RoomPropertyTask {
 public:
  enum State : int32_t { kIdle = 0, kRunning = 1, kDone = 2, kFailed = 3 };
  enum RequestState : int32_t { kNotSent = 0, kSending = 1, kSucceeded = 2, kSkipped = 3, kRequestFailed = 4 };
  static constexpr int32_t kRequests = 3;

  explicit RoomPropertyTask(CNetwork& network) : network_(network) {}
  // reset_all false keeps the requests that succeeded or were skipped in
  // the last run, which are not sent again.
  void Prepare(bool reset_all, const IntAttributes& ints, const std::string& text27,
               const std::vector<uint8_t>& property1, const std::vector<uint8_t>& property2);
  // One frame; false only once the task has ended (states 2 and 3).
  bool Poll();
  // Bit i set when request i succeeded.
  int32_t DoneMask() const;
  int32_t state() const { return state_; }
  int32_t result() const { return result_; }
  int32_t request_state(int32_t i) const { return i >= 0 && i < kRequests ? requests_[i] : 0; }
  bool sent() const { return sent_; }
  void Reset();

 private:
  void StartRequest(int32_t i, bool empty);
  CNetwork& network_;
  int32_t state_ = kIdle;
  int32_t result_ = 0;
  int32_t requests_[kRequests] = {};
  bool sent_ = false;
};

// Where the session tasks keep the two session words the battle and the
// broken-session leave read (online_state.h): a network session runs (set
// once the set-up flow has made or joined a game session, cleared when its
// leave begins or the flow fails), and an earlier session's leave is over
// (the leaving word cleared as a new session begins). Tasks given none
// keep no words.
struct SessionStateWords {
  int32_t* running = nullptr;
  int32_t* leaving = nullptr;
};

class SessionTasks {
 public:
  // Flow states and failed steps.
  enum FlowState : int32_t {
    kFlowIdle = 0, kFlowHostA = 1, kFlowHostB = 2, kFlowCheckA = 4, kFlowCheckB = 5,
    kFlowCreating = 6, kFlowJoining = 7, kFlowSucceeded = 9, kFlowFailed = 10,
  };
  enum FailedStep : int32_t { kStepNone = 0, kStepA = 1, kStepB = 2, kStepCreate = 4, kStepJoin = 5 };
  // Task states.
  enum CreateState : int32_t { kCreateIdle = 0, kCreating = 1, kCreated = 2, kCreateDone = 3, kCreateFailed = 4 };
  enum JoinState : int32_t {
    kJoinIdle = 0, kJoiningPlayerSession = 1, kReadingPlayerSession = 2, kJoiningGameSession = 3,
    kJoinDone = 4, kJoinFailed = 5,
  };
  enum LeaveState : int32_t { kLeaveIdle = 0, kLeaveWaiting = 1, kLeaving = 2, kLeaveDone = 3, kLeaveFailed = 4 };
  // Join kinds.
  static constexpr int32_t kJoinDirect = 0;
  static constexpr int32_t kJoinByPlayerSession = 1;

  // local_version: this game's network version (NetVersionTable); a room
  // of another version is not joined. words: where the tasks say whether
  // a network session runs (the game's: the online state's).
  SessionTasks(CNetwork& network, SessionTaskEnvironment& environment, int32_t local_version,
               SessionStateWords words = {});
  ~SessionTasks();
  SessionTasks(const SessionTasks&) = delete;
  SessionTasks& operator=(const SessionTasks&) = delete;

  // ---- the tasks
  void StartCreate(const SessionPublication& room);
  bool StepCreate();
  // The direct route joins the join target (SetJoinTarget); the player
  // session route joins the lobby connection's lobby.
  void StartJoin(int32_t kind);
  bool StepJoin();
  void SetJoinTarget(const std::string& session_id);
  const std::string& join_target() const;
  void StartLeave();
  bool StepLeave();
  void StartLeavePlayerSession();
  bool StepLeavePlayerSession();
  // The placeholder steps: 1 becomes 2, 2 becomes 3 with result 0.
  static bool StepPlaceholder(SessionTaskRecord& task);

  // ---- the set-up flow
  void StartHostFlow(const SessionPublication& room);
  void StartCheckFlow();
  void StartJoinFlow(int32_t kind);
  void StopFlow();
  // Every task record and the flow back to their start.
  void ResetFlow();
  // One frame: true while the flow runs (and in state 0), false on the
  // frame it ends and after.
  bool UpdateFlow();
  int32_t flow_state() const { return flow_state_; }
  int32_t failed_step() const { return failed_step_; }
  int32_t failure_code() const { return failure_code_; }

  // ---- busy checks
  bool IsNetworkTaskBusy();
  bool AnySessionTaskRunning();
  bool AnyNetworkTaskRunning();
  // Steps both leave tasks; a leave task that ended goes back to idle.
  // True while either runs or the match record's worker is busy.
  bool NetMemberTask_Update();

  // Starts leaving the game session and the player session in the
  // background: the match record is told the match ended when one is held.
  // The match report's result (true when none was needed). From here on
  // no session runs for the battle's sake (the running word is clear); a
  // flow that made or joined a game session sets it.
  bool LeaveNetworkSession();

  // The per-frame part kept here: the lobby connection, and the search's
  // counters beside the tasks.
  void UpdateFrame() {
    lobby_connect_.Update();
    environment_.UpdateSearchFrame();
  }

  const SessionTaskRecord& create() const { return create_; }
  const SessionTaskRecord& join() const { return join_; }
  const SessionTaskRecord& leave() const { return leave_; }
  const SessionTaskRecord& leave_player_session() const { return leave_player_; }
  const SessionTaskRecord& step_a() const { return step_a_; }
  const SessionTaskRecord& step_b() const { return step_b_; }
  LobbyConnect& lobby_connect() { return lobby_connect_; }
  RoomPropertyTask& room_property() { return room_property_; }
  // The network version read from the last player session (-1 none).
  int32_t joined_room_version() const { return joined_room_version_; }
  CNetwork& network() { return network_; }

 private:
  bool WorkerIdle() const;
  bool StepWorker();
  bool PlayerWorkerIdle() const;
  void FailCreate(int32_t result, int32_t detail);
  void StartDirectJoin();
  void StartPlayerSessionJoin();
  void StartGetPlayerSession();
  void FailJoin(int32_t result, int32_t detail);
  void BeginLeave();
  void StartLeaveInBackground();
  bool ReportMatchEndIfHeld();
  void FailFlow(int32_t step, int32_t code);
  // A game session was made or joined (the session words say a session
  // runs), or its leave begins (they say none does).
  void SessionBegun();
  void SessionEnding();

  CNetwork& network_;
  SessionTaskEnvironment& environment_;
  int32_t local_version_;
  SessionStateWords words_;
  SessionTaskRecord create_;
  SessionTaskRecord join_;
  int32_t join_spare_ = 0;
  SessionTaskRecord leave_;
  SessionTaskRecord leave_player_;
  SessionTaskRecord step_a_;
  SessionTaskRecord step_b_;
  int32_t flow_state_ = kFlowIdle;
  int32_t failed_step_ = kStepNone;
  int32_t failure_code_ = 0;
  SessionPublication host_room_;
  int32_t joined_room_version_ = -1;
  LobbyConnect lobby_connect_;
  RoomPropertyTask room_property_;
};

}  // namespace online
