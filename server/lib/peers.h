// The peer-to-peer directory (vrkgame_peer.proto): pair keys and addresses
// handed to two members of one lobby, and the UDP probe that tells a client
// its public address. Kept in this process's memory: a pair meets through
// the server process both members asked.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "service.h"
#include "vrkgame_peer.grpc.pb.h"

namespace vrkserver {

namespace peerproto = ::vrkgame::peer;

constexpr size_t kProbeTicketBytes = 16;
constexpr int kMaxPublishedEndpoints = 8;

class PeerDirectory {
 public:
  // relay_key and relays: the relays this server hands tickets for (none
  // without a key).
  PeerDirectory(Service& service, Bytes relay_key = {}, std::vector<peerproto::Endpoint> relays = {});
  ~PeerDirectory();

  peerproto::ProbeTicketReply ProbeTicket(const peerproto::ProbeTicketRequest& req);
  peerproto::PairReply Pair(const peerproto::PairRequest& req);

  // A datagram that came to the probe port from ip:port (host order): the
  // answer to send back to it, or empty for none.
  Bytes HandleProbe(const uint8_t* data, size_t size, uint32_t ip, uint16_t port);

  void set_probe_port(uint16_t port) { probe_port_ = port; }

 private:
  struct PublicAddress {
    uint32_t ip = 0;
    uint16_t port = 0;
  };
  // An account's public address, with the sign-in whose socket it is.
  struct AccountAddress {
    PublicAddress address;
    Bytes session_hash;
  };
  struct Ticket {
    uint64_t account = 0;
    int64_t expires_ms = 0;
    Bytes session_hash;
  };
  struct ProbedAddress {
    uint64_t account = 0;
    PublicAddress address;
    int64_t at_ms = 0;
  };
  // One member's standing request for a pair.
  struct Request {
    Bytes session_hash;
    std::vector<peerproto::Endpoint> local;
    bool hide = false;
    Bytes probe_ticket;
    Bytes link_nonce;
    int64_t at_ms = 0;
  };
  struct PairState {
    Bytes lower_hash, higher_hash;  // the sessions the key was made for
    Bytes lower_link, higher_link;  // and the two links
    Bytes key;
    Bytes relay_pair;  // the pair's id at the relays
  };
  using RequestId = std::tuple<uint64_t, uint64_t, uint64_t>;  // lobby, from, to
  using PairId = std::tuple<uint64_t, uint64_t, uint64_t>;     // lobby, lower id, higher id

  void Prune(int64_t now);

  Service& service_;
  Bytes relay_key_;
  std::vector<peerproto::Endpoint> relays_;
  std::atomic<uint16_t> probe_port_{0};
  std::mutex mutex_;
  std::map<Bytes, Ticket> tickets_;
  std::map<uint64_t, AccountAddress> public_;
  // Each probed socket's address by the ticket it was probed with.
  std::map<Bytes, ProbedAddress> probed_;
  std::map<RequestId, Request> requests_;
  std::map<PairId, PairState> pairs_;
  int64_t last_prune_ms_ = 0;
};

// The probe port: a UDP socket on its own thread answering probes.
class UdpProbe {
 public:
  UdpProbe(PeerDirectory& directory, int fd);
  ~UdpProbe();
  // Binds host:port (port 0 takes a free one); null with a message when it
  // cannot.
  static std::unique_ptr<UdpProbe> Start(PeerDirectory& directory, const std::string& host, uint16_t port,
                                         std::string* error);
  uint16_t port() const;

 private:
  void Run();
  PeerDirectory& directory_;
  int fd_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The gRPC face of the directory, registered beside the game service.
std::unique_ptr<peerproto::PeerService::Service> MakePeerTransport(PeerDirectory& directory);

}  // namespace vrkserver
