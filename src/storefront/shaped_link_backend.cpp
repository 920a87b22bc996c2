// Outgoing packets through a poor network of our own making: loss, delay
// and jitter on the sending side, from a seeded random source.
#include <algorithm>
#include <cstring>

#include "storefront/peer_backends.h"

namespace storefront {

namespace {

// More packets than this waiting out their delay are lost, as a full router
// queue would lose them.
constexpr size_t kMaxHeldPackets = 4096;

}  // namespace

// Owns a copy of the bytes, because the packet leaves after the caller's SendP2PPacket has
// returned.
struct ShapedLinkBackend::Held {
  int64_t due = 0;
  uint64_t user = 0;
  P2PSend type = P2PSend::kUnreliable;
  int32_t channel = 0;
  std::vector<uint8_t> bytes;
};

// Seed 0 becomes 1, since the xorshift steps turn a zero state into zero again: each draw would be
// 0, and with a loss set every unreliable packet would be lost.
ShapedLinkBackend::ShapedLinkBackend(std::unique_ptr<Backend> inner, const LinkConditions& conditions, uint64_t seed,
                                     std::function<int64_t()> now_ms)
    : inner_(std::move(inner)), conditions_(conditions), random_(seed ? seed : 1), now_ms_(std::move(now_ms)) {}

// Defined here because Held is complete only in this file, and destroying held_ needs the full
// type.
ShapedLinkBackend::~ShapedLinkBackend() = default;

bool ShapedLinkBackend::Init(const Config& config, Client& client) { return inner_->Init(config, client); }

void ShapedLinkBackend::Shutdown() {
  held_.clear();
  inner_->Shutdown();
}

uint64_t ShapedLinkBackend::UserId() const { return inner_->UserId(); }
uint32_t ShapedLinkBackend::ServerRealTime() const { return inner_->ServerRealTime(); }

// Works without a timer: the send, availability and read calls run it, so a held packet leaves on
// the first such call at or after its due time. With now 100 and dues 90, 100 and 130, two go out
// and the third stays.
void ShapedLinkBackend::Flush() {
  const int64_t now = now_ms_();
  size_t sent = 0;
  // Held packets are in the order they are due to leave.
  while (sent < held_.size() && held_[sent].due <= now) {
    const Held& h = held_[sent];
    inner_->SendP2PPacket(h.user, h.bytes.data(), static_cast<uint32_t>(h.bytes.size()), h.type, h.channel);
    ++sent;
  }
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(sent));
}

// A lost packet returns true as well, since a real network gives the sender no sign of it.
bool ShapedLinkBackend::SendP2PPacket(uint64_t user, const void* data, uint32_t size, P2PSend type,
                                      int32_t channel) {
  // xorshift64*: enough for a loss pattern, and the same for the same seed.
  auto next = [this] {
    random_ ^= random_ >> 12;
    random_ ^= random_ << 25;
    random_ ^= random_ >> 27;
    // The shift keeps the top 31 bits, so a draw fits a non-negative int32_t.
    return (random_ * 2685821657736338717ull) >> 33;
  };
  const bool reliable = type == P2PSend::kReliable || type == P2PSend::kReliableWithBuffering;
  // Reliable packets skip this draw too, so the pattern for a seed depends on the mix of calls.
  // With loss_percent 5, draws 0 to 4 out of 0 to 99 are lost.
  if (!reliable && conditions_.loss_percent > 0 &&
      static_cast<int32_t>(next() % 100) < conditions_.loss_percent) {
    ++lost_;
    Flush();
    return true;
  }
  // The + 1 includes the upper end: delay_ms 50 and jitter_ms 20 give waits of 50 to 70.
  const int64_t jitter = conditions_.jitter_ms > 0 ? static_cast<int64_t>(next() % (conditions_.jitter_ms + 1)) : 0;
  const int64_t wait = conditions_.delay_ms + jitter;
  if (wait <= 0) {
    Flush();
    return inner_->SendP2PPacket(user, data, size, type, channel);
  }
  if (held_.size() >= kMaxHeldPackets) {
    ++lost_;
    return true;
  }
  Held h;
  h.due = now_ms_() + wait;
  h.user = user;
  h.type = type;
  h.channel = channel;
  h.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  // Jitter may make a later packet due sooner: keep the list in due order.
  auto at = std::upper_bound(held_.begin(), held_.end(), h.due, [](int64_t due, const Held& x) { return due < x.due; });
  // The place found is after entries with the same due time, so packets due together keep their
  // sending order. A due of 120 put into 100, 120, 130 goes just before the 130.
  held_.insert(at, std::move(h));
  Flush();
  return true;
}

// Flushes first, so a game that only polls still gets its delayed packets out.
bool ShapedLinkBackend::IsP2PPacketAvailable(uint32_t* size, int32_t channel) {
  Flush();
  return inner_->IsP2PPacketAvailable(size, channel);
}

bool ShapedLinkBackend::ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, uint64_t* sender,
                                      int32_t channel) {
  Flush();
  return inner_->ReadP2PPacket(buffer, capacity, size, sender, channel);
}

bool ShapedLinkBackend::AcceptP2PSessionWithUser(uint64_t user) { return inner_->AcceptP2PSessionWithUser(user); }
bool ShapedLinkBackend::CloseP2PSessionWithUser(uint64_t user) { return inner_->CloseP2PSessionWithUser(user); }

// ---- a group of one-peer backends ----

void PeerGroupBackend::Add(uint64_t peer_user_id, std::unique_ptr<Backend> member) {
  // The order of adding matters: the first member answers for the group's id and time, and reads
  // try members in this order.
  members_.push_back(Member{peer_user_id, std::move(member)});
}

// Stops at the first member that fails; a group with no members fails too.
bool PeerGroupBackend::Init(const Config& config, Client& client) {
  for (Member& m : members_) {
    if (!m.backend->Init(config, client)) return false;
  }
  return !members_.empty();
}

void PeerGroupBackend::Shutdown() {
  for (Member& m : members_) m.backend->Shutdown();
}

uint64_t PeerGroupBackend::UserId() const { return members_.empty() ? 0 : members_.front().backend->UserId(); }

uint32_t PeerGroupBackend::ServerRealTime() const {
  return members_.empty() ? 0 : members_.front().backend->ServerRealTime();
}

Backend* PeerGroupBackend::MemberFor(uint64_t user) {
  for (Member& m : members_) {
    if (m.peer == user) return m.backend.get();
  }
  return nullptr;
}

bool PeerGroupBackend::SendP2PPacket(uint64_t user, const void* data, uint32_t size, P2PSend type, int32_t channel) {
  Backend* member = MemberFor(user);
  return member != nullptr && member->SendP2PPacket(user, data, size, type, channel);
}

bool PeerGroupBackend::IsP2PPacketAvailable(uint32_t* size, int32_t channel) {
  for (Member& m : members_) {
    if (m.backend->IsP2PPacketAvailable(size, channel)) return true;
  }
  return false;
}

// Tries members in the same order as IsP2PPacketAvailable, so the size told there fits the packet
// read here, unless an earlier member got one in between.
bool PeerGroupBackend::ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, uint64_t* sender,
                                     int32_t channel) {
  for (Member& m : members_) {
    uint32_t waiting = 0;
    if (!m.backend->IsP2PPacketAvailable(&waiting, channel)) continue;
    return m.backend->ReadP2PPacket(buffer, capacity, size, sender, channel);
  }
  return false;
}

bool PeerGroupBackend::AcceptP2PSessionWithUser(uint64_t user) {
  Backend* member = MemberFor(user);
  return member != nullptr && member->AcceptP2PSessionWithUser(user);
}

bool PeerGroupBackend::CloseP2PSessionWithUser(uint64_t user) {
  Backend* member = MemberFor(user);
  return member != nullptr && member->CloseP2PSessionWithUser(user);
}

}  // namespace storefront
