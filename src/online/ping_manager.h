// Public header of src/online (namespace online): the ping manager that
// measures how far a room's owner is, one peer at a time, and the table of
// peers that asked to reach this machine while it hosts.
//
// A measurement asks the peer path to reach the peer, follows its events
// (activated with the peer's storefront id, then established or dead) and,
// once the peer is ready, takes the storefront's estimate of the round
// trip to the peer's ping location: (ms - 28, at least 1) x 1,000 us. No
// answer within 300 frames, a failed estimate or an unbound manager end it
// with failure code -1000; a ready peer whose location cannot be taken
// with -997.
//
// Events may arrive on any thread: every operation, event and read-out
// takes the manager's one mutex. The per-frame Update runs on the game
// thread.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace storefront {
class Client;
}

namespace online {

class SteamSessionManager;

inline constexpr int32_t kPingPeers = 32;
inline constexpr int32_t kPingWaitFrames = 300;
// A table entry that stays active is freed on this frame.
inline constexpr int32_t kPingPeerLifeFrames = 301;
inline constexpr uint64_t kNoSignalPeer = 32;
inline constexpr int32_t kPingFailed = -1000;
inline constexpr int32_t kPingNotEvaluated = -997;

// The 16-byte address record of a peer: the room's lobby and its owner.
struct PingAddress {
  uint64_t lobby = 0;
  uint64_t owner = 0;
};

// The ping of a ready peer in microseconds, from the estimate in ms; 0
// when the estimate failed (negative).
uint32_t PingEstimateMicroseconds(int32_t ms);

// What the manager asks of the way to a peer.
class PingPeerPath {
 public:
  virtual ~PingPeerPath() = default;
  // Starts reaching the peer; its events reach the manager later. The
  // peer's signalling id (kNoSignalPeer when it cannot be reached at all).
  virtual uint64_t ReachPeer(const PingAddress& address) = 0;
  // Whether the ping location of a ready peer can be taken.
  virtual bool TakeLocation(uint64_t storefront_id) = 0;
  // The estimated round trip to the peer's location in ms; negative when
  // the storefront cannot tell.
  virtual int32_t EstimatePingMs(uint64_t storefront_id) = 0;
};

// Whether this machine is creating or holding its own session.
class PingHostState {
 public:
  virtual ~PingHostState() = default;
  virtual bool IsHosting() = 0;
};

struct PeerPingEntry {
  enum State : int32_t { kFree = 0, kAddressKnown = 1, kActive = 2, kReady = 3, kClosed = 4, kFailed = 5 };
  int32_t state = kFree;
  PingAddress address;
  uint64_t signal_id = kNoSignalPeer;
  uint64_t storefront_id = 0;
  int32_t ready_state = 0;
  uint64_t ready_id = 0;
};

class PingManager {
 public:
  enum Status : int32_t { kIdle = 0, kMeasuring = 1, kFinished = 2 };
  enum Step : int32_t { kStepNone = 0, kStepWaiting = 1, kStepReady = 2, kStepGone = 3, kStepFailed = 4 };

  PingManager() = default;
  ~PingManager() { Clear(); }
  PingManager(const PingManager&) = delete;
  PingManager& operator=(const PingManager&) = delete;

  // Everything cleared, then both bindings stored (either may be null).
  void Bind(PingPeerPath* path, PingHostState* host);
  // Everything cleared, the bindings too.
  void Clear();
  // The step, the statuses and the table cleared; the bindings kept.
  void ResetMeasure();

  void StartMeasure(const PingAddress& address);
  void Update();

  // The events of the peer path, each naming a peer by its signalling id.
  void OnPeerRequested(const PingAddress& address, uint64_t signal_id);
  void OnPeerActivated(uint64_t signal_id, uint64_t storefront_id);
  void OnPeerEstablished(uint64_t signal_id);
  void OnPeerDead(uint64_t signal_id);

  bool IsMeasuring() const;
  // Ping and quality (100 - loss) of a valid result, else false, 0 and 0.
  bool GetResult(int32_t* ping, int32_t* quality) const;
  int32_t ping() const;
  int32_t quality() const;
  bool failed() const;
  int32_t failure_code() const;
  int32_t status() const;
  int32_t step() const;
  uint16_t measurement_count() const;
  // A copy of table entry i (a free entry outside 0..31).
  PeerPingEntry table_entry(int32_t i) const;
  int32_t table_frames(int32_t i) const;

 private:
  void ClearLocked();
  void ResetMeasureLocked();
  void FailLocked();
  bool OwnPeer(uint64_t id) const { return own_.signal_id != kNoSignalPeer && own_.signal_id == id; }
  int32_t FindTableLocked(uint64_t id) const;
  // Marks a ready entry: its location taken (3), or failed (5).
  bool CompleteLocked(PeerPingEntry& e);

  mutable std::mutex mutex_;
  PingPeerPath* path_ = nullptr;
  PingHostState* host_ = nullptr;
  uint16_t count_ = 0;
  int32_t status_ = kIdle;
  int32_t failure_ = 0;
  bool valid_ = false;
  int32_t ping_ = 0;
  int32_t loss_ = 0;
  int32_t step_ = kStepNone;
  int32_t step_code_ = 0;
  int32_t frames_ = 0;
  PeerPingEntry own_;
  PeerPingEntry table_[kPingPeers];
  int32_t table_frames_[kPingPeers] = {};
};

// The peer path of a room found by a search: a room's owner is reachable
// once the room's ping location ("RoomPropertyKey_PingLocation" of its
// lobby data) is known, and its ping is the storefront's estimate to that
// location. The events a reach raises are handed to the manager by Pump,
// on the game thread, the frame after the reach.
//
// The other way round, a player who asks this machine for a peer session
// (a P2P or a networking-messages session request) is a peer that asks to
// reach us: it goes into the manager's table (which takes it only while
// this machine hosts), its connection coming up activates and establishes
// it, a failed or closed one marks it dead. Those events wait for the next
// Pump too; at most kPeerEventsHeld of them, so that no flood of requests
// grows the queue, the rest dropped.
class LobbyPingPath : public PingPeerPath {
 public:
  static constexpr size_t kPeerEventsHeld = 4 * kPingPeers;

  LobbyPingPath(SteamSessionManager& sessions, storefront::Client& client);
  ~LobbyPingPath() override;
  LobbyPingPath(const LobbyPingPath&) = delete;
  LobbyPingPath& operator=(const LobbyPingPath&) = delete;
  uint64_t ReachPeer(const PingAddress& address) override;
  bool TakeLocation(uint64_t storefront_id) override;
  int32_t EstimatePingMs(uint64_t storefront_id) override;
  void Pump(PingManager& manager);

  size_t peer_events_held() const { return peer_events_.size(); }

 private:
  struct Event {
    int32_t kind = 0;  // 1 activated, 2 established, 3 dead, 4 requested
    uint64_t id = 0;
  };
  void HoldPeerEvent(int32_t kind, uint64_t id);

  SteamSessionManager& sessions_;
  storefront::Client& client_;
  uint64_t owner_ = 0;
  std::string location_;
  std::deque<Event> events_;
  std::deque<Event> peer_events_;
  std::vector<uint64_t> subscriptions_;
};

}  // namespace online
