#include "rollback/transport.h"

#include <memory>

#include "storefront/storefront.h"

namespace rollback {
namespace {
// One poll reads at most this many packets, so a flood cannot hold the frame.
constexpr int kMaxPacketsPerPoll = 1024;
}  // namespace

void Udp::Init(storefront::Client* client, Callbacks* receiver, TransportStats* stats) {
  client_ = client;
  receiver_ = receiver;
  stats_ = stats;
  buffer_ = std::make_unique<uint8_t[]>(kReceiveBufferBytes);
  msg_ = std::make_unique<UdpProtocolMsg>();
}

bool Udp::SendTo(const UdpProtocolMsg& msg, uint64_t user) {
  uint8_t packet[kReceiveBufferBytes];
  const size_t length = EncodeMessage(msg, packet, sizeof packet);
  if (length == 0) return false;
  return client_->SendP2PPacket(user, packet, static_cast<uint32_t>(length), storefront::P2PSend::kUnreliable,
                                kRollbackChannel);
}

void Udp::Poll() {
  if (!client_) return;
  uint8_t* buffer = buffer_.get();
  UdpProtocolMsg* msg = msg_.get();
  for (int n = 0; n < kMaxPacketsPerPoll; ++n) {
    uint32_t waiting = 0;
    if (!client_->IsP2PPacketAvailable(&waiting, kRollbackChannel)) return;
    uint32_t size = 0;
    uint64_t sender = 0;
    if (!client_->ReadP2PPacket(buffer, kReceiveBufferBytes, &size, &sender, kRollbackChannel)) {
      // A packet too large for the buffer was read and dropped; anything
      // else ends this poll's reading.
      if (size > kReceiveBufferBytes) {
        ++stats_->oversize_dropped;
        continue;
      }
      return;
    }
    if (size < 1) return;
    ++stats_->packets_received;
    *msg = UdpProtocolMsg();
    int32_t frames = 0;
    if (DecodeMessage(buffer, size, msg, &frames) != DecodeError::kNone) {
      ++stats_->malformed_dropped;
      continue;
    }
    receiver_->DeliverMessage(sender, *msg, static_cast<int32_t>(size));
  }
}

}  // namespace rollback
