/*
 * Runs one machine's side of an online room, as owner or guest: who holds each slot, the order of
 * play, selections and the steps into and out of battles. Network callbacks file packets under the
 * locks; UpdateFrame works through them, reads the slots' queues, has the owner send out what
 * changed and moves the phase on last. Send loops a message for the own slot back into its own
 * ring, so an owner's notices to itself are handled like a guest's. Guests copy order and slots
 * from the owner's room status. OpenAsOwner or JoinAsGuest starts a room from cleared state.
 */
#include "online/room_layer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "online/net_game_packets.h"
#include "online/room_sets.h"
#include "online/select_pick_message.h"

namespace online {
namespace {

// The first wait and six reloads make seven waits of 1200 frames: a guest gives up after 8400
// frames without the owner's signal.
constexpr int32_t kRoomOpenWaitFrames = 1200;
constexpr int32_t kRoomOpenWaitRetries = 6;
constexpr int32_t kRoomFindOwnerFrames = 600;
// The request goes out once on finding the owner and then up to ten times more, 60 frames apart.
// The join fails 60 frames after the last one, 660 frames after the first.
constexpr int32_t kRoomJoinResendFrames = 60;
constexpr int32_t kRoomJoinResends = 10;
constexpr int32_t kRoomAnnounceFrames = 300;
// Join packets filed between two frames; a flood past this waits for the
// requester's own resend.
constexpr size_t kRoomFiledJoinRequests = 16;
// Answers are appended without merging by sender, so copies of the same answer each take a place
// here until the next frame.
constexpr size_t kRoomFiledJoinAnswers = 4;
// A queue's receive ring holds 128 messages: one pass reads at most that.
constexpr int32_t kRoomMessagesPerSlotPass = 128;
// The departure notices need room in every queue they go to.
constexpr int32_t kRoomDepartureQueueLimit = 60;

}  // namespace

// phase_ stands for the word the providers supply, or for own_phase_ when they supply none, so
// code outside can read and write the phase between frames. The reset needs both locks because it
// touches the link table too.
RoomLayer::RoomLayer(RoomProviders providers)
    : providers_(std::move(providers)),
      table_(providers_.link),
      local_id_(providers_.local_id),
      phase_(providers_.words.phase != nullptr ? *providers_.words.phase : own_phase_) {
  std::scoped_lock lock(mutex_, table_.mutex());
  ResetLocked();
}

// Bundles the session's member list and the link for the calls on a slot's link. It is built anew
// for each use and holds nothing of its own.
RoomMemberContext RoomLayer::Context() {
  RoomMemberContext c;
  c.members = providers_.members;
  c.link = providers_.link;
  return c;
}

// ---------------------------------------------------------------- lifetime

void RoomLayer::ResetRoomState() {
  std::scoped_lock lock(mutex_, table_.mutex());
  ResetLocked();
}

void RoomLayer::PublishSessionWord() {
  // The session word is 1 for phases above kRoomPhaseNone alone. It has to be published after
  // every phase change made here, or the outside reader sees the old state until the next
  // UpdateFrame.
  if (providers_.words.session != nullptr) *providers_.words.session = phase_ > kRoomPhaseNone ? 1 : 0;
  // up_ is false exactly for the phases from kRoomPhaseFailed through kRoomPhaseNone. The release
  // store pairs with the acquire load in IsUp, which asks without taking the lock.
  up_.store(phase_ < kRoomPhaseFailed || phase_ > kRoomPhaseNone, std::memory_order_release);
}

void RoomLayer::PublishMemberList() {
  NetRoomState* list = providers_.words.members;
  if (list == nullptr) return;
  // Positions past the order's nine hold no one.
  for (int32_t i = 0; i < NetRoomState::kMemberIdCapacity; ++i) list->member_ids[i] = order_.At(i);
  // Until this machine has a slot the list counts as empty, even if the order already holds
  // members.
  list->member_count = local_ != kRoomNoSlot ? order_.count() : 0;
  list->local_member_id = local_;
}

// Puts the state back to that of no room; the caller holds both locks. counters_, countdown_,
// side_limit_ and pick_check_ are not touched, so they carry over from one room to the next.
void RoomLayer::ResetLocked() {
  announce_due_ = 0;
  phase_ = kRoomPhaseNone;
  PublishSessionWord();
  error_ = 0;
  retries_ = 0;
  retry_interval_ = 0;
  countdown_frames_ = 0;
  sub_state_ = -1;
  local_ = kRoomNoSlot;
  owner_ = kRoomNoSlot;
  slot_count_ = 0;
  owner_id_ = 0;
  // All kRoomSlots entries are cleared, not slot_count_ of them, since that count is already 0
  // here and an earlier room may have been larger.
  for (int32_t s = 0; s < kRoomSlots; ++s) {
    table_.entry(s).ResetWithIndex(s);
    slots_[s] = RoomSlotState();
    info_[s].Clear();
    selections_[s].FullClear();
  }
  table_.set_own_index(-1);
  pairs_.clear();
  info_hold_ = 0;
  members_to_record_ = 0;
  selection_changed_ = 0;
  room_closed_ = 0;
  start_request_ = 0;
  join_finished_ = 0;
  rest_locked_ = 0;
  all_idle_notice_ = 0;
  notice_sent5_ = notice_sent6_ = notice_sent150_ = 0;
  notice_kind_ = 0;
  notice_answer_ = -1;
  break_reason_ = 0;
  pending_step_ = 0;
  pending_step_mark_ = 0;
  order_.Reset();
  PublishMemberList();
  rotations_ = 0;
  options_ = 0;
  training_wait_ = training_request_ = 0;
  for (uint8_t& b : start_marks_) b = 0;
  refresh_running_ = false;
  request_a_pending_ = 0;
  member_event_step_ = 0;
  member_event_result_ = -1;
  event_wait_ = notice_wait_ = both_ready_wait_ = 0;
  setup_state_ = 2;
  page_state_ = player1_flag_ = 0;
  page_request_ = entry_mark_ = players_present_ = serial_set_ = end_notice_ = 0;
  battle_serial_ = 0;
  withdraw_wait_ = leave_wait_ = request_a_wait_ = request_b_wait_ = request_b_pending_ = 0;
  request_a_sender_ = request_b_sender_ = kRoomNoSlot;
  battle_result_ = -1;
  result_pending_ = 0;
  last_set_result_ = -1;
  set_over_arrived_ = 0;
  set_end_table_due_ = 0;
  last_set_ = RoomSetScore();
  for (int32_t k = 0; k < kRoomSlots; ++k) {
    set_results_[k] = -1;
    set_result_marks_[k] = 0;
    standing_arrived_[k] = 0;
  }
  set_word_due_ = 0;
  set_word_wait_ = 0;
  training_ask_active_ = training_ask_answered_ = training_ask_accepted_ = 0;
  training_ask_frames_ = 0;
  start_pending_ = start_commit_ = 0;
  previous_sub_state_ = 0;
  side_values_[0] = side_values_[1] = -1;
  idle_time_out_ = all_idle_ = 0;
  pages_.Reset();
  flow_ = RoomFlowFlags();
  settings_sync_wanted_ = settings_version_asked_ = settings_asked_ = 0;
  settings_announced_ = -1;
  settings_.Clear();
  for (int32_t k = 0; k < kRoomSlots; ++k) {
    for (RoomChoice& c : choices_[k]) c = RoomChoice();
    choice_write_[k] = choice_read_[k] = 0;
  }
  vs_ = RoomVsBlock();
  picks_said_ = 0;
  recent_.Clear();
  pending_selection_.FullClear();
  backup_selection_.FullClear();
  pending_ids_ = MemberIdMarks();
  backup_ids_ = MemberIdMarks();
  join_requests_.clear();
  join_answers_.clear();
  refused_ids_.clear();
  owner_offer_ = kRoomNoSlot;
}

// Frees the link and the slot's flags and nothing else. The member's info, selection, request
// pairs and place in the order are the caller's to drop, as HandleDepartures and ApplyRoomStatus
// do.
void RoomLayer::ResetSlotLocked(int32_t s) {
  table_.entry(s).ResetWithIndex(s);
  slots_[s] = RoomSlotState();
}

// Slots, order and selections stay as they were so they can still be read. The next ResetLocked
// clears them together with the error code.
void RoomLayer::Fail(int32_t code) {
  phase_ = kRoomPhaseFailed;
  PublishSessionWord();
  error_ = code;
}

void RoomLayer::TakeLocalId() {
  // The storefront knows this machine's id only once it has signed in,
  // which may be long after the room layer was made.
  const uint64_t id = providers_.link != nullptr ? providers_.link->LocalId() : 0;
  // A link that reports 0 has no id yet; the id given at construction serves until it does.
  local_id_ = id != 0 ? id : providers_.local_id;
}

bool RoomLayer::OpenAsOwner(int32_t slot_count) {
  std::scoped_lock lock(mutex_, table_.mutex());
  // The arguments are checked before the reset, so a refused call leaves the present room alone. A
  // failure of SetOwn further down comes after it and leaves no room at all.
  if (slot_count < 2 || slot_count > kRoomSlots || providers_.members == nullptr) return false;
  ResetLocked();
  TakeLocalId();
  RoomMemberContext ctx = Context();
  if (!table_.entry(0).SetOwn(ctx)) return false;
  slot_count_ = slot_count;
  local_ = owner_ = 0;
  owner_id_ = local_id_;
  table_.set_own_index(0);
  slots_[0].id = local_id_;
  // Step 3 is the step of a member at rest in the room. AdmitMembers lets no one in while a used
  // slot, this one included, stands at another.
  slots_[0].step = 3;
  // The owner's own status needs no message: its selection and items are
  // in its record from the start.
  if (providers_.local_selection) selections_[0] = providers_.local_selection();
  if (providers_.local_profile) {
    const NetRoomMemberInfo profile = providers_.local_profile();
    std::memcpy(info_[0].item_values, profile.item_values, sizeof info_[0].item_values);
  }
  // Both halves of the id go into the seed: an id of 0x0000000100000005 folds to 5 ^ 1 = 4.
  order_.Seed(static_cast<uint32_t>(local_id_ ^ (local_id_ >> 32)));
  AppendToOrder(0);
  sub_state_ = 0;
  // Raises the notice sound for the next frame in an active phase, as a join does.
  start_request_ = 1;
  phase_ = kRoomPhaseIdle;
  PublishSessionWord();
  return true;
}

bool RoomLayer::JoinAsGuest(uint64_t owner_id, int32_t slot_count, bool wait_open) {
  // Only sets up the wait. The packets are sent from StepPhase, and owner_ and local_ stay unset
  // until the owner's slot is claimed and its answer has arrived.
  std::scoped_lock lock(mutex_, table_.mutex());
  if (slot_count < 2 || slot_count > kRoomSlots || owner_id == 0 || providers_.members == nullptr) return false;
  ResetLocked();
  TakeLocalId();
  slot_count_ = slot_count;
  owner_id_ = owner_id;
  sub_state_ = 0;
  // With wait_open the guest holds still until OnRoomSignal hears from owner_id. Without it the
  // search for the owner among the session's members starts on the next frame.
  if (wait_open) {
    phase_ = kRoomPhaseWaitOpen;
    retries_ = kRoomOpenWaitRetries;
    countdown_frames_ = kRoomOpenWaitFrames;
  } else {
    phase_ = kRoomPhaseFindOwner;
    countdown_frames_ = kRoomFindOwnerFrames;
  }
  PublishSessionWord();
  return true;
}

void RoomLayer::set_info_hold(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  // While held, InfoPass starts no new exchange for slots in state 0; entries already asked for or
  // known go on as usual.
  info_hold_ = on ? 1 : 0;
}

bool RoomLayer::info_hold() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return info_hold_ != 0;
}

// ---------------------------------------------------------------- local selection

void RoomLayer::SetPendingSelection(const VsSelectEntry& record) {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_selection_ = record;
}

// Notes a colour number for one entry, for CommitPendingSelection to build into an id. An entry
// outside the table is ignored, and a second mark on the same entry replaces the first.
void RoomLayer::MarkPendingMemberId(int32_t entry, int32_t colour_number) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (entry < 0 || entry >= kNetEntries) return;
  pending_ids_.marked[entry] = 1;
  pending_ids_.value[entry] = colour_number;
}

void RoomLayer::CommitPendingSelection() {
  // Installs the pending selection and ids as this machine's own and keeps the old ones for
  // RevertLocalSelection. The pending data stays set afterwards, and a further commit replaces the
  // backup with what is installed by then.
  std::lock_guard<std::mutex> lock(mutex_);
  const bool pending = pending_selection_.valid != 0;
  if (pending && providers_.local_selection) {
    // Only the leading fields move: the target keeps its hold byte and its
    // extended values as the reset leaves them.
    const VsSelectEntry local = providers_.local_selection();
    // The backup is taken before the new selection is installed; the other way round it would hold
    // the new one.
    backup_selection_.FullClear();
    backup_selection_.CopyShort(local);
    VsSelectEntry installed;
    installed.CopyShort(pending_selection_);
    if (providers_.set_local_selection) providers_.set_local_selection(installed);
  }
  for (int32_t i = 0; i < kNetEntries; ++i) {
    if (!pending_ids_.marked[i]) continue;
    const CNetMemberId current = providers_.member_id ? providers_.member_id(i) : CNetMemberId();
    // Just the number is kept. Revert builds the full id again from the game, the entry and this
    // number.
    backup_ids_.marked[i] = 1;
    backup_ids_.value[i] = current.number;
    CNetMemberId id;
    id.Build(providers_.game, i, pending_ids_.value[i]);
    if (providers_.set_member_id) providers_.set_member_id(i, id);
  }
  // The rating is rebuilt after both selection and ids are in place, so that it is not worked out
  // from a mix of old and new.
  if (pending && providers_.rebuild_rating) providers_.rebuild_rating();
  info_hold_ = 1;
}

void RoomLayer::RevertLocalSelection() {
  // Undoes the last commit from the backup, entry by entry, and lifts the info hold. Entries that
  // were not marked when committing are left as they are.
  std::lock_guard<std::mutex> lock(mutex_);
  if (backup_selection_.valid && providers_.set_local_selection) {
    VsSelectEntry restored;
    restored.CopyShort(backup_selection_);
    providers_.set_local_selection(restored);
  }
  for (int32_t i = 0; i < kNetEntries; ++i) {
    if (!backup_ids_.marked[i]) continue;
    CNetMemberId id;
    id.Build(providers_.game, i, backup_ids_.value[i]);
    if (providers_.set_member_id) providers_.set_member_id(i, id);
  }
  // The test is on the pending record, as in the commit: the rating is rebuilt on the way back if
  // it was on the way in.
  if (pending_selection_.valid && providers_.rebuild_rating) providers_.rebuild_rating();
  info_hold_ = 0;
}

bool RoomLayer::AnnounceSelection() {
  std::scoped_lock lock(mutex_, table_.mutex());
  // A selection may be announced from the idle room alone, when both ends are known.
  if (local_ == kRoomNoSlot || owner_ == kRoomNoSlot || phase_ != kRoomPhaseIdle) return false;
  const int32_t position = OrderPosition(local_);
  // A member in one of the two player seats that has already raised its ready flag can no longer
  // change its selection. Members further back, or not in the order, have no such flag to check.
  if ((position == 0 || position == 1) && order_.side_flag(position)) return false;
  RoomMemberStatusBlock block;
  block.length = static_cast<uint16_t>(kRoomItemBytes);
  std::memcpy(block.items, info_[local_].item_values, sizeof block.items);
  if (providers_.local_selection) block.record = providers_.local_selection();
  uint8_t buf[kRoomMessageMax];
  const size_t n = EncodeRoomMemberStatus(kRoomMemberStatus, block, buf, sizeof buf);
  // Kept here only once it is on its way: the owner's copy and ours agree.
  if (n == 0 || !Send(owner_, buf, n)) return false;
  selections_[local_] = block.record;
  return true;
}

void RoomLayer::SendOpenNotice(uint64_t host) {
  // Goes out as a bare peer packet and not through a member queue, since the receiver need not
  // hold a slot here.
  if (providers_.link == nullptr || host == 0) return;
  uint8_t b[kRoomSignalBytes];
  const size_t n = EncodeRoomSignal(local_id_, b);
  providers_.link->SendPeerPacket(host, b, static_cast<uint32_t>(n));
}

void RoomLayer::SendSideNotice(int32_t kind) {
  std::scoped_lock lock(mutex_, table_.mutex());
  // Kind 1 reports the sender ready, 0 takes that back and 2 gives up the seat; HandleSideNotice
  // on the owner acts on them.
  if (local_ == kRoomNoSlot || owner_ == kRoomNoSlot || kind < 0 || kind > 2) return;
  RoomFields f;
  f.type = kRoomSideNotice;
  f.count = 1;
  f.field[0] = static_cast<uint32_t>(kind);
  uint8_t buf[8];
  const size_t n = EncodeRoomFields(f, buf, sizeof buf);
  // The mark rises only with a message under way, so a refused one is
  // tried again rather than waited for.
  if (Send(owner_, buf, n)) notice_sent5_ = 1;
}

void RoomLayer::SendRestNotice() {
  std::scoped_lock lock(mutex_, table_.mutex());
  if (local_ == kRoomNoSlot || owner_ == kRoomNoSlot) return;
  // The message carries no fields, so these two bytes are all of it.
  const uint8_t m[2] = {0, kRoomRestNotice};
  // The mark falls again when the owner's answer has bit 8 set or, on the owner, as soon as its
  // own notice is read.
  if (Send(owner_, m, sizeof m)) notice_sent6_ = 1;
}

bool RoomLayer::side_notice_sent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notice_sent5_ != 0;
}

bool RoomLayer::rest_notice_sent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return notice_sent6_ != 0;
}

void RoomLayer::SendPlayerValue(uint32_t value) {
  std::scoped_lock lock(mutex_, table_.mutex());
  if (local_ == kRoomNoSlot || owner_ == kRoomNoSlot) return;
  // A guest passes its value to the owner alone. The owner files its own and sends both players'
  // values out together, so that guests get the pair from one place.
  if (!IsOwner()) {
    SendFields(owner_, kRoomPlayerValue, {0, value});
    return;
  }
  const int32_t k = OrderPosition(local_);
  // An owner further back in the order has no player value to set; the values already held are
  // still sent.
  if (k == 0 || k == 1) order_.set_player_value(k, static_cast<int32_t>(value));
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (s != local_ && Linked(s)) {
      SendFields(static_cast<uint16_t>(s), kRoomPlayerValues,
                 {0, static_cast<uint32_t>(order_.player_value(0)), static_cast<uint32_t>(order_.player_value(1))});
    }
  }
}

void RoomLayer::SendInfoTable() {
  std::scoped_lock lock(mutex_, table_.mutex());
  // Guests keep what this table says about every slot, so it must come from the owner alone.
  if (!IsOwner()) return;
  FillLocalInfo();
  uint8_t buf[kRoomMessageMax];
  const size_t n = EncodeRoomInfoTable(info_, slot_count_, buf, sizeof buf);
  if (n == 0) return;
  for (int32_t s = 0; s < slot_count_; ++s) {
    // Step 0 marks a member whose join notice has not been read yet; it gets no table before that.
    if (s != local_ && Linked(s) && slots_[s].step != 0) Send(static_cast<uint16_t>(s), buf, n);
  }
}

void RoomLayer::BroadcastSetupAck(int32_t part) {
  std::scoped_lock lock(mutex_, table_.mutex());
  if (local_ == kRoomNoSlot) return;
  const int32_t k = OrderPosition(local_);
  // A member outside the order is reported as position 0xFFFF. The acknowledgement goes straight
  // to every linked member and not by way of the owner.
  const uint32_t position = k < 0 ? 0xFFFF : static_cast<uint32_t>(k);
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (s != local_ && Linked(s)) {
      SendFields(static_cast<uint16_t>(s), part == 2 ? kRoomSetupAck2 : kRoomSetupAck1, {position});
    }
  }
}

// ---------------------------------------------------------------- helpers

bool RoomLayer::ActivePhase() const { return phase_ >= 6 && phase_ <= 27 && !(phase_ >= 21 && phase_ <= 25); }

// Handle checks each message's sender against these roles. With an empty order no slot is player 1
// or 2, so nothing can pass as coming from a player.
RoomRoles RoomLayer::Roles() const {
  RoomRoles r;
  r.local = local_;
  r.owner = owner_;
  r.player1 = order_.count() >= 1 ? order_.player(0) : kRoomNoSlot;
  r.player2 = order_.count() >= 1 ? order_.player(1) : kRoomNoSlot;
  return r;
}

// A slot still connecting or already lost does not count as linked, though it is not free either.
bool RoomLayer::Linked(int32_t s) const { return table_.entry(s).state() == kRoomMemberConnected; }

// Takes a free slot for a member of the session and starts its link. False leaves the slot's own
// record untouched, so the caller may simply try again on a later frame.
bool RoomLayer::ClaimSlot(int32_t s, uint64_t id) {
  if (s < 0 || s >= slot_count_ || id == 0) return false;
  RoomMember& m = table_.entry(s);
  if (m.state() != kRoomMemberFree || providers_.members == nullptr) return false;
  // Only a member of the game session can hold a slot: its link runs over
  // the session's peer record.
  if (providers_.members->FindById(id) < 0) return false;
  RoomMemberContext ctx = Context();
  if (!m.BeginConnect(ctx, id)) return false;
  slots_[s] = RoomSlotState();
  slots_[s].id = id;
  // The link may come up at once; if not, ReceivePass raises the same marks when it does. In a
  // room of two nobody is put on the list of recent players.
  if (m.state() == kRoomMemberConnected && slot_count_ != 2) {
    slots_[s].new_member = 1;
    members_to_record_ = 1;
  }
  return true;
}

// A lost slot still counts as its member's until it is reset, so a member that comes back in
// between finds its old slot.
int32_t RoomLayer::FindSlotById(uint64_t id) const {
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (table_.entry(s).state() != kRoomMemberFree && slots_[s].id == id) return s;
  }
  return -1;
}

int32_t RoomLayer::FindFreeSlot() const {
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (table_.entry(s).state() == kRoomMemberFree) return s;
  }
  return -1;
}

bool RoomLayer::Send(uint16_t slot, const uint8_t* message, size_t size) {
  // Refuses an empty message as well, so a failed encoding with length 0 never reaches a queue.
  if (slot >= slot_count_ || size == 0 || size > kRoomMessageMax) return false;
  RoomMember& m = table_.entry(slot);
  const uint32_t n = static_cast<uint32_t>(size);
  // A message to the own slot goes to the receive side of its ring and is handled when ReceivePass
  // reads that slot. Its effect is therefore not there yet when this call returns.
  if (slot == local_) return m.queue().PushReceived(message, n);
  if (m.state() != kRoomMemberConnected) return false;
  return m.queue().PushSend(message, n);
}

bool RoomLayer::SendToSlot(uint16_t slot, const uint8_t* message, size_t size) {
  std::scoped_lock lock(mutex_, table_.mutex());
  return Send(slot, message, size);
}

// Whether the queue took the message is not reported. Callers that must know, such as the join
// announcement, encode it themselves and call Send.
void RoomLayer::SendFields(uint16_t slot, uint16_t type, std::initializer_list<uint32_t> values) {
  RoomFields f;
  f.type = type;
  for (uint32_t v : values) {
    // Nine fields are the most a message holds; values beyond that are dropped.
    if (f.count < 9) f.field[f.count++] = v;
  }
  uint8_t buf[kRoomMessageMax];
  const size_t n = EncodeRoomFields(f, buf, sizeof buf);
  if (n != 0) Send(slot, buf, n);
}

int32_t RoomLayer::OrderPosition(uint16_t s) const { return order_.PositionOf(s); }

RoomMemberOrder::LinkGone RoomLayer::Gone() const {
  // Hands the order a way to ask which slots have lost their link, so it can take that into
  // account when it moves members about. The function refers to this object and must not outlive
  // it.
  return [this](uint16_t s) { return s < kRoomSlots && table_.entry(s).state() == kRoomMemberLost; };
}

void RoomLayer::AppendToOrder(uint16_t s) {
  // The owed answer bits belong to whoever had the slot before, so they are cleared only when the
  // member is really added.
  if (order_.Add(s, Gone())) slots_[s].notice_bits = 0;
}

void RoomLayer::RemoveFromOrder(uint16_t s) { order_.Remove(s, Gone()); }

// Lets the seats turn for one side; the callers that follow the end of a battle pass -1 for no
// given side. The result tells whether a turn took place.
bool RoomLayer::Rotate(int32_t side) {
  const bool ran = order_.RotatePlayers(side, side_limit_, Gone());
  if (ran) {
    ++rotations_;
    // A new pair starts a new set.
    for (NetRoomMemberInfo& e : info_) e.set_wins = e.set_losses = 0;
    order_.set_highest_set_wins(0);
  }
  return ran;
}

// ---------------------------------------------------------------- join

void RoomLayer::SendJoinRequest() {
  if (providers_.link == nullptr || providers_.members == nullptr) return;
  RoomJoinRequest p;
  p.sender = local_id_;
  p.account = local_id_;
  // Only the low 32 bits of the join value travel; the owner hands them to its conflicting check
  // along with the id.
  p.join_word = static_cast<uint32_t>(providers_.members->self().join_value);
  uint8_t b[kRoomJoinRequestBytes];
  const size_t n = EncodeRoomJoinRequest(p, b);
  // The request travels outside the member queues: the owner restarts those on receiving it, so
  // their sequence cannot carry it.
  providers_.link->SendPeerPacket(owner_id_, b, static_cast<uint32_t>(n));
}

void RoomLayer::HandleFiledJoins() {
  std::vector<RoomJoinRequest> requests;
  // The lists are swapped out first, so a handler that clears or refills the members does not
  // disturb the loop.
  requests.swap(join_requests_);
  for (const RoomJoinRequest& r : requests) HandleJoinRequest(r);
  std::vector<std::pair<RoomJoinResponse, uint64_t>> answers;
  answers.swap(join_answers_);
  for (const auto& a : answers) HandleJoinAnswer(a.first, a.second);
}

void RoomLayer::HandleJoinRequest(const RoomJoinRequest& packet) {
  // The id is the one the storefront delivered the packet from (the reader
  // refused a body naming another); only an owner answers.
  if (!IsOwner() || phase_ <= kRoomPhaseNone) {
    ++counters_.join_dropped;
    return;
  }
  const uint64_t id = packet.sender;
  RoomJoinResponse answer;
  answer.sender = local_id_;
  answer.owner_index = local_;
  // The order of the tests decides the answer: a listed id is told so even if it would also be
  // conflicting, and neither kind of refusal uses up a slot.
  if ((providers_.refused && providers_.refused(id)) ||
      std::find(refused_ids_.begin(), refused_ids_.end(), id) != refused_ids_.end()) {
    answer.result = kJoinRefusedListed;
  } else if (providers_.conflicting && providers_.conflicting(id, packet.join_word)) {
    answer.result = kJoinRefusedPresent;
  } else {
    int32_t s = FindSlotById(id);
    if (s >= 0 && s != local_) {
      // The member starts over (its answer was lost, or it entered again):
      // its queues start from the first sequence, so ours to it does too.
      RoomMemberContext ctx = Context();
      if (table_.entry(s).Connect(ctx)) {
        // At step 0 and not admitted, the member must send its join notice and be admitted again.
        // Info state 0 makes InfoPass wait for a new profile.
        slots_[s].step = 0;
        slots_[s].admitted = 0;
        info_[s].state = 0;
      }
    } else if (s < 0) {
      s = FindFreeSlot();
      // No free slot, or the requester is no member of the session: no
      // answer; the guest gives up after its resends.
      if (s < 0 || !ClaimSlot(s, id)) {
        ++counters_.join_dropped;
        return;
      }
    }
    answer.result = kJoinAccepted;
    answer.slot = static_cast<uint16_t>(s);
  }
  // Refusals are answered too, so the guest can stop at once with the matching error and not run
  // through its resends.
  uint8_t b[kRoomJoinResponseBytes];
  const size_t n = EncodeRoomJoinResponse(answer, b);
  if (providers_.link) providers_.link->SendPeerPacket(id, b, static_cast<uint32_t>(n));
}

void RoomLayer::HandleJoinAnswer(const RoomJoinResponse& packet, uint64_t sender) {
  // Only the owner this guest asked answers, and only while it asks; a
  // late duplicate or another machine's answer changes nothing.
  if (phase_ != kRoomPhaseJoinSent || sender != owner_id_ || owner_ == kRoomNoSlot) {
    // The owner's second answer to a request that was sent again while the
    // first answer was on its way, naming the slot already taken, is the
    // protocol's own traffic: dropped, but not counted against anyone.
    const bool late_copy = sender == owner_id_ && owner_ != kRoomNoSlot && local_ != kRoomNoSlot &&
                           packet.result == kJoinAccepted && packet.slot == local_;
    if (!late_copy) ++counters_.join_dropped;
    return;
  }
  if (packet.result == kJoinRefusedListed) {
    Fail(kRoomErrorRefused);
    return;
  }
  if (packet.result == kJoinRefusedPresent) {
    Fail(kRoomErrorConflict);
    return;
  }
  // An unknown result is ignored and the phase stays, so the resends go on until a usable answer
  // or the time-out.
  if (packet.result != kJoinAccepted) return;
  // The slot becomes this machine's index: it must lie inside the room and
  // not be the owner's.
  if (packet.slot >= slot_count_ || packet.slot == owner_) {
    ++counters_.join_dropped;
    return;
  }
  RoomMember& own = table_.entry(packet.slot);
  // Whatever this slot held here gives way: the owner's word on which slot is this machine's
  // decides.
  if (own.state() != kRoomMemberFree) own.ResetWithIndex(packet.slot);
  RoomMemberContext ctx = Context();
  const bool have_id = own.SetOwn(ctx);
  local_ = packet.slot;
  table_.set_own_index(local_);
  slots_[local_] = RoomSlotState();
  slots_[local_].id = local_id_;
  // Both parts are marked as owed before the first try, so whatever the queue refuses now is sent
  // by StepPhase on a later frame.
  announce_due_ = kAnnounceNotice | kAnnounceStatus;
  SendJoinAnnouncement();
  phase_ = kRoomPhaseAnnounced;
  retries_ = 0;
  countdown_frames_ = kRoomAnnounceFrames;
  // Comes last because Fail writes phase_, which the lines above would otherwise set back to
  // kRoomPhaseAnnounced.
  if (!have_id) Fail(kRoomErrorNoLocalId);
}

void RoomLayer::SendJoinAnnouncement() {
  // Guest and owner both start at step 3 here, so a later SetMemberStep compares against a known
  // step of the owner.
  slots_[owner_].step = 3;
  slots_[local_].step = 3;
  // The answer can come before the owner's member queue is linked here: a
  // part the queue refused is sent again on the next frame, and the room
  // is entered only once both went out and the owner has them.
  if ((announce_due_ & kAnnounceNotice) != 0) {
    RoomFields f;
    f.type = kRoomJoinNotice;
    f.count = 1;
    uint8_t buf[16];
    const size_t n = EncodeRoomFields(f, buf, sizeof buf);
    if (n != 0 && Send(owner_, buf, n)) announce_due_ &= ~kAnnounceNotice;
  }
  // The status waits for the notice to be taken: the owner puts the member into the order on the
  // notice, and the status follows it in the same queue.
  if ((announce_due_ & kAnnounceStatus) != 0 && (announce_due_ & kAnnounceNotice) == 0) {
    RoomMemberStatusBlock block;
    const NetRoomMemberInfo profile = providers_.local_profile ? providers_.local_profile() : NetRoomMemberInfo();
    block.length = static_cast<uint16_t>(kRoomItemBytes);
    std::memcpy(block.items, profile.item_values, sizeof block.items);
    if (providers_.local_selection) block.record = providers_.local_selection();
    selections_[local_] = block.record;
    uint8_t buf[kRoomMessageMax];
    const size_t n = EncodeRoomMemberStatus(kRoomMemberStatus, block, buf, sizeof buf);
    if (n != 0 && Send(owner_, buf, n)) announce_due_ &= ~kAnnounceStatus;
  }
}

// ---------------------------------------------------------------- frame

void RoomLayer::UpdateFrame() {
  // Everything below, the provider and host hooks included, runs with both locks held. mutex_ is a
  // plain std::mutex, so a hook that called one of the locking methods here on the same thread
  // would deadlock.
  std::scoped_lock lock(mutex_, table_.mutex());
  // The hooks may have written the phase since the last frame.
  PublishSessionWord();
  UpdateFrameLocked();
  PublishSessionWord();
  PublishMemberList();
}

void RoomLayer::UpdateFrameLocked() {
  HandleFiledJoins();
  // Join packets are handled even without a room, which empties the lists and counts what came in;
  // nothing else runs then.
  if (phase_ <= kRoomPhaseNone) return;
  // A member the owner removed is in the room no more, whatever it was
  // doing there.
  if (!IsOwner() && providers_.removed && providers_.removed()) {
    Fail(kRoomErrorRemoved);
    return;
  }
  bool refresh = false;
  if (IsOwner() && ActivePhase()) {
    int32_t levels[kRoomSlots];
    for (int32_t s = 0; s < kRoomSlots; ++s) levels[s] = slots_[s].idle_level;
    bool timed_out = false;
    // The clock works on a copy of the levels and may turn the seats through the callback. The
    // copy is written back only when something changed, and then the room status goes out as well.
    if (StepIdleClock(order_, levels, idle_code_, [this](int32_t side) { return Rotate(side); }, &timed_out)) {
      for (int32_t s = 0; s < kRoomSlots; ++s) slots_[s].idle_level = levels[s];
      SendIdleLevels();
      refresh = true;
    }
    if (timed_out && providers_.host) providers_.host->PlaySound(kRoomSoundNotice);
  }
  // Receiving comes first, so the info exchange, admission and step agreement below all see what
  // the members said this frame.
  ReceivePass(refresh);
  InfoPass();
  if (IsOwner()) RefreshSessionAttributes();
  if (IsOwner()) AdmitMembers();
  if (IsOwner() && ActivePhase()) {
    StepAgreementDriver();
    if (phase_ == kRoomPhaseIdle) ClearQueuedFlags();
    SendMatchSetup();
    // The request was noted while receiving and is answered here. In sub-states -1 to 1 the rules
    // start over and the sides are counted, in 3 all six rules become -1, and in 2 they stay; the
    // sender gets its answer in each case.
    if (request_a_sender_ != kRoomNoSlot) {
      if (sub_state_ >= -1 && sub_state_ <= 1) {
        order_.ResetRules();
        order_.CountSides(side_limit_);
      } else if (sub_state_ == 3) {
        for (int32_t i = 0; i < 6; ++i) order_.set_rule(i, -1);
      }
      request_a_pending_ = 0;
      SendFields(request_a_sender_, kRoomRequestAAnswer, {});
      request_a_sender_ = kRoomNoSlot;
    }
  }
  // Requests made in an inactive phase stay set and sound once the room is active again. Several
  // in the meantime make one sound.
  if (ActivePhase() && start_request_) {
    if (providers_.host) providers_.host->PlaySound(kRoomSoundNotice);
    start_request_ = 0;
  }
  RecordNewMembers();
  recent_.Tick();
  // The phase moves last, on the state left by all the work above, so a change of phase here takes
  // effect for the other steps on the next frame.
  StepPhase();
}

// ---------------------------------------------------------------- owner's recurring duties

void RoomLayer::RefreshSessionAttributes() {
  RoomHost* host = providers_.host;
  if (host == nullptr) return;
  // kRoomPhaseAttributeWait polls its refresh in StepPhase, which needs the result; clearing it
  // here would lose that.
  if (refresh_running_ && phase_ != kRoomPhaseAttributeWait) {
    if (!host->PollAttributeRefresh()) {
      host->ClearAttributeRefresh();
      refresh_running_ = false;
    }
  }
  // A change that arrives while a refresh runs keeps its flag and starts another once the running
  // one has ended.
  if (refresh_running_ || !selection_changed_ || phase_ == kRoomPhaseAttributeWait) return;
  CNetMemberId ids[kRoomSlots];
  int32_t characters[kRoomSlots];
  for (int32_t s = 0; s < kRoomSlots; ++s) {
    // Slots nobody holds are advertised with character -1.
    characters[s] = -1;
    if (s >= slot_count_ || table_.entry(s).state() == kRoomMemberFree) continue;
    const VsSelectEntry& e = selections_[s];
    // A member whose selection has not come yet holds the refresh back:
    // the session would advertise a half-known room.
    if (!e.valid) return;
    ids[s].Set(e.colour, e.colour_words);
    characters[s] = e.chara;
  }
  // The flag falls only when the refresh has started; otherwise the same attempt is made on the
  // next frame.
  if (host->StartAttributeRefresh(ids, characters)) {
    refresh_running_ = true;
    selection_changed_ = 0;
  }
}

void RoomLayer::StepAgreementDriver() {
  const RoomSlotState& own = slots_[local_];
  // Only while the owner is away from the room screen: there the frame
  // checks gather the steps themselves.
  if (!own.aside && !own.queued && !own.leaving) return;
  // The mark is the step still to be agreed on, with 0 for none. Step 1 is held back as long as
  // request A is pending.
  const int32_t w = pending_step_mark_;
  if (w == 0 || (w == 1 && request_a_pending_)) return;
  // Once everybody is at step 3 the owner is back in the room and no longer counts as leaving or
  // queued, which also ends this driver's work.
  if (SetMemberStepLocked(w, true) && w == 3) {
    slots_[local_].leaving = 0;
    slots_[local_].queued = 0;
  }
}

// Drops the queued flags of all members together, once no step is being agreed on and every used
// slot is at step 3 or above 5. One member still at step 4, for instance, keeps them all.
void RoomLayer::ClearQueuedFlags() {
  if (pending_step_mark_ != 0) return;
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (table_.entry(s).state() == kRoomMemberFree) continue;
    if (slots_[s].step != 3 && slots_[s].step <= 5) return;
  }
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (table_.entry(s).state() != kRoomMemberFree) slots_[s].queued = 0;
  }
}

void RoomLayer::EnterAttributeWait() {
  std::scoped_lock lock(mutex_, table_.mutex());
  if (!IsOwner()) return;
  phase_ = kRoomPhaseAttributeWait;
  // Set before the refresh is tried, so the change is still noted if there is no host to carry it
  // out.
  selection_changed_ = 1;
  // The refresh starts at once with the room as it stands.
  RoomHost* host = providers_.host;
  if (host == nullptr) return;
  CNetMemberId ids[kRoomSlots];
  int32_t characters[kRoomSlots];
  // Unlike the recurring refresh, this one does not wait for missing selections: such members go
  // out as character -1.
  for (int32_t s = 0; s < kRoomSlots; ++s) {
    characters[s] = -1;
    if (s < slot_count_ && table_.entry(s).state() != kRoomMemberFree && selections_[s].valid) {
      ids[s].Set(selections_[s].colour, selections_[s].colour_words);
      characters[s] = selections_[s].chara;
    }
  }
  if (host->StartAttributeRefresh(ids, characters)) {
    refresh_running_ = true;
    selection_changed_ = 0;
  } else {
    Fail(kRoomErrorAttributes);
  }
}

// ---------------------------------------------------------------- start marks and start messages

void RoomLayer::ResetStartMarksLocked() {
  // Puts the marks to their starting values; the caller holds mutex_. Marks 5 and 10 start raised,
  // 4 and 6 as well except on an owner without kRoomOptionNoDefaults, and mark 0 unless Hold says
  // otherwise.
  training_wait_ = 0;
  for (NetRoomMemberInfo& e : info_) e.refresh = 1;
  for (uint8_t& b : start_marks_) b = 0;
  start_marks_[5] = start_marks_[10] = 1;
  const bool owner_defaults = IsOwner() && (options_ & kRoomOptionNoDefaults) == 0;
  if (!owner_defaults) start_marks_[4] = start_marks_[6] = 1;
  if (!Hold()) start_marks_[0] = 1;
}

void RoomLayer::ResetStartMarks() {
  std::scoped_lock lock(mutex_, table_.mutex());
  ResetStartMarksLocked();
}

std::vector<uint8_t> RoomLayer::start_marks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::vector<uint8_t>(start_marks_, start_marks_ + kRoomStartMarks);
}

void RoomLayer::set_training_wait(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  training_wait_ = on ? 1 : 0;
}

bool RoomLayer::training_wait() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return training_wait_ != 0;
}

void RoomLayer::SendStartReply() {
  std::scoped_lock lock(mutex_, table_.mutex());
  if (local_ == kRoomNoSlot || owner_ == kRoomNoSlot) return;
  // The marks are reset before the message goes out, so nothing that follows from it can meet
  // marks of the last start.
  ResetStartMarksLocked();
  if (providers_.local_selection) selections_[local_] = providers_.local_selection();
  RoomMemberStatusBlock block;
  block.length = static_cast<uint16_t>(kRoomItemBytes);
  if (providers_.local_profile) {
    const NetRoomMemberInfo profile = providers_.local_profile();
    std::memcpy(block.items, profile.item_values, sizeof block.items);
    // The local copy of the items is brought up to date with what is sent, so both ends hold the
    // same values.
    std::memcpy(info_[local_].item_values, profile.item_values, sizeof block.items);
  }
  block.record = selections_[local_];
  uint8_t buf[kRoomMessageMax];
  // The same layout as a plain status, but the type makes the receiver clear the aside flags and
  // queue the member for the room.
  const size_t n = EncodeRoomMemberStatus(kRoomReturnWithSelection, block, buf, sizeof buf);
  if (n != 0) Send(owner_, buf, n);
}

void RoomLayer::SendStartSignal(uint32_t value) {
  std::scoped_lock lock(mutex_, table_.mutex());
  if (local_ == kRoomNoSlot || owner_ == kRoomNoSlot) return;
  ResetStartMarksLocked();
  // The short form of the reply, with a value in place of selection and items.
  SendFields(owner_, kRoomReturn, {value});
}

// ---------------------------------------------------------------- checks

bool RoomLayer::EntryCheck(int32_t variant, bool extra, bool forced) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The tests run from strongest to weakest: kRoomOptionNoDefaults refuses everything,
  // kRoomOptionWaitOpen refuses variant 0, then extra hands the decision to forced. With variant 1
  // and extra and forced both set a guest passes too; without extra the owner alone does.
  if (options_ & kRoomOptionNoDefaults) return false;
  if (variant == 0 && (options_ & kRoomOptionWaitOpen)) return false;
  if (extra) return forced;
  return IsOwner();
}

// False as soon as one linked queue, the owner's slot aside, is more than 60 percent full. It is
// the same limit that makes HandleDepartures wait; exactly 60 still passes.
bool RoomLayer::QueuesBelowPressure() const {
  std::scoped_lock lock(mutex_, table_.mutex());
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (s == owner_ || !Linked(s)) continue;
    if (table_.entry(s).ResendFillPercent() > kRoomDepartureQueueLimit) return false;
  }
  return true;
}

// Reports whether every other member has acknowledged all it was sent, and opens the waiting
// dialog for the first one that has not. OthersOweAcknowledgements asks the same without a dialog
// and with the answer turned round.
bool RoomLayer::CheckQueuesDrained(int32_t argument) {
  std::scoped_lock lock(mutex_, table_.mutex());
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (s == local_ || table_.entry(s).state() == kRoomMemberFree) continue;
    if (!table_.entry(s).ResendListEmpty()) {
      if (providers_.host) providers_.host->OpenNetworkDialog(kRoomDrainMessage, argument);
      return false;
    }
  }
  return true;
}

bool RoomLayer::OthersOweAcknowledgements() const {
  std::scoped_lock lock(mutex_, table_.mutex());
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (s == local_ || table_.entry(s).state() == kRoomMemberFree) continue;
    if (!table_.entry(s).ResendListEmpty()) return true;
  }
  return false;
}

bool RoomLayer::PostMemberMessage(int32_t s, uint16_t tag) {
  std::scoped_lock lock(mutex_, table_.mutex());
  // A tag of 0 stands for no record and is refused before anything is looked up.
  if (s < 0 || s >= kRoomSlots || tag == 0 || Hold() || providers_.members == nullptr) return false;
  if (table_.entry(s).state() == kRoomMemberFree) return false;
  const int32_t index = providers_.members->FindById(slots_[s].id);
  if (index < 0) return false;
  const SessionMemberInfo& record = providers_.members->members()[index];
  // The tag names the record the caller saw: a member that left and came
  // back since is another record.
  if (record.generation != tag) return false;
  // The slot itself is not touched here; the hook is told which member and which of its sessions
  // are meant.
  if (providers_.member_lost) providers_.member_lost(slots_[s].id, record.join_value);
  return true;
}

bool RoomLayer::RemoveMember(int32_t s, uint64_t id) {
  std::scoped_lock lock(mutex_, table_.mutex());
  // The id must still match the slot, since the caller's view may be old and the slot may have
  // passed to someone else by now.
  if (!IsOwner() || s < 0 || s >= slot_count_ || s == local_ || id == 0) return false;
  if (table_.entry(s).state() == kRoomMemberFree || slots_[s].id != id) return false;
  // From here on a join request from this id is answered with kJoinRefusedListed. The list lasts
  // until the room state is reset.
  if (std::find(refused_ids_.begin(), refused_ids_.end(), id) == refused_ids_.end()) refused_ids_.push_back(id);
  uint64_t join_value = 0;
  if (providers_.members != nullptr) {
    const int32_t index = providers_.members->FindById(id);
    if (index >= 0) join_value = providers_.members->members()[index].join_value;
  }
  // A join value of 0 means the session no longer lists the member. The slot is not freed here:
  // that happens in HandleDepartures once the link is seen as lost.
  if (providers_.remove_member) providers_.remove_member(id, join_value);
  return true;
}

bool RoomLayer::OfferOwnerRole(int32_t s, uint64_t id) {
  std::scoped_lock lock(mutex_, table_.mutex());
  if (!IsOwner() || s < 0 || s >= slot_count_ || s == local_ || id == 0) return false;
  if (table_.entry(s).state() == kRoomMemberFree || slots_[s].id != id) return false;
  // True says that the queue took the offer, not that the member accepted; the owner's role does
  // not change here.
  const uint8_t m[2] = {0, static_cast<uint8_t>(kRoomGrantOffer)};
  return Send(static_cast<uint16_t>(s), m, sizeof m);
}

int32_t RoomLayer::owner_offer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The unset slot value becomes -1, so callers can test for a negative number.
  return owner_offer_ == kRoomNoSlot ? -1 : owner_offer_;
}

void RoomLayer::EndOwnerOffer() {
  std::lock_guard<std::mutex> lock(mutex_);
  owner_offer_ = kRoomNoSlot;
}

bool RoomLayer::IsRefused(uint64_t id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::find(refused_ids_.begin(), refused_ids_.end(), id) != refused_ids_.end();
}

void RoomLayer::set_options(uint32_t options) {
  std::lock_guard<std::mutex> lock(mutex_);
  options_ = options;
  // An owner that opened its room to others watches that it is not left
  // alone in it.
  entry_mark_ = (options & kRoomOptionWaitOpen) && IsOwner() ? 1 : 0;
}
uint32_t RoomLayer::options() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return options_;
}
void RoomLayer::set_pending_step_mark(int32_t step) {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_step_mark_ = step;
}
int32_t RoomLayer::pending_step_mark() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_step_mark_;
}
void RoomLayer::set_set_end(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  order_.set_set_end(on);
}
void RoomLayer::set_side_marks(uint8_t player1, uint8_t player2) {
  std::lock_guard<std::mutex> lock(mutex_);
  order_.set_side_marks(player1, player2);
}
void RoomLayer::set_rotation_pending(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  order_.set_rotation_pending(on ? 1 : 0);
}
void RoomLayer::set_side_limit(int32_t sets) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Rotate and the counting of sides read this at their next run; seats already taken are not
  // checked again here.
  side_limit_ = sets;
}
void RoomLayer::set_watch_mode(int32_t mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_.words[kRoomRuleWordWatch] = mode;
}
void RoomLayer::SetAsideFlags(int32_t s, bool aside, bool queued, bool leaving) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (s < 0 || s >= kRoomSlots) return;
  // Any of these flags keeps AdmitMembers from admitting the slot. On the owner's own slot they
  // also switch on StepAgreementDriver.
  slots_[s].aside = aside ? 1 : 0;
  slots_[s].queued = queued ? 1 : 0;
  slots_[s].leaving = leaving ? 1 : 0;
}
int32_t RoomLayer::rotations() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rotations_;
}

void RoomLayer::StepPhase() {
  switch (phase_) {
    case kRoomPhaseFailed:
    case kRoomPhaseLeft: return;
    case kRoomPhaseWaitOpen:
      // join_finished_ is raised by OnRoomSignal when the owner's signal arrives.
      if (join_finished_) {
        phase_ = kRoomPhaseFindOwner;
        countdown_frames_ = kRoomFindOwnerFrames;
      } else if (--countdown_frames_ <= 0) {
        if (retries_-- > 0) {
          countdown_frames_ = kRoomOpenWaitFrames;
        } else {
          Fail(kRoomErrorOpen);
        }
      }
      return;
    case kRoomPhaseFindOwner:
      // The owner goes into slot 0 here, as it does on its own machine. The claim fails until the
      // session lists the owner, so it is tried every frame until the countdown ends.
      if (ClaimSlot(0, owner_id_)) {
        owner_ = 0;
        SendJoinRequest();
        phase_ = kRoomPhaseJoinSent;
        retries_ = kRoomJoinResends;
        retry_interval_ = kRoomJoinResendFrames;
        countdown_frames_ = kRoomJoinResendFrames;
      } else if (--countdown_frames_ <= 0) {
        Fail(kRoomErrorFindOwner);
      }
      return;
    case kRoomPhaseJoinSent:
      if (--countdown_frames_ > 0) return;
      if (retries_-- > 0) {
        SendJoinRequest();
        countdown_frames_ = retry_interval_;
      } else {
        Fail(kRoomErrorJoin);
      }
      return;
    case kRoomPhaseAnnounced:
      // Sends again whatever part of the announcement the owner's queue refused before.
      if (announce_due_ != 0) SendJoinAnnouncement();
      if (announce_due_ == 0 && owner_ != kRoomNoSlot && table_.entry(owner_).ResendListEmpty()) {
        phase_ = kRoomPhaseIdle;
        // A newcomer takes up the owner's settings before its first battle.
        settings_sync_wanted_ = 1;
      } else if (--countdown_frames_ <= 0) {
        Fail(kRoomErrorAnnounce);
      }
      return;
    case kRoomPhaseAttributeWait: {
      RoomHost* host = providers_.host;
      if (host == nullptr) {
        phase_ = kRoomPhaseIdle;
        return;
      }
      // While the poll reports the refresh as running the phase stays. The result has to be read
      // before the refresh is cleared.
      if (refresh_running_ && host->PollAttributeRefresh()) return;
      const int32_t result = refresh_running_ ? host->AttributeRefreshResult() : 0;
      if (refresh_running_) host->ClearAttributeRefresh();
      refresh_running_ = false;
      if (result != 0) {
        Fail(kRoomErrorAttributes);
      } else {
        phase_ = kRoomPhaseIdle;
      }
      return;
    }
    // These phases are left through messages or calls from outside; the frame has nothing to do in
    // them.
    case 6: case 8: case 10: case 12: case kRoomPhaseReady: case kRoomPhaseBattle: case 25:
    case kRoomPhaseDirectStart:
      return;
    case kRoomPhaseReturn: StepReturnWait(2); return;
    case kRoomPhaseAfterLinkFailure: StepReturnWait(5); return;
    case kRoomPhaseAfterAbort: StepReturnWait(6); return;
    case kRoomPhaseMatchEnd: StepReturnWait(7); return;
    case kRoomPhaseWithdrawn:
      if (!withdraw_wait_ && !leave_wait_) EnterIdleLocked();
      return;
    case kRoomPhasePrepare:
      // The way back to the idle room runs through step 1, step 2, the end of the last battle
      // state in the order and step 3, each held until everybody is there. It begins only when no
      // request or leave is still waiting for its answer.
      if (request_a_pending_ || request_a_wait_ || withdraw_wait_ || request_b_wait_ || leave_wait_) return;
      // The owner's word on the set comes before the room takes up again.
      if (SetResultsWaiting()) return;
      if (SetMemberStepLocked(1, false)) phase_ = kRoomPhaseStep2;
      return;
    case kRoomPhaseStep2:
      // A guest passes when the owner's step equals its own, and the owner when all admitted
      // members have reached the step. SetMemberStepLocked is therefore called again each frame
      // until it is true.
      if (SetMemberStepLocked(2, false)) phase_ = kRoomPhaseBattlesOver;
      return;
    case kRoomPhaseBattlesOver:
      if (!order_.IsBattleStatePresent()) phase_ = kRoomPhaseStep3;
      return;
    case kRoomPhaseStep3:
      if (SetMemberStepLocked(3, false)) EnterIdleLocked();
      return;
    case kRoomPhaseIdle:
      UpdateRoomChecks();
      return;
    case kRoomPhaseLinking: {
      // Without a host the link counts as established, so the phase does not hang on it.
      const int32_t link = providers_.host ? providers_.host->BattleLinkState() : kBattleLinkInSession;
      if (link == kBattleLinkFailed || link_refused_) {
        // The refusal is used up here, so it cannot fail the next link as well.
        link_refused_ = 0;
        BroadcastFields(kRoomLinkFailure, {0, battle_serial_}, false, false);
        end_notice_ = 1;
        ReturnLocked(5, -1, kRoomPhaseAfterLinkFailure);
        return;
      }
      const int32_t k = OrderPosition(local_);
      // Only the two players wait for the battle link; members further back in the order go on
      // without it.
      if ((k == 0 || k == 1) && link != kBattleLinkInSession) return;
      if (sub_state_ >= 0 && sub_state_ <= 3) {
        // Read before BeginBattleSetup, so nothing that call does to sub_state_ can change the
        // decision below.
        const bool ready = sub_state_ == 2;
        BeginBattleSetup();
        if (ready) {
          if (k == 0) SendFields(owner_, kRoomVsStartOver, {});
          phase_ = kRoomPhaseReady;
        }
      }
      return;
    }
    case kRoomPhaseSetup:
      return;
    case kRoomPhaseStarting:
      if (SetMemberStepLocked(5, false)) phase_ = kRoomPhaseBattle;
      return;
    default:
      // Phase 3 and values outside the range belong to no state and end the room with an error.
      // Other phases without a case of their own just wait.
      if (phase_ <= kRoomPhaseNone || phase_ == 3 || phase_ > kRoomPhaseLast) Fail(kRoomErrorPhase);
      return;
  }
}

// ---------------------------------------------------------------- receive pass

void RoomLayer::ReceivePass(bool refresh) {
  if (local_ == kRoomNoSlot) return;
  // The handlers only note in these flags what has to go out. All slots are read first, so ten
  // changes in one frame still make one room status.
  PassFlags flags;
  flags.changed = refresh;
  RoomMemberContext ctx = Context();
  for (int32_t s = 0; s < slot_count_; ++s) {
    RoomMember& m = table_.entry(s);
    bool read = false;
    if (s == local_) {
      // The own slot holds the loop-back ring alone.
      read = true;
    } else if (m.state() == kRoomMemberConnected) {
      m.KeepAliveStep();
      // A failed poll takes back the admission at once, so steps and closing notices no longer
      // count on this member. The owner also tells the session, unless Hold is on.
      if (m.Poll(ctx)) {
        read = true;
      } else {
        slots_[s].admitted = 0;
        if (IsOwner() && providers_.member_lost && !Hold()) {
          const int32_t index = providers_.members ? providers_.members->FindById(slots_[s].id) : -1;
          providers_.member_lost(slots_[s].id, index >= 0 ? providers_.members->members()[index].join_value : 0);
        }
      }
    } else if (m.state() == kRoomMemberConnecting) {
      if (m.Connect(ctx)) {
        read = true;
        if (slot_count_ != 2) {
          slots_[s].new_member = 1;
          members_to_record_ = 1;
        }
      }
    }
    if (read) ReadSlot(s, flags);
    // Looks at the state and not just at a loss from this frame, so departures that
    // HandleDepartures put off are taken up again on the next one.
    if (IsOwner() && m.state() == kRoomMemberLost) flags.departure_seen = true;
  }
  // Departures are worked off before the status is sent, so the status already carries the order
  // without them.
  if (IsOwner() && flags.departure_seen) HandleDepartures(flags);
  if (IsOwner()) {
    if (flags.changed) SendRoomStatus(flags.join_seen, flags.departure_seen);
    if (flags.notices_due) SendNoticeAnswers();
    if (flags.select_due) SendVsBlock();
  }
  CheckLinkLoss();
}

void RoomLayer::ReadSlot(int32_t s, PassFlags& flags) {
  RoomMember& m = table_.entry(s);
  uint8_t buf[kMemberQueueSlotBytes];
  for (int32_t i = 0; i < kRoomMessagesPerSlotPass && m.HasMessage(); ++i) {
    uint16_t type = 0;
    uint32_t pos = 0;
    const int32_t n = m.PopMessage(buf, sizeof buf, &type, &pos);
    // A message that cannot be taken out is skipped but still counts towards the limit of this
    // pass.
    if (n < 0) continue;
    Handle(s, buf, static_cast<size_t>(n), flags);
    // A handler may have reset this very slot (a room status naming it
    // free): what it still held is that member's no more.
    if (s != local_ && m.state() != kRoomMemberConnected) break;
  }
}

void RoomLayer::Handle(int32_t s, const uint8_t* m, size_t n, PassFlags& flags) {
  uint16_t type = 0;
  // A message must be of a known type, well formed for this room size and sent by a role allowed
  // to send it, in that order. Each failure has its own counter, and nothing is applied before all
  // three hold.
  if (!PeekRoomMessageType(m, n, &type) || FindRoomMessageRule(type) == nullptr) {
    ++counters_.dropped_types;
    return;
  }
  if (!IsWellFormedRoomMessage(m, n, slot_count_)) {
    ++counters_.malformed;
    return;
  }
  const uint16_t sender = static_cast<uint16_t>(s);
  if (!RoomSenderAllowed(type, sender, Roles())) {
    ++counters_.wrong_sender;
    return;
  }
  ++counters_.messages;
  RoomFields f;
  const bool fields = IsRoomFieldsType(type) && DecodeRoomFields(m, n, &f);
  switch (type) {
    case kRoomJoinNotice:
      slots_[s].step = 3;
      AppendToOrder(sender);
      all_idle_notice_ = 0;
      slots_[s].entry_flag = f.field[0] != 0 ? 1 : 0;
      if (providers_.record_member_cloud) providers_.record_member_cloud(slots_[s].id);
      flags.changed = true;
      flags.join_seen = true;
      return;
    case kRoomMemberStep:
      if (fields) HandleMemberStep(s, f, flags);
      return;
    case kRoomAdmit:
      slots_[local_].admitted = 1;
      return;
    case kRoomStatus: {
      RoomStatusMessage status;
      if (DecodeRoomStatus(m, n, &status)) ApplyRoomStatus(status);
      return;
    }
    case kRoomClose:
      // Closing is noted only from the idle phase up, since there is nothing to close before that;
      // the sub-state goes back to 0 in either case.
      if (phase_ >= kRoomPhaseIdle && phase_ <= kRoomPhaseLast) room_closed_ = 1;
      sub_state_ = 0;
      return;
    case kRoomSideNotice:
      HandleSideNotice(s, f.field[0], flags);
      return;
    case kRoomRestNotice: {
      // The notice toggles, so a second one undoes the first. A locked or misplaced one changes
      // nothing but is still answered, or the sender would wait for good.
      if (!rest_locked_ && OrderPosition(sender) >= 0) {
        order_.ToggleRest(sender, Gone());
        flags.changed = true;
      }
      if (sender == local_) {
        notice_sent6_ = 0;
      } else {
        flags.notices_due = true;
        slots_[s].notice_bits |= 8;
      }
      return;
    }
    case kRoomNoticeAnswer: {
      // Bits 1, 2 and 4 answer a side notice, 8 a rest notice and 16 the third kind. An answer of
      // 10, which is 2 + 8, clears the first two marks and leaves notice_sent150_.
      const uint32_t bits = f.field[0];
      if (bits & 7) notice_sent5_ = 0;
      if (bits & 8) notice_sent6_ = 0;
      if (bits & 16) notice_sent150_ = 0;
      return;
    }
    case kRoomInfoTable:
      // The first table after the end of a set carries its final numbers, so the score is kept
      // once from that one.
      if (DecodeRoomInfoTable(m, n, slot_count_, info_) && set_end_table_due_) {
        set_end_table_due_ = 0;
        KeepSetScore();
      }
      return;
    case kRoomVsPick: {
      RoomVsPick pick;
      if (DecodeRoomVsPick(m, n, &pick)) ApplyVsPick(s, pick, flags);
      return;
    }
    case kRoomVsBlock:
      DecodeRoomVsBlock(m, n, &vs_);
      return;
    case kRoomMemberProfile: {
      RoomMemberProfile p;
      if (DecodeRoomMemberProfile(m, n, &p)) HandleProfile(s, p);
      return;
    }
    case kRoomMemberInfo: {
      RoomMemberInfoMessage p;
      if (!DecodeRoomMemberInfo(m, n, &p)) return;
      if (p.slot >= slot_count_) {
        // The message was already counted as good; the count moves over to the malformed ones.
        --counters_.messages;
        ++counters_.malformed;
        return;
      }
      NetRoomMemberInfo& e = info_[p.slot];
      char kept[kRoomMemberNameBytes];
      std::memcpy(kept, e.name, sizeof kept);
      e = p.info;
      // For the own slot the name held here stays; all other fields are taken from the owner.
      if (p.slot == local_) std::memcpy(e.name, kept, sizeof kept);
      e.state = 3;
      e.refresh = 1;
      return;
    }
    case kRoomMemberStatus:
    case kRoomReturnWithSelection:
    case kRoomMemberStatusOf: {
      RoomMemberStatusBlock b;
      if (!DecodeRoomMemberStatus(m, n, &b)) return;
      // Only kRoomMemberStatusOf names its subject; the other two speak for the slot they came
      // from.
      const uint16_t subject = type == kRoomMemberStatusOf ? b.slot : sender;
      if (subject >= slot_count_) {
        --counters_.messages;
        ++counters_.malformed;
        return;
      }
      // A length of 0 leaves the items already held, while the selection is replaced in any case.
      if (b.length != 0) std::memcpy(info_[subject].item_values, b.items, sizeof b.items);
      selections_[subject] = b.record;
      selection_changed_ = 1;
      if (type == kRoomReturnWithSelection) {
        // Back from training with its selection: it queues for the room.
        RoomSlotState& st = slots_[subject];
        st.aside = st.aside_keep = 0;
        st.queued = 1;
        order_.SetPositionState(subject, false, false, false);
        flags.changed = true;
      }
      if (type != kRoomMemberStatusOf && IsOwner()) {
        // Everybody's status to every other member in use.
        uint8_t buf[kRoomMessageMax];
        // A member gets no copy of its own status. With an owner and two linked guests this makes
        // four messages: the owner's to both guests and each guest's to the other.
        for (int32_t k = 0; k < slot_count_; ++k) {
          if (table_.entry(k).state() == kRoomMemberFree) continue;
          RoomMemberStatusBlock out;
          out.slot = static_cast<uint16_t>(k);
          out.length = static_cast<uint16_t>(kRoomItemBytes);
          std::memcpy(out.items, info_[k].item_values, sizeof out.items);
          out.record = selections_[k];
          const size_t len = EncodeRoomMemberStatus(kRoomMemberStatusOf, out, buf, sizeof buf);
          for (int32_t to = 0; to < slot_count_; ++to) {
            if (to != local_ && to != k && Linked(to)) Send(static_cast<uint16_t>(to), buf, len);
          }
        }
      }
      return;
    }
    case kRoomMemberStatusRequest: {
      const uint32_t k = f.field[0];
      if (k >= static_cast<uint32_t>(slot_count_)) return;
      RoomMemberStatusBlock out;
      out.slot = static_cast<uint16_t>(k);
      out.length = static_cast<uint16_t>(kRoomItemBytes);
      std::memcpy(out.items, info_[k].item_values, sizeof out.items);
      out.record = selections_[k];
      uint8_t buf[kRoomMessageMax];
      const size_t len = EncodeRoomMemberStatus(kRoomMemberStatusOf, out, buf, sizeof buf);
      Send(sender, buf, len);
      return;
    }
    case kRoomStepEcho:
      // Hands the owner the step StepAgreementDriver is to gather; it falls back to 0 once
      // everyone has reached it.
      if (fields) pending_step_mark_ = static_cast<int32_t>(f.field[0]);
      return;
    default:
      HandleFlowMessage(s, type, f, m, n, flags);
      return;
  }
}

void RoomLayer::HandleMemberStep(int32_t s, const RoomFields& f, PassFlags& flags) {
  const int32_t step = static_cast<int32_t>(f.field[0]);
  // A 0 here marks a step really taken. The owner sends itself a 1 while it gathers a step from
  // outside the room screen, and then only pending_step_ moves, not its own slot's step.
  const uint32_t flag = f.field[1] & 0xFF;
  if (flag == 0) slots_[s].step = step;
  if (!IsOwner()) {
    // On a guest the step is stored and the players' values are cleared; order and seats follow
    // from the owner's next status.
    if (step >= 2 && step <= 4) order_.ClearPlayerValues();
    return;
  }
  if (s == local_) pending_step_ = step;
  const RoomSlotState& st = slots_[s];
  const uint16_t sender = static_cast<uint16_t>(s);
  // Steps 2 and 3 take the member out of its battle state and step 4 puts it in.
  if (step == 2 || step == 3) {
    const bool battle_before = order_.IsBattleStatePresent();
    order_.SetPositionState(sender, false, st.aside != 0, st.aside_keep != 0);
    // The last one back from a battle lets the seats turn.
    if (battle_before && !order_.IsBattleStatePresent()) Rotate(-1);
    order_.ClearPlayerValues();
    flags.changed = true;
  } else if (step == 4) {
    if (s == local_) order_.ClearPlayerValues();
    order_.SetPositionState(sender, true, st.aside != 0, st.aside_keep != 0);
    flags.changed = true;
  }
}

void RoomLayer::HandleSideNotice(int32_t s, uint32_t kind, PassFlags& flags) {
  if (kind > 2) return;
  const uint16_t sender = static_cast<uint16_t>(s);
  // A notice counts only while the owner is at rest in the room. Otherwise it changes nothing but
  // is still answered below, so the sender's mark falls.
  if (owner_ != kRoomNoSlot && slots_[owner_].step == 3) {
    if (kind <= 1) {
      if (order_.SetSideReady(sender, kind == 1)) flags.changed = true;
    } else {
      // Giving up the seat: the rotation for the sender's side, and the
      // idle clocks start over.
      Rotate(order_.SideOf(sender));
      order_.set_idle(0, 0);
      order_.set_idle(1, 0);
      for (int32_t k = 0; k < kRoomSlots; ++k) slots_[k].idle_level = 0;
      flags.changed = true;
    }
  }
  if (kind == 0 && training_wait_) training_request_ = 0;
  // Indexed by kind, so kind 0 owes bit 2, kind 1 bit 1 and kind 2 bit 4. They gather in
  // notice_bits with the 8 of a rest notice and go out in one answer.
  static constexpr uint32_t kBits[3] = {2, 1, 4};
  if (s == local_) {
    notice_sent5_ = 0;
  } else {
    flags.notices_due = true;
    slots_[s].notice_bits |= kBits[kind];
  }
}

void RoomLayer::HandleProfile(int32_t s, const RoomMemberProfile& p) {
  // A member speaks for itself alone: a profile naming another slot would
  // overwrite that member's entry.
  if (p.slot != s || p.requested >= slot_count_) {
    --counters_.messages;
    ++counters_.wrong_sender;
    return;
  }
  NetRoomMemberInfo& e = info_[s];
  // The battle and set counts held here stay, whatever the profile says of them; everything else
  // is the member's to tell.
  const NetRoomMemberInfo numbers = e;
  e = p.info;
  e.battles = numbers.battles;
  e.wins = numbers.wins;
  e.set_battles = numbers.set_battles;
  e.set_wins = numbers.set_wins;
  e.set_losses = numbers.set_losses;
  e.win_streak = numbers.win_streak;
  e.state = 3;
  e.refresh = 1;
  // One ask per member and slot: a member repeating itself cannot grow the
  // owner's list past nine by nine.
  for (const RequestPair& q : pairs_) {
    if (q.requester == s && q.subject == p.requested) return;
  }
  // InfoPass pays off the pair once the subject's own info has arrived, which may already be so.
  pairs_.push_back(RequestPair{static_cast<uint16_t>(s), p.requested});
}

void RoomLayer::HandleDepartures(PassFlags& flags) {
  for (int32_t s = 0; s < slot_count_; ++s) {
    // One queue over the limit puts off all departures: the lost slots stay as they are, and
    // ReceivePass comes back here on the next frame.
    if (s != local_ && Linked(s) && table_.entry(s).ResendFillPercent() > kRoomDepartureQueueLimit) return;
  }
  // Taken before the loop, since removing a player changes what the order says about both seats.
  const bool both_ready = order_.both_ready();
  bool close = false;
  for (int32_t k = 0; k < slot_count_; ++k) {
    if (table_.entry(k).state() != kRoomMemberLost) continue;
    const uint16_t slot = static_cast<uint16_t>(k);
    const int32_t pos = OrderPosition(slot);
    const bool battle_before = order_.IsBattleStatePresent();
    order_.Remove(slot, Gone());
    if (pos == 0 || pos == 1) {
      order_.clear_side_flag(pos);
      // If a player leaves when both were ready, the match they agreed on cannot take place, so
      // the room is closed for it once all departures are done.
      if (both_ready && phase_ >= kRoomPhaseIdle && phase_ <= kRoomPhaseLast) close = true;
      order_.set_rotation_pending(0);
    }
    // A member that timed out before it was in the order still makes a new status necessary, or
    // guests would keep its slot.
    if (table_.entry(k).timed_out()) flags.changed = true;
    ResetSlotLocked(k);
    if (pos >= 0) {
      flags.changed = true;
      // The last member out of a battle lets the seats turn.
      if (battle_before && !order_.IsBattleStatePresent()) Rotate(-1);
      // Drops what the member had asked for as well as what others asked about it; its slot may
      // next hold someone else.
      pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(),
                                  [k](const RequestPair& p) { return p.requester == k || p.subject == k; }),
                   pairs_.end());
      if (pos == 0 || pos == 1) {
        order_.ResetRules();
        sub_state_ = 0;
        request_a_pending_ = 0;
      }
    }
    info_[k].Clear();
    selections_[k].FullClear();
    selection_changed_ = 1;
  }
  if (close) {
    room_closed_ = 1;
    for (int32_t s = 0; s < slot_count_; ++s) {
      // Only admitted members are told.
      if (s != local_ && slots_[s].admitted) SendFields(static_cast<uint16_t>(s), kRoomClose, {});
    }
    sub_state_ = 0;
  }
}

void RoomLayer::SendRoomStatus(bool joined, bool departed) {
  if (!IsOwner()) return;
  RoomStatusMessage m;
  // Bit 1 tells of a join and bit 2 of a departure; with both in one frame the value is 3.
  m.flags = static_cast<uint16_t>((joined ? 1 : 0) | (departed ? 2 : 0));
  if (joined) start_request_ = 1;
  order_.Write(m);
  int32_t i = 0;
  for (int32_t s = 0; s < kRoomSlots; ++s) {
    // The owner is left out and the rest close up: with the owner in slot 0, ids[0] belongs to
    // slot 1. ApplyRoomStatus must walk the slots in the same way.
    if (s == owner_) continue;
    // A member still connecting or lost goes out as 0, so guests link only to members the owner
    // has linked itself.
    m.ids[i++] = s < slot_count_ && Linked(s) ? slots_[s].id : 0;
  }
  uint8_t buf[kRoomMessageMax];
  const size_t n = EncodeRoomStatus(m, buf, sizeof buf);
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (s != local_ && Linked(s) && slots_[s].step != 0 && Send(static_cast<uint16_t>(s), buf, n)) {
      ++counters_.status_sent;
    }
  }
}

void RoomLayer::ApplyRoomStatus(const RoomStatusMessage& m) {
  if (m.flags & 1) start_request_ = 1;
  order_.Read(m);
  RoomMemberContext ctx = Context();
  int32_t i = 0;
  for (int32_t s = 0; s < kRoomSlots; ++s) {
    if (s == owner_) continue;
    // The index has to advance before the own slot is skipped, or every later id would land one
    // slot too low.
    const uint64_t id = m.ids[i++];
    // The own slot is this machine's whatever the owner lists for it.
    if (s == local_ || s >= slot_count_) continue;
    RoomMember& member = table_.entry(s);
    const bool in_use = member.state() != kRoomMemberFree;
    // A link still connecting to the same id is left to finish. Anything else that differs is torn
    // down and, if an id is given, built anew.
    const bool same = in_use && slots_[s].id == id &&
                      (member.state() == kRoomMemberConnecting || member.Matches(ctx, id));
    if (same) continue;
    if (in_use) {
      const uint64_t old = slots_[s].id;
      ResetSlotLocked(s);
      info_[s].Clear();
      selections_[s].FullClear();
      selection_changed_ = 1;
      pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(),
                                  [s](const RequestPair& p) { return p.requester == s || p.subject == s; }),
                   pairs_.end());
      if (id == 0 && providers_.record_member_cloud) providers_.record_member_cloud(old);
    }
    if (id == 0) continue;
    // The selection and items of the newcomer come from the owner, which already holds them.
    SendFields(owner_, kRoomMemberStatusRequest, {static_cast<uint32_t>(s)});
    if (ClaimSlot(s, id) && providers_.record_member_cloud) providers_.record_member_cloud(id);
  }
}

void RoomLayer::SendNoticeAnswers() {
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (slots_[s].notice_bits == 0) continue;
    if (s != local_) SendFields(static_cast<uint16_t>(s), kRoomNoticeAnswer, {slots_[s].notice_bits});
    // Cleared for the own slot too, though nothing is sent there: the handlers drop the local
    // marks directly.
    slots_[s].notice_bits = 0;
  }
}

void RoomLayer::SendVsBlock() {
  uint8_t buf[16];
  const size_t n = EncodeRoomVsBlock(vs_, buf, sizeof buf);
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (s != local_ && slots_[s].admitted && Linked(s)) Send(static_cast<uint16_t>(s), buf, n);
  }
}

void RoomLayer::CheckLinkLoss() {
  // With Hold on, a lost owner has no consequence yet; the check comes round again every frame.
  if (Hold()) return;
  if (local_ == kRoomNoSlot || IsOwner() || owner_ == kRoomNoSlot) return;
  if (table_.entry(owner_).state() != kRoomMemberLost) return;
  // Within the room the loss ends it with an error. In the other phases the session is left
  // instead, and break_reason_ makes sure this is asked for once.
  if (ActivePhase()) {
    Fail(kRoomErrorOwnerLost);
  } else if (break_reason_ == 0) {
    break_reason_ = kBreakOwnerLost;
    if (providers_.leave_session) providers_.leave_session(kBreakOwnerLost);
  }
}

// ---------------------------------------------------------------- member information

void RoomLayer::FillLocalInfo() {
  if (local_ == kRoomNoSlot || !providers_.local_profile) return;
  // Copied field by field, so that the entry's state and its battle and set counts, which the room
  // keeps, are not overwritten by the profile.
  NetRoomMemberInfo& e = info_[local_];
  const NetRoomMemberInfo p = providers_.local_profile();
  e.grade = p.grade;
  e.value1 = p.value1;
  e.value2 = p.value2;
  e.value3 = 5;
  e.over_ratio = p.over_ratio;
  e.value4 = p.value4;
  e.value5 = p.value5;
  std::memcpy(e.words, p.words, sizeof e.words);
  std::memcpy(e.item_kinds, p.item_kinds, sizeof e.item_kinds);
  std::memcpy(e.item_values, p.item_values, sizeof e.item_values);
  std::memcpy(e.name, p.name, sizeof e.name);
  e.name[kRoomMemberNameBytes - 1] = '\0';
  e.table_value = p.table_value;
  e.profile_byte = p.profile_byte;
  e.profile_word = p.profile_word;
}

void RoomLayer::SendProfile(uint16_t requested) {
  RoomMemberProfile out;
  out.slot = static_cast<uint8_t>(local_);
  out.requested = static_cast<uint8_t>(requested);
  out.info = providers_.local_profile ? providers_.local_profile() : NetRoomMemberInfo();
  // Values out of range go out as 0 and are not cut to the limit: a grade of 10 becomes 0, not 9.
  if (out.info.grade > 9) out.info.grade = 0;
  if (out.info.value2 > 3) out.info.value2 = 0;
  out.info.value3 = 5;
  // The profile's words are signed: a negative one goes out as 0.
  for (uint16_t& w : out.info.words) {
    // 0xFFFF, which is -1 when signed, becomes 0, while 0x7FFF goes out unchanged.
    if (w & 0x8000) w = 0;
  }
  out.info.name[kRoomMemberNameBytes - 1] = '\0';
  uint8_t buf[kRoomMessageMax];
  const size_t n = EncodeRoomMemberProfile(out, buf, sizeof buf);
  if (n != 0) Send(owner_, buf, n);
}

void RoomLayer::InfoPass() {
  if (local_ == kRoomNoSlot || owner_ == kRoomNoSlot) return;
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (table_.entry(s).state() == kRoomMemberFree) continue;
    NetRoomMemberInfo& e = info_[s];
    // State 0 is nothing known or asked, 1 a guest's request under way, 2 the owner waiting for
    // the member's profile and 3 known. The handlers for profile and member info raise it to 3.
    if (e.state == 0) {
      if (info_hold_) continue;
      if (!IsOwner()) {
        if (s == local_) FillLocalInfo();
        // One message serves two ends: it brings the owner this guest's profile and asks for the
        // info of slot s. A guest sends one for each used slot.
        SendProfile(static_cast<uint16_t>(s));
        e.state = 1;
      } else if (s == local_) {
        FillLocalInfo();
        e.state = 3;
        e.refresh = 1;
      } else {
        e.state = 2;
      }
    } else if (e.state == 3 && IsOwner()) {
      // Runs from the back, so erasing a pair does not shift the ones still to be looked at.
      for (size_t i = pairs_.size(); i-- > 0;) {
        if (pairs_[i].subject != s) continue;
        RoomMemberInfoMessage out{static_cast<uint8_t>(s), e};
        uint8_t buf[kRoomMessageMax];
        const size_t n = EncodeRoomMemberInfo(out, buf, sizeof buf);
        Send(pairs_[i].requester, buf, n);
        pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
}

// ---------------------------------------------------------------- owner duties

RoomSettingsMessage RoomLayer::OwnSettingsMessage() {
  if (providers_.room_settings) return providers_.room_settings();
  RoomSettingsMessage out;
  uint8_t packet[kRoomSettingsPacketMax];
  // The room's name with its settings: a guest's room setting window
  // shows it.
  const size_t n = RoomSettings_WritePacket(settings_, kRoomPacketSettings | kRoomPacketName,
                                            static_cast<uint16_t>(flow_.settings_serial), packet, sizeof packet);
  // An empty message comes back if the packet could not be written or is too long for the message.
  if (n == 0 || n > sizeof out.bytes) return out;
  std::memcpy(out.bytes, packet, n);
  out.length = static_cast<uint32_t>(n);
  out.version = flow_.settings_serial;
  return out;
}

void RoomLayer::AdmitMembers() {
  RoomSlotState& own = slots_[local_];
  if (own.step == 3 && !own.admitted && !own.aside && !own.queued && !own.leaving) own.admitted = 1;
  for (int32_t s = 0; s < slot_count_; ++s) {
    // One used slot that is not yet at step 3 holds up admission for all, so nobody is let in
    // while others are still on their way back.
    if (table_.entry(s).state() != kRoomMemberFree && slots_[s].step != 3) return;
  }
  for (int32_t s = 0; s < slot_count_; ++s) {
    RoomSlotState& st = slots_[s];
    // Members away from the room screen are passed over and stay unadmitted until their flags are
    // gone.
    if (s == local_ || !Linked(s) || st.step != 3 || st.admitted || st.aside || st.queued || st.leaving) continue;
    st.admitted = 1;
    SendFields(static_cast<uint16_t>(s), kRoomAdmit, {});
    // The settings follow the admission in the same queue, so a newcomer has them from the start.
    RoomSettingsMessage settings = OwnSettingsMessage();
    settings.word = 1;
    uint8_t buf[kRoomMessageMax];
    const size_t n = EncodeRoomSettings(settings, buf, sizeof buf);
    if (n != 0) Send(static_cast<uint16_t>(s), buf, n);
  }
}

bool RoomLayer::SetMemberStep(int32_t step, bool pending) {
  std::scoped_lock lock(mutex_, table_.mutex());
  return SetMemberStepLocked(step, pending);
}

bool RoomLayer::SetMemberStepLocked(int32_t step, bool pending) {
  if (local_ == kRoomNoSlot || owner_ == kRoomNoSlot) return false;
  if (!IsOwner()) {
    RoomSlotState& own = slots_[local_];
    // The step is sent once, on the change. Later calls only compare with the owner's step, which
    // arrives once all admitted members have reached it.
    if (own.step != step) {
      own.step = step;
      SendFields(owner_, kRoomMemberStep, {static_cast<uint32_t>(step), 0});
      if (own.step_echo) SendFields(owner_, kRoomStepEcho, {static_cast<uint32_t>(step)});
    }
    return own.step == slots_[owner_].step;
  }
  // With pending the owner gathers the step without taking it itself, so its slot keeps the step
  // it has and pending_step_ is compared.
  const int32_t compare = pending ? pending_step_ : slots_[local_].step;
  if (compare != step) {
    // The owner's own step goes through its receive ring: it holds from
    // the next pass on, like every member's.
    SendFields(local_, kRoomMemberStep, {static_cast<uint32_t>(step), pending ? 1u : 0u});
    if (slots_[local_].step_echo) SendFields(local_, kRoomStepEcho, {static_cast<uint32_t>(step)});
    return false;
  }
  // Members not admitted are not waited for. With admitted guests at steps 2 and 1 and step 2
  // asked for, this stays false until the second one reports 2.
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (s != local_ && slots_[s].admitted && slots_[s].step != step) return false;
  }
  // The step the owner gathered equals the asked one by now.
  const uint32_t w = static_cast<uint32_t>(pending ? pending_step_ : step);
  // This message releases the guests: it sets the owner's step on their side to the one they are
  // waiting at.
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (s != local_ && slots_[s].admitted && Linked(s)) SendFields(static_cast<uint16_t>(s), kRoomMemberStep, {w, 0});
  }
  pending_step_mark_ = 0;
  return true;
}

void RoomLayer::RecordNewMembers() {
  if (!members_to_record_) return;
  for (int32_t s = 0; s < kRoomSlots; ++s) {
    if (!slots_[s].new_member) continue;
    // The mark falls even if the session no longer lists the member; such a member is not recorded
    // at all.
    slots_[s].new_member = 0;
    const int32_t index = providers_.members ? providers_.members->FindById(slots_[s].id) : -1;
    if (index < 0) continue;
    const SessionMemberInfo& record = providers_.members->members()[index];
    RecentPlayer p;
    p.user_id = slots_[s].id;
    p.session_value = record.join_value;
    std::snprintf(p.id_text, sizeof p.id_text, "%llu", static_cast<unsigned long long>(p.user_id));
    std::memcpy(p.address, record.peer.address, sizeof p.address);
    // The callback tells the list whether an entry's player is still linked in this room.
    recent_.Add(p, [this](const RecentPlayer& e) {
      for (int32_t k = 0; k < slot_count_; ++k) {
        if (Linked(k) && slots_[k].id == e.user_id) return true;
      }
      return false;
    });
  }
  members_to_record_ = 0;
}

// ---------------------------------------------------------------- read-outs

int32_t RoomLayer::phase() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return phase_;
}
int32_t RoomLayer::error_code() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}
uint16_t RoomLayer::local_index() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return local_;
}
uint16_t RoomLayer::owner_index() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return owner_;
}
int32_t RoomLayer::slot_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return slot_count_;
}
int32_t RoomLayer::link_state(int32_t s) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return s >= 0 && s < kRoomSlots ? table_.entry(s).state() : kRoomMemberFree;
}
RoomSlotState RoomLayer::slot(int32_t s) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return s >= 0 && s < kRoomSlots ? slots_[s] : RoomSlotState();
}
NetRoomMemberInfo RoomLayer::member_info(int32_t s) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return s >= 0 && s < kRoomSlots ? info_[s] : NetRoomMemberInfo();
}
// ---------------------------------------------------------------- the versus-select picks

// A side's three bytes hold decided, colour and the fighter plus 1: a side
// the block was reset to (0) holds no pick, whatever the first fighter in
// the first colour would read as.
namespace {

// The bytes {1, 2, 5} read as fighter 4 in colour 2, decided.
SelectPick SidePickOf(const uint8_t (&side)[3]) { return SelectPick{side[2] - 1, side[1], side[0]}; }

}  // namespace

void RoomLayer::ApplyVsPick(int32_t s, const RoomVsPick& pick, PassFlags& flags) {
  if (pick.kind != 0) {
    // The shared part feeds no battle here: kept as sent.
    vs_.shared[0] = pick.decided;
    vs_.shared[1] = pick.value1;
    vs_.shared[2] = pick.value2;
    flags.select_due = true;
    if (pick.decided == 1) flags.select_decided = true;
    return;
  }
  const SelectPick wanted{pick.value2 - 1, pick.value1, pick.decided};
  std::string why;
  // A pick counts only from the member seated on that side by the order. Without a pick check
  // installed every pick is refused, so nothing unchecked gets into the block.
  if (order_.player(pick.side) != static_cast<uint16_t>(s)) {
    why = "slot " + std::to_string(s) + " does not sit on side " + std::to_string(pick.side);
  } else if (pick_check_ == nullptr) {
    why = "this room checks no picks";
  } else {
    // An empty reason means the pick passed; the test below rests on that, so each refusal has to
    // give one.
    CheckSelectPick(wanted, *pick_check_, &why);
  }
  if (!why.empty()) {
    ++counters_.refused_picks;
    // Three refusals are printed and later ones only counted, so a member repeating itself cannot
    // flood the log.
    if (picks_said_ < 3) {
      ++picks_said_;
      std::fprintf(stderr, "room: a pick for side %d refused: %s%s\n", static_cast<int>(pick.side), why.c_str(),
                   picks_said_ == 3 ? " (not said again)" : "");
    }
    return;
  }
  uint8_t* side = vs_.side[pick.side];
  // A final pick is every member's once sent: nothing changes it.
  if (side[0] == 1) return;
  side[0] = pick.decided;
  side[1] = pick.value1;
  side[2] = pick.value2;
  const uint8_t* other = vs_.side[pick.side ^ 1];
  // When both sides have decided on the same fighter in the same colour, the one whose pick came
  // second gets another colour. Undecided picks may coincide freely.
  if (pick.decided == 1 && other[0] == 1 && other[2] == side[2] && other[1] == side[1]) {
    side[1] = static_cast<uint8_t>(PartedSelectColour(other[1]));
  }
  flags.select_due = true;
  if (pick.decided == 1) flags.select_decided = true;
}

void RoomLayer::set_pick_check(SelectPickCheck* check) {
  std::scoped_lock lock(mutex_, table_.mutex());
  // The layer keeps the pointer alone, so the check must outlive its use here; null makes
  // ApplyVsPick refuse all picks.
  pick_check_ = check;
}

bool RoomLayer::SendVsPick(int32_t side, const SelectPick& pick) {
  // The fighter travels plus 1 in one byte, so 0xFE is the highest that fits: 0xFF would wrap to
  // 0, which means no pick.
  if ((side != 0 && side != 1) || pick.chara < 0 || pick.chara > 0xFE || pick.color < 0 || pick.color > 0xFF)
    return false;
  std::scoped_lock lock(mutex_, table_.mutex());
  if (local_ == kRoomNoSlot || owner_ == kRoomNoSlot) return false;
  if (pick.decided == 0 && owner_ != local_) {
    // Cursor moves give way to the room's own traffic: the final pick
    // always goes.
    if (table_.entry(owner_).ResendFillPercent() > 25) return false;
  }
  RoomVsPick m;
  m.kind = 0;
  m.side = static_cast<uint8_t>(side);
  m.value1 = static_cast<uint8_t>(pick.color);
  m.value2 = static_cast<uint8_t>(pick.chara + 1);
  m.decided = pick.decided != 0 ? 1 : 0;
  uint8_t buf[16];
  const size_t n = EncodeRoomVsPick(m, buf, sizeof buf);
  return n != 0 && Send(owner_, buf, n);
}

bool RoomLayer::VsSidePick(int32_t side, SelectPick* out) const {
  if (side != 0 && side != 1) return false;
  std::scoped_lock lock(mutex_, table_.mutex());
  // False leaves out as it was. A cursor that has not decided yet is returned too, with decided at
  // 0.
  if (vs_.side[side][2] == 0) return false;
  *out = SidePickOf(vs_.side[side]);
  return true;
}

bool RoomLayer::AgreedVsPicks(SelectPick (&out)[2]) const {
  std::scoped_lock lock(mutex_, table_.mutex());
  // Both sides must be final. Until then out is not written, so a caller cannot start with half a
  // pair.
  if (vs_.side[0][0] != 1 || vs_.side[1][0] != 1) return false;
  for (int32_t side = 0; side < 2; ++side) out[side] = SidePickOf(vs_.side[side]);
  return true;
}

VsSelectEntry RoomLayer::selection(int32_t s) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return s >= 0 && s < kRoomSlots ? selections_[s] : VsSelectEntry();
}
std::vector<uint16_t> RoomLayer::member_order() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<uint16_t> out;
  // Slots come out in order of play, the two players first.
  for (int32_t k = 0; k < order_.count(); ++k) out.push_back(order_.At(k));
  return out;
}
RoomVsBlock RoomLayer::vs_block() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return vs_;
}
RoomCounters RoomLayer::counters() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return counters_;
}
int32_t RoomLayer::recent_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return recent_.count();
}
int32_t RoomLayer::pending_step() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_step_;
}
int32_t RoomLayer::request_pairs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int32_t>(pairs_.size());
}

void RoomLayer::set_countdown(int32_t frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A countdown for callers outside, stepped by StepCountdown; the phases use countdown_frames_
  // instead.
  countdown_ = frames;
}
int32_t RoomLayer::countdown() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return countdown_;
}

// ---------------------------------------------------------------- NetRoomLayer

RoomMemberOrder RoomLayer::order() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy, so the caller can go through the order after the lock is released; it does not
  // follow later changes.
  return order_;
}
bool RoomLayer::selection_changed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return selection_changed_ != 0;
}
bool RoomLayer::attribute_refresh_running() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refresh_running_;
}

bool RoomLayer::IsUp() { return up_.load(std::memory_order_acquire); }

void RoomLayer::RequestPump() {
  // No lock is taken here or in StepJobs, so these two hooks may call back into the layer.
  if (providers_.request_pump) providers_.request_pump();
}

void RoomLayer::StepJobs() {
  if (providers_.step_jobs) providers_.step_jobs();
}

void RoomLayer::StepCountdown() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (countdown_ != 0) --countdown_;
}

bool RoomLayer::OnMemberQueuePacket(uint64_t sender, const uint8_t* data, size_t size) {
  std::scoped_lock lock(mutex_, table_.mutex());
  // Checked before the size is narrowed to 32 bits for the table.
  if (size > kReceiveBufferBytes) return false;
  return table_.OnQueuePacket(sender, data, static_cast<uint32_t>(size));
}

void RoomLayer::OnJoinRequest(const RoomJoinRequest& packet) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A sender's newer request replaces its older one, so a guest that resends takes one of the
  // sixteen places and is answered once per frame.
  for (RoomJoinRequest& r : join_requests_) {
    if (r.sender == packet.sender) {
      r = packet;
      return;
    }
  }
  if (join_requests_.size() < kRoomFiledJoinRequests) {
    join_requests_.push_back(packet);
  } else {
    ++counters_.join_dropped;
  }
}

void RoomLayer::OnJoinResponse(const RoomJoinResponse& packet) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (join_answers_.size() < kRoomFiledJoinAnswers) {
    // Filed with the sender beside it; HandleJoinAnswer compares that with the owner this guest
    // asked.
    join_answers_.emplace_back(packet, packet.sender);
  } else {
    ++counters_.join_dropped;
  }
}

void RoomLayer::OnRoomSignal(uint64_t sender) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The room opens only on its owner's word.
  if (sender != 0 && sender == owner_id_) {
    join_finished_ = 1;
  } else {
    ++counters_.join_dropped;
  }
}

void RoomLayer::OnKeepAlive(uint64_t sender) {
  std::scoped_lock lock(mutex_, table_.mutex());
  for (int32_t s = 0; s < slot_count_; ++s) {
    // A keep-alive counts for a slot in any state but free, one still connecting included, whereas
    // OnPacketFrom renews linked slots alone.
    if (s == local_ || table_.entry(s).state() == kRoomMemberFree || slots_[s].id != sender) continue;
    table_.entry(s).RefreshTimeOut();
    return;
  }
}

void RoomLayer::OnPacketFrom(uint64_t sender) {
  std::scoped_lock lock(mutex_, table_.mutex());
  for (int32_t s = 0; s < slot_count_; ++s) {
    if (s == local_ || !Linked(s) || slots_[s].id != sender) continue;
    table_.entry(s).RefreshTimeOut();
    return;
  }
}

}  // namespace online
