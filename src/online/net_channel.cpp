#include "online/net_channel.h"

#include <chrono>

#include "online/network_layer.h"
#include "storefront/storefront.h"

namespace online {

NetChannel::NetChannel(storefront::Client& client, CNetwork* network, rollback::PeerTable& peers)
    : client_(client),
      network_(network),
      link_(client),
      receive_(client, store_, peers,
               ReceiveProviders{static_cast<SessionPackets*>(this), static_cast<RoomPackets*>(this),
                                static_cast<TransferPackets*>(this), static_cast<PingPackets*>(this),
                                [this] { return RoomIsUp(); }}) {
  queue2_out_.Configure(kSmallQueueId, kSmallQueueSlotBytes, kSmallQueueResendTicks, &link_);
  queue2_in_.Configure(kSmallQueueId, kSmallQueueSlotBytes, kSmallQueueResendTicks, &link_);
  bulk_.Init(&link_);
  now_us_ = [] {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  };
}

NetChannel::~NetChannel() { StopReceiveThread(); }

// ---- the receive thread ----

int32_t NetChannel::StartReceiveThread() {
  port_word_ = alternate_port_ ? kGamePortWordAlternate : kGamePortWord;
  if (socket_opener_) {
    const int32_t opened = socket_opener_(alternate_port_);
    if (opened != 0) return opened;
  }
  if (thread_.running()) return 0;
  if (alternate_port_) {
    thread_.SetEndpoints(0, kGamePortFirstAlternate, kGamePortSecondAlternate);
  } else {
    thread_.SetEndpoints(0, kGamePortFirst, kGamePortSecond);
  }
  thread_.set_routine(receive_.Routine());
  return thread_.Start();
}

void NetChannel::StopReceiveThread() { thread_.Stop(); }

// ---- attachments ----

void NetChannel::AttachSession(SessionChannel* session) {
  std::lock_guard<std::mutex> lock(receive_.receive_mutex());
  session_ = session;
}

int32_t NetChannel::SessionLinkState() {
  // No receive mutex: only the game thread attaches, so its own read of the
  // pointer is safe, and the room asks from under its own lock, which the
  // receive thread takes inside the receive mutex.
  return session_ != nullptr ? session_->LinkState() : 0;
}

bool NetChannel::BeginRoomBattleLink(int32_t side, uint64_t opponent, uint32_t seed) {
  // As SessionLinkState: the game thread alone attaches.
  return session_ != nullptr && session_->BeginRoomLink(side, opponent, seed);
}

void NetChannel::AttachRoom(NetRoomLayer* room) {
  std::lock_guard<std::mutex> lock(receive_.receive_mutex());
  room_ = room;
}

// The providers run on the receive thread under the receive mutex, which
// also guards the attachments.
bool NetChannel::RoomIsUp() { return room_ != nullptr && room_->IsUp(); }

void NetChannel::OnLinkRequest(const LinkRequest& packet) {
  if (session_ != nullptr) session_->OnLinkRequest(packet);
}
void NetChannel::OnLinkResponse(const LinkResponse& packet) {
  if (session_ != nullptr) session_->OnLinkResponse(packet);
}
void NetChannel::OnRelayBatch(const RelayBatch& batch) {
  if (session_ != nullptr) session_->OnRelayBatch(batch);
}
void NetChannel::OnRelayControl(const RelayControl& packet) {
  if (session_ != nullptr) session_->OnRelayControl(packet);
}
void NetChannel::OnEndPacket(const EndPacket& packet) {
  if (session_ != nullptr) session_->OnEndPacket(packet);
}
// Only outside a room (its state -2..0) does the linked host's traffic
// stand in for the answers of stopped pings.
bool NetChannel::IsFromLinkedHost(uint64_t sender) {
  return !RoomIsUp() && session_ != nullptr && session_->IsFromLinkedHost(sender);
}

void NetChannel::OnJoinRequest(const RoomJoinRequest& packet) {
  if (room_ != nullptr) room_->OnJoinRequest(packet);
}
void NetChannel::OnJoinResponse(const RoomJoinResponse& packet) {
  if (room_ != nullptr) room_->OnJoinResponse(packet);
}
void NetChannel::OnRoomSignal(uint64_t sender) {
  if (room_ != nullptr) room_->OnRoomSignal(sender);
}
void NetChannel::OnKeepAlive(uint64_t sender) {
  if (room_ != nullptr) room_->OnKeepAlive(sender);
}
void NetChannel::OnPacketFrom(uint64_t sender) {
  if (room_ != nullptr) room_->OnPacketFrom(sender);
}

void NetChannel::OnQueuePacket(uint64_t sender, const uint8_t* data, size_t size) {
  QueuePacketHeader header;
  if (!ParseQueuePacket(data, static_cast<uint32_t>(size), sender, &header)) return;
  switch (header.queue_id) {
    case kSessionQueueId:
      if (session_ != nullptr) session_->OnQueuePacket(sender, data, size);
      return;
    case kMemberQueueId:
      if (room_ != nullptr) room_->OnMemberQueuePacket(sender, data, size);
      return;
    case kSmallQueueId: {
      PeerSource source;
      source.sender = sender;
      // Data is the incoming queue's, acknowledgements the outgoing one's.
      if (header.kind == kPacketKindAck) {
        queue2_out_.OnAck(source, header);
      } else {
        queue2_in_.OnData(source, header);
      }
      return;
    }
    default: return;
  }
}

void NetChannel::OnBulkPacket(uint64_t sender, const uint8_t* data, size_t size) {
  BulkPacket packet;
  if (!ParseBulkPacket(data, static_cast<uint32_t>(size), sender, &packet)) return;
  PeerSource source;
  source.sender = sender;
  if (packet.kind == kPacketKindBulkChunk) {
    bulk_.OnChunk(source, packet);
  } else {
    bulk_.OnAnswer(source, packet);
  }
}

// ---- pings ----

uint64_t NetChannel::NowUs() const { return now_us_ ? now_us_() : 0; }

void NetChannel::OnPingReply(uint64_t sender, uint32_t sequence) {
  // Only the peer pinged answers for the table; anyone else's reply would
  // keep a silent host looking alive.
  if (sender == 0 || sender != ping_peer_) return;
  ping_.OnReply(sequence, NowUs());
}

void NetChannel::ClearNoAnswer() { ping_.ResetSilence(); }

int32_t NetChannel::SendPing(uint64_t peer) {
  std::lock_guard<std::mutex> lock(receive_.receive_mutex());
  if (receive_.pings_stopped() || peer == 0) return 0;
  if (peer != ping_peer_) {
    ping_.Clear();
    ping_peer_ = peer;
  }
  const uint32_t sequence = ping_.Add(NowUs());
  uint8_t out[kPingBytes];
  link_.SendPeerPacket(peer, out, static_cast<uint32_t>(EncodePing(NET_REQUEST_TYPE__PING, sequence, out)));
  // A room that is up keeps its members alive by their keep-alives: the
  // silence only counts outside one.
  ping_.Step(RoomIsUp());
  return 0;
}

void NetChannel::NetPing_Stop() {
  receive_.StopPings();
  std::lock_guard<std::mutex> lock(receive_.receive_mutex());
  ping_.set_stopped(true);
}

void NetChannel::ClearPingTable() {
  receive_.ResumePings();
  std::lock_guard<std::mutex> lock(receive_.receive_mutex());
  ping_.Clear();
  ping_peer_ = 0;
}

NetPingStats NetChannel::ping_stats() const {
  std::lock_guard<std::mutex> lock(const_cast<NetReceive&>(receive_).receive_mutex());
  NetPingStats s;
  s.average_us = ping_.average_us();
  s.jitter_us = ping_.jitter_us();
  s.loss_percent = ping_.loss_percent();
  s.no_answer = ping_.silence();
  s.host_lost = ping_.HostLost();
  return s;
}

// ---- the per-frame update ----

NetLayerStatus NetChannel::LayerStatus() const {
  NetLayerStatus s;
  if (network_ == nullptr || !network_->IsStarted()) {
    // A layer that is not running is a stopped one.
    s.status = -2;
    s.error_flag = network_ != nullptr && network_->service_fault();
    s.error_value = s.error_flag ? 1 : 0;
    return s;
  }
  s.status = 4;
  s.sub_kind = 1;
  return s;
}

void NetChannel::UpdateNetworkConnection() {
  // 1: the storefront-side services and the session manager's workers.
  if (!alternate_port_ && network_ != nullptr) {
    if (network_->IsStarted()) network_->UpdateOnlineServices();
    network_->session().Update();
  }
  NetRoomLayer* room = nullptr;
  {
    std::lock_guard<std::mutex> lock(receive_.receive_mutex());
    room = room_;
  }
  if (room != nullptr && !alternate_port_) room->RequestPump();
  // 2: the room layer's job worker.
  if (room != nullptr) room->StepJobs();
  // 3: the connection checker.
  SessionMemberTable* members = network_ != nullptr ? &network_->session().table() : nullptr;
  check_error_ = check_.Update(LayerStatus(), members, alternate_port_);
  // 4, 5: the room's connection step and countdown.
  if (room != nullptr) {
    room->ConnectionStep();
    room->StepCountdown();
  }
  // 6: the queue-2 resends. The session queue is the session's, which
  // resends from its own frame step while linked.
  queue2_out_.TickResend();
  queue2_in_.TickResend();
  // 7: the bulk sender's probes; while a session is attached it steps the
  // transfer its records cross in itself.
  bool session_attached = false;
  {
    std::lock_guard<std::mutex> lock(receive_.receive_mutex());
    session_attached = session_ != nullptr;
  }
  if (!session_attached) bulk_.Tick();
  // 8: the peer messages' resends, then the handled messages released.
  receive_.FrameStep();
}

}  // namespace online
