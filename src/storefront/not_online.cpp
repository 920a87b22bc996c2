// What a backend with no service behind it answers to the online calls.
// Callers wait on call results (the request workers poll a flag the result
// clears), so a refusal still delivers one, plainly marked as failed.
#include "storefront/storefront.h"

namespace storefront {

// Queues a failed result under a fresh call handle, so the refusal arrives the way a real answer
// would. Without an attached client nobody can receive it, and 0 is returned.
CallHandle NotOnlineBackend::Refuse(int32_t id, int32_t value) {
  Client* client = attached_client();
  if (client == nullptr) return 0;
  const CallHandle call = client->NewCall();
  CallbackData data;
  data.result = kResultNoConnection;
  data.io_failure = true;
  data.value = value;
  data.ugc = kNoUgcHandle;
  client->QueueCallResult(call, id, data);
  return call;
}

CallHandle NotOnlineBackend::CreateLobby(LobbyType type, int32_t max_members) { return Refuse(kLobbyCreated, 0); }

// The lobby result carries an enter code in value, so the refusal fills in kEnterError instead of
// 0.
CallHandle NotOnlineBackend::JoinLobby(uint64_t lobby) { return Refuse(kLobbyEnter, kEnterError); }

CallHandle NotOnlineBackend::RequestLobbyList() { return Refuse(kLobbyMatchList, 0); }

CallHandle NotOnlineBackend::FindLeaderboard(const std::string& name) { return Refuse(kLeaderboardFindResult, 0); }

CallHandle NotOnlineBackend::FindOrCreateLeaderboard(const std::string& name, BoardSort sort, BoardDisplay display) {
  return Refuse(kLeaderboardFindResult, 0);
}

CallHandle NotOnlineBackend::UploadLeaderboardScore(uint64_t board, UploadMethod method, int32_t score,
                                                    const int32_t* details, int32_t count) {
  return Refuse(kLeaderboardScoreUploaded, 0);
}

CallHandle NotOnlineBackend::DownloadLeaderboardEntries(uint64_t board, BoardRequest request, int32_t start,
                                                        int32_t end) {
  return Refuse(kLeaderboardScoresDownloaded, 0);
}

CallHandle NotOnlineBackend::DownloadLeaderboardEntriesForUsers(uint64_t board, const uint64_t* users, int32_t count) {
  return Refuse(kLeaderboardScoresDownloaded, 0);
}

CallHandle NotOnlineBackend::AttachLeaderboardUGC(uint64_t board, uint64_t ugc) {
  return Refuse(kLeaderboardUGCSet, 0);
}

// Zeroes both outputs as well as returning false, so a caller that ignores the return value sees
// no space. Either pointer may be null.
bool NotOnlineBackend::GetQuota(uint64_t* total, uint64_t* available) {
  if (total != nullptr) *total = 0;
  if (available != nullptr) *available = 0;
  return false;
}

CallHandle NotOnlineBackend::FileShare(const std::string& name) { return Refuse(kRemoteStorageFileShareResult, 0); }

CallHandle NotOnlineBackend::UGCDownload(uint64_t ugc) { return Refuse(kRemoteStorageDownloadUGCResult, 0); }

std::string NotOnlineBackend::GetPersonaName() {
  // The getter returns a copy made under the lock, so a rename on another thread cannot disturb
  // it.
  std::lock_guard<std::mutex> lock(name_mutex_);
  return persona_name_;
}

bool NotOnlineBackend::SetPersonaName(const std::string& name) {
  std::string cut = CutPersonaName(name);
  // An empty name is refused and the current one stays. Cutting happens before the lock, which
  // guards only the assignment.
  if (cut.empty()) return false;
  std::lock_guard<std::mutex> lock(name_mutex_);
  persona_name_ = std::move(cut);
  return true;
}

// Only the user's own name is known here. Any other id, and 0 even if UserId gives 0, yields an
// empty string.
std::string NotOnlineBackend::GetFriendPersonaName(uint64_t user) {
  return user != 0 && user == UserId() ? GetPersonaName() : std::string();
}

float NotOnlineBackend::GetLocalPingLocation(std::string* location) {
  if (location != nullptr) location->clear();
  return -1.0f;
}

// Shortens a name to the byte limit without splitting a UTF-8 character.
std::string CutPersonaName(const std::string& name) {
  if (name.size() <= kMaxPersonaNameBytes) return name;
  size_t end = kMaxPersonaNameBytes;
  // Back off continuation bytes so no character is cut in half.
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

}  // namespace storefront
