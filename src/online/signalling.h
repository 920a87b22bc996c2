// Public header of src/online (namespace online): the signalling packets
// between the members of a session, and the signalling manager that hands
// their events to the session manager.
//
// Every packet is 32 bytes, sent reliably over the storefront's peer
// packets. Channel 10 announces a peer, channel 11 answers it; channels 20
// to 23 measure the latency to a peer: the starter sends its clock on 20,
// the peer echoes on 21, the starter sends a fresh clock on 22, the peer
// echoes on 23, and half the 22-23 round trip is the latency. The packet's
// fields are written one by one at a moving position, little-endian as the
// packet has always been: value (8), target (8), time stamp (4), zeros.
//
// Only members of the lobby we are in are heard: a packet from anyone
// else is read and dropped, never taken for a connected peer. Everything
// runs on the game thread (the per-frame connection update).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "online/session_manager.h"

namespace storefront {
class Client;
}

namespace online {

inline constexpr int32_t kSignalPacketBytes = 32;
inline constexpr int32_t kSignalPingChannel = 10;
inline constexpr int32_t kSignalPingAnswerChannel = 11;
inline constexpr int32_t kLatencyRequestChannel = 20;
inline constexpr int32_t kLatencyRequestEcho = 21;
inline constexpr int32_t kLatencyProbeChannel = 22;
inline constexpr int32_t kLatencyProbeEcho = 23;
// Ticks an exchange waits for the first echo.
inline constexpr int32_t kLatencyTimeoutTicks = 600;

struct SignalPacket {
  uint64_t value = 0;
  uint64_t target = 0;
  uint32_t time_stamp = 0;
  void Write(uint8_t out[kSignalPacketBytes]) const;
  void Read(const uint8_t in[kSignalPacketBytes]);
};

// A finished latency exchange: result 0 with the latency in microseconds
// and the value as it came back, or -1.
using SignalDone = std::function<void(int32_t result, uint64_t value, uint32_t latency)>;

// Connection events the transport raises for a signalling packet.
inline constexpr int32_t kSignalEventContact = 240;
inline constexpr int32_t kSignalEventNotice = 241;
inline constexpr int32_t kSignalEventStarted = 242;
// Peer event kinds.
inline constexpr int32_t kPeerEventUnavailable = 0;
inline constexpr int32_t kPeerEventAvailable = 1;
inline constexpr int32_t kPeerEventSessionStarted = 2;

class SignalTransport {
 public:
  using Clock = std::function<uint32_t()>;
  // connection(room, event, sender); peer(room, sender, kind).
  using ConnectionHandler = std::function<void(uint64_t room, int32_t event, uint64_t sender)>;
  using PeerHandler = std::function<void(uint64_t room, uint64_t sender, int32_t kind)>;

  SignalTransport(storefront::Client& client, SteamSessionManager& sessions);

  // The millisecond clock of the time stamps (a steady clock unless set).
  void set_clock(Clock clock) { clock_ = std::move(clock); }

  // The registry: one set of handlers at a time.
  void RegisterHandlers(ConnectionHandler connection, PeerHandler peer);
  void ClearHandlers();
  bool HasHandlers() const { return active_context_ != 0; }

  bool SendSignalPacket(uint64_t peer, const uint8_t data[kSignalPacketBytes], int32_t channel);
  int32_t SendSignalPing(uint64_t peer);
  bool ReadSignalPacket(int32_t channel, uint64_t* sender);
  void PumpSignalPing();
  int32_t PumpSignalling();

  // -1 when an exchange with that target is pending (done is not called),
  // or when the first send was refused (done(-1) has run); else 0.
  int32_t StartSignalHandshake(uint64_t value, uint64_t target, SignalDone done);
  int32_t PumpSignalHandshake();
  bool IsHandshakePending(uint64_t target) const;
  int32_t pending_handshakes() const { return static_cast<int32_t>(entries_.size()); }
  // Packets dropped because they came from no member of our lobby.
  int32_t strangers_dropped() const { return strangers_dropped_; }

 private:
  struct Entry {
    SignalDone done;
    int32_t timeout = kLatencyTimeoutTicks;
    SignalPacket packet;
  };
  // 0 nothing waits, 1 a 32-byte packet read, 2 a failed read or another size.
  int32_t ReadHandshakePacket(uint8_t buffer[kSignalPacketBytes], uint64_t* sender, int32_t channel);
  void EchoChannel(int32_t in, int32_t out);
  void AnswerChannel(int32_t channel, bool probe);
  int32_t FindEntry(uint64_t target) const;
  uint32_t Now() const;
  bool FromMember(uint64_t sender);

  storefront::Client& client_;
  SteamSessionManager& sessions_;
  Clock clock_;
  int32_t active_context_ = 0;
  ConnectionHandler connection_;
  PeerHandler peer_;
  std::vector<Entry> entries_;
  int32_t strangers_dropped_ = 0;
};

// The six operations the signalling manager raises, in their order.
class CSessionSignalingManagerCallbackFuncs {
 public:
  virtual ~CSessionSignalingManagerCallbackFuncs() = default;
  virtual void OnSignalingStarted(uint64_t context) = 0;
  virtual void OnSignalingNotice(uint64_t context, uint64_t peer) = 0;
  virtual void OnPeerContact(uint64_t context, uint64_t id, uint64_t third) = 0;
  virtual void OnPeerUnavailable(uint64_t context, uint64_t lobby, uint64_t peer) = 0;
  virtual void OnPeerAvailable(uint64_t context, uint64_t lobby, uint64_t peer) = 0;
  virtual void OnPeerSessionStarted(uint64_t context, uint64_t lobby, uint64_t peer) = 0;
};

// Activation record bytes.
inline constexpr size_t kActivationRecordBytes = 40;
inline constexpr uint8_t kActivationTag = 249;
inline constexpr size_t kActivationTextBytes = 37;
struct ActivationRecord {
  uint8_t bytes[kActivationRecordBytes] = {};
  void Init();
  // At most 36 characters and the terminator; the position after it.
  size_t SetText(const std::string& text);
  void SetOptions(uint8_t first, uint8_t second);
  std::string Text() const;
};

// LobbyPingLocation_Op's operations.
inline constexpr int32_t kPingOpEstimate = -1;
inline constexpr int32_t kPingOpPeerValue = -2;
struct PingOpResult {
  uint64_t value = 0;
  int32_t state = 0;
};
// The ping estimate in microseconds from a ping in milliseconds.
uint32_t PingMsToMicroseconds(int32_t ms);

class CSessionSignalingManager : public SteamSessionManager::ConnectionEventListener {
 public:
  static constexpr uint64_t kNone = 32;
  CSessionSignalingManager(SteamSessionManager& sessions, SignalTransport& transport);
  ~CSessionSignalingManager() override;
  CSessionSignalingManager(const CSessionSignalingManager&) = delete;
  CSessionSignalingManager& operator=(const CSessionSignalingManager&) = delete;

  void Reset();
  int32_t Activate();
  int32_t Start(CSessionSignalingManagerCallbackFuncs* listener);
  void Stop();
  int32_t TerminateContext();
  int32_t ConnectLobby(const ActivationRecord& record);
  int32_t PingLobbyMembers(const ActivationRecord& record);
  int32_t ClearPeer() {
    peer_id_ = kNone;
    return 0;
  }
  void SetPeer(uint64_t lobby) { peer_id_ = lobby; }
  bool IsPeer(uint64_t id) const { return peer_id_ != kNone && peer_id_ == id; }
  uint64_t peer_id() const { return peer_id_; }
  uint64_t context_id() const { return context_id_; }
  int32_t MarkOpen() {
    ready_word_ = 1;
    return 0;
  }
  void MarkClosed() { ready_word_ = 32; }
  int32_t ready_word() const { return ready_word_; }
  CSessionSignalingManagerCallbackFuncs* listener() const { return listener_; }

  void OnConnectionEventA(PeerIdentity identity) override;
  void OnConnectionEventB(PeerIdentity identity) override;
  void OnSignalingPeerEvent(uint64_t a, uint64_t b, int32_t kind);
  void OnSignalingConnectionEvent(uint64_t id, int32_t event, uint64_t data);

  int32_t ActivateConnection(uint64_t peer, uint64_t* out_lobby);
  int32_t LobbyPingLocation_Op(uint64_t id, PingOpResult* out, int32_t op);

 private:
  uint64_t LocalId();
  SteamSessionManager& sessions_;
  SignalTransport& transport_;
  CSessionSignalingManagerCallbackFuncs* listener_ = nullptr;
  uint64_t context_id_ = kNone;
  uint64_t peer_id_ = kNone;
  int32_t ready_word_ = 32;
  bool listening_ = false;
  uint64_t local_id_ = kNone;
};

// A per-member ping record of the match flow's ping manager.
struct PeerPingRequest {
  enum State : int32_t { kIdle = 0, kStarted = 1, kPeerKnown = 2, kCompleted = 3, kAborted = 4, kFailed = 5 };
  int32_t state = kIdle;
  uint8_t address[16] = {};
  uint64_t room_id = kUnsetId;
  uint64_t peer_value = kUnsetId;
  uint32_t result[4] = {};

  void Reset();
  bool Start(SteamSessionManager& sessions, const uint8_t peer_address[16]);
  bool MatchesRoom(uint64_t id) const { return room_id == id; }
  bool SetPeer(uint64_t id, uint64_t value);
  bool Complete(CSessionSignalingManager& signalling, uint64_t id);
  bool Abort(uint64_t id);
  bool GetLatency(CSessionSignalingManager& signalling, int32_t* out) const;
};

}  // namespace online
