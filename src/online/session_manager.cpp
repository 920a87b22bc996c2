/*
 * Wraps the storefront's lobbies, chat and peer messages behind calls that return at once and
 * flags that callers poll. A lobby call resets its flags, gets a call handle and binds a handler
 * through Register; the handler later stores the lobby id or match count. Subscriptions made in
 * the constructor handle events nobody here asked for, such as members coming and going, chat and
 * invitations. Peers are admitted by membership of current_lobby_, so sessions and hellos are
 * accepted only once a lobby has been entered or created. One mutex guards the listener lists, the
 * chat buffer and the call slots.
 */
#include "online/session_manager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace online {

using storefront::CallbackData;
using storefront::CallHandle;
using storefront::IsLobbyIdValue;
using storefront::IsValidStorefrontId;

// The high half of each byte comes first: the bytes 10 and 255 give "0aff".
std::string BytesToHexText(const uint8_t* bytes, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
  return out;
}

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal, hex (0x) or octal (0) text as strtoull reads it; all bits set
// when it is no number at all.
uint64_t ParseOwnerText(const std::string& text) {
  // All bits set is the "no owner" answer, which keeps unreadable text apart from an owner id of
  // 0.
  if (text.empty()) return ~uint64_t{0};
  errno = 0;
  char* end = nullptr;
  // Base 0 lets the prefix choose the base, so "16", "0x10" and "020" all give 16.
  const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  // The whole text must be a number that fits: "12x" is refused at the leftover character, and a
  // value past 64 bits by ERANGE.
  if (end == text.c_str() || *end != '\0' || errno == ERANGE) return ~uint64_t{0};
  return v;
}

storefront::NetIdentity IdentityOf(uint64_t user) {
  storefront::NetIdentity id;
  id.id = user;
  return id;
}

}  // namespace

int32_t HexTextToBytes(uint8_t* out, size_t capacity, const std::string& text) {
  if (out != nullptr) std::memset(out, 0, capacity);
  // A null out is accepted only with empty text, which writes nothing and returns 0. The even
  // length also makes text[i + 1] valid in the loop.
  if (text.size() % 2 != 0 || text.size() / 2 > capacity || (out == nullptr && !text.empty())) return -1;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = HexDigitValue(text[i]);
    const int lo = HexDigitValue(text[i + 1]);
    if (hi < 0 || lo < 0) {
      // A bad digit late in the text also wipes the bytes already converted, so a failed read
      // leaves only zeros.
      std::memset(out, 0, capacity);
      return -1;
    }
    out[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return static_cast<int32_t>(text.size() / 2);
}

// The handlers capture this, so each subscription id is kept for the destructor to undo. The chat
// buffer gets its full size here because chat entries are read straight into it.
SteamSessionManager::SteamSessionManager(storefront::Client& client)
    : client_(client), chat_buffer_(kLobbyChatBufferBytes) {
  subscriptions_.push_back(client_.Subscribe(331, [this](const CallbackData& d) {
    overlay_active_.store(d.value != 0);
  }));
  // Only a member of our lobby may open a peer session with us.
  subscriptions_.push_back(client_.Subscribe(storefront::kP2PSessionRequest, [this](const CallbackData& d) {
    if (IsMemberOfCurrentLobby(d.user_id)) client_.AcceptP2PSessionWithUser(d.user_id);
  }));
  // The hello exchange's sessions: only a member of our lobby gets one,
  // and one that failed or closed is closed on our side too.
  subscriptions_.push_back(client_.Subscribe(storefront::kMessagesSessionRequest, [this](const CallbackData& d) {
    if (IsMemberOfCurrentLobby(d.user_id)) client_.messages().AcceptSessionWithUser(IdentityOf(d.user_id));
  }));
  subscriptions_.push_back(client_.Subscribe(storefront::kMessagesSessionFailed, [this](const CallbackData& d) {
    client_.messages().CloseSessionWithUser(IdentityOf(d.user_id));
  }));
  subscriptions_.push_back(client_.Subscribe(storefront::kNetConnectionStatusChanged, [this](const CallbackData& d) {
    // Other status changes, such as a connection still being made, leave the session alone.
    if (d.value == storefront::kNetClosedByPeer || d.value == storefront::kNetProblemDetectedLocally) {
      client_.messages().CloseSessionWithUser(IdentityOf(d.user_id));
    }
  }));
  subscriptions_.push_back(client_.Subscribe(storefront::kLobbyDataUpdate, [this](const CallbackData& d) {
    // An update whose member id equals the lobby id is about the lobby itself. One about a single
    // member must not end the wait for lobby data.
    if (d.member_id == d.lobby_id) lobby_data_pending_.store(false);
    OnRequestedLobbyData(d.member_id);
  }));
  subscriptions_.push_back(client_.Subscribe(storefront::kGameLobbyJoinRequested, [this](const CallbackData& d) {
    // A bad id is refused before anything is stored, so it cannot replace a lobby already chosen.
    if (!IsLobbyIdValue(d.lobby_id)) return;
    lobby_to_join_.store(d.lobby_id);
    // Despite its name this enters no lobby: it records the id and asks for the lobby's data.
    // Entering is done by JoinLobby.
    JoinLobbyById(d.lobby_id);
    Notify(kListenJoinRequested, d);
  }));
  subscriptions_.push_back(client_.Subscribe(storefront::kLobbyChatUpdate, [this](const CallbackData& d) {
    // Listeners hear of the change before the peer session is opened or closed below.
    Notify(kListenChatUpdate, d);
    // Whatever the reason for going, a member who is no longer entered loses the peer session.
    if (d.value != storefront::kMemberEntered) {
      client_.CloseP2PSessionWithUser(d.user_id);
    } else if (d.lobby_id == current_lobby_.load()) {
      // A new member of our lobby may reach us from now on.
      client_.AcceptP2PSessionWithUser(d.user_id);
      client_.messages().AcceptSessionWithUser(IdentityOf(d.user_id));
    }
  }));
  subscriptions_.push_back(client_.Subscribe(storefront::kLobbyChatMsg, [this](const CallbackData& d) {
    if (d.value != 1) return;
    int32_t n = 0;
    {
      // LastChatEntry copies this buffer under the same mutex, so it cannot see a half-written
      // message. The lock must end before Notify, which takes the mutex itself and would deadlock.
      std::lock_guard<std::mutex> lock(mutex_);
      n = client_.chat().GetLobbyChatEntry(d.lobby_id, d.entry, nullptr, chat_buffer_.data(),
                                           static_cast<int32_t>(chat_buffer_.size()), nullptr);
    }
    if (n > 0) Notify(kListenChatMessage, d);
  }));
}

SteamSessionManager::~SteamSessionManager() {
  // A slot of 0 has no call outstanding. The others are cancelled because their handlers would run
  // on a destroyed manager.
  for (CallHandle* call : {&enter_call_, &list_call_, &create_call_}) {
    if (*call != 0) client_.CancelCallResult(*call);
  }
  for (storefront::SubscriptionId s : subscriptions_) client_.Unsubscribe(s);
}

// Binds a call's result to its slot, where the newest call wins. With call 5 in the slot and call
// 9 arriving, 5 is cancelled; should its result still come, the slot holds 9 and the handler
// returns without touching any state.
void SteamSessionManager::Register(CallHandle* slot, CallHandle call, std::function<void(const CallbackData&)> handler) {
  CallHandle old = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    old = *slot;
    *slot = call;
  }
  if (old != 0) client_.CancelCallResult(old);
  // Pending before the handler can run: a result that comes at once must
  // find the flag set, or its clearing would be lost.
  call_pending_.store(true);
  client_.OnCallResult(call, [this, slot, call, handler](const CallbackData& d) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (*slot != call) return;  // a newer call took the binding
      *slot = 0;
    }
    call_pending_.store(false);
    // A failed transfer ends the wait but skips the handler, so the lobby id or match count stays
    // as it was.
    if (!d.io_failure) handler(d);
  });
}

// True means only that the request went out. The new lobby's id appears in current_lobby_ when the
// result arrives.
bool SteamSessionManager::CreateLobby(int32_t max_members) {
  call_pending_.store(false);
  lobby_data_pending_.store(false);
  session_active_.store(false);
  room_flag_.store(false);
  match_count_.store(0);
  const CallHandle call = client_.lobbies().CreateLobby(storefront::LobbyType::kPublic, max_members);
  if (call == 0) return false;
  Register(&create_call_, call, [this](const CallbackData& d) {
    // A failed creation stores 0, so an earlier lobby's id is not taken for the new one.
    current_lobby_.store(d.result == storefront::kResultOk && d.lobby_id != 0 ? d.lobby_id : 0);
  });
  return true;
}

bool SteamSessionManager::JoinLobby(uint64_t lobby) {
  call_pending_.store(false);
  session_active_.store(false);
  const CallHandle call = client_.lobbies().JoinLobby(lobby);
  if (call == 0) return false;
  Register(&enter_call_, call, [this](const CallbackData& d) {
    // A refused entry leaves current_lobby_ unchanged, so callers must compare the id and not just
    // wait for the call to end.
    if (d.value <= storefront::kEnterSuccess && d.value >= 0) current_lobby_.store(d.lobby_id);
  });
  return true;
}

bool SteamSessionManager::RequestLobbyList() {
  call_pending_.store(false);
  lobby_data_pending_.store(false);
  // Zeroed before asking, so the count of an earlier search cannot be read as this one's.
  match_count_.store(0);
  const CallHandle call = client_.lobbies().RequestLobbyList();
  if (call == 0) return false;
  Register(&list_call_, call, [this](const CallbackData& d) { match_count_.store(d.value); });
  return true;
}

// Filters apply to the next list request, so add them all before RequestLobbyList.
void SteamSessionManager::AddLobbyListStringFilter(const std::string& key, const std::string& value,
                                                   storefront::LobbyComparison comparison) {
  client_.lobbies().AddRequestLobbyListStringFilter(key, value, comparison);
}
void SteamSessionManager::AddLobbyListNumericalFilter(const std::string& key, int32_t value,
                                                      storefront::LobbyComparison comparison) {
  client_.lobbies().AddRequestLobbyListNumericalFilter(key, value, comparison);
}
void SteamSessionManager::AddLobbyListResultCountFilter(int32_t n) {
  client_.lobbies().AddRequestLobbyListResultCountFilter(n);
}
void SteamSessionManager::AddLobbyListWorldwideFilter() {
  client_.lobbies().AddRequestLobbyListDistanceFilter(storefront::LobbyDistance::kWorldwide);
}

// Leaves connect_lobby_ and requested_lobby_ alone, so a lobby chosen from outside the game
// outlives leaving the present one.
void SteamSessionManager::ForgetLobby() {
  call_pending_.store(false);
  lobby_data_pending_.store(false);
  current_lobby_.store(0);
  lobby_to_join_.store(0);
  match_count_.store(0);
  session_active_.store(false);
  room_flag_.store(false);
}

bool SteamSessionManager::LeaveLobby(uint64_t lobby) {
  if (!IsLobbyIdValue(lobby)) return false;
  client_.lobbies().LeaveLobby(lobby);
  // The state is cleared at once, as leaving gives no result to wait for.
  ForgetLobby();
  return true;
}

bool SteamSessionManager::RequestLobbyData(uint64_t lobby) {
  lobby_data_pending_.store(false);
  // Pending first: the update may be delivered before the call returns.
  lobby_data_pending_.store(true);
  if (client_.lobbies().RequestLobbyData(lobby)) return true;
  // No update will come for a refused request, so the flag is taken back or a waiting caller would
  // poll on without end.
  lobby_data_pending_.store(false);
  return false;
}

uint64_t SteamSessionManager::GetLobbyByIndex(int32_t i) { return client_.lobbies().GetLobbyByIndex(i); }
bool SteamSessionManager::HasCurrentLobby() const { return IsLobbyIdValue(current_lobby_.load()); }
bool SteamSessionManager::HasLobbyToJoin() const { return IsLobbyIdValue(lobby_to_join_.load()); }
void SteamSessionManager::OpenOverlay() { client_.ActivateGameOverlay(""); }

int32_t SteamSessionManager::LobbyGetMemberCount(uint64_t lobby) {
  return IsLobbyIdValue(lobby) ? client_.lobbies().GetNumLobbyMembers(lobby) : -1;
}
int32_t SteamSessionManager::LobbyGetMemberLimit(uint64_t lobby) {
  return IsLobbyIdValue(lobby) ? client_.lobbies().GetLobbyMemberLimit(lobby) : -1;
}
uint64_t SteamSessionManager::LobbyGetMemberByIndex(uint64_t lobby, int32_t i) {
  // The index is bounded by the member limit, not the present count: with a limit of 9, indexes 0
  // to 8 are asked for and 9 gives 0.
  if (!IsLobbyIdValue(lobby) || i < 0 || i >= client_.lobbies().GetLobbyMemberLimit(lobby)) return 0;
  return client_.lobbies().GetLobbyMemberByIndex(lobby, i);
}
std::string SteamSessionManager::LobbyGetMemberName(uint64_t lobby, int32_t i) {
  const uint64_t member = LobbyGetMemberByIndex(lobby, i);
  // An index with no valid member gives an empty name.
  return IsValidStorefrontId(member) ? client_.friends().GetFriendPersonaName(member) : std::string();
}
std::optional<std::string> SteamSessionManager::LobbyGetMemberPingLocation(uint64_t lobby, uint64_t member) {
  if (!IsLobbyIdValue(lobby)) return std::nullopt;
  return client_.lobbies().GetLobbyMemberData(lobby, member, kMemberPingLocationKey);
}
void SteamSessionManager::LobbySetMemberPingLocation(uint64_t lobby, const std::string& text) {
  if (IsLobbyIdValue(lobby)) client_.lobbies().SetLobbyMemberData(lobby, kMemberPingLocationKey, text);
}
std::string SteamSessionManager::LobbyGetData(uint64_t lobby, const std::string& key) {
  return IsLobbyIdValue(lobby) ? client_.lobbies().GetLobbyData(lobby, key) : std::string();
}
int32_t SteamSessionManager::LobbyGetIntData(uint64_t lobby, const std::string& key) {
  if (!IsLobbyIdValue(lobby)) return -1;
  // Missing or non-numeric text reads as 0, so only -1 tells that the id was no lobby.
  return std::atoi(client_.lobbies().GetLobbyData(lobby, key).c_str());
}
// The owner is the one published in the lobby's data by LobbySetOwnerId. All bits set means no
// lobby or no readable id.
uint64_t SteamSessionManager::LobbyGetOwnerId(uint64_t lobby) {
  if (!IsLobbyIdValue(lobby)) return ~uint64_t{0};
  return ParseOwnerText(client_.lobbies().GetLobbyData(lobby, kRoomOwnerIdKey));
}
bool SteamSessionManager::LobbySetData(uint64_t lobby, const std::string& key, const std::string& text) {
  return IsLobbyIdValue(lobby) && client_.lobbies().SetLobbyData(lobby, key, text);
}
bool SteamSessionManager::LobbySetIntData(uint64_t lobby, const std::string& key, int32_t value) {
  return LobbySetData(lobby, key, std::to_string(value));
}
bool SteamSessionManager::LobbySetOwnerId(uint64_t lobby, uint64_t owner) {
  // Plain decimal has no leading zero or 0x, so ParseOwnerText reads back the same number.
  return LobbySetData(lobby, kRoomOwnerIdKey, std::to_string(owner));
}

void SteamSessionManager::AddListener(int32_t kind, Listener listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  listeners_[kind].push_back(std::move(listener));
}

void SteamSessionManager::EraseListeners(int32_t kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  listeners_.erase(kind);
}

// Copies the whole 4096-byte buffer without the message's length, and bytes past the message are
// not cleared here.
std::vector<uint8_t> SteamSessionManager::LastChatEntry() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return chat_buffer_;
}

void SteamSessionManager::Notify(int32_t kind, const CallbackData& data) {
  std::vector<Listener> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = listeners_.find(kind);
    if (it == listeners_.end()) return;
    // The walk uses a copy, so a listener erased meanwhile is still called this once, and one
    // added waits for the next event.
    targets = it->second;
  }
  // Called without the lock: a listener may add or erase listeners.
  for (const Listener& l : targets) l(data);
}

// The pointer is kept but not owned: a listener must be removed before it is destroyed. One added
// twice is called twice.
void SteamSessionManager::AddConnectionListener(ConnectionEventListener* listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  connection_listeners_.push_back(listener);
}

void SteamSessionManager::RemoveConnectionListener(ConnectionEventListener* listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Removes every entry equal to the pointer, so one call undoes repeated adds.
  std::erase(connection_listeners_, listener);
}

uint64_t SteamSessionManager::GetLocalUserId() {
  // Asks the storefront only while the cache holds the kUnsetId mark, then answers from the cache.
  if (local_user_.load() == kUnsetId) local_user_.store(client_.UserId());
  return local_user_.load();
}

bool SteamSessionManager::IsMemberOfCurrentLobby(uint64_t user) {
  const uint64_t lobby = current_lobby_.load();
  // Having the member data at all is the test; its text is not looked at. With no current lobby,
  // nobody is a member.
  return IsLobbyIdValue(lobby) && client_.lobbies().GetLobbyMemberData(lobby, user, kMemberPingLocationKey).has_value();
}

uint64_t SteamSessionManager::GetPeerRoomId(uint64_t peer) {
  // A peer outside our lobby gives our own user id in place of a room id.
  return IsMemberOfCurrentLobby(peer) ? current_lobby_.load() : GetLocalUserId();
}

namespace {
const uint8_t kHello[kHelloBytes] = {0, 0, 0, 0};
}  // namespace

// True does not mean the peer was reached. That shows later, when its answer on
// kHelloAnswerChannel comes through PollSessionMessages.
bool SteamSessionManager::ConnectPeer(uint64_t peer, uint64_t* room_id_out) {
  if (room_id_out != nullptr) *room_id_out = GetPeerRoomId(peer);
  client_.messages().SendMessageToUser(IdentityOf(peer), kHello, kHelloBytes, storefront::kMessageSendReliable,
                                       kHelloChannel);
  return true;
}

bool SteamSessionManager::ConnectLobbyMembers(uint64_t lobby, uint64_t* room_id_out) {
  // Only the lobby we are in can be greeted, since answers from anyone outside it would be
  // dropped.
  if (lobby != current_lobby_.load()) return false;
  if (room_id_out != nullptr) *room_id_out = lobby;
  const uint64_t me = client_.UserId();
  const int32_t count = LobbyGetMemberCount(lobby);
  for (int32_t i = 0; i < count; ++i) {
    const uint64_t member = LobbyGetMemberByIndex(lobby, i);
    // Skips ourselves and the 0 that stands for an empty or failed index.
    if (member != me && member != 0) {
      client_.messages().SendMessageToUser(IdentityOf(member), kHello, kHelloBytes,
                                           storefront::kMessageSendReliable, kHelloChannel);
    }
  }
  return true;
}

void SteamSessionManager::AnswerConnectionRequest(PeerIdentity identity) {
  std::vector<ConnectionEventListener*> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    targets = connection_listeners_;
  }
  for (ConnectionEventListener* l : targets) l->OnConnectionEventB(identity);
  // The answer goes out on its own channel, which is not answered in turn, so two machines do not
  // greet each other forever.
  client_.messages().SendMessageToUser(IdentityOf(identity.user), kHello, kHelloBytes,
                                       storefront::kMessageSendReliable, kHelloAnswerChannel);
}

void SteamSessionManager::NotifyConnectionEstablished(PeerIdentity identity) {
  std::vector<ConnectionEventListener*> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    targets = connection_listeners_;
  }
  for (ConnectionEventListener* l : targets) l->OnConnectionEventA(identity);
}

int32_t SteamSessionManager::PollSessionMessages() {
  for (int32_t channel : {kHelloChannel, kHelloAnswerChannel}) {
    storefront::NetMessage messages[kHelloMessagesPerPoll];
    // The clamp turns a negative count into no messages and keeps the loop inside the array.
    const int32_t n = std::clamp(client_.messages().ReceiveMessagesOnChannel(channel, messages, kHelloMessagesPerPoll),
                                 0, kHelloMessagesPerPoll);
    for (int32_t i = 0; i < n; ++i) {
      // The payload says nothing; who sent it is all that counts, and only
      // a member of our lobby counts.
      const uint64_t sender = messages[i].sender;
      if (!IsMemberOfCurrentLobby(sender)) {
        ++strangers_dropped_;
        continue;
      }
      PeerIdentity identity;
      identity.user = sender;
      // A hello raises event B, sends the answer and then raises event A. An answer raises event A
      // alone, so both sides end up connected after one exchange.
      if (channel == kHelloChannel) AnswerConnectionRequest(identity);
      NotifyConnectionEstablished(identity);
    }
  }
  return 0;
}

void SteamSessionManager::JoinLobbyById(uint64_t lobby) {
  // Each id is stored before its flag, so a thread that sees the flag set also finds the id. The
  // connect pair waits for the menus, the requested pair for the data.
  connect_lobby_.store(lobby);
  connect_lobby_pending_.store(true);
  requested_lobby_.store(lobby);
  // Set before the request, so an update delivered during the call still finds it pending.
  requested_lobby_pending_.store(true);
  client_.lobbies().RequestLobbyData(lobby);
}

std::string SteamSessionManager::GetConnectLobbyText() const {
  // A 64-bit id has at most 20 digits, so 60 characters always hold it. With no lobby chosen the
  // text is "0".
  char text[60];
  std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(connect_lobby_.load()));
  return text;
}

void SteamSessionManager::OnRequestedLobbyData(uint64_t id) {
  // Updates for other ids are ignored. A match ends only the data wait; connect_lobby_pending_
  // stays set until ClearConnectLobbyPending.
  if (requested_lobby_pending_.load() && id == requested_lobby_.load()) {
    requested_lobby_pending_.store(false);
    requested_lobby_.store(0);
  }
}

}  // namespace online
