/*
 * Plays a storefront inside one process: each user's client gets a HubBackend, and these share one
 * LocalHub::Impl holding users, links, lobbies, friends, statistics and an in-memory database. A
 * call changes the shared state at once under the hub's mutex and queues its events on the clients
 * concerned, which see them at their next RunCallbacks. Packets wait in the receiver's inbox until
 * the hub's clock, moved only by Advance, reaches their delivery time. The random source is
 * seeded, so the same calls in the same order meet the same losses and delays. Locks are taken in
 * the order hub, statistics, client queue.
 */
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "storefront/lobby_filters.h"
#include "storefront/local_records.h"
#include "storefront/peer_backends.h"

namespace storefront {

namespace {

// One packet in a receiver's inbox. deliver_at is hub time in milliseconds, fixed when it is sent;
// until the clock reaches it the packet cannot be read.
struct Packet {
  uint64_t from = 0;
  int32_t channel = 0;
  int64_t deliver_at = 0;
  uint64_t order = 0;  // ties on deliver_at keep sending order
  std::vector<uint8_t> bytes;
};

// A user with a running client. The entry is made by HubBackend::Init and erased by its Shutdown,
// so inboxes, sessions, the persona, filters and the last list are gone with it; friend requests
// and stored statistics live in the hub and survive.
struct Member {
  Client* client = nullptr;
  std::set<uint64_t> sessions;   // users whose packets we take
  // Keeps a waiting packet from raising the same request at each poll; closing the session clears
  // it, so a later packet asks again.
  std::set<uint64_t> requested;  // session requests already raised
  std::vector<Packet> inbox;
  // Networking messages: sessions and an inbox of their own.
  std::set<uint64_t> message_sessions;
  std::set<uint64_t> message_requested;
  std::vector<Packet> message_inbox;
  std::string persona;
  uint64_t lobby = 0;            // the one lobby this user is in (0: none)
  std::set<uint64_t> seen;       // lobbies listed or asked about: their data reads
  std::vector<uint64_t> listed;  // the last lobby list
  LobbyFilterList filters;
};

struct HubChatEntry {
  int32_t id = 0;
  uint64_t sender = 0;
  std::vector<uint8_t> bytes;
};

// A lobby exists as long as it has members: CreateLobby puts the owner in at once and Depart
// erases it with the last one. The owner is a member, and a user is in members exactly when that
// user's Member::lobby is this lobby's id.
struct HubLobby {
  LobbyType type = LobbyType::kPublic;
  int32_t limit = 0;
  bool joinable = true;
  uint64_t owner = 0;
  std::vector<uint64_t> members;  // in the order they came in
  std::map<std::string, std::string> data;
  std::map<uint64_t, std::map<std::string, std::string>> member_data;
  std::set<uint64_t> invited;
  std::vector<HubChatEntry> chat;  // the latest kHubChatKept entries
  int32_t next_chat = 1;
};

// Chat entries a lobby keeps for GetLobbyChatEntry; older ones are gone.
constexpr size_t kHubChatKept = 256;

// Universe 1, type 8 (chat), the lobby instance flag: the store's lobby ids.
constexpr uint64_t kHubLobbyIdBase = 0x0184000000000000ull;

bool LobbyKeyFits(const std::string& key) { return !key.empty() && key.size() <= kMaxLobbyKeyBytes; }

// Statistic and achievement names, and how many of each a user keeps: the
// service's own limits.
constexpr size_t kMaxStatNameBytes = 128;
constexpr size_t kMaxStatsKept = 1000;

struct HubStat {
  bool is_float = false;
  int32_t ival = 0;
  float fval = 0.0f;
};

// What the hub keeps of one user's statistics and achievements, across
// that user's sessions. Each store moves the version on; a store made on
// an older version is refused whole.
struct KeptStats {
  uint64_t version = 0;
  std::map<std::string, HubStat> stats;
  std::map<std::string, int64_t> achieved;  // name: unlock time (hub seconds)
};

}  // namespace

// The state shared by the backends and the LocalHub that made it. Its methods take no lock: they
// expect the caller to hold mutex, and since that mutex is not recursive, taking it again inside
// them would deadlock.
class LocalHub::Impl {
 public:
  explicit Impl(uint64_t seed) : random_(static_cast<std::mt19937_64::result_type>(seed)) {
    // Every hub user's boards and files in one database that lives as long
    // as the hub; without it those calls fail plainly.
    if (sqlite3_open(":memory:", &records_db) != SQLITE_OK ||
        sqlite3_exec(records_db, LocalRecords::Schema(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      // A failed sqlite3_open can still leave a handle that must be closed. records_db is then
      // null, which the destructor may pass on, since closing null does nothing.
      sqlite3_close(records_db);
      records_db = nullptr;
    }
  }
  ~Impl() { sqlite3_close(records_db); }

  std::mutex mutex;
  int64_t now = 0;
  std::mt19937_64 random_;
  uint64_t next_order = 1;
  std::map<uint64_t, Member> members;
  std::map<std::pair<uint64_t, uint64_t>, LinkConditions> links;
  // The latest delivery time given to a reliable packet from one user to another, across channels
  // and shared by P2P packets and messages.
  std::map<std::pair<uint64_t, uint64_t>, int64_t> last_reliable;
  Counters counters;
  std::map<uint64_t, HubLobby> lobbies;  // by id: creation order
  uint64_t next_lobby = 1;
  sqlite3* records_db = nullptr;
  std::set<std::pair<uint64_t, uint64_t>> friend_asks;  // (who asked, for whom)
  std::map<uint64_t, KeptStats> kept_stats;

  // Those who asked for the user and whom the user asked for, by id.
  std::vector<uint64_t> FriendsOf(uint64_t user) const {
    std::vector<uint64_t> out;
    // The pairs are sorted by asker, so {user, 0} starts the user's run and the loop ends where
    // the next asker begins. An asked user counts only if the reverse pair exists: with (1, 2),
    // (1, 3) and (2, 1), user 1 has the single friend 2.
    for (auto it = friend_asks.lower_bound({user, 0}); it != friend_asks.end() && it->first == user; ++it) {
      if (friend_asks.count({it->second, user})) out.push_back(it->second);
    }
    return out;
  }
  size_t AsksOf(uint64_t user) const {
    size_t n = 0;
    for (auto it = friend_asks.lower_bound({user, 0}); it != friend_asks.end() && it->first == user; ++it) ++n;
    return n;
  }

  void Tell(uint64_t user, const CallbackData& data) {
    auto it = members.find(user);
    if (it != members.end() && it->second.client) it->second.client->Queue(data);
  }
  void TellMembers(const HubLobby& lobby, const CallbackData& data) {
    for (uint64_t m : lobby.members) Tell(m, data);
  }
  // member is the lobby's own id when the lobby's data or owner changed, and a user's id when that
  // member's data did.
  void TellDataChanged(uint64_t id, const HubLobby& lobby, uint64_t member) {
    CallbackData d;
    d.id = kLobbyDataUpdate;
    d.lobby_id = id;
    d.member_id = member;
    TellMembers(lobby, d);
  }

  // Takes the user out of its lobby; the rest are told, the oldest member
  // left takes over an owner's lobby, and an empty lobby is gone.
  void Depart(uint64_t user, int32_t change) {
    auto m = members.find(user);
    if (m == members.end() || m->second.lobby == 0) return;
    const uint64_t id = m->second.lobby;
    m->second.lobby = 0;
    auto it = lobbies.find(id);
    if (it == lobbies.end()) return;
    HubLobby& lobby = it->second;
    // The user is taken out before the rest are told, so the one leaving does not hear of it
    // through the lobby.
    lobby.members.erase(std::remove(lobby.members.begin(), lobby.members.end(), user), lobby.members.end());
    lobby.member_data.erase(user);
    if (lobby.members.empty()) {
      lobbies.erase(it);
      return;
    }
    CallbackData d;
    d.id = kLobbyChatUpdate;
    d.lobby_id = id;
    d.user_id = user;
    d.member_id = user;
    d.value = change;
    TellMembers(lobby, d);
    if (lobby.owner == user) {
      // members is in joining order: when owner 1 leaves [1, 4, 2], the lobby passes to 4.
      // Reordering that vector elsewhere would change who inherits.
      lobby.owner = lobby.members.front();
      TellDataChanged(id, lobby, id);
    }
  }

  HubLobby* MemberLobby(uint64_t user, uint64_t id) {
    auto it = lobbies.find(id);
    if (it == lobbies.end()) return nullptr;
    const std::vector<uint64_t>& in = it->second.members;
    return std::find(in.begin(), in.end(), user) == in.end() ? nullptr : &it->second;
  }
  // A lobby whose data the user may read: one it is in, was shown or asked about.
  HubLobby* KnownLobby(uint64_t user, uint64_t id) {
    auto it = lobbies.find(id);
    auto m = members.find(user);
    if (it == lobbies.end() || m == members.end()) return nullptr;
    if (m->second.lobby == id || m->second.seen.count(id)) return &it->second;
    return nullptr;
  }

  uint32_t Roll(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(random_() % n); }
  // Rolls 0 to 99, so 100 percent always hits; 0 percent returns before rolling and leaves the
  // random sequence where it was.
  bool Chance(int32_t percent) { return percent > 0 && static_cast<int32_t>(Roll(100)) < percent; }

  // Index of the next readable packet of `channel` in the member's inbox.
  int Next(const Member& m, int32_t channel) const { return Next(m.inbox, m.sessions, channel); }
  // Picks by (deliver_at, order) and not by place in the vector, because delays may let a later
  // packet arrive first. Of packets at (120, 7) and (110, 8) the second is read first; at equal
  // times the lower order wins. One whose sender has no session is passed over but stays in the
  // inbox. -1 means nothing is readable.
  int Next(const std::vector<Packet>& inbox, const std::set<uint64_t>& sessions, int32_t channel) const {
    int best = -1;
    for (size_t i = 0; i < inbox.size(); ++i) {
      const Packet& p = inbox[i];
      if (p.channel != channel || p.deliver_at > now || !sessions.count(p.from)) continue;
      if (best < 0 || std::make_pair(p.deliver_at, p.order) <
                          std::make_pair(inbox[best].deliver_at, inbox[best].order)) {
        best = static_cast<int>(i);
      }
    }
    return best;
  }

  // Walks the inbox for packets that have arrived from a user without a session, and raises one
  // request for each such sender. Nothing runs this by itself: ReceiveMessagesOnChannel does, so a
  // client that does not poll is not asked.
  void RaiseMessageRequests(Member& m) {
    for (const Packet& p : m.message_inbox) {
      if (p.deliver_at > now || m.message_sessions.count(p.from) || m.message_requested.count(p.from)) continue;
      m.message_requested.insert(p.from);
      if (m.client) {
        CallbackData data;
        data.id = kMessagesSessionRequest;
        data.user_id = p.from;
        m.client->Queue(data);
      }
    }
  }

  // Raises a session request for packets that arrived from a user we have
  // not accepted yet; they wait until we do.
  void RaiseRequests(uint64_t user, Member& m) {
    // Driven by IsP2PPacketAvailable: ReadP2PPacket alone raises no request, so a game that only
    // reads would not learn of a new sender.
    for (const Packet& p : m.inbox) {
      if (p.deliver_at > now || m.sessions.count(p.from) || m.requested.count(p.from)) continue;
      m.requested.insert(p.from);
      if (m.client) {
        CallbackData data;
        data.id = kP2PSessionRequest;
        data.user_id = p.from;
        m.client->Queue(data);
      }
    }
  }
};

// One user's view of the hub. It joins the hub in Init and leaves it in Shutdown. Calls that need
// the user's Member look it up again each time and refuse when it is missing, because the entry
// goes away with Shutdown.
class HubBackend : public PeerOnlyBackend {
 public:
  HubBackend(std::shared_ptr<LocalHub::Impl> hub, uint64_t user) : hub_(std::move(hub)), user_(user) {}
  ~HubBackend() override { Shutdown(); }

  bool Init(const Config& config, Client& client) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    // Makes the entry when the user is new. If another client already holds it, registered_ stays
    // false, so this backend's Shutdown leaves the running one's entry alone.
    Member& m = hub_->members[user_];
    if (m.client) return false;  // one client per user
    m.client = &client;
    // Uses the low 32 bits of the id: 0x100000007 becomes "Player 7".
    m.persona = "Player " + std::to_string(user_ & 0xFFFFFFFFu);
    registered_ = true;
    records_.Attach(hub_->records_db, &client, user_);
    std::lock_guard<std::mutex> stats_lock(stats_mutex_);
    config_ = config;
    LoadStats();
    return true;
  }
  void Shutdown() override {
    if (!registered_) return;
    std::lock_guard<std::mutex> lock(hub_->mutex);
    // Depart comes before the erase, since it finds the lobby through the member entry; the other
    // way round the user would stay in the lobby's member list.
    hub_->Depart(user_, kMemberDisconnected);
    hub_->members.erase(user_);
    records_.Attach(nullptr, nullptr, 0);
    registered_ = false;
  }

  // Statistics and achievements: a working copy, taken from what the hub
  // keeps at start and at each request, stored back by StoreStats.
  std::string UiLanguage() const override { return config_.default_language; }
  bool IsPersistent() const override { return false; }
  // Replaces the working copy with what the hub keeps: values set but not stored are lost. The
  // copy is loaded by the time this returns; the event only tells the game so.
  bool RequestCurrentStats() override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    Member* me = Me();
    if (me == nullptr || config_.fail_stats) return false;
    {
      std::lock_guard<std::mutex> stats_lock(stats_mutex_);
      LoadStats();
    }
    CallbackData d;
    d.id = kUserStatsReceived;
    d.game_id = config_.app_id;
    d.user_id = user_;
    me->client->Queue(d);
    return true;
  }
  bool SetAchievement(const std::string& name) override {
    if (!StatNameFits(name)) return false;
    std::lock_guard<std::mutex> lock(stats_mutex_);
    Achievement* a = FindAchievement(name);
    if (a == nullptr) {
      if (achievements_.size() >= kMaxStatsKept) return false;
      achievements_.push_back(Achievement{name, false, false});
      a = &achievements_.back();
    }
    // An achievement already unlocked is not marked dirty, so the next StoreStats does not
    // announce it again.
    if (!a->achieved) a->achieved = a->dirty = true;
    return true;
  }
  bool GetAchievement(const std::string& name, bool* achieved) const override {
    std::lock_guard<std::mutex> lock(stats_mutex_);
    const Achievement* a = const_cast<HubBackend*>(this)->FindAchievement(name);
    if (achieved != nullptr) *achieved = a != nullptr && a->achieved;
    // An unknown name is no error: it reads as not achieved, and the call still returns true. Only
    // an empty name returns false.
    return !name.empty();
  }
  uint32_t AchievementCount() const override {
    std::lock_guard<std::mutex> lock(stats_mutex_);
    return static_cast<uint32_t>(achievements_.size());
  }
  std::string AchievementName(uint32_t index) const override {
    std::lock_guard<std::mutex> lock(stats_mutex_);
    return index < achievements_.size() ? achievements_[index].name : std::string();
  }
  bool GetStat(const std::string& name, int32_t* value) const override {
    std::lock_guard<std::mutex> lock(stats_mutex_);
    auto it = stats_.find(name);
    // A statistic has one type at a time: reading a float as an integer fails and leaves *value
    // alone, without conversion.
    if (it == stats_.end() || it->second.value.is_float || value == nullptr) return false;
    *value = it->second.value.ival;
    return true;
  }
  bool GetStat(const std::string& name, float* value) const override {
    std::lock_guard<std::mutex> lock(stats_mutex_);
    auto it = stats_.find(name);
    if (it == stats_.end() || !it->second.value.is_float || value == nullptr) return false;
    *value = it->second.value.fval;
    return true;
  }
  bool SetStat(const std::string& name, int32_t value) override { return PutStat(name, HubStat{false, value, 0.0f}); }
  bool SetStat(const std::string& name, float value) override {
    return std::isfinite(value) && PutStat(name, HubStat{true, 0, value});
  }

  // Keeps every change at once, or, when another session of this user stored
  // since this copy was taken, keeps nothing: the store answers "invalid
  // parameter" and the copy becomes what the hub has (the service's stale-
  // write answer).
  bool StoreStats() override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    Member* me = Me();
    if (me == nullptr) return false;
    std::lock_guard<std::mutex> stats_lock(stats_mutex_);
    KeptStats& kept = hub_->kept_stats[user_];
    CallbackData stored;
    stored.id = kUserStatsStored;
    stored.game_id = config_.app_id;
    stored.user_id = user_;
    // Say the copy was taken at version 3 and StoreStatElsewhere has moved the hub to 4: LoadStats
    // drops the local changes and takes version 4, and the game must set its values again before
    // storing them. The return value is still true, as the refusal travels in the event.
    if (version_ != kept.version) {
      LoadStats();
      stored.result = kResultInvalidParam;
      me->client->Queue(stored);
      return true;
    }
    std::vector<std::string> unlocked;
    // Changes are merged into a copy and moved in at the end, so a store over the limit leaves the
    // hub as it was. Only dirty entries are written.
    KeptStats next = kept;
    for (const auto& [name, s] : stats_) {
      if (s.dirty) next.stats[name] = s.value;
    }
    for (const Achievement& a : achievements_) {
      // emplace leaves an existing unlock time alone and reports that nothing was added, so an
      // achievement the hub already has is neither redated nor announced. At hub time 12500 ms a
      // new one gets 12.
      if (a.dirty && next.achieved.emplace(a.name, hub_->now / 1000).second) unlocked.push_back(a.name);
    }
    if (next.stats.size() > kMaxStatsKept || next.achieved.size() > kMaxStatsKept) {
      stored.result = kResultLimitExceeded;  // nothing of it kept
      me->client->Queue(stored);
      return true;
    }
    ++next.version;
    kept = std::move(next);
    // Clears the dirty marks and takes the new version, without which this session's next store
    // would be refused as stale. The stored event is queued before those for the unlocked
    // achievements.
    LoadStats();
    me->client->Queue(stored);
    for (const std::string& name : unlocked) {
      CallbackData ach;
      ach.id = kUserAchievementStored;
      ach.game_id = config_.app_id;
      ach.user_id = user_;
      ach.name = name;
      me->client->Queue(ach);
    }
    return true;
  }
  uint64_t UserId() const override { return user_; }
  uint32_t ServerRealTime() const override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return static_cast<uint32_t>(hub_->now / 1000);
  }

  bool SendP2PPacket(uint64_t user, const void* data, uint32_t size, P2PSend type, int32_t channel) override {
    const bool reliable = type == P2PSend::kReliable || type == P2PSend::kReliableWithBuffering;
    if (channel < 0 || size > (reliable ? kMaxReliablePacketBytes : kMaxUnreliablePacketBytes)) return false;
    return Enqueue(user, data, size, reliable, channel, false);
  }

  // Networking messages travel the same links, in an inbox of their own.
  int32_t SendMessageToUser(const NetIdentity& to, const void* data, uint32_t size, int32_t flags,
                            int32_t channel) override {
    const bool reliable = (flags & kMessageSendReliable) != 0;
    if (to.type != 16 || to.size != 8 || channel < 0 || channel >= kMessageChannels || (!data && size > 0) ||
        size > (reliable ? kMaxReliablePacketBytes : kMaxUnreliablePacketBytes)) {
      return kResultInvalidParam;
    }
    // A false from Enqueue is about the users, not the packet, as the arguments have been checked
    // above; a lost message still gives kResultOk.
    return Enqueue(to.id, data, size, reliable, channel, true) ? kResultOk : kResultNoConnection;
  }

  int32_t ReceiveMessagesOnChannel(int32_t channel, NetMessage* messages, int32_t max) override {
    if (!messages || max <= 0) return 0;
    std::lock_guard<std::mutex> lock(hub_->mutex);
    auto me = hub_->members.find(user_);
    if (me == hub_->members.end()) return 0;
    Member& m = me->second;
    hub_->RaiseMessageRequests(m);
    int32_t count = 0;
    while (count < max) {
      const int i = hub_->Next(m.message_inbox, m.message_sessions, channel);
      if (i < 0) break;
      Packet packet = std::move(m.message_inbox[static_cast<size_t>(i)]);
      m.message_inbox.erase(m.message_inbox.begin() + i);
      messages[count].sender = packet.from;
      messages[count].channel = channel;
      messages[count].data = std::move(packet.bytes);
      ++hub_->counters.delivered;
      ++count;
    }
    return count;
  }

  bool AcceptSessionWithUser(const NetIdentity& user) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    auto me = hub_->members.find(user_);
    if (me == hub_->members.end() || user.type != 16 || user.size != 8) return false;
    // Packets that have already arrived become readable at once, as Next looks at the sessions
    // when reading, not when sending.
    me->second.message_sessions.insert(user.id);
    return true;
  }

  bool CloseSessionWithUser(const NetIdentity& user) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    auto me = hub_->members.find(user_);
    if (me == hub_->members.end() || user.type != 16 || user.size != 8) return false;
    Member& m = me->second;
    m.message_sessions.erase(user.id);
    m.message_requested.erase(user.id);
    // Takes out what is still on its way as well as what has arrived. With the request mark
    // cleared above, the sender's next message asks for a session again.
    m.message_inbox.erase(std::remove_if(m.message_inbox.begin(), m.message_inbox.end(),
                                         [&](const Packet& p) { return p.from == user.id; }),
                          m.message_inbox.end());
    return true;
  }

  // Puts one packet into the receiver's inbox with its delivery time already decided from the
  // link's conditions. It fails only if either user is absent or the two are the same; a lost
  // packet still counts as sent and returns true.
  bool Enqueue(uint64_t user, const void* data, uint32_t size, bool reliable, int32_t channel, bool message) {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    auto me = hub_->members.find(user_);
    auto to = hub_->members.find(user);
    if (me == hub_->members.end() || to == hub_->members.end() || user == user_) return false;
    (message ? me->second.message_sessions : me->second.sessions).insert(user);
    std::vector<Packet>& inbox = message ? to->second.message_inbox : to->second.inbox;
    ++hub_->counters.sent;
    const LinkConditions link = hub_->links[{user_, user}];
    Packet packet;
    packet.from = user_;
    packet.channel = channel;
    packet.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    const int64_t now = hub_->now;
    if (reliable) {
      int64_t& last = hub_->last_reliable[{user_, user}];
      // Reliable packets skip loss and jitter but must not overtake each other, even if the link
      // gets faster. With 50 ms of delay at time 100 the first is due at 150; if the delay then
      // drops to 10, one sent at 110 would be due at 120 and is held to 150, where order keeps it
      // second.
      packet.deliver_at = std::max(now + link.delay_ms, last);
      last = packet.deliver_at;
      packet.order = hub_->next_order++;
      inbox.push_back(std::move(packet));
      return true;
    }
    if (hub_->Chance(link.loss_percent)) {
      ++hub_->counters.lost;
      return true;  // the sender cannot tell
    }
    // The + 1 makes the jitter inclusive: 40 ms of delay and 10 of jitter give 40 to 50.
    packet.deliver_at = now + link.delay_ms + hub_->Roll(static_cast<uint32_t>(link.jitter_ms) + 1);
    if (hub_->Chance(link.reorder_percent)) {
      ++hub_->counters.reordered;
      // A held-back packet gets at least 1 ms more: with the same link the extra is 1 to 100 ms,
      // so packets sent after it may pass it.
      packet.deliver_at += 1 + hub_->Roll(static_cast<uint32_t>(link.delay_ms + link.jitter_ms) + 50);
    }
    packet.order = hub_->next_order++;
    if (hub_->Chance(link.duplicate_percent)) {
      ++hub_->counters.duplicated;
      // Copied after the delays are settled, so on that link the copy is due 0 to 30 ms after the
      // original. Its higher order keeps it second on a tie, although it goes into the inbox
      // first.
      Packet copy = packet;
      copy.deliver_at += hub_->Roll(static_cast<uint32_t>(link.jitter_ms + link.delay_ms / 2) + 1);
      copy.order = hub_->next_order++;
      inbox.push_back(std::move(copy));
    }
    inbox.push_back(std::move(packet));
    return true;
  }

  bool IsP2PPacketAvailable(uint32_t* size, int32_t channel) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    auto me = hub_->members.find(user_);
    if (me == hub_->members.end()) return false;
    hub_->RaiseRequests(user_, me->second);
    const int i = hub_->Next(me->second, channel);
    if (i < 0) return false;
    *size = static_cast<uint32_t>(me->second.inbox[static_cast<size_t>(i)].bytes.size());
    return true;
  }

  bool ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, uint64_t* sender, int32_t channel) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    auto me = hub_->members.find(user_);
    if (me == hub_->members.end()) return false;
    const int i = hub_->Next(me->second, channel);
    if (i < 0) return false;
    std::vector<Packet>& inbox = me->second.inbox;
    Packet packet = std::move(inbox[static_cast<size_t>(i)]);
    inbox.erase(inbox.begin() + i);
    *size = static_cast<uint32_t>(packet.bytes.size());
    // The packet is already out of the inbox, so one that does not fit is gone: 300 bytes read
    // into 200 return false with *size at 300. Asking IsP2PPacketAvailable first gives the size
    // needed.
    if (packet.bytes.size() > capacity) {
      ++hub_->counters.oversize_dropped;
      return false;
    }
    // memcpy must not get a null pointer even for 0 bytes, and the client passes null buffers on
    // with a capacity of 0.
    if (!packet.bytes.empty()) std::memcpy(buffer, packet.bytes.data(), packet.bytes.size());
    *sender = packet.from;
    ++hub_->counters.delivered;
    return true;
  }

  bool AcceptP2PSessionWithUser(uint64_t user) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    auto me = hub_->members.find(user_);
    if (me == hub_->members.end()) return false;
    me->second.sessions.insert(user);
    return true;
  }

  bool CloseP2PSessionWithUser(uint64_t user) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    auto me = hub_->members.find(user_);
    if (me == hub_->members.end()) return false;
    Member& m = me->second;
    m.sessions.erase(user);
    m.requested.erase(user);
    m.inbox.erase(std::remove_if(m.inbox.begin(), m.inbox.end(), [&](const Packet& p) { return p.from == user; }),
                  m.inbox.end());
    return true;
  }

 // Lobbies.
  CallHandle CreateLobby(LobbyType type, int32_t max_members) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    Member* me = Me();
    if (me == nullptr) return 0;
    const CallHandle call = me->client->NewCall();
    CallbackData created;
    if (max_members < 1 || max_members > kMaxLobbyMembers) {
      created.result = kResultInvalidParam;
      me->client->QueueCallResult(call, kLobbyCreated, created);
      return call;
    }
    // Done only after the limit is checked, so a refused creation leaves the user in the current
    // lobby. A user is in one lobby at a time.
    hub_->Depart(user_, kMemberLeft);
    // The first lobby gets 0x0184000000000001. Numbers are not reused, so an old id does not come
    // to name a new lobby.
    const uint64_t id = kHubLobbyIdBase | hub_->next_lobby++;
    HubLobby& lobby = hub_->lobbies[id];
    lobby.type = type;
    lobby.limit = max_members;
    lobby.owner = user_;
    lobby.members.push_back(user_);
    me->lobby = id;
    created.lobby_id = id;
    me->client->QueueCallResult(call, kLobbyCreated, created);
    CallbackData entered;
    entered.id = kLobbyEnter;
    entered.lobby_id = id;
    entered.value = kEnterSuccess;
    me->client->Queue(entered);
    return call;
  }

  CallHandle JoinLobby(uint64_t id) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    Member* me = Me();
    if (me == nullptr) return 0;
    const CallHandle call = me->client->NewCall();
    CallbackData entered;
    entered.id = kLobbyEnter;
    entered.lobby_id = id;
    entered.value = Admit(id);
    // Joining the lobby one is already in changes nothing and is answered with success. Otherwise
    // the old lobby is left first; it cannot be the target, so the target survives the Depart.
    if (entered.value == kEnterSuccess && me->lobby != id) {
      hub_->Depart(user_, kMemberLeft);
      HubLobby& lobby = hub_->lobbies[id];
      CallbackData joined;
      joined.id = kLobbyChatUpdate;
      joined.lobby_id = id;
      joined.user_id = user_;
      joined.member_id = user_;
      joined.value = kMemberEntered;
      // Told before the newcomer is added, so only those already inside get this event; the
      // newcomer gets the enter event instead.
      hub_->TellMembers(lobby, joined);
      lobby.members.push_back(user_);
      me->lobby = id;
    }
    me->client->QueueCallResult(call, kLobbyEnter, entered);
    me->client->Queue(entered);
    return call;
  }

  void LeaveLobby(uint64_t id) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    Member* me = Me();
    if (me != nullptr && me->lobby == id) hub_->Depart(user_, kMemberLeft);
  }

  bool InviteUserToLobby(uint64_t id, uint64_t invitee) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    HubLobby* lobby = hub_->MemberLobby(user_, id);
    if (lobby == nullptr || invitee == user_ || !hub_->members.count(invitee)) return false;
    // The invitation is what Admit looks for in private and friends-only lobbies. Any member may
    // invite, not just the owner, and the invitee must be on the hub.
    lobby->invited.insert(invitee);
    CallbackData d;
    d.id = kLobbyInvite;
    d.lobby_id = id;
    d.user_id = user_;
    hub_->Tell(invitee, d);
    return true;
  }

  void AddRequestLobbyListStringFilter(const std::string& key, const std::string& value,
                                       LobbyComparison comparison) override {
    AddFilter({LobbyFilter::Kind::kString, key, value, 0, comparison});
  }
  void AddRequestLobbyListNumericalFilter(const std::string& key, int32_t value, LobbyComparison comparison) override {
    AddFilter({LobbyFilter::Kind::kNumerical, key, {}, value, comparison});
  }
  void AddRequestLobbyListNearValueFilter(const std::string& key, int32_t value) override {
    AddFilter({LobbyFilter::Kind::kNearValue, key, {}, value, LobbyComparison::kEqual});
  }
  void AddRequestLobbyListFilterSlotsAvailable(int32_t slots) override {
    AddFilter({LobbyFilter::Kind::kSlotsAvailable, {}, {}, slots, LobbyComparison::kEqual});
  }
  void AddRequestLobbyListDistanceFilter(LobbyDistance distance) override {
    AddFilter({LobbyFilter::Kind::kDistance, {}, {}, static_cast<int32_t>(distance), LobbyComparison::kEqual});
  }
  void AddRequestLobbyListResultCountFilter(int32_t max_results) override {
    AddFilter({LobbyFilter::Kind::kResultCount, {}, {}, max_results, LobbyComparison::kEqual});
  }

  CallHandle RequestLobbyList() override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    Member* me = Me();
    if (me == nullptr) return 0;
    std::vector<LobbyListing> open;
    // The ids rise with creation, so the map hands the lobbies over oldest first, which is the
    // order ChooseLobbies keeps when no near-value filter sorts them.
    for (const auto& [id, lobby] : hub_->lobbies) {
      // Invisible lobbies are listed too (they are hidden only from friends).
      if (lobby.type == LobbyType::kPrivate || lobby.type == LobbyType::kFriendsOnly || !lobby.joinable) continue;
      open.push_back(LobbyListing{id, static_cast<int32_t>(lobby.members.size()), lobby.limit, &lobby.data});
    }
    // Take empties the filter list, so filters hold for one request. The ids are stored for
    // GetLobbyByIndex and added to seen, which later lets GetLobbyData read lobbies the user has
    // not joined; the new list replaces the old one, while seen only grows.
    me->listed = ChooseLobbies(open, me->filters.Take());
    me->seen.insert(me->listed.begin(), me->listed.end());
    const CallHandle call = me->client->NewCall();
    CallbackData d;
    d.value = static_cast<int32_t>(me->listed.size());
    me->client->QueueCallResult(call, kLobbyMatchList, d);
    return call;
  }

  uint64_t GetLobbyByIndex(int32_t index) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    Member* me = Me();
    if (me == nullptr || index < 0 || static_cast<size_t>(index) >= me->listed.size()) return 0;
    return me->listed[static_cast<size_t>(index)];
  }

  bool RequestLobbyData(uint64_t id) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    Member* me = Me();
    if (me == nullptr || !IsLobbyIdValue(id)) return false;
    CallbackData d;
    d.id = kLobbyDataUpdate;
    d.lobby_id = id;
    d.member_id = id;
    auto it = hub_->lobbies.find(id);
    // A private or friends-only lobby's data is its members' business.
    const bool readable = it != hub_->lobbies.end() &&
                          (it->second.type == LobbyType::kPublic || it->second.type == LobbyType::kInvisible ||
                           hub_->MemberLobby(user_, id) != nullptr);
    if (readable) {
      me->seen.insert(id);
    } else {
      d.result = kResultFail;
    }
    me->client->Queue(d);
    // True means only that an answer is coming: a missing or unreadable lobby is reported in the
    // event's result.
    return true;
  }

  std::string GetLobbyData(uint64_t id, const std::string& key) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    HubLobby* lobby = hub_->KnownLobby(user_, id);
    if (lobby == nullptr) return {};
    auto it = lobby->data.find(key);
    return it == lobby->data.end() ? std::string() : it->second;
  }

  bool SetLobbyData(uint64_t id, const std::string& key, const std::string& value) override {
    if (!LobbyKeyFits(key) || value.size() > kMaxLobbyValueBytes) return false;
    std::lock_guard<std::mutex> lock(hub_->mutex);
    HubLobby* lobby = hub_->MemberLobby(user_, id);
    if (lobby == nullptr || lobby->owner != user_) return false;
    lobby->data[key] = value;
    hub_->TellDataChanged(id, *lobby, id);
    return true;
  }

  std::optional<std::string> GetLobbyMemberData(uint64_t id, uint64_t member, const std::string& key) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    HubLobby* lobby = hub_->MemberLobby(user_, id);
    if (lobby == nullptr || std::find(lobby->members.begin(), lobby->members.end(), member) == lobby->members.end()) {
      // No value means one of the two users is not in the lobby; a member who has not set the key
      // gives an empty string instead.
      return std::nullopt;
    }
    const auto& data = lobby->member_data[member];
    auto it = data.find(key);
    return it == data.end() ? std::string() : it->second;
  }

  void SetLobbyMemberData(uint64_t id, const std::string& key, const std::string& value) override {
    if (!LobbyKeyFits(key) || value.size() > kMaxLobbyValueBytes) return;
    std::lock_guard<std::mutex> lock(hub_->mutex);
    HubLobby* lobby = hub_->MemberLobby(user_, id);
    if (lobby == nullptr) return;
    // A member can write only their own entry; Depart erases it when they leave.
    lobby->member_data[user_][key] = value;
    hub_->TellDataChanged(id, *lobby, user_);
  }

  int32_t GetNumLobbyMembers(uint64_t id) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    HubLobby* lobby = hub_->KnownLobby(user_, id);
    return lobby == nullptr ? 0 : static_cast<int32_t>(lobby->members.size());
  }

  uint64_t GetLobbyMemberByIndex(uint64_t id, int32_t index) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    HubLobby* lobby = hub_->MemberLobby(user_, id);
    if (lobby == nullptr || index < 0 || static_cast<size_t>(index) >= lobby->members.size()) return 0;
    return lobby->members[static_cast<size_t>(index)];
  }

  int32_t GetLobbyMemberLimit(uint64_t id) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    HubLobby* lobby = hub_->KnownLobby(user_, id);
    return lobby == nullptr ? 0 : lobby->limit;
  }

  uint64_t GetLobbyOwner(uint64_t id) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    HubLobby* lobby = hub_->MemberLobby(user_, id);
    return lobby == nullptr ? 0 : lobby->owner;
  }

  bool KickLobbyMember(uint64_t id, uint64_t member) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    HubLobby* lobby = hub_->MemberLobby(user_, id);
    if (lobby == nullptr || lobby->owner != user_ || member == user_ ||
        std::find(lobby->members.begin(), lobby->members.end(), member) == lobby->members.end()) {
      return false;
    }
    hub_->Depart(member, kMemberKicked);
    // The departure tells those who stay; the member who had to go is told
    // too.
    CallbackData d;
    d.id = kLobbyChatUpdate;
    d.lobby_id = id;
    d.user_id = member;
    // Here member_id names the owner who did it, while the event from Depart carries the departed
    // user in both fields.
    d.member_id = user_;
    d.value = kMemberKicked;
    hub_->Tell(member, d);
    return true;
  }

  bool SetLobbyJoinable(uint64_t id, bool joinable) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    HubLobby* lobby = hub_->MemberLobby(user_, id);
    if (lobby == nullptr || lobby->owner != user_) return false;
    // Shuts out invited users too and takes the lobby out of lists; members already inside stay.
    lobby->joinable = joinable;
    return true;
  }

  // Lobby chat.
  bool SendLobbyChatMsg(uint64_t id, const void* data, int32_t size) override {
    if (data == nullptr || size <= 0 || static_cast<size_t>(size) > kMaxLobbyChatBytes) return false;
    std::lock_guard<std::mutex> lock(hub_->mutex);
    HubLobby* lobby = hub_->MemberLobby(user_, id);
    if (lobby == nullptr) return false;
    HubChatEntry entry;
    entry.id = lobby->next_chat++;
    entry.sender = user_;
    entry.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    CallbackData d;
    d.id = kLobbyChatMsg;
    d.lobby_id = id;
    d.user_id = user_;
    d.value = 1;
    d.entry = entry.id;
    d.bytes = entry.bytes;
    lobby->chat.push_back(std::move(entry));
    // Ids go on counting as old entries drop: after 300 messages, 45 to 300 are left and a request
    // for 44 gives 0.
    if (lobby->chat.size() > kHubChatKept) lobby->chat.erase(lobby->chat.begin());
    hub_->TellMembers(*lobby, d);
    return true;
  }

  int32_t GetLobbyChatEntry(uint64_t id, int32_t chat_id, uint64_t* user, void* data, int32_t capacity,
                            int32_t* entry_type) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    HubLobby* lobby = hub_->MemberLobby(user_, id);
    if (lobby == nullptr) return 0;
    for (const HubChatEntry& entry : lobby->chat) {
      if (entry.id != chat_id) continue;
      // A buffer that is too small also gives 0, but the entry stays and can be asked for again
      // with more room.
      if (data == nullptr || capacity < 0 || entry.bytes.size() > static_cast<size_t>(capacity)) return 0;
      std::memcpy(data, entry.bytes.data(), entry.bytes.size());
      if (user != nullptr) *user = entry.sender;
      if (entry_type != nullptr) *entry_type = 1;
      return static_cast<int32_t>(entry.bytes.size());
    }
    return 0;
  }

  // Personas: every hub user is known to every other.
  bool BLoggedOn() override { return true; }
  // GetFriendPersonaName takes the hub's mutex, so it must not be held here.
  std::string GetPersonaName() override { return GetFriendPersonaName(user_); }
  bool SetPersonaName(const std::string& name) override {
    // The name is checked after cutting, so one that is cut to nothing is refused and the old
    // persona stays.
    std::string cut = CutPersonaName(name);
    if (cut.empty()) return false;
    std::lock_guard<std::mutex> lock(hub_->mutex);
    Member* me = Me();
    if (me == nullptr) return false;
    me->persona = std::move(cut);
    return true;
  }
  std::string GetFriendPersonaName(uint64_t user) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    auto it = hub_->members.find(user);
    return it == hub_->members.end() ? std::string() : it->second.persona;
  }
  bool RequestUserInformation(uint64_t user, bool name_only) override { return false; }
  // One side of a friendship: true means the request is in place, not that the two are friends,
  // and asking twice changes nothing. The other user need not be on the hub.
  bool AddFriend(uint64_t user) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    if (Me() == nullptr || user == 0 || user == user_) return false;
    if (hub_->friend_asks.count({user_, user})) return true;
    if (hub_->AsksOf(user_) >= static_cast<size_t>(kMaxFriends)) return false;
    hub_->friend_asks.insert({user_, user});
    return true;
  }
  // Takes back the request in both directions, so becoming friends again needs both to ask anew.
  bool RemoveFriend(uint64_t user) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    if (Me() == nullptr) return false;
    const bool asked = hub_->friend_asks.erase({user_, user}) != 0;
    const bool asked_by = hub_->friend_asks.erase({user, user_}) != 0;
    return asked || asked_by;
  }
  int32_t GetFriendCount() override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return Me() == nullptr ? 0 : static_cast<int32_t>(hub_->FriendsOf(user_).size());
  }
  uint64_t GetFriendByIndex(int32_t index) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    if (Me() == nullptr || index < 0) return 0;
    // Worked out afresh on each call in rising id order, so a friend added or removed between
    // calls can shift the indexes.
    const std::vector<uint64_t> friends = hub_->FriendsOf(user_);
    return static_cast<size_t>(index) < friends.size() ? friends[static_cast<size_t>(index)] : 0;
  }

  // Boards and files: the service's rules over the hub's one database.
  CallHandle FindLeaderboard(const std::string& name) override {
    // The hub's mutex is held because the backends of all users work on the same database
    // connection, each through its own records_.
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return records_.FindBoard(name, false, BoardSort::kNone, BoardDisplay::kNone);
  }
  CallHandle FindOrCreateLeaderboard(const std::string& name, BoardSort sort, BoardDisplay display) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return records_.FindBoard(name, true, sort, display);
  }
  std::string GetLeaderboardName(uint64_t board) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return records_.BoardName(board);
  }
  int32_t GetLeaderboardEntryCount(uint64_t board) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return records_.EntryCount(board);
  }
  CallHandle UploadLeaderboardScore(uint64_t board, UploadMethod method, int32_t score, const int32_t* details,
                                    int32_t count) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return records_.Upload(board, method, score, details, count);
  }
  CallHandle DownloadLeaderboardEntries(uint64_t board, BoardRequest request, int32_t start, int32_t end) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    // The friends come from the hub, since friend requests are not in the database.
    return records_.Download(board, request, start, end, hub_->FriendsOf(user_));
  }
  CallHandle DownloadLeaderboardEntriesForUsers(uint64_t board, const uint64_t* users, int32_t count) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return records_.DownloadUsers(board, users, count);
  }
  bool GetDownloadedLeaderboardEntry(uint64_t entries, int32_t index, BoardEntry* entry, int32_t* details,
                                     int32_t max) override {
    return records_.Downloaded(entries, index, entry, details, max);
  }
  CallHandle AttachLeaderboardUGC(uint64_t board, uint64_t ugc) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return records_.Attach(board, ugc);
  }
  // records_db is set only in the hub's constructor, so it is read without the lock. It is null
  // when the database could not be set up.
  bool IsCloudEnabledForAccount() override { return hub_->records_db != nullptr; }
  bool IsCloudEnabledForApp() override { return hub_->records_db != nullptr; }
  bool FileWrite(const std::string& name, const void* data, int32_t size) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return records_.Write(name, data, size);
  }
  int32_t FileRead(const std::string& name, void* data, int32_t capacity) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return records_.Read(name, data, capacity);
  }
  bool FileExists(const std::string& name) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return records_.Exists(name);
  }
  bool FileDelete(const std::string& name) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return records_.Delete(name);
  }
  int32_t GetFileSize(const std::string& name) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return records_.Size(name);
  }
  int64_t GetFileTimestamp(const std::string& name) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return records_.Timestamp(name);
  }
  int32_t GetFileCount() override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return records_.Count();
  }
  bool GetQuota(uint64_t* total, uint64_t* available) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return records_.Quota(total, available);
  }
  CallHandle FileShare(const std::string& name) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return records_.Share(name);
  }
  CallHandle UGCDownload(uint64_t ugc) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return records_.DownloadShared(ugc);
  }
  int32_t UGCRead(uint64_t ugc, void* data, int32_t capacity, uint32_t offset, bool close) override {
    return records_.ReadShared(ugc, data, capacity, offset, close);
  }

  // Network utilities: the relay is always there; a ping location names the
  // user, and the estimate is the two links' delays.
  int32_t GetRelayNetworkStatus() override { return kRelayCurrent; }
  float GetLocalPingLocation(std::string* location) override {
    if (location != nullptr) *location = "hub:" + std::to_string(user_);
    return 0.0f;
  }
  // Adds the delay of both directions and nothing for jitter. With 40 ms there and 25 back the
  // answer is 65; a direction without an entry in links counts as 0. -1 means the text is not a
  // hub location or the user it names is not on the hub.
  int32_t EstimatePingTimeFromLocalHost(const std::string& location) override {
    if (location.rfind("hub:", 0) != 0) return -1;
    const std::optional<int64_t> other = LobbyNumber(location.substr(4));
    if (!other) return -1;
    const uint64_t peer = static_cast<uint64_t>(*other);
    std::lock_guard<std::mutex> lock(hub_->mutex);
    if (!hub_->members.count(peer)) return -1;
    const auto there = hub_->links.find({user_, peer});
    const auto back = hub_->links.find({peer, user_});
    return (there == hub_->links.end() ? 0 : there->second.delay_ms) +
           (back == hub_->links.end() ? 0 : back->second.delay_ms);
  }
  bool CheckPingDataUpToDate(float max_age_seconds) override { return true; }

 private:
  // The pointer is good only while the hub's mutex is held, so lock before calling. It is null
  // when the user has no running client.
  Member* Me() {
    auto it = hub_->members.find(user_);
    return it == hub_->members.end() || it->second.client == nullptr ? nullptr : &it->second;
  }

  // dirty marks what StoreStats has yet to hand to the hub.
  struct Achievement {
    std::string name;
    bool achieved = false;
    bool dirty = false;
  };
  struct WorkingStat {
    HubStat value;
    bool dirty = false;
  };
  static bool StatNameFits(const std::string& name) {
    return !name.empty() && name.size() <= kMaxStatNameBytes && name.find('\0') == std::string::npos;
  }
  // The pointer goes into achievements_ and may be dead once an element is added. Call with
  // stats_mutex_ held.
  Achievement* FindAchievement(const std::string& name) {
    for (Achievement& a : achievements_) {
      if (a.name == name) return &a;
    }
    return nullptr;
  }
  bool PutStat(const std::string& name, HubStat value) {
    if (!StatNameFits(name)) return false;
    std::lock_guard<std::mutex> lock(stats_mutex_);
    if (!stats_.count(name) && stats_.size() >= kMaxStatsKept) return false;
    stats_[name] = WorkingStat{value, true};
    return true;
  }
  // The working copy becomes what the hub keeps (both locks held): the
  // game's achievement list first, in its order, then any others kept.
  void LoadStats() {
    const KeptStats& kept = hub_->kept_stats[user_];
    version_ = kept.version;
    stats_.clear();
    for (const auto& [name, value] : kept.stats) stats_[name] = WorkingStat{value, false};
    achievements_.clear();
    for (const std::string& name : config_.achievement_names) {
      // Looking for an earlier entry keeps a name listed twice in the config from getting two
      // indexes in AchievementName.
      if (StatNameFits(name) && FindAchievement(name) == nullptr) {
        achievements_.push_back(Achievement{name, kept.achieved.count(name) != 0, false});
      }
    }
    for (const auto& [name, when] : kept.achieved) {
      if (FindAchievement(name) == nullptr) achievements_.push_back(Achievement{name, true, false});
    }
  }

  void AddFilter(LobbyFilter filter) {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    if (Member* me = Me()) me->filters.Add(std::move(filter));
  }

  // Whether this user may come in, as a join's answer.
  int32_t Admit(uint64_t id) {
    auto it = hub_->lobbies.find(id);
    if (!IsLobbyIdValue(id) || it == hub_->lobbies.end()) return kEnterDoesntExist;
    const HubLobby& lobby = it->second;
    // Comes before the other checks, so a member of a full or closed lobby is still told success.
    if (std::find(lobby.members.begin(), lobby.members.end(), user_) != lobby.members.end()) return kEnterSuccess;
    const bool invited = lobby.invited.count(user_) != 0;
    // Private and friends-only lobbies take only whom a member invited (the
    // hub keeps no friends).
    if (!lobby.joinable || ((lobby.type == LobbyType::kPrivate || lobby.type == LobbyType::kFriendsOnly) && !invited)) {
      return kEnterNotAllowed;
    }
    if (static_cast<int32_t>(lobby.members.size()) >= lobby.limit) return kEnterFull;
    return kEnterSuccess;
  }

  // Shared ownership keeps the hub's state alive for a client that outlives the LocalHub object.
  std::shared_ptr<LocalHub::Impl> hub_;
  uint64_t user_;
  bool registered_ = false;
  LocalRecords records_;
  // Lock order: the hub's mutex, then this one.
  mutable std::mutex stats_mutex_;
  Config config_;
  uint64_t version_ = 0;
  std::map<std::string, WorkingStat> stats_;
  std::vector<Achievement> achievements_;
};

LocalHub::LocalHub(uint64_t seed) : impl_(std::make_shared<Impl>(seed)) {}
LocalHub::~LocalHub() = default;

int64_t LocalHub::Now() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->now;
}

// Moves time for every user at once; negative steps count as 0, so the clock does not run back. No
// packet is pushed by this: those now due are found at the receiver's next poll.
void LocalHub::Advance(int64_t ms) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->now += std::max<int64_t>(ms, 0);
}

// Sets one direction, and only for packets sent from now on, since those in an inbox already have
// their delivery time.
void LocalHub::SetLink(uint64_t from, uint64_t to, const LinkConditions& conditions) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->links[{from, to}] = conditions;
}

// Plays a store by another session of the user: the raised version makes a running session's next
// StoreStats come back as kResultInvalidParam unless it reloads first.
void LocalHub::StoreStatElsewhere(uint64_t user, const std::string& name, int32_t value) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  KeptStats& kept = impl_->kept_stats[user];
  kept.stats[name] = HubStat{false, value, 0.0f};
  ++kept.version;
}

LocalHub::Counters LocalHub::counters() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->counters;
}

// Nothing is registered yet: several backends may be made for one user, but only one at a time
// gets through Init.
std::unique_ptr<Backend> LocalHub::MakeBackend(uint64_t user_id) {
  return std::make_unique<HubBackend>(impl_, user_id);
}

}  // namespace storefront
