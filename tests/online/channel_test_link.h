// A peer link for the channel-0 tests: what is sent is kept in order, and
// a pair of links can carry packets between two sides in this process with
// seeded loss, duplication and reordering.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "online/peer_packet.h"

namespace online {
namespace channeltest {

struct SentPacket {
  uint64_t to = 0;
  std::vector<uint8_t> bytes;
};

class RecordingLink : public PeerPacketLink {
 public:
  explicit RecordingLink(uint64_t id) : id_(id) {}
  uint64_t LocalId() const override { return id_; }
  int32_t SendPeerPacket(uint64_t peer, const uint8_t* data, uint32_t length) override {
    if (data == nullptr) return kPeerSendNoData;
    sent.push_back(SentPacket{peer, std::vector<uint8_t>(data, data + length)});
    return kPeerSendOk;
  }
  std::vector<SentPacket> sent;

 private:
  uint64_t id_;
};

// One direction of a poor network: a packet is lost, sent twice or held
// back behind the next few, at the given percentages.
class LossyLink : public PeerPacketLink {
 public:
  LossyLink(uint64_t id, uint64_t seed, int32_t loss, int32_t duplicate, int32_t reorder)
      : id_(id), random_(seed | 1), loss_(loss), duplicate_(duplicate), reorder_(reorder) {}
  uint64_t LocalId() const override { return id_; }
  int32_t SendPeerPacket(uint64_t peer, const uint8_t* data, uint32_t length) override {
    if (data == nullptr) return kPeerSendNoData;
    std::vector<uint8_t> bytes(data, data + length);
    if (Roll() < loss_) return kPeerSendOk;
    const int copies = Roll() < duplicate_ ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
      if (Roll() < reorder_) {
        held_.push_back(Held{peer, bytes, 1 + static_cast<int32_t>(Roll() % 4)});
      } else {
        wire.push_back(SentPacket{peer, bytes});
      }
    }
    return kPeerSendOk;
  }
  // Called once per step: held packets go out after a few steps, behind
  // what was sent meanwhile.
  void Step() {
    for (size_t i = 0; i < held_.size();) {
      if (--held_[i].wait <= 0) {
        wire.push_back(SentPacket{held_[i].to, held_[i].bytes});
        held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }
  std::deque<SentPacket> wire;

 private:
  struct Held {
    uint64_t to;
    std::vector<uint8_t> bytes;
    int32_t wait;
  };
  int32_t Roll() {
    random_ ^= random_ >> 12;
    random_ ^= random_ << 25;
    random_ ^= random_ >> 27;
    return static_cast<int32_t>(((random_ * 2685821657736338717ull) >> 33) % 100);
  }
  uint64_t id_;
  uint64_t random_;
  int32_t loss_, duplicate_, reorder_;
  std::vector<Held> held_;
};

}  // namespace channeltest
}  // namespace online
