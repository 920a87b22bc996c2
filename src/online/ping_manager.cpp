/*
 * Works out the ping to a lobby's owner from a location string in the lobby's data, and keeps a
 * table of the peers that ask this host. StartMeasure calls ReachPeer, which queues events; Pump
 * hands them to the manager, whose OnPeer methods move an entry from address known through active
 * to ready; a later Update asks the path for the estimate and finishes. Pump and Update must
 * therefore both keep running while a measurement is on. One mutex guards the manager's state, and
 * the methods ending in Locked expect it to be held.
 */
#include "online/ping_manager.h"

#include "online/session_manager.h"
#include "storefront/storefront.h"

namespace online {

uint32_t PingEstimateMicroseconds(int32_t ms) {
  if (ms < 0) return 0;
  // 28 is subtracted with a floor of 1 ms before scaling: 60 gives 32000, 20 gives 1000.
  return static_cast<uint32_t>(ms - 28 > 1 ? ms - 28 : 1) * 1000u;
}

void PingManager::Bind(PingPeerPath* path, PingHostState* host) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Must come before the assignments, since ClearLocked nulls both pointers. The path and host are
  // not copied, so they have to outlive the binding.
  ClearLocked();
  path_ = path;
  host_ = host;
}

void PingManager::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  ClearLocked();
}

void PingManager::ClearLocked() {
  ResetMeasureLocked();
  own_ = PeerPingEntry();
  path_ = nullptr;
  host_ = nullptr;
}

void PingManager::ResetMeasure() {
  std::lock_guard<std::mutex> lock(mutex_);
  ResetMeasureLocked();
}

// Leaves own_, the bindings and the measurement count alone; ClearLocked drops the first two as
// well.
void PingManager::ResetMeasureLocked() {
  status_ = kIdle;
  failure_ = 0;
  valid_ = false;
  ping_ = 0;
  loss_ = 0;
  step_ = kStepNone;
  step_code_ = 0;
  frames_ = 0;
  for (int32_t i = 0; i < kPingPeers; ++i) {
    table_[i] = PeerPingEntry();
    table_frames_[i] = 0;
  }
}

void PingManager::StartMeasure(const PingAddress& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++count_;
  own_ = PeerPingEntry();
  status_ = kIdle;
  failure_ = 0;
  valid_ = false;
  ping_ = 0;
  loss_ = 0;
  step_code_ = 0;
  step_ = kStepWaiting;
  frames_ = 0;
  if (address.owner == 0) {
    // The status still becomes kMeasuring below; the next Update meets kStepFailed and ends
    // through FailLocked, so this failure shows up the same way as a timeout.
    own_.state = PeerPingEntry::kFailed;
    step_ = kStepFailed;
    step_code_ = kPingFailed;
  } else {
    own_.state = PeerPingEntry::kAddressKnown;
    own_.address = address;
    // Unbound, nothing answers: the wait runs out.
    if (path_ != nullptr) own_.signal_id = path_->ReachPeer(address);
  }
  status_ = kMeasuring;
}

// Ends a measurement without a value: valid_ is still false from StartMeasure, so the getters go
// on returning 0.
void PingManager::FailLocked() {
  status_ = kFinished;
  failure_ = kPingFailed;
  step_ = kStepNone;
  step_code_ = 0;
  frames_ = 0;
  own_.address = PingAddress();
}

void PingManager::Update() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (status_ == kMeasuring) {
    if (step_ == kStepWaiting) {
      // With a limit of N, the first N updates only count and the next one fails.
      if (frames_ >= kPingWaitFrames) {
        FailLocked();
      } else {
        ++frames_;
      }
    } else if (step_ == kStepReady && own_.state == PeerPingEntry::kReady) {
      const int32_t ms = path_ != nullptr ? path_->EstimatePingMs(own_.storefront_id) : -1;
      if (ms < 0) {
        // A negative estimate still finishes the measurement, with the failure code set and valid_
        // left false.
        failure_ = kPingFailed;
      } else {
        ping_ = static_cast<int32_t>(PingEstimateMicroseconds(ms));
        // Loss is not measured, so a valid result has a quality of 100.
        loss_ = 0;
        valid_ = true;
      }
      status_ = kFinished;
      step_ = kStepNone;
      own_.signal_id = kNoSignalPeer;
      own_.storefront_id = 0;
      own_.ready_id = 0;
    } else {
      // Reached when the peer died (kStepGone), the address had no owner (kStepFailed), or step
      // and entry state disagree.
      FailLocked();
    }
  }
  // The table ages on every update, whether or not a measurement runs.
  for (int32_t i = 0; i < kPingPeers; ++i) {
    PeerPingEntry& e = table_[i];
    if (e.state < PeerPingEntry::kAddressKnown || e.state > PeerPingEntry::kFailed) continue;
    ++table_frames_[i];
    // An entry at kClosed or beyond goes on its next update; any other is dropped when its life
    // runs out, however far it got, because activation does not restart the count.
    if (e.state >= PeerPingEntry::kClosed || table_frames_[i] >= kPingPeerLifeFrames) {
      e = PeerPingEntry();
      table_frames_[i] = 0;
    }
  }
}

int32_t PingManager::FindTableLocked(uint64_t id) const {
  if (id == kNoSignalPeer) return -1;
  for (int32_t i = 0; i < kPingPeers; ++i) {
    // Only free places are passed over, so a closed or failed entry is still found until Update
    // clears it.
    if (table_[i].state != PeerPingEntry::kFree && table_[i].signal_id == id) return i;
  }
  return -1;
}

// Needs the storefront id that OnPeerActivated stores, so callers check for kActive first. Without
// a path or a location the entry ends as failed.
bool PingManager::CompleteLocked(PeerPingEntry& e) {
  if (path_ == nullptr || !path_->TakeLocation(e.storefront_id)) {
    e.state = PeerPingEntry::kFailed;
    return false;
  }
  e.ready_state = 1;
  e.ready_id = e.storefront_id;
  e.state = PeerPingEntry::kReady;
  return true;
}

void PingManager::OnPeerRequested(const PingAddress& address, uint64_t signal_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (host_ == nullptr || !host_->IsHosting()) return;
  // A peer already listed keeps its one entry: asking again does not take
  // the table's other places.
  for (const PeerPingEntry& e : table_) {
    if (signal_id != kNoSignalPeer && e.signal_id == signal_id && e.state >= PeerPingEntry::kAddressKnown &&
        e.state <= PeerPingEntry::kReady)
      return;
  }
  for (int32_t i = 0; i < kPingPeers; ++i) {
    PeerPingEntry& e = table_[i];
    // Takes the first place without a live peer, so closed and failed entries are reused before
    // Update clears them. When all places are live the loop runs out and the request is dropped.
    if (e.state >= PeerPingEntry::kAddressKnown && e.state <= PeerPingEntry::kReady) continue;
    e = PeerPingEntry();
    table_frames_[i] = 0;
    if (address.owner == 0) {
      e.state = PeerPingEntry::kFailed;
      return;
    }
    e.address = address;
    e.signal_id = signal_id;
    e.state = PeerPingEntry::kAddressKnown;
    return;
  }
}

void PingManager::OnPeerActivated(uint64_t signal_id, uint64_t storefront_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The measured peer is checked before the table, so it takes the event even if a table entry has
  // the same id.
  if (OwnPeer(signal_id)) {
    own_.storefront_id = storefront_id;
    own_.state = PeerPingEntry::kActive;
    return;
  }
  const int32_t i = FindTableLocked(signal_id);
  if (i < 0) return;
  table_[i].storefront_id = storefront_id;
  table_[i].state = PeerPingEntry::kActive;
}

void PingManager::OnPeerEstablished(uint64_t signal_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (OwnPeer(signal_id)) {
    // Established before activated: the peer's id is not known yet.
    if (own_.state == PeerPingEntry::kActive && CompleteLocked(own_)) {
      step_ = kStepReady;
      return;
    }
    // Also reached when CompleteLocked found no location. The measurement ends at once with
    // kPingNotEvaluated, without waiting for Update.
    if (status_ == kMeasuring) {
      status_ = kFinished;
      failure_ = kPingNotEvaluated;
      step_ = kStepNone;
      own_ = PeerPingEntry();
    }
    return;
  }
  const int32_t i = FindTableLocked(signal_id);
  if (i >= 0 && table_[i].state == PeerPingEntry::kActive) CompleteLocked(table_[i]);
}

void PingManager::OnPeerDead(uint64_t signal_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (OwnPeer(signal_id)) {
    own_.state = PeerPingEntry::kClosed;
    // Only the step changes here; the next Update turns it into a failure. A result that is
    // already finished stays readable.
    if (status_ == kMeasuring) step_ = kStepGone;
    return;
  }
  const int32_t i = FindTableLocked(signal_id);
  if (i >= 0) table_[i].state = PeerPingEntry::kClosed;
}

bool PingManager::IsMeasuring() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_ == kMeasuring;
}

// Reads both values under one lock, so they belong to the same measurement; separate calls to
// ping() and quality() do not ensure that.
bool PingManager::GetResult(int32_t* ping, int32_t* quality) const {
  std::lock_guard<std::mutex> lock(mutex_);
  *ping = valid_ ? ping_ : 0;
  *quality = valid_ ? 100 - loss_ : 0;
  return valid_;
}

int32_t PingManager::ping() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return valid_ ? ping_ : 0;
}

int32_t PingManager::quality() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return valid_ ? 100 - loss_ : 0;
}

bool PingManager::failed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failure_ != 0;
}

int32_t PingManager::failure_code() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failure_;
}

int32_t PingManager::status() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

int32_t PingManager::step() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return step_;
}

uint16_t PingManager::measurement_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

PeerPingEntry PingManager::table_entry(int32_t i) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return i >= 0 && i < kPingPeers ? table_[i] : PeerPingEntry();
}

int32_t PingManager::table_frames(int32_t i) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return i >= 0 && i < kPingPeers ? table_frames_[i] : 0;
}

// ---- the lobby's peer path ----

LobbyPingPath::LobbyPingPath(SteamSessionManager& sessions, storefront::Client& client)
    : sessions_(sessions), client_(client) {
  // Event kinds, as Pump switches on them: 1 activated, 2 established, 3 dead, 4 requested.
  const auto requested = [this](const storefront::CallbackData& d) { HoldPeerEvent(4, d.user_id); };
  const auto dead = [this](const storefront::CallbackData& d) { HoldPeerEvent(3, d.user_id); };
  subscriptions_.push_back(client_.Subscribe(storefront::kP2PSessionRequest, requested));
  subscriptions_.push_back(client_.Subscribe(storefront::kMessagesSessionRequest, requested));
  subscriptions_.push_back(client_.Subscribe(storefront::kP2PSessionConnectFail, dead));
  subscriptions_.push_back(client_.Subscribe(storefront::kMessagesSessionFailed, dead));
  subscriptions_.push_back(client_.Subscribe(storefront::kNetConnectionStatusChanged,
                                             [this](const storefront::CallbackData& d) {
                                               if (d.value == storefront::kNetConnected) {
                                                 // One connected status stands for both steps, and
                                                 // the order matters: established without activated
                                                 // would end a measurement as not evaluated.
                                                 HoldPeerEvent(1, d.user_id);
                                                 HoldPeerEvent(2, d.user_id);
                                               } else if (d.value == storefront::kNetClosedByPeer ||
                                                          d.value == storefront::kNetProblemDetectedLocally) {
                                                 HoldPeerEvent(3, d.user_id);
                                               }
                                             }));
}

LobbyPingPath::~LobbyPingPath() {
  // The callbacks capture this, so none may stay subscribed once the object is gone.
  for (uint64_t s : subscriptions_) client_.Unsubscribe(s);
}

void LobbyPingPath::HoldPeerEvent(int32_t kind, uint64_t id) {
  // Only a player id names a peer; a peer's flood stops at the limit.
  if (!storefront::IsValidStorefrontId(id) || peer_events_.size() >= kPeerEventsHeld) return;
  peer_events_.push_back({kind, id});
}

// Queues its answer instead of calling the manager, because StartMeasure calls this with the
// manager's mutex held and the OnPeer methods lock it too.
uint64_t LobbyPingPath::ReachPeer(const PingAddress& address) {
  owner_ = address.owner;
  location_.clear();
  // Answers for an earlier target that were not pumped yet must not reach the new measurement.
  events_.clear();
  if (!storefront::IsValidStorefrontId(address.owner)) return kNoSignalPeer;
  if (storefront::IsLobbyIdValue(address.lobby)) location_ = sessions_.LobbyGetData(address.lobby, kRoomPingLocationKey);
  // An oversized location counts as none, so the owner is reported dead below.
  if (location_.size() > storefront::kMaxPingLocationBytes) location_.clear();
  if (location_.empty()) {
    events_.push_back({3, address.owner});
  } else {
    events_.push_back({1, address.owner});
    events_.push_back({2, address.owner});
  }
  return address.owner;
}

bool LobbyPingPath::TakeLocation(uint64_t storefront_id) {
  // Nothing is consumed: the location stays, because EstimatePingMs needs it after CompleteLocked
  // has asked.
  return storefront_id == owner_ && !location_.empty();
}

int32_t LobbyPingPath::EstimatePingMs(uint64_t storefront_id) {
  if (!TakeLocation(storefront_id)) return -1;
  return client_.net_utils().EstimatePingTimeFromLocalHost(location_);
}

void LobbyPingPath::Pump(PingManager& manager) {
  std::deque<Event> asked;
  // Swapping the queue out leaves events that arrive during the loop for the next Pump, so the
  // deque being walked does not change.
  asked.swap(peer_events_);
  for (const Event& e : asked) {
    switch (e.kind) {
      case 4: manager.OnPeerRequested(PingAddress{sessions_.GetCurrentLobby(), e.id}, e.id); break;
      case 1: manager.OnPeerActivated(e.id, e.id); break;
      case 2: manager.OnPeerEstablished(e.id); break;
      default: manager.OnPeerDead(e.id); break;
    }
  }
  // With a location found, activated and established both arrive in this one call, so the next
  // Update can finish the measurement.
  std::deque<Event> events;
  events.swap(events_);
  for (const Event& e : events) {
    switch (e.kind) {
      case 1: manager.OnPeerActivated(e.id, e.id); break;
      case 2: manager.OnPeerEstablished(e.id); break;
      default: manager.OnPeerDead(e.id); break;
    }
  }
}

}  // namespace online
