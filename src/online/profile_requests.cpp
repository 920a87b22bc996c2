/*
 * Holds the parameter checks of the match and player session requests, the two requests that fetch
 * storefront data, and two helpers for user records and the store page. Setters store parameters,
 * Validate decides whether a request may start, and an Execute that does work reports its outcome
 * through SetResult. Apart from the match creation request, the Validate methods here also set
 * busy_, which refuses a second start until ReleaseResult clears it. Names gathered by the profile
 * request have the form that CUserProfileAccountIdToOnlineId passes to its listener.
 */
#include "online/profile_requests.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "online/online_layer.h"
#include "online/platform_services.h"
#include "online/session_manager.h"

namespace online {

// Text over the limit is refused, not cut, and the earlier activity stays in place.
bool CNpCppWebApiSessionManagerCreateMatch::SetActivity(const std::string& text) {
  if (text.size() > kMaxActivityChars) return false;
  activity_ = text;
  return true;
}

bool CNpCppWebApiSessionManagerCreateMatch::SetExpiry(int32_t seconds) {
  if (seconds < 0 || seconds > kMaxMatchExpirySeconds) return false;
  expiry_ = seconds;
  return true;
}

bool CNpCppWebApiSessionManagerCreateMatch::SetPlayerTimeout(int32_t seconds) {
  if (seconds < 0 || seconds > kMaxPlayerTimeoutSeconds) return false;
  timeout_ = seconds;
  return true;
}

// Replaces the whole list with blank entries, so it must precede the SetPlayer calls. The count is
// held to 0..64, and Validate refuses an empty list.
void CNpCppWebApiSessionManagerCreateMatch::PreparePlayers(int32_t count) {
  players_.assign(static_cast<size_t>(std::clamp(count, 0, 64)), MatchPlayerEntry());
}

// An overlong id or team is cut, and the entry is stored even when the answer is false. Kind 1
// with an empty team, for instance, is kept but incomplete, and Validate then refuses the whole
// request.
bool CNpCppWebApiSessionManagerCreateMatch::SetPlayer(int32_t i, const std::string& id, int32_t kind,
                                                      const std::string& team, uint64_t account) {
  if (i < 0 || static_cast<size_t>(i) >= players_.size()) return false;
  MatchPlayerEntry& p = players_[static_cast<size_t>(i)];
  p.set = true;
  p.player_id = id.substr(0, 64);
  p.kind = kind;
  p.team = team.substr(0, 32);
  p.account = account;
  return p.Complete();
}

bool CNpCppWebApiSessionManagerCreateMatch::Validate() {
  if (activity_.empty() || players_.empty()) return false;
  return std::all_of(players_.begin(), players_.end(), [](const MatchPlayerEntry& p) { return p.Complete(); });
}

bool CNpCppWebApiSessionManagerUpdateMatchStatus::SetMatchId(const std::string& id) {
  if (id.size() > kMaxMatchIdChars) return false;
  match_id_ = id;
  return true;
}

bool CNpCppWebApiSessionManagerUpdateMatchStatus::SetStatus(int32_t status) {
  if (status < 2 || status > 4) return false;
  status_ = status;
  return true;
}

bool CNpCppWebApiSessionManagerUpdateMatchStatus::Validate() {
  // status_ starts at -1, so the test against 2 also catches a status that was never set.
  if (busy_ || status_ < 2 || match_id_.empty()) return false;
  busy_ = true;
  return true;
}

bool CNpCppWebApiSessionManagerReportMatchResults::SetMatchId(const std::string& id) {
  if (id.size() > kMaxMatchIdChars) return false;
  match_id_ = id;
  return true;
}

bool CNpCppWebApiSessionManagerReportMatchResults::Validate() {
  if (busy_ || match_id_.empty() || results_.empty()) return false;
  for (const Result& r : results_) {
    if (!r.set || r.score < 1) return false;
  }
  // Set only after every result has passed, so a refused request can be corrected and started
  // again without a release.
  busy_ = true;
  return true;
}

bool CNpCppWebApiSessionManagerPlayerSessionPresence::Validate() {
  if (busy_ || session_id_.empty()) return false;
  busy_ = true;
  return true;
}

void CNpCppWebApiSessionManagerGetPlayerSession::PrepareDataBuffer() {
  // Execute writes data_ and length_, so the worker is stopped before either is replaced.
  StopWorker();
  data_.assign(1024, 0);
  length_ = 0;
}

bool CNpCppWebApiSessionManagerGetPlayerSession::Validate() {
  // ReleaseResult empties the buffer, so a request that wants data needs PrepareDataBuffer again
  // after each release.
  if (busy_ || (want_data_ && data_.empty())) return false;
  busy_ = true;
  return true;
}

void CNpCppWebApiSessionManagerGetPlayerSession::ReleaseResult() {
  OnCancel();
  busy_ = false;
  data_.clear();
  length_ = 0;
}

void CNpCppWebApiSessionManagerGetPlayerSession::Execute() {
  SteamSessionManager& sm = layer().sessions();
  // strtoull sets errno on overflow but does not clear it on success; an old ERANGE would
  // otherwise refuse a good id.
  errno = 0;
  char* end = nullptr;
  const uint64_t lobby = std::strtoull(session_id_.c_str(), &end, 10);
  // The number must span the whole text: "123x" leaves end at the "x" and is refused.
  if (session_id_.empty() || *end != '\0' || errno == ERANGE || !storefront::IsLobbyIdValue(lobby)) {
    SetResult(kNpMissingData);
    return;
  }
  // When RequestLobbyData answers false there is no wait, and the data already held for the lobby
  // is read.
  if (sm.RequestLobbyData(lobby) && !WaitOrFail([&] { return !sm.IsLobbyDataPending(); })) return;
  uint8_t block[1024];
  // Another player's text: refused unless it is whole hex that fits.
  if (HexTextToBytes(block, sizeof block, sm.LobbyGetData(lobby, "RoomSearchKey_CustomData1")) < 0) {
    SetResult(kNpMissingData);
    return;
  }
  // Without a buffer the request still succeeds once the room's text has proved valid. With the
  // 1024-byte buffer, the message is 00 06 followed by 1022 bytes of the block, and length_ is
  // 1024.
  if (!data_.empty()) {
    data_[0] = static_cast<uint8_t>(kRoomMessageType >> 8);
    data_[1] = static_cast<uint8_t>(kRoomMessageType & 0xff);
    std::memcpy(data_.data() + 2, block, std::min(data_.size() - 2, sizeof block));
    length_ = static_cast<int32_t>(data_.size());
  }
  SetResult(kNpOk);
}

CNpCppWebApieUserProfileGetPublicProfiles::~CNpCppWebApieUserProfileGetPublicProfiles() {
  ReleaseResult();
  // The callback captures this object and locks its mutex, so the subscription must end before the
  // members are destroyed. ReleaseResult goes first because a running Execute could still be
  // subscribing.
  if (subscribed_client_ != nullptr) subscribed_client_->Unsubscribe(subscription_);
}

void CNpCppWebApieUserProfileGetPublicProfiles::SetIds(const std::vector<uint64_t>& ids) {
  // Execute reads ids_ without the lock, so the worker must be stopped before the list changes.
  // Ids beyond kMaxBoardUsers are dropped and get no profile.
  StopWorker();
  ids_ = ids;
  if (ids_.size() > static_cast<size_t>(storefront::kMaxBoardUsers)) ids_.resize(storefront::kMaxBoardUsers);
}

std::vector<CNpCppWebApieUserProfileGetPublicProfiles::Profile> CNpCppWebApieUserProfileGetPublicProfiles::profiles()
    const {
  std::lock_guard<std::mutex> lock(mutex_);
  return profiles_;
}

bool CNpCppWebApieUserProfileGetPublicProfiles::Validate() {
  if (busy_ || ids_.empty()) return false;
  busy_ = true;
  return true;
}

void CNpCppWebApieUserProfileGetPublicProfiles::ReleaseResult() {
  // Called before the lock is taken: Execute needs the same mutex and could not finish while it
  // was held here.
  OnCancel();
  busy_ = false;
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.clear();
  profiles_.clear();
}

void CNpCppWebApieUserProfileGetPublicProfiles::Execute() {
  storefront::Client& client = layer().client();
  // One subscription serves later runs as well, and it is made before the first request so that an
  // early answer is not missed.
  if (subscribed_client_ == nullptr) {
    subscribed_client_ = &client;
    subscription_ = client.Subscribe(storefront::kPersonaStateChange, [this](const storefront::CallbackData& d) {
      std::lock_guard<std::mutex> lock(mutex_);
      // Zero marks an entry as no longer awaited. One answer settles every duplicate of an id, and
      // an answer for an unlisted user changes nothing.
      std::replace(pending_.begin(), pending_.end(), d.user_id, uint64_t{0});
    });
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Filled before the requests go out, so an answer that arrives during the loop below finds its
    // entry.
    pending_ = ids_;
  }
  for (size_t i = 0; i < ids_.size(); ++i) {
    if (!client.friends().RequestUserInformation(ids_[i], true)) {
      std::lock_guard<std::mutex> lock(mutex_);
      // A false answer means there is nothing to wait for. Index i is the right entry because
      // pending_ was copied from ids_ in the same order.
      pending_[i] = 0;
    }
  }
  // A name that never comes is shown as the storefront has it (maybe
  // empty) once the wait is over, not waited for without end.
  const WaitEnd end = WaitFor([&] {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::all_of(pending_.begin(), pending_.end(), [](uint64_t v) { return v == 0; });
  });
  // Cancelling leaves profiles_ as it was and sets no result; any other end of the wait goes on to
  // read the names.
  if (end == WaitEnd::kCancelled) return;
  std::vector<Profile> out;
  for (uint64_t id : ids_) out.push_back(Profile{id, GetPersonaName(client, id).substr(0, kNameChars)});
  {
    std::lock_guard<std::mutex> lock(mutex_);
    profiles_ = out;
  }
  SetResult(kNpOk);
}

void CUserProfileAccountIdToOnlineId::OnResult(
    const std::vector<CNpCppWebApieUserProfileGetPublicProfiles::Profile>& profiles) {
  if (!listener_) return;
  if (profiles.empty()) {
    listener_(nullptr, nullptr);
    return;
  }
  for (const auto& p : profiles) {
    UserRecord record;
    // The listener gets pointers into this local record, so it must copy what it wants to keep
    // beyond the call.
    record.user = CNpUserId::FromU64(p.id);
    SetNameBlock(record.name, p.name);
    listener_(&record, record.name);
  }
}

bool CStoreCategoryBrowse::Open() {
  // Only a closed page can be opened. A refused call sets retry_, which keeps Show from opening
  // the overlay until Open succeeds again; Close alone does not clear it.
  if (state_ != kClosed) {
    retry_ = true;
    return false;
  }
  retry_ = false;
  state_ = kOpenRequested;
  return true;
}

bool CStoreCategoryBrowse::Step() {
  // Each successful Open allows one step, from 1 to 7. A further call sets retry_ and so silences
  // Show.
  if (state_ == kOpenRequested) {
    state_ = kOpening;
    return true;
  }
  retry_ = true;
  return false;
}

bool CStoreCategoryBrowse::Show(storefront::Client& client) {
  // The storefront opens its overlay by dialog name; its store page is
  // "store", for this game's own id.
  if (!retry_ && (state_ & 4) != 0) client.ActivateGameOverlay("store:" + std::to_string(app_id_));
  return false;
}

}  // namespace online
