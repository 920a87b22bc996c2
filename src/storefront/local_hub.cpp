#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "storefront/peer_backends.h"

namespace storefront {

namespace {

struct Packet {
  uint64_t from = 0;
  int32_t channel = 0;
  int64_t deliver_at = 0;
  uint64_t order = 0;  // ties on deliver_at keep sending order
  std::vector<uint8_t> bytes;
};

struct Member {
  Client* client = nullptr;
  std::set<uint64_t> sessions;   // users whose packets we take
  std::set<uint64_t> requested;  // session requests already raised
  std::vector<Packet> inbox;
};

}  // namespace

class LocalHub::Impl {
 public:
  explicit Impl(uint64_t seed) : random_(static_cast<std::mt19937_64::result_type>(seed)) {}

  std::mutex mutex;
  int64_t now = 0;
  std::mt19937_64 random_;
  uint64_t next_order = 1;
  std::map<uint64_t, Member> members;
  std::map<std::pair<uint64_t, uint64_t>, LinkConditions> links;
  std::map<std::pair<uint64_t, uint64_t>, int64_t> last_reliable;
  Counters counters;

  uint32_t Roll(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(random_() % n); }
  bool Chance(int32_t percent) { return percent > 0 && static_cast<int32_t>(Roll(100)) < percent; }

  // Index of the next readable packet of `channel` in the member's inbox.
  int Next(const Member& m, int32_t channel) const {
    int best = -1;
    for (size_t i = 0; i < m.inbox.size(); ++i) {
      const Packet& p = m.inbox[i];
      if (p.channel != channel || p.deliver_at > now || !m.sessions.count(p.from)) continue;
      if (best < 0 || std::make_pair(p.deliver_at, p.order) <
                          std::make_pair(m.inbox[best].deliver_at, m.inbox[best].order)) {
        best = static_cast<int>(i);
      }
    }
    return best;
  }

  // Raises a session request for packets that arrived from a user we have
  // not accepted yet; they wait until we do.
  void RaiseRequests(uint64_t user, Member& m) {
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

class HubBackend : public PeerOnlyBackend {
 public:
  HubBackend(std::shared_ptr<LocalHub::Impl> hub, uint64_t user) : hub_(std::move(hub)), user_(user) {}
  ~HubBackend() override { Shutdown(); }

  bool Init(const Config& config, Client& client) override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    Member& m = hub_->members[user_];
    if (m.client) return false;  // one client per user
    m.client = &client;
    registered_ = true;
    return true;
  }
  void Shutdown() override {
    if (!registered_) return;
    std::lock_guard<std::mutex> lock(hub_->mutex);
    hub_->members.erase(user_);
    registered_ = false;
  }
  uint64_t UserId() const override { return user_; }
  uint32_t ServerRealTime() const override {
    std::lock_guard<std::mutex> lock(hub_->mutex);
    return static_cast<uint32_t>(hub_->now / 1000);
  }

  bool SendP2PPacket(uint64_t user, const void* data, uint32_t size, P2PSend type, int32_t channel) override {
    const bool reliable = type == P2PSend::kReliable || type == P2PSend::kReliableWithBuffering;
    if (channel < 0 || size > (reliable ? kMaxReliablePacketBytes : kMaxUnreliablePacketBytes)) return false;
    std::lock_guard<std::mutex> lock(hub_->mutex);
    auto me = hub_->members.find(user_);
    auto to = hub_->members.find(user);
    if (me == hub_->members.end() || to == hub_->members.end() || user == user_) return false;
    me->second.sessions.insert(user);
    ++hub_->counters.sent;
    const LinkConditions link = hub_->links[{user_, user}];
    Packet packet;
    packet.from = user_;
    packet.channel = channel;
    packet.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    const int64_t now = hub_->now;
    if (reliable) {
      int64_t& last = hub_->last_reliable[{user_, user}];
      packet.deliver_at = std::max(now + link.delay_ms, last);
      last = packet.deliver_at;
      packet.order = hub_->next_order++;
      to->second.inbox.push_back(std::move(packet));
      return true;
    }
    if (hub_->Chance(link.loss_percent)) {
      ++hub_->counters.lost;
      return true;  // the sender cannot tell
    }
    packet.deliver_at = now + link.delay_ms + hub_->Roll(static_cast<uint32_t>(link.jitter_ms) + 1);
    if (hub_->Chance(link.reorder_percent)) {
      ++hub_->counters.reordered;
      packet.deliver_at += 1 + hub_->Roll(static_cast<uint32_t>(link.delay_ms + link.jitter_ms) + 50);
    }
    packet.order = hub_->next_order++;
    if (hub_->Chance(link.duplicate_percent)) {
      ++hub_->counters.duplicated;
      Packet copy = packet;
      copy.deliver_at += hub_->Roll(static_cast<uint32_t>(link.jitter_ms + link.delay_ms / 2) + 1);
      copy.order = hub_->next_order++;
      to->second.inbox.push_back(std::move(copy));
    }
    to->second.inbox.push_back(std::move(packet));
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
    if (packet.bytes.size() > capacity) {
      ++hub_->counters.oversize_dropped;
      return false;
    }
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

 private:
  std::shared_ptr<LocalHub::Impl> hub_;
  uint64_t user_;
  bool registered_ = false;
};

LocalHub::LocalHub(uint64_t seed) : impl_(std::make_shared<Impl>(seed)) {}
LocalHub::~LocalHub() = default;

int64_t LocalHub::Now() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->now;
}

void LocalHub::Advance(int64_t ms) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->now += std::max<int64_t>(ms, 0);
}

void LocalHub::SetLink(uint64_t from, uint64_t to, const LinkConditions& conditions) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->links[{from, to}] = conditions;
}

LocalHub::Counters LocalHub::counters() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->counters;
}

std::unique_ptr<Backend> LocalHub::MakeBackend(uint64_t user_id) {
  return std::make_unique<HubBackend>(impl_, user_id);
}

}  // namespace storefront
