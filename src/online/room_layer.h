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

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "online/net_channel.h"
#include "online/room_member.h"
#include "online/room_messages.h"
#include "online/room_recent.h"

namespace online {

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
  kRoomPhaseIdle = 19,
  kRoomPhaseLast = 27,
};

// Room error codes.
inline constexpr int32_t kRoomErrorPhase = -983;
inline constexpr int32_t kRoomErrorConflict = -985;
inline constexpr int32_t kRoomErrorRefused = -986;
inline constexpr int32_t kRoomErrorOwnerLost = -990;
inline constexpr int32_t kRoomErrorNoLocalId = -995;
inline constexpr int32_t kRoomErrorAnnounce = -996;
inline constexpr int32_t kRoomErrorJoin = -997;
inline constexpr int32_t kRoomErrorFindOwner = -999;
inline constexpr int32_t kRoomErrorOpen = -1000;

// Session end reasons the room sets.
inline constexpr int32_t kBreakOwnerLost = 17;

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

// What the room reads of the layers around it. Any hook may be empty.
struct RoomProviders {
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
  // The connection update's session-side duties (the lobby request pump
  // and job worker) that run through the room layer.
  std::function<void()> request_pump;
  std::function<void()> step_jobs;
};

struct RoomCounters {
  int32_t messages = 0;        // handled
  int32_t malformed = 0;       // wrong size, count, length or index
  int32_t wrong_sender = 0;    // a type its sender may not send
  int32_t dropped_types = 0;   // types the room does not take
  int32_t join_dropped = 0;    // join packets from outside the room's rules
  int32_t status_sent = 0;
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
  void RecordNewMembers();
  void AppendToOrder(uint16_t s);
  void RemoveFromOrder(uint16_t s);
  int32_t OrderPosition(uint16_t s) const;
  void StepPhase();

  RoomMemberContext Context();

  RoomProviders providers_;
  mutable std::mutex mutex_;  // the room mutex
  // Read-outs look at the entries under the room mutex alone.
  mutable RoomMemberTable table_;

  // ---- the record (room mutex)
  int32_t phase_ = kRoomPhaseNone;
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
  int32_t break_reason_ = 0;
  int32_t pending_step_ = 0;
  int32_t pending_step_mark_ = 0;
  // Member order.
  uint16_t order_count_ = 0;
  uint16_t order_[kRoomSlots] = {};
  uint8_t rest_[kRoomSlots] = {};
  uint8_t position_[kRoomSlots] = {};
  uint16_t second_count_ = 0;
  uint16_t second_[kRoomSlots] = {};
  uint32_t select_key_ = 0;
  uint8_t side_flag1_ = 0, side_count1_ = 0, side_flag2_ = 0, side_count2_ = 0;
  int32_t player_value_[2] = {-1, -1};
  RoomVsBlock vs_;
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
  std::vector<std::pair<RoomJoinResponse, uint64_t>> join_answers_;
  int32_t countdown_ = 0;
};

}  // namespace online
