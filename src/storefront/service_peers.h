// Internal header of src/storefront (namespace storefront).
// The service backend's peers: one UDP peer link (udp_peer_backend) per
// member of the player's lobby, each paired through the service's peer
// directory (vrkgame_peer.proto), which hands both members the pair's key.
//
// A link first learns its socket's public address from the service's probe
// port, then asks for the pair until the other member has asked too. With
// the key it tries the direct path (the peer's public address, else one of
// its local ones, with a hole punched from both sides); when that gives no
// connection within a couple of seconds, or either member hides its
// address, it goes through the service's relays, one after another. A path
// that falls silent while in use moves to the next relay at once, the
// pair's seal and its counters kept, so the game sees a short gap and no
// failure. Only when no path works for a long while does the game hear of
// it (1203, and 1252 with 1221 for a messages session).
//
// Peer-to-peer channels 0..kPeerChannels-1 and the messages' channels ride
// the same link, the messages' above them; each has its own session: what
// a user sends before we sent to it or accepted it waits, and one request
// (1202, 1251) tells the game.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "storefront/storefront.h"
#include "vrkgame_service.pb.h"

namespace grpc {
class Channel;
}

namespace storefront {

constexpr int32_t kPeerChannels = 32;

struct ServicePeersHost {
  // The signed-in session, the lobby the player is in (0 for none) and its
  // other members; false while not signed in. Called without the peers'
  // lock held.
  std::function<bool(vrkgame::service::Session* session, uint64_t* lobby, std::vector<uint64_t>* members)> state;
};

struct ServicePeersConfig {
  std::string server_host;  // the service's host, where its probe port is
  bool hide_address = false;
  int32_t deadline_ms = 5000;
  int64_t direct_wait_ms = 2000;  // the direct path's time to connect
  int64_t relay_wait_ms = 2500;   // a relay's
  int64_t dead_after_ms = 1000;   // a connected path silent this long is dead
  int64_t give_up_ms = 12000;     // no path this long: the game is told
};

class ServicePeers {
 public:
  ServicePeers(const std::shared_ptr<grpc::Channel>& channel, Client& client, ServicePeersHost host,
               ServicePeersConfig config);
  ~ServicePeers();
  ServicePeers(const ServicePeers&) = delete;
  ServicePeers& operator=(const ServicePeers&) = delete;

  // Ends every link and the thread; the calls refuse from then on.
  void Stop();

  bool SendP2PPacket(uint64_t user, const void* data, uint32_t size, P2PSend type, int32_t channel);
  bool IsP2PPacketAvailable(uint32_t* size, int32_t channel);
  bool ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, uint64_t* sender, int32_t channel);
  bool AcceptP2PSessionWithUser(uint64_t user);
  bool CloseP2PSessionWithUser(uint64_t user);

  int32_t SendMessageToUser(const NetIdentity& to, const void* data, uint32_t size, int32_t flags, int32_t channel);
  int32_t ReceiveMessagesOnChannel(int32_t channel, NetMessage* messages, int32_t max);
  bool AcceptSessionWithUser(const NetIdentity& user);
  bool CloseSessionWithUser(const NetIdentity& user);

  bool DescribePeerPath(uint64_t user, PeerPathInfo* info);

  // Ping locations, measured against the relays the service offers: each
  // relay's best round trip of a few pings, again every minute. The
  // location reads "vrk1;" then "ADDRESS:PORT=MS" per relay that answered,
  // comma-separated.
  // kRelayCurrent once a relay answered, kRelayAttempting while the first
  // measurement runs, kRelayFailed when none answered; 0 while signed out
  // or when the service offers no relays.
  int32_t RelayStatus();
  // False while there is none; else the location and its age in seconds.
  bool PingLocation(std::string* location, float* age_seconds);
  // Through the relay both sides reach best: the sum of the two round
  // trips, an upper bound on the direct one. -1 when the text is no
  // location or the two have no relay in common.
  int32_t EstimatePing(const std::string& location);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace storefront
