/*
 * Ties the joined session, its member table, the signalling and the room search into one manager.
 * The joined session reports members and readiness here; members go into the table, and readiness
 * starts a ping of the lobby's members. Peer events come back with a lobby id: those of our
 * session update the table, the others go to an optional listener. Update polls the session
 * objects, while PumpSignalling moves the messages and has to be called as well.
 */
#include "online/online_session.h"

#include <cstring>

#include "online/online_layer.h"
#include "storefront/storefront.h"

namespace online {

CSessionManager::CSessionManager(OnlineLayer& layer)
    : layer_(layer),
      joined_(layer),
      transport_(layer.client(), layer.sessions()),
      signalling_(layer.sessions(), transport_) {
  table_.set_services(this);
  ResetLocalState();
}

CSessionManager::~CSessionManager() {
  // Reset only resets the signalling, so it is stopped separately afterwards.
  Reset();
  signalling_.Stop();
}

// Clears the identity, signalling options and picked session that Reset leaves alone, so a Reset
// between sessions keeps the local user.
void CSessionManager::ResetLocalState() {
  local_number_ = -1;
  local_user_.Clear();
  std::memset(local_name_, 0, sizeof local_name_);
  member_limit_ = 0;
  ResetSignalingOptions();
  pending_session_id_.clear();
  signalling_listener_ = nullptr;
}

int32_t CSessionManager::SetUserContext(OnlineLayer* context) {
  player_session_.SetUserContext(context);
  player_session_.SetListener(this);
  joined_.SetUserContext(context);
  joined_.SetListener(this);
  room_search_.SetUserContext(context);
  match_status_.SetUserContext(context);
  return 0;
}

int32_t CSessionManager::SetLocalUser(int32_t number, const UserRecord& user) {
  local_number_ = number;
  local_user_ = CNpUserId::FromU64WithPlatform(user.user.id, user.user.platform);
  // Copies the full size of local_name_ whatever the name's length, so user.name must be at least
  // that large.
  std::memcpy(local_name_, user.name, sizeof local_name_);
  return 0;
}

void CSessionManager::Update() {
  player_session_.Update();
  joined_.Poll();
  match_status_.Update();
}

void CSessionManager::PumpSignalling() {
  layer_.sessions().PollSessionMessages();
  transport_.PumpSignalling();
}

void CSessionManager::Reset() {
  player_session_.Stop(false);
  player_session_.Init();
  signalling_.Reset();
  // The listener does not survive a reset; whoever wants the events of other lobbies has to
  // register again.
  signalling_listener_ = nullptr;
  joined_.Reinitialize();
  table_.Reset();
  member_limit_ = 0;
  room_search_.Clear();
  match_status_.Clear();
  match_status_.Init();
}

bool CSessionManager::StartCreate() {
  // Emptied before the start, so that members of the last session do not mix with those
  // OnMemberAdded brings in.
  table_.Reset();
  member_limit_ = 0;
  return joined_.StartCreate();
}

bool CSessionManager::StartJoin() {
  table_.Reset();
  member_limit_ = 0;
  return joined_.StartJoin();
}

bool CSessionManager::Leave() {
  // Only the peer is cleared here; the table keeps its members until the next create, join or
  // Reset.
  signalling_.ClearPeer();
  return joined_.Leave();
}

int32_t CSessionManager::SendRoomMessage(const CNpUserId& recipient, uint64_t join_value, int32_t value) {
  return joined_.SendMessage(recipient, join_value, value);
}

// The answer tells whether the message was for our session, not whether it was understood: text
// that fails to parse still gives true, without raising an event.
bool CSessionManager::OnGameSessionMessage(const std::string& session_id, const std::string& text) {
  if (!joined_.HasSession() || session_id != joined_.session_id()) return false;
  int32_t value = 0;
  // Taken only while no event is pending (the raw word, not the status
  // the state gives: in a session that reads 1).
  if (ParseSessionMessage(text, &value)) joined_.RaiseMessageEvent(value);
  return true;
}

int32_t CSessionManager::ActivateSessionSignaling() {
  signalling_.Start(this);
  return 0;
}

int32_t CSessionManager::OnGameSessionReady() {
  ActivationRecord record;
  record.Init();
  record.SetText(joined_.session_id());
  record.SetOptions(option_first_, option_second_);
  // The old peer is dropped before the ping, so that the clearing cannot undo what the ping sets
  // up.
  signalling_.ClearPeer();
  return signalling_.PingLobbyMembers(record);
}

void CSessionManager::OnMemberAdded(const RoomMemberEntry& entry, const char* name_block) {
  RoomMemberInfo info;
  info.user = entry.user;
  info.join_value = entry.join_value;
  // The player's own entry (the lobby names every member with its own
  // platform word, so the id alone says it is us).
  if (local_user_.valid != 0 && entry.user.id == local_user_.id) {
    // Our own entry is marked and then also added below like the other members.
    table_.SetSelf(info, name_block);
  }
  // A member the table will not take is posted as a failed event on the session, because this
  // callback returns nothing.
  if (!table_.Add(info, name_block)) joined_.PostEvent(kEventFailed, kNpRefused);
}

void CSessionManager::OnSignalingNotice(uint64_t context, uint64_t peer) {
  if (signalling_listener_ != nullptr) signalling_listener_->OnSignalingNotice(context, peer);
}

void CSessionManager::OnPeerContact(uint64_t context, uint64_t id, uint64_t third) {
  if (signalling_listener_ != nullptr) signalling_listener_->OnPeerContact(context, id, third);
}

// The lobby id alone picks the receiver; an event of another lobby is dropped when no listener is
// set.
void CSessionManager::OnPeerUnavailable(uint64_t context, uint64_t lobby, uint64_t peer) {
  if (ForOurSession(lobby)) {
    table_.OnConnectedEvent(peer, kPeerUnavailable);
  } else if (signalling_listener_ != nullptr) {
    signalling_listener_->OnPeerUnavailable(context, lobby, peer);
  }
}

void CSessionManager::OnPeerAvailable(uint64_t context, uint64_t lobby, uint64_t peer) {
  if (ForOurSession(lobby)) {
    table_.OnConnectedEvent(peer, kPeerConnected);
  } else if (signalling_listener_ != nullptr) {
    signalling_listener_->OnPeerAvailable(context, lobby, peer);
  }
}

void CSessionManager::OnPeerSessionStarted(uint64_t context, uint64_t lobby, uint64_t peer) {
  if (ForOurSession(lobby)) {
    table_.SetConnected(peer);
  } else if (signalling_listener_ != nullptr) {
    signalling_listener_->OnPeerSessionStarted(context, lobby, peer);
  }
}

// Answers -1 and starts nothing while a handshake with this peer is pending. Otherwise the result
// arrives later through the callback, which hands member, generation and index back to the table
// as they were at the start. The callback holds this manager's pointer, so the manager must
// outlive the handshake.
int32_t CSessionManager::StartLatencyExchange(uint64_t peer, uint64_t member, uint16_t generation, int32_t index) {
  if (transport_.IsHandshakePending(peer)) return -1;
  transport_.StartSignalHandshake(0, peer, [this, member, generation, index](int32_t result, uint64_t, uint32_t us) {
    table_.OnExchangeDone(member, generation, index, result, us);
  });
  return 0;
}

bool CSessionManager::EstimateLatency(uint64_t connected_id, uint32_t* microseconds) {
  PingOpResult out;
  signalling_.LobbyPingLocation_Op(connected_id, &out, kPingOpEstimate);
  // A nonzero state means no estimate, and the caller's value is left untouched.
  if (out.state != 0) return false;
  *microseconds = static_cast<uint32_t>(out.value);
  return true;
}

// Takes the first result that is neither the session we are in nor owned by us. With results A, B,
// C, while in A and owning B, C becomes the pending session. When nothing qualifies, the earlier
// pending id stays as it was.
int32_t CSessionManager::PickSearchResult(const std::vector<std::string>& results,
                                          const std::vector<uint64_t>& owners) {
  const uint64_t me = layer_.client().UserId();
  for (size_t i = 0; i < results.size(); ++i) {
    if (joined_.HasSession() && results[i] == joined_.session_id()) continue;
    // owners runs parallel to results but may be shorter; a result without an owner entry is not
    // ruled out here.
    if (i < owners.size() && owners[i] == me) continue;
    pending_session_id_ = CutSessionId(results[i]);
    return 0;
  }
  return kNoSearchPick;
}

int32_t CSessionManager::PickSearchResult() {
  std::vector<std::string> ids;
  std::vector<uint64_t> owners;
  for (int32_t i = 0; i < room_search_.GetSearchResultCount(); ++i) {
    const SessionEntry* e = room_search_.GetSearchResult(i);
    // Skipped before either push, so that both lists keep the same index for a result.
    if (e == nullptr) continue;
    ids.push_back(e->session_id);
    // The full owner record is preferred, then the bare id; 0 stands for an unknown owner.
    owners.push_back(e->has_owner ? e->owner.id : (e->has_owner_id ? e->owner_id : 0));
  }
  return PickSearchResult(ids, owners);
}

}  // namespace online
