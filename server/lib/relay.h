// The relay role of vrkgame-server: forwards peer packets between the two
// members of a pair that cannot reach each other directly, and between
// nobody else. Any number of relay processes may run; each shares the relay
// key (a file of 32 random bytes, made by the first to need it) with the
// servers that hand out its tickets.
//
// A ticket names a pair, one member (account and side 0 or 1) and an expiry,
// and is authenticated with the relay key; the member also gets, over its
// TLS link only, the ticket's bind key. To bind, the member sends from its
// peer socket
//     "VRKB" || ticket (kRelayTicketBytes) || counter (8, big-endian) || MAC (32)
// the MAC made with the bind key over everything before it; the counter
// must grow from one bind to the next, so a bind seen on the wire and sent
// again from elsewhere takes no side over. The relay answers each bind to
// the bound address with
//     "VRKb" || pair id (16) || 1 byte: 1 waiting for the other side, 2 both bound
// and, when the bind completes the pair, tells the other side (2) too
// (its round trip is the relay's ping). From then on every datagram from one
// side's bound address goes to the other side's, unchanged: the packets are
// sealed end to end, and the relay can neither read nor forge them. Datagrams
// from any other address are dropped and counted, but for pings:
//     "VRKQ" || 8 bytes  ->  "VRKq" || the same 8 bytes
// answered to anyone (the answer is no larger than the ping, so the relay
// amplifies nothing), which clients measure their ping locations with.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "storage.h"

namespace vrkserver {

constexpr size_t kRelayKeyBytes = 32;
constexpr size_t kRelayPairIdBytes = 16;
// pair id, account (8), side (1), expiry in seconds since the epoch (8), tag (32)
constexpr size_t kRelayTicketBytes = kRelayPairIdBytes + 8 + 1 + 8 + 32;
constexpr size_t kRelayBindBytes = 4 + kRelayTicketBytes + 8 + 32;

// Reads the relay key file, or makes it (mode 0600) when it is missing.
bool LoadOrCreateRelayKey(const std::string& path, Bytes* key, std::string* error);

struct RelayTicket {
  Bytes ticket;    // kRelayTicketBytes, travels in the clear
  Bytes bind_key;  // 32 bytes, only over TLS
};
RelayTicket MakeRelayTicket(const Bytes& relay_key, const Bytes& pair_id, uint64_t account, int side,
                            int64_t expires_s);
// The bind datagram a member sends (tests and the game's backend).
Bytes MakeRelayBind(const RelayTicket& ticket, uint64_t counter);

struct RelayCounters {
  uint64_t forwarded = 0;
  uint64_t binds = 0;
  uint64_t bad_binds = 0;  // forged, expired or replayed binds
  uint64_t strangers = 0;  // datagrams from no bound address
  uint64_t pings = 0;      // pings answered
};

// A UDP socket bound to HOST:PORT (IPv4; "" or 0.0.0.0 for every
// address, port 0 for any free one), or -1: `bad_address` then says
// whether HOST was no IPv4 address rather than the bind failing. The relay
// and the address probe open theirs alike and word their own refusals.
int OpenBoundUdp(const std::string& host, uint16_t port, bool* bad_address);

class Relay {
 public:
  ~Relay();
  // Listens on host:port (UDP; port 0 takes a free one). Null with a
  // message when it cannot. now_s: wall clock in seconds (tests give theirs).
  static std::unique_ptr<Relay> Start(const std::string& host, uint16_t port, const Bytes& relay_key,
                                      std::string* error, std::function<int64_t()> now_s = nullptr);
  uint16_t port() const { return port_; }
  RelayCounters counters() const;
  void Stop();

 private:
  struct Side {
    uint64_t address = 0;  // ip << 16 | port, 0 while unbound
    uint64_t counter = 0;
  };
  struct PairSlot {
    Side sides[2];
    int64_t expires_s = 0;
    int64_t last_s = 0;
  };
  Relay() = default;
  void Run();
  void Handle(const uint8_t* data, size_t size, uint64_t from);
  bool Bind(const uint8_t* data, uint64_t from);
  // Queues a datagram for the batch's end (FlushSends); sent at once when
  // the queue is full.
  void SendTo(uint64_t address, const uint8_t* data, size_t size);
  void FlushSends();
  void Prune(int64_t now);

  int fd_ = -1;
  uint16_t port_ = 0;
  Bytes key_;
  std::function<int64_t()> now_s_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  RelayCounters counters_;
  std::map<Bytes, PairSlot> pairs_;
  std::map<uint64_t, std::pair<Bytes, int>> bound_;  // address -> pair id, side
  struct Outgoing {
    uint64_t address = 0;
    size_t size = 0;
    uint8_t data[2048];  // the largest datagram the relay reads
  };
  std::vector<Outgoing> outgoing_;  // the batch's sends, under mutex_
  size_t outgoing_count_ = 0;
  int64_t batch_now_s_ = 0;  // the clock, read once a batch
  int64_t last_prune_s_ = 0;
};

}  // namespace vrkserver
