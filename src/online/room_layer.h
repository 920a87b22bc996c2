// Public header of src/online (namespace online): a player-match room on
// one machine: its record (phase, nine member slots with their queues,
// member order, member information, selections, recent players), the join
// handshake, the per-frame receive pass over the member queues and the
// member information exchange.
//
// The owner's copy of the record is the reference. A guest asks to join
// with a channel-0 join request; the owner gives it a slot; the guest then
// announces itself with room messages, and from there on every change
// travels as a room message (room_messages.h): guests report to the owner,
// the owner replicates the room to the guests. A message the owner sends
// to itself goes into its own slot's receive ring and is handled by the
// next pass like any other.
//
// What a peer sends is only its word. A room message is heard only from a
// member slot whose link is up (the queue takes packets from its own peer
// alone), only when well formed (room_messages.h) and only from the sender
// its type allows; a guest's profile names its own slot or is dropped; a
// join answer counts only from the owner, in the joining phase, for a slot
// inside the room. Everything dropped is counted (counters()).
//
// Threads: the receive thread reaches the layer through NetChannel (join
// packets, signals, keep-alives, member-queue packets) and only files what
// it got under the room mutex: join packets wait for the game thread's
// frame, which alone reads the session member table. Locks go room mutex,
// then the member table's mutex, then a queue's, on every path.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "online/net_channel.h"
#include "online/online_state.h"
#include "online/room_member.h"
#include "online/room_messages.h"
#include "online/room_order.h"
#include "online/room_pages.h"
#include "online/room_recent.h"
#include "online/room_settings.h"
#include "online/select_link.h"

namespace online {

class SelectPickCheck;

// Room phases the join and the idle room use; the battle's phases belong
// to the room's battle flow.
enum RoomPhase : int32_t {
  kRoomPhaseFailed = -2,
  kRoomPhaseLeft = -1,
  kRoomPhaseNone = 0,
  kRoomPhaseWaitOpen = 1,
  kRoomPhaseFindOwner = 2,
  kRoomPhaseJoinSent = 4,
  kRoomPhaseAnnounced = 5,
  kRoomPhaseReturn = 7,
  kRoomPhaseAfterLinkFailure = 9,
  kRoomPhaseAfterAbort = 11,
  kRoomPhaseMatchEnd = 13,
  kRoomPhaseWithdrawn = 14,
  kRoomPhasePrepare = 15,
  kRoomPhaseStep2 = 16,
  kRoomPhaseBattlesOver = 17,
  kRoomPhaseStep3 = 18,
  kRoomPhaseIdle = 19,
  kRoomPhaseLinking = 20,
  kRoomPhaseSetup = 21,
  kRoomPhaseReady = 22,
  kRoomPhaseStarting = 23,
  kRoomPhaseBattle = 24,
  kRoomPhaseDirectStart = 26,
  kRoomPhaseAttributeWait = 27,
  kRoomPhaseLast = 27,
};

// The room notices the room list shows a member (kinds 1 to 9; 0 none):
// kind 1 asks (the owner's words and a guest's differ), the others tell.
// Kind 6 says the battle broke off and the room took its members back.
inline constexpr int32_t kRoomNoticeKinds = 9;
inline constexpr int32_t kRoomNoticeBattleBroken = 6;

// Room error codes.
// The room settings' rule word of what the room's watchers see, and its
// value that offers them the fighters' input display.
inline constexpr int32_t kRoomRuleWordWatch = 7;
inline constexpr int32_t kRoomWatchInputDisplay = 3;
inline constexpr int32_t kRoomErrorPhase = -983;
inline constexpr int32_t kRoomErrorConflict = -985;
inline constexpr int32_t kRoomErrorUnanswered = -987;
inline constexpr int32_t kRoomErrorAlone = -988;
inline constexpr int32_t kRoomErrorAttributes = -989;
inline constexpr int32_t kRoomErrorRefused = -986;
// The owner removed this member (its notice, or the service's word).
inline constexpr int32_t kRoomErrorRemoved = -984;
inline constexpr int32_t kRoomErrorOwnerLost = -990;
inline constexpr int32_t kRoomErrorNoLocalId = -995;
inline constexpr int32_t kRoomErrorAnnounce = -996;
inline constexpr int32_t kRoomErrorJoin = -997;
inline constexpr int32_t kRoomErrorFindOwner = -999;
inline constexpr int32_t kRoomErrorOpen = -1000;

// The shared dialog's message for members still waiting on acknowledgements.
inline constexpr int32_t kRoomDrainMessage = 80;

// Session end reasons the room sets.
inline constexpr int32_t kBreakRoomLeft = 15;
inline constexpr int32_t kBreakOwnerLost = 17;

// Frame limits of the idle room.
inline constexpr int32_t kRoomNoticeWaitFrames = 600;
inline constexpr int32_t kRoomBothReadyFrames = 3600;
inline constexpr int32_t kRoomMemberEventFrames = 300;
// The "normal_se" sound of the room's notices and joins.
inline constexpr int32_t kRoomSoundNotice = 156;

// Per-slot room fields beside the member entry of room_member.h.
struct RoomSlotState {
  int32_t step = 0;  // 3: in the room, idle
  uint8_t admitted = 0;
  uint8_t entry_flag = 0;
  uint64_t id = 0;
  int32_t idle_level = 0;
  uint8_t aside = 0;
  uint8_t aside_keep = 0;
  uint8_t queued = 0;
  uint8_t leaving = 0;
  uint8_t step_echo = 0;
  uint8_t new_member = 0;
  uint32_t notice_bits = 0;  // the owner's answers still due
};

// The calls the room makes out of the protocol, into the session tasks,
// the shared dialog and the sound list. The network services own the one
// the running game uses; tests hand in their own.
class RoomHost {
 public:
  virtual ~RoomHost() = default;
  // The owner's session attribute refresh with the nine members' ids (an
  // empty id and character -1 for a free slot): false when it could not
  // start. While it runs the room polls it each frame; its result is 0
  // for success.
  virtual bool StartAttributeRefresh(const CNetMemberId (&ids)[kRoomSlots], const int32_t (&characters)[kRoomSlots]) = 0;
  // One frame of the running refresh: true while it runs.
  virtual bool PollAttributeRefresh() = 0;
  virtual int32_t AttributeRefreshResult() = 0;
  // Forgets the ended refresh.
  virtual void ClearAttributeRefresh() = 0;
  // The shared network dialog with a message of the dialog table.
  virtual void OpenNetworkDialog(int32_t message, int32_t argument) = 0;
  // A sound of the "normal_se" list.
  virtual void PlaySound(int32_t id) = 0;
  // The network battle's link as the room waits on it in phase 20:
  // kBattleLinkInSession once both players are linked, kBattleLinkFailed
  // when it failed, anything else while it is being made.
  virtual int32_t BattleLinkState() = 0;
  // A player's battle link begins as the room hands over to its battle:
  // side 0 (player 1) waits for side 1's link; the battle serial seeds it.
  // False when no link could begin (the room then sees it fail).
  virtual bool BeginBattleLink(int32_t side, uint64_t opponent, uint32_t serial) = 0;
  // The direct link to a member in the rollback peer table is closed.
  virtual void ClosePeerLink(uint64_t member) = 0;
  // How many members the storefront session counts.
  virtual int32_t SessionMemberCount() = 0;
};

inline constexpr int32_t kBattleLinkInSession = 9;
inline constexpr int32_t kBattleLinkFailed = 11;

// The room's own pad reading: what was pressed this frame.
struct RoomPadInput {
  bool rest = false;     // the rest button
  bool decide = false;
  bool cancel = false;
  bool training = false;  // the ask to train while the room waits
  int32_t direction = 5;  // pad numbering: 4 left, 6 right
};

// The start-training wait: how long the member's answer is waited for.
inline constexpr int32_t kRoomTrainingWaitFrames = 900;

// Room option bits given at entry.
inline constexpr uint32_t kRoomOptionOwner = 1u << 0;
inline constexpr uint32_t kRoomOptionEntryFlag = 1u << 3;
inline constexpr uint32_t kRoomOptionWaitOpen = 1u << 4;
inline constexpr uint32_t kRoomOptionNoDefaults = 1u << 5;

// The room screen's start marks that a start reply or signal rewrites.
inline constexpr int32_t kRoomStartMarks = 12;

// Where a room keeps the two words the battle's hooks read of it
// (online_state.h): its phase, which the hooks read as the network scene
// kind and write when a battle's end takes the room back, and whether a
// room is up (its phase above 0). The game's one room keeps them in the
// online state; a room given none keeps its phase to itself. The room's
// member list goes there too (the member order's slots by position, its
// length and the local slot), which the hooks read to tell a watcher from
// a player; written once a frame and at each reset.
struct RoomStateWords {
  int32_t* phase = nullptr;
  int32_t* session = nullptr;
  NetRoomState* members = nullptr;
};

// What the room reads of the layers around it. Any hook may be empty.
struct RoomProviders {
  RoomHost* host = nullptr;
  SessionMemberTable* members = nullptr;
  PeerPacketLink* link = nullptr;
  // This machine's storefront id.
  uint64_t local_id = 0;
  // The local player's network profile as a member info entry (grade,
  // profile values, words, items, name, table value, profile byte/word).
  std::function<NetRoomMemberInfo()> local_profile;
  // The local selection record.
  std::function<VsSelectEntry()> local_selection;
  // The owner's refusal checks of a join request: the id is on the
  // session's refused list; the id holds another connection.
  std::function<bool(uint64_t id)> refused;
  std::function<bool(uint64_t id, uint32_t join_value)> conflicting;
  // The owner reports a member whose link was lost, with its session value
  // (0 when its session record is gone too).
  std::function<void(uint64_t id, uint64_t join_value)> member_lost;
  // The owner removes a member from the room's session (it is told, and
  // the service takes it out of the lobby).
  std::function<void(uint64_t id, uint64_t join_value)> remove_member;
  // Whether the owner has removed this machine's member.
  std::function<bool()> removed;
  // A guest whose owner is gone outside a running room leaves the session
  // with the reason.
  std::function<void(int32_t reason)> leave_session;
  // A member's title-cloud write is queued.
  std::function<void(uint64_t id)> record_member_cloud;
  // The room settings in their packed form, as the owner sends them to a
  // member it admits.
  std::function<RoomSettingsMessage()> room_settings;
  // The room's battle flow reads the types from 101 on, each checked for
  // form and sender first.
  std::function<void(uint16_t slot, const uint8_t* message, size_t size)> other_message;
  // The local selection record (the network profile's) is replaced by a
  // committed or reverted one; the online layer's member id table entry n
  // (0..40) is read and replaced; the local rating information is
  // rebuilt after a selection change. Ids are built with the game data.
  std::function<void(const VsSelectEntry&)> set_local_selection;
  std::function<CNetMemberId(int32_t entry)> member_id;
  std::function<void(int32_t entry, const CNetMemberId&)> set_member_id;
  std::function<void()> rebuild_rating;
  StandingGameData* game = nullptr;
  // The network menu's skip-load value is 1: it kept its resources
  // through the battle, and the idle room starts the next one directly
  // (phase 26).
  std::function<bool()> skip_load;
  // The online layer's hold flag: no link loss is reported and no member
  // message posted while it is set.
  std::function<bool()> hold;
  // The connection update's session-side duties (the lobby request pump
  // and job worker) that run through the room layer.
  std::function<void()> request_pump;
  std::function<void()> step_jobs;
  RoomStateWords words;
};

// The small answers and marks of the room's requests, as the screens and
// the battle set-up read them.
struct RoomFlowFlags {
  uint32_t settings_serial = 0;      // the owner's settings version (114)
  uint32_t settings_answer = 0;      // the version the owner announced (115)
  uint8_t settings_answer_requested = 0;  // someone asked for it (117)
  uint8_t select_start = 0;          // 132 / 134
  uint8_t select_start_answer = 0;   // 133
  uint8_t setup_first = 0, setup_second = 0;  // a player's acks (147, 148)
  uint8_t side_first[2] = {}, side_second[2] = {};  // a waiting member's
  uint8_t set_result_b = 0;          // 149
  uint8_t player_flag_a = 0, player_flag_b = 0;  // 152, 151
};

// A set as it stood when it ended: each slot's set battles, wins and
// losses from the owner's table of that set's end, numbered by the sets
// this machine saw end (0: none yet). The owner turns the seats, and zeroes
// the live counts, once everyone is back, while a member's live counts
// follow whichever table came last: this record is what every machine
// holds alike for the same set.
struct RoomSetScore {
  int32_t number = 0;
  int32_t battles[kRoomSlots] = {};
  int32_t wins[kRoomSlots] = {};
  int32_t losses[kRoomSlots] = {};
};

struct RoomCounters {
  int32_t messages = 0;        // handled
  int32_t malformed = 0;       // wrong size, count, length or index
  int32_t wrong_sender = 0;    // a type its sender may not send
  int32_t dropped_types = 0;   // types the room does not take
  int32_t join_dropped = 0;    // join packets from outside the room's rules
  int32_t status_sent = 0;
  // Versus-select picks the owner refused: out of bounds, or for a side
  // their sender does not sit on.
  int32_t refused_picks = 0;
};

class RoomLayer : public NetRoomLayer {
 public:
  explicit RoomLayer(RoomProviders providers);
  ~RoomLayer() override = default;
  RoomLayer(const RoomLayer&) = delete;
  RoomLayer& operator=(const RoomLayer&) = delete;

  // ---- game thread
  // Every field back to its start, every slot free: phase 0, no room.
  void ResetRoomState();
  // The owner opens a room of slot_count (2..9) slots in slot 0; the room
  // is idle at once.
  bool OpenAsOwner(int32_t slot_count);
  // A guest joins the room of owner_id, slot_count slots: it claims slot 0
  // for the owner, sends the join request and waits for the answer
  // (phase 4; 10 resends 60 frames apart, then -997). With wait_open the
  // guest first waits for the owner's room-open signal (phase 1).
  bool JoinAsGuest(uint64_t owner_id, int32_t slot_count, bool wait_open = false);
  // One room frame: the filed join packets, the receive pass, the member
  // information pass, the admission pass, the recent players, the phase.
  void UpdateFrame();
  // Member step agreement: true once the room agrees on step.
  bool SetMemberStep(int32_t step, bool pending);
  // A guest's room choice etc. go through here: a room message to slot n
  // (loop-back for the local slot): false when the queue refused it.
  bool SendToSlot(uint16_t slot, const uint8_t* message, size_t size);
  // Raises the info hold byte (no empty entry is asked for while set).
  void set_info_hold(bool on);
  bool info_hold() const;
  // The owner's member information table (numbers and profile fields of
  // every slot) to every linked member, its own entry refreshed first.
  void SendInfoTable();
  // The battle set-up acknowledgement (part 1 or 2) with the local order
  // position to every other member in use.
  void BroadcastSetupAck(int32_t part);

  // The owner entering a room that waits for its host: the room-open
  // signal to the session host.
  void SendOpenNotice(uint64_t host);
  // A player's side notice to the owner (0 withdraws its ready mark, 1
  // sets it, 2 gives up its seat) and a member's rest notice; each raises
  // its notice-sent mark until the owner's answer clears it.
  void SendSideNotice(int32_t kind);
  void SendRestNotice();
  bool side_notice_sent() const;
  bool rest_notice_sent() const;
  // A player's value: the owner stores it at its own position and tells
  // everyone; a guest asks the owner.
  void SendPlayerValue(uint32_t value);

  // ---- the start of a battle from the room screen
  // The local selection and items to the owner (type 122), or a start
  // signal (type 121); both rewrite the start marks first.
  void SendStartReply();
  void SendStartSignal(uint32_t value);
  // The start marks reset alone (the leave step runs it too).
  void ResetStartMarks();
  std::vector<uint8_t> start_marks() const;
  void set_training_wait(bool on);
  bool training_wait() const;
  // The start-training wait (also begun by the pad's training ask in the
  // idle room): the member is asked whether it trains while it waits, for
  // at most kRoomTrainingWaitFrames; its answer ends the wait. Accepted
  // (and not a player whose seat is ready), the member trains and tells
  // the owner it withdraws its ready mark.
  void StartTrainingWait();
  void AnswerTrainingWait(bool accepted);
  bool training_wait_active() const;
  // Whether the network menu's skip-load rules ask for the room's next
  // battle directly (training asked for, or a match continuing).
  bool IsBattleRequested() const;

  // ---- checks the room screens ask
  // Entry checks (variants 0, 1, 2): false with option bit 5 (variant 0
  // also with bit 4); with the caller's extra flag the forced result;
  // otherwise whether this machine owns the room.
  bool EntryCheck(int32_t variant, bool extra, bool forced) const;
  // False while a linked guest's resend list is more than 60 % full.
  bool QueuesBelowPressure() const;
  // Owner: true when every other member's resend list is empty; otherwise
  // the shared dialog says so with message 80 and the argument.
  bool CheckQueuesDrained(int32_t argument);
  // Some other member in the room still owes this machine acknowledgements
  // (its resend list is not empty): what is sent to every member now
  // would not reach it alike.
  bool OthersOweAcknowledgements() const;
  // The member of slot s to the session as a member message, only while
  // its session record is current and carries the tag (not 0).
  bool PostMemberMessage(int32_t s, uint16_t tag);
  // The owner removes the member in slot s, when it is still the member
  // with that id: it is told to go, and a join it asks for again is
  // refused for as long as this room lives. False when not (a guest's
  // room, the own slot, a slot that now holds someone else).
  bool RemoveMember(int32_t s, uint64_t id);
  bool IsRefused(uint64_t id) const;
  // The owner offers its role to the member in slot s, when it is still
  // the member with that id: type 123 to that member alone. False when
  // not (a guest's room, the own slot, a slot that now holds someone
  // else).
  bool OfferOwnerRole(int32_t s, uint64_t id);
  // The slot whose offer of the owner role waits to be shown (-1 none):
  // the first offer counts until its notice is over (EndOwnerOffer).
  int32_t owner_offer() const;
  void EndOwnerOffer();
  void set_options(uint32_t options);
  uint32_t options() const;
  // The owner's pending step mark (type 124 sets it on the owner).
  void set_pending_step_mark(int32_t step);
  int32_t pending_step_mark() const;
  // The room waits for the session attribute refresh (phase 27).
  void EnterAttributeWait();
  // The set-end mark; the side marks of the rotation rule.
  void set_set_end(bool on);
  void set_side_marks(uint8_t player1, uint8_t player2);
  void set_rotation_pending(bool on);
  // Sets in a row a member may play (0 no limit).
  void set_side_limit(int32_t sets);
  // The owner's room setting of what its watchers see (rule word 7 of the
  // room settings, kRoomWatchInputDisplay offers the fighters' input
  // display): kept in the settings it sends the members it admits.
  void set_watch_mode(int32_t mode);
  // The aside, queued and leaving flags of a slot (the leave step and the
  // battle flow set them).
  void SetAsideFlags(int32_t s, bool aside, bool queued, bool leaving);
  int32_t rotations() const;

  // ---- the room's battle flow
  // The room is entered as owner or guest with its option bits (bit 0
  // owner): OpenAsOwner or JoinAsGuest with the options kept.
  // Phases set from outside the protocol (a battle taking over, the
  // versus select's 22 to 23, the talk scene's 25).
  void SetPhase(int32_t phase);
  // One frame of the room's own pad reading: rest, ready, cancel and seat
  // swap notices. Nothing is sent while a notice waits for its answer.
  void StepPlayerPad(const RoomPadInput& pad);
  // The seat swap notice (type 150).
  void SendSideSwap();
  bool side_swap_sent() const;
  // The leave step: the session break reason 15 unless one is set, the
  // leaving flag, the start marks, and type 155 to the owner; the room
  // waits for the owner's type 156.
  void RequestLeave();
  bool leave_waiting() const;
  int32_t break_reason() const;
  // Phase 21 to 22: player 1 tells the owner its side is set up.
  void SendReadyInState21();
  // The return paths after a battle (kinds 0, 1, 2), after a failed
  // link, after an abort, and with the match end reported.
  void ReturnToRoomAfterBattle(int32_t kind);
  void ResetAfterBattle();
  void ReturnAfterAbort();
  void ReportMatchEnd();
  // Leaves the battle flow for the room (phase 14 until the owner agrees).
  void LeaveBattleFlow();
  // The room notice the room list shows this member (0 none, 1 to 9) and
  // its answer (-1 none yet, 0 or 1). A notice set anew waits for its
  // answer again.
  void SetNotice(int32_t kind);
  void AnswerNotice(int32_t answer);
  int32_t notice_kind() const;
  int32_t notice_answer() const;
  // Back from a battle that broke off: the way back of an abort (phase
  // 11) with notice kind 6 up, which says the battle broke off.
  void ReturnAfterBrokenBattle();
  // The member event the return paths wait for is done.
  void SetMemberEventDone();
  // A player's battle result to the owner (0 player 1 won, 1 player 2,
  // -1 a draw) and player 1's request for the next set-up (type 128).
  void SendBattleResult(int32_t result);
  void SendMatchSetupRequest();
  // The room settings the sets read: set length, rotation rule and idle
  // limit codes.
  void set_set_rules(int32_t length_code, int32_t rotation_rule, int32_t idle_code);
  int32_t sub_state() const;
  int32_t last_set_result() const;
  int32_t set_result(int32_t s) const;
  uint32_t battle_serial() const;
  int32_t idle_level(int32_t s) const;
  int32_t member_event_step() const;
  bool set_over_arrived() const;
  RoomSetScore last_set() const;
  RoomFlowFlags flow_flags() const;
  // The room settings as the owner last sent them (the owner's own on the
  // owner).
  CNetLobbyInfo room_settings() const;
  // The owner's settings for its room: kept as the room's, and what a
  // guest is given when it is let in or asks for them (unless the
  // providers give the settings themselves).
  void SetOwnSettings(const CNetLobbyInfo& settings);
  // The owner changes its room's settings: kept as the room's, a new
  // version, and sent to every other member (type 114 to all). False when
  // this machine is not the owner.
  bool ChangeSettings(const CNetLobbyInfo& settings);
  // A member's chosen room message (type 101: its category and entry) to
  // every member of the room, this one too.
  void SendRoomChoice(uint32_t value, uint32_t entry);
  // The oldest room choice of slot s that the screens have not taken yet.
  bool TakeRoomChoice(int32_t s, uint32_t* value, uint32_t* entry);

  // ---- the local selection made in the room, installed at a safe moment
  // The selection waiting to be installed, and member id entries (0..40)
  // it changes, each with its colour number.
  void SetPendingSelection(const VsSelectEntry& record);
  void MarkPendingMemberId(int32_t entry, int32_t colour_number);
  // Installs the pending selection and ids (keeping the current ones to
  // go back to) and raises the info hold byte.
  void CommitPendingSelection();
  // Puts the kept selection and ids back and clears the info hold byte.
  void RevertLocalSelection();
  // The local selection as it stands now, told to the owner (type 140),
  // who passes it on to everyone: a pick changed in the idle room. False
  // outside a room, in any phase but the idle one, or for a player whose
  // ready mark is up (the next battle reads the picks it was readied with).
  bool AnnounceSelection();

  // ---- the two players' picks on the versus select before a battle
  // Each player's pick goes to the owner, who keeps one block of both
  // sides' picks and sends it whole to every member after each change:
  // every machine, the watchers' too, sees the same picks in the same
  // order. The owner takes a side's pick only from the member seated on
  // that side, only within the bounds the check gives (no check: none),
  // and nothing more for a side once its pick is final. When a final pick
  // meets the other side's final pick on the same fighter in the same
  // colour, the side that decided second gives way in colour, there and
  // then: the block every machine gets is already parted.
  void set_pick_check(SelectPickCheck* check);
  // This machine's pick for its side to the owner (loop-back on the
  // owner). A pick that is not final is held back while the owner's queue
  // is more than a quarter full; false when it did not go.
  bool SendVsPick(int32_t side, const SelectPick& pick);
  // A side's pick as the block holds it; false while the side holds
  // nothing since the block was reset (at each battle start).
  bool VsSidePick(int32_t side, SelectPick* out) const;
  // Both sides' final picks by side, once both are final in the block.
  bool AgreedVsPicks(SelectPick (&out)[2]) const;

  // ---- read-outs (game thread; they take the room mutex)
  int32_t phase() const;
  int32_t error_code() const;
  uint16_t local_index() const;
  uint16_t owner_index() const;
  int32_t slot_count() const;
  int32_t link_state(int32_t slot) const;
  RoomSlotState slot(int32_t slot) const;
  NetRoomMemberInfo member_info(int32_t slot) const;
  VsSelectEntry selection(int32_t slot) const;
  // The member order: count and the nine entries.
  std::vector<uint16_t> member_order() const;
  RoomVsBlock vs_block() const;
  RoomCounters counters() const;
  int32_t recent_count() const;
  const RecentPlayers& recent_players() const { return recent_; }
  int32_t pending_step() const;
  int32_t request_pairs() const;
  RoomMemberOrder order() const;
  bool selection_changed() const;
  // The local copy of the room settings is as new as the owner's.
  bool settings_current() const;
  bool attribute_refresh_running() const;

  // ---- NetRoomLayer (receive thread, under the channel's receive mutex)
  bool IsUp() override;
  void RequestPump() override;
  void StepJobs() override;
  // The room frame.
  void ConnectionStep() override { UpdateFrame(); }
  void StepCountdown() override;
  bool OnMemberQueuePacket(uint64_t sender, const uint8_t* data, size_t size) override;
  void OnJoinRequest(const RoomJoinRequest& packet) override;
  void OnJoinResponse(const RoomJoinResponse& packet) override;
  void OnRoomSignal(uint64_t sender) override;
  void OnKeepAlive(uint64_t sender) override;
  void OnPacketFrom(uint64_t sender) override;

  // The frame countdown the connection update steps.
  void set_countdown(int32_t frames);
  int32_t countdown() const;

 private:
  struct PassFlags {
    bool changed = false;
    bool join_seen = false;
    bool departure_seen = false;
    bool select_due = false;
    bool select_decided = false;
    bool notices_due = false;
  };
  struct RequestPair {
    uint16_t requester;
    uint16_t subject;
  };

  // All below with the room mutex and the table's mutex held.
  void ResetLocked();
  void ResetSlotLocked(int32_t s);
  void Fail(int32_t code);
  bool IsOwner() const { return local_ != kRoomNoSlot && local_ == owner_; }
  bool ActivePhase() const;
  RoomRoles Roles() const;
  bool Linked(int32_t s) const;
  bool ClaimSlot(int32_t s, uint64_t id);
  int32_t FindSlotById(uint64_t id) const;
  int32_t FindFreeSlot() const;
  bool Send(uint16_t slot, const uint8_t* message, size_t size);
  void SendFields(uint16_t slot, uint16_t type, std::initializer_list<uint32_t> values);

  void HandleFiledJoins();
  void HandleJoinRequest(const RoomJoinRequest& packet);
  void HandleJoinAnswer(const RoomJoinResponse& packet, uint64_t sender);
  void SendJoinRequest();
  void SendJoinAnnouncement();

  void ReceivePass(bool refresh);
  void ReadSlot(int32_t s, PassFlags& flags);
  void Handle(int32_t s, const uint8_t* m, size_t n, PassFlags& flags);
  void HandleMemberStep(int32_t s, const RoomFields& f, PassFlags& flags);
  void HandleSideNotice(int32_t s, uint32_t kind, PassFlags& flags);
  void HandleProfile(int32_t s, const RoomMemberProfile& p);
  void HandleDepartures(PassFlags& flags);
  void SendRoomStatus(bool joined, bool departed);
  void ApplyRoomStatus(const RoomStatusMessage& m);
  void SendNoticeAnswers();
  void SendVsBlock();
  void CheckLinkLoss();

  void FillLocalInfo();
  void SendProfile(uint16_t requested);
  void InfoPass();
  void AdmitMembers();
  // The room settings the owner sends: its providers', else its own copy
  // (the rules it set, the room's watch mode among them). Under the mutex.
  RoomSettingsMessage OwnSettingsMessage();
  void RecordNewMembers();
  void AppendToOrder(uint16_t s);
  void RemoveFromOrder(uint16_t s);
  int32_t OrderPosition(uint16_t s) const;
  void StepPhase();
  void UpdateRoomChecks();
  void StepReturnWait(int32_t wanted);
  // True while a guest waits for the owner's settings (the version asked,
  // then the settings when they are older); false once they are current.
  bool SettingsSyncWaiting();
  // True while a player of the battle just fought has no set word yet.
  bool SetResultsWaiting();
  void HandleMemberEvent(int32_t kind);
  void EnterIdleLocked();
  void BeginBattleSetup();
  bool PageExchangeDone();
  bool SendSelectPages();
  void StartBattle();
  void RecordBattleResult();
  // The live counts as the set that just ended left them.
  void KeepSetScore();
  void SendMatchSetup();
  void SendIdleLevels();
  void ReturnLocked(int32_t step, int32_t result, int32_t phase);
  void HandleFlowMessage(int32_t s, uint16_t type, const RoomFields& f, const uint8_t* m, size_t n,
                         PassFlags& flags);
  void BroadcastFields(uint16_t type, std::initializer_list<uint32_t> values, bool include_self, bool skip_aside);
  bool AnyNoticeSent() const { return notice_sent5_ || notice_sent6_ || notice_sent150_; }
  bool SkipLoad() const { return providers_.skip_load && providers_.skip_load(); }
  bool BattleRequestedLocked() const;
  void StartTrainingWaitLocked();
  // One frame of the start-training wait: true while it runs.
  bool StepTrainingWait();
  void RefreshSessionAttributes();
  void StepAgreementDriver();
  void ClearQueuedFlags();
  bool SetMemberStepLocked(int32_t step, bool pending);
  void ResetStartMarksLocked();
  bool Rotate(int32_t side);
  RoomMemberOrder::LinkGone Gone() const;
  bool Hold() const { return providers_.hold && providers_.hold(); }

  RoomMemberContext Context();
  void TakeLocalId();
  // The room-up word follows the phase: set on entry, cleared when the
  // room fails, is left or is reset. The receive thread's IsUp reads its
  // copy in up_, never the phase word, which the battle's hooks write on
  // the game thread outside the room mutex.
  void PublishSessionWord();
  // The member list to the words' record (the member order as it stands).
  void PublishMemberList();
  void UpdateFrameLocked();
  // The parts of the join announcement still to go out.
  static constexpr uint8_t kAnnounceNotice = 1;
  static constexpr uint8_t kAnnounceStatus = 2;
  uint8_t announce_due_ = 0;

  RoomProviders providers_;
  mutable std::mutex mutex_;  // the room mutex
  // Read-outs look at the entries under the room mutex alone.
  mutable RoomMemberTable table_;
  // This machine's storefront id, taken again at each entry.
  uint64_t local_id_ = 0;

  // ---- the record (room mutex)
  // The phase lives in the providers' phase word when one is given (the
  // battle's hooks write it there too), else in own_phase_.
  int32_t own_phase_ = kRoomPhaseNone;
  int32_t& phase_;
  std::atomic<bool> up_{false};
  int32_t error_ = 0;
  int32_t retries_ = 0;
  int32_t retry_interval_ = 0;
  int32_t countdown_frames_ = 0;
  int32_t sub_state_ = -1;
  uint16_t local_ = kRoomNoSlot;
  uint16_t owner_ = kRoomNoSlot;
  int32_t slot_count_ = 0;
  uint64_t owner_id_ = 0;
  RoomSlotState slots_[kRoomSlots];
  NetRoomMemberInfo info_[kRoomSlots];
  VsSelectEntry selections_[kRoomSlots];
  std::vector<RequestPair> pairs_;
  uint8_t info_hold_ = 0;
  uint8_t members_to_record_ = 0;
  uint8_t selection_changed_ = 0;
  uint8_t room_closed_ = 0;
  uint8_t start_request_ = 0;
  uint8_t join_finished_ = 0;
  uint8_t rest_locked_ = 0;
  uint8_t all_idle_notice_ = 0;
  uint8_t notice_sent5_ = 0;
  uint8_t notice_sent6_ = 0;
  uint8_t notice_sent150_ = 0;
  int32_t notice_kind_ = 0;
  int32_t notice_answer_ = -1;
  int32_t break_reason_ = 0;
  int32_t pending_step_ = 0;
  int32_t pending_step_mark_ = 0;
  uint8_t request_a_pending_ = 0;
  // Member order, seats and keys.
  RoomMemberOrder order_;
  int32_t side_limit_ = 0;
  int32_t rotations_ = 0;
  uint32_t options_ = 0;
  uint8_t training_wait_ = 0;
  uint8_t training_request_ = 0;
  uint8_t start_marks_[kRoomStartMarks] = {};
  bool refresh_running_ = false;
  // The battle flow.
  int32_t member_event_step_ = 0;
  int32_t member_event_result_ = -1;
  int32_t event_wait_ = 0;
  int32_t notice_wait_ = 0;
  int32_t both_ready_wait_ = 0;
  int32_t setup_state_ = 2;
  int32_t page_state_ = 0;
  int32_t player1_flag_ = 0;
  uint8_t page_request_ = 0;
  uint8_t entry_mark_ = 0;
  uint8_t players_present_ = 0;
  uint8_t serial_set_ = 0;
  uint32_t battle_serial_ = 0;
  uint8_t end_notice_ = 0;
  // The player's battle link could not begin: phase 20 takes it as failed.
  uint8_t link_refused_ = 0;
  // A guest's settings synchronisation, wanted again in each idle period:
  // the version the owner announced (-1 none yet) and the asks sent.
  uint8_t settings_sync_wanted_ = 0;
  int64_t settings_announced_ = -1;
  uint8_t settings_version_asked_ = 0;
  uint8_t settings_asked_ = 0;
  // The players' set standing of the battle just fought has come (type
  // 138 for the slot), which the way back waits for as for type 139.
  uint8_t standing_arrived_[kRoomSlots] = {};
  // A battle was set up since the last set word was taken, and the frames
  // the way back has waited for it (a word that never comes, after a
  // broken link, holds the room no longer than a notice would).
  uint8_t set_word_due_ = 0;
  int32_t set_word_wait_ = 0;
  // The start-training wait: running, frames waited, the answer.
  uint8_t training_ask_active_ = 0;
  int32_t training_ask_frames_ = 0;
  uint8_t training_ask_answered_ = 0;
  uint8_t training_ask_accepted_ = 0;
  uint8_t withdraw_wait_ = 0;
  uint8_t leave_wait_ = 0;
  uint8_t request_a_wait_ = 0;
  uint8_t request_b_wait_ = 0;
  uint8_t request_b_pending_ = 0;
  uint16_t request_b_sender_ = kRoomNoSlot;
  uint16_t request_a_sender_ = kRoomNoSlot;
  int32_t battle_result_ = -1;
  uint8_t result_pending_ = 0;
  int32_t last_set_result_ = -1;
  uint8_t set_over_arrived_ = 0;
  // A member heard the set's outcome: the owner's next table is that set's
  // end (it sends it right behind the outcome, on the same queue).
  uint8_t set_end_table_due_ = 0;
  RoomSetScore last_set_;
  int32_t set_results_[kRoomSlots] = {};
  uint8_t set_result_marks_[kRoomSlots] = {};
  uint8_t start_pending_ = 0;
  uint8_t start_commit_ = 0;
  int32_t previous_sub_state_ = 0;
  int32_t side_values_[2] = {-1, -1};
  int32_t set_length_code_ = 0;
  int32_t rotation_rule_ = 0;
  int32_t idle_code_ = 0;
  uint8_t idle_time_out_ = 0;
  uint8_t all_idle_ = 0;
  VsCharaSelectData pages_;
  RoomFlowFlags flow_;
  CNetLobbyInfo settings_;
  struct RoomChoice {
    uint8_t filled = 0;
    uint32_t value = 0;
    uint32_t entry = 0;
  };
  static constexpr int32_t kRoomChoices = 64;
  RoomChoice choices_[kRoomSlots][kRoomChoices];
  int32_t choice_write_[kRoomSlots] = {};
  int32_t choice_read_[kRoomSlots] = {};
  RoomVsBlock vs_;
  SelectPickCheck* pick_check_ = nullptr;
  // The owner's refusals said so far (a few, then no more).
  int32_t picks_said_ = 0;
  void ApplyVsPick(int32_t s, const RoomVsPick& pick, PassFlags& flags);
  RecentPlayers recent_;
  RoomCounters counters_;

  // The pending and kept local selections and member id entries.
  struct MemberIdMarks {
    uint8_t marked[kNetEntries] = {};
    int32_t value[kNetEntries] = {};
  };
  VsSelectEntry pending_selection_;
  VsSelectEntry backup_selection_;
  MemberIdMarks pending_ids_;
  MemberIdMarks backup_ids_;

  // Filed by the receive thread for the next frame (room mutex).
  std::vector<RoomJoinRequest> join_requests_;
  // The members this room's owner removed: their joins are refused.
  std::vector<uint64_t> refused_ids_;
  // The owner's offer of its role, while its notice runs.
  uint16_t owner_offer_ = kRoomNoSlot;
  std::vector<std::pair<RoomJoinResponse, uint64_t>> join_answers_;
  int32_t countdown_ = 0;
};

}  // namespace online
