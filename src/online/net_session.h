// Public header of src/online (namespace online): the network session, the
// short-lived link between this machine and one opponent that turns a
// meeting in a lobby or a room into an online battle.
//
// UpdateNetworkSession runs it once a frame: it links with the expected
// opponent over the game's channel-0 link packets, exchanges the battle
// set-up with a seed each (the smaller seed is side 0; equal seeds go to
// the smaller storefront id), lets both players agree on the start, writes
// the match-start record to the title cloud storage, and then carries the
// battle's session messages. It ends in state 10 with a reason or in state
// 11 with an error code and its detail, which the screens read:
//
//   reason 0 no opponent, refused or lost before linking, 1 the host's
//   matchmaking task found a match, 2 no link answer after 10 retries or no
//   set-up within 600 frames, 3 a time-out of the agreement, the start
//   exchange or the match-start record, 4 the menu gave up the agreement,
//   5 the matchmaking session closed during the start exchange, 6 it closed
//   or the connection broke after the link, 7 the player cancelled (or
//   asked to disconnect) before the link;
//   error -991 no link within 600 frames or no room start within 1,200,
//   -994 the match-start record failed, -995 it could not start, -996 and
//   -997 the host's matchmaking task failed.
//
// Matchmaking (session type 1) starts in state 3 with MatchingState_BeginWait:
// a host waits a random while for a link request, then lets the menu's
// matchmaking task search; a guest scans the session's members for the
// first one rated within its rank range and sends it link requests with
// its matching record. A room battle (type 2) links through BeginNetLink and
// crosses the players' records in state 8 before it is in session.
//
// Every length and count from the peer is bounded before use; a link
// packet is answered only for the id the storefront delivered it from, and
// only the expected opponent is ever linked. The receive thread calls the
// link and end handlers (SessionPackets); they and the frame's update take
// the session mutex first, then the queues' own locks inside it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "online/net_battle_setup.h"
#include "online/net_bulk_transfer.h"
#include "online/net_end_stage.h"
#include "online/net_game_packets.h"
#include "online/net_packet_queue.h"
#include "online/net_receive.h"
#include "online/net_series_window.h"
#include "online/select_pick_message.h"

namespace online {

class NetworkServices;
class OnlineStanding;

// What the session needs of the game around it.
class NetSessionHost {
 public:
  virtual ~NetSessionHost() = default;
  // One raw step of the game's random generator (never negative).
  virtual uint32_t DrawSeed() = 0;
  // The menu controller's cancel button was pushed this frame.
  virtual bool CancelPushed() = 0;
  // A disconnect was asked for (the network wait flag).
  virtual bool DisconnectRequested() = 0;
  virtual void PlaySystemSound(int32_t cue) = 0;
};

inline constexpr int32_t kSetUpWords = 15;

// What a matchmaking session watches of the session layer: the joined
// game session's worker, the member table and its connection, and this
// machine's matching record. Asked on the game thread under the session
// mutex; without one (null) nothing closes and no member is found.
class NetSessionWatch {
 public:
  virtual ~NetSessionWatch() = default;
  // The game-session worker's event status (4 closed, negative gone) and
  // its state (8 left), and the error behind a failed matchmaking task.
  virtual int32_t WorkerEventStatus() = 0;
  virtual int32_t WorkerState() = 0;
  virtual int32_t WorkerError() = 0;
  // The member table's connection is broken.
  virtual bool ConnectionBroken() = 0;
  // Session member entry index (0 .. 63): false when it is free; else its
  // storefront id and its grade value (-1 not rated yet).
  virtual bool MemberAt(int32_t index, uint64_t* id, int32_t* grade) = 0;
  // The grade value of the member that is id; false when id is no member.
  virtual bool MemberGrade(uint64_t id, int32_t* grade) = 0;
  // The local rank range, 1 .. 4.
  virtual int32_t RankRange() = 0;
  // This machine's matching record, and its side of the acceptance.
  virtual NetMatchingRecord MatchingRecord() = 0;
  virtual MatchingSelf MatchingSide() = 0;
  // The game-session worker's five request slots, polled once a frame
  // whatever the session's state: a finished request gives its slot a
  // result, one past its poll budget is cancelled.
  virtual void PollRequestSlots() = 0;
  // A matchmaking host has linked: its game session, when it is open,
  // stops advertising itself to searchers (its search attributes patched).
  virtual void PatchSearchAttributes() = 0;
  // The network problem of the running battle, 0 while there is none
  // (the dropped peer, the connection's error, the lost sign-in, ...).
  virtual int32_t ProblemCode() = 0;
  // A matchmaking session has linked with id: the opponent goes into the
  // online user cache with its profile name, stamped with the service's
  // time.
  virtual void CacheOpponent(uint64_t id) = 0;
};

// True when a grade value lies in the local rank range: range 1 takes
// grades below 3, 2 below 5, 3 below 7, 4 below 9.
bool IsGradeInRankRange(int32_t range, int32_t grade);

// What a battle needs of a session that is in session (state 9): the
// sides, the match seed and the opponent's set-up.
struct NetBattleHandOver {
  int32_t local_side = -1;
  uint32_t match_seed = 0;
  uint64_t opponent = 0;
  int32_t session_type = 0;
  int32_t match_sub_kind = 0;
  uint32_t peer_words[kSetUpWords] = {};
  // The lobby the match was made in, as the session layer had it when the
  // battle was handed over (0 none); the match's replay names it.
  uint64_t lobby = 0;
};

inline constexpr uint32_t kSetUpMessageBytes = 64;
inline constexpr uint32_t kAgreementBytes = 12;
inline constexpr int32_t kLinkFrames = 600;

enum : int32_t {
  kNetSessionIdle = 0,
  kNetSessionJoinMember = 1,
  kNetSessionJoinHost = 2,
  kNetSessionMatchWait = 3,
  kNetSessionSendLink = 4,
  kNetSessionAwaitLink = 5,
  kNetSessionStartExchange = 6,
  kNetSessionRecordingStart = 7,
  kNetSessionRoomStart = 8,
  kNetSessionInSession = 9,
  kNetSessionEnded = 10,
  kNetSessionFailed = 11,
};
enum : int32_t {
  kEndNoOpponent = 0,
  kEndMatched = 1,
  kEndNoAnswer = 2,
  kEndTimeOut = 3,
  kEndGaveUp = 4,
  kEndClosedAtStart = 5,
  kEndClosedLinked = 6,
  kEndCancelled = 7,
};
enum : int32_t {
  kErrLinkTimeOut = -991,
  kErrRecordFailed = -994,
  kErrRecordRefused = -995,
  kErrHostTaskFailed = -996,
  kErrHostTaskRefused = -997,
};
// The host's matchmaking task, as the menu reports it.
enum : int32_t {
  kHostTaskIdle = 0,
  kHostTaskStart = 1,
  kHostTaskRunning = 2,
  kHostTaskMatched = 1000,
  kHostTaskRetry = 1001,
  kHostTaskRetryAgain = 1002,
  kHostTaskWait = 1003,
  kHostTaskRefused = 1004,
  kHostTaskFailed = 1005,
};
inline constexpr int32_t kRoomStartFrames = 1200;
inline constexpr int32_t kGuestWaitFrames = 600;
inline constexpr int32_t kSessionMemberScan = 64;

// How a network menu's search starts the matchmaking wait: the match's
// kind (1 rank, 2 casual), whether this machine made the game session (a
// host waits for link requests, then lets its matchmaking task search; a
// guest scans the members of the session it joined), and whether a host's
// search starts at once; pad_abort_off: the menu pads' cancel button does
// not end the wait (training runs meanwhile).
struct MatchmakingWait {
  int32_t sub_kind = 1;
  bool host = false;
  bool quick_start = false;
  bool pad_abort_off = false;
};

// The session's tick as the screens step on it, read at once: its state,
// end reason, error and detail, and what the host's matchmaking task is
// asked (kHostTaskStart: search now).
struct NetSessionTick {
  int32_t state = kNetSessionIdle;
  int32_t sub_state = 0;
  int32_t end_reason = 0;
  int32_t error_code = 0;
  int32_t error_detail = 0;
  int32_t host_task_state = 0;
};

// The battle set-up each side sends: its seed and fifteen words.
struct NetSetUpRecord {
  uint8_t valid = 0;
  uint32_t seed = 0;
  uint32_t words[kSetUpWords] = {};
};

// The session is also the end stage's link: its END requests go to the
// linked opponent and the end of the link empties the session queue.
class NetSession : public SessionChannel, public NetEndStageLink {
 public:
  // link carries the link packets and the session queue; services (may be
  // null: no record can be written) the match-start record; end_stage
  // (may be null) takes the END packets and the record flag.
  NetSession(PeerPacketLink& link, NetSessionHost& host, NetworkServices* services, NetEndStage* end_stage);
  // The end stage, when it is made after the session (it takes the session
  // as its link).
  void set_end_stage(NetEndStage* end_stage);
  // The players' records travel as one bulk block during the start
  // exchange of a matchmaking match: the local record's member summary and
  // profile message, then a flag byte; the opponent's land in its side's
  // record of the standing. Without them (null) no records are exchanged.
  void set_records(NetBulkTransfer* bulk, OnlineStanding* standing);
  // The session layer a matchmaking session watches (may be null).
  void set_watch(NetSessionWatch* watch);

  // ---- NetEndStageLink (under the end stage's lock; they take no lock of
  // the session's, whose handlers call the end stage under theirs)
  void SendEndRequest() override;
  void EndLinkQueues() override;
  NetSession(const NetSession&) = delete;
  NetSession& operator=(const NetSession&) = delete;

  // ---- set by the menus before a session starts
  void SetSessionType(int32_t type, int32_t sub_kind);
  void SetPadAbortOff(bool off);
  void SetRoomSeed(uint32_t seed);
  // The local battle set-up sent to the opponent.
  void SetLocalSetUp(const uint32_t words[kSetUpWords]);
  // The start agreement's stage: 2 asks to start, 3 gives up.
  void SetAgreeStage(int32_t stage);
  // Matchmaking: this machine made the session (it waits for link
  // requests); with quick_start its matchmaking task starts at once.
  void SetMatchmakingHost(bool host, bool quick_start);
  // The menu's report of the host's matchmaking task (1000 matched, ...).
  void SetHostTaskState(int32_t state);
  // With it clear a room battle skips the records' exchange (set again by
  // every reset).
  void SetRoomStart(bool on);

  // Matchmaking: state 3. A retry's host waits 360 .. 900 frames; a first
  // wait r mod 240 + n x 120 + (n < 3 ? 420 : 300) frames with n the
  // searches before it (up to 3), none with a quick start not yet used.
  void MatchingState_BeginWait(bool from_retry);
  // A network menu's matchmaking wait begins: a matchmaking session of the
  // wait's kind and side, the last match's state gone, and the wait of
  // state 3 begun as a retry's (a quick start's host searches on its first
  // frame). The frame's update then runs it; the menu reads Tick() and
  // reports its task with SetHostTaskState.
  void BeginMatchmakingWait(const MatchmakingWait& wait);
  NetSessionTick Tick() const;
  void NetSession_RestartMatchWait();
  void NetBattle_ResetSession();

  // joinMode 0: wait for the expected member's link request; 1: send link
  // requests to the expected host.
  void BeginNetLink(int32_t join_mode, uint64_t opponent);
  void NetSession_Stop();
  void MatchingState_Reset();
  // Online play ends: the menus' settings of the session go, it is reset,
  // and the series-answer window's graphics are released.
  void NetSession_Shutdown();

  // ---- the series-answer window (game thread)
  // Shown while a matchmaking battle runs (in session, the online-battle
  // flag up), a side's series count is 2 or more and the opponent's answer
  // (message 163) came.
  bool IsSeriesAnswerWindowShown() const;
  // One frame of the window with the series notice text.
  void DrawSeriesAnswerWindow(const std::string& notice_text);
  // The series notice is due: a matchmaking battle runs, a side has two
  // series wins and this side has not answered.
  bool IsSeriesNoticeDue() const;
  // Once a frame of the battle's drawing: the notice when it is due.
  void DrawSeriesNotice(const std::string& notice_text);
  // The end-of-battle menu slides it out; every match starts it open.
  void CloseSeriesAnswerWindow() { series_window_.set_closing(true); }
  // Once a frame of a matchmaking battle: the local pad's held buttons.
  // Held for 45 frames in a row once a side has two series wins, they
  // answer the opponent (session message 163), once a match.
  void WatchSeriesAnswer(uint32_t held_buttons);
  // The answer went: the end-of-battle menu holds back the local entry.
  bool series_answer_sent() const;
  const SeriesAnswerWindow& series_window() const { return series_window_; }

  void UpdateNetworkSession();
  // Once in session (state 9): what the battle starts with; false before.
  bool TakeBattleHandOver(NetBattleHandOver* out) const;

  // ---- SessionPackets (the receive thread)
  void OnLinkRequest(const LinkRequest& packet) override;
  void OnLinkResponse(const LinkResponse& packet) override;
  void OnRelayBatch(const RelayBatch&) override {}
  void OnRelayControl(const RelayControl&) override {}
  void OnEndPacket(const EndPacket& packet) override;
  bool IsFromLinkedHost(uint64_t sender) override;

  // The receive thread's queue packets for the session queue.
  void OnQueuePacket(uint64_t sender, const uint8_t* data, size_t size) override;
  int32_t LinkState() const override { return state(); }
  // The previous link let go, then a room battle's (session type 2, no
  // records exchanged) with the room's serial as both seeds.
  bool BeginRoomLink(int32_t side, uint64_t opponent, uint32_t seed) override;
  // And its bulk packets, for the records' transfer.
  void OnBulkPacket(uint64_t sender, const uint8_t* data, size_t size);

  // Session messages of the battle and the result flow.
  bool SendMsg(uint8_t type);
  bool SendMsgValue(uint8_t type, uint32_t value);
  // Marks sync point kind (1 or 2); true once both sides have marked it.
  bool Net_ReachSyncPoint(int32_t kind);

  // ---- the picks of a select both players share (in session)
  // What the peer's picks are checked against (null: every pick refused).
  void set_pick_check(SelectPickCheck* check);
  // This machine's side's pick to the peer. A pick that is not final is
  // dropped while the resend list is more than a quarter full, so that a
  // cursor moved every frame never crowds out the session's own messages;
  // false when nothing went (dropped, refused by the queue, not in session).
  bool SendSelectPick(const SelectPick& pick);
  // The peer's latest pick that passed its checks; false before one came.
  bool PeerSelectPick(SelectPick* out) const;
  // The peer's pick messages refused since the link began.
  int32_t refused_picks() const;

  // ---- what the screens read
  int32_t state() const;
  int32_t sub_state() const;
  int32_t end_reason() const;
  int32_t error_code() const;
  int32_t error_detail() const;
  bool linked() const;
  int32_t local_side() const;
  int32_t peer_side() const;
  uint32_t match_seed() const;
  uint32_t local_seed() const;
  NetSetUpRecord peer_setup() const;
  int32_t local_choice() const;
  int32_t peer_choice() const;
  uint64_t opponent() const;
  bool series_answer_seen() const;
  bool setup_answer(int32_t phase) const;
  int32_t msg160_value() const;
  int32_t host_task_state() const;
  int32_t limit() const;
  int32_t grade() const;
  int32_t retries() const;
  // Both records have crossed (the opponent's parts read into its side).
  bool records_exchanged() const;
  // The first network problem of the running battle, latched in session
  // while the online-battle flag is up (0 none); the battle reads it.
  int32_t problem_code() const;
  CNetPacketQueue& queue() { return queue_; }

 private:
  void EndWith(int32_t reason);
  void FailWith(int32_t code, int32_t detail);
  void ClearMatch();
  void SendLinkRequest();
  void SendLinkResponse(uint64_t to, uint8_t result, uint16_t echo);
  void StartMatchSession();
  void BeginMatchSession();
  void BeginWaitLocked(bool from_retry);
  void StepStartExchange();
  void StepMatchWait();
  void StepRoomStart();
  void WatchMatchmaking();
  void SendLinkRequestWithRecord();
  void PrepareBulk();
  uint8_t AnswerInMatchWait(const LinkRequest& packet);
  void StepAgreement();
  void HandleAgreement(const uint8_t* data, int32_t length);
  void SendAgreement(bool set_timer, uint32_t type, uint32_t value);
  bool AgreeIsOpen() const;
  void Dispatch(const uint8_t* data, int32_t length);
  void TakeSelectPick(const uint8_t* data, int32_t length);
  void DecideSides();
  void PackLocalRecord();
  void StepBulkExchange();
  bool ExchangeComplete() const;

  PeerPacketLink& link_;
  NetSessionHost& host_;
  NetworkServices* services_;
  NetEndStage* end_stage_;
  CNetPacketQueue queue_;
  mutable std::mutex mutex_;

  int32_t state_ = kNetSessionIdle;
  int32_t sub_state_ = 0;
  int32_t end_reason_ = 0;
  int32_t error_code_ = 0;
  int32_t error_detail_ = 0;
  bool is_host_ = false;
  uint8_t quick_start_ = 0;
  uint8_t quick_start_done_ = 0;
  int32_t host_task_state_ = 0;
  uint32_t search_count_ = 0;
  int32_t scan_index_ = 0;
  int32_t grade_ = 0;
  uint8_t room_start_ = 1;
  NetSessionWatch* watch_ = nullptr;
  uint8_t pad_abort_off_ = 0;
  int32_t session_type_ = 0;
  int32_t match_sub_kind_ = 0;
  int32_t timer_ = 0;
  int32_t limit_ = 0;
  int32_t retries_ = 0;
  int32_t link_countdown_ = 0;
  int32_t join_mode_ = -1;
  std::atomic<uint64_t> target_{0};
  uint8_t linked_ = 0;
  uint16_t link_echo_ = 0;
  uint32_t room_seed_ = 0;

  // The start exchange and agreement.
  uint32_t local_seed_ = 0;
  uint32_t match_seed_ = 0;
  int32_t local_side_ = -1;
  int32_t peer_side_ = -1;
  uint32_t local_setup_[kSetUpWords] = {};
  NetSetUpRecord peer_setup_;
  int32_t agree_state_ = 0;
  int32_t local_choice_ = 1;
  int32_t peer_choice_ = 1;
  int32_t agree_stage_ = 0;

  // Session messages.
  uint8_t sync_marks_[2][3] = {};
  uint8_t msg32_ = 0, msg33_ = 0, msg49_ = 0, msg161_ = 0, msg178_ = 0, msg179_ = 0, msg241_ = 0;
  uint8_t setup_answer_[2] = {};
  uint8_t series_answer_seen_ = 0;
  SeriesAnswerState series_answer_;
  int32_t msg48_count_ = 0;
  int32_t msg160_value_ = -1;
  int32_t msg162_value_ = -1;
  uint32_t wait_limit_ = 0;
  int32_t problem_code_ = 0;
  uint8_t patch_pending_ = 0;
  // The opponent is cached on the game thread too: the link handlers run
  // on the receive thread.
  uint8_t cache_opponent_pending_ = 0;

  // The records' exchange.
  NetBulkTransfer* bulk_ = nullptr;
  OnlineStanding* standing_ = nullptr;
  uint32_t part_sizes_[2] = {};
  // Set-up received, first part read, second part read, flag byte taken.
  uint8_t exchange_flags_[4] = {};
  uint8_t peer_flag_byte_ = 0;
  std::vector<uint8_t> bulk_buffer_;

  // The shared select's picks.
  SelectPickCheck* pick_check_ = nullptr;
  SelectPick peer_pick_;
  uint8_t peer_pick_valid_ = 0;
  int32_t refused_picks_ = 0;

  // Only the game thread draws or clears it.
  SeriesAnswerWindow series_window_;
};

}  // namespace online
