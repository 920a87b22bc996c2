// Public header of src/storefront (namespace storefront).
// The storefront backends that carry peer-to-peer packets.
//
// LocalHub: several clients in one process (tests, the self-contained
// battle runner). Each directed link between two users can lose, delay,
// jitter, reorder and duplicate unreliable packets, from a seeded random
// source and on the hub's own virtual clock, so a network test runs as fast
// as the machine and the same every time. Reliable packets keep the link's
// delay but are never lost, duplicated or reordered.
//
// UdpPeerBackend: one peer on another process or machine over ENet. The
// caller names both sides (address, port and storefront id: the battle
// runner takes them from its command line); packets from anyone else are
// dropped. Storefront channel n is ENet channel n. Given the pair's key
// (from the service), every packet is sealed (peer_seal.h): the sender a
// packet is read with is the peer whose key opened it, and what does not
// open is dropped and counted; ENet's own datagrams carry a check keyed by
// the pair too, so without the key no one can make, hold or end the
// connection. Without a key (direct play named on the command line) the
// peer's address alone vouches for its packets.
//
// The UDP backend keeps no statistics, achievements, boards or files: it
// answers those calls with "nothing there". The hub keeps them in memory
// for its users with the online service's rules and codes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storefront/peer_seal.h"
#include "storefront/storefront.h"

namespace storefront {

// A backend that carries peer packets only: no store account behind it, so
// no stats, achievements or beta branch, and nothing is kept.
class PeerOnlyBackend : public NotOnlineBackend {
 public:
  std::string CurrentBetaName() const override { return {}; }
  std::string UiLanguage() const override { return "english"; }
  bool RequestCurrentStats() override { return false; }
  bool SetAchievement(const std::string& name) override { return false; }
  bool GetAchievement(const std::string& name, bool* achieved) const override { return false; }
  bool StoreStats() override { return false; }
  uint32_t AchievementCount() const override { return 0; }
  std::string AchievementName(uint32_t index) const override { return {}; }
  bool GetStat(const std::string& name, int32_t* value) const override { return false; }
  bool GetStat(const std::string& name, float* value) const override { return false; }
  bool SetStat(const std::string& name, int32_t value) override { return false; }
  bool SetStat(const std::string& name, float value) override { return false; }
  bool IsPersistent() const override { return false; }
};

// What one direction of a link does to unreliable packets.
struct LinkConditions {
  int32_t loss_percent = 0;
  int32_t delay_ms = 0;
  int32_t jitter_ms = 0;       // extra 0..jitter ms per packet
  int32_t reorder_percent = 0; // held back long enough to arrive after later ones
  int32_t duplicate_percent = 0;
};

// Largest packets the backends carry, as the store's own limits.
constexpr uint32_t kMaxUnreliablePacketBytes = 1200;
constexpr uint32_t kMaxReliablePacketBytes = 1024 * 1024;

class LocalHub {
 public:
  explicit LocalHub(uint64_t seed = 1);
  ~LocalHub();
  LocalHub(const LocalHub&) = delete;
  LocalHub& operator=(const LocalHub&) = delete;

  // The hub's virtual clock in milliseconds. Packets become readable when it
  // reaches their delivery time.
  int64_t Now() const;
  void Advance(int64_t ms);

  void SetLink(uint64_t from, uint64_t to, const LinkConditions& conditions);

  struct Counters {
    int32_t sent = 0;
    int32_t lost = 0;
    int32_t duplicated = 0;
    int32_t reordered = 0;
    int32_t delivered = 0;
    int32_t oversize_dropped = 0;
  };
  Counters counters() const;

  // Another session of the user (a second device) stores a statistic: what
  // the user's running session took before is stale from now on.
  void StoreStatElsewhere(uint64_t user, const std::string& name, int32_t value);

  // A backend for one user of this hub; Init registers the user. Its
  // statistics, achievements, boards, files and friends are kept by the hub
  // for as long as the hub lives, across the user's sessions.
  std::unique_ptr<Backend> MakeBackend(uint64_t user_id);

 private:
  class Impl;
  friend class HubBackend;
  std::shared_ptr<Impl> impl_;
};

// True when `host` (dotted IPv4 or a host name) names an address a peer
// link can reach; a run checks its peer with it before it waits for one.
bool CanResolvePeerHost(const std::string& host);

struct UdpPeerConfig {
  uint64_t local_user_id = 0;
  std::string bind_address;   // empty: every local address
  uint16_t local_port = 0;    // 0: any free port (see bound_port)
  uint64_t peer_user_id = 0;
  std::string peer_address;   // dotted IPv4 or a host name
  uint16_t peer_port = 0;
  int32_t channel_count = 32; // storefront channels 0..count-1
  // The pair's key: every packet sealed and opened with it.
  std::optional<PairKey> pair_key;
  // Called (under the backend's lock: it must not call back in) instead of
  // queuing callback 1203 when the connected peer is lost, for an owner
  // that finds the peer another way before it tells the game.
  std::function<void()> on_lost;
};

class UdpPeerBackend : public PeerOnlyBackend {
 public:
  explicit UdpPeerBackend(const UdpPeerConfig& config);
  ~UdpPeerBackend() override;

  // The port the backend listens on once Init succeeded.
  uint16_t bound_port() const;
  // Names the peer after Init (both sides must know each other's port),
  // with the pair's key when packets are sealed.
  void SetPeer(const std::string& address, uint16_t port, uint64_t user_id,
               const std::optional<PairKey>& pair_key = std::nullopt);
  // Packets and connection attempts from anyone but the peer, dropped.
  int32_t strangers_dropped() const;
  // The address of the first of them ("a.b.c.d:port"), "" while none came.
  // Datagrams a stranger sent while the peer was still unknown (a spectator
  // port waiting) count once the peer connects.
  std::string first_stranger() const;
  // Packets from the peer's address that did not open under the pair key
  // (forged, replayed, damaged), dropped before any reader saw them.
  int32_t unsealed_dropped() const;
  // The pair's seal's counts (sealed, opened, and dropped by reason); zero
  // without a key.
  PeerSeal::Counters seal_counters() const;
  bool IsConnected() const;
  // The connection's share of unreliable packets let out (of 32), the
  // lowest it was since the connection was made, and its round trip in ms;
  // false without a connection.
  bool Throttle(int32_t* share, int32_t* lowest_share, int32_t* round_trip) const;
  // Milliseconds since the last datagram from the peer's address (-1 before
  // the first): a connected peer's transport answers at least twice a
  // second, so a second of silence is a dead path.
  int64_t ms_since_heard() const;
  // Takes what the socket holds and keeps the connection's own datagrams
  // going (acknowledgements, pings, resends), as every read and send does:
  // an owner whose game may stall for a while (a long load) calls it from
  // a thread of its own, so that the peer is still heard and answered
  // meanwhile, and a second of the game's silence is no dead path.
  void Service();
  // True when a packet waits on any channel from first to last (inclusive).
  bool HasWaiting(int32_t first, int32_t last);
  // Takes and drops every packet waiting on channels first..last.
  void DropWaiting(int32_t first, int32_t last);
  // Carries the peer's packets through a relay from now on: binds this
  // backend's socket there with the ticket and bind key the service handed
  // over (vrkgame_peer.proto), again every second until the relay answers,
  // and names the relay as the peer's address. The peer and its key stay
  // (the seal's counters go on). False for a relay address that does not
  // resolve or a ticket of the wrong size.
  bool UseRelay(const std::string& address, uint16_t port, const std::string& ticket, const std::string& bind_key);
  // 0 no relay or no answer yet, 1 bound and waiting for the peer, 2 both
  // bound.
  int32_t relay_state() const;
  // Asks the service's probe port, from this backend's own socket, which
  // address it is seen from (the ticket from the service, 16 bytes); the
  // answer comes in with the next polls. False for a server address that
  // does not resolve or a ticket of the wrong size.
  bool ProbePublicAddress(const std::string& server, uint16_t probe_port, const std::string& ticket);
  // The address the probe found ("a.b.c.d", port), once it answered.
  bool public_address(std::string* address, uint16_t* port) const;

  bool Init(const Config& config, Client& client) override;
  void Shutdown() override;
  uint64_t UserId() const override;
  uint32_t ServerRealTime() const override;

  bool SendP2PPacket(uint64_t user, const void* data, uint32_t size, P2PSend type, int32_t channel) override;
  bool IsP2PPacketAvailable(uint32_t* size, int32_t channel) override;
  bool ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, uint64_t* sender, int32_t channel) override;
  bool AcceptP2PSessionWithUser(uint64_t user) override;
  bool CloseP2PSessionWithUser(uint64_t user) override;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// A backend in front of another that shapes what this side sends, as a
// poor network would: unreliable packets are lost at the link's loss
// percentage, and every packet waits the link's delay (plus jitter) before
// it goes out. Delayed packets leave on the next call into the backend
// (every frame polls it). The random source is seeded, the clock is the
// caller's.
class ShapedLinkBackend : public PeerOnlyBackend {
 public:
  ShapedLinkBackend(std::unique_ptr<Backend> inner, const LinkConditions& conditions, uint64_t seed,
                    std::function<int64_t()> now_ms);
  ~ShapedLinkBackend() override;

  bool Init(const Config& config, Client& client) override;
  void Shutdown() override;
  uint64_t UserId() const override;
  uint32_t ServerRealTime() const override;
  bool SendP2PPacket(uint64_t user, const void* data, uint32_t size, P2PSend type, int32_t channel) override;
  bool IsP2PPacketAvailable(uint32_t* size, int32_t channel) override;
  bool ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, uint64_t* sender, int32_t channel) override;
  bool AcceptP2PSessionWithUser(uint64_t user) override;
  bool CloseP2PSessionWithUser(uint64_t user) override;

  int32_t lost() const { return lost_; }
  Backend& inner() { return *inner_; }

 private:
  struct Held;
  void Flush();

  std::unique_ptr<Backend> inner_;
  LinkConditions conditions_;
  uint64_t random_;
  std::function<int64_t()> now_ms_;
  std::vector<Held> held_;
  int32_t lost_ = 0;
};

// Several one-peer backends behind one: each member carries the packets of
// the one peer it was added for (a host's link to its opponent and its
// link to a spectator, each on a port of its own). The first member's id is
// this side's.
class PeerGroupBackend : public PeerOnlyBackend {
 public:
  void Add(uint64_t peer_user_id, std::unique_ptr<Backend> member);

  bool Init(const Config& config, Client& client) override;
  void Shutdown() override;
  uint64_t UserId() const override;
  uint32_t ServerRealTime() const override;
  bool SendP2PPacket(uint64_t user, const void* data, uint32_t size, P2PSend type, int32_t channel) override;
  bool IsP2PPacketAvailable(uint32_t* size, int32_t channel) override;
  bool ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, uint64_t* sender, int32_t channel) override;
  bool AcceptP2PSessionWithUser(uint64_t user) override;
  bool CloseP2PSessionWithUser(uint64_t user) override;

 private:
  Backend* MemberFor(uint64_t user);
  struct Member {
    uint64_t peer = 0;
    std::unique_ptr<Backend> backend;
  };
  std::vector<Member> members_;
};

}  // namespace storefront
