// Public header of src/rollback (namespace rollback).
// Carries rollback messages as unreliable packets on storefront channel 1 and
// hands each decoded message, with the sender's storefront id, to the session.
// The storefront id is the only identity a peer has here.
#pragma once

#include <cstdint>
#include <memory>

#include "rollback/message.h"
#include "rollback/rollback.h"

namespace rollback {

class Udp {
 public:
  class Callbacks {
   public:
    virtual ~Callbacks() = default;
    virtual void DeliverMessage(uint64_t sender, const UdpProtocolMsg& msg, int32_t length) = 0;
  };

  void Init(storefront::Client* client, Callbacks* receiver, TransportStats* stats);
  // False when the storefront refused the packet.
  bool SendTo(const UdpProtocolMsg& msg, uint64_t user);
  // Reads every waiting channel-1 packet and delivers the sound ones.
  void Poll();

 private:
  storefront::Client* client_ = nullptr;
  Callbacks* receiver_ = nullptr;
  TransportStats* stats_ = nullptr;
  // Taken once: reading runs every frame.
  std::unique_ptr<uint8_t[]> buffer_;
  std::unique_ptr<UdpProtocolMsg> msg_;
};

}  // namespace rollback
