/*
 * Runs one side of the link to a single peer: a handshake, then input frames sent as changes and
 * repeated until acknowledged, with timing and checksum messages beside them. Messages leave
 * through SendMsg, which stamps and queues them, and PumpSendQueue, which hands them to the
 * transport; arrivals go through OnMsg to a handler. What the owner must learn waits in
 * event_queue_ for GetEvent. Init and Synchronize come first, then OnLoopPoll must be called
 * regularly, since retries, timeouts and the final release of udp_ happen there.
 */
#include "rollback/endpoint.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "rollback/transport.h"

namespace rollback {
namespace {

// Marks a time that is not set yet. Adding an interval to it is fine and reads as long past, but
// subtracting it from the clock would overflow, so stats_start_time_ is set before it is used.
constexpr int64_t kNever = std::numeric_limits<int64_t>::min();

int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

// Body bytes as the byte statistics count them.
int32_t BodySize(const UdpProtocolMsg& msg) {
  // Input bits are rounded up to whole bytes: 9 bits take 2, which makes the body 29.
  switch (msg.type) {
    case kMsgSyncRequest: return 7;
    case kMsgSyncReply:
    case kMsgQualityReply:
    case kMsgInputAck: return 4;
    case kMsgInput: return 27 + (msg.num_bits + 7) / 8;
    case kMsgQualityReport: return 5;
    case kMsgChecksum: return 12;
    case kMsgSetup: return 1 + 8 * msg.setup_count;
    default: return 0;
  }
}

// Stands in for the frame before the first one, so that the first real input has something to be
// encoded against.
FrameInput InitialInput() {
  FrameInput input;
  input.frame = kNullFrame;
  input.size = 1;
  return input;
}

}  // namespace

UdpProtocol::UdpProtocol() {
  oop_send_time_ = kNever;
  stats_start_time_ = kNever;
  last_quality_report_time_ = kNever;
  last_network_stats_interval_ = kNever;
  last_input_packet_recv_time_ = kNever;
  last_send_time_ = kNever;
  last_recv_time_ = kNever;
  sync_start_time_ = kNever;
  last_received_input_ = InitialInput();
  last_sent_input_ = InitialInput();
  last_acked_input_ = InitialInput();
}

UdpProtocol::~UdpProtocol() = default;

void UdpProtocol::Init(Udp* udp, const EndpointContext& context, int32_t queue, const char* ip, uint16_t port,
                       uint64_t user_id, ConnectStatus* local_connect_status, int32_t input_size) {
  udp_ = udp;
  context_ = context;
  queue_ = queue;
  port_ = port;
  user_id_ = user_id;
  // The pointer is kept and read again for each input message, so the array needs kStatusEntries
  // entries and must outlive the link. Null is allowed and sends zeros.
  local_connect_status_ = local_connect_status;
  input_size_ = input_size;
  std::memset(ip_, 0, sizeof ip_);
  if (ip) std::strncpy(ip_, ip, sizeof ip_ - 1);
  send_latency_ = std::max(0, context.environment->send_latency_ms);
  oop_percent_ = std::max(0, context.environment->out_of_order_percent);
  // Zero marks "no magic yet"; a random source stuck on zero must not hang
  // the session.
  magic_ = 0;
  for (int tries = 0; tries < 16 && magic_ == 0; ++tries) magic_ = static_cast<uint16_t>(context_.Random());
  // Our own magic is thus nonzero, which lets OnSetup and OnSyncRequest read a remote_magic_ of
  // zero as "peer not known yet".
  if (magic_ == 0) magic_ = 1;
}

std::unique_ptr<UdpProtocolMsg> UdpProtocol::NewMsg(uint8_t type) const {
  auto msg = std::make_unique<UdpProtocolMsg>();
  msg->type = type;
  return msg;
}

// The one way out for messages: it stamps the magic and sequence number, so handlers fill in only
// the body. A message dropped on a full queue has still used up its number; the peer sees a gap,
// which TakeMsg accepts.
void UdpProtocol::SendMsg(std::unique_ptr<UdpProtocolMsg> msg) {
  const int64_t now = context_.Now();
  ++packets_sent_;
  last_send_time_ = now;
  bytes_sent_ += BodySize(*msg) + static_cast<int64_t>(kHeaderBytes);
  msg->magic = magic_;
  msg->sequence = next_send_seq_++;
  if (send_queue_.size() >= kSendQueueLength) {
    ++send_queue_drops_;
  } else {
    send_queue_.push_back(QueueEntry{now, std::move(msg)});
  }
  PumpSendQueue();
}

// Sends in queue order. Without a latency setting the queue is emptied on each call; with one, a
// head that is not due holds back all behind it.
void UdpProtocol::PumpSendQueue() {
  if (!udp_) return;
  const int64_t now = context_.Now();
  while (!send_queue_.empty()) {
    QueueEntry& entry = send_queue_.front();
    if (send_latency_ > 0) {
      // Test switch: a late, jittery network on the sending side.
      const int32_t jitter =
          send_latency_ * 2 / 3 + static_cast<int32_t>(context_.Random() % static_cast<uint32_t>(send_latency_)) / 3;
      // The delay is two thirds of the setting plus up to about a third at random: a setting of 90
      // gives 60 to 89 ms, drawn anew on each call.
      if (now < entry.queue_time + jitter) break;
    }
    // At most one message is held back at a time; those behind it overtake it. With no latency
    // set, the hold is 0 to 999 ms.
    if (oop_percent_ > 0 && !oop_msg_ && static_cast<int32_t>(context_.Random() % 100) < oop_percent_) {
      const uint32_t hold = context_.Random() % static_cast<uint32_t>(send_latency_ * 10 + 1000);
      oop_send_time_ = now + hold;
      oop_msg_ = std::move(entry.msg);
    } else {
      udp_->SendTo(*entry.msg, user_id_);
    }
    send_queue_.pop_front();
  }
  // Stands outside the loop so that the held message goes out even when the queue is empty.
  if (oop_msg_ && oop_send_time_ < now) {
    udp_->SendTo(*oop_msg_, user_id_);
    oop_msg_.reset();
  }
}

void UdpProtocol::SendSetup() {
  const std::vector<uint64_t>& digests = context_.environment->setup_digests;
  if (digests.empty()) return;
  auto msg = NewMsg(kMsgSetup);
  msg->setup_count = static_cast<uint8_t>(std::min<size_t>(digests.size(), kMaxSetupDigests));
  std::copy(digests.begin(), digests.begin() + msg->setup_count, msg->setup);
  SendMsg(std::move(msg));
}

// Sent once, without acknowledgement or retry, and dropped outside the running state, so the owner
// cannot count on every checksum arriving.
void UdpProtocol::SendChecksum(int32_t frame, uint64_t checksum) {
  if (!udp_ || state_ != kRunning) return;
  auto msg = NewMsg(kMsgChecksum);
  msg->checksum_frame = frame;
  msg->checksum = checksum;
  SendMsg(std::move(msg));
}

void UdpProtocol::SendSyncRequest(bool new_round_trip) {
  // The set-up goes ahead of every question, so the peer can check it
  // before it answers.
  SendSetup();
  // A retry asks the same question again: on a link slower than the retry
  // interval the answer to an earlier copy is still a valid answer, and a
  // fresh number with every retry would refuse every answer that arrives.
  if (new_round_trip) sync_random_ = context_.Random() & 0xFFFF;
  auto msg = NewMsg(kMsgSyncRequest);
  msg->random = sync_random_;
  SendMsg(std::move(msg));
}

// Each side asks its own questions and starts running on its own answers, so the two ends can
// reach kRunning at different moments.
void UdpProtocol::Synchronize() {
  if (!udp_) return;
  state_ = kSyncing;
  sync_round_trips_remaining_ = kNumSyncPackets;
  SendSyncRequest(true);
}

// True means the frame is held for sending until acknowledged, not that it arrived. False means
// the link is not running or kMaxPendingOutput frames still wait; the frame is then not kept. A
// message goes out either way, carrying the acknowledgement and whatever is pending.
bool UdpProtocol::SendInput(const FrameInput& input) {
  if (!udp_) return false;
  bool queued = false;
  if (state_ == kRunning) {
    time_sync_.AdvanceFrame(input, local_frame_advantage_, remote_frame_advantage_);
    if (static_cast<int32_t>(pending_output_.size()) < kMaxPendingOutput) {
      pending_output_.push_back(input);
      queued = true;
    }
  }
  SendPendingOutput();
  return queued;
}

// Sends the unacknowledged frames again from the oldest, as many as fit, so a lost packet is made
// good by the next one. Each frame is coded as its changes from the frame before it, and the first
// against last_acked_input_; that chain must stay unbroken for the peer to decode it.
void UdpProtocol::SendPendingOutput() {
  auto msg = NewMsg(kMsgInput);
  if (!pending_output_.empty()) {
    msg->start_frame = pending_output_.front().frame;
    msg->input_size = static_cast<uint8_t>(pending_output_.front().size);
    BitWriter writer(msg->bits, kMaxSendBitBytes * 8);
    const FrameInput* reference = &last_acked_input_;
    for (const FrameInput& input : pending_output_) {
      // Frames that do not fit go out once the peer acknowledged the first.
      if (!EncodeFrame(writer, *reference, input)) break;
      reference = &input;
      last_sent_input_ = input;
    }
    msg->num_bits = static_cast<uint16_t>(writer.position());
  }
  msg->ack_frame = last_received_input_.frame;
  msg->disconnect_requested = state_ == kDisconnected;
  if (local_connect_status_) {
    std::copy(local_connect_status_, local_connect_status_ + kStatusEntries, msg->peer_connect_status);
  } else {
    for (ConnectStatus& s : msg->peer_connect_status) s.word = 0;
  }
  SendMsg(std::move(msg));
}

// Acknowledges without carrying inputs, which lets the peer trim its pending frames.
void UdpProtocol::SendInputAck() {
  auto msg = NewMsg(kMsgInputAck);
  msg->ack_frame = last_received_input_.frame;
  SendMsg(std::move(msg));
}

// Keeps udp_ for kShutdownTimerMs more, so queued messages can still leave and later input
// messages carry the leave flag. OnLoopPoll lets go of it afterwards.
void UdpProtocol::Disconnect() {
  state_ = kDisconnected;
  shutdown_timeout_ = context_.Now() + kShutdownTimerMs;
}

// Disconnect must come first, because SendPendingOutput takes the leave flag from state_. The
// three copies guard against loss; a second call finds the link no longer running and does
// nothing.
void UdpProtocol::SayLeaving() {
  if (!udp_ || state_ != kRunning) return;
  Disconnect();
  // The input message's leave flag is what a peer acts on at once.
  for (int copy = 0; copy < 3; ++copy) SendPendingOutput();
}

void UdpProtocol::QueueEvent(const EndpointEvent& event) { event_queue_.push_back(event); }

bool UdpProtocol::GetEvent(EndpointEvent* event) {
  if (event_queue_.empty()) return false;
  *event = event_queue_.front();
  event_queue_.pop_front();
  return true;
}

void UdpProtocol::OnLoopPoll() {
  if (!udp_) return;
  const int64_t now = context_.Now();
  PumpSendQueue();
  switch (state_) {
    case kSyncing: {
      // The first interval applies until the peer has answered once. Both are measured from the
      // last message of any type, so a reply to the peer also puts off the retry.
      const int32_t interval = sync_round_trips_remaining_ == kNumSyncPackets ? kSyncFirstRetryMs : kSyncRetryMs;
      if (last_send_time_ != kNever && last_send_time_ + interval < now) SendSyncRequest(false);
      // The clock starts at the first poll with a timeout set, not at Synchronize. Zero or less
      // waits without end.
      if (sync_timeout_ > 0) {
        if (sync_start_time_ == kNever) sync_start_time_ = now;
        if (sync_start_time_ + sync_timeout_ < now && !disconnect_event_sent_) {
          EndpointEvent event;
          event.type = EndpointEvent::kDisconnected;
          QueueEvent(event);
          disconnect_event_sent_ = true;
        }
      }
      break;
    }
    case kRunning: {
      // When no new frame has come for a while, our pending frames and acknowledgement are
      // repeated, which frees two sides that each wait for the other. Setting the time here spaces
      // the repeats, although nothing was received.
      if (last_input_packet_recv_time_ == kNever || last_input_packet_recv_time_ + kRunningRetryMs < now) {
        SendPendingOutput();
        last_input_packet_recv_time_ = now;
      }
      if (last_quality_report_time_ == kNever || last_quality_report_time_ + kQualityReportMs < now) {
        auto msg = NewMsg(kMsgQualityReport);
        // The field is one signed byte: a larger advantage is sent as the
        // largest one, not as its low byte (300 would read as 44).
        msg->frame_advantage = static_cast<int8_t>(std::clamp(local_frame_advantage_, -128, 127));
        // Only the low 32 bits of the clock travel; the peer echoes them and OnQualityReply does
        // the subtraction.
        msg->ping = static_cast<uint32_t>(now);
        SendMsg(std::move(msg));
        last_quality_report_time_ = now;
      }
      // The rate is an average since the first pass, in units of 1024 bytes a second, headers
      // included. On that first pass no time has gone by, so the division is skipped.
      if (last_network_stats_interval_ == kNever || last_network_stats_interval_ + kStatsIntervalMs < now) {
        if (stats_start_time_ == kNever) stats_start_time_ = now;
        const double seconds = static_cast<double>(now - stats_start_time_) / 1000.0;
        if (seconds > 0) {
          const double total = static_cast<double>(bytes_sent_ + static_cast<int64_t>(packets_sent_) * kUdpHeaderBytes);
          kbps_sent_ = static_cast<int32_t>(std::min(total / seconds / 1024.0, 2.0e9));
        }
        last_network_stats_interval_ = now;
      }
      // Keeps the peer's last_recv_time_ fresh while there is nothing else to send.
      if (last_send_time_ != kNever && last_send_time_ + kKeepAliveMs < now) SendMsg(NewMsg(kMsgKeepAlive));
      // Told once per silence; TakeMsg clears the flag when the peer is heard again. The event
      // carries the time left: a timeout of 5000 with notice after 750 gives 4250.
      if (disconnect_timeout_ > 0 && disconnect_notify_start_ > 0 && !disconnect_notify_sent_ &&
          last_recv_time_ + disconnect_notify_start_ < now) {
        EndpointEvent event;
        event.type = EndpointEvent::kNetworkInterrupted;
        event.disconnect_timeout = disconnect_timeout_ - disconnect_notify_start_;
        QueueEvent(event);
        disconnect_notify_sent_ = true;
      }
      // Only reports the loss: the state stays kRunning until the owner calls Disconnect.
      // disconnect_event_sent_ is shared with the handshake timeout and the peer's leave, so the
      // owner gets one disconnect event, whichever comes first.
      if (disconnect_timeout_ > 0 && last_recv_time_ + disconnect_timeout_ < now && !disconnect_event_sent_) {
        EndpointEvent event;
        event.type = EndpointEvent::kDisconnected;
        QueueEvent(event);
        disconnect_event_sent_ = true;
      }
      break;
    }
    case kDisconnected:
      // With udp_ null, polling, receiving and sending inputs all return at once; the link is
      // over.
      if (shutdown_timeout_ < now) {
        udp_ = nullptr;
        shutdown_timeout_ = 0;
      }
      break;
  }
}

bool UdpProtocol::OnMsg(const UdpProtocolMsg& msg, int32_t length) {
  if (!udp_) return false;
  ++received_by_type_[TypeSlot(msg.type)];
  const bool taken = TakeMsg(msg, length);
  if (!taken) ++refused_by_type_[TypeSlot(msg.type)];
  return taken;
}

bool UdpProtocol::TakeMsg(const UdpProtocolMsg& msg, int32_t length) {
  // Handshake messages pass here because the peer's magic is not known until the last reply; their
  // handlers check it themselves.
  if (msg.type != kMsgSyncRequest && msg.type != kMsgSyncReply && msg.type != kMsgSetup) {
    if (msg.magic != remote_magic_) return false;
    // The 16-bit difference survives the wrap: after 65534, number 2 gives 4 and is taken, while
    // 65534 after 2 gives 65532 and is refused. A repeat of the same number gives 0 and passes.
    const uint16_t skipped = static_cast<uint16_t>(msg.sequence - next_recv_seq_);
    if (skipped > 0x8000) return false;  // far behind: out of order
  }
  next_recv_seq_ = msg.sequence;
  bool handled = false;
  switch (msg.type) {
    case kMsgSyncRequest: handled = OnSyncRequest(msg); break;
    case kMsgSyncReply: handled = OnSyncReply(msg); break;
    case kMsgInput: handled = OnInput(msg); break;
    case kMsgQualityReport: handled = OnQualityReport(msg); break;
    case kMsgQualityReply: handled = OnQualityReply(msg); break;
    case kMsgKeepAlive: handled = true; break;
    case kMsgInputAck: handled = OnInputAck(msg); break;
    case kMsgSetup: handled = OnSetup(msg); break;
    case kMsgChecksum: {
      EndpointEvent event;
      event.type = EndpointEvent::kChecksum;
      event.frame = msg.checksum_frame;
      event.checksum = msg.checksum;
      // A checksum is dropped when the queue is full, yet the message counts as handled and so as
      // a sign of life.
      if (event_queue_.size() < kMaxEndpointEvents) QueueEvent(event);
      handled = true;
      break;
    }
    default: return false;
  }
  if (handled) {
    // Refused messages do not get here, so they cannot hold off the disconnect timeout.
    last_recv_time_ = context_.Now();
    // A peer whose message says it leaves has not come back: the leave,
    // queued first, must stay the last word on the link.
    if (disconnect_notify_sent_ && state_ == kRunning && !disconnect_event_sent_) {
      EndpointEvent event;
      event.type = EndpointEvent::kNetworkResumed;
      QueueEvent(event);
      disconnect_notify_sent_ = false;
    }
  }
  return handled;
}

bool UdpProtocol::OnSetup(const UdpProtocolMsg& msg) {
  if (remote_magic_ != 0 && msg.magic != remote_magic_) return false;
  const std::vector<uint64_t>& ours = context_.environment->setup_digests;
  if (ours.empty() || setup_refused_) return true;
  // One bit per digest: if digests 0 and 1 differ, the event's count is 3. A different number of
  // digests sets every bit, since the lists cannot be matched up.
  int32_t differs = 0;
  const size_t count = std::min<size_t>(ours.size(), kMaxSetupDigests);
  if (static_cast<size_t>(msg.setup_count) != count) {
    differs = (1 << kMaxSetupDigests) - 1;
  } else {
    for (size_t i = 0; i < count; ++i)
      if (msg.setup[i] != ours[i]) differs |= 1 << i;
  }
  if (differs == 0) {
    setup_matched_ = true;
    return true;
  }
  // Refused for good: the two battles would part from the first frame.
  // Ours goes back once, so that a peer this side drops at once (a
  // spectator) still learns what differs.
  setup_refused_ = true;
  SendSetup();
  EndpointEvent event;
  event.type = EndpointEvent::kSetupMismatch;
  event.count = differs;
  QueueEvent(event);
  return true;
}

bool UdpProtocol::OnSyncRequest(const UdpProtocolMsg& msg) {
  if (remote_magic_ != 0 && msg.magic != remote_magic_) return false;
  // No answer to a peer whose battle is another: its handshake never ends.
  if (setup_refused_) return false;
  // Goes ahead of the reply because the peer's OnSyncReply ignores answers until our set-up has
  // matched.
  SendSetup();
  auto reply = NewMsg(kMsgSyncReply);
  reply->random = msg.random;
  SendMsg(std::move(reply));
  return true;
}

bool UdpProtocol::OnSyncReply(const UdpProtocolMsg& msg) {
  // A late answer after the handshake changes nothing; from the known peer it still counts as a
  // sign of life.
  if (state_ != kSyncing) return msg.magic == remote_magic_;
  // Each accepted answer is followed by a new number, so a second copy of an old answer does not
  // normally count as another round trip.
  if (msg.random != sync_random_) return false;
  // The peer's set-up arrives ahead of its answer; without it (lost, or
  // not the same) the answer does not count.
  if (!context_.environment->setup_digests.empty() && !setup_matched_) return false;
  if (!connected_) {
    EndpointEvent event;
    event.type = EndpointEvent::kConnected;
    QueueEvent(event);
    connected_ = true;
  }
  // If kNumSyncPackets were 5, four answers would give kSynchronizing events counting 1 to 4, and
  // the fifth kSynchronized. From then on the peer's magic is fixed and other message types are
  // let in.
  if (--sync_round_trips_remaining_ == 0) {
    EndpointEvent event;
    event.type = EndpointEvent::kSynchronized;
    QueueEvent(event);
    state_ = kRunning;
    last_received_input_.frame = kNullFrame;
    remote_magic_ = msg.magic;
  } else {
    EndpointEvent event;
    event.type = EndpointEvent::kSynchronizing;
    event.total = kNumSyncPackets;
    event.count = kNumSyncPackets - sync_round_trips_remaining_;
    QueueEvent(event);
    SendSyncRequest(true);
  }
  return true;
}

bool UdpProtocol::OnInput(const UdpProtocolMsg& msg) {
  // The decoder has already checked lengths, frame ranges and every change
  // record against the message's own input size; what is left to check is
  // that the size is the one this link carries.
  if (msg.num_bits > 0 && msg.input_size != input_size_) {
    ++rejected_inputs_;
    return false;
  }
  if (!msg.disconnect_requested) {
    for (int i = 0; i < kStatusEntries; ++i) {
      const ConnectStatus& theirs = msg.peer_connect_status[i];
      ConnectStatus& ours = peer_connect_status_[i];
      // Merging only moves forward: a disconnect sticks and the frame does not go back. Ours
      // connected at 120 and theirs disconnected at 118 give disconnected at 120.
      ours.set(ours.disconnected() || theirs.disconnected(), std::max(ours.last_frame(), theirs.last_frame()));
    }
  } else if (state_ != kDisconnected && !disconnect_event_sent_) {
    EndpointEvent event;
    event.type = EndpointEvent::kDisconnected;
    QueueEvent(event);
    disconnect_event_sent_ = true;
  }
  // Each frame is a run of change records closed by a 0 bit. A record is a 1 bit, the new on/off
  // value and a 16-bit index, lowest bit first, so an unchanged frame costs 1 bit and a single
  // change 19.
  if (msg.num_bits > 0) {
    last_received_input_.size = msg.input_size;
    // The first inputs on the link set the starting point: whatever frame the message begins with
    // is taken as next.
    if (last_received_input_.frame < 0) last_received_input_.frame = msg.start_frame - 1;
    uint32_t position = 0;
    int32_t frame = msg.start_frame;
    FrameInput next = last_received_input_;
    // Only the frame right after the last received one is used. With 10 received, a message from 8
    // has frames 8 to 10 read past and 11 taken; one that starts at 12 gives nothing, and the
    // missing frame has to come again.
    bool use = frame == last_received_input_.frame + 1;
    while (position < msg.num_bits) {
      const bool record = (msg.bits[position / 8] >> (position % 8)) & 1;
      ++position;
      if (record) {
        const bool on = (msg.bits[position / 8] >> (position % 8)) & 1;
        ++position;
        int32_t index = 0;
        for (int b = 0; b < 16; ++b, ++position) index |= ((msg.bits[position / 8] >> (position % 8)) & 1) << b;
        if (use) next.SetBit(index, on);
        continue;
      }
      if (use) {
        // No room for another event, or for the frame at the owner: this
        // frame and the rest come again.
        if (event_queue_.size() >= kMaxEndpointEvents || frame > receive_limit_) break;
        next.frame = frame;
        last_received_input_ = next;
        EndpointEvent event;
        event.type = EndpointEvent::kInput;
        event.input = next;
        QueueEvent(event);
        last_input_packet_recv_time_ = context_.Now();
      }
      ++frame;
      // The next frame's changes apply on top of the last frame taken; records of skipped frames
      // leave no trace.
      next = last_received_input_;
      use = frame == last_received_input_.frame + 1;
    }
  }
  RemoveAckedInputs(msg.ack_frame);
  return true;
}

// The acknowledged frame itself stays pending. With 8 to 11 waiting and an acknowledgement of 10,
// frames 8 and 9 go, 9 becomes the reference and the next message starts at 10, which the peer
// reads past.
void UdpProtocol::RemoveAckedInputs(int32_t ack_frame) {
  while (!pending_output_.empty() && pending_output_.front().frame < ack_frame) {
    last_acked_input_ = pending_output_.front();
    pending_output_.pop_front();
  }
}

bool UdpProtocol::OnQualityReport(const UdpProtocolMsg& msg) {
  auto reply = NewMsg(kMsgQualityReply);
  reply->ping = msg.ping;
  SendMsg(std::move(reply));
  remote_frame_advantage_ = msg.frame_advantage;
  return true;
}

bool UdpProtocol::OnQualityReply(const UdpProtocolMsg& msg) {
  // Unsigned subtraction holds across the 32-bit wrap: sent at 0xFFFFFFF0 and answered at 0x10
  // gives 32 ms. A stray value mostly comes out huge and is refused below.
  const uint32_t round_trip = static_cast<uint32_t>(context_.Now()) - msg.ping;
  // Not an answer to any report of ours (or one from long ago).
  if (round_trip > kMaxRoundTripMs) return false;
  round_trip_time_ = static_cast<int32_t>(round_trip);
  round_trip_measured_ = true;
  return true;
}

bool UdpProtocol::OnInputAck(const UdpProtocolMsg& msg) {
  RemoveAckedInputs(msg.ack_frame);
  return true;
}

// Estimates the peer's present frame as the last one received plus the round trip at 60 frames a
// second. With frame 100 received and 50 ms, that is 103; at local frame 105 the result is -2, so
// negative means this side is ahead.
void UdpProtocol::SetLocalFrameNumber(int32_t frame) {
  const int64_t remote_frame =
      static_cast<int64_t>(last_received_input_.frame) + static_cast<int64_t>(round_trip_time_) * 60 / 1000;
  local_frame_advantage_ = ClampToInt32(remote_frame - frame);
}

// send_queue_len counts unacknowledged input frames, not the messages in send_queue_. The ping
// reads -1 until a first reply has been measured.
void UdpProtocol::GetNetworkStats(PeerStats* stats) const {
  stats->send_queue_len = static_cast<int32_t>(pending_output_.size());
  stats->recv_queue_len = 0;
  stats->ping = round_trip_measured_ ? round_trip_time_ : -1;
  stats->kbps_sent = kbps_sent_;
  stats->local_frames_behind = local_frame_advantage_;
  stats->remote_frames_behind = remote_frame_advantage_;
}

// Reports what the peer's messages say about player `id`, which must lie below kStatusEntries. The
// frame is written for a disconnected player too.
bool UdpProtocol::GetPeerConnectStatus(int32_t id, int32_t* frame) const {
  *frame = peer_connect_status_[id].last_frame();
  return !peer_connect_status_[id].disconnected();
}

}  // namespace rollback
