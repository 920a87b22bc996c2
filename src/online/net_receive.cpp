/*
 * Turns raw storefront packets into calls on the session, room, transfer, ping and peer-message
 * layers. PollOnce reads into the one buffer and passes the bytes to Dispatch, which takes the
 * receive mutex and lets DispatchLocked choose a reader by the first byte. Reliable messages take
 * a longer way: the peer table unpacks them and calls back into OnReliableMessage, which files
 * them in the store, while the table's own outgoing bytes leave through Send. The counters have a
 * separate mutex, taken inside the receive mutex, so counters() need not wait for a provider call
 * to finish.
 */
#include "online/net_receive.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "online/peer_packet.h"
#include "rollback/peer_message.h"
#include "storefront/storefront.h"

namespace online {

NetReceive::NetReceive(storefront::Client& client, MsgStore& store, rollback::PeerTable& peers,
                       ReceiveProviders providers)
    : client_(client), store_(store), peers_(peers), providers_(std::move(providers)) {
  sleep_ = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  // Both callbacks capture this, so the peer table points at this record until the destructor
  // takes them out. The table, the client and the store are held by reference and must outlive it.
  peers_.SetSender([this](uint64_t user, const uint8_t* data, size_t size) { Send(user, data, size); });
  peers_.SetReceiver([this](uint64_t sender, const rollback::PeerMessage& msg, int32_t* last_accepted) {
    return OnReliableMessage(sender, msg.message_id, msg.sequence, msg.extra, msg.payload, msg.length,
                             last_accepted);
  });
}

NetReceive::~NetReceive() {
  peers_.SetReceiver(nullptr);
  peers_.SetSender(nullptr);
}

void NetReceive::Send(uint64_t to, const uint8_t* data, size_t size) {
  // Fire and forget, as every channel-0 answer: the peer repeats what it
  // needs answered.
  client_.SendP2PPacket(to, data, static_cast<uint32_t>(size), storefront::P2PSend::kUnreliable, 0);
}

void NetReceive::Drop() {
  std::lock_guard<std::mutex> lock(counters_mutex_);
  ++counters_.dropped;
}

bool NetReceive::PollOnce() {
  uint64_t sender = 0;
  // A packet larger than the buffer is dropped by the read and counts as
  // nothing read.
  const uint32_t length = ReadPeerPacket(client_, &sender, buffer_, kReceiveBufferBytes);
  if (length == 0) {
    // From 0, empty polls 1 to 10 raise the counter to 10 and the 11th finds it there and sleeps.
    // That poll counts as the first of the next ten, hence the 1 below, so the next sleeps come at
    // polls 21 and 31.
    if (empty_polls_ == kEmptyPollsPerSleep) {
      {
        // The inner scope gives the lock back before the sleep, so readers of the counters do not
        // wait it out, and the same non-recursive mutex can be locked again below.
        std::lock_guard<std::mutex> lock(counters_mutex_);
        ++counters_.sleeps;
      }
      if (sleep_) sleep_();
      empty_polls_ = 1;
    } else {
      ++empty_polls_;
    }
    std::lock_guard<std::mutex> lock(counters_mutex_);
    ++counters_.empty_polls;
    return false;
  }
  Dispatch(sender, buffer_, length);
  return true;
}

void NetReceive::Dispatch(uint64_t sender, const uint8_t* data, size_t size) {
  if (!data || size == 0) return;
  // Held through every provider call below, and not recursive: a provider must not call Dispatch,
  // StopPings or ResumePings from its callback.
  std::lock_guard<std::mutex> lock(receive_mutex_);
  {
    std::lock_guard<std::mutex> counted(counters_mutex_);
    ++counters_.packets;
  }
  DispatchLocked(sender, data, size);
}

// Needs at least one byte, which Dispatch has checked. Drop only counts: a packet that fails its
// reader still reaches the checks after the switch, so it can refresh a member's time-out. The two
// flags mark the kinds those checks treat differently.
void NetReceive::DispatchLocked(uint64_t sender, const uint8_t* data, size_t size) {
  const uint8_t kind = data[0];
  bool keep_alive = false;
  bool ping_reply = false;
  switch (kind) {
    case NET_REQUEST_TYPE__LINK_REQUEST: {
      LinkRequest p;
      if (providers_.session && DecodeLinkRequest(data, size, sender, &p)) {
        providers_.session->OnLinkRequest(p);
      } else {
        Drop();
      }
      break;
    }
    case NET_REQUEST_TYPE__LINK_RESPONSE: {
      LinkResponse p;
      if (providers_.session && DecodeLinkResponse(data, size, sender, &p)) {
        providers_.session->OnLinkResponse(p);
      } else {
        Drop();
      }
      break;
    }
    case NET_REQUEST_TYPE__RELAY_DATA:
    case NET_REQUEST_TYPE__RELAY_DATA_CHECKED: {
      RelayBatch b;
      if (providers_.session && DecodeRelayBatch(data, size, sender, &b)) {
        providers_.session->OnRelayBatch(b);
      } else {
        Drop();
      }
      break;
    }
    case NET_REQUEST_TYPE__RELAY_RESEND_REQUEST:
    case NET_REQUEST_TYPE__RELAY_RESEND_MISSING: {
      RelayControl p;
      if (providers_.session && DecodeRelayControl(data, size, sender, &p)) {
        providers_.session->OnRelayControl(p);
      } else {
        Drop();
      }
      break;
    }
    case NET_REQUEST_TYPE__END_REQUEST:
    case NET_REQUEST_TYPE__END_RESPONSE: {
      EndPacket p;
      if (providers_.session && DecodeEndPacket(data, size, sender, &p)) {
        providers_.session->OnEndPacket(p);
      } else {
        Drop();
      }
      break;
    }
    case NET_REQUEST_TYPE__ROOM_JOIN_REQUEST: {
      RoomJoinRequest p;
      if (providers_.room && DecodeRoomJoinRequest(data, size, sender, &p)) {
        providers_.room->OnJoinRequest(p);
      } else {
        Drop();
      }
      break;
    }
    case NET_REQUEST_TYPE__ROOM_JOIN_RESPONSE: {
      RoomJoinResponse p;
      if (providers_.room && DecodeRoomJoinResponse(data, size, sender, &p)) {
        providers_.room->OnJoinResponse(p);
      } else {
        Drop();
      }
      break;
    }
    case NET_REQUEST_TYPE__KEEP_ALIVE: {
      // [80][0][u64 sender]; the queues' plain packets add a payload after it.
      keep_alive = true;
      // The flag is already set here, so even a keep-alive that fails its reader does not reach
      // OnPacketFrom.
      if (providers_.room && DecodeKeepAlive(data, size, sender)) {
        providers_.room->OnKeepAlive(sender);
      } else {
        Drop();
      }
      break;
    }
    case NET_REQUEST_TYPE__ROOM_SIGNAL:
      if (providers_.room && DecodeRoomSignal(data, size, sender)) {
        providers_.room->OnRoomSignal(sender);
      } else {
        Drop();
      }
      break;
    case NET_REQUEST_TYPE__ECHO_REQUEST: {
      EchoPacket p;
      if (DecodeEcho(data, size, &p)) {
        p.kind = NET_REQUEST_TYPE__ECHO_RESPONSE;
        uint8_t out[kEchoBytes];
        Send(sender, out, EncodeEcho(p, out));
      } else {
        Drop();
      }
      break;
    }
    case NET_REQUEST_TYPE__ECHO_RESPONSE: {
      EchoPacket p;
      if (!DecodeEcho(data, size, &p)) Drop();
      break;
    }
    case NET_REQUEST_TYPE__PING: {
      uint8_t k = 0;
      uint32_t sequence = 0;
      // A well-formed ping that comes while pings are stopped is left unanswered but is not
      // counted as dropped.
      if (!DecodePing(data, size, &k, &sequence)) {
        Drop();
      } else if (!pings_stopped_.load()) {
        uint8_t out[kPingBytes];
        Send(sender, out, EncodePing(NET_REQUEST_TYPE__PING_RESPONSE, sequence, out));
      }
      break;
    }
    case NET_REQUEST_TYPE__PING_RESPONSE: {
      ping_reply = true;
      uint8_t k = 0;
      uint32_t sequence = 0;
      if (!DecodePing(data, size, &k, &sequence)) {
        Drop();
      } else if (!pings_stopped_.load() && providers_.ping) {
        providers_.ping->OnPingReply(sender, sequence);
      }
      break;
    }
    case rollback::kPeerMsgReliable:
    case rollback::kPeerMsgAck:
    case rollback::kPeerMsgReliableAlt:
      if (!peers_.Receive(sender, data, size)) Drop();
      break;
    case NET_REQUEST_TYPE__BULK_ACK:
    case NET_REQUEST_TYPE__BULK_DATA:
      // These kinds go on undecoded, first byte included. The bytes lie in buffer_ when they come
      // from PollOnce, and the next poll overwrites them, so the provider must copy what it keeps.
      if (providers_.transfer) {
        providers_.transfer->OnBulkPacket(sender, data, size);
      } else {
        Drop();
      }
      break;
    case NET_REQUEST_TYPE__QUEUE_ACK:
    case NET_REQUEST_TYPE__QUEUE_DATA:
      if (providers_.transfer) {
        providers_.transfer->OnQueuePacket(sender, data, size);
      } else {
        Drop();
      }
      break;
    default:
      Drop();
      break;
  }
  // A ping reply ends here, valid or not: it neither clears the no-answer state nor refreshes a
  // room member.
  if (ping_reply) return;
  if (pings_stopped_.load() && providers_.ping && providers_.session && providers_.session->IsFromLinkedHost(sender))
    providers_.ping->ClearNoAnswer();
  // room_is_up is tested before it is called because calling an empty std::function throws.
  if (!keep_alive && providers_.room && providers_.room_is_up && providers_.room_is_up())
    providers_.room->OnPacketFrom(sender);
}

bool NetReceive::OnReliableMessage(uint64_t sender, int32_t message_id, int32_t sequence, int32_t extra,
                                   const uint8_t* payload, int32_t length, int32_t* last_accepted) {
  MsgSender from;
  from.valid = 1;
  from.id = sender;
  std::memcpy(from.address, &sender, sizeof sender);
  MsgRecord record;
  record.valid = 1;
  record.id = sender;
  record.sequence = sequence;
  // A negative length is refused before the cast, which would turn -1 into the largest size_t.
  const bool accepted =
      length >= 0 && store_.Put(record, payload, static_cast<size_t>(length), message_id, extra, from);
  *last_accepted = store_.GetExpected(from);
  std::lock_guard<std::mutex> lock(counters_mutex_);
  ++(accepted ? counters_.messages_accepted : counters_.messages_refused);
  return accepted;
}

// The routine captures this, so the thread must be stopped before this record is destroyed.
NetReceiveThreadControl::Routine NetReceive::Routine() {
  return [this](NetReceiveThreadControl& control) {
    while (!control.IsStopRequested()) PollOnce();
  };
}

// Waiting for the receive mutex means that no packet is still being handled under the old setting
// when this returns. The flag is atomic so that pings_stopped() can read it without the mutex.
void NetReceive::StopPings() {
  std::lock_guard<std::mutex> lock(receive_mutex_);
  pings_stopped_.store(true);
}

void NetReceive::ResumePings() {
  std::lock_guard<std::mutex> lock(receive_mutex_);
  pings_stopped_.store(false);
}

void NetReceive::FrameStep() {
  peers_.TickResends();
  store_.ReleaseHandled();
}

// A copy made under one lock. A packet still being handled may already be in packets and not yet
// in dropped.
ReceiveCounters NetReceive::counters() const {
  std::lock_guard<std::mutex> lock(counters_mutex_);
  return counters_;
}

}  // namespace online
