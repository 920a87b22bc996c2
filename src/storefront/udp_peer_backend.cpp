// Peer-to-peer packets between two processes over ENet.
//
// Supports: one configured peer (named by address, or by id alone when it
// connects in); reliable (ordered) and unreliable
// (unsequenced) packets on channels 0..channel_count-1; packets queued while
// the connection is being made; reconnection after a drop; callback 1203 when
// the peer is lost; packets sealed with the pair's key when one is given.
// packets through a relay; with a key, ENet's own datagrams (connections,
// acknowledgements, pings) bound to the pair too: each carries a keyed
// 32-bit check in ENet's checksum field, so no one without the key can make,
// hold or end the connection; a hole punched through a NAT: each side sends
// a small datagram to the peer every half second while it waits, so that
// its own NAT lets the peer's attempts in (and, under a key, so that the
// peer learns a port the peer's NAT moved).
// Does not: more than one peer.
//
// Exactly one side starts the connection (the one with the smaller storefront
// id), so the two never end up with two crossing connections.
//
// A stranger's datagrams are dropped as they come off the socket, before
// ENet parses them: once the peer's address is known, nothing else gets
// through; before that (a spectator port waiting for its spectator) each
// source may send a handful a second. The socket is drained in full at every
// service, so a flood the machine can receive does not crowd the peer's
// packets out of the socket's buffer.
#include <enet/enet.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "storefront/peer_backends.h"

namespace storefront {

namespace {

constexpr size_t kMaxQueuedWhileConnecting = 256;
constexpr size_t kMaxWaitingPackets = 4096;
constexpr size_t kMaxPeers = 4;  // the peer, and room to turn strangers away
// Datagrams a second one source may send before the peer is known; a
// connection attempt takes a few.
constexpr int32_t kStrangerPacketsPerSecond = 64;
constexpr size_t kTrackedSources = 16;
// ENet reads at most 256 datagrams a service call; a service calls it again
// while it read that many, up to this many times.
constexpr int32_t kEnetReadsPerCall = 256;
constexpr int32_t kMaxDrainRounds = 64;
// Room for a burst of datagrams between two services (the system caps it).
constexpr int kReceiveBufferBytes = 4 << 20;
// A relay's bind and its answer (the server's relay role gives the format).
constexpr char kRelayBindMagic[4] = {'V', 'R', 'K', 'B'};
constexpr char kRelayAnswerMagic[4] = {'V', 'R', 'K', 'b'};
constexpr size_t kRelayTicketBytes = 16 + 8 + 1 + 8 + 32;
constexpr size_t kRelayBindBytes = 4 + kRelayTicketBytes + 8 + 32;
constexpr size_t kRelayAnswerBytes = 4 + 16 + 1;
constexpr size_t kProbeTicketBytes = 16;
// The punch datagram: its name, and under a pair key the sender's punch
// counter (8 bytes, big-endian: it only goes up under one key) and a check
// made with that key over the name, both ids (sender first) and the
// counter; taken off the socket before ENet sees it.
constexpr char kPunchMagic[4] = {'V', 'R', 'K', 'H'};
constexpr size_t kPunchCounterBytes = 8;
constexpr size_t kPunchCheckBytes = 16;
constexpr size_t kKeyedPunchBytes = sizeof kPunchMagic + kPunchCounterBytes + kPunchCheckBytes;
constexpr int64_t kPunchEveryMs = 500;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Received {
  int32_t channel = 0;
  std::vector<uint8_t> bytes;
};

struct Outgoing {
  int32_t channel = 0;
  bool reliable = false;
  std::vector<uint8_t> bytes;
};

bool ResolveAddress(const std::string& text, uint16_t port, ENetAddress* out) {
  out->port = port;
  if (text.empty()) {
    out->host = ENET_HOST_ANY;
    return true;
  }
  if (enet_address_set_host_ip(out, text.c_str()) == 0) return true;
  return enet_address_set_host(out, text.c_str()) == 0;
}

}  // namespace

bool CanResolvePeerHost(const std::string& host) {
  ENetAddress address{};
  return !host.empty() && ResolveAddress(host, 0, &address);
}

class UdpPeerBackend::Impl {
 public:
  explicit Impl(const UdpPeerConfig& config) : config(config) {}

  UdpPeerConfig config;
  mutable std::mutex mutex;
  Client* client = nullptr;
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;  // the configured peer, connecting or connected
  bool connected = false;
  ENetAddress peer_address{};
  bool peer_known = false;
  std::deque<Received> inbox;
  std::deque<Outgoing> outbox;  // waiting for the connection
  int32_t strangers = 0;
  // The first stranger turned away, for the report of who it was.
  ENetAddress first_stranger{};
  bool stranger_named = false;
  std::unique_ptr<PeerSeal> seal;  // with a pair key
  // The key of the check on ENet's own datagrams, derived from the pair key.
  uint8_t control_key[32] = {};
  bool control_keyed = false;
  std::vector<uint8_t> check_scratch;
  int32_t unsealed = 0;
  // The lowest share of unreliable packets the connection let out since it
  // was made, as seen at each service (of 32).
  int32_t lowest_share = -1;
  std::vector<uint8_t> scratch;
  // The relay the peer is reached through, when there is one.
  bool relayed = false;
  ENetAddress relay_address{};
  std::string relay_ticket, relay_bind_key;
  uint64_t relay_counter = 0;
  int64_t relay_bind_ms = -1;
  int32_t relay_state = 0;
  // The public-address probe.
  ENetAddress probe_address{};
  std::string probe_ticket;
  bool public_known = false;
  ENetAddress public_address{};
  int64_t heard_ms = -1;        // the last datagram from the peer's address
  int64_t punch_ms = -1;
  // Under the pair's key: the counter of our last punch, and the highest of
  // the peer's keyed punches that held. The key is the pairing's own (the
  // service makes one per pair of links), so a punch of an earlier pairing
  // never holds, and one of this pairing's that we already took, or an
  // older one, is a replay.
  uint64_t punches_sent = 0;
  uint64_t punch_taken = 0;
  int32_t read_this_call = 0;   // datagrams ENet read in the current service call
  struct Source {
    enet_uint32 host = 0;
    enet_uint16 port = 0;
    int64_t window_ms = -1;
    int32_t count = 0;
    int32_t admitted = 0;  // datagrams let through to ENet while the peer was unknown
  };
  // One more datagram or connection of a stranger's turned away.
  void CountStranger(const ENetAddress& from, int32_t n = 1) {
    strangers += n;
    if (!stranger_named) {
      first_stranger = from;
      stranger_named = true;
    }
  }
  // The peer is known now: what other sources sent while it was not went
  // nowhere (ENet threw it away, or the source never became the peer).
  void CountWaitingStrangers() {
    for (Source& src : sources) {
      if (src.window_ms < 0 || src.admitted == 0) continue;
      if (src.host == peer_address.host && src.port == peer_address.port) continue;
      ENetAddress from{};
      from.host = src.host;
      from.port = src.port;
      CountStranger(from, src.admitted);
      src.admitted = 0;
    }
  }
  std::array<Source, kTrackedSources> sources{};

  // Whether a datagram from this address may reach ENet.
  bool Admit(const ENetAddress& from) {
    if (peer_known) return from.host == peer_address.host && from.port == peer_address.port;
    const int64_t now = NowMs();
    Source* slot = nullptr;
    for (Source& src : sources) {
      if (src.window_ms >= 0 && src.host == from.host && src.port == from.port) slot = &src;
    }
    if (slot == nullptr) {
      // The source seen longest ago makes room.
      slot = &*std::min_element(sources.begin(), sources.end(),
                                [](const Source& a, const Source& b) { return a.window_ms < b.window_ms; });
      *slot = Source{from.host, from.port, now, 0, 0};
    }
    if (now - slot->window_ms >= 1000) {
      slot->window_ms = now;
      slot->count = 0;
    }
    if (++slot->count > kStrangerPacketsPerSecond) return false;
    ++slot->admitted;
    return true;
  }

  bool Initiator() const { return config.local_user_id < config.peer_user_id; }

  // A peer named by its id alone, with no address (a spectator that
  // connects in): the first connection made to us is taken as that peer and
  // its address kept; from then on the usual address check holds.
  bool AcceptsUnnamedPeer() const {
    return !peer_known && config.peer_address.empty() && config.peer_user_id != 0 && !Initiator();
  }

  bool IsPeer(const ENetPeer* p) const {
    return peer_known && p->address.host == peer_address.host && p->address.port == peer_address.port;
  }

  void Connect() {
    if (!host || !peer_known || peer || !Initiator()) return;
    peer = enet_host_connect(host, &peer_address, static_cast<size_t>(config.channel_count), 0);
  }

  void MakeSeal() {
    seal.reset();
    control_keyed = false;
    punches_sent = 0;
    punch_taken = 0;
    sodium_memzero(control_key, sizeof control_key);
    if (config.pair_key && config.peer_user_id != 0 && config.peer_user_id != config.local_user_id) {
      seal = std::make_unique<PeerSeal>(config.local_user_id, config.peer_user_id, *config.pair_key);
      static const char kContext[] = "vrkgame-enet-control-v1";
      crypto_generichash(control_key, sizeof control_key, reinterpret_cast<const uint8_t*>(kContext),
                         sizeof kContext - 1, config.pair_key->data(), kPairKeyBytes);
      control_keyed = true;
    }
    if (host) host->checksum = control_keyed ? &Impl::ControlCheck : nullptr;
  }

  // The backend whose ENet host is at work on this thread, for the check.
  static thread_local Impl* keyed;
  struct KeyScope {
    explicit KeyScope(Impl* impl) : previous(keyed) { keyed = impl; }
    ~KeyScope() { keyed = previous; }
    Impl* previous;
  };

  uint32_t Check(const ENetBuffer* buffers, size_t count) const {
    crypto_generichash_state state;
    crypto_generichash_init(&state, control_key, sizeof control_key, 16);
    for (size_t i = 0; i < count; ++i) {
      crypto_generichash_update(&state, static_cast<const uint8_t*>(buffers[i].data), buffers[i].dataLength);
    }
    uint8_t out[16];
    crypto_generichash_final(&state, out, sizeof out);
    uint32_t value = 0;
    std::memcpy(&value, out, sizeof value);
    return value;
  }

  static enet_uint32 ENET_CALLBACK ControlCheck(const ENetBuffer* buffers, size_t count) {
    // Outside a scope there is no key to check with: fail closed.
    if (keyed == nullptr || !keyed->control_keyed) return randombytes_random();
    return keyed->Check(buffers, count);
  }

  // Whether a datagram carries the check ENet will make, computed here as
  // ENet does (the field holds the connection's id while it is checked) so
  // that a failure is counted before ENet drops it silently.
  bool ControlCheckHolds(const uint8_t* data, size_t size) {
    if (size < 2) return false;
    const uint16_t word = static_cast<uint16_t>((data[0] << 8) | data[1]);
    const size_t header = (word & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
    if (size < header + 4) return false;
    const uint16_t peer_id = word & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    enet_uint32 connect_id = 0;
    if (peer_id != ENET_PROTOCOL_MAXIMUM_PEER_ID) {
      if (peer_id >= host->peerCount) return false;
      connect_id = host->peers[peer_id].connectID;
    }
    uint32_t claimed = 0;
    std::memcpy(&claimed, data + header, 4);
    check_scratch.assign(data, data + size);
    std::memcpy(check_scratch.data() + header, &connect_id, 4);
    ENetBuffer buffer;
    buffer.data = check_scratch.data();
    buffer.dataLength = check_scratch.size();
    return Check(&buffer, 1) == claimed;
  }

  // Sealed at the moment it leaves: a packet that waited for the connection
  // still takes the next counter.
  bool SendNow(const Outgoing& out) {
    const uint32_t flags = out.reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED;
    const std::vector<uint8_t>* bytes = &out.bytes;
    if (seal) {
      if (!seal->Seal(out.channel, out.bytes.data(), out.bytes.size(), &scratch)) return false;
      bytes = &scratch;
    }
    ENetPacket* packet = enet_packet_create(bytes->data(), bytes->size(), flags);
    if (!packet) return false;
    if (enet_peer_send(peer, static_cast<enet_uint8>(out.channel), packet) != 0) {
      enet_packet_destroy(packet);
      return false;
    }
    return true;
  }

  // ENet thins out a connection's unreliable packets while its round trip
  // rises (a stall on either side, a queue on the way) and lets them all
  // out again only as it falls. Those packets are a battle's inputs, each
  // carrying every input the peer has not acknowledged: dropping them
  // saves next to nothing and starves the other side, which waits for
  // inputs that never leave. So the connection never thins them; both
  // ends hear this (ENet sends the setting to the peer).
  void LetEveryUnreliablePacketOut() {
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
    peer->packetThrottle = ENET_PEER_PACKET_THROTTLE_SCALE;
  }

  // Handles everything ENet has for us without waiting.
  void Service() {
    if (!host) return;
    KeyScope scope(this);
    servicing = this;
    for (int32_t round = 0; round < kMaxDrainRounds; ++round) {
      read_this_call = 0;
      ServiceOnce();
      if (read_this_call < kEnetReadsPerCall) break;
    }
    servicing = nullptr;
    if (peer && connected) lowest_share = std::min(lowest_share, static_cast<int32_t>(peer->packetThrottle));
    BindAtRelay();
    Punch();
    if (!peer) Connect();
    enet_host_flush(host);
  }

  // The backend whose host is being serviced on this thread, for the filter.
  static thread_local Impl* servicing;

  // Binds at the relay: at once, then every second until it answers, then
  // every few seconds to keep the binding (and any NAT mapping) alive.
  void BindAtRelay() {
    if (!relayed || !host) return;
    const int64_t now = NowMs();
    const int64_t every = relay_state == 0 ? 1000 : 5000;
    if (relay_bind_ms >= 0 && now - relay_bind_ms < every) return;
    relay_bind_ms = now;
    std::vector<uint8_t> bind(kRelayBindBytes);
    std::memcpy(bind.data(), kRelayBindMagic, 4);
    std::memcpy(bind.data() + 4, relay_ticket.data(), kRelayTicketBytes);
    uint64_t c = ++relay_counter;
    for (int i = 7; i >= 0; --i, c >>= 8) bind[4 + kRelayTicketBytes + static_cast<size_t>(i)] = static_cast<uint8_t>(c);
    const size_t signed_bytes = kRelayBindBytes - 32;
    crypto_generichash(bind.data() + signed_bytes, 32, bind.data(), signed_bytes,
                       reinterpret_cast<const uint8_t*>(relay_bind_key.data()), relay_bind_key.size());
    ENetBuffer buffer;
    buffer.data = bind.data();
    buffer.dataLength = bind.size();
    enet_socket_send(host->socket, &relay_address, &buffer, 1);
  }

  // Opens our NAT toward the peer while its connection attempts may still
  // be turned away there, and tells the peer the port we send from.
  void Punch() {
    if (!host || !peer_known || relayed || connected) return;
    const int64_t now = NowMs();
    if (punch_ms >= 0 && now - punch_ms < kPunchEveryMs) return;
    punch_ms = now;
    uint8_t punch[kKeyedPunchBytes];
    std::memcpy(punch, kPunchMagic, sizeof kPunchMagic);
    size_t size = sizeof kPunchMagic;
    if (control_keyed) {
      const uint64_t counter = ++punches_sent;
      for (size_t i = 0; i < kPunchCounterBytes; ++i) {
        punch[sizeof kPunchMagic + i] = static_cast<uint8_t>(counter >> (8 * (kPunchCounterBytes - 1 - i)));
      }
      PunchCheck(config.local_user_id, config.peer_user_id, punch + sizeof kPunchMagic,
                 punch + sizeof kPunchMagic + kPunchCounterBytes);
      size = kKeyedPunchBytes;
    }
    ENetBuffer buffer;
    buffer.data = punch;
    buffer.dataLength = size;
    enet_socket_send(host->socket, &peer_address, &buffer, 1);
  }

  void PunchCheck(uint64_t from, uint64_t to, const uint8_t counter[kPunchCounterBytes],
                  uint8_t out[kPunchCheckBytes]) const {
    uint8_t text[sizeof kPunchMagic + 16 + kPunchCounterBytes];
    std::memcpy(text, kPunchMagic, sizeof kPunchMagic);
    for (int i = 0; i < 8; ++i) {
      text[sizeof kPunchMagic + static_cast<size_t>(i)] = static_cast<uint8_t>(from >> (8 * i));
      text[sizeof kPunchMagic + 8 + static_cast<size_t>(i)] = static_cast<uint8_t>(to >> (8 * i));
    }
    std::memcpy(text + sizeof kPunchMagic + 16, counter, kPunchCounterBytes);
    crypto_generichash(out, kPunchCheckBytes, text, sizeof text, control_key, sizeof control_key);
  }

  static bool IsPunch(const uint8_t* data, size_t size) {
    return (size == sizeof kPunchMagic || size == kKeyedPunchBytes) &&
           std::memcmp(data, kPunchMagic, sizeof kPunchMagic) == 0;
  }

  // A punch of the peer's, made with the pair's key, newer than any of its
  // punches that held before: its counter is taken as the newest. A replay
  // (of this pairing's punches) or another key's punch takes nothing.
  bool TakeFreshPunch(const uint8_t* data, size_t size) {
    if (!control_keyed || size != kKeyedPunchBytes || !IsPunch(data, size)) return false;
    const uint8_t* counter_bytes = data + sizeof kPunchMagic;
    uint8_t expected[kPunchCheckBytes];
    PunchCheck(config.peer_user_id, config.local_user_id, counter_bytes, expected);
    if (sodium_memcmp(expected, counter_bytes + kPunchCounterBytes, kPunchCheckBytes) != 0) return false;
    uint64_t counter = 0;
    for (size_t i = 0; i < kPunchCounterBytes; ++i) counter = (counter << 8) | counter_bytes[i];
    if (counter <= punch_taken) return false;
    punch_taken = counter;
    return true;
  }

  // The peer's NAT may send its flow toward us from another port than the
  // one the service saw: a Linux NAT does so when our own first datagrams
  // reached it before the peer's first ones left through it (the mapping
  // its own would take is then held by ours). Nothing from the port we
  // were told ever comes, and the pair never connects unless the port
  // that does come is taken. It is taken only from a fresh keyed punch
  // (the pair key's check over a counter newer than any taken), from the
  // peer's own host, while no connection stands and no relay carries the
  // link: a stranger without the key moves nothing, and neither does one
  // that replays a punch it caught (the transport's own datagrams, which
  // carry no counter of ours, move nothing either).
  bool TakeMovedPeer(const ENetAddress& from, const uint8_t* data, size_t size) {
    if (!peer_known || connected || relayed || !control_keyed) return false;
    if (from.host != peer_address.host || from.port == peer_address.port) return false;
    if (!TakeFreshPunch(data, size)) return false;
    peer_address.port = from.port;
    config.peer_port = from.port;
    heard_ms = NowMs();
    punch_ms = -1;
    // Our own connection attempt went to the port that hears nothing: it
    // starts again toward the one that answers.
    if (peer != nullptr && Initiator()) {
      enet_peer_reset(peer);
      peer = nullptr;
    }
    return true;
  }

  // The relay's answer to a bind: taken here, never handed to ENet.
  bool TakeRelayAnswer(const ENetAddress& from, const uint8_t* data, size_t size) {
    if (!relayed || from.host != relay_address.host || from.port != relay_address.port) return false;
    if (size != kRelayAnswerBytes || std::memcmp(data, kRelayAnswerMagic, 4) != 0) return false;
    if (std::memcmp(data + 4, relay_ticket.data(), 16) != 0) return false;
    relay_state = data[kRelayAnswerBytes - 1] == 2 ? 2 : 1;
    return true;
  }

  // The probe port's answer: "VRKA" || ticket || IPv4 || port.
  bool TakeProbeAnswer(const ENetAddress& from, const uint8_t* data, size_t size) {
    if (probe_ticket.empty() || from.host != probe_address.host || from.port != probe_address.port) return false;
    if (size != 4 + kProbeTicketBytes + 6 || std::memcmp(data, "VRKA", 4) != 0 ||
        std::memcmp(data + 4, probe_ticket.data(), kProbeTicketBytes) != 0) {
      return false;
    }
    const uint8_t* a = data + 4 + kProbeTicketBytes;
    // ENet keeps hosts in network order.
    uint8_t bytes[4] = {a[0], a[1], a[2], a[3]};
    std::memcpy(&public_address.host, bytes, 4);
    public_address.port = static_cast<enet_uint16>((a[4] << 8) | a[5]);
    public_known = true;
    probe_ticket.clear();
    return true;
  }

  static int ENET_CALLBACK Filter(ENetHost* host, ENetEvent* /*event*/) {
    Impl* self = servicing;
    if (self == nullptr || self->host != host) return 0;
    ++self->read_this_call;
    if (self->TakeRelayAnswer(host->receivedAddress, host->receivedData, host->receivedDataLength)) return 1;
    if (self->TakeProbeAnswer(host->receivedAddress, host->receivedData, host->receivedDataLength)) return 1;
    // A punch has done its work.
    if (self->TakeMovedPeer(host->receivedAddress, host->receivedData, host->receivedDataLength)) return 1;
    if (self->Admit(host->receivedAddress)) {
      if (IsPunch(host->receivedData, host->receivedDataLength)) {
        // The peer's from the port we know: its counter is taken, so that
        // a copy of it sent later from elsewhere moves nothing.
        if (self->peer_known) self->TakeFreshPunch(host->receivedData, host->receivedDataLength);
        return 1;
      }
      if (self->control_keyed && !self->ControlCheckHolds(host->receivedData, host->receivedDataLength)) {
        ++self->unsealed;
        return 1;
      }
      if (self->peer_known) self->heard_ms = NowMs();
      return 0;
    }
    self->CountStranger(host->receivedAddress);
    return 1;
  }

  void ServiceOnce() {
    ENetEvent event;
    while (enet_host_service(host, &event, 0) > 0) {
      // Only the reads of the call that found no event tell whether the
      // socket still holds more.
      read_this_call = 0;
      switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
          if (AcceptsUnnamedPeer()) {
            peer_address = event.peer->address;
            peer_known = true;
            CountWaitingStrangers();
          }
          if (!IsPeer(event.peer) || (peer && peer != event.peer && connected)) {
            CountStranger(event.peer->address);
            enet_peer_disconnect_now(event.peer, 0);
            break;
          }
          if (peer && peer != event.peer) enet_peer_reset(peer);
          peer = event.peer;
          connected = true;
          LetEveryUnreliablePacketOut();
          lowest_share = static_cast<int32_t>(peer->packetThrottle);
          while (!outbox.empty()) {
            SendNow(outbox.front());
            outbox.pop_front();
          }
          break;
        case ENET_EVENT_TYPE_RECEIVE:
          if (event.peer != peer || !connected) {
            CountStranger(event.peer->address);
          } else if (seal) {
            Received r;
            int32_t channel = -1;
            const OpenResult opened = seal->Open(event.packet->data, event.packet->dataLength, &r.bytes, &channel);
            // A packet sealed for one channel and carried on another was
            // moved by someone in between.
            if (opened != OpenResult::kOpened || channel != event.channelID) {
              ++unsealed;
            } else if (inbox.size() < kMaxWaitingPackets) {
              r.channel = channel;
              inbox.push_back(std::move(r));
            }
          } else if (inbox.size() < kMaxWaitingPackets) {
            Received r;
            r.channel = event.channelID;
            r.bytes.assign(event.packet->data, event.packet->data + event.packet->dataLength);
            inbox.push_back(std::move(r));
          }
          enet_packet_destroy(event.packet);
          break;
        case ENET_EVENT_TYPE_DISCONNECT:
          if (event.peer == peer) {
            const bool was_connected = connected;
            peer = nullptr;
            connected = false;
            if (was_connected && config.on_lost) {
              config.on_lost();
            } else if (was_connected && client) {
              CallbackData data;
              data.id = kP2PSessionConnectFail;
              data.user_id = config.peer_user_id;
              client->Queue(data);
            }
          }
          break;
        default:
          break;
      }
    }
  }
};

thread_local UdpPeerBackend::Impl* UdpPeerBackend::Impl::servicing = nullptr;
thread_local UdpPeerBackend::Impl* UdpPeerBackend::Impl::keyed = nullptr;

UdpPeerBackend::UdpPeerBackend(const UdpPeerConfig& config) : impl_(std::make_unique<Impl>(config)) {}

UdpPeerBackend::~UdpPeerBackend() { Shutdown(); }

bool UdpPeerBackend::Init(const Config& config, Client& client) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl& s = *impl_;
  if (s.host) return true;
  if (s.config.channel_count < 1 || s.config.channel_count > ENET_PROTOCOL_MAXIMUM_CHANNEL_COUNT) return false;
  if (s.config.local_user_id == 0 || s.config.local_user_id == s.config.peer_user_id) return false;
  if (enet_initialize() != 0) return false;
  ENetAddress bind{};
  if (!ResolveAddress(s.config.bind_address, s.config.local_port, &bind)) return false;
  s.host = enet_host_create(&bind, kMaxPeers, static_cast<size_t>(s.config.channel_count), 0, 0);
  if (!s.host) return false;
  s.host->intercept = &Impl::Filter;
  enet_socket_set_option(s.host->socket, ENET_SOCKOPT_RCVBUF, kReceiveBufferBytes);
  s.client = &client;
  s.MakeSeal();
  if (!s.config.peer_address.empty() && s.config.peer_port != 0) {
    s.peer_known = ResolveAddress(s.config.peer_address, s.config.peer_port, &s.peer_address);
  }
  s.Connect();
  return true;
}

void UdpPeerBackend::Shutdown() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl& s = *impl_;
  if (!s.host) return;
  {
    Impl::KeyScope scope(&s);
    if (s.peer) enet_peer_disconnect_now(s.peer, 0);
  }
  enet_host_destroy(s.host);
  s.host = nullptr;
  s.peer = nullptr;
  s.connected = false;
  s.client = nullptr;
  s.inbox.clear();
  s.outbox.clear();
}

uint16_t UdpPeerBackend::bound_port() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (!impl_->host) return 0;
  ENetAddress address{};
  if (enet_socket_get_address(impl_->host->socket, &address) != 0) return 0;
  return address.port;
}

void UdpPeerBackend::SetPeer(const std::string& address, uint16_t port, uint64_t user_id,
                             const std::optional<PairKey>& pair_key) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl& s = *impl_;
  // Named again where it already is, under the same key, its connection
  // standing (a link that judged its one way dead sets that way again):
  // the connection is kept. Made anew, it would be refused by the peer,
  // whose own still stands, until that one timed out; kept, it carries on
  // as soon as the peer is heard again.
  ENetAddress again{};
  if (s.peer && s.connected && s.peer_known && s.seal && user_id == s.config.peer_user_id && pair_key &&
      s.config.pair_key && sodium_memcmp(pair_key->data(), s.config.pair_key->data(), kPairKeyBytes) == 0 &&
      ResolveAddress(address, port, &again) && again.host == s.peer_address.host &&
      again.port == s.peer_address.port) {
    return;
  }
  if (s.peer) enet_peer_reset(s.peer);
  s.peer = nullptr;
  s.connected = false;
  s.outbox.clear();
  s.config.peer_address = address;
  s.config.peer_port = port;
  s.heard_ms = -1;
  s.punch_ms = -1;
  s.relayed = false;
  s.relay_state = 0;
  // The same peer under the same key at another address (a path moved to
  // a relay) keeps its seal: its counters go on, since a counter used
  // twice under one key would repeat a nonce, and the other side's window
  // would refuse them anyway.
  const bool same_pair = s.seal && user_id == s.config.peer_user_id && pair_key && s.config.pair_key &&
                         sodium_memcmp(pair_key->data(), s.config.pair_key->data(), kPairKeyBytes) == 0;
  s.config.peer_user_id = user_id;
  s.config.pair_key = pair_key;
  if (!same_pair) {
    s.inbox.clear();
    s.MakeSeal();
  }
  s.peer_known = user_id != s.config.local_user_id && ResolveAddress(address, port, &s.peer_address);
  s.Connect();
}

int32_t UdpPeerBackend::strangers_dropped() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->strangers;
}

std::string UdpPeerBackend::first_stranger() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (!impl_->stranger_named) return "";
  char text[32] = {};
  if (enet_address_get_host_ip(&impl_->first_stranger, text, sizeof text) != 0) return "";
  return std::string(text) + ":" + std::to_string(impl_->first_stranger.port);
}

bool UdpPeerBackend::UseRelay(const std::string& address, uint16_t port, const std::string& ticket,
                              const std::string& bind_key) {
  ENetAddress relay{};
  if (ticket.size() != kRelayTicketBytes || bind_key.size() != 32 || port == 0 ||
      !ResolveAddress(address, port, &relay) || address.empty()) {
    return false;
  }
  uint64_t peer_id = 0;
  std::optional<PairKey> key;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    peer_id = impl_->config.peer_user_id;
    key = impl_->config.pair_key;
  }
  SetPeer(address, port, peer_id, key);
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl& s = *impl_;
  s.relayed = true;
  s.relay_address = relay;
  s.relay_ticket = ticket;
  s.relay_bind_key = bind_key;
  s.relay_bind_ms = -1;
  s.relay_state = 0;
  s.BindAtRelay();
  return true;
}

PeerSeal::Counters UdpPeerBackend::seal_counters() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->seal ? impl_->seal->counters() : PeerSeal::Counters{};
}

bool UdpPeerBackend::ProbePublicAddress(const std::string& server, uint16_t probe_port, const std::string& ticket) {
  ENetAddress to{};
  if (ticket.size() != kProbeTicketBytes || probe_port == 0 || server.empty() ||
      !ResolveAddress(server, probe_port, &to)) {
    return false;
  }
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl& s = *impl_;
  if (!s.host) return false;
  s.probe_address = to;
  s.probe_ticket = ticket;
  std::string probe = "VRKP" + ticket;
  ENetBuffer buffer;
  buffer.data = probe.data();
  buffer.dataLength = probe.size();
  return enet_socket_send(s.host->socket, &to, &buffer, 1) >= 0;
}

bool UdpPeerBackend::public_address(std::string* address, uint16_t* port) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (!impl_->public_known) return false;
  char text[32] = {};
  if (enet_address_get_host_ip(&impl_->public_address, text, sizeof text) != 0) return false;
  *address = text;
  *port = impl_->public_address.port;
  return true;
}

int32_t UdpPeerBackend::relay_state() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->relay_state;
}

int32_t UdpPeerBackend::unsealed_dropped() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->unsealed;
}

bool UdpPeerBackend::IsConnected() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->connected;
}

bool UdpPeerBackend::Throttle(int32_t* share, int32_t* lowest_share, int32_t* round_trip) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (!impl_->peer || !impl_->connected) return false;
  *share = static_cast<int32_t>(impl_->peer->packetThrottle);
  *lowest_share = impl_->lowest_share;
  *round_trip = static_cast<int32_t>(impl_->peer->roundTripTime);
  return true;
}

int64_t UdpPeerBackend::ms_since_heard() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->heard_ms < 0 ? -1 : NowMs() - impl_->heard_ms;
}

void UdpPeerBackend::Service() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->Service();
}

bool UdpPeerBackend::HasWaiting(int32_t first, int32_t last) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl& s = *impl_;
  s.Service();
  return std::any_of(s.inbox.begin(), s.inbox.end(),
                     [&](const Received& r) { return r.channel >= first && r.channel <= last; });
}

void UdpPeerBackend::DropWaiting(int32_t first, int32_t last) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl& s = *impl_;
  s.Service();
  s.inbox.erase(std::remove_if(s.inbox.begin(), s.inbox.end(),
                               [&](const Received& r) { return r.channel >= first && r.channel <= last; }),
                s.inbox.end());
}

uint64_t UdpPeerBackend::UserId() const { return impl_->config.local_user_id; }

uint32_t UdpPeerBackend::ServerRealTime() const { return static_cast<uint32_t>(std::time(nullptr)); }

bool UdpPeerBackend::SendP2PPacket(uint64_t user, const void* data, uint32_t size, P2PSend type, int32_t channel) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl& s = *impl_;
  const bool reliable = type == P2PSend::kReliable || type == P2PSend::kReliableWithBuffering;
  if (!s.host || !s.peer_known || user != s.config.peer_user_id) return false;
  if (channel < 0 || channel >= s.config.channel_count) return false;
  if (size > (reliable ? kMaxReliablePacketBytes : kMaxUnreliablePacketBytes)) return false;
  Outgoing out;
  out.channel = channel;
  out.reliable = reliable;
  out.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  s.Service();
  if (!s.connected) {
    if (s.outbox.size() >= kMaxQueuedWhileConnecting) return false;
    s.outbox.push_back(std::move(out));
    return true;
  }
  const bool sent = s.SendNow(out);
  Impl::KeyScope scope(&s);
  enet_host_flush(s.host);
  return sent;
}

bool UdpPeerBackend::IsP2PPacketAvailable(uint32_t* size, int32_t channel) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl& s = *impl_;
  s.Service();
  for (const Received& r : s.inbox) {
    if (r.channel != channel) continue;
    *size = static_cast<uint32_t>(r.bytes.size());
    return true;
  }
  return false;
}

bool UdpPeerBackend::ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, uint64_t* sender,
                                   int32_t channel) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl& s = *impl_;
  s.Service();
  auto it = std::find_if(s.inbox.begin(), s.inbox.end(), [&](const Received& r) { return r.channel == channel; });
  if (it == s.inbox.end()) return false;
  Received r = std::move(*it);
  s.inbox.erase(it);
  *size = static_cast<uint32_t>(r.bytes.size());
  if (r.bytes.size() > capacity) return false;
  if (!r.bytes.empty()) std::memcpy(buffer, r.bytes.data(), r.bytes.size());
  // With a key the id is the one its key belongs to; without one, the only
  // peer whose address gets through.
  *sender = s.seal ? s.seal->peer_id() : s.config.peer_user_id;
  return true;
}

bool UdpPeerBackend::AcceptP2PSessionWithUser(uint64_t user) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->host && user == impl_->config.peer_user_id;
}

bool UdpPeerBackend::CloseP2PSessionWithUser(uint64_t user) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Impl& s = *impl_;
  if (!s.host || user != s.config.peer_user_id) return false;
  Impl::KeyScope scope(&s);
  if (s.peer) enet_peer_disconnect_now(s.peer, 0);
  s.peer = nullptr;
  s.connected = false;
  s.inbox.clear();
  s.outbox.clear();
  return true;
}

}  // namespace storefront
