/*
 * Builds the game's channel and room over one network layer, and runs the cloud work of eight
 * numbered request slots. A slot is served either by the network's request table or by a transfer
 * object kept here, and PollNetRequestSlot hides which. The calls that start work empty their slot
 * first. The caller then polls until false, reads the stored result and ends the slot. Shutdown
 * and destruction end requests and join the session wait thread, so no worker outlives what it
 * uses.
 */
#include "online/network_services.h"

#include <chrono>
#include <utility>

#include "online/cloud_storage.h"
#include "online/network_layer.h"
#include "online/network_session.h"
#include "online/online_layer.h"
#include "online/online_record_store.h"
#include "rollback/peer_message.h"

namespace online {

namespace {

// How often the session wait thread looks at its stop flag.
constexpr auto kSessionWaitPoll = std::chrono::milliseconds(100);
// Slot 0 holds the title cloud requests of the online flows.
constexpr int32_t kCloudSlot = 0;

}  // namespace

NetworkServices::NetworkServices(CNetwork& network, NetServicesHost& host, rollback::PeerTable* peers,
                                 RoomStateWords room_words)
    : network_(network), host_(host) {
  // The array starts as zeros, and 0 is kNpOk, so without this an unused slot would read as a
  // success.
  for (int32_t& r : slot_result_) r = kNpNone;
  if (peers == nullptr) {
    own_peers_ = std::make_unique<rollback::PeerTable>();
    peers = own_peers_.get();
  }
  // The channel, the room host and the room all keep hold of earlier objects, so they are built in
  // dependency order. Members are destroyed in reverse order of declaration, which lets own_peers_
  // outlive the channel that refers to it.
  channel_ = std::make_unique<NetChannel>(network_.layer().client(), &network_, *peers);
  room_host_ = std::make_unique<ServicesRoomHost>(network_, dialog_, host_, *peers, *channel_);
  RoomProviders room;
  room.host = room_host_.get();
  room.members = &network_.session().table();
  room.link = &channel_->link();
  room.local_id = channel_->link().LocalId();
  // A member whose link the owner lost goes to the session as a member
  // message; a guest whose owner is gone outside a running room leaves.
  room.member_lost = [this](uint64_t id, uint64_t join_value) {
    network_.PostSessionMemberMessage(CNpUserId::FromU64(id), join_value, 1);
  };
  // A removed member is told through the session's notice, and the
  // service takes it out of the lobby as well: the owner's word does not
  // rest on the member's game obeying it.
  room.remove_member = [this](uint64_t id, uint64_t join_value) {
    network_.PostSessionMemberMessage(CNpUserId::FromU64(id), join_value, 1);
    const uint64_t lobby = network_.layer().sessions().GetCurrentLobby();
    // Lobby id 0 means there is no current lobby, so the session message is then the whole
    // removal.
    if (lobby != 0) network_.layer().client().lobbies().KickLobbyMember(lobby, id);
  };
  room.removed = [this] { return network_.GetGameSessionManager().removal_notice().state == -2; };
  room.leave_session = [](int32_t) { LeaveNetworkSession(); };
  room.local_selection = [this] { return room_selection_; };
  room.set_local_selection = [this](const VsSelectEntry& selection) { room_selection_ = selection; };
  room.words = room_words;
  room_ = std::make_unique<RoomLayer>(std::move(room));
  channel_->AttachRoom(room_.get());
}

NetworkServices::~NetworkServices() {
  // The receive thread is stopped before the room is detached, so the channel's room does not
  // change under it.
  channel_->StopReceiveThread();
  channel_->AttachRoom(nullptr);
  RequestSessionWaitStop();
  // Destroying a std::thread that is still joinable terminates the program, so the stop is
  // requested and the thread joined here.
  if (session_wait_.joinable()) session_wait_.join();
  EndAllRequestSlots();
}

// ---- lifetime ----

int32_t NetworkServices::InitNetworkServices() {
  network_error_ = false;
  started_ = true;
  return network_.StartOnlineServices() < 0 ? kServicesStartFailed : 0;
}

void NetworkServices::ShutdownNetworkServices() {
  network_error_ = false;
  ResetNetworkSession();
  EndAllRequestSlots();
  host_.CancelLeaderboardRequests();
  channel_->StopReceiveThread();
  RequestSessionWaitStop();
  if (session_wait_.joinable()) session_wait_.join();
  // The layer's objects go last: request workers use the layer as their context, and the calls
  // above have ended them by now.
  network_.ShutdownOnlineServiceObjects();
  started_ = false;
}

void NetworkServices::ResetNetworkSession() {
  network_error_ = false;
  host_.CloseRollbackSession();
}

void NetworkServices::UpdateNetworkConnection() {
  if (started_) channel_->UpdateNetworkConnection();
}

// ---- the session wait thread ----

void NetworkServices::StartSessionWaitThread() {
  // A thread that has ended stays joinable until it is joined, so a new one starts only after
  // JoinSessionWait or a shutdown.
  if (session_wait_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(stop_mutex_);
    stop_flag_ = false;
  }
  // Cleared before the thread exists; cleared afterwards, it could overwrite the true that a
  // quickly stopped thread stores.
  session_wait_ended_.store(false);
  session_wait_ = std::thread([this] {
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(stop_mutex_);
        if (stop_flag_) break;
      }
      // The sleep is outside the lock, so a stop request need not wait for it. A join can still
      // block for about one poll step, 100 ms.
      std::this_thread::sleep_for(kSessionWaitPoll);
    }
    session_wait_ended_.store(true);
  });
}

void NetworkServices::RequestSessionWaitStop() {
  std::lock_guard<std::mutex> lock(stop_mutex_);
  stop_flag_ = true;
}

bool NetworkServices::SessionWaitEnded() const { return !session_wait_.joinable() || session_wait_ended_.load(); }

// Blocks until the thread ends, and its loop ends only on the stop flag, so call
// RequestSessionWaitStop first.
void NetworkServices::JoinSessionWait() {
  if (session_wait_.joinable()) session_wait_.join();
  session_wait_ended_.store(true);
}

// ---- request slots ----

OnlineRecordTransfer& NetworkServices::Transfer(int32_t slot) {
  // The index is not checked here; callers pass slot 0 or a slot they have checked. The object is
  // kept after its request ends and is reused by the next transfer.
  std::unique_ptr<OnlineRecordTransfer>& t = transfers_[slot];
  if (t == nullptr) t = std::make_unique<OnlineRecordTransfer>();
  return *t;
}

bool NetworkServices::PollNetRequestSlot(int32_t slot) {
  if (!InSlotRange(slot)) return false;
  CNpRequestSlotTable& table = network_.cloud_slots();
  // The table is asked first because a transfer object stays in its slot after use. After a
  // download and then a variables read in slot 0, both exist, and the table's request is the
  // current one.
  if (table.SlotRequest(slot) != nullptr) {
    if (table.PollSlot(slot)) return true;
    slot_result_[slot] = table.SlotResult(slot);
  } else if (transfers_[slot] != nullptr) {
    if (transfers_[slot]->Poll()) return true;
    slot_result_[slot] = transfers_[slot]->result();
  } else {
    // Nothing was started here: the slot reports a failure, never a success.
    slot_result_[slot] = -1;
  }
  // Done means ended, not succeeded: failures and empty slots raise it too, so callers must also
  // check the result.
  slot_done_[slot] = 1;
  return false;
}

int32_t NetworkServices::RequestSlotResult(int32_t slot) const {
  return InSlotRange(slot) ? slot_result_[slot] : kNpNone;
}

bool NetworkServices::RequestSlotDone(int32_t slot) const { return InSlotRange(slot) && slot_done_[slot] != 0; }

void NetworkServices::EndRequestSlot(int32_t slot) {
  if (!InSlotRange(slot)) return;
  network_.cloud_slots().ReleaseSlot(slot);
  if (transfers_[slot] != nullptr) transfers_[slot]->Terminate();
  // Only the flag is cleared. slot_result_ keeps the last polled result, which stays readable
  // until another poll replaces it.
  slot_done_[slot] = 0;
}

void NetworkServices::EndAllRequestSlots() {
  for (int32_t slot = 0; slot < kNetRequestSlots; ++slot) EndRequestSlot(slot);
}

// ---- title cloud requests ----

bool NetworkServices::CloudVariables_StartRead() {
  EndRequestSlot(kCloudSlot);
  CNpRequestSlotTable& table = network_.cloud_slots();
  if (table.NewGetMultiVariables() != 0) return false;
  // The cast relies on the call above having put this request type in slot 0.
  auto* read = static_cast<CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser*>(table.SlotRequest(kCloudSlot));
  read->PrepareEntries(3);
  read->SetVariableId(0, kCloudVarMatchOpen);
  read->SetVariableId(1, kCloudVarMatchCountA);
  read->SetVariableId(2, kCloudVarMatchCountB);
  read->SetTargetUser(&network_.local_user().user);
  // A refused start leaves the request in its slot, so the next poll ends at once with kNpRefused.
  return table.StartSlot(kCloudSlot);
}

bool NetworkServices::StartSetVariables(const std::vector<std::pair<int32_t, int64_t>>& values) {
  EndRequestSlot(kCloudSlot);
  CNpRequestSlotTable& table = network_.cloud_slots();
  if (table.NewSetMultiVariables() != 0) return false;
  auto* write = static_cast<CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser*>(table.SlotRequest(kCloudSlot));
  write->Resize(static_cast<int32_t>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) {
    // The first argument is the position in the request, not the variable's id, which is the
    // pair's first value.
    write->SetVariable(static_cast<int32_t>(i), values[i].first, values[i].second);
  }
  write->SetTargetUser(&network_.local_user().user);
  return table.StartSlot(kCloudSlot);
}

// The open mark goes back to 0 in the same request that carries both counters.
// CloudMatchStart_StartWrite sets it to 1 alone, so a read that finds 1 means no counter write
// followed the start.
bool NetworkServices::CloudCounters_StartWrite() {
  return StartSetVariables(
      {{kCloudVarMatchOpen, 0}, {kCloudVarMatchCountA, CloudMatchCountA}, {kCloudVarMatchCountB, CloudMatchCountB}});
}

bool NetworkServices::CloudMatchStart_StartWrite() { return StartSetVariables({{kCloudVarMatchOpen, 1}}); }

// Does no polling itself: call it once PollNetRequestSlot has answered false and before the slot
// is ended. With variable 1 at 1, variable 2 at 7 and variable 3 at -4, the counters become 7 and
// 0 and the answer is false. If the slot holds no variables read, both counters become 0 and the
// answer is true.
bool NetworkServices::CloudData_PollDownload() {
  CNpRequestSlotTable& table = network_.cloud_slots();
  if (table.SlotKind(kCloudSlot) != CNpRequestSlotTable::kKindGetMultiVariables) {
    CloudMatchCountA = CloudMatchCountB = 0;
    return true;
  }
  const auto* read =
      static_cast<const CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser*>(table.SlotRequest(kCloudSlot));
  int64_t a = 0, b = 0;
  bool unfinished = false;
  for (const CloudVariableEntry& e : read->entries()) {
    if (!e.found) continue;
    if (e.id == kCloudVarMatchCountA && e.value >= 0) a = e.value;
    if (e.id == kCloudVarMatchCountB && e.value >= 0) b = e.value;
    if (e.id == kCloudVarMatchOpen && e.value == 1) unfinished = true;
  }
  CloudMatchCountA = a;
  CloudMatchCountB = b;
  return !unfinished;
}

bool NetworkServices::CloudData_StartDownload() {
  EndRequestSlot(kCloudSlot);
  // Ending the slot also emptied the table's side of it, so polls of slot 0 now reach this
  // transfer.
  return Transfer(kCloudSlot).StartDownload(network_.context());
}

std::vector<uint8_t> NetworkServices::CloudData_DownloadedBytes() const {
  return transfers_[kCloudSlot] != nullptr ? transfers_[kCloudSlot]->DownloadedBytes() : std::vector<uint8_t>();
}

bool NetworkServices::Board_StartUpload(int32_t slot, const OnlinePlayerRecord& record) {
  if (!InSlotRange(slot)) return false;
  EndRequestSlot(slot);
  OnlineLayer* layer = network_.context();
  // The slot's earlier request has already been ended, so this failure leaves nothing running
  // there.
  if (layer == nullptr) return false;
  return Transfer(slot).StartUpload(layer, record, layer->client().ServerRealTime());
}

}  // namespace online
