#include "vs_screen/net_start_handshake.h"

namespace vs_screen {

namespace {

constexpr int32_t kHost = 0;
constexpr int32_t kGuest = 1;

std::vector<uint8_t> StartPacket(uint8_t id) { return {id, 0}; }

std::vector<uint8_t> RoomNotice(uint16_t word) {
  return {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF)};
}

}  // namespace

void NetStartHandshake::Reset() {
  state_ = kNetStartIdle;
  flags_[0] = flags_[1] = false;
  sent_ = false;
  frames_ = 0;
}

// Only a peer's start packet counts, and only the one meant for this
// member: anything else from the wire is dropped.
void NetStartHandshake::ReadPackets(NetStartLink& link, int32_t member) {
  std::vector<uint8_t> packet;
  while (link.Receive(&packet)) {
    if (packet.size() != 2 || packet[1] != 0) continue;
    if (member == kHost && packet[0] == kNetStartGuestReady) flags_[1] = true;
    if (member == kGuest && packet[0] == kNetStartHostGo) flags_[0] = true;
  }
}

bool NetStartHandshake::Step(NetStartLink& link, int32_t member, bool room) {
  if (state_ == kNetStartDone) return true;
  if (state_ == kNetStartGaveUp) return false;
  if (state_ == kNetStartIdle) state_ = kNetStartSyncWait;
  // Waiting past the limit means the peer is gone: no battle to begin.
  if (state_ != kNetStartPacing && ++frames_ > kNetStartLimitFrames) {
    state_ = kNetStartGaveUp;
    return false;
  }
  if (state_ == kNetStartSyncWait) {
    // The peer may be through first: its packets wait in the link.
    if (link.Synchronising()) return false;
    state_ = kNetStartExchange;
  }
  if (state_ == kNetStartExchange) {
    if (member != kHost && member != kGuest) {
      state_ = kNetStartPacing;
    } else {
      ReadPackets(link, member);
      if (!sent_) {
        sent_ = true;
        flags_[member] = true;
        if (member == kGuest) link.Send(StartPacket(kNetStartGuestReady));
        if (room) link.Send(RoomNotice(member == kGuest ? kNetRoomGuestNotice : kNetRoomHostNotice));
      }
      if (!flags_[0] || !flags_[1]) return false;
      if (member == kHost) link.Send(StartPacket(kNetStartHostGo));
      state_ = kNetStartPacing;
    }
  }
  if (!link.PacerReady()) return false;
  state_ = kNetStartDone;
  return true;
}

}  // namespace vs_screen
