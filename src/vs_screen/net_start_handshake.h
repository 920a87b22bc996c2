// Public header of src/vs_screen (namespace vs_screen): the start of an
// online battle, once both machines have loaded everything.
//
// Neither side may begin the battle before the other is ready to take its
// first frame: the rollback session must have synchronised, then the two
// members agree in a short exchange. The guest (member 1) marks itself
// ready and tells the host with the two-byte packet {178, 0}; the host
// (member 0), ready itself, answers {179, 0} once it has heard the guest;
// the guest begins on that answer. A member without a number (a watcher)
// does not take part. In a room battle each player also tells the other
// player of the room in 16-bit words (network byte order): the guest 151,
// the host 152. After that the battle begins on the first frame the frame
// pacer lets go.
//
// A start that has not finished within kNetStartLimitFrames gives up: the
// session is then taken as broken and the preparation leaves it, rather
// than waiting for a peer that is gone. Packets that are not the peer's
// start packets (a wrong length, an unknown number) are dropped.
//
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vs_screen {

inline constexpr uint8_t kNetStartGuestReady = 178;
inline constexpr uint8_t kNetStartHostGo = 179;
inline constexpr uint16_t kNetRoomGuestNotice = 151;
inline constexpr uint16_t kNetRoomHostNotice = 152;
inline constexpr int32_t kNetStartLimitFrames = 900;

// What the start needs of the network session: the online layer's side
// of it. The preparation uses none while no link is set (no session: the
// start has nothing to wait for).
class NetStartLink {
 public:
  virtual ~NetStartLink() = default;
  // The rollback session is still synchronising with its peer.
  virtual bool Synchronising() = 0;
  // One packet to the other player.
  virtual void Send(const std::vector<uint8_t>& packet) = 0;
  // The next packet the other player sent; false when none is waiting.
  virtual bool Receive(std::vector<uint8_t>* packet) = 0;
  // The frame pacer's wait is over this frame.
  virtual bool PacerReady() = 0;
};

enum NetStartState : int32_t {
  kNetStartIdle = 1,
  kNetStartSyncWait = 2,
  kNetStartExchange = 3,
  kNetStartPacing = 4,
  kNetStartDone = 5,
  kNetStartGaveUp = 6,
};

class NetStartHandshake {
 public:
  // State 1, both flags cleared, the clock at 0.
  void Reset();
  // One frame. `member` is 0 for the host, 1 for the guest, anything else
  // for a member without a number; `room` adds the room notices. Returns
  // true from the frame the battle may begin on.
  bool Step(NetStartLink& link, int32_t member, bool room);

  int32_t state() const { return state_; }
  bool host_ready() const { return flags_[0]; }
  bool guest_ready() const { return flags_[1]; }
  bool gave_up() const { return state_ == kNetStartGaveUp; }
  int32_t frames() const { return frames_; }

 private:
  void ReadPackets(NetStartLink& link, int32_t member);

  int32_t state_ = kNetStartIdle;
  bool flags_[2] = {false, false};
  bool sent_ = false;
  int32_t frames_ = 0;
};

}  // namespace vs_screen
